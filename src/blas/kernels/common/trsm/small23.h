// The small-block solver of CPU types 2 and 3: a complete unblocked triangular solve with many
// right-hand sides in all eight cases, for the rows and columns that the 4 x 4 block kernels leave.
//
// It is the plain substitution: no element is tested against zero; the left side divides by the
// diagonal, the right side multiplies each column by the rounded reciprocal 1.0 / A(j,j) (or
// divides it, where that reciprocal overflows); every update is the product first and then one
// subtraction. Those column operations are elementwise, so their results do not depend on how
// they are vectorised. The inner products of the two transposed left cases follow a fixed split
// that depends on where the B segment lies (see `dot_rest`), so their bits change when B moves by
// 8 bytes. alpha is not read: the callers have scaled B.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "blas/kernels/common/trsm/diagonal.h"
#include "core/types.h"

namespace qel::trsm {

/// t minus the terms a[r*inca] * x[r] for r < c in the fixed split: fewer than 9 terms, or x not a
/// multiple of 8, strictly in order; otherwise (after one term alone when x lies 8 bytes past a
/// 16-byte boundary) runs of eight terms into four partial sums s0..s3 (t in s0, the others from
/// +0), taken q1..q8 into s0, s1, s2, s3, s0, s1, s2, s3, combined as (s0 + s2) + (s1 + s3), and
/// the terms after the last run in order.
template <class Lanes>
double dot_rest(double t, Int c, const double* a, Int inca, const double* x) {
  const auto addr = reinterpret_cast<std::uintptr_t>(x);
  if (c < 9 || addr % 8 != 0) {
    for (Int r = 0; r < c; ++r) t = t - a[r * inca] * x[r];
    return t;
  }
  const Int h = addr % 16 == 8 ? 1 : 0;
  if (h == 1) t = t - a[0] * x[0];
  const Int e = c - (c - h) % 8;
  // Lanes (s0, s1) and (s2, s3).
  __m128d s01 = _mm_set_pd(0.0, t), s23 = _mm_setzero_pd();
  const auto pair = [&](Int r) { return _mm_set_pd(a[(r + 1) * inca], a[r * inca]); };
  for (Int r = h; r < e; r += 8) {
    s01 = _mm_sub_pd(s01, _mm_mul_pd(pair(r), _mm_loadu_pd(x + r)));
    s23 = _mm_sub_pd(s23, _mm_mul_pd(pair(r + 2), _mm_loadu_pd(x + r + 2)));
    s01 = _mm_sub_pd(s01, _mm_mul_pd(pair(r + 4), _mm_loadu_pd(x + r + 4)));
    s23 = _mm_sub_pd(s23, _mm_mul_pd(pair(r + 6), _mm_loadu_pd(x + r + 6)));
  }
  const __m128d sum = _mm_add_pd(s01, s23);  // (s0 + s2, s1 + s3)
  t = _mm_cvtsd_f64(Lanes::hadd(sum, sum));
  for (Int r = e; r < c; ++r) t = t - a[r * inca] * x[r];
  return t;
}

/// y := y - f*x on m elements.
inline void column_sub(Int m, double f, const double* x, double* y) {
  for (Int i = 0; i < m; ++i) y[i] = y[i] - f * x[i];
}
/// x := x*f on m elements.
inline void column_mul(Int m, double f, double* x) {
  for (Int i = 0; i < m; ++i) x[i] = x[i] * f;
}

template <class Lanes>
void small_solve(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, const double* a, Int lda,
                 double* b, Int ldb) {
  if (n <= 0 || m <= 0) return;
  const bool upper = uplo == Uplo::Upper, notrans = transa == Op::NoTrans, nonunit = diag == Diag::NonUnit;
  const auto A = [&](Int i, Int k) { return a[i + k * lda]; };
  const auto col = [&](Int j) { return b + j * ldb; };
  const auto scale = [&](Int j) {
    if (!nonunit) return;
    if (reciprocal_overflows(A(j, j))) {
      column_divide(m, A(j, j), col(j));
    } else {
      column_mul(m, 1.0 / A(j, j), col(j));
    }
  };
  if (side == Side::Left) {
    for (Int j = 0; j < n; ++j) {
      double* bj = col(j);
      if (notrans && upper) {
        for (Int k = m - 1; k >= 0; --k) {
          if (nonunit) bj[k] = bj[k] / A(k, k);
          column_sub(k, bj[k], a + k * lda, bj);
        }
      } else if (notrans) {
        for (Int k = 0; k < m; ++k) {
          if (nonunit) bj[k] = bj[k] / A(k, k);
          column_sub(m - k - 1, bj[k], a + k + 1 + k * lda, bj + k + 1);
        }
      } else if (upper) {
        for (Int i = 0; i < m; ++i) {
          double t = dot_rest<Lanes>(bj[i], i, a + i * lda, 1, bj);
          if (nonunit) t = t / A(i, i);
          bj[i] = t;
        }
      } else {
        for (Int i = m - 1; i >= 0; --i) {
          double t = dot_rest<Lanes>(bj[i], m - i - 1, a + i + 1 + i * lda, 1, bj + i + 1);
          if (nonunit) t = t / A(i, i);
          bj[i] = t;
        }
      }
    }
    return;
  }
  if (notrans && upper) {
    for (Int j = 0; j < n; ++j) {
      for (Int k = 0; k < j; ++k) column_sub(m, A(k, j), col(k), col(j));
      scale(j);
    }
  } else if (notrans) {
    for (Int j = n - 1; j >= 0; --j) {
      for (Int k = j + 1; k < n; ++k) column_sub(m, A(k, j), col(k), col(j));
      scale(j);
    }
  } else if (upper) {
    for (Int k = n - 1; k >= 0; --k) {
      scale(k);
      for (Int j = 0; j < k; ++j) column_sub(m, A(j, k), col(k), col(j));
    }
  } else {
    for (Int k = 0; k < n; ++k) {
      scale(k);
      for (Int j = k + 1; j < n; ++j) column_sub(m, A(j, k), col(k), col(j));
    }
  }
}

}  // namespace qel::trsm
