// The small multiply of CPU type 3: columns of C taken in pairs in the transposed-A forms.
#include "blas/kernels/common/gemm/small23.h"

#include "blas/kernels/common/gemm/kernel23.h"
#include "core/lanes.h"

namespace qel {

void qel_blas_sse42_dgemm_small(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                                Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  gemm23::dgemm_small<Sse3, true>(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

}  // namespace qel
