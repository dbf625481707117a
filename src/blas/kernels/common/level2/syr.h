// dsyr and dspr: the symmetric rank-1 update A := alpha*x*x^T + A of one triangle, in full and in
// packed storage.
//
// Columns go in order, a column whose x_j is zero left untouched. dsyr forms t = x_j*alpha once per
// column and adds x_i*t; dspr adds (x_i*alpha)*x_j, three roundings. Each element is updated once,
// so the unit-stride path (eight elements per pass in two lanes, after a peel to the 16-byte grid of
// the column part) and the strided path give the same bits.
#pragma once

#include <emmintrin.h>

#include "blas/kernels/common/level2/lanes2.h"

namespace qel::l2 {

/// Packed: `a` is ap and lda is unused.
template <class L, bool Packed>
void syr(Uplo uplo, Int n, double alpha, const double* x, Int incx, double* a, Int lda) {
  if (n <= 0) return;
  if (alpha == 0.0) return;
  const bool upper = uplo == Uplo::Upper;
  const double* xs = x + vstart(n, incx);
  const __m128d al = broadcast<L>(alpha);
  for (Int j = 0; j < n; ++j) {
    const double xj = xs[j * incx];
    if (xj == 0.0) continue;
    const Int first = upper ? 0 : j;
    const Int len = upper ? j + 1 : n - j;
    double* col;
    if constexpr (Packed) {
      col = upper ? a + j * (j + 1) / 2 : a + j * n - j * (j - 1) / 2;
    } else {
      col = a + first + j * lda;
    }
    const double t = xj * alpha;
    if (incx != 1) {
      const double* xf = xs + first * incx;
      Int i = 0;
      auto one = [&](Int k) {
        if constexpr (Packed) {
          col[k] = col[k] + (xf[k * incx] * alpha) * xj;
        } else {
          col[k] = col[k] + xf[k * incx] * t;
        }
      };
      for (; i + 1 < len; i += 2) {
        one(i);
        one(i + 1);
      }
      if (i < len) one(i);
      continue;
    }
    const double* xf = xs + first;
    const RangePlan pl = plan_range(len, col);
    const bool xa = aligned16(xf + pl.peel);
    const __m128d tv = broadcast<L>(t), xjv = broadcast<L>(xj);
    auto row = [&](Int k) {
      if constexpr (Packed) {
        col[k] = col[k] + (xf[k] * alpha) * xj;
      } else {
        col[k] = col[k] + xf[k] * t;
      }
    };
    auto pair = [&](Int k) __attribute__((always_inline)) {
      const __m128d xv = load2(xf + k, xa);
      const __m128d prod = Packed ? _mm_mul_pd(_mm_mul_pd(xv, al), xjv) : _mm_mul_pd(xv, tv);
      _mm_store_pd(col + k, _mm_add_pd(_mm_load_pd(col + k), prod));
    };
    run_range(pl, len, row, pair);
  }
}

}  // namespace qel::l2
