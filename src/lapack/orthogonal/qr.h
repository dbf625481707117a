// QR factorization A = Q*R on one thread: the unblocked factorization, the recursive panel
// factorization that also returns the panel's triangular factor, and the blocked driver.
//
// Result: R on and above the diagonal, reflector i below the diagonal of column i (unit entry
// implied), tau its factor; Q = H(1)...H(k), k = min(m, n).
#pragma once

#include "core/types.h"

namespace qel {

/// Unblocked QR, one reflector per column; work holds n elements. info: 0, or -1, -2, -4.
void qel_lapack_dgeqr2(Int m, Int n, double* a, Int lda, double* tau, double* work, Int& info);

/// Factors the m x n panel and forms its k x k upper triangular factor T (k = min(m, n)); T's
/// strictly lower part is scratch, so ldt must be at least n. Panels of more than 350 rows go in
/// column blocks of 16 whose factors are merged. Arguments are trusted.
void qel_lapack_dlaqrf(Int m, Int n, double* a, Int lda, double* tau, double* t, Int ldt);

/// Blocked QR: panels by `qel_lapack_dlaqrf`, trailing updates by block reflectors, crossover
/// and block size asked again after every panel. lwork = -1 or lwork >= max(1, n) (the caller
/// checks); a shorter lwork than n*nb lowers nb. Calls the progress hook after every panel.
void qel_lapack_dgeqrf_seq(Int m, Int n, double* a, Int lda, double* tau, double* work, Int lwork, Int& info);

/// The library's QR: checks its arguments, then on two or more threads factors the first panel
/// and runs the look-ahead task scheduler over the column blocks, else hands the call to
/// `qel_lapack_dgeqrf_seq`. lwork >= max(1, n), or -1 for a query answered nb*(k + 2*nb*threads);
/// a shorter lwork makes it allocate. info: 0, or -1, -2, -4, -7.
void qel_lapack_dgeqrf(Int m, Int n, double* a, Int lda, double* tau, double* work, Int lwork, Int& info);

}  // namespace qel
