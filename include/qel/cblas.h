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

/* Level 1
 *
 * Vectors are given by a pointer, a count N and an increment; a negative increment walks the
 * vector from its far end (element 0 at X + (N-1)*|incX|), an increment of 0 uses the first
 * element every time. Nothing is checked: N < 1 does nothing and gives 0. Complex vectors and
 * scalars are pointers to pairs of doubles. */

/* The sum of |X[i]|. */
double cblas_dasum(const int N, const double* X, const int incX);
/* The sum of |re| + |im| over the elements of a complex vector. */
double cblas_dzasum(const int N, const void* X, const int incX);
/* The Euclidean norm, by a scaled sum of squares (no overflow on the way); the stride is |incX|. */
double cblas_dnrm2(const int N, const double* X, const int incX);
/* The Euclidean norm of a complex vector, over its 2N parts; the stride is |incX|. */
double cblas_dznrm2(const int N, const void* X, const int incX);
/* The dot product X^T Y. */
double cblas_ddot(const int N, const double* X, const int incX, const double* Y, const int incY);
/* *dotu = the sum of X[i]*Y[i] (no conjugation). */
void cblas_zdotu_sub(const int N, const void* X, const int incX, const void* Y, const int incY, void* dotu);
/* *dotc = the sum of conj(X[i])*Y[i]. */
void cblas_zdotc_sub(const int N, const void* X, const int incX, const void* Y, const int incY, void* dotc);
/* Y := X. */
void cblas_dcopy(const int N, const double* X, const int incX, double* Y, const int incY);
void cblas_zcopy(const int N, const void* X, const int incX, void* Y, const int incY);
/* Exchanges X and Y. */
void cblas_dswap(const int N, double* X, const int incX, double* Y, const int incY);
void cblas_zswap(const int N, void* X, const int incX, void* Y, const int incY);
/* Y := alpha*X + Y; nothing happens for alpha = 0. */
void cblas_daxpy(const int N, const double alpha, const double* X, const int incX, double* Y, const int incY);
void cblas_zaxpy(const int N, const void* alpha, const void* X, const int incX, void* Y, const int incY);
/* X := alpha*X; every element is multiplied, also for alpha = 0. */
void cblas_dscal(const int N, const double alpha, double* X, const int incX);
void cblas_zscal(const int N, const void* alpha, void* X, const int incX);
/* Applies the plane rotation (c, s): X := c*X + s*Y, Y := c*Y - s*X. */
void cblas_drot(const int N, double* X, const int incX, double* Y, const int incY, const double c,
                const double s);
/* Applies the modified rotation of P = (flag, h11, h21, h12, h22) to X and Y. */
void cblas_drotm(const int N, double* X, const int incX, double* Y, const int incY, const double* P);
/* Constructs the rotation that zeroes b: c and s, then *a := r and *b := z. */
void cblas_drotg(double* a, double* b, double* c, double* s);
/* Constructs the modified rotation for the weighted pair (d1, d2, b1, b2): updates d1, d2 and b1,
 * writes P. */
void cblas_drotmg(double* d1, double* d2, double* b1, const double b2, double* P);
/* The 0-based position of the first element of largest (smallest) |X[i]|; 0 when N < 1 or
 * incX < 1. A NaN element is always taken, and so is the element after it. */
size_t cblas_idamax(const int N, const double* X, const int incX);
size_t cblas_idamin(const int N, const double* X, const int incX);
/* As cblas_idamax for complex vectors, by |re| + |im|. */
size_t cblas_izamax(const int N, const void* X, const int incX);
size_t cblas_izamin(const int N, const void* X, const int incX);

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
/* A := alpha*X*Y^T + A, A of M rows and N columns; in column-major a column whose element of Y is
 * zero is left as it is, in row-major a row whose element of X is zero. */
void cblas_dger(const enum CBLAS_LAYOUT layout, const int M, const int N, const double alpha, const double* X,
                const int incX, const double* Y, const int incY, double* A, const int lda);
/* Y := alpha*A*X + beta*Y, A symmetric of order N. */
void cblas_dsymv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N, const double alpha,
                 const double* A, const int lda, const double* X, const int incX, const double beta,
                 double* Y, const int incY);
/* A := alpha*X*X^T + A on one triangle; a column (in row-major a row) whose element of X is zero is
 * left as it is. */
void cblas_dsyr(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N, const double alpha,
                const double* X, const int incX, double* A, const int lda);
/* A := alpha*X*Y^T + alpha*Y*X^T + A on one triangle; a column (in row-major a row) where both X
 * and Y are zero is left as it is. */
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

/* The complex matrix-vector functions. Complex scalars, vectors and matrices are pointers to pairs
 * of doubles (real part first). Hermitian matrices are read (and updated) in the triangle Uplo
 * names only, and the imaginary parts of their diagonal are never read. Row-major requests that
 * need a conjugated matrix conjugate the vectors instead: an input vector is copied conjugated
 * (X of cblas_zgemv with CblasConjTrans, of cblas_zhemv and of cblas_zher, Y of cblas_zgerc, both
 * of cblas_zher2; each copy is freed before the return), and Y of cblas_zgemv with CblasConjTrans
 * and of cblas_zhemv is conjugated in place during the call and back after it, so an imaginary
 * part of -0.0 in Y may come back as +0.0. The arguments are checked first, so a reported call
 * changes nothing. When a copy cannot be allocated, "QEL INTERNAL ERROR: Not enough work memory
 * in function cblas_zxxx" is printed and nothing is changed. */

/* Y := alpha*op(A)*X + beta*Y, op(A) = A, A^T or A^H, A of M rows and N columns. M or N = 0
 * leaves Y alone; beta = 0 sets Y to zero without reading it. Column-major calls report TransA 2,
 * M 3, N 4, lda 7, incX 9, incY 12; row-major calls check the sizes, lda and increments before
 * TransA. */
void cblas_zgemv(const enum CBLAS_LAYOUT layout, const enum CBLAS_TRANSPOSE TransA, const int M, const int N,
                 const void* alpha, const void* A, const int lda, const void* X, const int incX,
                 const void* beta, void* Y, const int incY);
/* A := alpha*X*Y^T + A, A of M rows and N columns; in column-major a column whose element of Y is
 * zero is left as it is, in row-major a row whose element of X is zero. Reports M 2, N 3, lda 10,
 * incX 6, incY 8. */
void cblas_zgeru(const enum CBLAS_LAYOUT layout, const int M, const int N, const void* alpha, const void* X,
                 const int incX, const void* Y, const int incY, void* A, const int lda);
/* A := alpha*X*Y^H + A, as cblas_zgeru. */
void cblas_zgerc(const enum CBLAS_LAYOUT layout, const int M, const int N, const void* alpha, const void* X,
                 const int incX, const void* Y, const int incY, void* A, const int lda);
/* Y := alpha*A*X + beta*Y, A Hermitian of order N. Reports Uplo 2, N 3, lda 6, incX 8, incY 11. */
void cblas_zhemv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N, const void* alpha,
                 const void* A, const int lda, const void* X, const int incX, const void* beta, void* Y,
                 const int incY);
/* A := alpha*X*X^H + A with a real alpha, A Hermitian of order N; once alpha is not zero every
 * diagonal element leaves with imaginary part +0.0. Apart from that, a column (in row-major a row)
 * whose element of X is zero is left as it is. Reports Uplo 2, N 3, lda 8, incX 6. */
void cblas_zher(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N, const double alpha,
                const void* X, const int incX, void* A, const int lda);
/* A := alpha*X*Y^H + conj(alpha)*Y*X^H + A, A Hermitian of order N, with the diagonal rule of
 * cblas_zher; apart from that, a column (in row-major a row) where both X and Y are zero is left as
 * it is. Reports Uplo 2, N 3, lda 10, incX 6, incY 8. */
void cblas_zher2(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N, const void* alpha,
                 const void* X, const int incX, const void* Y, const int incY, void* A, const int lda);
/* X := op(A)*X, op(A) = A, A^T or A^H, A triangular of order N; with CblasUnit the diagonal is
 * taken as ones and not read. Reports Uplo 2, TransA 3, Diag 4, N 5, lda 7, incX 9, before
 * anything is touched. A row-major CblasConjTrans call conjugates X in place during the call and
 * back after it, so an imaginary part of -0.0 in X may come back as +0.0. */
void cblas_ztrmv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo,
                 const enum CBLAS_TRANSPOSE TransA, const enum CBLAS_DIAG Diag, const int N, const void* A,
                 const int lda, void* X, const int incX);
/* Solves op(A)*X = B in place (B given in X), A triangular of order N, with the checks and the
 * row-major conjugation of cblas_ztrmv. No test for singularity is made: a zero diagonal element
 * gives NaNs. */
void cblas_ztrsv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo,
                 const enum CBLAS_TRANSPOSE TransA, const enum CBLAS_DIAG Diag, const int N, const void* A,
                 const int lda, void* X, const int incX);

/* Level 3 */

/* C := alpha*op(A)*op(B) + beta*C, op(A) M x K, op(B) K x N, C M x N, each op(X) being X,
 * its transpose or (for real data the same) its conjugate transpose. K = 0 or alpha = 0 only
 * scales C; beta = 0 sets C to zero without reading it. Reports TransA 2, TransB 3, M 4, N 5,
 * K 6, then a layout that is neither 1, then lda 9, ldb 11, ldc 14 against that layout. */
void cblas_dgemm(cblas_layout layout, cblas_transpose TransA, cblas_transpose TransB, int M, int N, int K,
                 double alpha, const double* A, int lda, const double* B, int ldb, double beta, double* C,
                 int ldc);
/* The complex twin of cblas_dgemm: alpha and beta point at complex values (real part first),
 * CblasConjTrans conjugates its operand. The same checks, reported as "cblas_zgemm". */
void cblas_zgemm(cblas_layout layout, cblas_transpose TransA, cblas_transpose TransB, int M, int N, int K,
                 const void* alpha, const void* A, int lda, const void* B, int ldb, const void* beta, void* C,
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

/* The complex twin of cblas_dtrsm: alpha points at a complex value (real part first) and
 * CblasConjTrans solves with the conjugate transpose of A. The same checks, reported as
 * "cblas_ztrsm". A zero on a non-unit diagonal is not detected: it gives NaN. */
void cblas_ztrsm(cblas_layout layout, cblas_side Side, cblas_uplo Uplo, cblas_transpose TransA,
                 cblas_diag Diag, int M, int N, const void* alpha, const void* A, int lda, void* B, int ldb);
/* The complex twin of cblas_dtrmm: B := alpha*op(A)*B or alpha*B*op(A), op(A) = A, A^T or A^H.
 * The same checks, reported as "cblas_ztrmm". */
void cblas_ztrmm(cblas_layout layout, cblas_side Side, cblas_uplo Uplo, cblas_transpose TransA,
                 cblas_diag Diag, int M, int N, const void* alpha, const void* A, int lda, void* B, int ldb);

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

/* C := alpha*A*B + beta*C (Side CblasLeft, A M x M) or alpha*B*A + beta*C (CblasRight, A N x N),
 * A complex symmetric (A = A^T, not conjugated) and read from its Uplo triangle only, B and C
 * M x N; alpha and beta point to complex numbers. alpha = 0 only scales C; beta = 0 sets C
 * without reading it. Reports Side 2, Uplo 3, M 4, N 5, then a layout that is neither 1, then
 * lda 8, ldb 10, ldc 13. */
void cblas_zsymm(cblas_layout layout, cblas_side Side, cblas_uplo Uplo, int M, int N, const void* alpha,
                 const void* A, int lda, const void* B, int ldb, const void* beta, void* C, int ldc);
/* The same with A Hermitian: the imaginary parts of its diagonal are not read. */
void cblas_zhemm(cblas_layout layout, cblas_side Side, cblas_uplo Uplo, int M, int N, const void* alpha,
                 const void* A, int lda, const void* B, int ldb, const void* beta, void* C, int ldc);
/* The Uplo triangle of the N x N matrix C := alpha*A*A^T + beta*C (CblasNoTrans, A N x K) or
 * alpha*A^T*A + beta*C (CblasTrans, A K x N), alpha and beta complex; the other triangle is not
 * touched. CblasConjTrans is refused. Reports Uplo 2, Trans 3, N 4, K 5, then a layout that is
 * neither 1, then lda 8, ldc 11. */
void cblas_zsyrk(cblas_layout layout, cblas_uplo Uplo, cblas_transpose Trans, int N, int K, const void* alpha,
                 const void* A, int lda, const void* beta, void* C, int ldc);
/* The Uplo triangle of the Hermitian C := alpha*A*A^H + beta*C (CblasNoTrans) or
 * alpha*A^H*A + beta*C (CblasConjTrans), alpha and beta real; CblasTrans is refused. Unless the
 * update is trivial (alpha = 0 or K = 0 with beta = 1), the diagonal's imaginary parts become
 * zero. Reports the positions of cblas_zsyrk under its own name. */
void cblas_zherk(cblas_layout layout, cblas_uplo Uplo, cblas_transpose Trans, int N, int K, double alpha,
                 const void* A, int lda, double beta, void* C, int ldc);
/* The Uplo triangle of C := alpha*(A*B^T + B*A^T) + beta*C (CblasNoTrans, A and B N x K) or
 * alpha*(A^T*B + B^T*A) + beta*C (CblasTrans, K x N), alpha and beta complex; CblasConjTrans is
 * refused. Reports Uplo 2, Trans 3, N 4, K 5, then a layout that is neither 1, then lda 8,
 * ldb 10, ldc 13. */
void cblas_zsyr2k(cblas_layout layout, cblas_uplo Uplo, cblas_transpose Trans, int N, int K,
                  const void* alpha, const void* A, int lda, const void* B, int ldb, const void* beta,
                  void* C, int ldc);
/* The Uplo triangle of the Hermitian C := alpha*A*B^H + conj(alpha)*B*A^H + beta*C (CblasNoTrans)
 * or alpha*A^H*B + conj(alpha)*B^H*A + beta*C (CblasConjTrans), alpha complex, beta real;
 * CblasTrans is refused. The diagonal's imaginary parts become zero unless the update is
 * trivial. Reports the positions of cblas_zsyr2k under its own name. */
void cblas_zher2k(cblas_layout layout, cblas_uplo Uplo, cblas_transpose Trans, int N, int K,
                  const void* alpha, const void* A, int lda, const void* B, int ldb, double beta, void* C,
                  int ldc);

#ifdef __cplusplus
}
#endif

#endif
