// The threaded symmetric multiply and rank-k and rank-2k updates.
#include "blas/drivers/sym_omp.h"

#include <omp.h>

#include <algorithm>

#include "blas/dispatch/dgemm.h"
#include "blas/dispatch/level3r.h"
#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/slab_omp.h"
#include "blas/drivers/sym_grid.h"
#include "blas/kernels/common/trxm/columns.h"
#include "core/lanes.h"
#include "service/cpu.h"
#include "service/threads.h"

namespace qel {

// Runs C := alpha\*A\*B + beta\*C, or B\*A for the right side, as one single-thread multiply per
// slab. A is never cut, since every column (left) or row (right) of the result needs the whole
// symmetric matrix; only B and C move with the slab, so the writes are disjoint.
void qel_blas_dsymm(Side side, Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda,
                    const double* b, Int ldb, double beta, double* c, Int ldc) {
  if (m <= 0 || n <= 0) return;
  if (alpha == 0.0) {
    if (beta == 1.0) return;
    for (Int j = 0; j < n; ++j) {
      // Zero is stored rather than multiplied in, because 0 times a NaN or infinity in C would
      // leave a NaN.
      if (beta == 0.0) {
        trxm::column_zero(m, c + j * ldc);
      } else {
        trxm::column_scale<Sse2>(m, beta, c + j * ldc);
      }
    }
    return;
  }
  const Int p = (m <= 16 && n <= 16) ? 1 : qel_serv_domain_get_max_threads(domain_blas);
  if (p <= 1) {
    qel_blas_xdsymm(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
    return;
  }
  const bool left = side == Side::Left;
  const Int s = left ? n : m;
  // The width is the plain quotient: s = 10 on p = 4 gives slabs of 2, 2, 2 and 4. With s < p it
  // is 0, so the last slab does everything and the others are skipped.
  slab::split(p, s, s / p, [&](Int start, Int width) {
    if (left) {
      qel_blas_xdsymm(side, uplo, m, width, alpha, a, lda, b + start * ldb, ldb, beta, c + start * ldc, ldc);
    } else {
      qel_blas_xdsymm(side, uplo, width, n, alpha, a, lda, b + start, ldb, beta, c + start, ldc);
    }
  });
}

using symgrid::diagonal_blocks;

// Blocks on the diagonal are rank-2k updates of their own, run in parallel; the panels between
// them are general products. For n = 22 and p = 4 the blocks start at 0, 5, 10 and 15 with widths
// 5, 5, 5 and 7, and the panels span the remaining 17, 12 and 7.
void qel_blas_dsyr2k(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                     const double* b, Int ldb, double beta, double* c, Int ldc) {
  if (n <= 0) return;
  if ((alpha == 0.0 || k == 0) && beta == 1.0) return;
  // With k == 0 only the scaling by beta is left, which stays on the calling thread.
  const Int p = (k == 0 || n <= 16) ? 1 : qel_serv_domain_get_max_threads(domain_blas);
  if (p <= 1) {
    qel_blas_xdsyr2k(uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    return;
  }
  const bool notrans = trans == Op::NoTrans, upper = uplo == Uplo::Upper;
  const Op ta = notrans ? Op::NoTrans : Op::Trans, tb = notrans ? Op::Trans : Op::NoTrans;
  // Start of row j of op(A), which is a row of A as stored or a column when transposed.
  const auto pa = [&](Int j) { return notrans ? a + j : a + j * lda; };
  const auto pb = [&](Int j) { return notrans ? b + j : b + j * ldb; };
  diagonal_blocks(
      n, p,
      [&](Int s, Int w) {
        // s \* (ldc + 1) steps s rows and s columns, to the diagonal element (s, s).
        qel_blas_xdsyr2k(uplo, trans, w, k, alpha, pa(s), lda, pb(s), ldb, beta, c + s * (ldc + 1), ldc);
      },
      [&](Int s, Int w, Int rest) {
        const Int r = s + w;
        if (upper) {
          // Panels run after the region has joined, so the threaded front can form a team here.
          // The first product applies beta; the second must pass 1.0, or the panel would be scaled
          // twice.
          qel_blas_dgemm(ta, tb, w, rest, k, alpha, pa(s), lda, pb(r), ldb, beta, c + s + r * ldc, ldc);
          qel_blas_dgemm(ta, tb, w, rest, k, alpha, pb(s), ldb, pa(r), lda, 1.0, c + s + r * ldc, ldc);
        } else {
          qel_blas_dgemm(ta, tb, rest, w, k, alpha, pa(r), lda, pb(s), ldb, beta, c + r + s * ldc, ldc);
          qel_blas_dgemm(ta, tb, rest, w, k, alpha, pb(r), ldb, pa(s), lda, 1.0, c + r + s * ldc, ldc);
        }
      });
}

// Exposes the grid's owner rule. For p = 2 and the upper triangle, block (0, 1) belongs to slot 2
// and block (2, 3) to slot 1.
Int qel_blas_dsyrk_grid_task(Uplo uplo, Int p, Int i, Int j) { return symgrid::owner(uplo, p, i, j); }

namespace {

/// The balanced task split of CPU types 2 and 3 over a grid of 2p x 2p blocks of C.
void dsyrk_grid(Int p, Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda, double beta,
                double* c, Int ldc) {
  const bool notrans = trans == Op::NoTrans;
  const Op ta = notrans ? Op::NoTrans : Op::Trans, tb = notrans ? Op::Trans : Op::NoTrans;
  const auto ablock = [&](Int x) { return notrans ? a + x : a + x * lda; };
  symgrid::triangle_grid(
      p, uplo, n,
      [&](Int s, Int order) {
        qel_blas_xdsyrk(uplo, trans, order, k, alpha, ablock(s), lda, beta, c + s * (ldc + 1), ldc);
      },
      [&](Int row, Int rows, Int col, Int cols) {
        // Already inside the parallel region, so this calls the dispatcher and not the threaded
        // front.
        qel_blas_xdgemm(ta, tb, rows, cols, k, alpha, ablock(row), lda, ablock(col), lda, beta,
                        c + row + col * ldc, ldc);
      });
}

}  // namespace

void qel_blas_dsyrk(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda, double beta,
                    double* c, Int ldc) {
  const qel_cpu_type type = qel_serv_cpu_detect();
  if (type >= cpu_ssse3) {
    if (n == 4) return qel_blas_xdsyrk_n4(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    const Int p = qel_serv_domain_get_max_threads(domain_blas);
    // Tested before p <= 1, so a single thread with n < 8 also takes this path; past it the grid's
    // blocks are at least 4 wide.
    if (n < 8 * p) return qel_blas_xdsyrk_blk(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    if (p <= 1) return qel_blas_xdsyrk(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    dsyrk_grid(p, uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    return;
  }
  if (n <= 0) return;
  if ((alpha == 0.0 || k == 0) && beta == 1.0) return;
  const Int p = n <= 16 ? 1 : qel_serv_domain_get_max_threads(domain_blas);
  if (p <= 1) return qel_blas_xdsyrk(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
  const bool notrans = trans == Op::NoTrans, upper = uplo == Uplo::Upper;
  const Op ta = notrans ? Op::NoTrans : Op::Trans, tb = notrans ? Op::Trans : Op::NoTrans;
  const auto pa = [&](Int j) { return notrans ? a + j : a + j * lda; };
  diagonal_blocks(
      n, p,
      [&](Int s, Int w) {
        qel_blas_xdsyrk(uplo, trans, w, k, alpha, pa(s), lda, beta, c + s * (ldc + 1), ldc);
      },
      [&](Int s, Int w, Int rest) {
        const Int r = s + w;
        if (upper) {
          // One product fills the panel, so it carries the caller's beta itself.
          qel_blas_dgemm(ta, tb, w, rest, k, alpha, pa(s), lda, pa(r), lda, beta, c + s + r * ldc, ldc);
        } else {
          qel_blas_dgemm(ta, tb, rest, w, k, alpha, pa(r), lda, pa(s), lda, beta, c + r + s * ldc, ldc);
        }
      });
}

}  // namespace qel
