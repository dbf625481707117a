// The narrow right-side kernels of the complex triangular multiply of CPU type 3, one name for
// each case: upper and lower with N, T and C.
#include "blas/dispatch/level1.h"
#include "blas/kernels/common/ztrmm/right23.h"

namespace qel {

using ztrmm::Right;

// Gives each combination of stored triangle and op a plain function around the shared right-side
// kernel template, fixing the lane type and the case at compile time. The driver calls these
// directly for n up to 8, and the leaf of the right recursion calls them for diagonal blocks.
// Alpha is passed on and has to be applied here, because neither caller scales B first.
void qel_blas_sse42_ztrmm_kernel_run(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrmm::right_kernel<trxm::Sse3Z, Right::UN>(qel_blas_zscal_sse42, diag, m, n, alpha, a, lda, b, ldb);
}
void qel_blas_sse42_ztrmm_kernel_rln(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrmm::right_kernel<trxm::Sse3Z, Right::LN>(qel_blas_zscal_sse42, diag, m, n, alpha, a, lda, b, ldb);
}
void qel_blas_sse42_ztrmm_kernel_rut(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrmm::right_kernel<trxm::Sse3Z, Right::UT>(qel_blas_zscal_sse42, diag, m, n, alpha, a, lda, b, ldb);
}
// The transpose of a lower triangle is upper, so column j of the result depends on columns 0 to j
// of B, as in the case UN.
void qel_blas_sse42_ztrmm_kernel_rlt(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrmm::right_kernel<trxm::Sse3Z, Right::LT>(qel_blas_zscal_sse42, diag, m, n, alpha, a, lda, b, ldb);
}

// Like UT with conjugated entries: 1+2i in A acts as 1-2i.
void qel_blas_sse42_ztrmm_kernel_ruc(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrmm::right_kernel<trxm::Sse3Z, Right::UC>(qel_blas_zscal_sse42, diag, m, n, alpha, a, lda, b, ldb);
}
void qel_blas_sse42_ztrmm_kernel_rlc(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                                     zcomplex* b, Int ldb) {
  ztrmm::right_kernel<trxm::Sse3Z, Right::LC>(qel_blas_zscal_sse42, diag, m, n, alpha, a, lda, b, ldb);
}

}  // namespace qel
