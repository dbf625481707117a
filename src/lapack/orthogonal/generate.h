// Explicit Q from the reflectors of a QR, LQ or RQ factorization.
//
// The blocked generators apply the reflectors from the last block backwards, each block as a
// block reflector on the part of Q to its right (QR) or below it (LQ); the unblocked ones apply
// one reflector at a time. Entries of A outside the reflector vectors are overwritten unread.
#pragma once

#include "core/types.h"

namespace qel {

/// The m x n Q (0 <= k <= n <= m) with orthonormal columns, first n columns of H(1)...H(k); work
/// holds n elements. info: 0, or -1, -2, -3, -5.
template <Scalar T>
void org2r(Int m, Int n, Int k, T* a, Int lda, const T* tau, T* work, Int& info);
inline constexpr auto& qel_lapack_dorg2r = org2r<double>;
inline constexpr auto& qel_lapack_zung2r = org2r<zcomplex>;
/// The m x n Q (0 <= k <= m <= n) with orthonormal rows, first m rows of H(k)...H(1) (complex:
/// H(k)^H...H(1)^H); work holds m elements. info: 0, or -1, -2, -3, -5.
template <Scalar T>
void orgl2(Int m, Int n, Int k, T* a, Int lda, const T* tau, T* work, Int& info);
inline constexpr auto& qel_lapack_dorgl2 = orgl2<double>;
inline constexpr auto& qel_lapack_zungl2 = orgl2<zcomplex>;
/// The m x n Q (0 <= k <= m <= n) with orthonormal rows, last m rows of H(1)...H(k) from an RQ
/// factorization; work holds m elements. info: 0, or -1, -2, -3, -5.
void qel_lapack_dorgr2(Int m, Int n, Int k, double* a, Int lda, const double* tau, double* work, Int& info);

/// Blocked `org2r`. lwork >= max(1, n), or -1 for a query (answered max(1, n)*nb); a shorter
/// lwork than n*nb lowers nb. info: 0, or -1, -2, -3, -5, -8.
template <Scalar T>
void orgqr(Int m, Int n, Int k, T* a, Int lda, const T* tau, T* work, Int lwork, Int& info);
inline constexpr auto& qel_lapack_dorgqr = orgqr<double>;
inline constexpr auto& qel_lapack_zungqr = orgqr<zcomplex>;
/// Blocked `orgl2`. lwork >= max(1, m), or -1 for a query (answered max(1, m)*nb).
template <Scalar T>
void orglq(Int m, Int n, Int k, T* a, Int lda, const T* tau, T* work, Int lwork, Int& info);
inline constexpr auto& qel_lapack_dorglq = orglq<double>;
inline constexpr auto& qel_lapack_zunglq = orglq<zcomplex>;

}  // namespace qel
