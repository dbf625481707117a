// LQ factorization A = L*Q (blocked and unblocked) and the unblocked RQ factorization A = R*Q.
//
// LQ: L on and below the diagonal, reflector i to the right of the diagonal of row i, Q =
// H(k)...H(1). RQ: reflector i belongs to row m-k+i with its unit entry at column n-k+i and its
// vector to the left of it; R in the upper trapezoid that ends at the last column. Complex rows
// hold the conjugates of the vectors' essential parts, and Q = H(k)^H...H(1)^H (LQ).
#pragma once

#include "core/types.h"

namespace qel {

/// Unblocked LQ; work holds m elements. info: 0, or -1, -2, -4.
template <Scalar T>
void gelq2(Int m, Int n, T* a, Int lda, T* tau, T* work, Int& info);
inline constexpr auto& qel_lapack_dgelq2 = gelq2<double>;
inline constexpr auto& qel_lapack_zgelq2 = gelq2<zcomplex>;

/// Unblocked RQ, from the last row up; work holds m elements. info: 0, or -1, -2, -4.
template <Scalar T>
void gerq2(Int m, Int n, T* a, Int lda, T* tau, T* work, Int& info);
inline constexpr auto& qel_lapack_dgerq2 = gerq2<double>;
inline constexpr auto& qel_lapack_zgerq2 = gerq2<zcomplex>;

/// Blocked LQ on one thread, blocks of 32 rows, the progress hook after every block. lwork >=
/// max(1, m) (or -1 for a query, answered m*32); a shorter lwork than m*32 lowers the block size.
/// work(1) is m*32 before an argument error and, after a blocked plan, at the end. info: 0, or
/// -1, -2, -4, -7.
template <Scalar T>
void gelqf(Int m, Int n, T* a, Int lda, T* tau, T* work, Int lwork, Int& info);
inline constexpr auto& qel_lapack_dgelqf = gelqf<double>;
inline constexpr auto& qel_lapack_zgelqf = gelqf<zcomplex>;

}  // namespace qel
