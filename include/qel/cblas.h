/* The CBLAS interface of the library: level 1, 2 and 3 BLAS in double real (d) and double
 * complex (z). Plain C.
 *
 * Sizes, increments and leading dimensions are 32-bit ints; complex scalars and arrays are passed
 * as pointers to pairs of doubles (real part first). A bad argument prints
 * "QEL ERROR: Parameter N was incorrect on entry to cblas_xxx" on standard output and the call
 * returns without computing. */
#ifndef QEL_CBLAS_H
#define QEL_CBLAS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum CBLAS_LAYOUT { CblasRowMajor = 101, CblasColMajor = 102 };
enum CBLAS_TRANSPOSE { CblasNoTrans = 111, CblasTrans = 112, CblasConjTrans = 113 };
enum CBLAS_UPLO { CblasUpper = 121, CblasLower = 122 };
enum CBLAS_DIAG { CblasNonUnit = 131, CblasUnit = 132 };
enum CBLAS_SIDE { CblasLeft = 141, CblasRight = 142 };

typedef enum CBLAS_LAYOUT cblas_layout;
typedef enum CBLAS_TRANSPOSE cblas_transpose;
typedef enum CBLAS_UPLO cblas_uplo;
typedef enum CBLAS_DIAG cblas_diag;
typedef enum CBLAS_SIDE cblas_side;

/* Level 1 */

/* Level 2 */

/* Level 3 */

/* C := alpha*op(A)*op(B) + beta*C, op(A) M x K, op(B) K x N, C M x N, each op(X) being X,
 * its transpose or (for real data the same) its conjugate transpose. K = 0 or alpha = 0 only
 * scales C; beta = 0 sets C to zero without reading it. Reports TransA 2, TransB 3, M 4, N 5,
 * K 6, then lda 9, ldb 11, ldc 14 against the layout, then a layout that is neither 1. */
void cblas_dgemm(cblas_layout layout, cblas_transpose TransA, cblas_transpose TransB, int M, int N, int K,
                 double alpha, const double* A, int lda, const double* B, int ldb, double beta, double* C,
                 int ldc);

/* Solves op(A)*X = alpha*B (Side CblasLeft, A M x M) or X*op(A) = alpha*B (CblasRight, A N x N)
 * for the M x N matrix X, which overwrites B; A is triangular in its Uplo triangle, with a unit
 * diagonal (not read) for CblasUnit. alpha = 0 sets B to zero without reading A. Reports Side 2,
 * Uplo 3, TransA 4, Diag 5, M 6, N 7, then a layout that is neither 1, then lda 10, ldb 12. */
void cblas_dtrsm(cblas_layout layout, cblas_side Side, cblas_uplo Uplo, cblas_transpose TransA,
                 cblas_diag Diag, int M, int N, double alpha, const double* A, int lda, double* B, int ldb);
/* B := alpha*op(A)*B (CblasLeft) or alpha*B*op(A) (CblasRight), A triangular as for cblas_dtrsm;
 * the same reports. */
void cblas_dtrmm(cblas_layout layout, cblas_side Side, cblas_uplo Uplo, cblas_transpose TransA,
                 cblas_diag Diag, int M, int N, double alpha, const double* A, int lda, double* B, int ldb);

/* C := alpha*A*B + beta*C (Side CblasLeft, A M x M) or alpha*B*A + beta*C (CblasRight, A N x N),
 * A symmetric and read from its Uplo triangle only, B and C M x N. alpha = 0 only scales C;
 * beta = 0 sets C without reading it. Reports Side 2, Uplo 3, M 4, N 5, then a layout that is
 * neither 1, then lda 8, ldb 10, ldc 13. */
void cblas_dsymm(cblas_layout layout, cblas_side Side, cblas_uplo Uplo, int M, int N, double alpha,
                 const double* A, int lda, const double* B, int ldb, double beta, double* C, int ldc);
/* The Uplo triangle of the N x N matrix C := alpha*A*A' + beta*C (CblasNoTrans, A N x K) or
 * alpha*A'*A + beta*C (otherwise, A K x N); the other triangle is not touched. Reports Uplo 2,
 * Trans 3, N 4, K 5, then a layout that is neither 1, then lda 8, ldc 11. */
void cblas_dsyrk(cblas_layout layout, cblas_uplo Uplo, cblas_transpose Trans, int N, int K, double alpha,
                 const double* A, int lda, double beta, double* C, int ldc);
/* The Uplo triangle of C := alpha*(A*B' + B*A') + beta*C (CblasNoTrans, A and B N x K) or
 * alpha*(A'*B + B'*A) + beta*C (otherwise, K x N). Reports Uplo 2, Trans 3, N 4, K 5, then a
 * layout that is neither 1, then lda 8, ldb 10, ldc 13. */
void cblas_dsyr2k(cblas_layout layout, cblas_uplo Uplo, cblas_transpose Trans, int N, int K, double alpha,
                  const double* A, int lda, const double* B, int ldb, double beta, double* C, int ldc);

#ifdef __cplusplus
}
#endif

#endif
