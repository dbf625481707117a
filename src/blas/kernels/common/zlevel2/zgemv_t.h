// The transposed and conjugate-transposed kernels of zgemv, one template for every CPU type.
//
// For each column j the four real sums over the rows, Srr = sum A.re*x.re, Sri = sum A.re*x.im,
// Sir = sum A.im*x.re and Sii = sum A.im*x.im, are each one chain in row order that starts with
// the product of row 0 (never with a zero). After the last row d = sum op(A_ij)*x_i is formed
// from them by one add-subtract, alpha*d by a second, and y_j := alpha*d + y_j. Neither the
// column groups nor the row passes nor the alignment of the operands change a bit: the alignment
// only decides how the operands are read and so how the four sums share the two accumulators of
// a column (`TPath`). Type 0 reads one layout with strided vectors; types 1 to 3 take contiguous
// vectors and choose their path by the alignment of x and A at entry. Every type fetches each
// column `kAhead` elements ahead every 4 rows, which keeps out-of-cache columns streaming.
#pragma once

#include "blas/kernels/common/zlevel2/lanes.h"

namespace qel::zl2 {

/// Rows between prefetches and how far ahead (in elements) of the pass each column is fetched.
struct TPrefetch {
  int every = 0;  // 0: none
  int ahead = 0;
};

/// The column groups of 4 fetch every line of each column `kAhead` elements ahead.
inline constexpr TPrefetch kColumnPrefetch{4, static_cast<int>(kAhead)};

/// How a column element and its row's x are read, and so what the two accumulators hold.
enum class TLayout {
  // A as one vector {A.re, A.im}, x as two broadcasts: {Srr, Sir} and {Sri, Sii}.
  ColumnPairs,
  // A as one vector, x as one vector {x.re, x.im} and its swap: {Srr, Sii} and {Sri, Sir}.
  XVector,
  // A as two broadcasts, x as one vector: {Srr, Sri} and {Sir, Sii}.
  ElementSplat,
};

/// One path: the layout, and which operands are tested to lie on 16-byte boundaries and so are
/// read with aligned 16-byte loads. An x that is read whole but not aligned is read in two halves.
struct TPath {
  TLayout layout = TLayout::ColumnPairs;
  bool a_aligned = false;
  bool x_aligned = false;
  friend constexpr bool operator==(const TPath&, const TPath&) = default;
};

/// The strided path of type 0: one vector per element of A with unaligned loads.
inline constexpr TPath kStridedPath{};

template <TPath P>
[[gnu::always_inline]] inline __m128d read_whole_x(const zcomplex* xe) {
  __m128d v;
  if constexpr (P.x_aligned) {
    v = _mm_load_pd(&xe->re);
    in_register(v);  // read once, not once per column
  } else {
    v = _mm_loadh_pd(_mm_load_sd(&xe->re), &xe->im);
  }
  return v;
}

/// The two forms of x_i that every column of the group multiplies by.
template <class Lanes, TPath P>
[[gnu::always_inline]] inline void read_x(const zcomplex* xe, __m128d& u, __m128d& v) {
  if constexpr (P.layout == TLayout::ColumnPairs) {
    u = Lanes::splat(&xe->re);
    v = Lanes::splat(&xe->im);
  } else if constexpr (P.layout == TLayout::XVector) {
    u = read_whole_x<P>(xe);
    v = swap(u);
  } else {
    u = read_whole_x<P>(xe);
    v = u;
  }
}

/// The two products of one element of A with the forms of its row's x.
template <class Lanes, TPath P>
[[gnu::always_inline]] inline void products(const zcomplex* e, __m128d u, __m128d v, __m128d& pu,
                                            __m128d& qv) {
  if constexpr (P.layout == TLayout::ElementSplat) {
    pu = Lanes::splat(&e->re) * u;
    qv = Lanes::splat(&e->im) * v;
  } else {
    __m128d av;
    if constexpr (P.a_aligned) {
      av = _mm_load_pd(&e->re);
      in_register(av);  // read once for both products
    } else {
      av = load(e);
    }
    pu = av * u;
    qv = av * v;
  }
}

/// d = {Srr - Sii, Sri + Sir} (Conj false) or {Srr + Sii, Sri - Sir} (Conj true) from the two
/// accumulators of a column, by one add-subtract.
template <class Lanes, bool Conj, TLayout L>
[[gnu::always_inline]] inline __m128d combine(__m128d p, __m128d q) {
  if constexpr (L == TLayout::ColumnPairs) {  // {Srr, Sir}, {Sri, Sii}
    return Conj ? swap(Lanes::addsub(lows(q, p), highs(p, q))) : Lanes::addsub(lows(p, q), highs(q, p));
  } else if constexpr (L == TLayout::XVector) {  // {Srr, Sii}, {Sri, Sir}
    return Conj ? swap(Lanes::addsub(lows(q, p), highs(q, p))) : Lanes::addsub(lows(p, q), highs(p, q));
  } else {  // {Srr, Sri}, {Sir, Sii}
    return Conj ? swap(Lanes::addsub(swap(p), q)) : Lanes::addsub(p, swap(q));
  }
}

template <class Lanes, bool Conj, int W, TPrefetch Pf, TPath P>
[[gnu::always_inline]] inline void zgemv_t_group(Int m, zcomplex alpha, const zcomplex* a, Int lda,
                                                 const zcomplex* x, Int incx, zcomplex* y, Int incy) {
  __m128d p[W], q[W];
  {
    __m128d u, v;
    read_x<Lanes, P>(x, u, v);
#pragma GCC unroll 4
    for (int j = 0; j < W; ++j) products<Lanes, P>(a + j * lda, u, v, p[j], q[j]);
  }
  // One row into every column's accumulators, each sum by one addition.
  const auto row = [&](Int i) __attribute__((always_inline)) {
    __m128d u, v;
    read_x<Lanes, P>(x + i * incx, u, v);
#pragma GCC unroll 4
    for (int j = 0; j < W; ++j) {
      __m128d pu, qv;
      products<Lanes, P>(a + i + j * lda, u, v, pu, qv);
      p[j] = p[j] + pu;
      q[j] = q[j] + qv;
    }
  };
  Int i = 1;
  if constexpr (Pf.every > 0) {
    for (; i + Pf.every <= m; i += Pf.every) {
#pragma GCC unroll 4
      for (int j = 0; j < W; ++j) prefetch_line(a + i + j * lda + Pf.ahead);
#pragma GCC unroll 8
      for (int r = 0; r < Pf.every; ++r) row(i + r);
    }
  }
#pragma GCC unroll 4
  for (; i < m; ++i) row(i);
  const __m128d ar = Lanes::splat(&alpha.re), ai = Lanes::splat(&alpha.im);
#pragma GCC unroll 4
  for (int j = 0; j < W; ++j) {
    const __m128d d = combine<Lanes, Conj, P.layout>(p[j], q[j]);
    const __m128d w = Lanes::addsub(d * ar, swap(d) * ai);
    zcomplex* yj = y + j * incy;
    store(yj, w + load(yj));
  }
}

/// y := y + alpha*A^T*x (Conj false) or alpha*A^H*x (Conj true); x has m elements, y has n;
/// both point at their first logical elements and step by their increments. Needs m >= 1.
template <class Lanes, bool Conj, TPrefetch Pf, TPath P = kStridedPath>
void zgemv_t(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x, Int incx,
             zcomplex* y, Int incy) {
  Int j = 0;
  for (; n - j >= 4; j += 4)
    zgemv_t_group<Lanes, Conj, 4, Pf, P>(m, alpha, a + j * lda, lda, x, incx, y + j * incy, incy);
  if (n - j >= 2) {
    zgemv_t_group<Lanes, Conj, 2, TPrefetch{}, P>(m, alpha, a + j * lda, lda, x, incx, y + j * incy, incy);
    j += 2;
  }
  if (n - j >= 1)
    zgemv_t_group<Lanes, Conj, 1, TPrefetch{}, P>(m, alpha, a + j * lda, lda, x, incx, y + j * incy, incy);
}

/// The path of the contiguous kernels by the alignment of x and A. An aligned x is read whole
/// with A splatted, except on types 2 and 3 when A is aligned too and both are read whole; an
/// aligned A alone is read whole with x splatted; when neither is, x is read whole in two halves.
constexpr TPath contiguous_t_path(bool types23, bool x_aligned, bool a_aligned) {
  if (x_aligned) {
    return types23 && a_aligned ? TPath{TLayout::XVector, true, true}
                                : TPath{TLayout::ElementSplat, false, true};
  }
  return a_aligned ? TPath{TLayout::ColumnPairs, true, false} : TPath{TLayout::ElementSplat, false, false};
}

/// The contiguous kernel of type 1 (Types23 false) or of types 2 and 3: the path of the alignment
/// found at entry.
template <bool Conj, bool Types23>
void zgemv_t_contiguous(Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                        zcomplex* y) {
  constexpr TPath both = contiguous_t_path(Types23, true, true),
                  x_only = contiguous_t_path(Types23, true, false),
                  a_only = contiguous_t_path(Types23, false, true),
                  neither = contiguous_t_path(Types23, false, false);
  const TPath path = contiguous_t_path(Types23, aligned16(x), aligned16(a));
  if (path == both) {
    zgemv_t<Sse3, Conj, kColumnPrefetch, both>(m, n, alpha, a, lda, x, 1, y, 1);
  } else if (path == x_only) {
    zgemv_t<Sse3, Conj, kColumnPrefetch, x_only>(m, n, alpha, a, lda, x, 1, y, 1);
  } else if (path == a_only) {
    zgemv_t<Sse3, Conj, kColumnPrefetch, a_only>(m, n, alpha, a, lda, x, 1, y, 1);
  } else {
    zgemv_t<Sse3, Conj, kColumnPrefetch, neither>(m, n, alpha, a, lda, x, 1, y, 1);
  }
}

}  // namespace qel::zl2
