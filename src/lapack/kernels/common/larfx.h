// The body of every CPU type's unrolled reflector application (`qel_lapack_dlarfx_*`), one
// template over the lane policy, the side and the order.
//
// Left side: one column at a time, s = v^T C(:, j) summed strictly from the left, then
// C(i, j) -= (tau v(i)) s. Right side: the same per row, two rows at a time in the two lanes of a
// register (eight rows a pass for orders up to 4), each lane doing exactly the scalar operations,
// so the bits never depend on m, ldc or the alignment. Orders outside 1..10 take a matrix-vector
// product and the CPU type's own rank-1 update.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "blas/dispatch/level2.h"
#include "core/types.h"

namespace qel::larfx {

/// Order 1 is a multiplication by 1 - tau v(1)^2; the other orders sum and subtract.
template <int K>
struct Factors {
  double v[K], t[K];
  Factors(const double* vv, double tau) {
    for (int i = 0; i < K; ++i) v[i] = vv[i], t[i] = tau * vv[i];
  }
};

template <int K>
void left(Int n, const double* vv, double tau, double* c, Int ldc) {
  if constexpr (K == 1) {
    const double t = 1.0 - (tau * vv[0]) * vv[0];
    for (Int j = 0; j < n; ++j) c[j * ldc] *= t;
  } else {
    const Factors<K> f(vv, tau);
    for (Int j = 0; j < n; ++j) {
      double* col = c + j * ldc;
      double s = f.v[0] * col[0];
#pragma GCC unroll 10
      for (int i = 1; i < K; ++i) s = s + f.v[i] * col[i];
#pragma GCC unroll 10
      for (int i = 0; i < K; ++i) col[i] = col[i] - f.t[i] * s;
    }
  }
}

/// One row of the right side.
template <int K>
[[gnu::always_inline]] inline void right_row(const Factors<K>& f, double* row, Int ldc) {
  double s = f.v[0] * row[0];
#pragma GCC unroll 10
  for (int j = 1; j < K; ++j) s = s + f.v[j] * row[j * ldc];
#pragma GCC unroll 10
  for (int j = 0; j < K; ++j) row[j * ldc] = row[j * ldc] - f.t[j] * s;
}

/// Two adjacent rows of the right side, one per lane.
template <class Lanes, int K>
[[gnu::always_inline]] inline void right_pair(const Factors<K>& f, double* row, Int ldc) {
  __m128d s = _mm_mul_pd(Lanes::splat(&f.v[0]), _mm_loadu_pd(row));
#pragma GCC unroll 10
  for (int j = 1; j < K; ++j)
    s = _mm_add_pd(s, _mm_mul_pd(Lanes::splat(&f.v[j]), _mm_loadu_pd(row + j * ldc)));
#pragma GCC unroll 10
  for (int j = 0; j < K; ++j) {
    double* p = row + j * ldc;
    _mm_storeu_pd(p, _mm_sub_pd(_mm_loadu_pd(p), _mm_mul_pd(Lanes::splat(&f.t[j]), s)));
  }
}

template <class Lanes>
[[gnu::always_inline]] inline void scale_pair(const double* t, double* p) {
  _mm_storeu_pd(p, _mm_mul_pd(_mm_loadu_pd(p), Lanes::splat(t)));
}

template <class Lanes, int K>
void right(Int m, const double* vv, double tau, double* c, Int ldc) {
  constexpr Int pairs = K <= 4 ? 4 : 1;      // pairs of rows per pass
  constexpr Int threshold = K <= 4 ? 9 : 3;  // fewer rows: one at a time
  const auto address = reinterpret_cast<std::uintptr_t>(c);
  Int i = 0;
  Int paired_end = 0;  // rows below this go in passes of 2*pairs
  if (m >= threshold && address % 8 == 0) {
    if (address % 16 != 0) i = 1;  // peel row 1 so that the pairs of the odd columns are aligned
    paired_end = i + (m - i) / (2 * pairs) * (2 * pairs);
  }
  if constexpr (K == 1) {
    const double t = 1.0 - (tau * vv[0]) * vv[0];
    for (Int r = 0; r < i; ++r) c[r] *= t;
    for (; i < paired_end; i += 2 * pairs) {
      for (Int p = 0; p < pairs; ++p) scale_pair<Lanes>(&t, c + i + 2 * p);
    }
    for (; i < m; ++i) c[i] *= t;
  } else {
    const Factors<K> f(vv, tau);
    for (Int r = 0; r < i; ++r) right_row<K>(f, c + r, ldc);
    for (; i < paired_end; i += 2 * pairs) {
      for (Int p = 0; p < pairs; ++p) right_pair<Lanes, K>(f, c + i + 2 * p, ldc);
    }
    for (; i < m; ++i) right_row<K>(f, c + i, ldc);
  }
}

template <class Lanes, bool Left, int K>
void written_out(Int m, Int n, const double* v, double tau, double* c, Int ldc) {
  if constexpr (Left) {
    left<K>(n, v, tau, c, ldc);
  } else {
    right<Lanes, K>(m, v, tau, c, ldc);
  }
}

template <class Lanes, bool Left>
void by_order(Int k, Int m, Int n, const double* v, double tau, double* c, Int ldc) {
  switch (k) {
    case 1:
      return written_out<Lanes, Left, 1>(m, n, v, tau, c, ldc);
    case 2:
      return written_out<Lanes, Left, 2>(m, n, v, tau, c, ldc);
    case 3:
      return written_out<Lanes, Left, 3>(m, n, v, tau, c, ldc);
    case 4:
      return written_out<Lanes, Left, 4>(m, n, v, tau, c, ldc);
    case 5:
      return written_out<Lanes, Left, 5>(m, n, v, tau, c, ldc);
    case 6:
      return written_out<Lanes, Left, 6>(m, n, v, tau, c, ldc);
    case 7:
      return written_out<Lanes, Left, 7>(m, n, v, tau, c, ldc);
    case 8:
      return written_out<Lanes, Left, 8>(m, n, v, tau, c, ldc);
    case 9:
      return written_out<Lanes, Left, 9>(m, n, v, tau, c, ldc);
    default:
      return written_out<Lanes, Left, 10>(m, n, v, tau, c, ldc);
  }
}

/// The whole routine for one CPU type: `Ger` is that type's rank-1 update.
template <class Lanes, dger_fn* Ger>
void apply(Side side, Int m, Int n, const double* v, double tau, double* c, Int ldc, double* work) {
  if (tau == 0.0) return;
  const bool left_side = side == Side::Left;
  const Int k = left_side ? m : n;
  if (k >= 1 && k <= 10) {
    if (left_side) {
      by_order<Lanes, true>(k, m, n, v, tau, c, ldc);
    } else {
      by_order<Lanes, false>(k, m, n, v, tau, c, ldc);
    }
    return;
  }
  if (left_side) {
    qel_blas_dgemv(Op::Trans, m, n, 1.0, c, ldc, v, 1, 0.0, work, 1);
    Ger(m, n, -tau, v, 1, work, 1, c, ldc);
  } else {
    qel_blas_dgemv(Op::NoTrans, m, n, 1.0, c, ldc, v, 1, 0.0, work, 1);
    Ger(m, n, -tau, work, 1, v, 1, c, ldc);
  }
}

}  // namespace qel::larfx
