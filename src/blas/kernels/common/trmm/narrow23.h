// The narrow right-side kernels of the triangular multiply of CPU types 2 and 3: B := alpha*B*op(A)
// in place for a triangle of order n.
//
// For n = 2 to 8 each body forms the coefficients c(k,j) (alpha times the element of op(A) that
// links source column k to result column j; alpha itself for a unit diagonal; the elements as they
// stand when alpha is exactly 1.0) once, then streams the rows through them: every old value of a
// row (or row pair) is loaded before any new one is stored, and each new value adds its terms in
// increasing k, one rounded product and one rounded sum at a time. When op(A) is upper triangular
// (upper N, lower T) column j takes k = 1..j, the diagonal term last; otherwise k = j..n, the
// diagonal term first. A unit diagonal with alpha exactly 1.0 adds B(i,j) itself and never writes
// the column whose only term that is.
//
// Rows go 2 (or 8, in the bodies of at most three products a row) at a time in 2-lane steps when B
// has more rows than a step and B(1,1) lies on an 8-byte boundary; one row is peeled when it lies 8
// bytes past a 16-byte one. Odd columns are then 16-byte aligned whatever ldb is and are accessed
// as pairs; even ones by 8-byte halves. n = 1, and n = 2 with a unit diagonal and alpha 1.0, go to
// the level-1 routines; n > 8 (type 3's right leaf, up to 16) takes whole-column passes.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "blas/dispatch/level1.h"
#include "blas/kernels/common/trxm/columns.h"
#include "core/types.h"

namespace qel::trmm23 {

/// The four right-side cases: upper N and lower T (op(A) upper), lower N and upper T (op(A) lower).
enum class Narrow { UN, LT, LN, UT };

template <Narrow C>
inline constexpr bool narrow_upper = C == Narrow::UN || C == Narrow::LT;

/// The element of op(A) that links source column k to result column j (0-based).
template <Narrow C>
inline double link(const double* a, Int lda, Int k, Int j) {
  if constexpr (C == Narrow::UN || C == Narrow::LN) {
    return a[k + j * lda];
  } else {
    return a[j + k * lda];
  }
}

/// The new values y of one row (V = double) or row pair (V = __m128d) from its old values x.
template <Narrow C, int N, bool Unit, bool One, class V>
[[gnu::always_inline]] inline void narrow_row(const V (&x)[N], const V (&c)[N][N], V (&y)[N]) {
  const auto diag = [&](int j) {
    if constexpr (Unit && One) {
      return x[j];
    } else {
      return x[j] * c[j][j];
    }
  };
#pragma GCC unroll 8
  for (int j = 0; j < N; ++j) {
    if constexpr (narrow_upper<C>) {
      if (j == 0) {
        y[0] = diag(0);
        continue;
      }
      V s = x[0] * c[0][j];
#pragma GCC unroll 8
      for (int k = 1; k < j; ++k) s = s + x[k] * c[k][j];
      y[j] = s + diag(j);
    } else {
      V s = diag(j);
#pragma GCC unroll 8
      for (int k = j + 1; k < N; ++k) s = s + x[k] * c[k][j];
      y[j] = s;
    }
  }
}

/// Whether column j is written (a unit diagonal with alpha 1.0 leaves one column as it is).
template <Narrow C, int N, bool Unit, bool One>
constexpr bool narrow_writes(int j) {
  return !(Unit && One && j == (narrow_upper<C> ? 0 : N - 1));
}

/// The row loop of one body: K rows a vector step.
template <Narrow C, int N, bool Unit, bool One, int K>
void narrow_rows(Int m, double alpha, const double* a, Int lda, double* b, Int ldb) {
  if (m < 1) return;
  double c[N][N] = {};
  for (int j = 0; j < N; ++j)
    for (int k = narrow_upper<C> ? 0 : j; k <= (narrow_upper<C> ? j : N - 1); ++k) {
      if (k == j) {
        c[j][j] = Unit ? alpha : (One ? link<C>(a, lda, j, j) : alpha * link<C>(a, lda, j, j));
      } else {
        c[k][j] = One ? link<C>(a, lda, k, j) : alpha * link<C>(a, lda, k, j);
      }
    }
  __m128d vc[N][N];
  for (int j = 0; j < N; ++j)
    for (int k = 0; k < N; ++k) vc[k][j] = _mm_set1_pd(c[k][j]);

  const auto one_row = [&](Int i) {
    double x[N], y[N];
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) x[k] = b[i + k * ldb];
    narrow_row<C, N, Unit, One>(x, c, y);
#pragma GCC unroll 8
    for (int j = 0; j < N; ++j)
      if (narrow_writes<C, N, Unit, One>(j)) b[i + j * ldb] = y[j];
  };
  const auto row_pair = [&](Int i) {
    __m128d x[N], y[N];
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) {
      const double* p = b + i + k * ldb;
      x[k] = k % 2 == 0 ? _mm_load_pd(p) : _mm_loadh_pd(_mm_load_sd(p), p + 1);
    }
    narrow_row<C, N, Unit, One>(x, vc, y);
#pragma GCC unroll 8
    for (int j = 0; j < N; ++j) {
      if (!narrow_writes<C, N, Unit, One>(j)) continue;
      double* p = b + i + j * ldb;
      if (j % 2 == 0) {
        _mm_store_pd(p, y[j]);
      } else {
        _mm_store_sd(p, y[j]);
        _mm_storeh_pd(p + 1, y[j]);
      }
    }
  };

  Int i = 0;
  const auto addr = reinterpret_cast<std::uintptr_t>(b);
  if (m >= K + 1 && addr % 8 == 0) {
    if (addr % 16 == 8) one_row(i++);
    for (; m - i >= K; i += K)
#pragma GCC unroll 4
      for (int p = 0; p < K; p += 2) row_pair(i + p);
  }
  for (; i < m; ++i) one_row(i);
}

template <Narrow C, int N, bool Unit, bool One>
void narrow_body(Int m, double alpha, const double* a, Int lda, double* b, Int ldb) {
  constexpr int K = (N == 2 || (N == 3 && Unit && One)) ? 8 : 2;
  narrow_rows<C, N, Unit, One, K>(m, alpha, a, lda, b, ldb);
}

template <Narrow C, int N>
void narrow_n(Diag diag, Int m, double alpha, const double* a, Int lda, double* b, Int ldb) {
  const bool one = alpha == 1.0;
  if (diag == Diag::Unit) {
    if (one)
      narrow_body<C, N, true, true>(m, alpha, a, lda, b, ldb);
    else
      narrow_body<C, N, true, false>(m, alpha, a, lda, b, ldb);
  } else {
    if (one)
      narrow_body<C, N, false, true>(m, alpha, a, lda, b, ldb);
    else
      narrow_body<C, N, false, false>(m, alpha, a, lda, b, ldb);
  }
}

/// Order above 8, one whole column at a time: op(A) upper from the right end (upper N finishes
/// column j from columns 1..j; lower T adds column k into the later columns, then scales it),
/// op(A) lower from the left end (lower N finishes column j from columns j..n; upper T adds column
/// k into the earlier columns, then scales it).
template <class Lanes, Narrow C>
void narrow_columns(Diag diag, Int m, Int n, double alpha, const double* a, Int lda, double* b, Int ldb) {
  const bool unit = diag == Diag::Unit;
  const auto col = [&](Int j) { return b + j * ldb; };
  const auto factor = [&](Int j) { return unit ? alpha : alpha * a[j + j * lda]; };
  const auto add = [&](Int k, Int j) {
    trxm::column_axpy<Lanes, false>(m, alpha * link<C>(a, lda, k, j), col(k), col(j));
  };
  if constexpr (C == Narrow::UN) {
    for (Int j = n - 1; j >= 0; --j) {
      if (!unit || alpha != 1.0) trxm::column_scale<Lanes>(m, factor(j), col(j));
      for (Int k = 0; k < j; ++k) add(k, j);
    }
  } else if constexpr (C == Narrow::LT) {
    for (Int k = n - 1; k >= 0; --k) {
      for (Int j = k + 1; j < n; ++j) add(k, j);
      const double t = factor(k);
      if (t != 1.0) trxm::column_scale<Lanes>(m, t, col(k));
    }
  } else if constexpr (C == Narrow::LN) {
    for (Int j = 0; j < n; ++j) {
      trxm::column_scale<Lanes>(m, factor(j), col(j));
      for (Int k = j + 1; k < n; ++k) add(k, j);
    }
  } else {
    for (Int k = 0; k < n; ++k) {
      for (Int j = 0; j < k; ++j) add(k, j);
      const double t = factor(k);
      if (t != 1.0) trxm::column_scale<Lanes>(m, t, col(k));
    }
  }
}

/// The kernel of case C; `Scal` is the CPU type's own dscal.
template <class Lanes, Narrow C, dscal_fn* Scal>
void narrow(Diag diag, Int m, Int n, double alpha, const double* a, Int lda, double* b, Int ldb) {
  const bool unit = diag == Diag::Unit, one = alpha == 1.0;
  switch (n) {
    case 1: {
      if (unit && one) return;
      const double t = unit ? alpha : (one ? a[0] : alpha * a[0]);
      Scal(m, t, b, 1);
      return;
    }
    case 2:
      if (unit && one) {
        // One column receives the other's multiple: upper, column 2 from 1; lower, column 1 from 2.
        const Int src = narrow_upper<C> ? 0 : 1, dst = 1 - src;
        qel_blas_daxpy(m, link<C>(a, lda, src, dst), b + src * ldb, 1, b + dst * ldb, 1);
        return;
      }
      narrow_n<C, 2>(diag, m, alpha, a, lda, b, ldb);
      return;
    case 3:
      narrow_n<C, 3>(diag, m, alpha, a, lda, b, ldb);
      return;
    case 4:
      narrow_n<C, 4>(diag, m, alpha, a, lda, b, ldb);
      return;
    case 5:
      narrow_n<C, 5>(diag, m, alpha, a, lda, b, ldb);
      return;
    case 6:
      narrow_n<C, 6>(diag, m, alpha, a, lda, b, ldb);
      return;
    case 7:
      narrow_n<C, 7>(diag, m, alpha, a, lda, b, ldb);
      return;
    case 8:
      narrow_n<C, 8>(diag, m, alpha, a, lda, b, ldb);
      return;
    default:
      if (n < 1) return;
      narrow_columns<Lanes, C>(diag, m, n, alpha, a, lda, b, ldb);
  }
}

}  // namespace qel::trmm23
