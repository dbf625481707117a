// Sums of products in two lanes, the shape every inner-product tile of the triangular kernels
// shares.
//
// A tile of R rows by C columns forms R*C sums s(r,c) = start(r,c) -/+ sum over t of x_r[t]*y_c[t],
// x_r and y_c contiguous. The first `lead` terms are taken alone; then whole passes of `step`
// terms go into the two lanes of one 2-lane accumulator per sum, alternate terms to alternate
// lanes (the start value in lane 0, lane 1 from zero); the lanes are added (lane 0 + lane 1) and
// the terms after the last whole pass are taken alone in increasing t. lead == L takes every
// term alone.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "core/types.h"

namespace qel::trxm {

/// The lead of a sum of L terms whose vector operand starts at x: every term alone below
/// `min_terms` terms or when x is not a multiple of 8; else one term alone when x lies 8 bytes
/// past a 16-byte boundary.
inline Int sum_lead(Int L, Int min_terms, const void* x) {
  if (L < min_terms) return L;
  const auto addr = reinterpret_cast<std::uintptr_t>(x);
  if (addr % 8 != 0) return L;
  return addr % 16 == 0 ? 0 : 1;
}

/// s(r,c) -= (Subtract) or += sum of x[r][t]*y[c][t] over t < L, grouped as above.
template <class Lanes, bool Subtract, int R, int C>
[[gnu::always_inline]] inline void tile_sums(Int L, Int lead, Int step, const double* const (&x)[R],
                                             const double* const (&y)[C], double (&s)[R][C]) {
  const auto scalar = [&](Int t) {
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r)
#pragma GCC unroll 4
      for (int c = 0; c < C; ++c) {
        if constexpr (Subtract) {
          s[r][c] = s[r][c] - x[r][t] * y[c][t];
        } else {
          s[r][c] = s[r][c] + x[r][t] * y[c][t];
        }
      }
  };
  Int t = 0;
  for (; t < lead && t < L; ++t) scalar(t);
  if (lead >= L) return;
  const Int end = t + (L - t) / step * step;
  if (end > t) {
    __m128d acc[R][C];
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r)
#pragma GCC unroll 4
      for (int c = 0; c < C; ++c) acc[r][c] = _mm_set_sd(s[r][c]);
    for (; t < end; t += 2) {
      __m128d xv[R], yv[C];
#pragma GCC unroll 4
      for (int r = 0; r < R; ++r) xv[r] = _mm_loadu_pd(x[r] + t);
#pragma GCC unroll 4
      for (int c = 0; c < C; ++c) yv[c] = _mm_loadu_pd(y[c] + t);
#pragma GCC unroll 4
      for (int r = 0; r < R; ++r)
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c) {
          if constexpr (Subtract) {
            acc[r][c] = _mm_sub_pd(acc[r][c], _mm_mul_pd(xv[r], yv[c]));
          } else {
            acc[r][c] = _mm_add_pd(acc[r][c], _mm_mul_pd(xv[r], yv[c]));
          }
        }
    }
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r)
#pragma GCC unroll 4
      for (int c = 0; c < C; ++c) s[r][c] = _mm_cvtsd_f64(Lanes::hadd(acc[r][c], acc[r][c]));
  }
  for (; t < L; ++t) scalar(t);
}

}  // namespace qel::trxm

namespace qel::trxm {

/// s -/+ sum of x[t]*y[t] over t < L in four partial sums: after `lead` terms alone, passes of 8
/// terms go two at a time into two 2-lane accumulators in turn (the first holding s in lane 0,
/// the second from zero), which are combined as (P1 + Q1) + (P2 + Q2); the terms after the last
/// whole pass are taken alone.
template <class Lanes, bool Subtract>
[[gnu::always_inline]] inline double split_sum(Int L, Int lead, const double* x, const double* y, double s) {
  const auto scalar = [&](Int t) {
    if constexpr (Subtract) {
      s = s - x[t] * y[t];
    } else {
      s = s + x[t] * y[t];
    }
  };
  Int t = 0;
  for (; t < lead && t < L; ++t) scalar(t);
  if (lead >= L) return s;
  const Int end = t + (L - t) / 8 * 8;
  if (end > t) {
    __m128d p = _mm_set_sd(s), q = _mm_setzero_pd();
    const auto step = [&](__m128d& acc, Int u) {
      const __m128d prod = _mm_mul_pd(_mm_loadu_pd(x + u), _mm_loadu_pd(y + u));
      acc = Subtract ? _mm_sub_pd(acc, prod) : _mm_add_pd(acc, prod);
    };
    for (; t < end; t += 4) {
      step(p, t);
      step(q, t + 2);
    }
    const __m128d both = _mm_add_pd(p, q);
    s = _mm_cvtsd_f64(Lanes::hadd(both, both));
  }
  for (; t < L; ++t) scalar(t);
  return s;
}

}  // namespace qel::trxm
