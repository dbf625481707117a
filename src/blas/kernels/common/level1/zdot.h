// Complex dot products, unconjugated and conjugated.
//
// Each pair gives four rounded products rr = xr*yr, ii = xi*yi, ir = xi*yr and ri = xr*yi, which
// go to one of two or four sets of running sums; which set a pair joins depends on the CPU type,
// the path and the alignment, and is part of the result. Within a wide region pair k joins set
// k mod Sets; the pairs after the last full group of four join sets 0, 1, 0. The sets are added
// (two: S0 + S1, four: (S0 + S1) + (S2 + S3)); then zdotu is (rr - ii, ir + ri) and zdotc is
// (rr + ii, ri - ir). Conjugation happens only there.
#pragma once

#include "blas/kernels/common/level1/vector.h"

namespace qel::l1 {

/// The sets, each as (rr, ii) and (ir, ri).
struct ZdotSets {
  __m128d p[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
  __m128d q[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
  [[gnu::always_inline]] void add(int set, __m128d x, __m128d y) {
    p[set] = p[set] + x * y;
    q[set] = q[set] + _mm_shuffle_pd(x, x, 1) * y;
  }
};

template <bool Aligned>
[[gnu::always_inline]] inline __m128d zload(const zcomplex* p) {
  if constexpr (Aligned) {
    return load(&p->re);
  } else {
    return load_halves(&p->re);
  }
}

/// Adds `count` pairs, x and y stepped by sx and sy elements, to the sets by the rule above.
template <int Sets, bool XA, bool YA>
void zdot_run(ZdotSets& s, Int count, const zcomplex* x, Int sx, const zcomplex* y, Int sy) {
  const Int region = count - count % Sets;
  Int k = 0;
  for (; k < region; k += Sets) {
#pragma GCC unroll 4
    for (int j = 0; j < Sets; ++j, x += sx, y += sy) s.add(j, zload<XA>(x), zload<YA>(y));
  }
  for (int j = 0; k < count; ++k, ++j, x += sx, y += sy) s.add(j & 1, zload<XA>(x), zload<YA>(y));
}

template <int Sets>
void zdot_run_any(bool xa, bool ya, ZdotSets& s, Int count, const zcomplex* x, Int sx, const zcomplex* y,
                  Int sy) {
  if (xa && ya) {
    zdot_run<Sets, true, true>(s, count, x, sx, y, sy);
  } else if (xa) {
    zdot_run<Sets, true, false>(s, count, x, sx, y, sy);
  } else if (ya) {
    zdot_run<Sets, false, true>(s, count, x, sx, y, sy);
  } else {
    zdot_run<Sets, false, false>(s, count, x, sx, y, sy);
  }
}

template <bool Conj>
zcomplex* zdot_finish(zcomplex* result, const ZdotSets& s, int sets) {
  __m128d p = s.p[0], q = s.q[0];
  if (sets == 2) {
    p = s.p[0] + s.p[1];
    q = s.q[0] + s.q[1];
  } else if (sets == 4) {
    p = (s.p[0] + s.p[1]) + (s.p[2] + s.p[3]);
    q = (s.q[0] + s.q[1]) + (s.q[2] + s.q[3]);
  }
  const double rr = lo(p), ii = hi(p), ir = lo(q), ri = hi(q);
  *result = Conj ? zcomplex{rr + ii, ri - ir} : zcomplex{rr - ii, ir + ri};
  return result;
}

/// Where each CPU type sends its pairs.
enum class ZdotKind {
  Def,   // unit path only with both vectors aligned: two sets; else every pair to set 0
  Wide,  // types 2 and 3: two sets; a vector off sends the last pair to set 0 (unit) or all (general)
  Sse3,  // type 1: four sets; both vectors off sends the last pair to set 0
};

template <ZdotKind K, bool Conj>
zcomplex* zdot(zcomplex* result, Int n, const zcomplex* x, Int incx, const zcomplex* y, Int incy) {
  *result = zcomplex{0.0, 0.0};
  if (n < 1) return result;
  ZdotSets s;
  const bool xa = aligned16(x), ya = aligned16(y);
  if (unit_pair(incx, incy)) {
    if constexpr (K == ZdotKind::Def) {
      if (xa && ya) {
        zdot_run<2, true, true>(s, n, x, 1, y, 1);
        return zdot_finish<Conj>(result, s, 2);
      }
    } else if constexpr (K == ZdotKind::Wide) {
      if (xa && ya) {
        zdot_run<2, true, true>(s, n, x, 1, y, 1);
      } else {
        zdot_run_any<2>(xa, ya, s, n - 1, x, 1, y, 1);
        s.add(0, zload<false>(x + n - 1), zload<false>(y + n - 1));
      }
      return zdot_finish<Conj>(result, s, 2);
    } else {
      if (xa || ya) {
        zdot_run_any<4>(xa, ya, s, n, x, 1, y, 1);
      } else {
        zdot_run<4, false, false>(s, n - 1, x, 1, y, 1);
        s.add(0, zload<false>(x + n - 1), zload<false>(y + n - 1));
      }
      return zdot_finish<Conj>(result, s, 4);
    }
  }
  const zcomplex* xp = x + first(n, incx);
  const zcomplex* yp = y + first(n, incy);
  if (K == ZdotKind::Wide && incy != 0 && xa && ya) {
    zdot_run<2, true, true>(s, n, xp, incx, yp, incy);
    return zdot_finish<Conj>(result, s, 2);
  }
  if (K == ZdotKind::Sse3 && incy != 0) {
    zdot_run<4, false, false>(s, n, xp, incx, yp, incy);
    return zdot_finish<Conj>(result, s, 4);
  }
  zdot_run<1, false, false>(s, n, xp, incx, yp, incy);
  return zdot_finish<Conj>(result, s, 1);
}

}  // namespace qel::l1
