// The Fortran-style level-3 BLAS entries: widen, check, call.
#include "interface/blas_level3.h"

#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/zgemm_omp.h"
#include "core/types.h"
#include "interface/argcheck.h"

namespace qel {

void dgemm(const char* transa, const char* transb, const std::int32_t* m, const std::int32_t* n,
           const std::int32_t* k, const double* alpha, const double* a, const std::int32_t* lda,
           const double* b, const std::int32_t* ldb, const double* beta, double* c, const std::int32_t* ldc) {
  const Int m64 = *m, n64 = *n, k64 = *k, lda64 = *lda, ldb64 = *ldb, ldc64 = *ldc;
  if (qel_blas_argcheck_dgemm(*transa, *transb, m64, n64, k64, lda64, ldb64, ldc64)) return;
  qel_blas_dgemm(parse_op(*transa), parse_op(*transb), m64, n64, k64, *alpha, a, lda64, b, ldb64, *beta, c,
                 ldc64);
}

void zgemm(const char* transa, const char* transb, const std::int32_t* m, const std::int32_t* n,
           const std::int32_t* k, const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda,
           const zcomplex* b, const std::int32_t* ldb, const zcomplex* beta, zcomplex* c,
           const std::int32_t* ldc) {
  const Int m64 = *m, n64 = *n, k64 = *k, lda64 = *lda, ldb64 = *ldb, ldc64 = *ldc;
  if (qel_blas_argcheck_zgemm(*transa, *transb, m64, n64, k64, lda64, ldb64, ldc64)) return;
  qel_blas_zgemm(parse_op(*transa), parse_op(*transb), m64, n64, k64, *alpha, a, lda64, b, ldb64, *beta, c,
                 ldc64);
}

}  // namespace qel
