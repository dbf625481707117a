// QR with column pivoting, A*P = Q*R: the unblocked and the blocked pivoted steps and the older
// unblocked driver.
//
// At each step the remaining column of largest partial norm becomes the pivot. vn1 holds the
// partial norms, vn2 the exact norms they were last recomputed from; a partial norm that has lost
// too much accuracy (the test below is exact, with no other tolerance) is recomputed. Columns
// whose jpvt entry is non-zero on entry are fixed: moved to the front and factored unpivoted.
#pragma once

#include "core/types.h"

namespace qel {

/// Factors min(m - offset, n) columns of the m x n a, one pivoted reflector at a time; the first
/// offset rows are already factored. jpvt, tau, vn1, vn2 start at a's first column; work holds n.
void qel_lapack_dlaqp2(Int m, Int n, Int offset, double* a, Int lda, Int* jpvt, double* tau, double* vn1,
                       double* vn2, double* work);

/// Factors up to nb columns with a delayed update through F (n x nb, leading dimension ldf) and
/// ends the block early when a partial norm must be recomputed; kb receives the count factored.
/// auxv holds nb elements.
void qel_lapack_dlaqps(Int m, Int n, Int offset, Int nb, Int& kb, double* a, Int lda, Int* jpvt, double* tau,
                       double* vn1, double* vn2, double* auxv, double* f, Int ldf);

/// The blocked driver: fixed columns by the threaded QR and application of Q, free columns in
/// blocks of up to 32 pivoted steps, the last ones unblocked. lwork >= 3n + 1, or -1 for a query
/// answered 2n + (n+1)*32 (also written to work(1) before any check); a shorter lwork than the
/// optimum lowers the block size. info: 0, or -1, -2, -4, -8.
void qel_lapack_dgeqp3(Int m, Int n, double* a, Int lda, Int* jpvt, double* tau, double* work, Int lwork,
                       Int& info);

/// The older unblocked driver; work holds 3n elements. info: 0, or -1, -2, -4.
void qel_lapack_dgeqpf(Int m, Int n, double* a, Int lda, Int* jpvt, double* tau, double* work, Int& info);

}  // namespace qel
