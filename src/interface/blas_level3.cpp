// The Fortran-style level-3 BLAS entries: widen, check, call.
#include "interface/blas_level3.h"

#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/sym_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "blas/drivers/zgemm_omp.h"
#include "blas/drivers/zsym_omp.h"
#include "blas/drivers/ztrxm_omp.h"
#include "core/types.h"
#include "interface/argcheck.h"

namespace qel {

// Computes C from op(A) times op(B), scaled by alpha, plus beta times the old C.
void dgemm(const char* transa, const char* transb, const std::int32_t* m, const std::int32_t* n,
           const std::int32_t* k, const double* alpha, const double* a, const std::int32_t* lda,
           const double* b, const std::int32_t* ldb, const double* beta, double* c, const std::int32_t* ldc) {
  // The conversion keeps the sign, so a size of -1 reaches the checker as -1. The wide type also
  // leaves room for index products: a leading dimension of 50000 times 50000 columns is
  // 2500000000, past the 32-bit limit of 2147483647.
  const Int m64 = *m, n64 = *n, k64 = *k, lda64 = *lda, ldb64 = *ldb, ldc64 = *ldc;
  // The checker gets the raw letters because it has to judge them before parse_op turns them into
  // an operation. Returning here leaves C untouched and both scalars unread.
  if (qel_blas_argcheck_dgemm(*transa, *transb, m64, n64, k64, lda64, ldb64, ldc64)) return;
  // Alpha and beta are dereferenced whatever the sizes are, so they must be valid even when the
  // matrix is empty; level 1 differs in this.
  qel_blas_dgemm(parse_op(*transa), parse_op(*transb), m64, n64, k64, *alpha, a, lda64, b, ldb64, *beta, c,
                 ldc64);
}

// Same steps as dgemm, with complex scalars and its own checker, so an error is reported under its
// own name.
void zgemm(const char* transa, const char* transb, const std::int32_t* m, const std::int32_t* n,
           const std::int32_t* k, const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda,
           const zcomplex* b, const std::int32_t* ldb, const zcomplex* beta, zcomplex* c,
           const std::int32_t* ldc) {
  const Int m64 = *m, n64 = *n, k64 = *k, lda64 = *lda, ldb64 = *ldb, ldc64 = *ldc;
  if (qel_blas_argcheck_zgemm(*transa, *transb, m64, n64, k64, lda64, ldb64, ldc64)) return;
  qel_blas_zgemm(parse_op(*transa), parse_op(*transb), m64, n64, k64, *alpha, a, lda64, b, ldb64, *beta, c,
                 ldc64);
}

namespace {

/// The triangular entries' common body: widen, check under the routine's name, call `run`.
template <class T, class Check, class Run>
void trxm_entry(Check check, Run run, const char* side, const char* uplo, const char* transa,
                const char* diag, const std::int32_t* m, const std::int32_t* n, const T* alpha, const T* a,
                const std::int32_t* lda, T* b, const std::int32_t* ldb) {
  // The order of the triangular matrix is not an argument: it follows from the side, m on the left
  // and n on the right. That is why the checker below needs the side together with both sizes.
  const Int m64 = *m, n64 = *n, lda64 = *lda, ldb64 = *ldb;
  // The check must come before the four parse calls, so that they run on letters the checker did
  // not report.
  if (check(*side, *uplo, *transa, *diag, m64, n64, lda64, ldb64)) return;
  // The result replaces b; there is no separate output matrix.
  run(parse_side(*side), parse_uplo(*uplo), parse_op(*transa), parse_diag(*diag), m64, n64, *alpha, a, lda64,
      b, ldb64);
}

}  // namespace

// T is deduced from alpha, a and b together, so mixing real and complex operands fails to compile.
// The checker and the solver must be passed as a matching pair.
void dtrsm(const char* side, const char* uplo, const char* transa, const char* diag, const std::int32_t* m,
           const std::int32_t* n, const double* alpha, const double* a, const std::int32_t* lda, double* b,
           const std::int32_t* ldb) {
  trxm_entry(qel_blas_argcheck_dtrsm, qel_blas_dtrsm, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

// Differs from dtrsm only in the pair of functions passed: this one multiplies by the triangle
// where that one solves with it.
void dtrmm(const char* side, const char* uplo, const char* transa, const char* diag, const std::int32_t* m,
           const std::int32_t* n, const double* alpha, const double* a, const std::int32_t* lda, double* b,
           const std::int32_t* ldb) {
  trxm_entry(qel_blas_argcheck_dtrmm, qel_blas_dtrmm, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

// There is no inner size k. The symmetric matrix is square, of order m when it stands on the left
// and n when it stands on the right.
void dsymm(const char* side, const char* uplo, const std::int32_t* m, const std::int32_t* n,
           const double* alpha, const double* a, const std::int32_t* lda, const double* b,
           const std::int32_t* ldb, const double* beta, double* c, const std::int32_t* ldc) {
  const Int m64 = *m, n64 = *n, lda64 = *lda, ldb64 = *ldb, ldc64 = *ldc;
  // Both sizes go in along with the side because the smallest valid lda depends on which of them
  // is the order of A.
  if (qel_blas_argcheck_dsymm(*side, *uplo, m64, n64, lda64, ldb64, ldc64)) return;
  qel_blas_dsymm(parse_side(*side), parse_uplo(*uplo), m64, n64, *alpha, a, lda64, b, ldb64, *beta, c, ldc64);
}

// Here n is the order of C and k the other dimension of A, so the sizes are not rows and columns
// as in dgemm.
void dsyrk(const char* uplo, const char* trans, const std::int32_t* n, const std::int32_t* k,
           const double* alpha, const double* a, const std::int32_t* lda, const double* beta, double* c,
           const std::int32_t* ldc) {
  const Int n64 = *n, k64 = *k, lda64 = *lda, ldc64 = *ldc;
  // The least lda depends on the transpose letter: with n = 3 and k = 5, A has 3 rows untransposed
  // and 5 rows transposed.
  if (qel_blas_argcheck_dsyrk(*uplo, *trans, n64, k64, lda64, ldc64)) return;
  qel_blas_dsyrk(parse_uplo(*uplo), parse_op(*trans), n64, k64, *alpha, a, lda64, *beta, c, ldc64);
}

// A and B share one transpose letter and one shape, but each has its own leading dimension to
// check.
void dsyr2k(const char* uplo, const char* trans, const std::int32_t* n, const std::int32_t* k,
            const double* alpha, const double* a, const std::int32_t* lda, const double* b,
            const std::int32_t* ldb, const double* beta, double* c, const std::int32_t* ldc) {
  const Int n64 = *n, k64 = *k, lda64 = *lda, ldb64 = *ldb, ldc64 = *ldc;
  if (qel_blas_argcheck_dsyr2k(*uplo, *trans, n64, k64, lda64, ldb64, ldc64)) return;
  qel_blas_dsyr2k(parse_uplo(*uplo), parse_op(*trans), n64, k64, *alpha, a, lda64, b, ldb64, *beta, c, ldc64);
}

// The complex instance of the shared triangular body; T becomes zcomplex.
void ztrsm(const char* side, const char* uplo, const char* transa, const char* diag, const std::int32_t* m,
           const std::int32_t* n, const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda,
           zcomplex* b, const std::int32_t* ldb) {
  trxm_entry(qel_blas_argcheck_ztrsm, qel_blas_ztrsm, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

void ztrmm(const char* side, const char* uplo, const char* transa, const char* diag, const std::int32_t* m,
           const std::int32_t* n, const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda,
           zcomplex* b, const std::int32_t* ldb) {
  trxm_entry(qel_blas_argcheck_ztrmm, qel_blas_ztrmm, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

// Takes the same argument list as zsymm. The pair of functions called is what makes A Hermitian
// here, with mirrored elements conjugated, and plainly symmetric there.
void zhemm(const char* side, const char* uplo, const std::int32_t* m, const std::int32_t* n,
           const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda, const zcomplex* b,
           const std::int32_t* ldb, const zcomplex* beta, zcomplex* c, const std::int32_t* ldc) {
  const Int m64 = *m, n64 = *n, lda64 = *lda, ldb64 = *ldb, ldc64 = *ldc;
  if (qel_blas_argcheck_zhemm(*side, *uplo, m64, n64, lda64, ldb64, ldc64)) return;
  qel_blas_zhemm(parse_side(*side), parse_uplo(*uplo), m64, n64, *alpha, a, lda64, b, ldb64, *beta, c, ldc64);
}

void zsymm(const char* side, const char* uplo, const std::int32_t* m, const std::int32_t* n,
           const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda, const zcomplex* b,
           const std::int32_t* ldb, const zcomplex* beta, zcomplex* c, const std::int32_t* ldc) {
  const Int m64 = *m, n64 = *n, lda64 = *lda, ldb64 = *ldb, ldc64 = *ldc;
  if (qel_blas_argcheck_zsymm(*side, *uplo, m64, n64, lda64, ldb64, ldc64)) return;
  qel_blas_zsymm(parse_side(*side), parse_uplo(*uplo), m64, n64, *alpha, a, lda64, b, ldb64, *beta, c, ldc64);
}

// Both scalars are real. A complex factor could give the diagonal of C an imaginary part, and C
// would no longer be Hermitian.
void zherk(const char* uplo, const char* trans, const std::int32_t* n, const std::int32_t* k,
           const double* alpha, const zcomplex* a, const std::int32_t* lda, const double* beta, zcomplex* c,
           const std::int32_t* ldc) {
  const Int n64 = *n, k64 = *k, lda64 = *lda, ldc64 = *ldc;
  if (qel_blas_argcheck_zherk(*uplo, *trans, n64, k64, lda64, ldc64)) return;
  qel_blas_zherk(parse_uplo(*uplo), parse_op(*trans), n64, k64, *alpha, a, lda64, *beta, c, ldc64);
}

// Nothing is conjugated in a symmetric update, so both scalars may be complex, unlike in zherk.
void zsyrk(const char* uplo, const char* trans, const std::int32_t* n, const std::int32_t* k,
           const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda, const zcomplex* beta,
           zcomplex* c, const std::int32_t* ldc) {
  const Int n64 = *n, k64 = *k, lda64 = *lda, ldc64 = *ldc;
  if (qel_blas_argcheck_zsyrk(*uplo, *trans, n64, k64, lda64, ldc64)) return;
  qel_blas_zsyrk(parse_uplo(*uplo), parse_op(*trans), n64, k64, *alpha, a, lda64, *beta, c, ldc64);
}

// Alpha is complex but beta is real: the second product uses the conjugate of alpha, which keeps
// the sum Hermitian, while a complex beta would spoil the old C.
void zher2k(const char* uplo, const char* trans, const std::int32_t* n, const std::int32_t* k,
            const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda, const zcomplex* b,
            const std::int32_t* ldb, const double* beta, zcomplex* c, const std::int32_t* ldc) {
  const Int n64 = *n, k64 = *k, lda64 = *lda, ldb64 = *ldb, ldc64 = *ldc;
  if (qel_blas_argcheck_zher2k(*uplo, *trans, n64, k64, lda64, ldb64, ldc64)) return;
  qel_blas_zher2k(parse_uplo(*uplo), parse_op(*trans), n64, k64, *alpha, a, lda64, b, ldb64, *beta, c, ldc64);
}

// Both products use the same alpha without conjugation, and beta is complex too.
void zsyr2k(const char* uplo, const char* trans, const std::int32_t* n, const std::int32_t* k,
            const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda, const zcomplex* b,
            const std::int32_t* ldb, const zcomplex* beta, zcomplex* c, const std::int32_t* ldc) {
  // Both leading dimensions are widened separately, since A and B may sit in differently padded
  // arrays.
  const Int n64 = *n, k64 = *k, lda64 = *lda, ldb64 = *ldb, ldc64 = *ldc;
  if (qel_blas_argcheck_zsyr2k(*uplo, *trans, n64, k64, lda64, ldb64, ldc64)) return;
  qel_blas_zsyr2k(parse_uplo(*uplo), parse_op(*trans), n64, k64, *alpha, a, lda64, b, ldb64, *beta, c, ldc64);
}

}  // namespace qel
