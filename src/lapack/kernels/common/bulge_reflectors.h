// The bodies of the bulge reflector kernels, one template over the lane policy.
//
// Real kernels: eight rows a pass as four register pairs, each lane doing the scalar operations
// in the same order, so the bits never depend on n, the alignment or the CPU type. The column
// that decides the peel (z for order 3, y for order 2) is made 16-byte aligned by doing row 1
// alone when it starts 8 bytes off; a column not even 8-byte aligned goes row by row.
// Complex kernels: one element a step; the packed form groups each complex product as a whole,
// the scalar form (CPU type 0) sums term by term, so the two may differ in the last bit.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "core/types.h"

namespace qel::bulge {

struct Order3 {
  double tau, w2, w3;
  void row(double& x, double& y, double& z) const {
    double t = w2 * y;
    t = t + x;
    t = t + w3 * z;
    const double s = t * tau;
    x = x - s;
    y = y - w2 * s;
    z = z - s * w3;
  }
};

struct Order2 {
  double tau, w2;
  void row(double& x, double& y) const {
    const double s = (w2 * y + x) * tau;
    x = x - s;
    y = y - s * w2;
  }
};

/// Rows before `start` and from `end` on go one by one; [start, end) in passes of eight.
inline void plan(Int n, const void* key, Int& start, Int& end) {
  start = 0, end = 0;
  if (n < 9) return;
  const auto address = reinterpret_cast<std::uintptr_t>(key);
  if (address % 8 != 0) return;
  start = address % 16 == 0 ? 0 : 1;
  end = start + (n - start) / 8 * 8;
}

template <class Lanes>
void refl3(Int n, double* x, double* y, double* z, double tau, double w2, double w3) {
  if (n < 1) return;
  const Order3 r{tau, w2, w3};
  Int start, end;
  plan(n, z, start, end);
  Int i = 0;
  for (; i < start; ++i) r.row(x[i], y[i], z[i]);
  if (end > start) {
    const __m128d vt = Lanes::splat(&r.tau), v2 = Lanes::splat(&r.w2), v3 = Lanes::splat(&r.w3);
    for (; i < end; i += 8) {
#pragma GCC unroll 4
      for (Int p = 0; p < 8; p += 2) {
        __m128d xv = _mm_loadu_pd(x + i + p), yv = _mm_loadu_pd(y + i + p), zv = _mm_load_pd(z + i + p);
        __m128d t = _mm_mul_pd(v2, yv);
        t = _mm_add_pd(t, xv);
        t = _mm_add_pd(t, _mm_mul_pd(v3, zv));
        const __m128d s = _mm_mul_pd(t, vt);
        _mm_storeu_pd(x + i + p, _mm_sub_pd(xv, s));
        _mm_storeu_pd(y + i + p, _mm_sub_pd(yv, _mm_mul_pd(v2, s)));
        _mm_store_pd(z + i + p, _mm_sub_pd(zv, _mm_mul_pd(s, v3)));
      }
    }
  }
  for (; i < n; ++i) r.row(x[i], y[i], z[i]);
}

template <class Lanes>
void refl2(Int n, double* x, double* y, double tau, double w2) {
  if (n < 1) return;
  const Order2 r{tau, w2};
  Int start, end;
  plan(n, y, start, end);
  Int i = 0;
  for (; i < start; ++i) r.row(x[i], y[i]);
  if (end > start) {
    const __m128d vt = Lanes::splat(&r.tau), v2 = Lanes::splat(&r.w2);
    for (; i < end; i += 8) {
#pragma GCC unroll 4
      for (Int p = 0; p < 8; p += 2) {
        const __m128d xv = _mm_loadu_pd(x + i + p), yv = _mm_load_pd(y + i + p);
        const __m128d s = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(v2, yv), xv), vt);
        _mm_storeu_pd(x + i + p, _mm_sub_pd(xv, s));
        _mm_store_pd(y + i + p, _mm_sub_pd(yv, _mm_mul_pd(s, v2)));
      }
    }
  }
  for (; i < n; ++i) r.row(x[i], y[i]);
}

// ---- complex, packed: a*b = (ar br - ai bi, ar bi + ai br); s*conj(w) = (sr wr + si wi, si wr - sr wi)

template <class Lanes>
[[gnu::always_inline]] inline __m128d mul(const zcomplex& a, __m128d b) {
  const __m128d swapped = _mm_shuffle_pd(b, b, 1);
  return Lanes::addsub(_mm_mul_pd(Lanes::splat(&a.re), b), _mm_mul_pd(Lanes::splat(&a.im), swapped));
}

/// s * conj(w): (sr wr + si wi, si wr - sr wi), the second product's high lane negated and added.
template <class Lanes>
[[gnu::always_inline]] inline __m128d mul_conj(__m128d s, const zcomplex& w) {
  const __m128d swapped = _mm_shuffle_pd(s, s, 1);  // (si, sr)
  const __m128d mask = _mm_castsi128_pd(_mm_set_epi64x(static_cast<long long>(0x8000000000000000ULL), 0));
  return _mm_add_pd(_mm_mul_pd(s, Lanes::splat(&w.re)),
                    _mm_xor_pd(_mm_mul_pd(swapped, Lanes::splat(&w.im)), mask));
}

inline __m128d load(const zcomplex* p) { return _mm_loadh_pd(_mm_load_sd(&p->re), &p->im); }
inline void store(zcomplex* p, __m128d v) {
  _mm_storel_pd(&p->re, v);
  _mm_storeh_pd(&p->im, v);
}

template <class Lanes, int K>
void zrefl_packed(Int n, zcomplex* x, zcomplex* y, zcomplex* z, zcomplex tau, zcomplex w2, zcomplex w3) {
  for (Int i = 0; i < n; ++i) {
    const __m128d xv = load(x + i), yv = load(y + i);
    __m128d sum = _mm_add_pd(mul<Lanes>(w2, yv), xv);
    __m128d zv{};
    if constexpr (K == 3) {
      zv = load(z + i);
      sum = _mm_add_pd(sum, mul<Lanes>(w3, zv));
    }
    const __m128d s = mul<Lanes>(tau, sum);
    store(x + i, _mm_sub_pd(xv, s));
    store(y + i, _mm_sub_pd(yv, mul_conj<Lanes>(s, w2)));
    if constexpr (K == 3) store(z + i, _mm_sub_pd(zv, mul_conj<Lanes>(s, w3)));
  }
}

// ---- complex, scalar (CPU type 0), term by term

template <int K>
void zrefl_scalar(Int n, zcomplex* x, zcomplex* y, zcomplex* z, zcomplex tau, zcomplex w2, zcomplex w3) {
  for (Int i = 0; i < n; ++i) {
    double re = w2.re * y[i].re + x[i].re;
    re = re - w2.im * y[i].im;
    double im = w2.im * y[i].re + x[i].im;
    im = im + w2.re * y[i].im;
    if constexpr (K == 3) {
      re = re + w3.re * z[i].re;
      re = re - w3.im * z[i].im;
      im = im + w3.im * z[i].re;
      im = im + w3.re * z[i].im;
    }
    const double sr = tau.re * re - tau.im * im, si = re * tau.im + im * tau.re;
    x[i].re = x[i].re - sr;
    x[i].im = x[i].im - si;
    const auto update = [&](zcomplex& v, zcomplex w) {
      v.re = (v.re - w.re * sr) + (-w.im) * si;
      v.im = (v.im - w.re * si) - (-w.im) * sr;
    };
    update(y[i], w2);
    if constexpr (K == 3) update(z[i], w3);
  }
}

}  // namespace qel::bulge
