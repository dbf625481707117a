// The threaded complex Hermitian and symmetric multiplies and rank-k and rank-2k updates.
//
// The multiplies split B and C into slabs of columns (A on the left) or rows. The rank-2k updates,
// and the rank-k updates of CPU types 0 and 1, run p diagonal blocks of C in a region and the
// panels beside them afterwards through the threaded multiply; the rank-k updates of CPU types 2
// and 3 deal the triangle out over a grid of 2p x 2p blocks. The Hermitian updates of the
// diagonal-block scheme apply beta themselves first, so their diagonal's imaginary parts are
// cleared whenever the update is not trivial.
#include "blas/drivers/zsym_omp.h"

#include "blas/dispatch/zgemm.h"
#include "blas/dispatch/zsym.h"
#include "blas/drivers/slab_omp.h"
#include "blas/drivers/sym_grid.h"
#include "blas/drivers/zgemm_omp.h"
#include "blas/kernels/common/zsym/scale.h"
#include "core/lanes.h"
#include "service/cpu.h"
#include "service/threads.h"

namespace qel {
namespace {

/// Both multiplies: the whole problem to `single` up to order 16 or on one thread, else slabs of
/// columns (left) or rows (right), every slab with the caller's alpha and beta.
template <class Single>
void multiply_front(const Single& single, Side side, Uplo uplo, Int m, Int n, zcomplex alpha,
                    const zcomplex* a, Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c,
                    Int ldc) {
  if (m == 0 || n == 0) return;
  if (is_zero(alpha) && is_one(beta)) return;
  if (m <= 16 && n <= 16) return single(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
  const Int p = qel_serv_domain_get_max_threads(domain_blas);
  if (p <= 1) return single(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
  const bool left = side == Side::Left;
  const Int s = left ? n : m;
  slab::split(p, s, s / p, [&](Int start, Int width) {
    if (left) {
      single(side, uplo, m, width, alpha, a, lda, b + start * ldb, ldb, beta, c + start * ldc, ldc);
    } else {
      single(side, uplo, width, n, alpha, a, lda, b + start, ldb, beta, c + start, ldc);
    }
  });
}

/// The Hermitian front's own beta pass: each part of an off-diagonal element times beta, the
/// diagonal (beta*re, 0), zeros for beta = 0.
void hermitian_beta(Uplo uplo, Int n, double beta, zcomplex* c, Int ldc) {
  zsym::scale_hermitian<Sse2, zsym::RealBeta::parts>(uplo, n, beta, c, ldc);
}

/// The rank-2k updates: Herm for zher2k (beta real, applied here first, the diagonal blocks then
/// take beta 1) or zsyr2k (beta to the diagonal blocks and the first multiply of each panel).
template <bool Herm, class Beta, class Single>
void rank_2k_front(const Single& single, Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a,
                   Int lda, const zcomplex* b, Int ldb, Beta beta, zcomplex* c, Int ldc) {
  if (n == 0) return;
  const bool trivial = is_zero(alpha) || k == 0;
  Beta inner = beta;
  if constexpr (Herm) {
    if (trivial && beta == 1.0) return;
    hermitian_beta(uplo, n, beta, c, ldc);
    if (trivial) return;
    inner = 1.0;
  } else {
    if (trivial && is_one(beta)) return;
  }
  if (n <= 16) return single(uplo, trans, n, k, alpha, a, lda, b, ldb, inner, c, ldc);
  const Int p = qel_serv_domain_get_max_threads(domain_blas);
  if (p <= 1) return single(uplo, trans, n, k, alpha, a, lda, b, ldb, inner, c, ldc);
  const bool notrans = trans == Op::NoTrans, upper = uplo == Uplo::Upper;
  constexpr Op X = Herm ? Op::ConjTrans : Op::Trans;
  const Op ta = notrans ? Op::NoTrans : X, tb = notrans ? X : Op::NoTrans;
  constexpr zcomplex one{1.0, 0.0};
  // zher2k: beta is in C already; the second product carries conj(alpha), its imaginary part
  // formed as 0 - im so that a zero stays +0.
  zcomplex beta1 = one, alpha2 = alpha;
  if constexpr (Herm) {
    alpha2 = zcomplex{alpha.re, 0.0 - alpha.im};
  } else {
    beta1 = beta;
  }
  const auto pa = [&](Int j) { return notrans ? a + j : a + j * lda; };
  const auto pb = [&](Int j) { return notrans ? b + j : b + j * ldb; };
  symgrid::diagonal_blocks(
      n, p,
      [&](Int s, Int w) {
        single(uplo, trans, w, k, alpha, pa(s), lda, pb(s), ldb, inner, c + s * (ldc + 1), ldc);
      },
      [&](Int s, Int w, Int rest) {
        const Int r = s + w;
        if (upper) {
          qel_blas_zgemm(ta, tb, w, rest, k, alpha, pa(s), lda, pb(r), ldb, beta1, c + s + r * ldc, ldc);
          qel_blas_zgemm(ta, tb, w, rest, k, alpha2, pb(s), ldb, pa(r), lda, one, c + s + r * ldc, ldc);
        } else {
          qel_blas_zgemm(ta, tb, rest, w, k, alpha, pa(r), lda, pb(s), ldb, beta1, c + r + s * ldc, ldc);
          qel_blas_zgemm(ta, tb, rest, w, k, alpha2, pb(r), ldb, pa(s), lda, one, c + r + s * ldc, ldc);
        }
      });
}

/// The rank-k updates. Herm: zherk (real alpha and beta, widened to (x, 0) for the multiply).
/// CPU types 2 and 3 deal the triangle out over the grid; CPU types 0 and 1 take the diagonal
/// blocks with the panels through the threaded multiply.
template <bool Herm, class Real, class Blk, class Single>
void rank_k_front(const Blk& blk, const Single& single, Uplo uplo, Op trans, Int n, Int k, Real alpha,
                  const zcomplex* a, Int lda, Real beta, zcomplex* c, Int ldc) {
  const auto widen = [](Real x) {
    if constexpr (Herm) {
      return zcomplex{x, 0.0};
    } else {
      return x;
    }
  };
  const bool notrans = trans == Op::NoTrans, upper = uplo == Uplo::Upper;
  constexpr Op X = Herm ? Op::ConjTrans : Op::Trans;
  const Op ta = notrans ? Op::NoTrans : X, tb = notrans ? X : Op::NoTrans;
  const auto pa = [&](Int j) { return notrans ? a + j : a + j * lda; };
  if (qel_serv_cpu_detect() >= cpu_ssse3) {
    if (n == 4) return blk(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    const zcomplex alpha_c = widen(alpha), beta_c = widen(beta);
    const Int p = qel_serv_domain_get_max_threads(domain_blas);
    if (n < 8 * p) return blk(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    if (p <= 1) return single(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    symgrid::triangle_grid(
        p, uplo, n,
        [&](Int s, Int order) {
          single(uplo, trans, order, k, alpha, pa(s), lda, beta, c + s * (ldc + 1), ldc);
        },
        [&](Int row, Int rows, Int col, Int cols) {
          qel_blas_xzgemm(ta, tb, rows, cols, k, alpha_c, pa(row), lda, pa(col), lda, beta_c,
                          c + row + col * ldc, ldc);
        });
    return;
  }
  if (n == 0) return;
  const bool trivial = (Herm ? alpha == Real{} : is_zero(widen(alpha))) || k == 0;
  Real inner = beta;
  zcomplex panel_beta = widen(beta);
  if constexpr (Herm) {
    if (trivial && beta == 1.0) return;
    hermitian_beta(uplo, n, beta, c, ldc);
    if (trivial) return;
    inner = 1.0;
    panel_beta = zcomplex{1.0, 0.0};
  } else {
    if (trivial && is_one(beta)) return;
  }
  if (n <= 16) return single(uplo, trans, n, k, alpha, a, lda, inner, c, ldc);
  const Int p = qel_serv_domain_get_max_threads(domain_blas);
  if (p <= 1) return single(uplo, trans, n, k, alpha, a, lda, inner, c, ldc);
  const zcomplex alpha_c = widen(alpha);
  symgrid::diagonal_blocks(
      n, p,
      [&](Int s, Int w) { single(uplo, trans, w, k, alpha, pa(s), lda, inner, c + s * (ldc + 1), ldc); },
      [&](Int s, Int w, Int rest) {
        const Int r = s + w;
        if (upper) {
          qel_blas_zgemm(ta, tb, w, rest, k, alpha_c, pa(s), lda, pa(r), lda, panel_beta, c + s + r * ldc,
                         ldc);
        } else {
          qel_blas_zgemm(ta, tb, rest, w, k, alpha_c, pa(r), lda, pa(s), lda, panel_beta, c + r + s * ldc,
                         ldc);
        }
      });
}

}  // namespace

void qel_blas_zhemm(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                    const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  multiply_front(qel_blas_xzhemm, side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_zsymm(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                    const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  multiply_front(qel_blas_xzsymm, side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_zher2k(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                     const zcomplex* b, Int ldb, double beta, zcomplex* c, Int ldc) {
  rank_2k_front<true>(qel_blas_xzher2k, uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_zsyr2k(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                     const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  rank_2k_front<false>(qel_blas_xzsyr2k, uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_zherk(Uplo uplo, Op trans, Int n, Int k, double alpha, const zcomplex* a, Int lda, double beta,
                    zcomplex* c, Int ldc) {
  rank_k_front<true>(qel_blas_xzherk_blk, qel_blas_xzherk, uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

void qel_blas_zsyrk(Uplo uplo, Op trans, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                    zcomplex beta, zcomplex* c, Int ldc) {
  rank_k_front<false>(qel_blas_xzsyrk_blk, qel_blas_xzsyrk, uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

}  // namespace qel
