// The packed panels of the complex multiply: one copy template for op(B), one for alpha*op(A),
// each set by a layout that the kernel of its CPU type reads.
//
// B: groups of W columns at a stride, each holding for every k step its W values, the k run
// padded with zero steps to a multiple of Round. The n mod W last columns form a group of their
// own width (CPU type 3; the lone column of type 2), a group widened with zero columns (the
// SSE4.1 path), or are left to the caller (types 0 and 1, groups back to back). A conjugated B
// flips the sign bit of each imaginary part; types 0 and 1 compute it as 0.0 - x.
// A: alpha*op(A) in single rows (type 3), in row pairs holding the two rows' values of each step
// side by side (type 2 and SSE4.1), or in row pairs whose two real parts and two imaginary parts
// stand apart (types 0 and 1, in doubles). Alpha multiplies every value, even (1, 0). Row pairs
// pack only whole pairs; an odd last row is the caller's.
#pragma once

#include <emmintrin.h>

#include <algorithm>

#include "blas/kernels/common/zgemm/small.h"
#include "core/lanes.h"
#include "core/types.h"

namespace qel::zgemm {

inline Int round_up(Int x, Int unit) { return (x + unit - 1) / unit * unit; }

enum class Tail { Own, Widened, Left };
enum class Conj { SignFlip, Subtract };

template <int W, int Round, Tail T, Conj Cj>
void copyb(Op op, Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel, Int gs) {
  if (kk < 1 || cols < 1) return;
  const Int kpad = round_up(kk, Round);
  const auto value = [&](Int l, Int j) {
    if (op == Op::NoTrans) return b[l + j * ldb];
    const zcomplex x = b[j + l * ldb];
    if (op == Op::Trans) return x;
    return Cj == Conj::SignFlip ? conj(x) : conj_sub(x);
  };
  // One group of `width` stored values per step, of which the first `real` hold data.
  const auto group = [&](zcomplex* dst, Int j0, Int width, Int real) {
    if (op == Op::NoTrans) {
      for (Int c = 0; c < width; ++c) {
        const zcomplex* src = b + (j0 + c) * ldb;
        for (Int l = 0; l < kk; ++l) dst[width * l + c] = c < real ? src[l] : zcomplex{0.0, 0.0};
      }
    } else {
      for (Int l = 0; l < kk; ++l)
        for (Int c = 0; c < width; ++c) dst[width * l + c] = c < real ? value(l, j0 + c) : zcomplex{0.0, 0.0};
    }
    for (Int l = kk; l < kpad; ++l)
      for (Int c = 0; c < width; ++c) dst[width * l + c] = zcomplex{0.0, 0.0};
  };
  const Int groups = cols / W, w = cols % W;
  for (Int g = 0; g < groups; ++g) {
    // Untransposed, a group reads W short column runs ldb apart; as for A, the runs of the group
    // two ahead are fetched first.
    if (op == Op::NoTrans && g + 2 < groups)
      for (Int c = 0; c < W; ++c) {
        const zcomplex* ahead = b + ((g + 2) * W + c) * ldb;
        for (Int l = 0; l < kk; l += 4) prefetch_line(ahead + l);
      }
    group(panel + g * gs, g * W, W, W);
  }
  if (w == 0) return;
  if constexpr (T == Tail::Own) {
    group(panel + groups * gs, groups * W, w, w);
  } else if constexpr (T == Tail::Widened) {
    group(panel + groups * gs, groups * W, W, w);
  }
}

enum class ALayout { Rows, Pairs, Split };

template <ALayout L, int Round>
void copya(Op op, Int rows, Int kk, const zcomplex* a, Int lda, void* panel, Int ld, zcomplex alpha) {
  constexpr Int h = L == ALayout::Rows ? 1 : 2;
  const Int groups = rows / h;
  if (groups < 1 || kk < 1) return;
  const Int kpad = round_up(kk, Round);
  const auto put = [&](Int g, Int l, Int r, zcomplex v) {
    if constexpr (L == ALayout::Split) {
      double* d = static_cast<double*>(panel) + 4 * kpad * g + 4 * l;
      d[r] = v.re;
      d[2 + r] = v.im;
    } else {
      static_cast<zcomplex*>(panel)[g * ld + h * l + r] = v;
    }
  };
  if constexpr (L == ALayout::Split) {
    if (op == Op::NoTrans) {
      // Down each column of A, a row pair a time in registers: the low lane of p - q and the high
      // lane of p + q are the two parts of alpha*a as the scalar product rounds them.
      const __m128d ar = _mm_set1_pd(alpha.re), ai = _mm_set1_pd(alpha.im);
      const auto times_alpha = [&](const zcomplex* x) {
        const __m128d v = _mm_loadu_pd(&x->re);
        const __m128d p = _mm_mul_pd(ar, v), q = _mm_mul_pd(ai, _mm_shuffle_pd(v, v, 1));
        return _mm_move_sd(_mm_add_pd(p, q), _mm_sub_pd(p, q));
      };
      for (Int l = 0; l < kk; ++l) {
        const zcomplex* col = a + l * lda;
        double* d = static_cast<double*>(panel) + 4 * l;
        for (Int g = 0; g < groups; ++g, d += 4 * kpad) {
          const __m128d v0 = times_alpha(col + 2 * g), v1 = times_alpha(col + 2 * g + 1);
          _mm_storeu_pd(d, _mm_unpacklo_pd(v0, v1));
          _mm_storeu_pd(d + 2, _mm_unpackhi_pd(v0, v1));
        }
      }
      for (Int g = 0; g < groups; ++g)
        for (Int l = kk; l < kpad; ++l)
          for (Int r = 0; r < h; ++r) put(g, l, r, zcomplex{0.0, 0.0});
      return;
    }
  }
  if (op == Op::NoTrans) {
    // Down each column of A, every group's value of step l.
    for (Int l = 0; l < kk; ++l) {
      const zcomplex* col = a + l * lda;
      for (Int g = 0; g < groups; ++g)
        for (Int r = 0; r < h; ++r) put(g, l, r, alpha * col[g * h + r]);
    }
  } else {
    // Row i of op(A) is column i of A. Each group reads short runs of columns lda apart, each on
    // pages of its own, where the hardware prefetcher barely starts before the run ends: the runs
    // of the group two ahead are fetched first.
    for (Int g = 0; g < groups; ++g) {
      if (g + 2 < groups)
        for (Int r = 0; r < h; ++r) {
          const zcomplex* ahead = a + ((g + 2) * h + r) * lda;
          for (Int l = 0; l < kk; l += 4) prefetch_line(ahead + l);
        }
      for (Int r = 0; r < h; ++r) {
        const zcomplex* col = a + (g * h + r) * lda;
        if (op == Op::Trans) {
          for (Int l = 0; l < kk; ++l) put(g, l, r, alpha * col[l]);
        } else {
          for (Int l = 0; l < kk; ++l) put(g, l, r, alpha * conj(col[l]));
        }
      }
    }
  }
  for (Int g = 0; g < groups; ++g)
    for (Int l = kk; l < kpad; ++l)
      for (Int r = 0; r < h; ++r) put(g, l, r, zcomplex{0.0, 0.0});
}

}  // namespace qel::zgemm
