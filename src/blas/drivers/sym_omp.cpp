// The threaded symmetric multiply and rank-k and rank-2k updates.
#include "blas/drivers/sym_omp.h"

#include <omp.h>

#include <algorithm>

#include "blas/dispatch/dgemm.h"
#include "blas/dispatch/level3r.h"
#include "blas/drivers/dgemm_omp.h"
#include "blas/kernels/common/trxm/columns.h"
#include "core/lanes.h"
#include "service/cpu.h"
#include "service/threads.h"

namespace qel {

void qel_blas_dsymm(Side side, Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda,
                    const double* b, Int ldb, double beta, double* c, Int ldc) {
  if (m <= 0 || n <= 0) return;
  if (alpha == 0.0) {
    if (beta == 1.0) return;
    for (Int j = 0; j < n; ++j) {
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
  const Int s = left ? n : m, chunk = s / p;
#pragma omp parallel num_threads(static_cast <int>(p))
#pragma omp for schedule(static)
  for (Int i = 0; i < p; ++i) {
    const Int start = i * chunk, width = i < p - 1 ? chunk : s - start;
    if (width <= 0) continue;
    if (left) {
      qel_blas_xdsymm(side, uplo, m, width, alpha, a, lda, b + start * ldb, ldb, beta, c + start * ldc, ldc);
    } else {
      qel_blas_xdsymm(side, uplo, width, n, alpha, a, lda, b + start, ldb, beta, c + start, ldc);
    }
  }
}

namespace {

/// The diagonal blocks of the updates of CPU types 0 and 1 (and of every rank-2k update): block
/// b of p starts at b*c and is c wide, the last takes the rest. `diag(b, start, width)` runs in a
/// region, then `panel(start, c, rest)` on the calling thread for every block but the last.
template <class Diag, class Panel>
void diagonal_blocks(Int n, Int p, const Diag& diag, const Panel& panel) {
  const Int c = n / p;
#pragma omp parallel num_threads(static_cast <int>(p))
#pragma omp for schedule(static)
  for (Int b = 0; b < p; ++b) {
    const Int start = b * c, width = b < p - 1 ? c : n - start;
    if (width > 0) diag(start, width);
  }
  for (Int b = 0; b + 1 < p; ++b) {
    const Int rest = n - (b + 1) * c;
    if (c > 0 && rest > 0) panel(b * c, c, rest);
  }
}

}  // namespace

void qel_blas_dsyr2k(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                     const double* b, Int ldb, double beta, double* c, Int ldc) {
  if (n <= 0) return;
  if ((alpha == 0.0 || k == 0) && beta == 1.0) return;
  const Int p = (k == 0 || n <= 16) ? 1 : qel_serv_domain_get_max_threads(domain_blas);
  if (p <= 1) {
    qel_blas_xdsyr2k(uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    return;
  }
  const bool notrans = trans == Op::NoTrans, upper = uplo == Uplo::Upper;
  const Op ta = notrans ? Op::NoTrans : Op::Trans, tb = notrans ? Op::Trans : Op::NoTrans;
  const auto pa = [&](Int j) { return notrans ? a + j : a + j * lda; };
  const auto pb = [&](Int j) { return notrans ? b + j : b + j * ldb; };
  diagonal_blocks(
      n, p,
      [&](Int s, Int w) {
        qel_blas_xdsyr2k(uplo, trans, w, k, alpha, pa(s), lda, pb(s), ldb, beta, c + s * (ldc + 1), ldc);
      },
      [&](Int s, Int w, Int rest) {
        const Int r = s + w;
        if (upper) {
          qel_blas_dgemm(ta, tb, w, rest, k, alpha, pa(s), lda, pb(r), ldb, beta, c + s + r * ldc, ldc);
          qel_blas_dgemm(ta, tb, w, rest, k, alpha, pb(s), ldb, pa(r), lda, 1.0, c + s + r * ldc, ldc);
        } else {
          qel_blas_dgemm(ta, tb, rest, w, k, alpha, pa(r), lda, pb(s), ldb, beta, c + r + s * ldc, ldc);
          qel_blas_dgemm(ta, tb, rest, w, k, alpha, pb(r), ldb, pa(s), lda, 1.0, c + r + s * ldc, ldc);
        }
      });
}

Int qel_blas_dsyrk_grid_task(Uplo uplo, Int p, Int i, Int j) {
  Int group;
  if (i == j) {
    group = j / 2 + 1;
  } else if (uplo == Uplo::Upper) {
    group = (j * (j - 1) + 2 * i) / (4 * p - 2) + 1;
  } else {
    group = ((4 * p - 3) * j - j * j + 2 * i - 2) / (4 * p - 2) + 1;
  }
  return group % p + 1;
}

namespace {

/// The balanced task split of CPU types 2 and 3 over a grid of 2p x 2p blocks of C.
void dsyrk_grid(Int p, Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda, double beta,
                double* c, Int ldc) {
  const Int g = 2 * p, nb = n / g / 4 * 4, last = n - (g - 1) * nb;
  const bool notrans = trans == Op::NoTrans, upper = uplo == Uplo::Upper;
  const Op ta = notrans ? Op::NoTrans : Op::Trans, tb = notrans ? Op::Trans : Op::NoTrans;
  const auto size = [&](Int x) { return x < g - 1 ? nb : last; };
  const auto ablock = [&](Int x) { return notrans ? a + x * nb : a + x * nb * lda; };
  const auto in_triangle = [&](Int i, Int j) { return upper ? i <= j : i >= j; };
#pragma omp parallel num_threads(static_cast <int>(p))
#pragma omp for schedule(static)
  for (Int q = 1; q <= p; ++q) {
    const auto owned = [&](Int i, Int j) { return qel_blas_dsyrk_grid_task(uplo, p, i, j) == q; };
    for (Int j = 0; j < g; ++j) {
      for (Int i = 0; i < g; ++i) {
        if (!in_triangle(i, j) || !owned(i, j)) continue;
        if (i == j) {
          qel_blas_xdsyrk(uplo, trans, size(i), k, alpha, ablock(i), lda, beta, c + i * nb * (ldc + 1), ldc);
          continue;
        }
        Int r = i;
        while (r + 1 < g && r + 1 != j && in_triangle(r + 1, j) && owned(r + 1, j)) ++r;
        Int rows = 0;
        for (Int x = i; x <= r; ++x) rows += size(x);
        qel_blas_xdgemm(ta, tb, rows, size(j), k, alpha, ablock(i), lda, ablock(j), lda, beta,
                        c + i * nb + j * nb * ldc, ldc);
        i = r;
      }
    }
  }
}

}  // namespace

void qel_blas_dsyrk(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda, double beta,
                    double* c, Int ldc) {
  const qel_cpu_type type = qel_serv_cpu_detect();
  if (type >= cpu_ssse3) {
    if (n == 4) return qel_blas_xdsyrk_n4(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    const Int p = qel_serv_domain_get_max_threads(domain_blas);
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
          qel_blas_dgemm(ta, tb, w, rest, k, alpha, pa(s), lda, pa(r), lda, beta, c + s + r * ldc, ldc);
        } else {
          qel_blas_dgemm(ta, tb, rest, w, k, alpha, pa(r), lda, pa(s), lda, beta, c + r + s * ldc, ldc);
        }
      });
}

}  // namespace qel
