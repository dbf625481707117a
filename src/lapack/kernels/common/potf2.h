// The unblocked Cholesky kernels of every CPU type, written once over the CPU type's own level-1
// and level-2 kernels.
//
// Two forms. The standard one (types 0 and 1) finishes column (lower) or row (upper) j with a dot
// product for the pivot, a matrix-vector product for the rest of the row or column and a scaling.
// The merged one (types 2 and 3) updates the pivot together with the rest in one matrix-vector
// product, and below an order threshold runs as inline two-lane loops without any call. Both are
// left-looking. Every form stops on not (ajj > 0), so a NaN pivot is reported, not propagated.
// Only the named triangle is read or written.
#pragma once

#include <emmintrin.h>

#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "core/types.h"
#include "core/view.h"

namespace qel::potf2 {

/// The pivot test: a zero, negative or NaN pivot fails.
inline bool fails(double ajj) { return !(ajj > 0.0); }

template <ddot_fn* Dot, dgemv_fn* Gemv, dscal_fn* Scal>
void standard_upper(Int n, double* ap, Int lda, Int& info) {
  const MatrixView<double> a{ap, lda};
  for (Int j = 1; j <= n; ++j) {
    double ajj = a(j, j) - Dot(j - 1, a.at(1, j), 1, a.at(1, j), 1);
    if (fails(ajj)) {
      a(j, j) = ajj;
      info = j;
      return;
    }
    ajj = std::sqrt(ajj);
    a(j, j) = ajj;
    if (j < n) {
      Gemv(Op::Trans, j - 1, n - j, -1.0, a.at(1, j + 1), lda, a.at(1, j), 1, 1.0, a.at(j, j + 1), lda);
      Scal(n - j, 1.0 / ajj, a.at(j, j + 1), lda);
    }
  }
}

template <ddot_fn* Dot, dgemv_fn* Gemv, dscal_fn* Scal>
void standard_lower(Int n, double* ap, Int lda, Int& info) {
  const MatrixView<double> a{ap, lda};
  for (Int j = 1; j <= n; ++j) {
    double ajj = a(j, j) - Dot(j - 1, a.at(j, 1), lda, a.at(j, 1), lda);
    if (fails(ajj)) {
      a(j, j) = ajj;
      info = j;
      return;
    }
    ajj = std::sqrt(ajj);
    a(j, j) = ajj;
    if (j < n) {
      Gemv(Op::NoTrans, n - j, j - 1, -1.0, a.at(j + 1, 1), lda, a.at(j, 1), lda, 1.0, a.at(j + 1, j), 1);
      Scal(n - j, 1.0 / ajj, a.at(j + 1, j), 1);
    }
  }
}

/// x . y of two contiguous vectors: from nine terms on eight a pass in two partial sums, joined by
/// a horizontal addition, then a scalar tail; shorter ones scalar.
template <class Lanes>
[[gnu::always_inline]] inline double inline_dot(Int n, const double* x, const double* y) {
  double s = 0.0;
  Int i = 0;
  if (n >= 9) {
    __m128d s0 = _mm_setzero_pd(), s1 = _mm_setzero_pd();
    for (; i + 8 <= n; i += 8) {
      s0 = _mm_add_pd(s0, _mm_mul_pd(_mm_loadu_pd(x + i), _mm_loadu_pd(y + i)));
      s1 = _mm_add_pd(s1, _mm_mul_pd(_mm_loadu_pd(x + i + 2), _mm_loadu_pd(y + i + 2)));
      s0 = _mm_add_pd(s0, _mm_mul_pd(_mm_loadu_pd(x + i + 4), _mm_loadu_pd(y + i + 4)));
      s1 = _mm_add_pd(s1, _mm_mul_pd(_mm_loadu_pd(x + i + 6), _mm_loadu_pd(y + i + 6)));
    }
    const __m128d t = _mm_add_pd(s0, s1);
    s = _mm_cvtsd_f64(Lanes::hadd(t, t));
  }
  for (; i < n; ++i) s += x[i] * y[i];
  return s;
}

/// x(k) *= r for n contiguous elements, eight a pass from nine on.
[[gnu::always_inline]] inline void inline_scale(Int n, double r, double* x) {
  Int i = 0;
  if (n >= 9) {
    const __m128d rv = _mm_set1_pd(r);
    for (; i + 8 <= n; i += 8)
#pragma GCC unroll 4
      for (Int p = 0; p < 8; p += 2) _mm_storeu_pd(x + i + p, _mm_mul_pd(rv, _mm_loadu_pd(x + i + p)));
  }
  for (; i < n; ++i) x[i] *= r;
}

/// Upper, merged row update; inline below order 50.
template <class Lanes, dgemv_fn* Gemv>
void merged_upper(Int n, double* ap, Int lda, Int& info) {
  const MatrixView<double> a{ap, lda};
  const bool calls = n >= 50;
  for (Int j = 1; j <= n; ++j) {
    // Row j from the diagonal on loses its products with the finished rows above.
    if (calls) {
      if (j >= 2)
        Gemv(Op::Trans, j - 1, n - j + 1, -1.0, a.at(1, j), lda, a.at(1, j), 1, 1.0, a.at(j, j), lda);
    } else {
      for (Int k = j; k <= n; ++k) a(j, k) -= inline_dot<Lanes>(j - 1, a.at(1, j), a.at(1, k));
    }
    if (fails(a(j, j))) {
      info = j;
      return;
    }
    const double r = std::sqrt(a(j, j));
    a(j, j) = r;
    const double s = 1.0 / r;
    for (Int k = j + 1; k <= n; ++k) a(j, k) *= s;
  }
}

/// Lower, merged column update; inline below order 40, taking the earlier columns four at a time.
template <class Lanes, dgemv_fn* Gemv>
void merged_lower(Int n, double* ap, Int lda, Int& info) {
  const MatrixView<double> a{ap, lda};
  const bool calls = n >= 40;
  for (Int j = 1; j <= n; ++j) {
    if (calls) {
      if (j >= 2)
        Gemv(Op::NoTrans, n - j + 1, j - 1, -1.0, a.at(j, 1), lda, a.at(j, 1), lda, 1.0, a.at(j, j), 1);
    } else {
      double* col = a.at(j, j);
      const Int len = n - j + 1;
      Int k = 1;
      for (; k + 3 < j; k += 4) {
        const double w0 = a(j, k), w1 = a(j, k + 1), w2 = a(j, k + 2), w3 = a(j, k + 3);
        const double *c0 = a.at(j, k), *c1 = a.at(j, k + 1), *c2 = a.at(j, k + 2), *c3 = a.at(j, k + 3);
        for (Int i = 0; i < len; ++i) col[i] -= c0[i] * w0 + c1[i] * w1 + c2[i] * w2 + c3[i] * w3;
      }
      for (; k < j; ++k) {
        const double w = a(j, k);
        const double* c = a.at(j, k);
        for (Int i = 0; i < len; ++i) col[i] -= c[i] * w;
      }
    }
    if (fails(a(j, j))) {
      info = j;
      return;
    }
    const double r = std::sqrt(a(j, j));
    a(j, j) = r;
    inline_scale(n - j, 1.0 / r, a.at(j + 1, j));
  }
}

}  // namespace qel::potf2
