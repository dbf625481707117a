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
/* General systems */

/* Solves A*X = B for the n x n matrix A (leading dimension lda) and the n x nrhs right-hand
 * sides B (ldb), by the LU factorization with partial pivoting A = P*L*U. On return a holds L
 * (unit diagonal not stored) and U, ipiv (n entries, 1-based) the row interchanges, b the
 * solution X. info: 0; -i for a bad argument i (1 n, 2 nrhs, 4 lda, 7 ldb); k > 0 when U(k,k)
 * is exactly zero (or NaN): A is factored but B is left unchanged. */
void dgesv(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb,
           int* info);

/* Factors the m x n matrix A (leading dimension lda >= max(1, m)) as A = P*L*U with partial
 * pivoting, in place, using the library's threads: L unit lower trapezoidal (its unit diagonal
 * not stored), U upper trapezoidal. Row i was interchanged with row ipiv(i) (min(m, n) entries,
 * 1-based); no further entry of ipiv is written. info: 0; -1 m, -2 n, -4 lda; k > 0 when U(k,k)
 * is exactly zero or NaN -- the factorization is still complete. */
void dgetrf(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);

/* Overwrites the LU factors of dgetrf (n x n, leading dimension lda) with the inverse of the
 * matrix they factor, using ipiv from dgetrf. work has lwork >= max(1, n) entries; work(1)
 * receives the size that runs fastest, n times the block size and at least 1 (lwork = -1 only
 * asks for it), or n after a call that runs to the end with n at most the block size, which
 * needs no more.
 * info: 0; -1 n, -3 lda, -6 lwork; k > 0 when U(k,k) is exactly zero: A is left unchanged. */
void dgetri(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork,
            int* info);

/* The complex twins of dgesv, dgetrf and dgetri: the same arguments, with complex a, b and work
 * (pairs of doubles) and the same info. A pivot counts as zero when both its parts are zero or
 * NaN. */
void zgesv(const int* n, const int* nrhs, void* a, const int* lda, int* ipiv, void* b, const int* ldb,
           int* info);
void zgetrf(const int* m, const int* n, void* a, const int* lda, int* ipiv, int* info);
void zgetri(const int* n, void* a, const int* lda, const int* ipiv, void* work, const int* lwork, int* info);

/* Triangular systems */

/* Inverts in place the upper (uplo "U") or lower ("L") triangle of the n x n matrix A (leading
 * dimension lda), with a general ("N") or unit ("U") diagonal; the other triangle, and a unit
 * diagonal, are neither read nor written. info: 0; -1 uplo, -2 diag, -3 n, -5 lda; k > 0 when
 * A(k,k) is exactly zero: A is left unchanged. A NaN on the diagonal is not zero. */
void dtrtri(const char* uplo, const char* diag, const int* n, double* a, const int* lda, int* info);
/* The complex twin of dtrtri; A(k,k) is zero when both its parts are exactly zero. */
void ztrtri(const char* uplo, const char* diag, const int* n, void* a, const int* lda, int* info);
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
/* The complex twin of dgbsv, with complex ab and b; a pivot is zero when both its parts are zero
 * or NaN. */
void zgbsv(const int* n, const int* kl, const int* ku, const int* nrhs, void* ab, const int* ldab, int* ipiv,
           void* b, const int* ldb, int* info);
/* Orthogonal factorizations */

/* Factors the m x n matrix a (leading dimension lda >= max(1, m)) as A = L*Q: on exit L (m x
 * min(m, n), lower trapezoidal) on and below the diagonal, and to the right of the diagonal of
 * row i the vector of the reflector H(i) = I - tau(i)*v*v**T (v(i) = 1 implied), Q = H(k)...H(1),
 * k = min(m, n); tau has k entries. work has lwork >= max(1, m) entries; lwork = -1 asks for the
 * optimal size, max(1, m*32), returned in work(1) (a shorter lwork only lowers the block size).
 * info: 0, or -i for a bad argument i (1 m, 2 n, 4 lda, 7 lwork). */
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

/* The complex LQ factorization A = L*Q of the m x n a (lda >= max(1, m)): L on and below the
 * diagonal, Q = H(k)^H...H(1)^H (k = min(m, n)) with H(i) = I - tau(i)*v*v^H; row i right of the
 * diagonal holds conj(v(i+1:n)) (v(i) = 1 implied). work has lwork >= max(1, m) complex entries;
 * lwork = -1 asks for the optimal size, max(1, m*32), in work(1). info: 0, or -i for a bad
 * argument i (1 m, 2 n, 4 lda, 7 lwork). */
void zgelqf(const int* m, const int* n, void* a, const int* lda, void* tau, void* work, const int* lwork,
            int* info);

/* The complex A*P = Q*R with column pivoting, jpvt as for dgeqp3 (in: non-zero marks a fixed
 * column; out: the permutation). Q = H(1)...H(k) with H(i) = I - tau(i)*v*v^H, the vectors below
 * the diagonal. work has lwork >= n + 1 complex entries; lwork = -1 asks for the optimal size,
 * (n+1)*32, in work(1). rwork holds 2n doubles. info: 0, or -i for a bad argument i (1 m, 2 n,
 * 4 lda, 8 lwork). */
void zgeqp3(const int* m, const int* n, void* a, const int* lda, int* jpvt, void* tau, void* work,
            const int* lwork, double* rwork, int* info);

/* Overwrites a (m x n, lda >= max(1, m), 0 <= k <= n <= m) with the first n columns of the
 * unitary Q = H(1)...H(k) of a complex QR factorization (reflectors below the diagonal of the
 * first k columns, factors in tau). work has lwork >= max(1, n) complex entries; lwork = -1 asks
 * for the optimal size, n*32. info: 0, or -i for a bad argument i (1 m, 2 n, 3 k, 5 lda, 8 lwork). */
void zungqr(const int* m, const int* n, const int* k, void* a, const int* lda, const void* tau, void* work,
            const int* lwork, int* info);

/* Overwrites a (m x n, lda >= max(1, m), 0 <= k <= m <= n) with the first m rows of the unitary
 * Q = H(k)^H...H(1)^H of a complex LQ factorization as zgelqf leaves it. work has lwork >= max(1, m)
 * complex entries; lwork = -1 asks for the optimal size, m*32. info: 0, or -i for a bad argument i
 * (1 m, 2 n, 3 k, 5 lda, 8 lwork). */
void zunglq(const int* m, const int* n, const int* k, void* a, const int* lda, const void* tau, void* work,
            const int* lwork, int* info);

/* Singular value decomposition */

/* Computes A = U*SIGMA*V**T for the m x n matrix a (lda >= max(1, m)) by divide and conquer: s
 * receives the min(m, n) singular values, decreasing. jobz "A": all m columns of U in u (ldu >=
 * m) and all n rows of V**T in vt (ldvt >= n); "S": the first min(m, n) of each (ldu >= m, ldvt
 * >= min(m, n)); "O": for m >= n the first n columns of U overwrite a and V**T goes to vt, for
 * m < n U goes to u and the first m rows of V**T overwrite a; "N": values only. a is destroyed
 * unless jobz is "O". work has lwork entries (lwork = -1 asks for the optimal size, returned in
 * work(1), which is also set on every return); iwork has 8*min(m, n) entries. info: 0; -i for
 * a bad argument i (1 jobz, 2 m, 3 n, 5 lda, 8 ldu, 10 ldvt, 12 lwork below the minimum, which
 * replaces an earlier one when lwork < 1 but not -1); -4 when a holds an infinity or NaN; > 0 when
 * the bidiagonal divide and conquer did not converge. */
void dgesdd(const char* jobz, const int* m, const int* n, double* a, const int* lda, double* s, double* u,
            const int* ldu, double* vt, const int* ldvt, double* work, const int* lwork, int* iwork,
            int* info);

/* The complex twin of dgesdd: A = U*SIGMA*V**H with complex a, u, vt and work (lwork counted in
 * complex elements; work(1) returns the optimal size as (size, 0)) and real s. rwork (real, its
 * size not passed) has 5*min(m, n) entries for jobz "N", else 5*min(m, n)**2 + 5*min(m, n).
 * Arguments, jobz, iwork and info as for dgesdd. */
void zgesdd(const char* jobz, const int* m, const int* n, void* a, const int* lda, double* s, void* u,
            const int* ldu, void* vt, const int* ldvt, void* work, const int* lwork, double* rwork,
            int* iwork, int* info);

/* Computes the minimum-norm solution of min ||B - A*X|| for the m x n matrix a (lda >= max(1, m))
 * of any rank and the nrhs columns of b (ldb >= max(1, m, n)): on exit rows 1..n of b hold X. s
 * receives the min(m, n) singular values, decreasing; singular values at or below rcond times
 * the largest count as zero (rcond <= 0, >= 1 or NaN means 2**-53); rank receives the others'
 * number. a is destroyed. work has lwork entries (lwork = -1 asks for the optimal size in
 * work(1) and for the size of iwork in iwork(1)); iwork has 3*k*nlvl + 11*k entries, k =
 * min(m, n), nlvl the tree levels of n. info: 0; -i for a bad argument i (1 m, 2 n, 3 nrhs, 5
 * lda, 7 ldb, 12 lwork); -4 when a holds an infinity or NaN; > 0 when the bidiagonal SVD did
 * not converge. */
void dgelsd(const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b, const int* ldb,
            double* s, const double* rcond, int* rank, double* work, const int* lwork, int* iwork, int* info);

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

/* Positive definite systems. uplo "U" or "L" (either case) names the triangle that is read and
 * overwritten; the other strict triangle is never touched. info > 0 is the order of the first
 * leading minor that is not positive definite (a NaN pivot included). */

/* Factors A = U**T*U ("U") or L*L**T ("L") in place, threaded for large orders. info: 0; -1 uplo,
 * -2 n, -4 lda; k > 0 as above, the leading block of order k-1 then holding its factor. */
void dpotrf(const char* uplo, const int* n, double* a, const int* lda, int* info);

/* Factors A as dpotrf does and, when that succeeds, overwrites b (n x nrhs, ldb) with the
 * solution of A*X = B. info: 0; -1 uplo, -2 n, -3 nrhs, -5 lda, -7 ldb; k > 0 from the
 * factorization, b then unchanged. */
void dposv(const char* uplo, const int* n, const int* nrhs, double* a, const int* lda, double* b,
           const int* ldb, int* info);

/* Replaces the Cholesky factor of dpotrf in the uplo triangle of a by the same triangle of
 * inv(A). info: 0; -1 uplo, -2 n, -4 lda; k > 0 when the factor's k-th diagonal entry is zero,
 * a then unchanged. */
void dpotri(const char* uplo, const int* n, double* a, const int* lda, int* info);

/* The complex twins of dpotrf, dposv and dpotri for a Hermitian positive definite A = U**H*U or
 * L*L**H: the same arguments with complex a and b, the same info. Only the real parts of the
 * diagonal are read; the factor's diagonal has zero imaginary parts. */
void zpotrf(const char* uplo, const int* n, void* a, const int* lda, int* info);
void zposv(const char* uplo, const int* n, const int* nrhs, void* a, const int* lda, void* b, const int* ldb,
           int* info);
void zpotri(const char* uplo, const int* n, void* a, const int* lda, int* info);

/* Packed and triangular systems. A packed triangle holds one triangle of an n x n matrix column
 * by column: upper A(i,j), i <= j, at ap[(i-1) + j(j-1)/2]; lower A(i,j), i >= j, at
 * ap[(i-1) + (j-1)(2n-j)/2], with 1-based i and j. */

/* Factors the packed matrix A = U**T*U ("U") or L*L**T ("L") in place. info: 0; -1 uplo, -2 n;
 * k > 0 when the leading minor of order k is not positive definite (a NaN included). */
void dpptrf(const char* uplo, const int* n, double* ap, int* info);

/* Solves A*X = B with the packed Cholesky factor of dpptrf (A = U**T*U for uplo "U", L*L**T for
 * "L", either case); b is n x nrhs with ldb >= max(1, n) and receives X. The factor is not
 * examined. info: 0, or -i for a bad argument i (1 uplo, 2 n, 3 nrhs, 6 ldb). */
void dpptrs(const char* uplo, const int* n, const int* nrhs, const double* ap, double* b, const int* ldb,
            int* info);

/* Replaces the packed Cholesky factor of dpptrf by the same triangle of inv(A). info: 0; -1 uplo,
 * -2 n; k > 0 when the factor's k-th diagonal entry is zero (or NaN), ap then unchanged. */
void dpptri(const char* uplo, const int* n, double* ap, int* info);

/* Inverts the packed triangular matrix in place; diag "N" reads the diagonal, "U" takes it as
 * ones. info: 0; -1 uplo, -2 diag, -3 n; k > 0 when diag is "N" and A(k,k) is zero or NaN, ap
 * then unchanged. */
void dtptri(const char* uplo, const char* diag, const int* n, double* ap, int* info);

/* Solves op(A)*X = B with the packed triangular A, op(A) = A (trans "N") or A**T ("T" or "C");
 * b is n x nrhs with ldb >= max(1, n) and receives X. info: 0; -1 uplo, -2 trans, -3 diag, -4 n,
 * -5 nrhs, -8 ldb; k > 0 when diag is "N" and A(k,k) is zero or NaN, b then unchanged. */
void dtptrs(const char* uplo, const char* trans, const char* diag, const int* n, const int* nrhs,
            const double* ap, double* b, const int* ldb, int* info);

/* The complex twins of dpptrf, dpptrs, dpptri, dtptri and dtptrs: the same arguments with complex
 * ap and b, the same info. The packed Cholesky routines work with A = U**H*U or L*L**H; ztptrs
 * takes trans "C" for the conjugate transpose. A diagonal entry is zero when both its parts are
 * zero or NaN. */
void zpptrf(const char* uplo, const int* n, void* ap, int* info);
void zpptrs(const char* uplo, const int* n, const int* nrhs, const void* ap, void* b, const int* ldb,
            int* info);
void zpptri(const char* uplo, const int* n, void* ap, int* info);
void ztptri(const char* uplo, const char* diag, const int* n, void* ap, int* info);
void ztptrs(const char* uplo, const char* trans, const char* diag, const int* n, const int* nrhs,
            const void* ap, void* b, const int* ldb, int* info);

/* Symmetric and Hermitian eigenproblems */

/* All eigenvalues, ascending in w (n entries), and with jobz "V" the orthonormal eigenvectors of
 * the symmetric n x n matrix whose uplo triangle ("U" or "L") is in a (lda >= max(1, n)); column j
 * of a then belongs to w(j), and with "N" the triangle is destroyed. work has lwork >= 1 (n <= 1),
 * 2n + 1 ("N") or 1 + 6n + 2n*n ("V") entries, iwork liwork >= 1 (n <= 1 or "N") or 3 + 5n; either
 * size -1 asks for the sizes, returned in work(1) and iwork(1). info: 0; -1 jobz, -2 uplo, -3 n,
 * -5 lda, -8 lwork, -10 liwork; 1 when A holds a NaN or an infinity and n >= 2 (w is then all
 * NaN; for n = 1 w(1) is a(1,1), whatever it holds); another k > 0 when the tridiagonal solver
 * failed to converge. */
void dsyevd(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
            double* work, const int* lwork, int* iwork, const int* liwork, int* info);

/* The Hermitian twin of dsyevd: a is complex (the imaginary parts of its diagonal are ignored), w
 * real. work (complex) has lwork >= 1 (n <= 1), n + 1 ("N") or 2n + n*n ("V") entries, rwork
 * lrwork >= 1, n or 1 + 5n + 2n*n, iwork liwork >= 1 or 3 + 5n; any size -1 asks for the sizes in
 * work(1), rwork(1) and iwork(1). info: 0; -1 jobz, -2 uplo, -3 n, -5 lda, -8 lwork, -10 lrwork,
 * -12 liwork; 1 for a NaN or an infinity in A when n >= 2 (w all NaN; for n = 1 w(1) is the real
 * part of a(1,1), whatever it holds); another k > 0 when the tridiagonal solver failed to converge. */
void zheevd(const char* jobz, const char* uplo, const int* n, void* a, const int* lda, double* w, void* work,
            const int* lwork, double* rwork, const int* lrwork, int* iwork, const int* liwork, int* info);

/* Non-symmetric eigenproblems */

/* Eigenvalues wr + i*wi of the general n x n matrix a (lda >= max(1, n); a is overwritten) and,
 * with jobvl / jobvr "V", its left (u**H*A = lambda*u**H) and right (A*v = lambda*v) eigenvectors
 * in vl / vr (ldvl, ldvr >= n when wanted, else >= 1), each of unit 2-norm with its largest
 * component real. A complex pair is stored at j, j+1 with wi(j) > 0; its vectors are
 * v(:,j) +- i*v(:,j+1). work has lwork >= 3n entries (4n with vectors); lwork = -1 asks for the
 * optimal size in work(1). info: 0; i > 0 when the QR algorithm failed, eigenvalues i+1..n being
 * valid; n when a holds an infinity or a NaN (all eigenvalues NaN); -1 jobvl, -2 jobvr, -3 n,
 * -5 lda, -9 ldvl, -11 ldvr, -13 lwork. */
void dgeev(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr,
           double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr, double* work,
           const int* lwork, int* info);

/* The selection function of dgees: called with the real and imaginary part of an eigenvalue;
 * a result with bit 0 set selects it. */
typedef int (*qel_dselect2)(const double* wr, const double* wi);

/* The real Schur form A = Z*T*Z**T of the n x n matrix a (overwritten by T): eigenvalues wr + i*wi,
 * Z in vs when jobvs is "V" (ldvs >= n, else >= 1). With sort "S" the eigenvalues that select
 * picks (a pair counts when either member is picked) lead T and sdim counts them; bwork has n
 * entries then (else it is not used). work has lwork >= 3n entries; lwork = -1 asks for the
 * optimal size in work(1). info: 0; i in 1..n when the QR algorithm failed (n also when a is not
 * finite); n+1 when a reordering swap was refused; n+2 when rounding changed the selection;
 * -1 jobvs, -2 sort, -4 n, -6 lda, -11 ldvs, -13 lwork. A query and a bad argument leave sdim as
 * it was. */
void dgees(const char* jobvs, const char* sort, qel_dselect2 select, const int* n, double* a, const int* lda,
           int* sdim, double* wr, double* wi, double* vs, const int* ldvs, double* work, const int* lwork,
           int* bwork, int* info);

/* The complex twin of dgeev: eigenvalues w (n complex entries) and eigenvectors of the general
 * complex n x n matrix a, each of unit 2-norm with its component of largest modulus real. work
 * has lwork >= 2n complex entries whatever is wanted; lwork = -1 asks for the optimal size in the
 * real part of work(1). rwork has 2n entries. info: 0; i > 0 when the QR algorithm failed,
 * eigenvalues i+1..n being valid; n when a holds an infinity or a NaN (all eigenvalues NaN);
 * -1 jobvl, -2 jobvr, -3 n, -5 lda, -8 ldvl, -10 ldvr, -12 lwork. */
void zgeev(const char* jobvl, const char* jobvr, const int* n, void* a, const int* lda, void* w, void* vl,
           const int* ldvl, void* vr, const int* ldvr, void* work, const int* lwork, double* rwork,
           int* info);

/* The selection function of zgees: called with a pointer to one complex eigenvalue; a result with
 * bit 0 set selects it. */
typedef int (*qel_zselect1)(const void* w);

/* The complex Schur form A = Z*T*Z**H of the n x n matrix a (overwritten by the upper triangular
 * T): eigenvalues w, Z in vs when jobvs is "V" (ldvs >= n, else >= 1). With sort "S" the
 * eigenvalues that select picks lead T and sdim counts them; select is called once for each
 * eigenvalue, and bwork has n entries then (else it is not used). work has lwork >= 2n complex
 * entries; lwork = -1 asks for the optimal size in the real part of work(1). rwork has n entries.
 * info: 0; i in 1..n when the QR algorithm failed (n also when a is not finite); -1 jobvs,
 * -2 sort, -4 n, -6 lda, -10 ldvs, -12 lwork. A query and a bad argument leave sdim as it was. */
void zgees(const char* jobvs, const char* sort, qel_zselect1 select, const int* n, void* a, const int* lda,
           int* sdim, void* w, void* vs, const int* ldvs, void* work, const int* lwork, double* rwork,
           int* bwork, int* info);

/* Balances the n x n matrix a (lda >= max(1, n)) before its eigenvalues are computed: job "N"
 * does nothing, "P" permutes rows and columns that isolate an eigenvalue to the ends, "S" scales
 * rows and columns ilo..ihi by powers of 2, "B" does both. On exit a(i,j) = 0 for i > j when j <
 * ilo or i > ihi; scale(j) (n entries) holds the interchange partner of j outside ilo..ihi and the
 * factor applied to row and column j inside. info: 0; -1 job, -2 n, -4 lda. */
void dgebal(const char* job, const int* n, double* a, const int* lda, int* ilo, int* ihi, double* scale,
            int* info);
/* The complex twin of dgebal; scale stays real. */
void zgebal(const char* job, const int* n, void* a, const int* lda, int* ilo, int* ihi, double* scale,
            int* info);

/* Turns the n x m right (side "R") or left ("L") eigenvectors or Schur vectors v (ldv >= max(1,
 * n)) of a matrix balanced by dgebal with the same job, ilo, ihi and scale into those of the
 * original matrix. An interchange entry of scale names the row it truncates to; one that names
 * no row in 1..n (NaN and the infinities too) exchanges none. info: 0; -1 job, -2 side, -3 n,
 * -4 ilo, -5 ihi, -7 m, -9 ldv. */
void dgebak(const char* job, const char* side, const int* n, const int* ilo, const int* ihi,
            const double* scale, const int* m, double* v, const int* ldv, int* info);
/* The complex twin of dgebak. */
void zgebak(const char* job, const char* side, const int* n, const int* ilo, const int* ihi,
            const double* scale, const int* m, void* v, const int* ldv, int* info);

/* Reduces rows and columns ilo..ihi of the n x n matrix a (lda >= max(1, n)) to upper Hessenberg
 * form H = Q**T*A*Q; Q = H(ilo)...H(ihi-1) is left as reflectors below the first subdiagonal and
 * in tau (n-1 entries; zero outside ilo..ihi-1). work has lwork >= max(1, n) entries; lwork = -1
 * asks for the optimal size, max(1, n*32), in work(1). info: 0; -1 n, -2 ilo, -3 ihi, -5 lda,
 * -8 lwork. */
void dgehrd(const int* n, const int* ilo, const int* ihi, double* a, const int* lda, double* tau,
            double* work, const int* lwork, int* info);

/* Overwrites the output of dgehrd (same n, ilo, ihi, a, tau) with the orthogonal Q. work has
 * lwork >= max(1, ihi - ilo) entries; lwork = -1 asks for the optimal size in work(1). info: 0;
 * -1 n, -2 ilo, -3 ihi, -5 lda, -8 lwork. */
void dorghr(const int* n, const int* ilo, const int* ihi, double* a, const int* lda, const double* tau,
            double* work, const int* lwork, int* info);

/* The complex twin of dgehrd: H = Q**H*A*Q with H(i) = I - tau(i)*v*v**H; a, tau and work are
 * complex; work(1) returns the optimal size, max(1, n*32), as (size, 0). Same info values. */
void zgehrd(const int* n, const int* ilo, const int* ihi, void* a, const int* lda, void* tau, void* work,
            const int* lwork, int* info);

/* The complex twin of dorghr: overwrites the output of zgehrd with the unitary Q. Same lwork and
 * info values. */
void zunghr(const int* n, const int* ilo, const int* ihi, void* a, const int* lda, const void* tau,
            void* work, const int* lwork, int* info);

/* Moves the diagonal block of the real Schur form t (n x n, ldt >= max(1, n)) that starts at row
 * ifst (or whose second row ifst is) to row ilst by orthogonal similarities; compq "V" applies
 * them to the Schur vectors q (ldq >= max(1, n)) too, "N" leaves q alone (ldq >= 1). On return
 * ifst is the block's first row and ilst the row where it ended. info: 0; 1 when a swap was too
 * ill-conditioned to make (t and q then hold the Schur form reached, ilst where the block
 * stands); -1 compq, -2 n, -4 ldt, -6 ldq, -7 ifst, -8 ilst (both must lie in 1..n, so n = 0
 * always gives -7). work (n entries) is not used. */
void dtrexc(const char* compq, const int* n, double* t, const int* ldt, double* q, const int* ldq, int* ifst,
            int* ilst, double* work, int* info);

/* Solves op(A)*X + isgn*X*op(B) = scale*C for the m x m A and n x n B in real Schur form (upper
 * quasi-triangular, 2 x 2 blocks standard), op = none ("N") or the transpose ("T" or "C"), isgn
 * 1 or -1. c (m x n, ldc >= max(1, m)) receives X; scale <= 1 keeps it from overflowing (with m = 0
 * or n = 0 scale is not written). info: 0;
 * 1 when A and -isgn*B have close eigenvalues and perturbed values were used; -1 trana, -2 tranb,
 * -3 isgn, -4 m, -5 n, -7 lda, -9 ldb, -11 ldc. */
void dtrsyl(const char* trana, const char* tranb, const int* isgn, const int* m, const int* n,
            const double* a, const int* lda, const double* b, const int* ldb, double* c, const int* ldc,
            double* scale, int* info);

/* Moves the diagonal entry ifst of the upper triangular complex Schur form t (n x n, ldt >= max(1,
 * n)) to row ilst by unitary rotations, applied to the Schur vectors q too when compq is "V"
 * (ldq >= max(1, n); "N": ldq >= 1). info: 0; -1 compq, -2 n, -4 ldt, -6 ldq, -7 ifst, -8 ilst
 * (both must lie in 1..n, so n = 0 always gives -7). */
void ztrexc(const char* compq, const int* n, void* t, const int* ldt, void* q, const int* ldq,
            const int* ifst, const int* ilst, int* info);

/* The complex twin of dtrsyl for upper triangular A and B; op is none ("N") or the conjugate
 * transpose ("C"); "T" is rejected. Same info values; with m = 0 or n = 0 scale is not written
 * either. */
void ztrsyl(const char* trana, const char* tranb, const int* isgn, const int* m, const int* n, const void* a,
            const int* lda, const void* b, const int* ldb, void* c, const int* ldc, double* scale, int* info);

/* Generalized eigenproblems */

/* Reduces the n x n pair (A, B), B upper triangular, to upper Hessenberg H = Q**T*A*Z and upper
 * triangular T = Q**T*B*Z by plane rotations, in rows and columns ilo..ihi (1 <= ilo, ilo-1 <=
 * ihi <= n; the pair is taken to be triangular outside them). compq, compz: "N" leaves q or z alone,
 * "V" multiplies the given q or z by the rotations from the right, "I" starts from the identity.
 * The strictly lower triangle of b is set to zero. Leading dimensions lda, ldb >= max(1, n); ldq,
 * ldz >= 1, and >= n when q or z is used. info: 0, or -i for a bad argument i (1 compq, 2 compz,
 * 3 n, 4 ilo, 5 ihi, 7 lda, 9 ldb, 11 ldq, 13 ldz). */
void dgghrd(const char* compq, const char* compz, const int* n, const int* ilo, const int* ihi, double* a,
            const int* lda, double* b, const int* ldb, double* q, const int* ldq, double* z, const int* ldz,
            int* info);
/* The complex twin of dgghrd, with unitary rotations: H = Q**H*A*Z, T = Q**H*B*Z. */
void zgghrd(const char* compq, const char* compz, const int* n, const int* ilo, const int* ihi, void* a,
            const int* lda, void* b, const int* ldb, void* q, const int* ldq, void* z, const int* ldz,
            int* info);

/* The QZ iteration on the n x n pair (H, T), H upper Hessenberg and T upper triangular (both
 * triangular outside rows and columns ilo..ihi): the generalized eigenvalues
 * (alphar(j) + i*alphai(j))/beta(j), beta(j) >= 0, a complex pair in j, j+1 with alphai(j) > 0 and
 * alphai(j+1) < 0, beta(j) = 0 for an infinite one. job "E": eigenvalues only (h and t are left in
 * an intermediate state); "S": h becomes quasi-triangular S and t triangular P (diagonal, with
 * non-negative entries, where S has a 2 x 2 block), H = Q*S*Z**T, T = Q*P*Z**T. compq, compz: "N"
 * q or z not used, "V" the factors multiply the given q or z from the right, "I" they start from
 * the identity. ldh, ldt >= n; ldq, ldz >= 1, and >= n when used. work has lwork >= max(1, n)
 * entries; lwork = -1 asks for that size, returned in work(1). info: 0; -i for a bad argument i
 * (1 job, 2 compq, 3 compz, 4 n, 5 ilo, 6 ihi, 8 ldh, 10 ldt, 15 ldq, 17 ldz, 19 lwork); k > 0
 * when 45*(ihi-ilo+1) steps did not converge: eigenvalues k+1..n are set. */
void dhgeqz(const char* job, const char* compq, const char* compz, const int* n, const int* ilo,
            const int* ihi, double* h, const int* ldh, double* t, const int* ldt, double* alphar,
            double* alphai, double* beta, double* q, const int* ldq, double* z, const int* ldz, double* work,
            const int* lwork, int* info);

/* Right and/or left eigenvectors of the n x n real generalized Schur pair (S, P) that dhgeqz
 * returns (S quasi-triangular, P triangular with diagonal 2 x 2 blocks under those of S): side
 * "R", "L" or "B"; howmny "A" all, "S" those whose select(j) is set (a complex pair when either
 * of its two entries is), "B" (or "T") all, multiplied by the Schur vectors given in vl and vr,
 * giving the eigenvectors of the original pair. A complex pair fills two columns (real part, then
 * imaginary part); each vector is scaled to largest |re| + |im| = 1. mm: the columns available
 * (>= m); m: the columns used. work has 6n entries. info: 0; -i for a bad argument i (1 side,
 * 2 howmny, 4 n, 5 S has consecutive nonzero subdiagonal entries, 6 lds, 7 P is not diagonal under
 * a 2 x 2 block of S, 8 ldp, 10 ldvl, 12 ldvr, 13 mm); j > 0 when the 2 x 2 block at row j has
 * real eigenvalues. */
void dtgevc(const char* side, const char* howmny, const int* select, const int* n, const double* s,
            const int* lds, const double* p, const int* ldp, double* vl, const int* ldvl, double* vr,
            const int* ldvr, const int* mm, int* m, double* work, int* info);

/* Generalized eigenvalues (alphar(j) + i*alphai(j))/beta(j) of the n x n real pair (A, B), and with
 * jobvl / jobvr "V" the left / right eigenvectors (y**H*A = lambda*y**H*B, A*x = lambda*B*x): a
 * complex pair fills columns j (real part) and j+1 (imaginary part), alphai(j) > 0; each vector
 * is scaled to largest |re| + |im| = 1. beta(j) >= 0; beta(j) = 0 is an infinite eigenvalue. A and
 * B are overwritten. lda, ldb >= max(1, n); ldvl, ldvr >= 1, and >= n when used. work has lwork >=
 * max(1, 8n) entries; lwork = -1 asks for that size in work(1). info: 0; -i for a bad argument
 * i (1 jobvl, 2 jobvr, 3 n, 5 lda, 7 ldb, 12 ldvl, 14 ldvr, 16 lwork; 4 or 6 when A or B holds an
 * infinity or a NaN); 1..n when the QZ iteration failed (eigenvalues info+1..n are correct, no
 * vectors); n+2 when the eigenvector computation failed. */
void dggev(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* b,
           const int* ldb, double* alphar, double* alphai, double* beta, double* vl, const int* ldvl,
           double* vr, const int* ldvr, double* work, const int* lwork, int* info);

/* The generalized singular value decomposition of the m x n A and the p x n B:
 * U**H*A*Q = D1*(0 R), V**H*B*Q = D2*(0 R), with U (m x m), V (p x p) and Q (n x n) orthogonal,
 * R upper triangular and nonsingular of order k + l, D1 (m x (k+l)) and D2 (p x (k+l)) holding
 * the pairs alpha(i), beta(i) >= 0, alpha(i)**2 + beta(i)**2 = 1 for i <= k+l. k + l is the rank
 * of (A; B) and l that of B, judged against max(m, n)*|A|*2**-52 and max(p, n)*|B|*2**-52 in the
 * 1-norm (at least the safe minimum 2**-1022 for the norms).
 * alpha(1:k) = 1, beta(1:k) = 0; the core pairs in k+1..k+min(l, m-k); alpha = 0, beta = 1 for
 * m < i <= k+l; both 0 beyond k+l. R is returned in A(1:k+l, n-k-l+1:n) when m >= k+l; otherwise
 * its first m rows are there and its last k+l-m rows in B(m-k+1:l, n+m-k-l+1:n). alpha is not
 * sorted: exchanging alpha(i) with alpha(iwork(i)) for i = k+1, ..., k+min(l, m-k) in turn orders
 * those entries decreasingly. jobu "U" computes U, "N" does not (ldu >= 1, and >= m with U);
 * jobv "V"/"N" with ldv (>= p with V); jobq "Q"/"N" with ldq (>= n with Q). lda >= max(1, m),
 * ldb >= max(1, p). A and B are overwritten and not scaled. work has max(3n, m, p) + n entries,
 * iwork n. info: 0; 1 when the Jacobi-type iteration did not converge; -i for a bad argument i
 * (1 jobu, 2 jobv, 3 jobq, 4 m, 5 n, 6 p, 10 lda, 12 ldb, 16 ldu, 18 ldv, 20 ldq; 9 or 11 when A
 * or B holds an infinity or a NaN). */
void dggsvd(const char* jobu, const char* jobv, const char* jobq, const int* m, const int* n, const int* p,
            int* k, int* l, double* a, const int* lda, double* b, const int* ldb, double* alpha, double* beta,
            double* u, const int* ldu, double* v, const int* ldv, double* q, const int* ldq, double* work,
            int* iwork, int* info);
/* The complex twin of dggsvd with unitary U, V, Q; alpha and beta stay real. work has
 * max(n, m, p) + n complex entries, rwork 2n doubles. */
void zggsvd(const char* jobu, const char* jobv, const char* jobq, const int* m, const int* n, const int* p,
            int* k, int* l, void* a, const int* lda, void* b, const int* ldb, double* alpha, double* beta,
            void* u, const int* ldu, void* v, const int* ldv, void* q, const int* ldq, void* work,
            double* rwork, int* iwork, int* info);

/* The complex twin of dhgeqz: single shifts; with job "S", h becomes upper triangular S and t upper
 * triangular P with a real non-negative diagonal, H = Q*S*Z**H, T = Q*P*Z**H. Eigenvalue j is
 * alpha(j)/beta(j), beta(j) real and >= 0 (0, an infinite eigenvalue, for an entry of T of modulus
 * at most the safe minimum). work has lwork >= max(1, n) complex entries (lwork = -1 asks for that
 * size, returned in work(1)); rwork has n entries. info: 0; -i for a bad argument i (1 job,
 * 2 compq, 3 compz, 4 n, 5 ilo, 6 ihi, 8 ldh, 10 ldt, 14 ldq, 16 ldz, 18 lwork); k > 0 when
 * 30*(ihi-ilo+1) steps did not converge: eigenvalues k+1..n are set. */
void zhgeqz(const char* job, const char* compq, const char* compz, const int* n, const int* ilo,
            const int* ihi, void* h, const int* ldh, void* t, const int* ldt, void* alpha, void* beta,
            void* q, const int* ldq, void* z, const int* ldz, void* work, const int* lwork, double* rwork,
            int* info);

/* Right and/or left eigenvectors of the n x n complex upper triangular pair (S, P) that zhgeqz
 * returns (P's diagonal real): side "R", "L" or "B"; howmny "A" all, "S" those whose select(j)
 * is set, "B" (or "T") all, multiplied by the Schur vectors given in vl and vr, giving the
 * eigenvectors of the original pair. One column per vector, scaled to largest |re| + |im| = 1; a
 * diagonal pair with both entries at most the safe minimum gives a unit vector. mm: the columns
 * available (>= m); m: the columns used. work has 2n complex entries, rwork 2n. info: 0; -i for a
 * bad argument i (1 side, 2 howmny, 4 n, 6 lds, 7 a diagonal entry of P is not real, 8 ldp,
 * 10 ldvl, 12 ldvr, 13 mm). */
void ztgevc(const char* side, const char* howmny, const int* select, const int* n, const void* s,
            const int* lds, const void* p, const int* ldp, void* vl, const int* ldvl, void* vr,
            const int* ldvr, const int* mm, int* m, void* work, double* rwork, int* info);

/* Moves the diagonal entry ifst of the n x n complex upper triangular pair (A, B) to row ilst by
 * swaps of adjacent entries, each a unitary equivalence, applied to q when wantq and to z when
 * wantz is set (logicals: bit 0 counts; ldq, ldz >= 1, and >= n when used). On return ilst is the
 * row of the last swap: the requested row moving up, one less moving down. info: 0; 1 when a
 * swap was refused because the swapped pair would be too far from triangular, or held a NaN (the
 * swaps before it stay, ilst is the refused swap's first row); -i for a bad argument i (3 n, 5 lda,
 * 7 ldb, 9 ldq, 11 ldz, 12 ifst, 13 ilst; both must lie in 1..n, so n = 0 always gives -12). */
void ztgexc(const int* wantq, const int* wantz, const int* n, void* a, const int* lda, void* b,
            const int* ldb, void* q, const int* ldq, void* z, const int* ldz, const int* ifst, int* ilst,
            int* info);

/* Generalized eigenvalues alpha(j)/beta(j) of the n x n complex pair (A, B), and with jobvl / jobvr
 * "V" the left / right eigenvectors (y**H*A = lambda*y**H*B, A*x = lambda*B*x), each scaled to
 * largest |re| + |im| = 1. beta(j) is real and >= 0; beta(j) = 0 is an infinite eigenvalue. A and
 * B are overwritten. lda, ldb >= max(1, n); ldvl, ldvr >= 1, and >= n when used. work has lwork >=
 * max(1, 2n) complex entries; lwork = -1 asks for that size in work(1). rwork has 8n entries.
 * info: 0; -i for a bad argument i (1 jobvl, 2 jobvr, 3 n, 5 lda, 7 ldb, 11 ldvl, 13 ldvr,
 * 15 lwork; 4 or 6 when A or B holds an infinity or a NaN); 1..n when the QZ iteration failed
 * (eigenvalues info+1..n are correct, no vectors). */
void zggev(const char* jobvl, const char* jobvr, const int* n, void* a, const int* lda, void* b,
           const int* ldb, void* alpha, void* beta, void* vl, const int* ldvl, void* vr, const int* ldvr,
           void* work, const int* lwork, double* rwork, int* info);
/* The selection function of dgges: called with the parts alphar, alphai and beta of a
 * generalized eigenvalue (alphar + i*alphai)/beta; a result with bit 0 set selects it. */
typedef int (*qel_dselect3)(const double* alphar, const double* alphai, const double* beta);

/* The generalized real Schur form (S, T) = (Q**T*A*Z, Q**T*B*Z) of the n x n real pair (A, B),
 * which S and T overwrite: S quasi-triangular, T triangular with non-negative diagonal where S
 * has a 1 x 1 block. Eigenvalue j is (alphar(j) + i*alphai(j))/beta(j), a complex pair in j, j+1
 * with alphai(j) > 0. With jobvsl / jobvsr "V" Q goes to vsl and Z to vsr (ldvsl, ldvsr >= n when
 * wanted, else >= 1). With sort "S" the eigenvalues that selctg picks (a pair counts when either
 * call picks it) lead the form and sdim counts them; bwork has n entries then (else it is not
 * used). lda, ldb >= max(1, n). work has lwork >= 7n + 23 entries; lwork = -1 asks for the optimal
 * size in work(1). info: 0; -i for a bad argument i (1 jobvsl, 2 jobvsr, 3 sort, 5 n, 7 lda, 9 ldb,
 * 15 ldvsl, 17 ldvsr, 19 lwork; 6 or 8 when A or B holds an infinity or a NaN); 1..n when the QZ
 * iteration failed (eigenvalues info+1..n are correct); n+2 when rounding changed the selection
 * after sorting; n+3 when a reordering swap was refused. A query and a bad argument, a non-finite
 * A or B included, leave sdim as it was. */
void dgges(const char* jobvsl, const char* jobvsr, const char* sort, qel_dselect3 selctg, const int* n,
           double* a, const int* lda, double* b, const int* ldb, int* sdim, double* alphar, double* alphai,
           double* beta, double* vsl, const int* ldvsl, double* vsr, const int* ldvsr, double* work,
           const int* lwork, int* bwork, int* info);

/* Moves the diagonal block of the n x n real generalized Schur pair (A, B) (A quasi-triangular,
 * B triangular) that starts at row ifst, or whose second row ifst is, to row ilst by orthogonal
 * equivalences, multiplying them into q (wantq, bit 0) and z (wantz) from the right. On return
 * ifst is the block's first row and ilst the row where it now starts, which may be one off the
 * request where 2 x 2 blocks meet. ldq, ldz >= 1, and >= n when used. work has lwork >= 4n + 16
 * entries; lwork = -1 asks for that size in work(1). info: 0; 1 when a swap was refused because
 * the pair would lie too far from Schur form (ilst is then where the block got to); -i for a bad
 * argument i (3 n, 5 lda, 7 ldb, 9 ldq, 11 ldz, 12 ifst, 13 ilst, 15 lwork). ifst and ilst must lie
 * in 1..n, so n = 0 always gives -12, a workspace query too. */
void dtgexc(const int* wantq, const int* wantz, const int* n, double* a, const int* lda, double* b,
            const int* ldb, double* q, const int* ldq, double* z, const int* ldz, int* ifst, int* ilst,
            double* work, const int* lwork, int* info);

/* Utilities */

/* sqrt(x*x + y*y) without overflow or needless underflow; NaN when an argument is NaN, else
 * infinity when one is infinite. */
double dlapy2(const double* x, const double* y);

#ifdef __cplusplus
}
#endif

#endif
