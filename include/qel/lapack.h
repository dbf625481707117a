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
/* Band systems */

/* Solves A*X = B for the n x n band matrix A with kl subdiagonals and ku superdiagonals, in band
 * storage: A(i,j) in ab(kl+ku+1+i-j, j) (1-based), ldab >= 2*kl+ku+1, rows 1..kl free. On return
 * ab holds the LU factors (U in rows 1..kl+ku+1, the multipliers below), ipiv (n entries, 1-based)
 * the row interchanges and b (n x nrhs, ldb >= max(1, n)) the solution. The matrix is factored
 * even when nrhs = 0. Wide bands (ku > 64, kl >= 32) are factored on several threads.
 * info: 0; -i for a bad argument i (1 n, 2 kl, 3 ku, 4 nrhs, 6 ldab, 9 ldb); k > 0 when U(k,k)
 * is zero (or NaN): the factorization is complete and b is left as it was. */
void dgbsv(const int* n, const int* kl, const int* ku, const int* nrhs, double* ab, const int* ldab,
           int* ipiv, double* b, const int* ldb, int* info);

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
