// The Fortran-style entries of the real matrix-vector operations and their CBLAS functions.
//
// A CBLAS function checks its layout code first, then its other codes, sizes, leading dimension and
// increments in its own order, and reports the first bad one by its CBLAS position under its own
// name. A row-major request becomes the column-major request of the transposed problem: triangles
// flip, transpose codes flip (the matrix is read transposed), dimensions swap, and the two vectors
// of dger trade places.
#include "interface/blas_level2.h"

#include <algorithm>

#include "blas/dispatch/level2.h"
#include "interface/argcheck.h"
#include "interface/cblas_codes.h"
#include "interface/export.h"
#include "interface/level2_shared.h"
#include "qel/cblas.h"
#include "service/error.h"

namespace qel {

// The checker and the compute routine are handed to the shared body as a pair. They must belong to
// the same routine, since the checker decides which arguments the routine gets to see.
void dgemv(const char* trans, const f_int* m, const f_int* n, const double* alpha, const double* a,
           const f_int* lda, const double* x, const f_int* incx, const double* beta, double* y,
           const f_int* incy) {
  level2::gemv_entry(qel_blas_argcheck_dgemv, qel_blas_dgemv, trans, m, n, alpha, a, lda, x, incx, beta, y,
                     incy);
}

// The vectors are positional: x runs along the m rows and y along the n columns. The row-major
// branch of cblas_dger relies on this when it swaps them.
void dger(const f_int* m, const f_int* n, const double* alpha, const double* x, const f_int* incx,
          const double* y, const f_int* incy, double* a, const f_int* lda) {
  level2::ger_entry(qel_blas_argcheck_dger, qel_blas_xdger, m, n, alpha, x, incx, y, incy, a, lda);
}

void dsymv(const char* uplo, const f_int* n, const double* alpha, const double* a, const f_int* lda,
           const double* x, const f_int* incx, const double* beta, double* y, const f_int* incy) {
  level2::symv_entry(qel_blas_argcheck_dsymv, qel_blas_xdsymv, uplo, n, alpha, a, lda, x, incx, beta, y,
                     incy);
}

void dsyr(const char* uplo, const f_int* n, const double* alpha, const double* x, const f_int* incx,
          double* a, const f_int* lda) {
  level2::syr_entry(qel_blas_argcheck_dsyr, qel_blas_xdsyr, uplo, n, alpha, x, incx, a, lda);
}

void dsyr2(const char* uplo, const f_int* n, const double* alpha, const double* x, const f_int* incx,
           const double* y, const f_int* incy, double* a, const f_int* lda) {
  level2::syr2_entry(qel_blas_argcheck_dsyr2, qel_blas_xdsyr2, uplo, n, alpha, x, incx, y, incy, a, lda);
}

// Shares its body with dtrsv because the two argument lists are identical; x is both input and
// output.
void dtrmv(const char* uplo, const char* trans, const char* diag, const f_int* n, const double* a,
           const f_int* lda, double* x, const f_int* incx) {
  level2::trxv_entry(qel_blas_argcheck_dtrmv, qel_blas_xdtrmv, uplo, trans, diag, n, a, lda, x, incx);
}

void dtrsv(const char* uplo, const char* trans, const char* diag, const f_int* n, const double* a,
           const f_int* lda, double* x, const f_int* incx) {
  level2::trxv_entry(qel_blas_argcheck_dtrsv, qel_blas_xdtrsv, uplo, trans, diag, n, a, lda, x, incx);
}

}  // namespace qel

extern "C" {

// Does its checks inline, unlike the other CBLAS functions here, which use a shared helper.
// Checking before the entry runs matters because the entry's own checker would number the
// arguments without the layout and after the row-major swap.
QEL_EXPORT void cblas_dgemv(const enum CBLAS_LAYOUT layout, const enum CBLAS_TRANSPOSE TransA, const int M,
                            const int N, const double alpha, const double* A, const int lda, const double* X,
                            const int incX, const double beta, double* Y, const int incY) {
  using namespace qel;
  using level2::report;
  // The reported numbers count the layout as argument 1, so lda is 7, incX 9 and incY 12; the gaps
  // are the scalars and array pointers, which are not checked.
  constexpr const char* name = "cblas_dgemv";
  // Has to come before the next line, where a code that is not row-major counts as column-major.
  if (!valid_layout(layout)) return (void)report(name, 1);
  const bool row = layout == cblas_row_major;
  if (!valid_trans(TransA)) return (void)report(name, 2);
  if (M < 0) return (void)report(name, 3);
  if (N < 0) return (void)report(name, 4);
  // The leading dimension spans a row in row-major storage and a column otherwise. For M = 2 and N
  // = 5 it must be at least 5 or 2 respectively; the floor of 1 applies even to an empty matrix.
  if (lda < std::max(1, row ? N : M)) return (void)report(name, 7);
  if (incX == 0) return (void)report(name, 9);
  if (incY == 0) return (void)report(name, 12);
  // Row-major storage of A is column-major storage of its transpose, so the operation flips to
  // cancel that.
  const char trans = row ? flipped_trans_letter(TransA) : trans_letter(TransA);
  // Swapped together with the letter above. A row-major 2 by 5 product without transpose becomes a
  // transposed 5 by 2 one, so x still has 5 elements and y still has 2.
  const f_int m = row ? N : M, n = row ? M : N;
  qel::dgemv(&trans, &m, &n, &alpha, A, &lda, X, &incX, &beta, Y, &incY);
}

QEL_EXPORT void cblas_dger(const enum CBLAS_LAYOUT layout, const int M, const int N, const double alpha,
                           const double* X, const int incX, const double* Y, const int incY, double* A,
                           const int lda) {
  using namespace qel;
  // Runs on the caller's own order of arguments, before the swap below, so a reported position
  // matches the call as written.
  if (level2::bad_ger("cblas_dger", layout, M, N, incX, incY, lda)) return;
  const bool row = layout == cblas_row_major;
  if (row) {
    // Each vector moves with its increment. With M = 2, N = 3 and lda = 3, element (1,2) sits at
    // offset 1*3+2 = 5, which column-major reading takes as row 2, column 1; it must therefore
    // receive Y[2]*X[1].
    qel::dger(&N, &M, &alpha, Y, &incY, X, &incX, A, &lda);
  } else {
    qel::dger(&M, &N, &alpha, X, &incX, Y, &incY, A, &lda);
  }
}

QEL_EXPORT void cblas_dsymv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N,
                            const double alpha, const double* A, const int lda, const double* X,
                            const int incX, const double beta, double* Y, const int incY) {
  using namespace qel;
  if (level2::bad_symv("cblas_dsymv", layout, Uplo, N, lda, incX, incY)) return;
  // A symmetric matrix equals its transpose, so the triangle letter alone changes and the vectors
  // stay in place.
  const char uplo = uplo_letter(Uplo, layout == cblas_row_major);
  qel::dsymv(&uplo, &N, &alpha, A, &lda, X, &incX, &beta, Y, &incY);
}

QEL_EXPORT void cblas_dsyr(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N,
                           const double alpha, const double* X, const int incX, double* A, const int lda) {
  using namespace qel;
  if (level2::bad_syr("cblas_dsyr", layout, Uplo, N, incX, lda)) return;
  // With N = 3 and lda = 3, row-major element (0,2) of the upper triangle is at offset 2, which
  // column-major reading places at (2,0), in the lower triangle.
  const char uplo = uplo_letter(Uplo, layout == cblas_row_major);
  qel::dsyr(&uplo, &N, &alpha, X, &incX, A, &lda);
}

QEL_EXPORT void cblas_dsyr2(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N,
                            const double alpha, const double* X, const int incX, const double* Y,
                            const int incY, double* A, const int lda) {
  using namespace qel;
  if (level2::bad_syr2("cblas_dsyr2", layout, Uplo, N, incX, incY, lda)) return;
  // The sum of the two outer products is symmetric, so X and Y need no swap here, unlike in
  // cblas_dger.
  const char uplo = uplo_letter(Uplo, layout == cblas_row_major);
  qel::dsyr2(&uplo, &N, &alpha, X, &incX, Y, &incY, A, &lda);
}

QEL_EXPORT void cblas_dtrmv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo,
                            const enum CBLAS_TRANSPOSE TransA, const enum CBLAS_DIAG Diag, const int N,
                            const double* A, const int lda, double* X, const int incX) {
  // Filled in by the helper below and left uninitialised here, so they may be used only after it
  // returns false.
  char u, t, d;
  if (qel::level2::bad_triangular("cblas_dtrmv", layout, Uplo, TransA, Diag, N, lda, incX, u, t, d)) return;
  qel::dtrmv(&u, &t, &d, &N, A, &lda, X, &incX);
}

// Row-major storage 1, 2, 0, 3 is an upper triangle; read by columns it is a lower one with the 2
// below the diagonal. Solving with that lower triangle transposed gives back the caller's system,
// so both letters have to change together.
QEL_EXPORT void cblas_dtrsv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo,
                            const enum CBLAS_TRANSPOSE TransA, const enum CBLAS_DIAG Diag, const int N,
                            const double* A, const int lda, double* X, const int incX) {
  char u, t, d;
  if (qel::level2::bad_triangular("cblas_dtrsv", layout, Uplo, TransA, Diag, N, lda, incX, u, t, d)) return;
  qel::dtrsv(&u, &t, &d, &N, A, &lda, X, &incX);
}

}  // extern "C"
