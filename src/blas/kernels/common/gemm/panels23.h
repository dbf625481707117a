// Panel copies, C scaling, block sizes and work buffers of CPU types 2 and 3, as templates over the
// group height of the A panel and the group widths of the B panel.
//
// A panel: groups of R rows (R = 2 for type 3, 4 for type 2) at a stride; for each depth step the
// R values alpha*op(A)(i..i+R-1, l), then zero steps up to the depth rounded up to 4.
// B panel: groups of columns at a stride; for each depth step the group's values of op(B), a group
// possibly widened with zero columns, then zero steps. Every store is an aligned 16-byte store.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstdint>

#include "blas/kernels/common/gemm/kernel23.h"
#include "service/memory.h"

namespace qel::gemm23 {

/// The element (r, s) of op(X) for a matrix stored with leading dimension ld.
inline const double* at(const double* x, Int ld, bool trans, Int r, Int s) {
  return trans ? x + s + r * ld : x + r + s * ld;
}

/// Packs alpha*op(A) (m x k at a) into groups of R rows at stride ldd; rows beyond the last whole
/// group are left to the caller. `Prefetch` is the distance in bytes at which the non-transposed
/// copy streams its source columns ahead (0: none).
template <class Lanes, int R, int Prefetch>
void copy_a(bool trans, Int m, Int k, const double* a, Int lda, double* dst, Int ldd, double alpha) {
  const Int groups = m / R;
  if (groups < 1 || k < 1) return;
  const Int kp = round_up4(k);
  const __m128d va = Lanes::splat(&alpha);
  if (!trans) {
    // Four depth steps at a time, walking down their four source columns: each group then gets
    // 4*R consecutive values.
    for (Int l0 = 0; l0 < k; l0 += 4) {
      const int steps = static_cast<int>(std::min<Int>(4, k - l0));
      const double* col = a + l0 * lda;
      double* d = dst + R * l0;
      for (Int g = 0; g < groups; ++g, d += ldd) {
        if constexpr (Prefetch > 0) {
          if (g % 2 == 0)
            for (int t = 0; t < steps; ++t)
              _mm_prefetch(reinterpret_cast<const char*>(col + t * lda + g * R) + Prefetch, _MM_HINT_NTA);
        }
        for (int t = 0; t < steps; ++t)
#pragma GCC unroll 2
          for (int h = 0; h < R; h += 2)
            _mm_store_pd(d + R * t + h, _mm_mul_pd(_mm_loadu_pd(col + t * lda + g * R + h), va));
      }
    }
  } else {
    for (Int g = 0; g < groups; ++g) {
      double* d = dst + g * ldd;
      const double* src = a + g * R * lda;  // row g*R of op(A) is column g*R of A
      for (Int l = 0; l < k; ++l) {
#pragma GCC unroll 2
        for (int h = 0; h < R; h += 2)
          _mm_store_pd(d + R * l + h, _mm_mul_pd(_mm_set_pd(src[l + (h + 1) * lda], src[l + h * lda]), va));
      }
    }
  }
  for (Int g = 0; g < groups; ++g)
    for (Int l = k; l < kp; ++l)
#pragma GCC unroll 2
      for (int h = 0; h < R; h += 2) _mm_store_pd(dst + g * ldd + R * l + h, _mm_setzero_pd());
}

/// Writes one B group: for each depth step l < k the w real columns of op(B) starting at `src`
/// (element (l, t) at src[l + t*ldb], or src[t + l*ldb] transposed) widened with zeros to SW
/// values, then zero rows up to the depth rounded up to 4. SW is even.
template <int SW>
void copy_b_group(bool trans, Int k, const double* src, Int ldb, int w, double* dst) {
  const Int kp = round_up4(k);
  if (w == SW && trans) {
    // Row l is a contiguous piece of column l of the stored B.
    for (Int l = 0; l < k; ++l)
#pragma GCC unroll 4
      for (int t = 0; t < SW; t += 2) _mm_store_pd(dst + SW * l + t, _mm_loadu_pd(src + t + l * ldb));
  } else if (w == SW) {
    // Each unit joins two neighbouring columns with two 8-byte loads.
    for (Int l = 0; l < k; ++l)
#pragma GCC unroll 4
      for (int t = 0; t < SW; t += 2)
        _mm_store_pd(dst + SW * l + t, _mm_loadh_pd(_mm_load_sd(src + l + t * ldb), src + l + (t + 1) * ldb));
  } else {
    for (Int l = 0; l < k; ++l)
      for (int t = 0; t < SW; t += 2) {
        const double x0 = t < w ? (trans ? src[t + l * ldb] : src[l + t * ldb]) : 0.0;
        const double x1 = t + 1 < w ? (trans ? src[t + 1 + l * ldb] : src[l + (t + 1) * ldb]) : 0.0;
        _mm_store_pd(dst + SW * l + t, _mm_set_pd(x1, x0));
      }
  }
  for (Int l = k; l < kp; ++l)
#pragma GCC unroll 4
    for (int t = 0; t < SW; t += 2) _mm_store_pd(dst + SW * l + t, _mm_setzero_pd());
}

/// The type 2 tail group without filler: r values a step, rows 8*r bytes apart (so 8-byte stores).
inline void copy_b_tail_exact(bool trans, Int k, const double* src, Int ldb, int r, double* dst) {
  const Int kp = round_up4(k);
  for (Int l = 0; l < k; ++l)
    for (int t = 0; t < r; ++t) dst[r * l + t] = trans ? src[t + l * ldb] : src[l + t * ldb];
  for (Int l = k * r; l < kp * r; ++l) dst[l] = 0.0;
}

/// The source of column j of a k x n block of op(B) at b.
inline const double* b_column(bool trans, const double* b, Int ldb, Int j) {
  return trans ? b + j : b + j * ldb;
}

/// Type 3 B panel: groups of 8 at the stride, then a 4-column group, then the 1 to 3 last columns
/// widened (3 to 4, 1 to 2) behind the 4-column group or at the next stride slot.
inline void copy_b_sse42(bool trans, Int k, Int n, const double* b, Int ldb, double* dst, Int ldd) {
  if (k < 1 || n < 1) return;
  const Int kp = round_up4(k), n8 = n / 8;
  for (Int g = 0; g < n8; ++g)
    copy_b_group<8>(trans, k, b_column(trans, b, ldb, 8 * g), ldb, 8, dst + g * ldd);
  Int j = 8 * n8, r = n - j;
  double* d = dst + n8 * ldd;
  if (r >= 4) {
    copy_b_group<4>(trans, k, b_column(trans, b, ldb, j), ldb, 4, d);
    d += 4 * kp, j += 4, r -= 4;
  }
  if (r == 3) copy_b_group<4>(trans, k, b_column(trans, b, ldb, j), ldb, 3, d);
  if (r == 2 || r == 1) copy_b_group<2>(trans, k, b_column(trans, b, ldb, j), ldb, static_cast<int>(r), d);
}

/// Type 2 B panels: groups of 4 at the stride, then the n mod 4 last columns at the next slot,
/// widened (3 to 4, 1 to 2) on the SSE4.1 path, exactly r wide otherwise.
template <bool Widened>
void copy_b_type2(bool trans, Int k, Int n, const double* b, Int ldb, double* dst, Int ldd) {
  if (k < 1 || n < 1) return;
  const Int n4 = n / 4;
  for (Int g = 0; g < n4; ++g)
    copy_b_group<4>(trans, k, b_column(trans, b, ldb, 4 * g), ldb, 4, dst + g * ldd);
  const int r = static_cast<int>(n - 4 * n4);
  if (r == 0) return;
  const double* src = b_column(trans, b, ldb, 4 * n4);
  double* d = dst + n4 * ldd;
  if (!Widened)
    copy_b_tail_exact(trans, k, src, ldb, r, d);
  else if (r == 3)
    copy_b_group<4>(trans, k, src, ldb, 3, d);
  else
    copy_b_group<2>(trans, k, src, ldb, r, d);
}

/// C := beta*C on m x n; beta equal to 0 stores zeros without reading C (a NaN beta multiplies).
inline void scale_c(Int m, Int n, double beta, double* c, Int ldc) {
  if (m < 1 || n < 1) return;
  const bool zero = beta == 0.0;
  const __m128d vb = _mm_set1_pd(beta);
  for (Int j = 0; j < n; ++j) {
    double* cj = c + j * ldc;
    Int i = 0;
    if (m >= 9 && (reinterpret_cast<std::uintptr_t>(cj) & 15) == 8) {
      cj[0] = zero ? 0.0 : cj[0] * beta;
      i = 1;
    }
    if ((reinterpret_cast<std::uintptr_t>(cj + i) & 15) == 0) {
      for (; i + 2 <= m; i += 2)
        _mm_store_pd(cj + i, zero ? _mm_setzero_pd() : _mm_mul_pd(_mm_load_pd(cj + i), vb));
    }
    for (; i < m; ++i) cj[i] = zero ? 0.0 : cj[i] * beta;
  }
}

/// kb of every type 2 and 3 query: k < 256 up to a multiple of 4 but at least 128; 257..511
/// halved and rounded up; 256 and larger depths 256.
constexpr Int kb_rule(Int k) {
  if (k < 256) return std::max<Int>(128, round_up4(k));
  if (k <= 511 && k != 256) return round_up4(k / 2);
  return 256;
}

/// The work-buffer pair of a variant: the A panel at the block rounded up to 4096, the work area
/// 256 bytes past the end of the A panel (or the block) rounded up to 128, the B panel further on
/// at a 4096-byte boundary. Only whether mb, nb, kb are 0 selects the layout.
inline void getbufs(const Gemm23Buffers& s, Int mb, Int nb, Int kb, void*& raw, double*& apanel,
                    double*& bpanel, double*& work) {
  raw = nullptr;
  work = nullptr;
  const bool both = mb != 0 && nb != 0 && kb != 0, a_only = mb != 0 && nb == 0, b_only = mb == 0 && nb != 0;
  const bool with_a = both || a_only, with_b = both || b_only;
  const Int bytes = both ? s.both : a_only ? s.a_only : b_only ? s.b_only : s.neither;
  void* block = qel_serv_mm_alloc(static_cast<std::uint64_t>(bytes), 128);
  if (block == nullptr) return;
  auto up = [](std::uintptr_t x, std::uintptr_t q) { return (x + q - 1) & ~(q - 1); };
  const auto base = reinterpret_cast<std::uintptr_t>(block);
  std::uintptr_t r = up(base, 128);
  if (with_a) {
    const std::uintptr_t pa = up(base, 4096);
    apanel = reinterpret_cast<double*>(pa);
    r = up(pa + static_cast<std::uintptr_t>(s.a_area), 128);
  }
  raw = block;
  work = reinterpret_cast<double*>(r + gemm23_work_offset);
  if (with_b) bpanel = reinterpret_cast<double*>(up(r + static_cast<std::uintptr_t>(s.b_offset), 4096));
}

}  // namespace qel::gemm23
