// The complex multiply of CPU type 3: small multiply, scaling, block sizes, work blocks, panel
// copies (single rows of A, 4-column groups of B), the single-thread driver and the tile.
#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/zgemm/blocking.h"
#include "blas/kernels/common/zgemm/drivers.h"
#include "blas/kernels/common/zgemm/panels.h"
#include "blas/kernels/common/zgemm/small.h"

namespace qel {
namespace {

using zgemm::ALayout;
using zgemm::Conj;
using zgemm::Tail;

// Binds the shared complex multiply templates to plain functions with one fixed signature per job,
// then gathers those functions and a few constants in a table. The single-thread entry and the
// tile at the end hand this table and their own arguments to a shared driver, so both work with
// the same copies and kernels. Transposes and conjugates are settled while the panels are copied,
// which is why the kernels take packed panels and no Op.
constexpr auto copyb = zgemm::copyb<4, 4, Tail::Own, Conj::SignFlip>;
constexpr auto copya = zgemm::copya<ALayout::Rows, 4>;

}  // namespace

// The entries are matched to the members of Path23 by position. Neighbours such as the copies for
// N, T and C, or the aligned and general kernels, have the same signature, so a swapped pair would
// still compile and give wrong results.
const zgemm::Path23 zgemm::path_sse42{&qel_blas_zgemm_scalec_sse42,
                                      3,
                                      5,
                                      5,
                                      &qel_blas_sse42_zgemm_small,
                                      &qel_blas_zgemm_blksz_sse42,
                                      &qel_blas_sse42_zgemm_getbufs,
                                      &qel_blas_sse42_zgemm_freebufs,
                                      &qel_blas_sse42_zgemm_copya_n,
                                      &qel_blas_sse42_zgemm_copya_t,
                                      &qel_blas_sse42_zgemm_copya_c,
                                      &qel_blas_zgemm_copybn_sse42,
                                      &qel_blas_zgemm_copybt_sse42,
                                      &qel_blas_zgemm_copybc_sse42,
                                      &qel_blas_sse42_zgemm_kernel_aligned,
                                      &qel_blas_sse42_zgemm_kernel,
                                      false,
                                      1,
                                      4,
                                      4};

// Works from the caller's a and b with both scalars and is given no panel or work block.
void qel_blas_sse42_zgemm_small(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                                Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::small<false>(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
// The triangular multiply and solve of this CPU type also call this on B with their alpha, an
// exact zero included, so a zero factor has to keep working.
void qel_blas_zgemm_scalec_sse42(Int m, Int n, zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::scalec23(m, n, beta, c, ldc);
}
void qel_blas_zgemm_blksz_sse42(Int m, Int n, Int k, Int& mb, Int& nb, Int& kb) {
  zgemm::blksz_sse42(m, n, k, mb, nb, kb);
}
// The raw pointer is the one to keep for freebufs; apanel, bpanel and work are handed out beside
// it and have no release call of their own.
void qel_blas_sse42_zgemm_getbufs(Int mb, Int nb, Int kb, void*& raw, zcomplex*& apanel, zcomplex*& bpanel,
                                  zcomplex*& work) {
  zgemm::getbufs<zgemm::layout_sse42>(mb, nb, kb, raw, apanel, bpanel, work);
}
void qel_blas_sse42_zgemm_freebufs(void* raw) { zgemm::freebufs(raw); }

void qel_blas_zgemm_copybn_sse42(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel, Int ld) {
  copyb(Op::NoTrans, kk, cols, b, ldb, panel, ld);
}
void qel_blas_zgemm_copybt_sse42(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel, Int ld) {
  copyb(Op::Trans, kk, cols, b, ldb, panel, ld);
}
// The conjugate has to be in the panel, since the kernel cannot ask for one. It is made by a sign
// flip, so an imaginary part of +0 becomes -0, where 0 - 0 would give +0.
void qel_blas_zgemm_copybc_sse42(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel, Int ld) {
  copyb(Op::ConjTrans, kk, cols, b, ldb, panel, ld);
}
// Alpha enters with the copy of A: neither the copies of B nor the kernels have a parameter for
// it.
void qel_blas_sse42_zgemm_copya_n(Int rows, Int kk, const zcomplex* a, Int lda, zcomplex* panel, Int ld,
                                  zcomplex alpha) {
  copya(Op::NoTrans, rows, kk, a, lda, panel, ld, alpha);
}
void qel_blas_sse42_zgemm_copya_t(Int rows, Int kk, const zcomplex* a, Int lda, zcomplex* panel, Int ld,
                                  zcomplex alpha) {
  copya(Op::Trans, rows, kk, a, lda, panel, ld, alpha);
}
void qel_blas_sse42_zgemm_copya_c(Int rows, Int kk, const zcomplex* a, Int lda, zcomplex* panel, Int ld,
                                  zcomplex alpha) {
  copya(Op::ConjTrans, rows, kk, a, lda, panel, ld, alpha);
}

void qel_blas_zgemm_sse42(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                          Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::single23(zgemm::path_sse42, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
// Differs from the single-thread entry by bp and ldbp, which go to the driver beside the plain b
// and ldb.
void qel_blas_zgemm_tile_sse42(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                               Int lda, const zcomplex* b, Int ldb, const zcomplex* bp, Int ldbp,
                               zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::tile23(zgemm::path_sse42, transa, transb, m, n, k, alpha, a, lda, b, ldb, bp, ldbp, beta, c, ldc);
}

}  // namespace qel
