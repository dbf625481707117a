// CPU type 0 panel copies, C scaling and the family 10h test.
//
// The single-thread driver packs alpha*op(A) in row pairs and op(B) in 12-column groups before the
// 2 x 12 kernels run; the padded depth steps hold zeros so that the kernels always run four steps
// at a time. Each A value is one product alpha*a, each B value a plain move, so the order of the
// writes does not matter: the copies read whole 16-byte pairs where the source runs contiguously
// (eight rows of a column of A, two depth steps of a column of B) and unpack them into place.
#include <emmintrin.h>

#include <atomic>
#include <cstring>

#include "blas/kernels/def/dgemm_def.h"
#include "core/lanes.h"
#include "service/cpu.h"

namespace qel {
namespace {

Int round_up4(Int k) { return (k + 3) & ~Int{3}; }

/// Asks for the cache lines of `runs` runs of `len` doubles, the first at `p`, the next `ld` after.
void prefetch_runs(const double* p, Int ld, int runs, Int len) {
  for (int r = 0; r < runs; ++r)
    for (Int l = 0; l < len; l += 8) prefetch_line(p + r * ld + l);
}

/// One row pair of alpha*op(A): `r0` and `r1` walk the two rows over the depth with stride `step`.
void pack_pair(Int k, Int kpad, const double* r0, const double* r1, Int step, double* dst, double alpha) {
  for (Int l = 0; l < k; ++l) {
    dst[2 * l] = alpha * r0[l * step];
    dst[2 * l + 1] = alpha * r1[l * step];
  }
  for (Int l = k; l < kpad; ++l) dst[2 * l] = dst[2 * l + 1] = 0.0;
}

/// One group of `w` columns of op(B): element (l, j) at src[l*lstep + j*jstep].
void pack_group(Int k, Int kpad, Int w, const double* src, Int lstep, Int jstep, double* dst) {
  for (Int l = 0; l < k; ++l)
    for (Int j = 0; j < w; ++j) dst[l * w + j] = src[l * lstep + j * jstep];
  for (Int l = k * w; l < kpad * w; ++l) dst[l] = 0.0;
}

/// Four row pairs of alpha*A, A not transposed: each depth step reads the 8 rows of its column
/// once and stores one pair into each of the four panel rows.
void pack_quad_n(Int k, Int kpad, const double* a, Int lda, double* dst, Int ldd, double alpha) {
  const __m128d al = _mm_set1_pd(alpha);
  for (Int l = 0; l < k; ++l) {
    const double* col = a + l * lda;
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p)
      _mm_storeu_pd(dst + p * ldd + 2 * l, _mm_mul_pd(al, _mm_loadu_pd(col + 2 * p)));
  }
  for (Int l = k; l < kpad; ++l)
    for (int p = 0; p < 4; ++p) _mm_storeu_pd(dst + p * ldd + 2 * l, _mm_setzero_pd());
}

/// One row pair of alpha*op(A) from two contiguous columns of A (A transposed): two depth steps
/// per pass, interleaved into pairs.
void pack_pair_t(Int k, Int kpad, const double* r0, const double* r1, double* dst, double alpha) {
  const __m128d al = _mm_set1_pd(alpha);
  Int l = 0;
  for (; l + 2 <= k; l += 2) {
    const __m128d x = _mm_mul_pd(al, _mm_loadu_pd(r0 + l)), y = _mm_mul_pd(al, _mm_loadu_pd(r1 + l));
    _mm_storeu_pd(dst + 2 * l, _mm_unpacklo_pd(x, y));
    _mm_storeu_pd(dst + 2 * l + 2, _mm_unpackhi_pd(x, y));
  }
  for (; l < k; ++l) {
    dst[2 * l] = alpha * r0[l];
    dst[2 * l + 1] = alpha * r1[l];
  }
  for (l = k; l < kpad; ++l) dst[2 * l] = dst[2 * l + 1] = 0.0;
}

/// One group of `w` columns of B not transposed: element (l, j) at src[l + j*ldb], moved in 2 x 2
/// blocks (two depth steps of two columns) by unpacking.
void pack_group_n(Int k, Int kpad, Int w, const double* src, Int ldb, double* dst) {
  Int l = 0;
  for (; l + 2 <= k; l += 2)
    for (Int j = 0; j < w; j += 2) {
      const __m128d x = _mm_loadu_pd(src + l + j * ldb), y = _mm_loadu_pd(src + l + (j + 1) * ldb);
      _mm_storeu_pd(dst + l * w + j, _mm_unpacklo_pd(x, y));
      _mm_storeu_pd(dst + (l + 1) * w + j, _mm_unpackhi_pd(x, y));
    }
  for (; l < k; ++l)
    for (Int j = 0; j < w; ++j) dst[l * w + j] = src[l + j * ldb];
  for (Int e = k * w; e < kpad * w; ++e) dst[e] = 0.0;
}

void pack_b(Int k, Int n, const double* b, Int lstep, Int jstep, double* dst) {
  if (k < 1 || n < 1) return;
  const Int kpad = round_up4(k);
  Int j = 0;
  const auto group = [&](Int w) {
    if (lstep == 1) {
      pack_group_n(k, kpad, w, b + j * jstep, jstep, dst + j * kpad);
    } else {
      pack_group(k, kpad, w, b + j * jstep, lstep, jstep, dst + j * kpad);
    }
  };
  for (; j + 12 <= n; j += 12) group(12);
  const Int tail = n - j >= 8 ? 8 : (n - j >= 4 ? 4 : 0);
  if (tail > 0) group(tail);
}

}  // namespace

int qel_blas_def_dgemm_is_amd_fam10h() {
  static constinit std::atomic<int> cell{-1};
  int v = cell.load(std::memory_order_relaxed);
  if (v >= 0) return v;
  const CpuidSource cpuid = qel_serv_cpuid_source();
  const platform::CpuidRegs r0 = cpuid(0, 0);
  char vendor[12];
  std::memcpy(vendor, &r0.ebx, 4);
  std::memcpy(vendor + 4, &r0.edx, 4);
  std::memcpy(vendor + 8, &r0.ecx, 4);
  v = 0;
  if (std::memcmp(vendor, "AuthenticAMD", 12) == 0) {
    const std::uint32_t eax = cpuid(1, 0).eax;
    if (((eax >> 8) & 0xFU) == 0xFU && ((eax >> 20) & 0xFFU) == 1U) v = 1;
  }
  cell.store(v, std::memory_order_relaxed);
  return v;
}

void qel_blas_def_dgemm_scalec(Int m, Int n, double beta, double* c, Int ldc) {
  if (m < 1 || n < 1) return;
  for (Int j = 0; j < n; ++j) {
    double* cj = c + j * ldc;
    if (beta == 0.0) {
      for (Int i = 0; i < m; ++i) cj[i] = 0.0;
    } else {
      for (Int i = 0; i < m; ++i) cj[i] = beta * cj[i];
    }
  }
}

void qel_blas_def_dgemm_copya_n(Int m, Int k, const double* a, Int lda, double* dst, Int ldd, double alpha) {
  if (k < 1) return;
  const Int kpad = round_up4(k);
  Int q = 0;
  for (; q + 4 <= m / 2; q += 4) pack_quad_n(k, kpad, a + 2 * q, lda, dst + q * ldd, ldd, alpha);
  for (; q < m / 2; ++q) pack_pair(k, kpad, a + 2 * q, a + 2 * q + 1, lda, dst + q * ldd, alpha);
}

void qel_blas_dgemm_copyat_def(Int m, Int k, const double* a, Int lda, double* dst, Int ldd, double alpha) {
  if (k < 1) return;
  const Int kpad = round_up4(k), pairs = m / 2;
  for (Int q = 0; q < pairs; ++q) {
    // Each pair reads two short runs of columns lda apart, each on pages of its own, where the
    // hardware prefetcher barely starts before the run ends: fetch the runs of the pair two ahead.
    if (q + 2 < pairs) prefetch_runs(a + 2 * (q + 2) * lda, lda, 2, k);
    pack_pair_t(k, kpad, a + 2 * q * lda, a + (2 * q + 1) * lda, dst + q * ldd, alpha);
  }
}

void qel_blas_def_dgemm_copyb_n(Int k, Int n, const double* b, Int ldb, double* dst) {
  pack_b(k, n, b, 1, ldb, dst);
}

void qel_blas_def_dgemm_copyb_t(Int k, Int n, const double* b, Int ldb, double* dst) {
  pack_b(k, n, b, ldb, 1, dst);
}

}  // namespace qel
