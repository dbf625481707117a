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

#include "blas/kernels/sse3/dgemm_sse3.h"
#include "core/lanes.h"

namespace qel {

void qel_blas_sse3_dgemm_small(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                               Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  gemm23::dgemm_small<Sse3, false>(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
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
