// QR with column pivoting, A*P = Q*R: the unblocked and the blocked pivoted steps and the older
// unblocked driver.
//
// At each step the remaining column of largest partial norm becomes the pivot. vn1 holds the
// partial norms, downdated after each step, and vn2 the exact norms they were last computed as;
// a partial norm is computed afresh once its square has fallen to sqrt(eps) of vn2's, before the
// downdate would leave it fewer than half its digits. Columns whose jpvt entry is non-zero on
// entry are fixed: moved to the front and factored unpivoted.
// The norms are real for complex data too; complex reflectors are applied as H(i)^H.
#pragma once

#include "core/types.h"

namespace qel {

/// Factors min(m - offset, n) columns of the m x n a, one pivoted reflector at a time; the first
/// offset rows are already factored. jpvt, tau, vn1, vn2 start at a's first column; work holds n.
template <Scalar T>
void laqp2(Int m, Int n, Int offset, T* a, Int lda, Int* jpvt, T* tau, double* vn1, double* vn2, T* work);
inline constexpr auto& qel_lapack_dlaqp2 = laqp2<double>;
inline constexpr auto& qel_lapack_zlaqp2 = laqp2<zcomplex>;

/// Factors up to nb columns with a delayed update through F (n x nb, leading dimension ldf) and
/// ends the block early when a partial norm must be recomputed; kb receives the count factored.
/// auxv holds nb elements.
template <Scalar T>
void laqps(Int m, Int n, Int offset, Int nb, Int& kb, T* a, Int lda, Int* jpvt, T* tau, double* vn1,
           double* vn2, T* auxv, T* f, Int ldf);
inline constexpr auto& qel_lapack_dlaqps = laqps<double>;
inline constexpr auto& qel_lapack_zlaqps = laqps<zcomplex>;

/// The blocked driver: fixed columns by the threaded QR and application of Q, free columns in
/// blocks of up to 32 pivoted steps, the last ones unblocked. lwork >= 3n + 1, or -1 for a query
/// answered 2n + (n+1)*32 (also written to work(1) before any check); a shorter lwork than the
/// optimum lowers the block size. info: 0, or -1, -2, -4, -8.
void qel_lapack_dgeqp3(Int m, Int n, double* a, Int lda, Int* jpvt, double* tau, double* work, Int lwork,
                       Int& info);
/// The complex driver: the norms in rwork (2n), so lwork >= n + 1 and the query answers (n+1)*32.
void qel_lapack_zgeqp3(Int m, Int n, zcomplex* a, Int lda, Int* jpvt, zcomplex* tau, zcomplex* work,
                       Int lwork, double* rwork, Int& info);

/// The older unblocked driver; work holds 3n elements. info: 0, or -1, -2, -4.
void qel_lapack_dgeqpf(Int m, Int n, double* a, Int lda, Int* jpvt, double* tau, double* work, Int& info);
/// The complex older driver; work holds n elements, rwork 2n.
void qel_lapack_zgeqpf(Int m, Int n, zcomplex* a, Int lda, Int* jpvt, zcomplex* tau, zcomplex* work,
                       double* rwork, Int& info);

}  // namespace qel
