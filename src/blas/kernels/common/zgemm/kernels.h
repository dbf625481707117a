// The inner kernels of the complex multiply: C += (packed A) * (packed B), alpha already in A,
// beta already applied to C (except in the first-block kernels of CPU types 0 and 1).
//
// Four tiles really differ:
// - 1 x 4 with B staged (CPU type 3): a group of 4 columns is copied to the work area, and each
//   step adds (ar*br, ai*bi) and (ai*br, ar*bi) lane by lane;
// - 2 x 2 direct (SSE4.1 path): B read from the panel, its halves swapped in place of A's;
// - 2 x 2 with duplicated B (type 2): B staged as (br, br), (bi, bi) slots, a times each;
// - 2 x 4 with split parts (types 0 and 1): A holds two real and two imaginary parts apart, B is
//   duplicated; the real and imaginary sums take their four products in a fixed interleaving.
// The first three give one value: re = C + (sum ar*br - sum ai*bi), im = C + (sum ai*br + sum ar*bi),
// each sum a running sum from +0.0 in increasing k.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>

#include "core/lanes.h"
#include "core/types.h"

namespace qel::zgemm {

inline const double* dp(const zcomplex* p) { return reinterpret_cast<const double*>(p); }
inline double* dp(zcomplex* p) { return reinterpret_cast<double*>(p); }

template <bool Aligned>
inline __m128d load_c(const zcomplex* p) {
  if constexpr (Aligned) {
    return _mm_load_pd(dp(p));
  } else {
    return _mm_loadu_pd(dp(p));
  }
}
template <bool Aligned>
inline void store_c(zcomplex* p, __m128d v) {
  if constexpr (Aligned) {
    _mm_store_pd(dp(p), v);
  } else {
    _mm_storeu_pd(dp(p), v);
  }
}
inline __m128d swap_halves(__m128d v) { return _mm_shuffle_pd(v, v, 1); }

/// An ordinary 8-byte load whose value is dropped: it brings p's line into the cache ahead of its
/// use.
[[gnu::always_inline]] inline void load_and_drop(const double* p) {
  __m128d v;
  asm volatile("movsd %1, %0" : "=x"(v) : "m"(*p));
}

/// (P0 - P1, Q0 + Q1): the complex value of a pair of lane sums.
inline __m128d combine(__m128d p, __m128d q) { return _mm_unpacklo_pd(Sse3::hsub(p, p), Sse3::hadd(q, q)); }

// ---- CPU type 3: 1 x 4 tile over a staged B group ------------------------------------------

template <int W, bool Aligned>
[[gnu::always_inline]] inline void row_1xw(Int k, const double* arow, const double* stage, zcomplex* c,
                                           Int ldc) {
  __m128d p[W], q[W];
#pragma GCC unroll 4
  for (int j = 0; j < W; ++j) p[j] = q[j] = _mm_setzero_pd();
  const auto step = [&](Int l) {
    const __m128d a = _mm_load_pd(arow + 2 * l), as = swap_halves(a);
    const double* bl = stage + 2 * W * l;
#pragma GCC unroll 4
    for (int j = 0; j < W; ++j) {
      const __m128d bv = _mm_load_pd(bl + 2 * j);
      p[j] = _mm_add_pd(p[j], _mm_mul_pd(a, bv));
      q[j] = _mm_add_pd(q[j], _mm_mul_pd(as, bv));
    }
  };
  // Passes of 8 steps, then one of 4 when k mod 8 is 4.
  Int l = 0;
  for (; l + 8 <= k; l += 8) {
#pragma GCC unroll 8
    for (int s = 0; s < 8; ++s) step(l + s);
  }
  if (l < k) {
#pragma GCC unroll 4
    for (int s = 0; s < 4; ++s) step(l + s);
  }
#pragma GCC unroll 4
  for (int j = 0; j < W; ++j) {
    zcomplex* cj = c + j * ldc;
    store_c<Aligned>(cj, _mm_add_pd(load_c<Aligned>(cj), combine(p[j], q[j])));
  }
}

template <int W, bool Aligned>
void group_1xw(Int m, Int k, const zcomplex* ap, Int ldpa, const zcomplex* bgroup, zcomplex* c, Int ldc,
               zcomplex* work) {
  // Stage the group as it stands, 4 k steps a pass, prefetching the work area ahead.
  const double* src = dp(bgroup);
  double* stage = dp(work);
  for (Int l = 0; l < k; l += 4) {
    for (int ahead = 1024; ahead <= 1216; ahead += 64)
      _mm_prefetch(reinterpret_cast<const char*>(stage + 2 * W * l) + ahead, _MM_HINT_T0);
    for (Int e = 2 * W * l; e < 2 * W * (l + 4); e += 2) _mm_store_pd(stage + e, _mm_load_pd(src + e));
  }
  for (Int i = 0; i < m; ++i) {
    if (k >= 8)
      for (int j = 0; j < W; ++j)
        _mm_prefetch(reinterpret_cast<const char*>(c + i + 1 + j * ldc), _MM_HINT_T0);
    row_1xw<W, Aligned>(k, dp(ap + i * ldpa), stage, c + i, ldc);
  }
}

template <bool Aligned>
void kernel_1x4(Int m, Int n, Int k, const zcomplex* ap, Int ldpa, const zcomplex* bp, Int ldpb, zcomplex* c,
                Int ldc, zcomplex* work) {
  if (n < 1) return;
  const Int groups = n / 4;
  for (Int g = 0; g < groups; ++g)
    group_1xw<4, Aligned>(m, k, ap, ldpa, bp + g * ldpb, c + 4 * g * ldc, ldc, work);
  const zcomplex* bt = bp + groups * ldpb;
  zcomplex* ct = c + 4 * groups * ldc;
  switch (n % 4) {
    case 1:
      return group_1xw<1, Aligned>(m, k, ap, ldpa, bt, ct, ldc, work);
    case 2:
      return group_1xw<2, Aligned>(m, k, ap, ldpa, bt, ct, ldc, work);
    case 3:
      return group_1xw<3, Aligned>(m, k, ap, ldpa, bt, ct, ldc, work);
    default:
      return;
  }
}

// ---- SSE4.1 path: 2 x 2 tile read straight from the panels ---------------------------------

template <bool Aligned>
void kernel_2x2_direct(Int m, Int n, Int k, const zcomplex* ap, Int ldpa, const zcomplex* bp, Int ldpb,
                       zcomplex* c, Int ldc, zcomplex*) {
  for (Int j = 0; j < n; j += 2) {
    const bool both = j + 1 < n;
    const double* bg = dp(bp + (j / 2) * ldpb);
    // Touch the panels 4 KiB ahead, as hints: the addresses may lie past their data.
    _mm_prefetch(reinterpret_cast<const char*>(ap) + 4096, _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(bg) + 4096, _MM_HINT_T0);
    for (Int i = 0; i + 2 <= m; i += 2) {
      const double* ag = dp(ap + (i / 2) * ldpa);
      // The next row pair's first elements, in both columns of the pair.
      _mm_prefetch(reinterpret_cast<const char*>(c + i + 2 + j * ldc), _MM_HINT_NTA);
      if (both) _mm_prefetch(reinterpret_cast<const char*>(c + i + 2 + (j + 1) * ldc), _MM_HINT_NTA);
      __m128d p00 = _mm_setzero_pd(), p01 = p00, p10 = p00, p11 = p00;
      __m128d q00 = p00, q01 = p00, q10 = p00, q11 = p00;
      for (Int l = 0; l < k; l += 4) {
        _mm_prefetch(reinterpret_cast<const char*>(ag + 4 * l) + 1536, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(ag + 4 * l) + 1600, _MM_HINT_T0);
#pragma GCC unroll 4
        for (int s = 0; s < 4; ++s) {
          const Int e = 4 * (l + s);
          const __m128d a0 = _mm_load_pd(ag + e), a1 = _mm_load_pd(ag + e + 2);
          const __m128d b0 = _mm_load_pd(bg + e), b1 = _mm_load_pd(bg + e + 2);
          const __m128d b0s = swap_halves(b0), b1s = swap_halves(b1);
          p00 = _mm_add_pd(p00, _mm_mul_pd(a0, b0));
          q00 = _mm_add_pd(q00, _mm_mul_pd(a0, b0s));
          p10 = _mm_add_pd(p10, _mm_mul_pd(a1, b0));
          q10 = _mm_add_pd(q10, _mm_mul_pd(a1, b0s));
          p01 = _mm_add_pd(p01, _mm_mul_pd(a0, b1));
          q01 = _mm_add_pd(q01, _mm_mul_pd(a0, b1s));
          p11 = _mm_add_pd(p11, _mm_mul_pd(a1, b1));
          q11 = _mm_add_pd(q11, _mm_mul_pd(a1, b1s));
        }
      }
      zcomplex* c0 = c + i + j * ldc;
      store_c<Aligned>(c0, _mm_add_pd(load_c<Aligned>(c0), combine(p00, q00)));
      store_c<Aligned>(c0 + 1, _mm_add_pd(load_c<Aligned>(c0 + 1), combine(p10, q10)));
      if (both) {
        zcomplex* c1 = c0 + ldc;
        store_c<Aligned>(c1, _mm_add_pd(load_c<Aligned>(c1), combine(p01, q01)));
        store_c<Aligned>(c1 + 1, _mm_add_pd(load_c<Aligned>(c1 + 1), combine(p11, q11)));
      }
    }
  }
}

// ---- CPU type 2: 2 x 2 tile over duplicated B slots ----------------------------------------

/// Stages `w` columns (1 or 2) of k steps as slots (re, re), (im, im) per column.
inline void stage_dup(Int k, int w, const double* src, double* stage) {
  for (Int l = 0; l < k; ++l)
    for (int c = 0; c < w; ++c) {
      _mm_store_pd(stage + 4 * (w * l + c), Sse3::splat(src + 2 * (w * l + c)));
      _mm_store_pd(stage + 4 * (w * l + c) + 2, Sse3::splat(src + 2 * (w * l + c) + 1));
    }
}

/// (sum ar*br - sum ai*bi, sum ai*br + sum ar*bi) from P = a*(br, br), Q = a*(bi, bi).
inline __m128d combine_dup(__m128d p, __m128d q) { return Sse3::addsub(p, swap_halves(q)); }

template <int W, bool Aligned, int FixedK>
[[gnu::always_inline]] inline void pair_2xw(Int kp, const double* ag, const double* stage, zcomplex* c,
                                            Int ldc) {
  __m128d p[2][W], q[2][W];
#pragma GCC unroll 2
  for (int j = 0; j < W; ++j) p[0][j] = p[1][j] = q[0][j] = q[1][j] = _mm_setzero_pd();
  const Int steps = FixedK > 0 ? FixedK : kp;
  for (Int l = 0; l < steps; l += 2) {
#pragma GCC unroll 2
    for (int s = 0; s < 2; ++s) {
      const __m128d a0 = _mm_load_pd(ag + 4 * (l + s)), a1 = _mm_load_pd(ag + 4 * (l + s) + 2);
      const double* sl = stage + 4 * W * (l + s);
#pragma GCC unroll 2
      for (int j = 0; j < W; ++j) {
        __m128d br = _mm_load_pd(sl + 4 * j), bi = _mm_load_pd(sl + 4 * j + 2);
        in_register(br);
        in_register(bi);
        p[0][j] = _mm_add_pd(p[0][j], _mm_mul_pd(a0, br));
        q[0][j] = _mm_add_pd(q[0][j], _mm_mul_pd(a0, bi));
        p[1][j] = _mm_add_pd(p[1][j], _mm_mul_pd(a1, br));
        q[1][j] = _mm_add_pd(q[1][j], _mm_mul_pd(a1, bi));
      }
    }
  }
#pragma GCC unroll 2
  for (int j = 0; j < W; ++j)
#pragma GCC unroll 2
    for (int r = 0; r < 2; ++r) {
      zcomplex* e = c + r + j * ldc;
      store_c<Aligned>(e, _mm_add_pd(load_c<Aligned>(e), combine_dup(p[r][j], q[r][j])));
    }
}

template <bool Aligned, int FixedK>
void kernel_2x2_dup_body(Int m, Int n, Int kp, const zcomplex* ap, Int ldpa, const zcomplex* bp, Int ldpb,
                         zcomplex* c, Int ldc, zcomplex* work) {
  double* stage = dp(work);
  const Int pairs = n / 2;
  for (Int q = 0; q <= pairs; ++q) {
    const int w = q < pairs ? 2 : static_cast<int>(n % 2);
    if (w == 0) break;
    stage_dup(kp, w, dp(bp + q * ldpb), stage);
    zcomplex* cq = c + 2 * q * ldc;
    for (Int i = 0; i + 2 <= m; i += 2) {
      _mm_prefetch(reinterpret_cast<const char*>(cq + i + 2), _MM_HINT_NTA);
      if (w == 2) _mm_prefetch(reinterpret_cast<const char*>(cq + i + 2 + ldc), _MM_HINT_NTA);
      const double* ag = dp(ap + (i / 2) * ldpa);
      if (w == 2) {
        pair_2xw<2, Aligned, FixedK>(kp, ag, stage, cq + i, ldc);
      } else {
        pair_2xw<1, Aligned, FixedK>(kp, ag, stage, cq + i, ldc);
      }
    }
  }
}

/// FixedK = 128: the depth-128 member; 0: any even depth.
template <int FixedK>
void kernel_2x2_dup(Int m, Int n, Int kp, const zcomplex* ap, Int ldpa, const zcomplex* bp, Int ldpb,
                    zcomplex* c, Int ldc, zcomplex* work) {
  if (n < 1) return;
  if ((reinterpret_cast<std::uintptr_t>(c) & 15) == 0) {
    kernel_2x2_dup_body<true, FixedK>(m, n, kp, ap, ldpa, bp, ldpb, c, ldc, work);
  } else {
    kernel_2x2_dup_body<false, FixedK>(m, n, kp, ap, ldpa, bp, ldpb, c, ldc, work);
  }
}

// ---- CPU types 0 and 1: 2 x 4 tile over split A and duplicated B ---------------------------

enum class BetaMode { General, Zero, One };

/// Lanes: Sse2 for type 0, Sse3 for type 1 (the duplicating load, and the beta vector's layout).
template <class Lanes, BetaMode Beta, bool K64>
void kernel_2x4_split(Int m, Int n, Int k_arg, const double* ap, const zcomplex* bp, zcomplex* c, Int ldc,
                      double* work, const double* beta4) {
  const Int k = K64 ? 64 : k_arg;
  const double* b = dp(bp);
  for (Int g = 0; g < n / 4; ++g) {
    // Duplicate the group: for step l, column j: (br, br) at 16l + 4j, (bi, bi) at 16l + 4j + 2.
    // Four steps a pass, with a prefetch 128 bytes ahead before the first eight doubles and one
    // 192 bytes ahead before the other twenty-four.
    for (Int l = 0; l < k; l += 4) {
      _mm_prefetch(reinterpret_cast<const char*>(b + 8 * l) + 128, _MM_HINT_NTA);
#pragma GCC unroll 8
      for (Int e = 8 * l; e < 8 * l + 8; ++e) _mm_store_pd(work + 2 * e, Lanes::splat(b + e));
      _mm_prefetch(reinterpret_cast<const char*>(b + 8 * l) + 192, _MM_HINT_NTA);
#pragma GCC unroll 24
      for (Int e = 8 * l + 8; e < 8 * (l + 4); ++e) _mm_store_pd(work + 2 * e, Lanes::splat(b + e));
    }
    b += 8 * k;
    zcomplex* cg = c + 4 * g * ldc;
    for (Int p = 0; p < m / 2; ++p) {
      const double* a = ap + 4 * k * p;
      zcomplex* ct = cg + 2 * p;
#pragma GCC unroll 4
      for (int j = 0; j < 4; ++j)
        _mm_prefetch(reinterpret_cast<const char*>(ct + j * ldc) + 32, _MM_HINT_NTA);
      __m128d r[4], im[4];
#pragma GCC unroll 4
      for (int j = 0; j < 4; ++j) r[j] = im[j] = _mm_setzero_pd();
      for (Int l = 0; l < k; l += 4) {
#pragma GCC unroll 4
        for (int s = 0; s < 4; ++s) {
          const __m128d ar = _mm_load_pd(a + 4 * (l + s)), ai = _mm_load_pd(a + 4 * (l + s) + 2);
          // Every even step reads A two steps ahead; the last reaches the 8 bytes past the row pair's
          // panel, which the callers' buffers leave readable.
          if (s % 2 == 0) load_and_drop(a + 4 * (l + s) + 8);
          const double* w = work + 16 * (l + s);
#pragma GCC unroll 4
          for (int j = 0; j < 4; ++j) {
            __m128d br = _mm_load_pd(w + 4 * j), bi = _mm_load_pd(w + 4 * j + 2);
            in_register(br);
            in_register(bi);
            r[j] = _mm_add_pd(r[j], _mm_mul_pd(br, ar));
            r[j] = _mm_sub_pd(r[j], _mm_mul_pd(bi, ai));
            im[j] = _mm_add_pd(im[j], _mm_mul_pd(br, ai));
            im[j] = _mm_add_pd(im[j], _mm_mul_pd(bi, ar));
          }
        }
      }
      const bool aligned = (reinterpret_cast<std::uintptr_t>(ct) & 15) == 0;
#pragma GCC unroll 4
      for (int j = 0; j < 4; ++j)
#pragma GCC unroll 2
        for (int row = 0; row < 2; ++row) {
          zcomplex* e = ct + row + j * ldc;
          __m128d x = row == 0 ? _mm_unpacklo_pd(r[j], im[j]) : _mm_unpackhi_pd(r[j], im[j]);
          if constexpr (Beta == BetaMode::One) {
            x = _mm_add_pd(x, aligned ? _mm_load_pd(dp(e)) : _mm_loadu_pd(dp(e)));
          } else if constexpr (Beta == BetaMode::General) {
            if constexpr (Lanes::sse3) {
              // (w0, w1, w2, w3) = (br, bi, -bi, br)
              x = _mm_add_pd(x, _mm_mul_pd(Lanes::splat(dp(e)), _mm_load_pd(beta4)));
              x = _mm_add_pd(x, _mm_mul_pd(Lanes::splat(dp(e) + 1), _mm_load_pd(beta4 + 2)));
            } else {
              // (w0, w1, w2, w3) = (br, br, bi, -bi)
              const __m128d old = aligned ? _mm_load_pd(dp(e)) : _mm_loadu_pd(dp(e));
              const __m128d t = _mm_add_pd(_mm_mul_pd(old, _mm_load_pd(beta4)),
                                           swap_halves(_mm_mul_pd(old, _mm_load_pd(beta4 + 2))));
              x = _mm_add_pd(x, t);
            }
          }
          if (aligned) {
            _mm_store_pd(dp(e), x);
          } else {
            _mm_storel_pd(dp(e), x);
            _mm_storeh_pd(dp(e) + 1, x);
          }
        }
    }
  }
}

}  // namespace qel::zgemm
