// The rank-k update of the Cholesky family, by element type.
#pragma once

#include "blas/drivers/sym_omp.h"
#include "blas/drivers/zsym_omp.h"
#include "lapack/linear/blas3_calls.h"

namespace qel::lin {

/// The rank-k update of one triangle (Hermitian in the complex case, with real scalars).
inline void herk(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda, double beta,
                 double* c, Int ldc) {
  qel_blas_dsyrk(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

inline void herk(Uplo uplo, Op trans, Int n, Int k, double alpha, const zcomplex* a, Int lda, double beta,
                 zcomplex* c, Int ldc) {
  qel_blas_zherk(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

}  // namespace qel::lin
