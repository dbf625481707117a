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

/* Level 2
 *
 * Matrices are in the layout the first argument names, with a leading dimension lda of at least
 * max(1, the length of a row (row-major) or of a column (column-major)). Vectors are given by a
 * pointer and an increment, which must not be 0; a negative increment walks the vector from its far
 * end. Symmetric and triangular matrices are read (and updated) in the triangle Uplo names only;
 * the other triangle is never touched. A bad code, a negative size, a too small lda or a zero
 * increment is reported by its position in the argument list (the layout is 1) and nothing is
 * computed. */

/* Y := alpha*op(A)*X + beta*Y, op(A) = A (CblasNoTrans) or A^T (CblasTrans, CblasConjTrans), A of M
 * rows and N columns. M or N = 0 leaves Y alone; beta = 0 sets Y to zero without reading it. */
void cblas_dgemv(const enum CBLAS_LAYOUT layout, const enum CBLAS_TRANSPOSE TransA, const int M, const int N,
                 const double alpha, const double* A, const int lda, const double* X, const int incX,
                 const double beta, double* Y, const int incY);
/* Y := alpha*A*X + beta*Y, A symmetric of order N. */
void cblas_dsymv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N, const double alpha,
                 const double* A, const int lda, const double* X, const int incX, const double beta,
                 double* Y, const int incY);
/* A := alpha*X*X^T + A on one triangle; a column whose element of X is zero is left as it is. */
void cblas_dsyr(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N, const double alpha,
                const double* X, const int incX, double* A, const int lda);
/* A := alpha*X*Y^T + alpha*Y*X^T + A on one triangle; a column where both X and Y are zero is left
 * as it is. */
void cblas_dsyr2(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N, const double alpha,
                 const double* X, const int incX, const double* Y, const int incY, double* A, const int lda);
/* X := op(A)*X, A triangular of order N; with CblasUnit the diagonal is taken as ones and not read. */
void cblas_dtrmv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo,
                 const enum CBLAS_TRANSPOSE TransA, const enum CBLAS_DIAG Diag, const int N, const double* A,
                 const int lda, double* X, const int incX);
/* Solves op(A)*X = B in place (B given in X), A triangular of order N. No test for singularity is
 * made: a zero diagonal element gives infinities or NaNs. */
void cblas_dtrsv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo,
                 const enum CBLAS_TRANSPOSE TransA, const enum CBLAS_DIAG Diag, const int N, const double* A,
                 const int lda, double* X, const int incX);

/* Level 3 */

#ifdef __cplusplus
}
#endif

#endif
