// The complex multiply of CPU type 2 and of its SSE4.1 path: small multiply, scaling, block
// sizes, work blocks, panel copies (row pairs of A, column pairs of B), the single-thread drivers
// and the tiles. Without SSE4.1 the k run pads to even and an odd last B column is packed alone;
// on the SSE4.1 path it pads to a multiple of 4 and the odd column gets a zero partner.
#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/zgemm/blocking.h"
#include "blas/kernels/common/zgemm/drivers.h"
#include "blas/kernels/common/zgemm/panels.h"
#include "blas/kernels/common/zgemm/small.h"
#include "service/cpu.h"

namespace qel {
namespace {

using zgemm::ALayout;
using zgemm::Conj;
using zgemm::Tail;

// Gives CPU type 2 two complete sets of complex multiply routines, one plain and one for SSE4.1,
// by instantiating the shared templates with different padding. Each set is gathered in a Path23
// table, and the shared drivers receive that table and reach the copies, kernels and buffers
// through it. The entry point scales C first, then picks a table from the CPU's abilities and the
// problem size. Panels, buffers and kernels of one table belong together, because the padded depth
// of a panel differs between the two.
constexpr auto copyb2 = zgemm::copyb<2, 2, Tail::Own, Conj::SignFlip>;
// For k = 5 this packs runs of 8 steps where copyb2 packs 6, so a panel made for one path cannot
// be read by the other path's kernel.
constexpr auto copyb41 = zgemm::copyb<2, 4, Tail::Widened, Conj::SignFlip>;
constexpr auto copya2 = zgemm::copya<ALayout::Pairs, 2>;
constexpr auto copya41 = zgemm::copya<ALayout::Pairs, 4>;

}  // namespace

// The first of the two kernels is valid only for a padded depth of 128, since it has no exit test;
// the second takes any even depth.
const zgemm::Path23 zgemm::path_ssse3{&qel_blas_zgemm_scalec_ssse3,
                                      3,
                                      3,
                                      3,
                                      &qel_blas_ssse3_zgemm_small,
                                      &qel_blas_zgemm_blksz_ssse3,
                                      &qel_blas_ssse3_zgemm_getbufs,
                                      &qel_blas_ssse3_zgemm_freebufs,
                                      &qel_blas_ssse3_zgemm_copya_n,
                                      &qel_blas_ssse3_zgemm_copya_t,
                                      &qel_blas_ssse3_zgemm_copya_c,
                                      &qel_blas_zgemm_copybn_ssse3,
                                      &qel_blas_zgemm_copybt_ssse3,
                                      &qel_blas_zgemm_copybc_ssse3,
                                      &qel_blas_ssse3_zgemm_kernel_kb128,
                                      &qel_blas_ssse3_zgemm_kernel,
                                      true,
                                      2,
                                      2,
                                      2};

// Scaling and the small multiply are shared with path_ssse3; block sizes, buffers, copies and
// kernels are its own. Here the first kernel depends on C lying on a 16-byte boundary, not on the
// depth.
const zgemm::Path23 zgemm::path_sse41{&qel_blas_zgemm_scalec_ssse3,
                                      3,
                                      3,
                                      5,
                                      &qel_blas_ssse3_zgemm_small,
                                      &qel_blas_zgemm_blksz_sse41,
                                      &qel_blas_sse41_zgemm_getbufs,
                                      &qel_blas_sse41_zgemm_freebufs,
                                      &qel_blas_zgemm_copyan_sse41,
                                      &qel_blas_zgemm_copyat_sse41,
                                      &qel_blas_zgemm_copyac_sse41,
                                      &qel_blas_zgemm_copybn_sse41,
                                      &qel_blas_zgemm_copybt_sse41,
                                      &qel_blas_zgemm_copybc_sse41,
                                      &qel_blas_sse41_zgemm_kernel_aligned,
                                      &qel_blas_sse41_zgemm_kernel,
                                      false,
                                      2,
                                      4,
                                      2};

// Works from the plain operands without a work block, which is why the packed-A multiply can fall
// back on it when getbufs fails, and can use it for a single odd last row.
void qel_blas_ssse3_zgemm_small(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                                Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::small<false>(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
// Both paths use this scaling, and the triangular multiply also calls it with a zero factor to
// clear B.
void qel_blas_zgemm_scalec_ssse3(Int m, Int n, zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::scalec23(m, n, beta, c, ldc);
}
// The block sizes come back through mb, nb and kb. The packed-A multiply keeps only nb, because
// its caller has already fixed the row and depth split of the panel.
void qel_blas_zgemm_blksz_ssse3(Int m, Int n, Int k, Int& mb, Int& nb, Int& kb) {
  zgemm::blksz_ssse3(m, n, k, mb, nb, kb);
}
void qel_blas_zgemm_blksz_sse41(Int m, Int n, Int k, Int& mb, Int& nb, Int& kb) {
  zgemm::blksz_sse41(m, n, k, mb, nb, kb);
}
// A null raw on return means there is no work block, and callers must test it before using the
// panels. An area that is not needed is requested with size 0: the packed-A multiply passes mb =
// 0, the right-side triangular multiply nb = 0.
void qel_blas_ssse3_zgemm_getbufs(Int mb, Int nb, Int kb, void*& raw, zcomplex*& apanel, zcomplex*& bpanel,
                                  zcomplex*& work) {
  zgemm::getbufs<zgemm::layout_ssse3>(mb, nb, kb, raw, apanel, bpanel, work);
}
void qel_blas_sse41_zgemm_getbufs(Int mb, Int nb, Int kb, void*& raw, zcomplex*& apanel, zcomplex*& bpanel,
                                  zcomplex*& work) {
  zgemm::getbufs<zgemm::layout_sse41>(mb, nb, kb, raw, apanel, bpanel, work);
}
// Takes the raw pointer from getbufs, not one of the panel pointers.
void qel_blas_ssse3_zgemm_freebufs(void* raw) { zgemm::freebufs(raw); }
void qel_blas_sse41_zgemm_freebufs(void* raw) { zgemm::freebufs(raw); }

// kk is the true depth, while ld must already allow for the padding: the packed-A multiply passes
// 2 * kpad, so k = 5 gives kpad = 6 and ld = 12.
void qel_blas_zgemm_copybn_ssse3(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel, Int ld) {
  copyb2(Op::NoTrans, kk, cols, b, ldb, panel, ld);
}
void qel_blas_zgemm_copybt_ssse3(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel, Int ld) {
  copyb2(Op::Trans, kk, cols, b, ldb, panel, ld);
}
void qel_blas_zgemm_copybc_ssse3(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel, Int ld) {
  copyb2(Op::ConjTrans, kk, cols, b, ldb, panel, ld);
}
// alpha is multiplied in during packing because the kernels have no alpha argument; a panel is
// therefore tied to the alpha it was packed with. Rows are packed in pairs, so callers treat an
// odd last row separately from the plain operand.
void qel_blas_ssse3_zgemm_copya_n(Int rows, Int kk, const zcomplex* a, Int lda, zcomplex* panel, Int ld,
                                  zcomplex alpha) {
  copya2(Op::NoTrans, rows, kk, a, lda, panel, ld, alpha);
}
void qel_blas_ssse3_zgemm_copya_t(Int rows, Int kk, const zcomplex* a, Int lda, zcomplex* panel, Int ld,
                                  zcomplex alpha) {
  copya2(Op::Trans, rows, kk, a, lda, panel, ld, alpha);
}
void qel_blas_ssse3_zgemm_copya_c(Int rows, Int kk, const zcomplex* a, Int lda, zcomplex* panel, Int ld,
                                  zcomplex alpha) {
  copya2(Op::ConjTrans, rows, kk, a, lda, panel, ld, alpha);
}
void qel_blas_zgemm_copybn_sse41(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel, Int ld) {
  copyb41(Op::NoTrans, kk, cols, b, ldb, panel, ld);
}
void qel_blas_zgemm_copybt_sse41(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel, Int ld) {
  copyb41(Op::Trans, kk, cols, b, ldb, panel, ld);
}
void qel_blas_zgemm_copybc_sse41(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel, Int ld) {
  copyb41(Op::ConjTrans, kk, cols, b, ldb, panel, ld);
}
void qel_blas_zgemm_copyan_sse41(Int rows, Int kk, const zcomplex* a, Int lda, zcomplex* panel, Int ld,
                                 zcomplex alpha) {
  copya41(Op::NoTrans, rows, kk, a, lda, panel, ld, alpha);
}
void qel_blas_zgemm_copyat_sse41(Int rows, Int kk, const zcomplex* a, Int lda, zcomplex* panel, Int ld,
                                 zcomplex alpha) {
  copya41(Op::Trans, rows, kk, a, lda, panel, ld, alpha);
}
void qel_blas_zgemm_copyac_sse41(Int rows, Int kk, const zcomplex* a, Int lda, zcomplex* panel, Int ld,
                                 zcomplex alpha) {
  copya41(Op::ConjTrans, rows, kk, a, lda, panel, ld, alpha);
}

// Computes C := alpha*op(A)*op(B) + beta*C. The scaling is done here once, so both drivers below
// are given a beta of one; passing the original beta on would apply it twice.
void qel_blas_zgemm_ssse3(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                          Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  if (m < 1 || n < 1) return;
  if (!is_one(beta)) qel_blas_zgemm_scalec_ssse3(m, n, beta, c, ldc);
  // This test has to follow the scaling, since with alpha zero the result is still beta*C.
  if (is_zero(alpha)) return;
  // The SSE4.1 path needs every dimension to be at least 3: 3 x 3 x 3 takes it, while m = n = 100
  // with k = 2 stays on the plain path even on a CPU that has SSE4.1.
  if (qel_serv_has_sse41() != 0 && !(m < 3 || n < 3 || k < 3)) {
    qel_blas_sse41_zgemm(transa, transb, m, n, k, alpha, a, lda, b, ldb, zgemm::one, c, ldc);
    return;
  }
  zgemm::single23(zgemm::path_ssse3, transa, transb, m, n, k, alpha, a, lda, b, ldb, zgemm::one, c, ldc);
}
// Makes no tests and does no scaling of its own; beta goes to the driver unchanged, and the entry
// point above passes one.
void qel_blas_sse41_zgemm(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                          Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::single23(zgemm::path_sse41, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
// Takes B both as stored and as the panel bp, whose layout has to be the one that path_ssse3
// packs.
void qel_blas_zgemm_tile_ssse3(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                               Int lda, const zcomplex* b, Int ldb, const zcomplex* bp, Int ldbp,
                               zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::tile23(zgemm::path_ssse3, transa, transb, m, n, k, alpha, a, lda, b, ldb, bp, ldbp, beta, c, ldc);
}
void qel_blas_zgemm_tile_sse41(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                               Int lda, const zcomplex* b, Int ldb, const zcomplex* bp, Int ldbp,
                               zcomplex beta, zcomplex* c, Int ldc) {
  zgemm::tile23(zgemm::path_sse41, transa, transb, m, n, k, alpha, a, lda, b, ldb, bp, ldbp, beta, c, ldc);
}
void qel_blas_zgemm_abcopy_tile_sse41(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha,
                                      const zcomplex* a, Int lda, const zcomplex* ap, Int ldap,
                                      const zcomplex* b, Int ldb, const zcomplex* bp, Int ldbp, zcomplex beta,
                                      zcomplex* c, Int ldc) {
  zgemm::abcopy_tile23(zgemm::path_sse41, transa, transb, m, n, k, alpha, a, lda, ap, ldap, b, ldb, bp, ldbp,
                       beta, c, ldc);
}

}  // namespace qel
