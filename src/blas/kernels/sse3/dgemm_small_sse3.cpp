// The type-1 multiply where blocking does not pay (m, n or k below 3) and the C-only steps when
// alpha is 0: plain loops, no packing, no work memory.
//
// The small multiply has the forms and orders of sums of the type 2 one, so it is the same
// template: with A not transposed, C is updated column by column after the beta step, four depth
// steps per pass over the column (the four factors alpha*op(B)(l, j) formed first, each element
// receiving its products in ascending l) and two rows per two-lane operation; with A transposed
// every element is a dot product, formed first and then combined with C, summed in two-wide lanes
// for a non-transposed B and k of 9 or more. Without depth only the beta step is done.
#include "blas/kernels/common/gemm/small23.h"

#include <emmintrin.h>

#include "blas/kernels/sse3/dgemm_sse3.h"
#include "core/lanes.h"

namespace qel {

void qel_blas_sse3_dgemm_small(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                               Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  gemm23::dgemm_small<Sse3, false>(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

namespace {

/// Walks the m rows of one column of C as both C-only steps do: the first m - m mod 4 rows, when
/// they are 12 or more and the column lies on an 8-byte boundary, in rounds of 8 elements as four
/// aligned pairs (a leading element alone when the column starts 8 bytes past a 16-byte
/// boundary); every other element alone. Each element is treated the same either way.
template <class One, class Pair>
[[gnu::always_inline]] inline void walk_column(Int m, double* c, One one, Pair pair) {
  const Int stretch = m - m % 4;
  Int i = 0;
  if (stretch >= 12 && aligned8(c)) {
    const Int lead = aligned16(c) ? 0 : 1;
    for (; i < lead; ++i) one(c + i);
    for (const Int end = lead + (stretch - lead) / 8 * 8; i < end; i += 8) {
      pair(c + i);
      pair(c + i + 2);
      pair(c + i + 4);
      pair(c + i + 6);
    }
  }
  for (; i < m; ++i) one(c + i);
}

}  // namespace

void qel_blas_sse3_dgemm_scalec(Int m, Int n, double beta, double* c, Int ldc) {
  const __m128d b = Sse3::splat(&beta);
  for (Int j = 0; j < n; ++j)
    walk_column(
        m, c + j * ldc, [&](double* p) { *p = beta * *p; },
        [&](double* p) { _mm_store_pd(p, _mm_mul_pd(b, _mm_load_pd(p))); });
}

void qel_blas_sse3_dgemm_zeroc(Int m, Int n, double* c, Int ldc) {
  const __m128d zero = _mm_setzero_pd();
  for (Int j = 0; j < n; ++j)
    walk_column(
        m, c + j * ldc, [](double* p) { *p = 0.0; }, [&](double* p) { _mm_store_pd(p, zero); });
}

}  // namespace qel
