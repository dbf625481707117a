// LQ factorization A = L*Q (blocked and unblocked) and the unblocked RQ factorization A = R*Q.
//
// LQ: L on and below the diagonal, reflector i to the right of the diagonal of row i, Q =
// H(k)...H(1). RQ: reflector i belongs to row m-k+i with its unit entry at column n-k+i and its
// vector to the left of it; R in the upper trapezoid that ends at the last column.
#pragma once

#include "core/types.h"

namespace qel {

/// Unblocked LQ; work holds m elements. info: 0, or -1, -2, -4.
void qel_lapack_dgelq2(Int m, Int n, double* a, Int lda, double* tau, double* work, Int& info);
/// Unblocked RQ, from the last row up; work holds m elements. info: 0, or -1, -2, -4.
void qel_lapack_dgerq2(Int m, Int n, double* a, Int lda, double* tau, double* work, Int& info);

/// Blocked LQ on one thread, blocks of 32 rows, the progress hook after every block. lwork >=
/// max(1, m) (or -1 for a query, answered m*32); a shorter lwork than m*32 lowers the block size.
/// work(1) is m*32 before an argument error and, after a blocked plan, at the end. info: 0, or
/// -1, -2, -4, -7.
void qel_lapack_dgelqf(Int m, Int n, double* a, Int lda, double* tau, double* work, Int lwork, Int& info);

}  // namespace qel
