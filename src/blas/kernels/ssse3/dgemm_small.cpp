// The small multiply of CPU type 2 (with and without SSE4.1): every column of C taken alone.
#include "blas/kernels/common/gemm/small23.h"

#include "blas/kernels/common/gemm/kernel23.h"
#include "core/lanes.h"

namespace qel {

void qel_blas_ssse3_dgemm_small(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                                Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  gemm23::dgemm_small<Sse3, false>(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

}  // namespace qel
