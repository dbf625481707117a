// What the real and the complex matrix-vector entries share: the bodies of the Fortran-style
// entries (widen the integers, run the routine's checker, call the routine) and the checks of the
// CBLAS functions whose codes, sizes and positions are the same for both element types.
//
// A CBLAS check reports the first bad argument by its CBLAS position under the function's name
// and answers true, so that a caller reads `if (bad_...(...)) return;`.
#pragma once

#include <algorithm>

#include "core/types.h"
#include "interface/blas_entry.h"
#include "interface/cblas_codes.h"
#include "service/error.h"

namespace qel::level2 {

/// y := alpha*op(A)*x + beta*y.
template <class T, class Check, class Run>
void gemv_entry(Check&& check, Run&& run, const char* trans, const f_int* m, const f_int* n, const T* alpha,
                const T* a, const f_int* lda, const T* x, const f_int* incx, const T* beta, T* y,
                const f_int* incy) {
  const Int m64 = widen(m), n64 = widen(n), lda64 = widen(lda), incx64 = widen(incx), incy64 = widen(incy);
  if (check(*trans, m64, n64, lda64, incx64, incy64)) return;
  run(parse_op(*trans), m64, n64, *alpha, a, lda64, x, incx64, *beta, y, incy64);
}

/// A := alpha*x*y' + A, y' the transpose or the conjugate transpose as `run` forms it.
template <class T, class Check, class Run>
void ger_entry(Check&& check, Run&& run, const f_int* m, const f_int* n, const T* alpha, const T* x,
               const f_int* incx, const T* y, const f_int* incy, T* a, const f_int* lda) {
  const Int m64 = widen(m), n64 = widen(n), incx64 = widen(incx), incy64 = widen(incy), lda64 = widen(lda);
  if (check(m64, n64, incx64, incy64, lda64)) return;
  run(m64, n64, *alpha, x, incx64, y, incy64, a, lda64);
}

/// y := alpha*A*x + beta*y for the uplo triangle of a symmetric or Hermitian A.
template <class T, class Check, class Run>
void symv_entry(Check&& check, Run&& run, const char* uplo, const f_int* n, const T* alpha, const T* a,
                const f_int* lda, const T* x, const f_int* incx, const T* beta, T* y, const f_int* incy) {
  const Int n64 = widen(n), lda64 = widen(lda), incx64 = widen(incx), incy64 = widen(incy);
  if (check(*uplo, n64, lda64, incx64, incy64)) return;
  run(parse_uplo(*uplo), n64, *alpha, a, lda64, x, incx64, *beta, y, incy64);
}

/// A := alpha*x*x' + A on the uplo triangle; alpha is real for both element types.
template <class T, class Check, class Run>
void syr_entry(Check&& check, Run&& run, const char* uplo, const f_int* n, const double* alpha, const T* x,
               const f_int* incx, T* a, const f_int* lda) {
  const Int n64 = widen(n), incx64 = widen(incx), lda64 = widen(lda);
  if (check(*uplo, n64, incx64, lda64)) return;
  run(parse_uplo(*uplo), n64, *alpha, x, incx64, a, lda64);
}

/// A := alpha*x*y' + alpha'*y*x' + A on the uplo triangle.
template <class T, class Check, class Run>
void syr2_entry(Check&& check, Run&& run, const char* uplo, const f_int* n, const T* alpha, const T* x,
                const f_int* incx, const T* y, const f_int* incy, T* a, const f_int* lda) {
  const Int n64 = widen(n), incx64 = widen(incx), incy64 = widen(incy), lda64 = widen(lda);
  if (check(*uplo, n64, incx64, incy64, lda64)) return;
  run(parse_uplo(*uplo), n64, *alpha, x, incx64, y, incy64, a, lda64);
}

/// x := op(A)*x or x := op(A)^-1*x for a triangular A.
template <class T, class Check, class Run>
void trxv_entry(Check&& check, Run&& run, const char* uplo, const char* trans, const char* diag,
                const f_int* n, const T* a, const f_int* lda, T* x, const f_int* incx) {
  const Int n64 = widen(n), lda64 = widen(lda), incx64 = widen(incx);
  if (check(*uplo, *trans, *diag, n64, lda64, incx64)) return;
  run(parse_uplo(*uplo), parse_op(*trans), parse_diag(*diag), n64, a, lda64, x, incx64);
}

/// Reports `position` under `name` and answers true.
inline bool report(const char* name, int position) {
  qel_serv_cblas_xerbla(name, position);
  return true;
}

/// The rank-1 update's checks (cblas_dger, cblas_zgeru, cblas_zgerc).
inline bool bad_ger(const char* name, int layout, int M, int N, int incX, int incY, int lda) {
  if (!valid_layout(layout)) return report(name, 1);
  const bool row = layout == cblas_row_major;
  if (M < 0) return report(name, 2);
  if (N < 0) return report(name, 3);
  if (lda < std::max(1, row ? N : M)) return report(name, 10);
  if (incX == 0) return report(name, 6);
  if (incY == 0) return report(name, 8);
  return false;
}

/// The symmetric or Hermitian product's checks (cblas_dsymv, cblas_zhemv).
inline bool bad_symv(const char* name, int layout, int uplo, int N, int lda, int incX, int incY) {
  if (!valid_layout(layout)) return report(name, 1);
  if (!valid_uplo(uplo)) return report(name, 2);
  if (N < 0) return report(name, 3);
  if (lda < std::max(1, N)) return report(name, 6);
  if (incX == 0) return report(name, 8);
  if (incY == 0) return report(name, 11);
  return false;
}

/// The symmetric or Hermitian rank-1 update's checks (cblas_dsyr, cblas_zher).
inline bool bad_syr(const char* name, int layout, int uplo, int N, int incX, int lda) {
  if (!valid_layout(layout)) return report(name, 1);
  if (!valid_uplo(uplo)) return report(name, 2);
  if (N < 0) return report(name, 3);
  if (lda < std::max(1, N)) return report(name, 8);
  if (incX == 0) return report(name, 6);
  return false;
}

/// The symmetric or Hermitian rank-2 update's checks (cblas_dsyr2, cblas_zher2).
inline bool bad_syr2(const char* name, int layout, int uplo, int N, int incX, int incY, int lda) {
  if (!valid_layout(layout)) return report(name, 1);
  if (!valid_uplo(uplo)) return report(name, 2);
  if (N < 0) return report(name, 3);
  if (lda < std::max(1, N)) return report(name, 10);
  if (incX == 0) return report(name, 6);
  if (incY == 0) return report(name, 8);
  return false;
}

/// The triangular functions' checks; the letters of the column-major request when they pass
/// (triangle and transpose code flipped for row-major).
inline bool bad_triangular(const char* name, int layout, int uplo, int trans, int diag, int n, int lda,
                           int incx, char& u, char& t, char& d) {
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

}  // namespace qel::level2
