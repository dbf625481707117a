// The single-thread symmetric multiply of every CPU type: C := alpha*A*B + beta*C (left) or
// alpha*B*A + beta*C (right), A symmetric in its `uplo` triangle.
//
// C is scaled by beta once; then each diagonal block of A is expanded into a full alpha-scaled
// square in the work buffer and applied by the multiply of the CPU type with alpha 1, and the
// rest of A is read in place by further multiplies with a transpose option where the stored
// triangle lies on the other side. CPU types 1 to 3 sweep blocks over chunks of the free
// dimension; CPU type 0 halves a right-side order above 512 and walks blocks with the coupling
// products inside the sweep. Without its work buffer a front runs the same body with a small
// square on the stack.
#pragma once

#include <algorithm>

#include "blas/kernels/common/trxm/columns.h"
#include "core/lanes.h"
#include "core/types.h"
#include "service/memory.h"

namespace qel::symm {

/// C := beta*C: beta 1 leaves C unread, beta 0 stores zeros unread, any other beta multiplies.
template <class Lanes>
void scalec(Int m, Int n, double beta, double* c, Int ldc) {
  if (beta == 1.0 || n < 1 || m < 1) return;
  for (Int j = 0; j < n; ++j) {
    if (beta == 0.0) {
      trxm::column_zero(m, c + j * ldc);
    } else {
      trxm::column_scale<Lanes>(m, beta, c + j * ldc);
    }
  }
}

/// W(0..rows-1, c) := alpha*A(0..rows-1, c) for the `Cols` columns from c0 (4 or 1). Short runs
/// and 8-byte phased W columns go element by element; otherwise one row is peeled to reach a
/// 16-byte boundary of W's column c0 and passes of 8 rows follow with two-lane products. Columns
/// c0 and c0 + 2 of W share that boundary; c0 + 1 and c0 + 3 only when n is even, so they are
/// stored as halves, and A's columns are loaded whole only where they share the boundary too.
template <class Lanes, int Cols>
void copya_direct(Int n, Int rows, Int c0, const double* a, Int lda, double* w, double alpha) {
  const auto one = [&](Int i) {
    for (Int k = 0; k < Cols; ++k) w[i + (c0 + k) * n] = alpha * a[i + (c0 + k) * lda];
  };
  double* const w0 = w + c0 * n;
  if (rows <= 8 || !aligned8(w0)) {
    for (Int i = 0; i < rows; ++i) one(i);
    return;
  }
  Int i = 0;
  if (!aligned16(w0)) one(i++);
  const bool a_whole = aligned16(a + i + c0 * lda);
  const __m128d al = Lanes::splat(&alpha);
  for (; i + 8 <= rows; i += 8)
    for (Int h = i; h < i + 8; h += 2)
#pragma GCC unroll 4
      for (Int k = 0; k < Cols; ++k) {
        const double* src = a + h + (c0 + k) * lda;
        double* dst = w + h + (c0 + k) * n;
        const bool even = k % 2 == 0;
        const __m128d v =
            _mm_mul_pd(even && a_whole ? _mm_load_pd(src) : _mm_loadh_pd(_mm_load_sd(src), src + 1), al);
        if (even) {
          _mm_store_pd(dst, v);
        } else {
          _mm_storel_pd(dst, v);
          _mm_storeh_pd(dst + 1, v);
        }
      }
  for (; i < rows; ++i) one(i);
}

/// W := alpha*sym(A) on the n x n block at a (leading dimension n), from the upper triangle:
/// groups of four columns (the part above the diagonal block in two-lane passes, its mirror
/// formed again from A, then the 4 x 4 diagonal block), then the last n mod 4 columns alone.
template <class Lanes>
void copya_upper(Int n, const double* a, Int lda, double* w, double alpha) {
  if (n <= 0) return;
  const auto A = [&](Int r, Int c) { return a[r + c * lda]; };
  const auto W = [&](Int r, Int c) -> double& { return w[r + c * n]; };
  const Int p = n / 4 * 4;
  for (Int j0 = 0; j0 < p; j0 += 4) {
    copya_direct<Lanes, 4>(n, j0, j0, a, lda, w, alpha);
    for (Int i = 0; i < j0; ++i)
      for (Int k = 0; k < 4; ++k) W(j0 + k, i) = alpha * A(i, j0 + k);
    for (Int c = j0; c < j0 + 4; ++c)
      for (Int r = j0; r <= c; ++r) {
        const double v = alpha * A(r, c);
        W(r, c) = v;
        W(c, r) = v;
      }
  }
  for (Int j = p; j < n; ++j) {
    copya_direct<Lanes, 1>(n, j, j, a, lda, w, alpha);
    for (Int i = 0; i < j; ++i) W(j, i) = alpha * A(i, j);
    W(j, j) = alpha * A(j, j);
  }
}

/// W := alpha*sym(A) from the lower triangle.
inline void copya_lower(Int n, const double* a, Int lda, double* w, double alpha) {
  for (Int j = 0; j < n; ++j) {
    w[j + j * n] = alpha * a[j + j * lda];
    for (Int r = j + 1; r < n; ++r) {
      const double v = alpha * a[r + j * lda];
      w[r + j * n] = v;
      w[j + r * n] = v;
    }
  }
}

/// What a body needs of its CPU type: `gemm`, `scalec`, `copya_upper`, `copya_lower`.
template <class P>
struct Body {
  Side side;
  Uplo uplo;
  double alpha;
  const double* a;
  Int lda;
  double* w;
  Int kb0;
  const double* b;
  Int ldb;
  double* c;
  Int ldc;

  const double* A(Int r, Int s) const { return a + r + s * lda; }
  const double* B(Int r, Int s) const { return b + r + s * ldb; }
  double* C(Int r, Int s) const { return c + r + s * ldc; }
  void expand(Int kb, Int o) const {
    if (uplo == Uplo::Upper) {
      P::copya_upper(kb, A(o, o), lda, w, alpha);
    } else {
      P::copya_lower(kb, A(o, o), lda, w, alpha);
    }
  }
  void mm(Op ta, Op tb, Int m, Int n, Int k, double al, const double* x, Int ldx, const double* y, Int ldy,
          double* z) const {
    if (m < 1 || n < 1 || k < 1) return;
    P::gemm(ta, tb, m, n, k, al, x, ldx, y, ldy, 1.0, z, ldc);
  }

  /// The blocked sweep of CPU types 1 to 3 over the m x n problem.
  void blocked(Int m, Int n) const {
    const bool left = side == Side::Left, upper = uplo == Uplo::Upper;
    constexpr Op N = Op::NoTrans, T = Op::Trans;
    const Int free = left ? n : m, dim = left ? m : n;
    const Int chunk = left ? (upper ? 1000 : 5000) : 5000;
    for (Int f = 0; f < free; f += chunk) {
      const Int fl = std::min(chunk, free - f);
      for (Int o = 0; o < dim; o += kb0) {
        const Int kb = std::min(kb0, dim - o), after = dim - o - kb;
        if (left) {
          const Int j = f, nj = fl;
          if (o > 0) {
            if (upper) {
              mm(N, N, o, nj, kb, alpha, A(0, o), lda, B(o, j), ldb, C(0, j));
            } else {
              mm(T, N, o, nj, kb, alpha, A(o, 0), lda, B(o, j), ldb, C(0, j));
            }
          }
          expand(kb, o);
          mm(N, N, kb, nj, kb, 1.0, w, kb, B(o, j), ldb, C(o, j));
          if (after > 0) {
            if (upper) {
              mm(T, N, after, nj, kb, alpha, A(o, o + kb), lda, B(o, j), ldb, C(o + kb, j));
            } else {
              mm(N, N, after, nj, kb, alpha, A(o + kb, o), lda, B(o, j), ldb, C(o + kb, j));
            }
          }
        } else {
          const Int i = f, mi = fl;
          if (o > 0) {
            if (upper) {
              mm(N, T, mi, o, kb, alpha, B(i, o), ldb, A(0, o), lda, C(i, 0));
            } else {
              mm(N, N, mi, o, kb, alpha, B(i, o), ldb, A(o, 0), lda, C(i, 0));
            }
          }
          expand(kb, o);
          mm(N, N, mi, kb, kb, 1.0, B(i, o), ldb, w, kb, C(i, o));
          if (after > 0) {
            if (upper) {
              mm(N, N, mi, after, kb, alpha, B(i, o), ldb, A(o, o + kb), lda, C(i, o + kb));
            } else {
              mm(N, T, mi, after, kb, alpha, B(i, o), ldb, A(o + kb, o), lda, C(i, o + kb));
            }
          }
        }
      }
    }
  }

  /// The sweep of CPU type 0: right-side orders above 512 are halved, the coupling products
  /// first; otherwise blocks with their coupling products, in the order of each case.
  void recursive(Int m, Int n) const {
    const bool left = side == Side::Left, upper = uplo == Uplo::Upper;
    constexpr Op N = Op::NoTrans, T = Op::Trans;
    if (!left && n > 512) {
      const Int h = n / 2, r = n - h;
      if (upper) {
        mm(N, N, m, h, r, alpha, B(0, 0), ldb, A(0, r), lda, C(0, r));
        mm(N, T, m, r, h, alpha, B(0, r), ldb, A(0, r), lda, C(0, 0));
      } else {
        mm(N, N, m, r, h, alpha, B(0, r), ldb, A(r, 0), lda, C(0, 0));
        mm(N, T, m, h, r, alpha, B(0, 0), ldb, A(r, 0), lda, C(0, r));
      }
      Body lo = *this, hi = *this;
      hi.a = A(r, r);
      hi.b = B(0, r);
      hi.c = C(0, r);
      lo.recursive(m, r);
      hi.recursive(m, h);
      return;
    }
    const Int dim = left ? m : n;
    for (Int o = 0; o < dim; o += kb0) {
      const Int kb = std::min(kb0, dim - o), after = dim - o - kb;
      if (left) {
        if (upper) {
          expand(kb, o);
          mm(N, N, kb, n, kb, 1.0, w, kb, B(o, 0), ldb, C(o, 0));
          if (after > 0) {
            mm(T, N, after, n, kb, alpha, A(o, o + kb), lda, B(o, 0), ldb, C(o + kb, 0));
            mm(N, N, kb, n, after, alpha, A(o, o + kb), lda, B(o + kb, 0), ldb, C(o, 0));
          }
        } else {
          if (o > 0) {
            mm(N, N, kb, n, o, alpha, A(o, 0), lda, B(0, 0), ldb, C(o, 0));
            mm(T, N, o, n, kb, alpha, A(o, 0), lda, B(o, 0), ldb, C(0, 0));
          }
          expand(kb, o);
          mm(N, N, kb, n, kb, 1.0, w, kb, B(o, 0), ldb, C(o, 0));
        }
      } else if (upper) {
        expand(kb, o);
        mm(N, N, m, kb, kb, 1.0, B(0, o), ldb, w, kb, C(0, o));
        if (after > 0) {
          mm(N, N, m, after, kb, alpha, B(0, o), ldb, A(o, o + kb), lda, C(0, o + kb));
          mm(N, T, m, kb, after, alpha, B(0, o + kb), ldb, A(o, o + kb), lda, C(0, o));
        }
      } else {
        expand(kb, o);
        mm(N, N, m, kb, kb, 1.0, B(0, o), ldb, w, kb, C(0, o));
        if (o > 0) {
          mm(N, T, m, kb, o, alpha, B(0, 0), ldb, A(o, 0), lda, C(0, o));
          mm(N, N, m, o, kb, alpha, B(0, o), ldb, A(o, 0), lda, C(0, 0));
        }
      }
    }
  }
};

/// The body of a CPU type on a work square of order kb: m or n of 0 does nothing; C := beta*C
/// once (beta 1 leaves C unread); alpha 0 stops there, so A and B are not read; otherwise the
/// blocked sweep (CPU types 1 to 3) or the halving sweep (CPU type 0) adds alpha*A*B or
/// alpha*B*A. `P` gives `gemm`, `scalec` and `recursive`.
template <class P>
void body(Int kb, Side side, Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda, double* work,
          const double* b, Int ldb, double beta, double* c, Int ldc) {
  if (m <= 0 || n <= 0) return;
  if (alpha == 0.0 && beta == 1.0) return;
  P::scalec(m, n, beta, c, ldc);
  if (alpha == 0.0) return;
  const Body<P> sweep{side, uplo, alpha, a, lda, work, kb, b, ldb, c, ldc};
  if constexpr (P::recursive) {
    sweep.recursive(m, n);
  } else {
    sweep.blocked(m, n);
  }
}

/// The square that a front uses without its work buffer.
inline constexpr Int kStackBlock = 32;

/// The front of one CPU type: takes the work buffer and runs the named body of the CPU type on
/// it; without the buffer it runs the same body on a small square on the stack. `P` gives
/// `buffer_bytes` and the named `body` besides what `body` needs.
template <class P>
void front(Side side, Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda, const double* b,
           Int ldb, double beta, double* c, Int ldc) {
  if (m <= 0 || n <= 0) return;
  if (alpha == 0.0 && beta == 1.0) return;
  const WorkBlock block(P::buffer_bytes, 64);
  if (block) {
    P::body(side, uplo, m, n, alpha, a, lda, block.as<double>(), b, ldb, beta, c, ldc);
    return;
  }
  double local[kStackBlock * kStackBlock];
  symm::body<P>(kStackBlock, side, uplo, m, n, alpha, a, lda, local, b, ldb, beta, c, ldc);
}

}  // namespace qel::symm
