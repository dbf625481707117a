// The left leaf of the triangular multiply of CPU types 2 and 3: the packed triangle, the two 4 x 4
// kernels that read it, and the two small triangular multiplies for what the kernels leave.
//
// The packed triangle folds the four cases into one effective upper triangle U of order m (a
// multiple of 4): U = op(A) when op(A) is upper triangular, else its mirror U(i,k) =
// op(A)(m-1-i, m-1-k), so that one kernel walks B down from its first row and its mirror up from
// its last. Record g (rows g..g+3 of U) holds the 4 x 4 diagonal block column by column in row
// pairs, U(g,g), 0, U(g,g+1), U(g+1,g+1), U(g,g+2), U(g+1,g+2), U(g+2,g+2), 0, U(g,g+3) .. U(g+3,g+3),
// then U(g..g+3, c) for every further column c; records follow each other without gaps.
//
// A kernel copies each strip of 4 columns of B into the work area, every value twice in a 16-byte
// cell, and then forms each row group's 4 x 4 results in eight 2-lane sums from those copies, so
// B is only written. Each result adds its terms in increasing column of U, the diagonal term
// first (rows g+1 and g+3 start from zero), one rounded product and one rounded sum at a time.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "blas/kernels/common/trxm/columns.h"
#include "core/types.h"

namespace qel::trmm23 {

/// Whether op(A) is upper triangular (the cases whose rows depend on the rows below them).
constexpr bool effective_upper(Uplo uplo, Op transa) {
  return (uplo == Uplo::Upper) == (transa == Op::NoTrans);
}

/// Doubles of the packed triangle of order m.
constexpr Int leaf_panel_size(Int m) { return m * m / 2 + m; }

inline void pack_leaf(Uplo uplo, Op transa, Diag diag, Int m, const double* a, Int lda, double* p) {
  if (m < 4) return;
  const bool notrans = transa == Op::NoTrans, unit = diag == Diag::Unit;
  const bool mirror = !effective_upper(uplo, transa);
  const auto u = [&](Int i, Int k) {
    if (i == k && unit) return 1.0;
    const Int r = mirror ? m - 1 - i : i, s = mirror ? m - 1 - k : k;
    return notrans ? a[r + s * lda] : a[s + r * lda];
  };
  for (Int g = 0; g + 4 <= m; g += 4) {
    p[0] = u(g, g);
    p[1] = 0.0;
    p[2] = u(g, g + 1);
    p[3] = u(g + 1, g + 1);
    p[4] = u(g, g + 2);
    p[5] = u(g + 1, g + 2);
    p[6] = u(g + 2, g + 2);
    p[7] = 0.0;
    for (int r = 0; r < 4; ++r) p[8 + r] = u(g + r, g + 3);
    p += 12;
    for (Int c = g + 4; c < m; ++c, p += 4)
      for (int r = 0; r < 4; ++r) p[r] = u(g + r, c);
  }
}

/// B := U*B on the m rows (a multiple of 4 from 4 to 64) that start at b (Mirror false) or end at
/// b (Mirror true), for the first 4*floor(n/4) columns.
template <class Lanes, bool Mirror, bool Unit>
void leaf_kernel_body(Int m, Int n, const double* panel, double* work, double* b, Int ldb) {
  const auto row = [&](Int k) { return Mirror ? -k : k; };
  for (Int c = 0; c + 4 <= n; c += 4, b += 4 * ldb) {
    // The strip's old values, each twice: cell t of buffer row k is B(k, c+t).
    for (Int k = 0; k < m; ++k)
#pragma GCC unroll 4
      for (int t = 0; t < 4; ++t) _mm_store_pd(work + 8 * k + 2 * t, Lanes::splat(b + row(k) + t * ldb));
    const double* p = panel;
    for (Int g = 0; g < m; g += 4) {
      const double* w = work + 8 * g;  // buffer row g
      __m128d top[4], bottom[4];
#pragma GCC unroll 4
      for (int t = 0; t < 4; ++t) {
        const __m128d w0 = _mm_load_pd(w + 2 * t), w2 = _mm_load_pd(w + 16 + 2 * t);
        if constexpr (Unit) {
          top[t] = _mm_move_sd(_mm_setzero_pd(), w0);
          bottom[t] = _mm_move_sd(_mm_setzero_pd(), w2);
        } else {
          top[t] = _mm_mul_sd(_mm_load_sd(p), w0);
          bottom[t] = _mm_mul_sd(_mm_load_sd(p + 6), w2);
        }
      }
      const __m128d u1 = _mm_load_pd(p + 2), u2 = _mm_load_pd(p + 4), u3 = _mm_load_pd(p + 8),
                    v3 = _mm_load_pd(p + 10);
#pragma GCC unroll 4
      for (int t = 0; t < 4; ++t) {
        top[t] = _mm_add_pd(top[t], _mm_mul_pd(u1, _mm_load_pd(w + 8 + 2 * t)));
        top[t] = _mm_add_pd(top[t], _mm_mul_pd(u2, _mm_load_pd(w + 16 + 2 * t)));
        const __m128d w3 = _mm_load_pd(w + 24 + 2 * t);
        top[t] = _mm_add_pd(top[t], _mm_mul_pd(u3, w3));
        bottom[t] = _mm_add_pd(bottom[t], _mm_mul_pd(v3, w3));
      }
      p += 12;
      const double* wj = w + 32;
#pragma GCC unroll 4
      for (Int j = g + 4; j < m; ++j, p += 4, wj += 8) {
        const __m128d ut = _mm_load_pd(p), ub = _mm_load_pd(p + 2);
#pragma GCC unroll 4
        for (int t = 0; t < 4; ++t) {
          const __m128d x = _mm_load_pd(wj + 2 * t);
          top[t] = _mm_add_pd(top[t], _mm_mul_pd(ut, x));
          bottom[t] = _mm_add_pd(bottom[t], _mm_mul_pd(ub, x));
        }
      }
#pragma GCC unroll 4
      for (int t = 0; t < 4; ++t) {
        double* col = b + t * ldb;
        _mm_store_sd(col + row(g), top[t]);
        _mm_storeh_pd(col + row(g + 1), top[t]);
        _mm_store_sd(col + row(g + 2), bottom[t]);
        _mm_storeh_pd(col + row(g + 3), bottom[t]);
      }
    }
  }
}

template <class Lanes, bool Mirror>
void leaf_kernel(Int m, Int n, const double* panel, double* work, double* b, Int ldb, Diag diag) {
  if (n < 4) return;
  if (diag == Diag::Unit)
    leaf_kernel_body<Lanes, Mirror, true>(m, n, panel, work, b, ldb);
  else
    leaf_kernel_body<Lanes, Mirror, false>(m, n, panel, work, b, ldb);
}

/// The type 3 small multiply, B := alpha*op(A)*B, left side: alpha = 0 stores zeros; without
/// transpose a zero B(k,j) is skipped, whatever column k of A holds; transposed, each result is
/// its start value plus the terms in increasing k, times alpha.
inline void small_skip_zero(Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a,
                            Int lda, double* b, Int ldb) {
  if (n == 0) return;
  if (m < 1 || n < 1) return;
  const bool unit = diag == Diag::Unit;
  const auto A = [&](Int i, Int k) { return a[i + k * lda]; };
  if (alpha == 0.0) {
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) b[i + j * ldb] = 0.0;
    return;
  }
  for (Int j = 0; j < n; ++j) {
    double* bj = b + j * ldb;
    if (transa == Op::NoTrans && uplo == Uplo::Upper) {
      for (Int k = 0; k < m; ++k) {
        if (bj[k] == 0.0) continue;
        double temp = alpha * bj[k];
        for (Int i = 0; i < k; ++i) bj[i] = bj[i] + temp * A(i, k);
        if (!unit) temp = temp * A(k, k);
        bj[k] = temp;
      }
    } else if (transa == Op::NoTrans) {
      for (Int k = m - 1; k >= 0; --k) {
        if (bj[k] == 0.0) continue;
        const double temp = alpha * bj[k];
        bj[k] = unit ? temp : temp * A(k, k);
        for (Int i = k + 1; i < m; ++i) bj[i] = bj[i] + temp * A(i, k);
      }
    } else if (uplo == Uplo::Upper) {
      for (Int i = m - 1; i >= 0; --i) {
        double temp = bj[i];
        if (!unit) temp = temp * A(i, i);
        for (Int k = 0; k < i; ++k) temp = temp + A(k, i) * bj[k];
        bj[i] = alpha * temp;
      }
    } else {
      for (Int i = 0; i < m; ++i) {
        double temp = bj[i];
        if (!unit) temp = temp * A(i, i);
        for (Int k = i + 1; k < m; ++k) temp = temp + A(k, i) * bj[k];
        bj[i] = alpha * temp;
      }
    }
  }
}

/// s + sum of x[t]*y[t] over t < L as the type 2 small multiply adds it: one by one below 9 terms
/// or when y is not 8-byte aligned; else one term alone when y lies 8 bytes past a 16-byte boundary,
/// then groups of 8 into two 2-lane partial sums (pairs 1 and 3 into the first, which starts from s,
/// pairs 2 and 4 into the second), added lane by lane and then across, then the rest one by one.
inline double dot_type2(double s, Int L, const double* x, const double* y) {
  Int t = 0;
  const auto addr = reinterpret_cast<std::uintptr_t>(y);
  if (L >= 9 && addr % 8 == 0) {
    if (addr % 16 == 8) {
      s = s + x[0] * y[0];
      t = 1;
    }
    if (L - t >= 8) {
      __m128d p0 = _mm_set_sd(s), p1 = _mm_setzero_pd();
      for (; L - t >= 8; t += 8) {
        p0 = _mm_add_pd(p0, _mm_mul_pd(_mm_loadu_pd(x + t), _mm_load_pd(y + t)));
        p1 = _mm_add_pd(p1, _mm_mul_pd(_mm_loadu_pd(x + t + 2), _mm_load_pd(y + t + 2)));
        p0 = _mm_add_pd(p0, _mm_mul_pd(_mm_loadu_pd(x + t + 4), _mm_load_pd(y + t + 4)));
        p1 = _mm_add_pd(p1, _mm_mul_pd(_mm_loadu_pd(x + t + 6), _mm_load_pd(y + t + 6)));
      }
      const __m128d q = _mm_add_pd(p0, p1);
      s = _mm_cvtsd_f64(q) + _mm_cvtsd_f64(_mm_unpackhi_pd(q, q));
    }
  }
  for (; t < L; ++t) s = s + x[t] * y[t];
  return s;
}

/// The type 2 small multiply, B := op(A)*B, left side, no term skipped.
template <class Lanes>
void small_every_term(Uplo uplo, Op transa, Diag diag, Int m, Int n, const double* a, Int lda, double* b,
                      Int ldb) {
  if (n == 0) return;
  if (m < 1 || n < 1) return;
  const bool unit = diag == Diag::Unit;
  const auto A = [&](Int i, Int k) { return a[i + k * lda]; };
  for (Int j = 0; j < n; ++j) {
    double* bj = b + j * ldb;
    if (transa == Op::NoTrans && uplo == Uplo::Upper) {
      for (Int k = 0; k < m; ++k) {
        const double t = bj[k];
        trxm::column_axpy<Lanes, false>(k, t, a + k * lda, bj);
        if (!unit) bj[k] = t * A(k, k);
      }
    } else if (transa == Op::NoTrans) {
      for (Int k = m - 1; k >= 0; --k) {
        const double t = bj[k];
        if (!unit) bj[k] = t * A(k, k);
        trxm::column_axpy<Lanes, false>(m - k - 1, t, a + k + 1 + k * lda, bj + k + 1);
      }
    } else if (uplo == Uplo::Upper) {
      for (Int i = m - 1; i >= 0; --i) {
        const double s = unit ? bj[i] : bj[i] * A(i, i);
        bj[i] = dot_type2(s, i, a + i * lda, bj);
      }
    } else {
      for (Int i = 0; i < m; ++i) {
        const double s = unit ? bj[i] : bj[i] * A(i, i);
        bj[i] = dot_type2(s, m - i - 1, a + i + 1 + i * lda, bj + i + 1);
      }
    }
  }
}

}  // namespace qel::trmm23
