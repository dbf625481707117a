/* The LAPACK routines of the library, with the Fortran calling convention: every argument by
 * pointer, integers and logicals as 32-bit ints, character options as pointers to one character.
 * Hidden string lengths are neither read nor required. On return `info` is 0 on success, -i when
 * argument i was bad (reported on standard output first), or a positive numerical outcome given
 * with each routine. Complex arrays are pairs of doubles, real part first. Plain C. */
#ifndef QEL_LAPACK_H
#define QEL_LAPACK_H

#ifdef __cplusplus
extern "C" {
#endif

/* Applies the real plane rotation (c, s) to two complex vectors, the real and the imaginary parts
 * alike: cx := c*cx + s*cy, cy := c*cy - s*cx. Negative increments walk from the far end. */
void zdrot(const int* n, void* cx, const int* incx, void* cy, const int* incy, const double* c,
           const double* s);
/* Constructs the rotation with real c and complex s that zeroes cb against ca; ca := the rotated
 * first component. cb is only read. */
void zrotg_(void* ca, const void* cb, double* c, void* s);
/* Orthogonal factorizations */

/* Factors the m x n matrix a (leading dimension lda >= max(1, m)) as A = L*Q: on exit L (m x
 * min(m, n), lower trapezoidal) on and below the diagonal, and to the right of the diagonal of
 * row i the vector of the reflector H(i) = I - tau(i)*v*v**T (v(i) = 1 implied), Q = H(k)...H(1),
 * k = min(m, n); tau has k entries. work has lwork >= max(1, m) entries; lwork = -1 asks for the
 * optimal size, m*32, returned in work(1) (a shorter lwork only lowers the block size). info: 0,
 * or -i for a bad argument i (1 m, 2 n, 4 lda, 7 lwork). */
void dgelqf(const int* m, const int* n, double* a, const int* lda, double* tau, double* work,
            const int* lwork, int* info);

/* Factors A*P = Q*R with column pivoting: a is m x n (lda >= max(1, m)); on entry jpvt(j) != 0
 * marks column j as fixed (moved to the front, in order, and factored first without pivoting),
 * 0 as free; on exit jpvt(j) = i when column j of A*P was column i of A. R is left in the upper
 * triangle, the reflectors below it with their factors in tau (min(m, n) entries). work has
 * lwork >= 3n + 1 entries; lwork = -1 asks for the optimal size, 2n + (n+1)*32, in work(1).
 * info: 0, or -i for a bad argument i (1 m, 2 n, 4 lda, 8 lwork). */
void dgeqp3(const int* m, const int* n, double* a, const int* lda, int* jpvt, double* tau, double* work,
            const int* lwork, int* info);

/* Overwrites a (m x n, leading dimension lda >= max(1, m), 0 <= k <= n <= m) with the first n
 * columns of Q = H(1)...H(k), the k reflectors being stored below the diagonal of the first k
 * columns as a QR factorization leaves them, with their factors in tau. work has lwork >= max(1, n)
 * entries; lwork = -1 asks for the optimal size, returned in work(1). info: 0, or -i for a bad
 * argument i (1 m, 2 n, 3 k, 5 lda, 8 lwork). */
void dorgqr(const int* m, const int* n, const int* k, double* a, const int* lda, const double* tau,
            double* work, const int* lwork, int* info);

/* Overwrites a (m x n, leading dimension lda >= max(1, m), 0 <= k <= m <= n) with the first m rows
 * of Q = H(k)...H(1), the k reflectors being stored to the right of the diagonal of the first k
 * rows as an LQ factorization leaves them. work has lwork >= max(1, m) entries; lwork = -1 asks
 * for the optimal size. info: 0, or -i for a bad argument i (1 m, 2 n, 3 k, 5 lda, 8 lwork). */
void dorglq(const int* m, const int* n, const int* k, double* a, const int* lda, const double* tau,
            double* work, const int* lwork, int* info);

/* Tridiagonal systems */

/* Factors the n x n tridiagonal matrix with subdiagonal dl (n-1), diagonal d (n) and
 * superdiagonal du (n-1) as A = P*L*U with partial pivoting, in place: dl receives the
 * multipliers of L, d and du the diagonal and first superdiagonal of U, du2 (n-2) its second
 * superdiagonal; ipiv(i) (n entries, 1-based) is i, or i+1 when rows i and i+1 were exchanged.
 * info: 0; -1 when n < 0; k > 0 when U(k,k) is exactly zero (or NaN) -- the factorization is
 * complete, but solving with it would divide by zero. */
void dgttrf(const int* n, double* dl, double* d, double* du, double* du2, int* ipiv, int* info);

/* Solves A*X = B (trans "N") or A**T*X = B ("T" or "C", any case) with the factors of dgttrf;
 * b is n x nrhs with leading dimension ldb >= max(1, n) and receives X. Many right-hand sides
 * are spread over threads. info: 0, or -i for a bad argument i (1 trans, 2 n, 3 nrhs, 10 ldb). */
void dgttrs(const char* trans, const int* n, const int* nrhs, const double* dl, const double* d,
            const double* du, const double* du2, const int* ipiv, double* b, const int* ldb, int* info);

/* Utilities */

/* sqrt(x*x + y*y) without overflow or needless underflow; NaN when an argument is NaN, else
 * infinity when one is infinite. */
double dlapy2(const double* x, const double* y);

#ifdef __cplusplus
}
#endif

#endif
