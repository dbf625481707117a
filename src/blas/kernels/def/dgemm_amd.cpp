// The family 10h multiply: its two blocked drivers, block sizes, work buffer, C scaling and copies.
//
// `qel_blas_dgemm_def` hands every product to `qel_blas_def_dgemm_amd` on these processors, before
// any beta or alpha handling. When the op(B) slab of one column chunk and k block fits in 2 MiB
// the product leaves B where it lies; otherwise B is packed once per (chunk, k block). Both pack
// alpha*op(A) in 4-row groups per (chunk, k block, row block) and leave the m mod 4 last rows to
// the small multiply. The A copy broadcasts alpha with the SSE3 duplicating load.
#include <algorithm>
#include <cstdint>

#include "blas/kernels/def/dgemm_def.h"
#include "core/lanes.h"
#include "service/memory.h"

namespace qel {
namespace {

Int round_up4(Int k) { return (k + 3) & ~Int{3}; }
std::uintptr_t round_up(std::uintptr_t p, std::uintptr_t to) { return (p + to - 1) / to * to; }

/// One column group of op(B) (w columns) into packed B: w doubles per step, zero steps to kpad.
void pack_b_group(Int k, Int kpad, Int w, const double* b, Int lstep, Int jstep, double* dst) {
  for (Int l = 0; l < k; ++l)
    for (Int j = 0; j < w; ++j) dst[l * w + j] = b[l * lstep + j * jstep];
  for (Int e = k * w; e < kpad * w; ++e) dst[e] = 0.0;
}

void pack_b(Int k, Int n, const double* b, Int lstep, Int jstep, double* dst, Int ld) {
  if (k < 1 || n < 1) return;
  const Int kpad = round_up4(k);
  for (Int j = 0, g = 0; j < n; j += 4, ++g)
    pack_b_group(k, kpad, std::min<Int>(4, n - j), b + j * jstep, lstep, jstep, dst + g * ld);
}

/// The blocked body shared by both drivers, after the beta step, the alpha exit and the fallback.
template <bool PackB>
void amd_blocked(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                 const double* b, Int ldb, double* c, Int ldc) {
  Int mb = 0, nb = 0, kb = 0;
  qel_blas_def_dgemm_amd_blksz(m, n, k, mb, nb, kb);
  const AmdBuffers buf = qel_blas_def_dgemm_amd_getbufs(mb, PackB ? nb : 0, kb);
  if (buf.raw == nullptr) {
    // No work memory: the plain multiply needs none. C is already scaled.
    qel_blas_def_dgemm_amd_small_case(transa, transb, m, n, k, alpha, a, lda, b, ldb, 1.0, c, ldc);
    return;
  }
  const bool an = transa == Op::NoTrans, bn = transb == Op::NoTrans;
  const Int ldpb = 4 * std::min(kb, round_up4(k));
  const Int m4 = m & ~Int{3};
  auto* const copya = an ? &qel_blas_def_dgemm_amd_copya_n : &qel_blas_def_dgemm_amd_copya_t;
  auto* const copyb = bn ? &qel_blas_def_dgemm_amd_copyb_n : &qel_blas_def_dgemm_amd_copyb_t;
  const auto a_at = [&](Int i, Int l) { return an ? a + i + l * lda : a + l + i * lda; };
  const auto b_at = [&](Int l, Int j) { return bn ? b + l + j * ldb : b + j + l * ldb; };

  for (Int j0 = 0; j0 < n; j0 += nb) {
    const Int nn = std::min(nb, n - j0);
    for (Int l0 = 0; l0 < k; l0 += kb) {
      const Int kk = std::min(kb, k - l0), kpad = round_up4(kk);
      if constexpr (PackB) copyb(kk, nn, b_at(l0, j0), ldb, buf.pb, ldpb);
      for (Int i0 = 0; i0 < m4; i0 += mb) {
        const Int mm = std::min(mb, m4 - i0);
        copya(mm, kk, a_at(i0, l0), lda, buf.pa, 4 * kpad, alpha);
        if constexpr (PackB) {
          qel_blas_def_dgemm_amd_kernel_packb(mm, nn, kpad, buf.pa, 4 * kpad, buf.pb, ldpb, c + i0 + j0 * ldc,
                                              ldc, buf.work);
        } else {
          qel_blas_def_dgemm_amd_kernel_bnt(transb, mm, nn, kk, buf.pa, 4 * kpad, b_at(l0, j0), ldb,
                                            c + i0 + j0 * ldc, ldc, buf.work);
        }
      }
      if (m4 < m)
        qel_blas_def_dgemm_amd_small_case(transa, transb, m - m4, nn, kk, alpha, a_at(m4, l0), lda,
                                          b_at(l0, j0), ldb, 1.0, c + m4 + j0 * ldc, ldc);
    }
  }
  qel_blas_def_dgemm_amd_freebufs(buf.raw);
}

/// Steps shared by both drivers: empty result, beta step, alpha exit, the too-small fallback.
template <bool PackB>
void amd_driver(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                const double* b, Int ldb, double beta, double* c, Int ldc) {
  if (m < 1 || n < 1) return;
  // Ordered comparisons: a NaN beta scales C and a NaN alpha reaches the product.
  if (!(beta == 1.0)) qel_blas_def_dgemm_amd_scalec(m, n, beta, c, ldc);
  if (alpha == 0.0) return;
  const bool too_small = PackB ? (m <= 2 || n <= 4 || k <= 4) : (m < 2 || n < 4 || k < 4);
  if (too_small) {
    qel_blas_def_dgemm_amd_small_case(transa, transb, m, n, k, alpha, a, lda, b, ldb, 1.0, c, ldc);
    return;
  }
  amd_blocked<PackB>(transa, transb, m, n, k, alpha, a, lda, b, ldb, c, ldc);
}

}  // namespace

void qel_blas_def_dgemm_amd(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                            const double* b, Int ldb, double beta, double* c, Int ldc) {
  const Int nc = std::min<Int>(n, 5000), kc = std::min<Int>(k, 256);
  // Unsigned: a negative k makes the slab huge and takes the packing driver.
  const auto slab = static_cast<std::uint64_t>(nc) * static_cast<std::uint64_t>(kc) * 8U;
  if (slab <= 2097152U) {
    qel_blas_def_dgemm_amd_small(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
  } else {
    qel_blas_def_dgemm_amd_large(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
  }
}

void qel_blas_def_dgemm_amd_large(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                                  Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  amd_driver<true>(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_def_dgemm_amd_small(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                                  Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  amd_driver<false>(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_def_dgemm_amd_blksz(Int m, Int n, Int k, Int& mb, Int& nb, Int& kb) {
  if (k == 256 || k >= 512) {
    kb = 256;
  } else if (k >= 257) {
    kb = round_up4(k / 2);
  } else {
    kb = std::max<Int>(round_up4(k), 128);
  }
  mb = std::min(std::max<Int>(m, 4), (61440 / kb) & ~Int{7});
  nb = std::min<Int>(std::max<Int>(n, 4), 5000);
}

AmdBuffers qel_blas_def_dgemm_amd_getbufs(Int mb, Int nb, Int kb) {
  AmdBuffers out;
  if (kb == 0 || (mb == 0 && nb == 0)) return out;
  const auto ukb = static_cast<std::uintptr_t>(kb);
  std::uintptr_t size = 64 * ukb + 8 * static_cast<std::uintptr_t>(nb) * ukb + 13568;
  if (mb != 0) {
    size = 64 * ukb + 8 * static_cast<std::uintptr_t>(mb) * ukb +
           (nb != 0 ? 8 * static_cast<std::uintptr_t>(nb) * ukb + 21760 : 13056);
  }
  out.raw = qel_serv_mm_alloc(size, 128);
  if (out.raw == nullptr) return out;
  const auto raw = reinterpret_cast<std::uintptr_t>(out.raw);
  std::uintptr_t work = round_up(raw, 128) + 256;
  if (mb != 0) {
    const std::uintptr_t pa = round_up(raw, 4096);
    out.pa = reinterpret_cast<double*>(pa);
    work = round_up(pa + 8 * static_cast<std::uintptr_t>(mb) * ukb, 128) + 256;
  }
  out.work = reinterpret_cast<double*>(work);
  if (nb != 0) out.pb = reinterpret_cast<double*>(round_up(work + 64 * ukb + 512, 4096));
  return out;
}

void qel_blas_def_dgemm_amd_freebufs(void* raw) { qel_serv_mm_free(raw); }

void qel_blas_def_dgemm_amd_scalec(Int m, Int n, double beta, double* c, Int ldc) {
  qel_blas_def_dgemm_scalec(m, n, beta, c, ldc);
}

void qel_blas_def_dgemm_amd_copya_n(Int m, Int k, const double* a, Int lda, double* dst, Int ld,
                                    double alpha) {
  if (m < 4 || k < 1) return;
  const Int kpad = round_up4(k), m4 = m & ~Int{3};
  const __m128d alpha2 = Sse3::splat(&alpha);
  // Every column starts on the 16-byte grid when a does and lda is even; then rows go in aligned
  // pairs, otherwise in halves. The values are the same either way.
  const bool aligned = reinterpret_cast<std::uintptr_t>(a) % 16 == 0 && lda % 2 == 0;
  const auto pair = [aligned](const double* p) {
    return aligned ? _mm_load_pd(p) : _mm_loadh_pd(_mm_load_sd(p), p + 1);
  };
  // Eight rows (two groups) per pass, a last group of four; four source columns per step of l.
  for (Int g = 0; g < m4; g += 8) {
    const Int groups = m4 - g >= 8 ? 2 : 1;
    double* const grp = dst + (g / 4) * ld;
    for (Int l = 0; l < kpad; l += 4) {
      for (Int c = 0; c < 4; ++c) {
        double* const step = grp + 4 * (l + c);
        if (l + c >= k) {
          for (Int h = 0; h < groups; ++h) {
            _mm_store_pd(step + h * ld, _mm_setzero_pd());
            _mm_store_pd(step + h * ld + 2, _mm_setzero_pd());
          }
          continue;
        }
        const double* const src = a + g + (l + c) * lda;
        _mm_prefetch(reinterpret_cast<const char*>(src) + 256, _MM_HINT_T1);
        for (Int h = 0; h < groups; ++h) {
          _mm_store_pd(step + h * ld, _mm_mul_pd(alpha2, pair(src + 4 * h)));
          _mm_store_pd(step + h * ld + 2, _mm_mul_pd(alpha2, pair(src + 4 * h + 2)));
        }
      }
    }
  }
}

void qel_blas_def_dgemm_amd_copya_t(Int m, Int k, const double* a, Int lda, double* dst, Int ld,
                                    double alpha) {
  if (m < 4 || k < 1) return;
  const Int kpad = round_up4(k);
  for (Int g = 0; g + 4 <= m; g += 4) {
    double* grp = dst + (g / 4) * ld;
    for (Int l = 0; l < k; ++l)
      for (Int r = 0; r < 4; ++r) grp[4 * l + r] = alpha * a[l + (g + r) * lda];
    for (Int e = 4 * k; e < 4 * kpad; ++e) grp[e] = 0.0;
  }
}

void qel_blas_def_dgemm_amd_copyb_n(Int k, Int n, const double* b, Int ldb, double* dst, Int ld) {
  pack_b(k, n, b, 1, ldb, dst, ld);
}

void qel_blas_def_dgemm_amd_copyb_t(Int k, Int n, const double* b, Int ldb, double* dst, Int ld) {
  pack_b(k, n, b, ldb, 1, dst, ld);
}

}  // namespace qel
