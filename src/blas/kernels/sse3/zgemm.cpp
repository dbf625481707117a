// The complex multiply of CPU type 1: the SSE3-body small multiply, scaling and zeroing of C, the
// panel copies (the transposed and conjugated A copies are those of CPU type 0) and the
// single-thread driver, whose beta vector has this type's own layout.
#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/zgemm/drivers.h"
#include "blas/kernels/common/zgemm/panels.h"
#include "blas/kernels/common/zgemm/small.h"

namespace qel {
namespace {

using zgemm::ALayout;
using zgemm::Conj;
using zgemm::Tail;

// Supplies the SSE3 routines of the complex matrix multiply and gathers them in one table, path,
// which the driver at the end hands to zgemm::single01. Through that table the shared driver
// reaches the small multiply, the scaling or zeroing of C, the packing of A and B for each
// transpose form, and the four kernels. The packers and kernels must agree on the panel layouts,
// since the same kernels serve whichever packer ran.
constexpr auto copyb = zgemm::copyb<4, 4, Tail::Left, Conj::Subtract>;
constexpr auto copya = zgemm::copya<ALayout::Split, 4>;

// The entries are positional and must follow the field order of Path01. Neighbours such as the
// three copies of A share a signature, so swapping two of them would still compile but pack the
// wrong form of the matrix.
const zgemm::Path01 path{&qel_blas_sse3_zgemm_small,
                         &qel_blas_sse3_zgemm_scalec,
                         &qel_blas_sse3_zgemm_zeroc,
                         &qel_blas_sse3_zgemm_copya_n,
                         &qel_blas_sse3_zgemm_copya_t,
                         &qel_blas_sse3_zgemm_copya_c,
                         &qel_blas_zgemm_copybn_sse3,
                         &qel_blas_zgemm_copybt_sse3,
                         &qel_blas_zgemm_copybc_sse3,
                         &qel_blas_sse3_zgemm_kernel_betax,
                         &qel_blas_sse3_zgemm_kernel_beta0,
                         &qel_blas_sse3_zgemm_kernel_beta1,
                         &qel_blas_sse3_zgemm_kernel_beta1_k64,
                         true};

}  // namespace

void qel_blas_sse3_zgemm_small(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                               Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::small<false>(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
void qel_blas_sse3_zgemm_scalec(Int m, Int n, zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::scalec01(m, n, beta, c, ldc);
}
// Takes no beta: storing zeros is not the same as multiplying by 0, which would turn a NaN or an
// infinity already in C into NaN.
void qel_blas_sse3_zgemm_zeroc(Int m, Int n, zcomplex* c, Int ldc) { zgemm::zeroc(m, n, c, ldc); }

void qel_blas_zgemm_copybn_sse3(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel) {
  // The last argument is four times kk rounded up to a multiple of 4: kk = 10 rounds to 12 and
  // gives 48, the same as kk = 12. All three copies of B must pass the same value, or their panels
  // would differ in layout.
  copyb(Op::NoTrans, kk, cols, b, ldb, panel, 4 * zgemm::round_up(kk, 4));
}
void qel_blas_zgemm_copybt_sse3(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel) {
  copyb(Op::Trans, kk, cols, b, ldb, panel, 4 * zgemm::round_up(kk, 4));
}
void qel_blas_zgemm_copybc_sse3(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel) {
  copyb(Op::ConjTrans, kk, cols, b, ldb, panel, 4 * zgemm::round_up(kk, 4));
}
void qel_blas_sse3_zgemm_copya_n(Int rows, Int kk, const zcomplex* a, Int lda, double* panel,
                                 zcomplex alpha) {
  // Alpha goes into the copies of A; the copies of B take none. The panel is an array of doubles
  // in the split layout, not of zcomplex as for B.
  copya(Op::NoTrans, rows, kk, a, lda, panel, 0, alpha);
}
// One routine with the type-0 copies.
void qel_blas_sse3_zgemm_copya_t(Int rows, Int kk, const zcomplex* a, Int lda, double* panel,
                                 zcomplex alpha) {
  // Because this panel is built by the type-0 routine but read by the same kernels as that of
  // copya_n, the two layouts have to stay identical.
  qel_blas_def_zgemm_copya_t(rows, kk, a, lda, panel, alpha);
}
void qel_blas_sse3_zgemm_copya_c(Int rows, Int kk, const zcomplex* a, Int lda, double* panel,
                                 zcomplex alpha) {
  qel_blas_def_zgemm_copya_c(rows, kk, a, lda, panel, alpha);
}

void qel_blas_zgemm_sse3(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                         Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::single01(path, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

}  // namespace qel
