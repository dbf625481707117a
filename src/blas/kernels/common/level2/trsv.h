// dtrsv: solves op(A)*x = b in place, A triangular in full storage.
//
// The blocked routine cuts the triangle into diagonal blocks of 32: without transposition each
// solved block is followed by a dgemv update (alpha = -1, beta = 1) of every row not yet solved;
// transposed, each block but the first is preceded by one update from all rows already solved. A
// block is finished by one of eight solvers (triangle, transposition, diagonal). Nothing tests for a
// zero diagonal: the divisions give IEEE infinities or NaNs, which flow on.
#pragma once

#include <emmintrin.h>

#include "blas/dispatch/level2.h"
#include "blas/kernels/common/level2/lanes2.h"
#include "blas/kernels/common/level2/tri_update.h"

namespace qel::l2 {

/// The no-transpose solvers, column by column like an axpy: once x_j is final, column j times x_j is
/// subtracted from every row that still depends on it. Each row receives its subtractions in column
/// order and then its own division, on every path, so all paths give the same bits. x_i lies at
/// x[i*incx] for every sign of incx.
template <class L, bool Upper, bool Unit>
void trsv_diag_n(Int nb, const double* a, Int lda, double* x, Int incx) {
  if (nb < 1) return;
  auto column = [&](Int j, Int r, Int m) {  // x_j final; rows [r, r+m) lose A(i, j)*x_j
    double t;
    if constexpr (Unit) {
      t = x[j * incx];
    } else {
      t = x[j * incx] / a[j + j * lda];
      x[j * incx] = t;
    }
    const double* c = a + j * lda;
    if (incx != 1) {
      // Rows walking away from the diagonal.
      if (Upper) {
        for (Int i = r + m - 1; i >= r; --i) x[i * incx] = x[i * incx] - c[i] * t;
      } else {
        for (Int i = r; i < r + m; ++i) x[i * incx] = x[i * incx] - c[i] * t;
      }
      return;
    }
    const RangePlan pl = plan_range(m, x + r);
    auto row = [&](Int k) { x[r + k] = x[r + k] - c[r + k] * t; };
    if (!pl.vector) {
      for (Int k = 0; k < m; ++k) row(k);
      return;
    }
    if (pl.peel) row(0);
    const Int f = r + pl.peel;
    update1_passes<true>(c + f, x + f, pl.passes, aligned16(c + f), broadcast<L>(t));
    for (Int k = pl.rest; k < m; ++k) row(k);
  };
  if constexpr (Upper) {
    for (Int j = nb - 1; j >= 0; --j) column(j, 0, j);
  } else {
    for (Int j = 0; j < nb; ++j) column(j, j + 1, nb - 1 - j);
  }
}

/// The dot kernel of the transposed solvers: subtracts rows [0, k) of column f times x from sf and, when
/// cg is not null, of column g from sg. Scalar below 9 rows or off the 8-byte grid; else a peel to the
/// 16-byte grid of x, then groups of eight rows with column f in one accumulator (sf, 0) and column g
/// split: pairs 1 and 3 of a group into (sg, 0), pairs 2 and 4 into (0, 0). The one-column form splits
/// column f the same way.
template <class L>
inline void trsv_dot(Int k, const double* cf, const double* cg, const double* x, double& sf, double& sg) {
  const RangePlan pl = plan_range(k, x);
  auto row = [&](Int i) {
    sf = sf - cf[i] * x[i];
    if (cg) sg = sg - cg[i] * x[i];
  };
  if (!pl.vector) {
    for (Int i = 0; i < k; ++i) row(i);
    return;
  }
  if (pl.peel) row(0);
  const Int f = pl.peel;
  const bool fa = aligned16(cf + f);
  if (cg) {
    __m128d vf = _mm_set_sd(sf), vg = _mm_set_sd(sg), wg = _mm_setzero_pd();
    for (Int q = 0; q < pl.passes; ++q) {
      const Int i = f + 8 * q;
#pragma GCC unroll 4
      for (int p = 0; p < 4; ++p) {
        const __m128d xv = _mm_load_pd(x + i + 2 * p);
        vf = _mm_sub_pd(vf, _mm_mul_pd(load2(cf + i + 2 * p, fa), xv));
        __m128d& acc = (p & 1) ? wg : vg;
        acc = _mm_sub_pd(acc, _mm_mul_pd(load2<false>(cg + i + 2 * p), xv));
      }
    }
    sf = lane_sum<L>(vf);
    sg = lane_sum<L>(_mm_add_pd(vg, wg));
  } else {
    __m128d v = _mm_set_sd(sf), w = _mm_setzero_pd();
    for (Int q = 0; q < pl.passes; ++q) {
      const Int i = f + 8 * q;
#pragma GCC unroll 4
      for (int p = 0; p < 4; ++p) {
        __m128d& acc = (p & 1) ? w : v;
        acc = _mm_sub_pd(acc, _mm_mul_pd(load2(cf + i + 2 * p, fa), _mm_load_pd(x + i + 2 * p)));
      }
    }
    sf = lane_sum<L>(_mm_add_pd(v, w));
  }
  for (Int i = pl.rest; i < k; ++i) row(i);
}

/// The transposed solvers. Each x_j is a running value that starts as b_j and loses the products of
/// the elements already solved, then is divided by its diagonal. With unit stride two elements are
/// solved per step (the dot kernel runs over the solved run once for both columns, ascending, and the
/// second element then loses the first's term last); otherwise one per step, upper rows ascending and
/// lower rows descending. Upper: x_0 at the highest address when incx <= 0; lower: x_i at x[i*incx].
template <class L, bool Upper, bool Unit>
void trsv_diag_t(Int nb, const double* a, Int lda, double* x, Int incx) {
  if (nb < 1) return;
  auto A = [&](Int i, Int j) { return a[i + j * lda]; };
  auto finish = [&](Int j, double s) { return Unit ? s : s / A(j, j); };
  if (incx != 1) {
    double* xb = (Upper && incx <= 0) ? x + (nb - 1) * -incx : x;
    auto X = [&](Int i) -> double& { return xb[i * incx]; };
    if constexpr (Upper) {
      for (Int j = 0; j < nb; ++j) {
        double s = X(j);
        for (Int i = 0; i < j; ++i) s = s - A(i, j) * X(i);
        X(j) = finish(j, s);
      }
    } else {
      for (Int j = nb - 1; j >= 0; --j) {
        double s = X(j);
        for (Int i = nb - 1; i > j; --i) s = s - A(i, j) * X(i);
        X(j) = finish(j, s);
      }
    }
    return;
  }
  double dummy = 0.0;
  if constexpr (Upper) {
    Int j = 0;
    for (; nb - j >= 2; j += 2) {
      double sf = x[j], sg = x[j + 1];
      trsv_dot<L>(j, a + j * lda, a + (j + 1) * lda, x, sf, sg);
      x[j] = finish(j, sf);
      sg = sg - A(j, j + 1) * x[j];
      x[j + 1] = finish(j + 1, sg);
    }
    if (j < nb) {
      double s = x[j];
      trsv_dot<L>(j, a + j * lda, nullptr, x, s, dummy);
      x[j] = finish(j, s);
    }
  } else {
    Int p = nb - 1;
    for (; p >= 1; p -= 2) {
      double sf = x[p], sg = x[p - 1];
      trsv_dot<L>(nb - 1 - p, a + p + 1 + p * lda, a + p + 1 + (p - 1) * lda, x + p + 1, sf, sg);
      x[p] = finish(p, sf);
      sg = sg - A(p, p - 1) * x[p];
      x[p - 1] = finish(p - 1, sg);
    }
    if (p == 0) {
      double s = x[0];
      trsv_dot<L>(nb - 1, a + 1, nullptr, x + 1, s, dummy);
      x[0] = finish(0, s);
    }
  }
}

/// The eight solvers of one CPU type, indexed by case.
struct TrsvSolvers {
  dtrsv_diag_fn *unn, *unu, *lnn, *lnu, *utn, *utu, *ltn, *ltu;
};

/// The blocked routine over the solvers of its CPU type.
inline void trsv_blocked(const TrsvSolvers& sv, Uplo uplo, Op trans, Diag diag, Int n, const double* a,
                         Int lda, double* x, Int incx) {
  if (n <= 0) return;
  constexpr Int nbw = 32;
  const bool upper = uplo == Uplo::Upper, notrans = trans == Op::NoTrans, unit = diag == Diag::Unit;
  dtrsv_diag_fn* solve = notrans ? (upper ? (unit ? sv.unu : sv.unn) : (unit ? sv.lnu : sv.lnn))
                                 : (upper ? (unit ? sv.utu : sv.utn) : (unit ? sv.ltu : sv.ltn));
  const Int nblk = n / nbw, rem = n - nbw * nblk;
  auto sub = [&](Int p, Int q) { return incx > 0 ? x + p * incx : x + (n - 1 - q) * -incx; };
  auto first = [&](Int p) { return incx > 0 ? x + p * incx : x + (n - 1 - p) * -incx; };
  // The upper transposed solvers take a block by its lowest address, the others by its first element.
  auto block = [&](Int s, Int e) {
    double* p = (!notrans && upper) ? sub(s, e) : first(s);
    solve(e - s + 1, a + s + s * lda, lda, p, incx);
  };
  auto A = [&](Int i, Int j) { return a + i + j * lda; };
  if (notrans && upper) {
    for (Int k = 0; k < nblk; ++k) {
      const Int e = n - 1 - nbw * k, s = e - nbw + 1;
      block(s, e);
      if (s > 0) qel_blas_dgemv(trans, s, nbw, -1.0, A(0, s), lda, sub(s, e), incx, 1.0, sub(0, s - 1), incx);
    }
    if (rem > 0) block(0, rem - 1);
  } else if (notrans) {
    for (Int k = 0; k < nblk; ++k) {
      const Int s = nbw * k, e = s + nbw - 1;
      block(s, e);
      if (e < n - 1)
        qel_blas_dgemv(trans, n - 1 - e, nbw, -1.0, A(e + 1, s), lda, sub(s, e), incx, 1.0, sub(e + 1, n - 1),
                       incx);
    }
    if (rem > 0) block(nbw * nblk, n - 1);
  } else if (upper) {
    for (Int s = 0; s < n; s += nbw) {
      const Int e = s + nbw - 1 < n - 1 ? s + nbw - 1 : n - 1;
      if (s > 0)
        qel_blas_dgemv(trans, s, e - s + 1, -1.0, A(0, s), lda, sub(0, s - 1), incx, 1.0, sub(s, e), incx);
      block(s, e);
    }
  } else {
    for (Int e = n - 1; e >= 0; e -= nbw) {
      const Int s = e - nbw + 1 > 0 ? e - nbw + 1 : 0;
      if (e < n - 1)
        qel_blas_dgemv(trans, n - 1 - e, e - s + 1, -1.0, A(e + 1, s), lda, sub(e + 1, n - 1), incx, 1.0,
                       sub(s, e), incx);
      block(s, e);
    }
  }
}

}  // namespace qel::l2
