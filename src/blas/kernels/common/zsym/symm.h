// The single-thread symmetric multiply: C := alpha*A*B + beta*C (left) or alpha*B*A + beta*C
// (right), A complex symmetric (not Hermitian) in its `uplo` triangle.
//
// The front takes a work square of nb x nb elements from the allocator (a smaller one on the
// stack when the heap refuses) and runs the body. The body scales C by beta once, then walks A
// in diagonal blocks: each block, already times alpha, is expanded into the square and
// multiplied with alpha one; the stored coupling blocks beside it are multiplied as they lie.
// CPU types 1 to 3 cut the other dimension into chunks of 5000; CPU type 0 cuts only side-L
// columns (5000 upper, 1000 lower) and halves a right-side A above order 512.
#pragma once

#include <algorithm>
#include <cstddef>

#include "blas/kernels/common/zsym/scale.h"
#include "core/types.h"
#include "service/memory.h"

namespace qel::zsym {

/// alpha*x for alpha held as (ar, ai) and (ai, ar), stored at w.
template <class Lanes>
[[gnu::always_inline]] inline void put(zcomplex* w, const zcomplex& x, __m128d al, __m128d als) {
  _mm_storeu_pd(&w->re, mul<Lanes>(x, al, als));
}

/// W := alpha*S, S the n x n symmetric matrix of the upper triangle of the block at a; W has
/// leading dimension n. Four columns at a time: the rows above the group, then the group's own
/// upper triangle; then the remaining columns one by one.
template <class Lanes>
void expand_upper(Int n, const zcomplex* a, Int lda, zcomplex* w, zcomplex alpha) {
  const __m128d al = _mm_set_pd(alpha.im, alpha.re), als = _mm_set_pd(alpha.re, alpha.im);
  const auto both = [&](Int i, Int j) {
    const zcomplex& x = a[i + j * lda];
    put<Lanes>(w + i + j * n, x, al, als);
    if (i != j) w[j + i * n] = w[i + j * n];
  };
  Int j0 = 0;
  for (; j0 + 4 <= n; j0 += 4) {
    for (Int j = j0; j < j0 + 4; ++j)
      for (Int i = 0; i < j0; ++i) both(i, j);
    for (Int j = j0; j < j0 + 4; ++j)
      for (Int i = j0; i <= j; ++i) both(i, j);
  }
  for (Int j = j0; j < n; ++j)
    for (Int i = 0; i <= j; ++i) both(i, j);
}

/// The same from the lower triangle: the rows below each group of four, then its own lower
/// triangle; then the remaining columns.
template <class Lanes>
void expand_lower(Int n, const zcomplex* a, Int lda, zcomplex* w, zcomplex alpha) {
  const __m128d al = _mm_set_pd(alpha.im, alpha.re), als = _mm_set_pd(alpha.re, alpha.im);
  const auto both = [&](Int i, Int j) {
    const zcomplex& x = a[i + j * lda];
    put<Lanes>(w + i + j * n, x, al, als);
    if (i != j) w[j + i * n] = w[i + j * n];
  };
  Int j0 = 0;
  for (; j0 + 4 <= n; j0 += 4) {
    for (Int j = j0; j < j0 + 4; ++j)
      for (Int i = j0 + 4; i < n; ++i) both(i, j);
    for (Int j = j0; j < j0 + 4; ++j)
      for (Int i = j; i < j0 + 4; ++i) both(i, j);
  }
  for (Int j = j0; j < n; ++j)
    for (Int i = j; i < n; ++i) both(i, j);
}

/// What a CPU type's body needs: `gemm`, `scalec`, `expand_u`, `expand_l`.
template <class P>
struct SymmBody {
  using Self = SymmBody;
  Side side;
  Uplo uplo;
  zcomplex alpha;
  const zcomplex* a;
  Int lda;
  zcomplex* w;
  Int nb;
  const zcomplex* b;
  Int ldb;
  zcomplex* c;
  Int ldc;

  const zcomplex* A(Int i, Int j) const { return a + i + j * lda; }
  const zcomplex* B(Int i, Int j) const { return b + i + j * ldb; }
  zcomplex* C(Int i, Int j) const { return c + i + j * ldc; }
  void expand(Int p, Int bs) const {
    if (uplo == Uplo::Upper) {
      P::expand_u(bs, A(p, p), lda, w, alpha);
    } else {
      P::expand_l(bs, A(p, p), lda, w, alpha);
    }
  }

  /// CPU types 1 to 3: every block's three products add one slab of B into all of C.
  void chunked(Int m, Int n) const {
    constexpr zcomplex one{1.0, 0.0};
    constexpr Op N = Op::NoTrans, T = Op::Trans;
    const bool left = side == Side::Left, upper = uplo == Uplo::Upper;
    const Int order = left ? m : n, other = left ? n : m;
    for (Int q = 0; q < other; q += 5000) {
      const Int cw = std::min<Int>(5000, other - q);
      for (Int p = 0; p < order; p += nb) {
        const Int bs = std::min(nb, order - p), r = order - p - bs, e = p + bs;
        if (p > 0) {
          if (left && upper) {
            P::gemm(N, N, p, cw, bs, alpha, A(0, p), lda, B(p, q), ldb, one, C(0, q), ldc);
          } else if (left) {
            P::gemm(T, N, p, cw, bs, alpha, A(p, 0), lda, B(p, q), ldb, one, C(0, q), ldc);
          } else if (upper) {
            P::gemm(N, T, cw, p, bs, alpha, B(q, p), ldb, A(0, p), lda, one, C(q, 0), ldc);
          } else {
            P::gemm(N, N, cw, p, bs, alpha, B(q, p), ldb, A(p, 0), lda, one, C(q, 0), ldc);
          }
        }
        expand(p, bs);
        if (left) {
          P::gemm(N, N, bs, cw, bs, one, w, bs, B(p, q), ldb, one, C(p, q), ldc);
        } else {
          P::gemm(N, N, cw, bs, bs, one, B(q, p), ldb, w, bs, one, C(q, p), ldc);
        }
        if (r == 0) continue;
        if (left && upper) {
          P::gemm(T, N, r, cw, bs, alpha, A(p, e), lda, B(p, q), ldb, one, C(e, q), ldc);
        } else if (left) {
          P::gemm(N, N, r, cw, bs, alpha, A(e, p), lda, B(p, q), ldb, one, C(e, q), ldc);
        } else if (upper) {
          P::gemm(N, N, cw, r, bs, alpha, B(q, p), ldb, A(p, e), lda, one, C(q, e), ldc);
        } else {
          P::gemm(N, T, cw, r, bs, alpha, B(q, p), ldb, A(e, p), lda, one, C(q, e), ldc);
        }
      }
    }
  }

  /// CPU type 0, side L: chunks of columns (5000 upper, 1000 lower); the three products of a
  /// block add into its own block row of C.
  void rows_def(Int m, Int n) const {
    constexpr zcomplex one{1.0, 0.0};
    constexpr Op N = Op::NoTrans, T = Op::Trans;
    const bool upper = uplo == Uplo::Upper;
    const Int width = upper ? 5000 : 1000;
    for (Int q = 0; q < n; q += width) {
      const Int cw = std::min(width, n - q);
      for (Int p = 0; p < m; p += nb) {
        const Int bs = std::min(nb, m - p), r = m - p - bs, e = p + bs;
        if (p > 0) {
          if (upper) {
            P::gemm(T, N, bs, cw, p, alpha, A(0, p), lda, B(0, q), ldb, one, C(p, q), ldc);
          } else {
            P::gemm(N, N, bs, cw, p, alpha, A(p, 0), lda, B(0, q), ldb, one, C(p, q), ldc);
          }
        }
        expand(p, bs);
        P::gemm(N, N, bs, cw, bs, one, w, bs, B(p, q), ldb, one, C(p, q), ldc);
        if (r == 0) continue;
        if (upper) {
          P::gemm(N, N, bs, cw, r, alpha, A(p, e), lda, B(e, q), ldb, one, C(p, q), ldc);
        } else {
          P::gemm(T, N, bs, cw, r, alpha, A(e, p), lda, B(e, q), ldb, one, C(p, q), ldc);
        }
      }
    }
  }

  /// CPU type 0, side R: the order-n A at `a` halved above 512 (the first part the larger),
  /// blocked by 256 below.
  void columns_def(Int m, Int n) const {
    constexpr zcomplex one{1.0, 0.0};
    constexpr Op N = Op::NoTrans, T = Op::Trans;
    const bool upper = uplo == Uplo::Upper;
    if (n > 512) {
      const Int h = n / 2, f = n - h;
      if (upper) {
        P::gemm(N, N, m, h, f, alpha, B(0, 0), ldb, A(0, f), lda, one, C(0, f), ldc);
        P::gemm(N, T, m, f, h, alpha, B(0, f), ldb, A(0, f), lda, one, C(0, 0), ldc);
      } else {
        P::gemm(N, N, m, f, h, alpha, B(0, f), ldb, A(f, 0), lda, one, C(0, 0), ldc);
        P::gemm(N, T, m, h, f, alpha, B(0, 0), ldb, A(f, 0), lda, one, C(0, f), ldc);
      }
      Self first = *this;
      first.columns_def(m, f);
      Self second = *this;
      second.a = A(f, f);
      second.b = B(0, f);
      second.c = C(0, f);
      second.columns_def(m, h);
      return;
    }
    for (Int p = 0; p < n; p += nb) {
      const Int bs = std::min(nb, n - p), r = n - p - bs, e = p + bs;
      expand(p, bs);
      P::gemm(N, N, m, bs, bs, one, B(0, p), ldb, w, bs, one, C(0, p), ldc);
      if (upper && r > 0) {
        P::gemm(N, N, m, r, bs, alpha, B(0, p), ldb, A(p, e), lda, one, C(0, e), ldc);
        P::gemm(N, T, m, bs, r, alpha, B(0, e), ldb, A(p, e), lda, one, C(0, p), ldc);
      } else if (!upper && p > 0) {
        P::gemm(N, T, m, bs, p, alpha, B(0, 0), ldb, A(p, 0), lda, one, C(0, p), ldc);
        P::gemm(N, N, m, p, bs, alpha, B(0, p), ldb, A(p, 0), lda, one, C(0, 0), ldc);
      }
    }
  }
};

/// The body: quick returns, the beta pass, then the CPU type's block loop with the square `w` of
/// nb x nb elements. With alpha = 0 it returns after the beta pass: the products would add
/// nothing to finite data, and a NaN in A or B must not reach C.
template <class P, bool Def>
void symm_body(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* w,
               Int nb, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  if (m == 0 || n == 0) return;
  if (is_zero(alpha) && is_one(beta)) return;
  if (!is_one(beta)) P::scalec(m, n, beta, c, ldc);
  if (is_zero(alpha)) return;
  const SymmBody<P> body{side, uplo, alpha, a, lda, w, nb, b, ldb, c, ldc};
  if constexpr (Def) {
    if (side == Side::Left) {
      body.rows_def(m, n);
    } else {
      body.columns_def(m, n);
    }
  } else {
    body.chunked(m, n);
  }
}

/// The square the body falls back to when the heap refuses its work block: 64 x 64 elements.
inline constexpr Int kSymmStackBlock = 64;

/// The front: the work block of the side's block size nb_left or nb_right (nb^2 elements,
/// alignment 64), the body, the block given back.
template <class P, Int NbLeft, Int NbRight>
void symm_front(Side side, Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  const Int nb = side == Side::Left ? NbLeft : NbRight;  // NOLINT(bugprone-branch-clone): sizes may be equal
  const WorkBlock block(static_cast<std::size_t>(nb * nb) * sizeof(zcomplex), 64);
  if (block) {
    P::body(side, uplo, m, n, alpha, a, lda, block.as<zcomplex>(), nb, b, ldb, beta, c, ldc);
    return;
  }
  RawSquare<kSymmStackBlock * kSymmStackBlock> square;
  P::body(side, uplo, m, n, alpha, a, lda, square.data(), kSymmStackBlock, b, ldb, beta, c, ldc);
}

}  // namespace qel::zsym
