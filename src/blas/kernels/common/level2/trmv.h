// dtrmv: x := op(A)*x with A triangular in full storage.
//
// The blocked routine cuts the triangle into diagonal blocks of 64, multiplies each with the block
// kernel of its CPU type and leaves the rectangles between them to the dgemv front (alpha = beta =
// 1). The block kernel computes the whole product for any order: the short columns (n mod 4 of them,
// at the short end of the triangle) one element at a time, the others in groups of four adjacent
// columns, each with its 4 x 4 corner and its rectangle. The sweep order keeps every value a later
// step reads at its old value.
#pragma once

#include <emmintrin.h>

#include "blas/dispatch/level2.h"
#include "blas/kernels/common/level2/lanes2.h"
#include "blas/kernels/common/level2/tri_update.h"

namespace qel::l2 {

template <class L>
void trmv_diag(Uplo uplo, Op trans, Diag diag, Int n, const double* a, Int lda, double* x, Int incx) {
  if (n <= 0) return;
  const bool upper = uplo == Uplo::Upper, notrans = trans == Op::NoTrans, unit_diag = diag == Diag::Unit;
  const bool unit = incx == 1;
  double* xs = x + vstart(n, incx);
  auto A = [&](Int i, Int j) -> double { return a[i + j * lda]; };
  auto X = [&](Int i) -> double& { return xs[i * incx]; };
  auto D = [&](Int k, double v) { return unit_diag ? v : A(k, k) * v; };
  const Int r = n % 4, g = n / 4;

  if (notrans) {
    // A short column j: the rows off the diagonal get A(i, j)*x_j, then x_j takes its diagonal.
    auto short_col = [&](Int j) {
      const double t = X(j);
      if (upper) {
        for (Int i = 0; i < j; ++i) X(i) = X(i) + A(i, j) * t;
      } else {
        for (Int i = j + 1; i < n; ++i) X(i) = X(i) + A(i, j) * t;
      }
      if (!unit_diag) X(j) = X(j) * A(j, j);
    };
    // The rectangle rows [i0, i1) of a group with columns k[0..3] (in order of distance from the rows)
    // and their old values y[0..3].
    auto rect = [&](Int i0, Int i1, const Int(&k)[4], const double(&y)[4]) {
      auto row = [&](Int i) {
        X(i) = (((A(i, k[0]) * y[0] + X(i)) + A(i, k[1]) * y[1]) + A(i, k[2]) * y[2]) + A(i, k[3]) * y[3];
      };
      const Int m = i1 - i0;
      const RangePlan pl = unit ? plan_range(m, xs + i0) : RangePlan{};
      if (!pl.vector) {
        for (Int i = i0; i < i1; ++i) row(i);
        return;
      }
      if (pl.peel) row(i0);
      const Int f = i0 + pl.peel;
      const double* c0 = a + f + k[0] * lda;
      const double* c1 = a + f + k[1] * lda;
      const double* c2 = a + f + k[2] * lda;
      const double* c3 = a + f + k[3] * lda;
      const __m128d yv[4] = {broadcast<L>(y[0]), broadcast<L>(y[1]), broadcast<L>(y[2]), broadcast<L>(y[3])};
      update4_passes<false>(c0, c1, c2, c3, xs + f, pl.passes, aligned_mask(c0, c1, c2, c3), yv);
      for (Int i = i0 + pl.rest; i < i1; ++i) row(i);
    };
    if (upper) {
      for (Int j = 0; j < r; ++j) short_col(j);
      for (Int c = r; c < n; c += 4) {
        const double y[4] = {X(c), X(c + 1), X(c + 2), X(c + 3)};
        const Int k[4] = {c, c + 1, c + 2, c + 3};
        rect(0, c, k, y);
        X(c) = ((D(c, y[0]) + A(c, c + 1) * y[1]) + A(c, c + 2) * y[2]) + A(c, c + 3) * y[3];
        X(c + 1) = (D(c + 1, y[1]) + A(c + 1, c + 2) * y[2]) + A(c + 1, c + 3) * y[3];
        X(c + 2) = D(c + 2, y[2]) + A(c + 2, c + 3) * y[3];
        X(c + 3) = D(c + 3, y[3]);
      }
    } else {
      for (Int j = n - 1; j >= n - r; --j) short_col(j);
      for (Int j = 4 * g - 1; j >= 3; j -= 4) {
        const double y[4] = {X(j), X(j - 1), X(j - 2), X(j - 3)};
        const Int k[4] = {j, j - 1, j - 2, j - 3};
        X(j) = ((D(j, y[0]) + A(j, j - 1) * y[1]) + A(j, j - 2) * y[2]) + A(j, j - 3) * y[3];
        X(j - 1) = (D(j - 1, y[1]) + A(j - 1, j - 2) * y[2]) + A(j - 1, j - 3) * y[3];
        X(j - 2) = D(j - 2, y[2]) + A(j - 2, j - 3) * y[3];
        X(j - 3) = D(j - 3, y[3]);
        rect(j + 1, n, k, y);
      }
    }
    return;
  }

  // Transposed. A single column: its diagonal term, then its off-diagonal rows ascending.
  auto single = [&](Int j) {
    double s = D(j, X(j));
    if (upper) {
      for (Int i = 0; i < j; ++i) s = s + A(i, j) * X(i);
    } else {
      for (Int i = j + 1; i < n; ++i) s = s + A(i, j) * X(i);
    }
    X(j) = s;
  };
  if (!unit) {
    if (upper) {
      for (Int j = n - 1; j >= 0; --j) single(j);
    } else {
      for (Int j = 0; j < n; ++j) single(j);
    }
    return;
  }
  // The rectangle rows [i0, i1) added to the sums of columns k[0..3] (the last one split).
  auto rect_sums = [&](Int i0, Int i1, const Int(&k)[4], double(&s)[4]) {
    auto row = [&](Int i) {
      const double xi = xs[i];
      for (int q = 0; q < 4; ++q) s[q] = s[q] + A(i, k[q]) * xi;
    };
    const RangePlan pl = plan_range(i1 - i0, xs + i0);
    if (!pl.vector) {
      for (Int i = i0; i < i1; ++i) row(i);
      return;
    }
    if (pl.peel) row(i0);
    const Int f = i0 + pl.peel;
    const double* c0 = a + f + k[0] * lda;
    const double* c1 = a + f + k[1] * lda;
    const double* c2 = a + f + k[2] * lda;
    const double* c3 = a + f + k[3] * lda;
    sums4_passes<L, false, true>(c0, c1, c2, c3, xs + f, pl.passes, aligned_mask(c0, c1, c2, c3), s);
    for (Int i = i0 + pl.rest; i < i1; ++i) row(i);
  };
  if (upper) {
    for (Int j = n - 1; j >= r + 3; j -= 4) {
      const Int k[4] = {j, j - 1, j - 2, j - 3};
      double s[4] = {
          ((D(j, xs[j]) + A(j - 1, j) * xs[j - 1]) + A(j - 2, j) * xs[j - 2]) + A(j - 3, j) * xs[j - 3],
          (D(j - 1, xs[j - 1]) + A(j - 2, j - 1) * xs[j - 2]) + A(j - 3, j - 1) * xs[j - 3],
          D(j - 2, xs[j - 2]) + A(j - 3, j - 2) * xs[j - 3], D(j - 3, xs[j - 3])};
      rect_sums(0, j - 3, k, s);
      for (int q = 0; q < 4; ++q) xs[k[q]] = s[q];
    }
    for (Int j = r - 1; j >= 0; --j) single(j);
  } else {
    for (Int c = 0; c < 4 * g; c += 4) {
      const Int k[4] = {c, c + 1, c + 2, c + 3};
      double s[4] = {
          ((D(c, xs[c]) + A(c + 1, c) * xs[c + 1]) + A(c + 2, c) * xs[c + 2]) + A(c + 3, c) * xs[c + 3],
          (D(c + 1, xs[c + 1]) + A(c + 2, c + 1) * xs[c + 2]) + A(c + 3, c + 1) * xs[c + 3],
          D(c + 2, xs[c + 2]) + A(c + 3, c + 2) * xs[c + 3], D(c + 3, xs[c + 3])};
      rect_sums(c + 4, n, k, s);
      for (int q = 0; q < 4; ++q) xs[k[q]] = s[q];
    }
    for (Int j = 4 * g; j < n; ++j) single(j);
  }
}

/// The blocked routine over the block kernel `diag_kernel` of the same CPU type.
inline void trmv_blocked(dtrmv_fn* diag_kernel, Uplo uplo, Op trans, Diag diag, Int n, const double* a,
                         Int lda, double* x, Int incx) {
  if (n <= 0) return;
  constexpr Int nbw = 64;
  // The lowest address of the sub-vector of elements p..q (0-based), as a strided vector's pointer.
  auto sub = [&](Int p, Int q) { return incx > 0 ? x + p * incx : x + (n - 1 - q) * -incx; };
  auto A = [&](Int i, Int j) { return a + i + j * lda; };
  const bool upper = uplo == Uplo::Upper;
  if (trans == Op::NoTrans) {
    if (upper) {
      for (Int j = 0; j < n; j += nbw) {
        const Int e = j + nbw - 1 < n - 1 ? j + nbw - 1 : n - 1, nb = e - j + 1;
        if (j > 0) qel_blas_dgemv(trans, j, nb, 1.0, A(0, j), lda, sub(j, e), incx, 1.0, sub(0, j - 1), incx);
        diag_kernel(uplo, trans, diag, nb, A(j, j), lda, sub(j, e), incx);
      }
    } else {
      for (Int i = n - 1; i >= 0; i -= nbw) {
        const Int s = i - nbw + 1 > 0 ? i - nbw + 1 : 0, nb = i - s + 1;
        if (i < n - 1)
          qel_blas_dgemv(trans, n - 1 - i, nb, 1.0, A(i + 1, s), lda, sub(s, i), incx, 1.0, sub(i + 1, n - 1),
                         incx);
        diag_kernel(uplo, trans, diag, nb, A(s, s), lda, sub(s, i), incx);
      }
    }
  } else if (upper) {
    for (Int i = n - 1; i >= 0; i -= nbw) {
      const Int s = i - nbw + 1 > 0 ? i - nbw + 1 : 0, nb = i - s + 1;
      diag_kernel(uplo, trans, diag, nb, A(s, s), lda, sub(s, i), incx);
      if (s > 0) qel_blas_dgemv(trans, s, nb, 1.0, A(0, s), lda, sub(0, s - 1), incx, 1.0, sub(s, i), incx);
    }
  } else {
    for (Int j = 0; j < n; j += nbw) {
      const Int e = j + nbw - 1 < n - 1 ? j + nbw - 1 : n - 1, nb = e - j + 1;
      diag_kernel(uplo, trans, diag, nb, A(j, j), lda, sub(j, e), incx);
      if (e < n - 1)
        qel_blas_dgemv(trans, n - 1 - e, nb, 1.0, A(e + 1, j), lda, sub(e + 1, n - 1), incx, 1.0, sub(j, e),
                       incx);
    }
  }
}

}  // namespace qel::l2
