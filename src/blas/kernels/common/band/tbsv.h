// The real banded triangular solve x := inv(op(A))*x, one template for the four CPU types.
//
// A is upper or lower triangular with k off-diagonals in triangular band storage: upper A(i,j) in
// ab(k+1+i-j, j), lower A(i,j) in ab(1+i-j, j), 1-based. The band solve of the band LU calls this
// once per right-hand side. Nothing is checked, nothing is tested for zero, and every solved value
// is divided by its diagonal element with a true division.
//
// With incx = 1 two columns are solved per pass, and every run of band terms longer than eight is
// worked in blocks of eight rows on two-lane registers whose x accesses are 16-byte aligned (one
// row is done alone first when x is only 8-byte aligned). The order of the subtractions is part of
// the result:
// - updates (no transpose) keep no partial sums: x(i) := (x(i) - s1*A(i,c1)) - s2*A(i,c2);
// - a single column's dot product keeps four partial sums, P0 (the right-hand side and the term
//   done alone) for terms 0 and 4 of each block, P1 for 1 and 5, P2 for 2 and 6, P3 for 3 and 7,
//   combined as (P0 + P2) + (P1 + P3);
// - in a pair, the column solved first keeps E (even terms) and O (odd terms), combined as E + O,
//   the second the four sums of a single column.
// Rows left after the blocks follow one at a time. Other strides run the plain sequential loops.
// The lane policy only changes how a value is broadcast and how two lanes are added, never a bit.
#pragma once

#include <emmintrin.h>

#include <algorithm>

#include "blas/kernels/common/level2/lanes2.h"
#include "core/lanes.h"
#include "core/types.h"

namespace qel::band {

using l2::load2;
using l2::plan_range;

/// t minus the m terms a[i]*x[i] in the single-column form.
template <class L, bool AlignedA>
[[gnu::always_inline]] inline double dot1_blocks(double t, const double* a, const double* x, Int m,
                                                 const l2::RangePlan& pl) {
  if (pl.peel) t -= a[0] * x[0];
  __m128d p01 = _mm_set_sd(t), p23 = _mm_setzero_pd();
  for (Int q = 0; q < pl.passes; ++q) {
    const Int i = pl.peel + 8 * q;
    p01 = _mm_sub_pd(p01, _mm_mul_pd(load2<AlignedA>(a + i), _mm_load_pd(x + i)));
    p23 = _mm_sub_pd(p23, _mm_mul_pd(load2<AlignedA>(a + i + 2), _mm_load_pd(x + i + 2)));
    p01 = _mm_sub_pd(p01, _mm_mul_pd(load2<AlignedA>(a + i + 4), _mm_load_pd(x + i + 4)));
    p23 = _mm_sub_pd(p23, _mm_mul_pd(load2<AlignedA>(a + i + 6), _mm_load_pd(x + i + 6)));
  }
  t = l2::lane_sum<L>(_mm_add_pd(p01, p23));
  for (Int i = pl.rest; i < m; ++i) t -= a[i] * x[i];
  return t;
}

template <class L>
inline double dot1(double t, const double* a, const double* x, Int m) {
  const l2::RangePlan pl = plan_range(m, x);
  if (!pl.vector) {
    for (Int i = 0; i < m; ++i) t -= a[i] * x[i];
    return t;
  }
  return aligned16(a + pl.peel) ? dot1_blocks<L, true>(t, a, x, m, pl)
                                : dot1_blocks<L, false>(t, a, x, m, pl);
}

/// s minus the terms of column c1 (pair form E + O) and t minus those of c2 (single-column form).
template <class L, bool AlignedA2>
[[gnu::always_inline]] inline void dot2_blocks(double& s, double& t, const double* c1, const double* c2,
                                               const double* x, Int m, const l2::RangePlan& pl) {
  if (pl.peel) {
    s -= c1[0] * x[0];
    t -= c2[0] * x[0];
  }
  __m128d eo = _mm_set_sd(s), p01 = _mm_set_sd(t), p23 = _mm_setzero_pd();
  for (Int q = 0; q < pl.passes; ++q) {
    const Int i = pl.peel + 8 * q;
    for (Int h = 0; h < 8; h += 4) {
      const __m128d x0 = _mm_load_pd(x + i + h), x1 = _mm_load_pd(x + i + h + 2);
      eo = _mm_sub_pd(eo, _mm_mul_pd(load2<false>(c1 + i + h), x0));
      eo = _mm_sub_pd(eo, _mm_mul_pd(load2<false>(c1 + i + h + 2), x1));
      p01 = _mm_sub_pd(p01, _mm_mul_pd(load2<AlignedA2>(c2 + i + h), x0));
      p23 = _mm_sub_pd(p23, _mm_mul_pd(load2<AlignedA2>(c2 + i + h + 2), x1));
    }
  }
  s = l2::lane_sum<L>(eo);
  t = l2::lane_sum<L>(_mm_add_pd(p01, p23));
  for (Int i = pl.rest; i < m; ++i) {
    s -= c1[i] * x[i];
    t -= c2[i] * x[i];
  }
}

template <class L>
inline void dot2(double& s, double& t, const double* c1, const double* c2, const double* x, Int m) {
  const l2::RangePlan pl = plan_range(m, x);
  if (!pl.vector) {
    for (Int i = 0; i < m; ++i) {
      s -= c1[i] * x[i];
      t -= c2[i] * x[i];
    }
    return;
  }
  if (aligned16(c2 + pl.peel)) {
    dot2_blocks<L, true>(s, t, c1, c2, x, m, pl);
  } else {
    dot2_blocks<L, false>(s, t, c1, c2, x, m, pl);
  }
}

/// x(i) := (x(i) - s1*c1[i]) - s2*c2[i] over m rows.
template <class L, bool AlignedA2>
[[gnu::always_inline]] inline void update2_blocks(double s1, const double* c1, double s2, const double* c2,
                                                  double* x, Int m, const l2::RangePlan& pl) {
  const auto row = [&](Int i) { x[i] = (x[i] - s1 * c1[i]) - s2 * c2[i]; };
  if (pl.peel) row(0);
  const __m128d v1 = l2::broadcast<L>(s1), v2 = l2::broadcast<L>(s2);
  for (Int q = 0; q < pl.passes; ++q) {
    const Int i = pl.peel + 8 * q;
#pragma GCC unroll 4
    for (Int h = 0; h < 8; h += 2) {
      __m128d xv = _mm_load_pd(x + i + h);
      xv = _mm_sub_pd(xv, _mm_mul_pd(v1, load2<false>(c1 + i + h)));
      xv = _mm_sub_pd(xv, _mm_mul_pd(v2, load2<AlignedA2>(c2 + i + h)));
      _mm_store_pd(x + i + h, xv);
    }
  }
  for (Int i = pl.rest; i < m; ++i) row(i);
}

template <class L>
inline void update2(double s1, const double* c1, double s2, const double* c2, double* x, Int m) {
  const l2::RangePlan pl = plan_range(m, x);
  if (!pl.vector) {
    for (Int i = 0; i < m; ++i) x[i] = (x[i] - s1 * c1[i]) - s2 * c2[i];
    return;
  }
  if (aligned16(c2 + pl.peel)) {
    update2_blocks<L, true>(s1, c1, s2, c2, x, m, pl);
  } else {
    update2_blocks<L, false>(s1, c1, s2, c2, x, m, pl);
  }
}

/// The band of A through 1-based indices; col(r, j) is the address of A(r, j), and the rows of one
/// column are consecutive.
struct Band {
  const double* ab;
  Int ldab, k;
  bool upper;
  const double* col(Int r, Int j) const { return ab + (upper ? k + r - j : r - j) + (j - 1) * ldab; }
  double operator()(Int r, Int j) const { return *col(r, j); }
};

/// The unit-stride solve; x[0] is x(1).
template <class L>
void tbsv_unit(Uplo uplo, Op trans, bool nounit, Int n, Int k, const Band& a, double* x_) {
  const auto x = [x_](Int i) -> double& { return x_[i - 1]; };
  const auto xp = [x_](Int i) { return x_ + (i - 1); };
  const auto divide = [&](double v, Int j) { return nounit ? v / a(j, j) : v; };
  if (trans == Op::NoTrans) {
    if (uplo == Uplo::Upper) {
      Int j = n;
      for (; j >= 2; j -= 2) {
        x(j) = divide(x(j), j);
        const double s1 = x(j);
        if (k >= 1) x(j - 1) -= s1 * a(j - 1, j);
        x(j - 1) = divide(x(j - 1), j - 1);
        const double s2 = x(j - 1);
        const Int r0 = std::max<Int>(1, j - k);
        if (j - 2 >= r0) update2<L>(s1, a.col(r0, j), s2, a.col(r0, j - 1), xp(r0), j - 1 - r0);
        if (j > k + 1 && k >= 1) x(j - k - 1) -= s2 * a(j - k - 1, j - 1);
      }
      if (j == 1) x(1) = divide(x(1), 1);
    } else {
      Int j = 1;
      for (; j + 1 <= n; j += 2) {
        x(j) = divide(x(j), j);
        const double s1 = x(j);
        if (k >= 1) x(j + 1) -= s1 * a(j + 1, j);
        x(j + 1) = divide(x(j + 1), j + 1);
        const double s2 = x(j + 1);
        const Int r1 = std::min(n, j + k);
        if (r1 >= j + 2) update2<L>(s1, a.col(j + 2, j), s2, a.col(j + 2, j + 1), xp(j + 2), r1 - j - 1);
        if (j + k < n && k >= 1) x(j + k + 1) -= s2 * a(j + k + 1, j + 1);
      }
      if (j == n) x(n) = divide(x(n), n);
    }
    return;
  }
  const Int edge = std::min(n, k);
  if (uplo == Uplo::Upper) {
    for (Int j = 1; j <= edge; ++j) x(j) = divide(dot1<L>(x(j), a.col(1, j), xp(1), j - 1), j);
    Int j = k + 1;
    for (; j + 1 <= n; j += 2) {
      double s = x(j), t = x(j + 1);
      dot2<L>(s, t, a.col(j - k + 1, j), a.col(j - k + 1, j + 1), xp(j - k + 1), k - 1);
      if (k >= 1) s -= a(j - k, j) * x(j - k);
      x(j) = divide(s, j);
      if (k >= 1) t -= x(j) * a(j, j + 1);
      x(j + 1) = divide(t, j + 1);
    }
    if ((n - edge) % 2 == 1) {
      const Int r0 = std::max<Int>(1, n - k);
      x(n) = divide(dot1<L>(x(n), a.col(r0, n), xp(r0), n - r0), n);
    }
  } else {
    for (Int j = n; j >= std::max<Int>(1, n - k + 1); --j)
      x(j) = divide(dot1<L>(x(j), a.col(j + 1, j), xp(j + 1), n - j), j);
    Int j = n - k;
    for (; j >= 2; j -= 2) {
      double s = x(j), t = x(j - 1);
      if (k >= 1) s -= a(j + k, j) * x(j + k);
      dot2<L>(s, t, a.col(j + 1, j), a.col(j + 1, j - 1), xp(j + 1), k - 1);
      x(j) = divide(s, j);
      if (k >= 1) t -= x(j) * a(j, j - 1);
      x(j - 1) = divide(t, j - 1);
    }
    if ((n - edge) % 2 == 1) {
      const Int r1 = std::min(n, k + 1);
      x(1) = divide(dot1<L>(x(1), a.col(2, 1), xp(2), r1 - 1), 1);
    }
  }
}

/// Any stride other than 1: the sequential loops.
inline void tbsv_strided(Uplo uplo, Op trans, bool nounit, Int n, Int k, const Band& a, double* x_,
                         Int incx) {
  const Int kx = incx > 0 ? 1 : 1 - (n - 1) * incx;
  const auto x = [=](Int i) -> double& { return x_[(kx - 1) + (i - 1) * incx]; };
  const auto divide = [&](double v, Int j) { return nounit ? v / a(j, j) : v; };
  if (trans == Op::NoTrans) {
    if (uplo == Uplo::Upper) {
      for (Int j = n; j >= 1; --j) {
        x(j) = divide(x(j), j);
        const double t = x(j);
        for (Int i = j - 1; i >= std::max<Int>(1, j - k); --i) x(i) -= t * a(i, j);
      }
    } else {
      for (Int j = 1; j <= n; ++j) {
        x(j) = divide(x(j), j);
        const double t = x(j);
        for (Int i = j + 1; i <= std::min(n, j + k); ++i) x(i) -= t * a(i, j);
      }
    }
  } else if (uplo == Uplo::Upper) {
    for (Int j = 1; j <= n; ++j) {
      double t = x(j);
      for (Int i = std::max<Int>(1, j - k); i <= j - 1; ++i) t -= a(i, j) * x(i);
      x(j) = divide(t, j);
    }
  } else {
    for (Int j = n; j >= 1; --j) {
      double t = x(j);
      for (Int i = std::min(n, j + k); i >= j + 1; --i) t -= a(i, j) * x(i);
      x(j) = divide(t, j);
    }
  }
}

/// x := inv(op(A))*x; any op other than no transpose is the transpose.
template <class L>
void tbsv(Uplo uplo, Op trans, Diag diag, Int n, Int k, const double* ab, Int ldab, double* x, Int incx) {
  if (n == 0) return;
  const Band a{ab, ldab, k, uplo == Uplo::Upper};
  const bool nounit = diag == Diag::NonUnit;
  if (incx == 1) {
    tbsv_unit<L>(uplo, trans, nounit, n, k, a, x);
  } else {
    tbsv_strided(uplo, trans, nounit, n, k, a, x, incx);
  }
}

}  // namespace qel::band
