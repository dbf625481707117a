// The complex multiply of CPU type 0 (SSE2 only): the SSE2 small multiply, scaling and zeroing of
// C, the panel copies (row pairs of A with their parts apart, 4-column groups of B back to back)
// and the single-thread driver. The A copies for transposed and conjugated A serve CPU type 1 too.
#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/zgemm/drivers.h"
#include "blas/kernels/common/zgemm/panels.h"
#include "blas/kernels/common/zgemm/small.h"

namespace qel {
namespace {

using zgemm::ALayout;
using zgemm::Conj;
using zgemm::Tail;

// Supplies the pieces of a packed complex matrix multiply and joins them in one table.
// qel_blas_zgemm_def passes that table to zgemm::single01, which reaches the small multiply, the
// scaling of C, the panel copies and the inner kernels through its pointers. Alpha enters the
// packed route through the copies of A, since neither the copies of B nor the kernels take it.
constexpr auto copyb = zgemm::copyb<4, 4, Tail::Left, Conj::Subtract>;
constexpr auto copya = zgemm::copya<ALayout::Split, 4>;

// Filled by position: small multiply, scale and zero, A copies in the order n, t, c, B copies in
// the same order, then the kernels. The three A copies share one signature, as do the three B
// copies and the four kernels, so an exchange within a group goes unnoticed by the compiler.
const zgemm::Path01 path{&qel_blas_def_zgemm_small,
                         &qel_blas_def_zgemm_scalec,
                         &qel_blas_def_zgemm_zeroc,
                         &qel_blas_def_zgemm_copya_n,
                         &qel_blas_def_zgemm_copya_t,
                         &qel_blas_def_zgemm_copya_c,
                         &qel_blas_zgemm_copybn_def,
                         &qel_blas_zgemm_copybt_def,
                         &qel_blas_zgemm_copybc_def,
                         &qel_blas_def_zgemm_kernel_betax,
                         &qel_blas_def_zgemm_kernel_beta0,
                         &qel_blas_def_zgemm_kernel_beta1,
                         &qel_blas_def_zgemm_kernel_beta1_k64,
                         false};

}  // namespace

void qel_blas_def_zgemm_small(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                              Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::small<true>(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
void qel_blas_def_zgemm_scalec(Int m, Int n, zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::scalec01(m, n, beta, c, ldc);
}
// Takes no beta because BLAS asks for C to be overwritten when beta is zero; multiplying by zero
// would keep a NaN already in C.
void qel_blas_def_zgemm_zeroc(Int m, Int n, zcomplex* c, Int ldc) { zgemm::zeroc(m, n, c, ldc); }

// The last argument is the distance between 4-column groups, counted in complex elements, with the
// depth rounded up to a multiple of 4. For kk = 10 the depth becomes 12 and the next group starts
// 48 elements on. The transposed and conjugated copies use the same distance, so the kernels can
// read the panel without knowing how B was given.
void qel_blas_zgemm_copybn_def(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel) {
  copyb(Op::NoTrans, kk, cols, b, ldb, panel, 4 * zgemm::round_up(kk, 4));
}
void qel_blas_zgemm_copybt_def(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel) {
  copyb(Op::Trans, kk, cols, b, ldb, panel, 4 * zgemm::round_up(kk, 4));
}
void qel_blas_zgemm_copybc_def(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel) {
  copyb(Op::ConjTrans, kk, cols, b, ldb, panel, 4 * zgemm::round_up(kk, 4));
}
void qel_blas_def_zgemm_copya_n(Int rows, Int kk, const zcomplex* a, Int lda, double* panel, zcomplex alpha) {
  copya(Op::NoTrans, rows, kk, a, lda, panel, 0, alpha);
}
void qel_blas_def_zgemm_copya_t(Int rows, Int kk, const zcomplex* a, Int lda, double* panel, zcomplex alpha) {
  copya(Op::Trans, rows, kk, a, lda, panel, 0, alpha);
}
void qel_blas_def_zgemm_copya_c(Int rows, Int kk, const zcomplex* a, Int lda, double* panel, zcomplex alpha) {
  copya(Op::ConjTrans, rows, kk, a, lda, panel, 0, alpha);
}

void qel_blas_zgemm_def(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                        const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::single01(path, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

}  // namespace qel
