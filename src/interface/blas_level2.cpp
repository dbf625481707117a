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
#include "qel/cblas.h"
#include "service/error.h"

namespace qel {

void dgemv(const char* trans, const f_int* m, const f_int* n, const double* alpha, const double* a,
           const f_int* lda, const double* x, const f_int* incx, const double* beta, double* y,
           const f_int* incy) {
  const Int m64 = widen(m), n64 = widen(n), lda64 = widen(lda), incx64 = widen(incx), incy64 = widen(incy);
  if (qel_blas_argcheck_dgemv(*trans, m64, n64, lda64, incx64, incy64)) return;
  qel_blas_dgemv(parse_op(*trans), m64, n64, *alpha, a, lda64, x, incx64, *beta, y, incy64);
}

void dger(const f_int* m, const f_int* n, const double* alpha, const double* x, const f_int* incx,
          const double* y, const f_int* incy, double* a, const f_int* lda) {
  const Int m64 = widen(m), n64 = widen(n), incx64 = widen(incx), incy64 = widen(incy), lda64 = widen(lda);
  if (qel_blas_argcheck_dger(m64, n64, incx64, incy64, lda64)) return;
  qel_blas_xdger(m64, n64, *alpha, x, incx64, y, incy64, a, lda64);
}

void dsymv(const char* uplo, const f_int* n, const double* alpha, const double* a, const f_int* lda,
           const double* x, const f_int* incx, const double* beta, double* y, const f_int* incy) {
  const Int n64 = widen(n), lda64 = widen(lda), incx64 = widen(incx), incy64 = widen(incy);
  if (qel_blas_argcheck_dsymv(*uplo, n64, lda64, incx64, incy64)) return;
  qel_blas_xdsymv(parse_uplo(*uplo), n64, *alpha, a, lda64, x, incx64, *beta, y, incy64);
}

void dsyr(const char* uplo, const f_int* n, const double* alpha, const double* x, const f_int* incx,
          double* a, const f_int* lda) {
  const Int n64 = widen(n), incx64 = widen(incx), lda64 = widen(lda);
  if (qel_blas_argcheck_dsyr(*uplo, n64, incx64, lda64)) return;
  qel_blas_xdsyr(parse_uplo(*uplo), n64, *alpha, x, incx64, a, lda64);
}

void dsyr2(const char* uplo, const f_int* n, const double* alpha, const double* x, const f_int* incx,
           const double* y, const f_int* incy, double* a, const f_int* lda) {
  const Int n64 = widen(n), incx64 = widen(incx), incy64 = widen(incy), lda64 = widen(lda);
  if (qel_blas_argcheck_dsyr2(*uplo, n64, incx64, incy64, lda64)) return;
  qel_blas_xdsyr2(parse_uplo(*uplo), n64, *alpha, x, incx64, y, incy64, a, lda64);
}

void dtrmv(const char* uplo, const char* trans, const char* diag, const f_int* n, const double* a,
           const f_int* lda, double* x, const f_int* incx) {
  const Int n64 = widen(n), lda64 = widen(lda), incx64 = widen(incx);
  if (qel_blas_argcheck_dtrmv(*uplo, *trans, *diag, n64, lda64, incx64)) return;
  qel_blas_xdtrmv(parse_uplo(*uplo), parse_op(*trans), parse_diag(*diag), n64, a, lda64, x, incx64);
}

void dtrsv(const char* uplo, const char* trans, const char* diag, const f_int* n, const double* a,
           const f_int* lda, double* x, const f_int* incx) {
  const Int n64 = widen(n), lda64 = widen(lda), incx64 = widen(incx);
  if (qel_blas_argcheck_dtrsv(*uplo, *trans, *diag, n64, lda64, incx64)) return;
  qel_blas_xdtrsv(parse_uplo(*uplo), parse_op(*trans), parse_diag(*diag), n64, a, lda64, x, incx64);
}

}  // namespace qel

namespace {

using qel::f_int;

/// Reports `position` under `name` and answers true, so that a check reads `if (bad(...)) return;`.
bool report(const char* name, int position) {
  qel::qel_serv_cblas_xerbla(name, position);
  return true;
}

/// The checks of the triangular wrappers; the letters of the column-major request when they pass.
bool triangular_args(const char* name, int layout, int uplo, int trans, int diag, int n, int lda, int incx,
                     char& u, char& t, char& d) {
  using namespace qel;
  if (!valid_layout(layout)) return report(name, 1);
  const bool row = layout == cblas_row_major;
  if (!valid_uplo(uplo)) return report(name, 2);
  if (!valid_trans(trans)) return report(name, 3);
  if (!valid_diag(diag)) return report(name, 4);
  if (n < 0) return report(name, 5);
  if (lda < std::max(1, n)) return report(name, 7);
  if (incx == 0) return report(name, 9);
  u = uplo_letter(uplo, row);
  t = row ? flipped_trans_letter(trans) : trans_letter(trans);
  d = diag_letter(diag);
  return false;
}

}  // namespace

extern "C" {

QEL_EXPORT void cblas_dgemv(const enum CBLAS_LAYOUT layout, const enum CBLAS_TRANSPOSE TransA, const int M,
                            const int N, const double alpha, const double* A, const int lda, const double* X,
                            const int incX, const double beta, double* Y, const int incY) {
  using namespace qel;
  constexpr const char* name = "cblas_dgemv";
  if (!valid_layout(layout)) return (void)report(name, 1);
  const bool row = layout == cblas_row_major;
  if (!valid_trans(TransA)) return (void)report(name, 2);
  if (M < 0) return (void)report(name, 3);
  if (N < 0) return (void)report(name, 4);
  if (lda < std::max(1, row ? N : M)) return (void)report(name, 7);
  if (incX == 0) return (void)report(name, 9);
  if (incY == 0) return (void)report(name, 12);
  const char trans = row ? flipped_trans_letter(TransA) : trans_letter(TransA);
  const f_int m = row ? N : M, n = row ? M : N;
  qel::dgemv(&trans, &m, &n, &alpha, A, &lda, X, &incX, &beta, Y, &incY);
}

QEL_EXPORT void cblas_dger(const enum CBLAS_LAYOUT layout, const int M, const int N, const double alpha,
                           const double* X, const int incX, const double* Y, const int incY, double* A,
                           const int lda) {
  using namespace qel;
  constexpr const char* name = "cblas_dger";
  if (!valid_layout(layout)) return (void)report(name, 1);
  const bool row = layout == cblas_row_major;
  if (M < 0) return (void)report(name, 2);
  if (N < 0) return (void)report(name, 3);
  if (lda < std::max(1, row ? N : M)) return (void)report(name, 10);
  if (incX == 0) return (void)report(name, 6);
  if (incY == 0) return (void)report(name, 8);
  if (row) {
    qel::dger(&N, &M, &alpha, Y, &incY, X, &incX, A, &lda);
  } else {
    qel::dger(&M, &N, &alpha, X, &incX, Y, &incY, A, &lda);
  }
}

QEL_EXPORT void cblas_dsymv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N,
                            const double alpha, const double* A, const int lda, const double* X,
                            const int incX, const double beta, double* Y, const int incY) {
  using namespace qel;
  constexpr const char* name = "cblas_dsymv";
  if (!valid_layout(layout)) return (void)report(name, 1);
  if (!valid_uplo(Uplo)) return (void)report(name, 2);
  if (N < 0) return (void)report(name, 3);
  if (lda < std::max(1, N)) return (void)report(name, 6);
  if (incX == 0) return (void)report(name, 8);
  if (incY == 0) return (void)report(name, 11);
  const char uplo = uplo_letter(Uplo, layout == cblas_row_major);
  qel::dsymv(&uplo, &N, &alpha, A, &lda, X, &incX, &beta, Y, &incY);
}

QEL_EXPORT void cblas_dsyr(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N,
                           const double alpha, const double* X, const int incX, double* A, const int lda) {
  using namespace qel;
  constexpr const char* name = "cblas_dsyr";
  if (!valid_layout(layout)) return (void)report(name, 1);
  if (!valid_uplo(Uplo)) return (void)report(name, 2);
  if (N < 0) return (void)report(name, 3);
  if (lda < std::max(1, N)) return (void)report(name, 8);
  if (incX == 0) return (void)report(name, 6);
  const char uplo = uplo_letter(Uplo, layout == cblas_row_major);
  qel::dsyr(&uplo, &N, &alpha, X, &incX, A, &lda);
}

QEL_EXPORT void cblas_dsyr2(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N,
                            const double alpha, const double* X, const int incX, const double* Y,
                            const int incY, double* A, const int lda) {
  using namespace qel;
  constexpr const char* name = "cblas_dsyr2";
  if (!valid_layout(layout)) return (void)report(name, 1);
  if (!valid_uplo(Uplo)) return (void)report(name, 2);
  if (N < 0) return (void)report(name, 3);
  if (lda < std::max(1, N)) return (void)report(name, 10);
  if (incX == 0) return (void)report(name, 6);
  if (incY == 0) return (void)report(name, 8);
  const char uplo = uplo_letter(Uplo, layout == cblas_row_major);
  qel::dsyr2(&uplo, &N, &alpha, X, &incX, Y, &incY, A, &lda);
}

QEL_EXPORT void cblas_dtrmv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo,
                            const enum CBLAS_TRANSPOSE TransA, const enum CBLAS_DIAG Diag, const int N,
                            const double* A, const int lda, double* X, const int incX) {
  char u, t, d;
  if (triangular_args("cblas_dtrmv", layout, Uplo, TransA, Diag, N, lda, incX, u, t, d)) return;
  qel::dtrmv(&u, &t, &d, &N, A, &lda, X, &incX);
}

QEL_EXPORT void cblas_dtrsv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo,
                            const enum CBLAS_TRANSPOSE TransA, const enum CBLAS_DIAG Diag, const int N,
                            const double* A, const int lda, double* X, const int incX) {
  char u, t, d;
  if (triangular_args("cblas_dtrsv", layout, Uplo, TransA, Diag, N, lda, incX, u, t, d)) return;
  qel::dtrsv(&u, &t, &d, &N, A, &lda, X, &incX);
}

}  // extern "C"
