// The panel copies of the type-1 real multiply: alpha*op(A) into the A panel, op(B) into the
// packed B panel (layouts in dgemm_sse3.h). The driver hands them the block's own depth; padding it
// to a multiple of 4 with +0.0 steps is their work. Sources are read with 8-byte or unaligned
// loads (any leading dimension), panels written with aligned 16-byte stores where the layout allows.
#include <emmintrin.h>

#include <algorithm>

#include "blas/dispatch/dgemm.h"
#include "blas/kernels/common/gemm/sse3_tile.h"
#include "blas/kernels/sse3/dgemm_sse3.h"
#include "core/lanes.h"

namespace qel {
namespace {

using gemm_sse3::hint;
using gemm_sse3::kNta;
using gemm_sse3::kT0;

Int padded(Int k) { return (k + 3) / 4 * 4; }

/// (p[0], q[0]) from two 8-byte loads.
__m128d pair(const double* p, const double* q) { return _mm_loadh_pd(_mm_load_sd(p), q); }

}  // namespace

void qel_blas_sse3_dgemm_copya_n(Int m, Int k, const double* a, Int lda, double* pa, double alpha) {
  if (m < 1 || k < 1) return;
  const Int kpad = padded(k), full = m / 4, rest = m % 4;
  const __m128d al = Sse3::splat(&alpha), zero = _mm_setzero_pd();
  double* const last = pa + 4 * kpad * full;
  const Int last_width = rest == 3 ? 4 : 2;
  // Four source columns (steps) at a time: a 4 x 4 block becomes 128 contiguous bytes of a unit.
  for (Int l0 = 0; l0 < kpad; l0 += 4) {
    const Int cols = std::min<Int>(4, k - l0);
    for (Int u = 0; u < full; ++u) {
      double* dst = pa + 4 * kpad * u + 4 * l0;
      for (Int s = 0; s < 4; ++s) {
        if (s < cols) {
          const double* src = a + 4 * u + (l0 + s) * lda;
          _mm_store_pd(dst + 4 * s, _mm_mul_pd(_mm_loadu_pd(src), al));
          _mm_store_pd(dst + 4 * s + 2, _mm_mul_pd(_mm_loadu_pd(src + 2), al));
        } else {
          _mm_store_pd(dst + 4 * s, zero);
          _mm_store_pd(dst + 4 * s + 2, zero);
        }
      }
      for (Int s = 0; s < cols; ++s) hint<kNta>(a + 4 * u + (l0 + s) * lda, 32);
      hint<kT0>(dst, 64);
    }
    if (rest == 0) continue;
    double* dst = last + last_width * l0;
    for (Int s = 0; s < 4; ++s, dst += last_width) {
      if (s >= cols) {
        _mm_store_pd(dst, zero);
        if (last_width == 4) _mm_store_pd(dst + 2, zero);
        continue;
      }
      const double* src = a + 4 * full + (l0 + s) * lda;
      // A single row goes into the low half of a zeroed register: its neighbour is 0.0*alpha.
      if (rest == 1) {
        _mm_store_pd(dst, _mm_mul_pd(_mm_load_sd(src), al));
      } else {
        _mm_store_pd(dst, _mm_mul_pd(_mm_loadu_pd(src), al));
        if (rest == 3) _mm_store_pd(dst + 2, _mm_mul_pd(_mm_load_sd(src + 2), al));
      }
    }
  }
}

void qel_blas_dgemm_copyat_sse3(Int m, Int k, const double* a, Int lda, double* pa, double alpha) {
  if (m < 1 || k < 1) return;
  const Int kpad = padded(k), full = m / 4, rest = m % 4;
  const __m128d al = Sse3::splat(&alpha), zero = _mm_setzero_pd();
  // Row i of op(A) is column i of the stored A: a unit's step l takes row l of four columns.
  for (Int u = 0; u < full; ++u) {
    const double* c0 = a + 4 * u * lda;
    const double *c1 = c0 + lda, *c2 = c1 + lda, *c3 = c2 + lda;
    double* dst = pa + 4 * kpad * u;
    for (Int l = 0; l < k; ++l, dst += 4) {
      if (l % 8 == 0) {
        for (const double* col : {c0, c1, c2, c3}) hint<kNta>(col + l, 32);
        hint<kNta>(dst, 64);
      }
      _mm_store_pd(dst, _mm_mul_pd(pair(c0 + l, c1 + l), al));
      _mm_store_pd(dst + 2, _mm_mul_pd(pair(c2 + l, c3 + l), al));
    }
    for (Int l = k; l < kpad; ++l, dst += 4) {
      _mm_store_pd(dst, zero);
      _mm_store_pd(dst + 2, zero);
    }
  }
  if (rest == 0) return;
  const double* c0 = a + 4 * full * lda;
  const double *c1 = c0 + lda, *c2 = c1 + lda;
  double* dst = pa + 4 * kpad * full;
  const Int width = rest == 3 ? 4 : 2;
  for (Int l = 0; l < k; ++l, dst += width) {
    if (l % 8 == 0) {
      for (Int i = 0; i < rest; ++i) hint<kNta>(c0 + i * lda + l, 32);
      if (rest == 3) hint<kNta>(dst, 64);
    }
    if (rest == 1) {
      _mm_store_pd(dst, _mm_mul_pd(_mm_load_sd(c0 + l), al));
    } else {
      _mm_store_pd(dst, _mm_mul_pd(pair(c0 + l, c1 + l), al));
      if (rest == 3) _mm_store_pd(dst + 2, _mm_mul_pd(_mm_load_sd(c2 + l), al));
    }
  }
  for (Int l = k; l < kpad; ++l, dst += width) {
    _mm_store_pd(dst, zero);
    if (width == 4) _mm_store_pd(dst + 2, zero);
  }
}

// The dispatched family passes a destination stride; the type-1 panel is dense and has none.
void qel_blas_dgemm_copyat_sse3(Int m, Int k, const double* a, Int lda, double* dst, Int /*ldd*/,
                                double alpha) {
  qel_blas_dgemm_copyat_sse3(m, k, a, lda, dst, alpha);
}

void qel_blas_sse3_dgemm_copyb_n(Int k, Int n, const double* b, Int ldb, double* pb) {
  if (k < 1 || n < 1) return;
  const Int kpad = padded(k), groups = n / 4, w = n % 4;
  const __m128d zero = _mm_setzero_pd();
  for (Int g = 0; g < groups; ++g) {
    const double* c0 = b + 4 * g * ldb;
    const double *c1 = c0 + ldb, *c2 = c1 + ldb, *c3 = c2 + ldb;
    double* dst = pb + 4 * kpad * g;
    for (Int l = 0; l < k; ++l, dst += 4) {
      if (l % 8 == 0 && k - l >= 8) {
        for (const double* col : {c0, c1, c2, c3}) hint<kNta>(col + l, 32);
        hint<kNta>(dst, 64);
      }
      _mm_store_pd(dst, pair(c0 + l, c1 + l));
      _mm_store_pd(dst + 2, pair(c2 + l, c3 + l));
    }
    for (Int l = k; l < kpad; ++l, dst += 4) {
      _mm_store_pd(dst, zero);
      _mm_store_pd(dst + 2, zero);
    }
  }
  if (w == 0) return;
  const double* c0 = b + 4 * groups * ldb;
  double* dst = pb + 4 * kpad * groups;
  for (Int l = 0; l < k; ++l, dst += w) {
    if (l % 8 == 0 && k - l >= 8) {
      for (Int j = 0; j < w; ++j) hint<kNta>(c0 + j * ldb + l, 32);
      if (w == 3) hint<kNta>(dst, 64);
    }
    for (Int j = 0; j < w; ++j) dst[j] = c0[j * ldb + l];
  }
  for (Int l = k; l < kpad; ++l, dst += w)
    for (Int j = 0; j < w; ++j) dst[j] = 0.0;
}

void qel_blas_sse3_dgemm_copyb_t(Int k, Int n, const double* b, Int ldb, double* pb) {
  if (k < 1 || n < 1) return;
  const Int kpad = padded(k), groups = n / 4, w = n % 4;
  const __m128d zero = _mm_setzero_pd();
  // Stored column l holds step l of every column of op(B): four consecutive values are one step of
  // a group. Four stored columns at a time, as the A copy walks its source.
  for (Int l0 = 0; l0 < kpad; l0 += 4) {
    const Int steps = std::min<Int>(4, k - l0);
    for (Int g = 0; g < groups; ++g) {
      double* dst = pb + 4 * kpad * g + 4 * l0;
      for (Int s = 0; s < 4; ++s) {
        if (s < steps) {
          const double* src = b + 4 * g + (l0 + s) * ldb;
          _mm_store_pd(dst + 4 * s, _mm_loadu_pd(src));
          _mm_store_pd(dst + 4 * s + 2, _mm_loadu_pd(src + 2));
        } else {
          _mm_store_pd(dst + 4 * s, zero);
          _mm_store_pd(dst + 4 * s + 2, zero);
        }
      }
      for (Int s = 0; s < steps; ++s) hint<kNta>(b + 4 * g + (l0 + s) * ldb, 32);
      hint<kT0>(dst, 64);
    }
    if (w == 0) continue;
    double* dst = pb + 4 * kpad * groups + w * l0;
    for (Int s = 0; s < 4; ++s, dst += w) {
      const double* src = b + 4 * groups + (l0 + s) * ldb;
      for (Int j = 0; j < w; ++j) dst[j] = s < steps ? src[j] : 0.0;
    }
  }
}

}  // namespace qel
