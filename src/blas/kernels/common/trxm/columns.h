// Column passes of the triangular solve and multiply: store zeros into, scale, or add a multiple
// of another column into one column of B.
//
// Every pass treats a column the same way: fewer than 9 elements one by one; from 9 on, the
// address of the written column decides: on a 16-byte boundary the vector loop starts at once,
// 8 bytes past one the first element is done alone first, and any other address is done one by
// one throughout. The vector loop does 8 elements per pass as four 2-lane operations with aligned
// stores; what is left after the last pass goes one by one. Each element receives one rounded
// multiply (and one rounded add) on every path, so the result does not depend on the path.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "core/types.h"

namespace qel::trxm {

/// How many leading elements a column pass does alone before its vector loop: 0 or 1, or the
/// whole column when its address is not a multiple of 8 or it is shorter than 9 elements.
inline Int column_lead(Int m, const double* x) {
  if (m < 9) return m;
  const auto addr = reinterpret_cast<std::uintptr_t>(x);
  if (addr % 16 == 0) return 0;
  if (addr % 8 == 0) return 1;
  return m;
}

/// x := 0 on m elements.
inline void column_zero(Int m, double* x) {
  const Int lead = column_lead(m, x);
  Int i = 0;
  for (; i < lead; ++i) x[i] = 0.0;
  if (lead == m) return;
  const __m128d z = _mm_setzero_pd();
  for (; i + 8 <= m; i += 8) {
    _mm_store_pd(x + i, z);
    _mm_store_pd(x + i + 2, z);
    _mm_store_pd(x + i + 4, z);
    _mm_store_pd(x + i + 6, z);
  }
  for (; i < m; ++i) x[i] = 0.0;
}

/// x := f*x on m elements.
template <class Lanes>
void column_scale(Int m, double f, double* x) {
  const Int lead = column_lead(m, x);
  Int i = 0;
  for (; i < lead; ++i) x[i] = f * x[i];
  if (lead == m) return;
  const __m128d v = Lanes::splat(&f);
  for (; i + 8 <= m; i += 8) {
    _mm_store_pd(x + i, _mm_mul_pd(v, _mm_load_pd(x + i)));
    _mm_store_pd(x + i + 2, _mm_mul_pd(v, _mm_load_pd(x + i + 2)));
    _mm_store_pd(x + i + 4, _mm_mul_pd(v, _mm_load_pd(x + i + 4)));
    _mm_store_pd(x + i + 6, _mm_mul_pd(v, _mm_load_pd(x + i + 6)));
  }
  for (; i < m; ++i) x[i] = f * x[i];
}

/// y := y + f*x (Subtract false) or y := y - f*x (Subtract true) on m elements; x is read by halves.
template <class Lanes, bool Subtract>
void column_axpy(Int m, double f, const double* x, double* y) {
  const __m128d v = Lanes::splat(&f);
  const auto one = [&](Int i) {
    if constexpr (Subtract) {
      y[i] = y[i] - f * x[i];
    } else {
      y[i] = f * x[i] + y[i];
    }
  };
  const auto pair = [&](Int i) {
    const __m128d p = _mm_mul_pd(_mm_loadh_pd(_mm_load_sd(x + i), x + i + 1), v);
    if constexpr (Subtract) {
      _mm_store_pd(y + i, _mm_sub_pd(_mm_load_pd(y + i), p));
    } else {
      _mm_store_pd(y + i, _mm_add_pd(p, _mm_load_pd(y + i)));
    }
  };
  const Int lead = column_lead(m, y);
  Int i = 0;
  for (; i < lead; ++i) one(i);
  if (lead == m) return;
  for (; i + 8 <= m; i += 8) {
    pair(i);
    pair(i + 2);
    pair(i + 4);
    pair(i + 6);
  }
  for (; i < m; ++i) one(i);
}

}  // namespace qel::trxm
