// The type-1 multiply where blocking does not pay (m, n or k below 3) and the C-only steps when
// alpha is 0: plain loops, no packing, no work memory.
//
// With A not transposed, C is updated column by column in ascending depth (the column update form):
// C(i, j) := C(i, j) + (alpha*op(B)(l, j))*A(i, l) for l = 0, 1, ... after the beta step. With A
// transposed every element is a dot product, formed first and then combined with C; for a
// non-transposed B and k of 9 or more the dot product is summed in two-wide lanes as below.
#include <emmintrin.h>

#include <cstdint>

#include "blas/kernels/sse3/dgemm_sse3.h"
#include "core/lanes.h"

namespace qel {
namespace {

/// C(:, j) := beta*C(:, j); beta 0 stores +0.0 without reading, beta 1 leaves the column.
void beta_column(Int m, double beta, double* c) {
  if (beta == 0.0) {
    for (Int i = 0; i < m; ++i) c[i] = 0.0;
  } else if (!(beta == 1.0)) {
    for (Int i = 0; i < m; ++i) c[i] = beta * c[i];
  }
}

/// The sum over l < k of A(l, i)*B(l, j), with a = A(0, i) and b = B(0, j) both contiguous in l.
/// Short sums, or a B column not on an 8-byte boundary, go one product at a time. Otherwise the
/// steps from p (1 when b is 8 bytes past a 16-byte boundary, the product of step 0 then starting
/// lane 0) go in rounds of 8 as four two-wide pairs P0..P3. With `split` the pairs alternate
/// between two accumulators X (P0, P2) and Y (P1, P3), summed (X0 + Y0) + (X1 + Y1); otherwise one
/// accumulator takes all four, summed lane 0 + lane 1. The last (k - p) mod 8 steps follow singly.
double dot_tn(Int k, const double* a, const double* b, bool split) {
  const auto address = reinterpret_cast<std::uintptr_t>(b);
  double sum = 0.0;
  if (k < 9 || address % 8 != 0) {
    for (Int l = 0; l < k; ++l) sum += a[l] * b[l];
    return sum;
  }
  const Int p = address % 16 == 8 ? 1 : 0;
  __m128d x = _mm_set_pd(0.0, p == 1 ? a[0] * b[0] : 0.0), y = _mm_setzero_pd();
  const Int rounds = (k - p) / 8;
  for (Int r = 0; r < rounds; ++r) {
    const Int l = p + 8 * r;
    for (int q = 0; q < 4; ++q) {
      const __m128d prod = _mm_mul_pd(_mm_loadu_pd(a + l + 2 * q), _mm_loadu_pd(b + l + 2 * q));
      if (split && q % 2 == 1) {
        y = _mm_add_pd(y, prod);
      } else {
        x = _mm_add_pd(x, prod);
      }
    }
  }
  const __m128d both = split ? _mm_add_pd(x, y) : x;
  sum = _mm_cvtsd_f64(Sse3::hadd(both, both));
  for (Int l = p + 8 * rounds; l < k; ++l) sum += a[l] * b[l];
  return sum;
}

void combine(double* c, double beta, double alpha, double temp) {
  *c = beta == 0.0 ? alpha * temp : beta * *c + alpha * temp;
}

}  // namespace

void qel_blas_sse3_dgemm_small(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                               Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  if (m < 1 || n < 1) return;
  const bool bn = transb == Op::NoTrans;
  if (transa == Op::NoTrans || k < 1) {
    // Column update form; with k < 1 only the beta step.
    for (Int j = 0; j < n; ++j) {
      double* cj = c + j * ldc;
      beta_column(m, beta, cj);
      if (transa != Op::NoTrans) continue;
      for (Int l = 0; l < k; ++l) {
        const double t = alpha * (bn ? b[l + j * ldb] : b[j + l * ldb]);
        const double* al = a + l * lda;
        for (Int i = 0; i < m; ++i) cj[i] = cj[i] + t * al[i];
      }
    }
    return;
  }
  for (Int j = 0; j < n; ++j) {
    double* cj = c + j * ldc;
    if (bn) {
      // Four rows at a time; the fourth row of a group and the single rows split their pairs.
      const Int grouped = m - m % 4;
      for (Int i = 0; i < m; ++i) {
        const bool split = i >= grouped || i % 4 == 3;
        combine(cj + i, beta, alpha, dot_tn(k, a + i * lda, b + j * ldb, split));
      }
    } else {
      for (Int i = 0; i < m; ++i) {
        double temp = 0.0;
        for (Int l = 0; l < k; ++l) temp += a[l + i * lda] * b[j + l * ldb];
        combine(cj + i, beta, alpha, temp);
      }
    }
  }
}

void qel_blas_sse3_dgemm_scalec(Int m, Int n, double beta, double* c, Int ldc) {
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) c[i + j * ldc] = beta * c[i + j * ldc];
}

void qel_blas_sse3_dgemm_zeroc(Int m, Int n, double* c, Int ldc) {
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) c[i + j * ldc] = 0.0;
}

}  // namespace qel
