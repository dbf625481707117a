// The CBLAS vector functions: each keeps its value arguments in locals and hands their addresses
// to the Fortran-style entry of the same routine; nothing is checked. The index searches answer
// 0-based positions and 0 for N < 1 or incX < 1 without calling the entry.
#include <cstddef>

#include "interface/blas_level1.h"
#include "interface/export.h"
#include "qel/cblas.h"

using qel::f_int;
using qel::zcomplex;

namespace {

// The CBLAS interface passes complex data as untyped pointers, so these two casts are where it
// gets its element type. Nothing is converted or copied: the caller's memory must already hold
// zcomplex elements, and increments count whole complex elements, not doubles.
const zcomplex* zc(const void* p) { return static_cast<const zcomplex*>(p); }
zcomplex* zm(void* p) { return static_cast<zcomplex*>(p); }

/// The entry's 1-based answer, taken as a 32-bit value, widened and made 0-based.
size_t zero_based(qel::Int one_based) {
  // An answer of 3 becomes 2. An answer of 0 would become -1 and wrap to the largest size_t, so
  // the searches below return early for empty input instead of passing such an answer through
  // here.
  return static_cast<size_t>(static_cast<qel::Int>(static_cast<f_int>(one_based)) - 1);
}

}  // namespace

extern "C" {

QEL_EXPORT double cblas_dasum(const int N, const double* X, const int incX) {
  // N and incX are this call's own copies, so the addresses handed on are good only until the
  // entry returns.
  return qel::dasum(&N, X, &incX);
}

QEL_EXPORT double cblas_dnrm2(const int N, const double* X, const int incX) {
  return qel::dnrm2(&N, X, &incX);
}

QEL_EXPORT double cblas_dzasum(const int N, const void* X, const int incX) {
  return qel::dzasum(&N, zc(X), &incX);
}

QEL_EXPORT double cblas_dznrm2(const int N, const void* X, const int incX) {
  return qel::dznrm2(&N, zc(X), &incX);
}

QEL_EXPORT double cblas_ddot(const int N, const double* X, const int incX, const double* Y, const int incY) {
  return qel::ddot(&N, X, &incX, Y, &incY);
}

QEL_EXPORT void cblas_dcopy(const int N, const double* X, const int incX, double* Y, const int incY) {
  qel::dcopy(&N, X, &incX, Y, &incY);
}

QEL_EXPORT void cblas_dswap(const int N, double* X, const int incX, double* Y, const int incY) {
  qel::dswap(&N, X, &incX, Y, &incY);
}

QEL_EXPORT void cblas_zcopy(const int N, const void* X, const int incX, void* Y, const int incY) {
  qel::zcopy(&N, zc(X), &incX, zm(Y), &incY);
}

QEL_EXPORT void cblas_zswap(const int N, void* X, const int incX, void* Y, const int incY) {
  qel::zswap(&N, zm(X), &incX, zm(Y), &incY);
}

QEL_EXPORT void cblas_daxpy(const int N, const double alpha, const double* X, const int incX, double* Y,
                            const int incY) {
  // A real alpha arrives by value and needs its address taken; in the complex functions alpha is
  // already a pointer and is only cast.
  qel::daxpy(&N, &alpha, X, &incX, Y, &incY);
}

QEL_EXPORT void cblas_zaxpy(const int N, const void* alpha, const void* X, const int incX, void* Y,
                            const int incY) {
  qel::zaxpy(&N, zc(alpha), zc(X), &incX, zm(Y), &incY);
}

QEL_EXPORT void cblas_dscal(const int N, const double alpha, double* X, const int incX) {
  qel::dscal(&N, &alpha, X, &incX);
}

QEL_EXPORT void cblas_zscal(const int N, const void* alpha, void* X, const int incX) {
  qel::zscal(&N, zc(alpha), zm(X), &incX);
}

QEL_EXPORT void cblas_drot(const int N, double* X, const int incX, double* Y, const int incY, const double c,
                           const double s) {
  qel::drot(&N, X, &incX, Y, &incY, &c, &s);
}

QEL_EXPORT void cblas_drotm(const int N, double* X, const int incX, double* Y, const int incY,
                            const double* P) {
  // P goes through untouched as a read-only array, unlike the rotation of cblas_drot, whose c and
  // s come by value.
  qel::drotm(&N, X, &incX, Y, &incY, P);
}

// All four arguments are pointers already, so the entry works directly on the caller's variables.
QEL_EXPORT void cblas_drotg(double* a, double* b, double* c, double* s) { qel::drotg(a, b, c, s); }

QEL_EXPORT void cblas_drotmg(double* d1, double* d2, double* b1, const double b2, double* P) {
  // Only b2 comes by value, so the entry cannot change the caller's copy of it; the other
  // arguments can be written through.
  qel::drotmg(d1, d2, b1, &b2, P);
}

QEL_EXPORT void cblas_zdotc_sub(const int N, const void* X, const int incX, const void* Y, const int incY,
                                void* dotc) {
  // The complex result is written through the entry's leading pointer argument rather than
  // returned, so no convention for returning a complex value is involved. This form conjugates X.
  qel::zdotc(zm(dotc), &N, zc(X), &incX, zc(Y), &incY);
}

QEL_EXPORT void cblas_zdotu_sub(const int N, const void* X, const int incX, const void* Y, const int incY,
                                void* dotu) {
  // Same result path as cblas_zdotc_sub, but neither vector is conjugated.
  qel::zdotu(zm(dotu), &N, zc(X), &incX, zc(Y), &incY);
}

QEL_EXPORT size_t cblas_idamax(const int N, const double* X, const int incX) {
  // 0 is also the position of the first element, so a caller that must tell an empty vector from a
  // hit at the front has to test N and incX itself.
  if (N < 1 || incX < 1) return 0;
  return zero_based(qel::idamax(&N, X, &incX));
}

QEL_EXPORT size_t cblas_idamin(const int N, const double* X, const int incX) {
  if (N < 1 || incX < 1) return 0;
  return zero_based(qel::idamin(&N, X, &incX));
}

QEL_EXPORT size_t cblas_izamax(const int N, const void* X, const int incX) {
  if (N < 1 || incX < 1) return 0;
  return zero_based(qel::izamax(&N, zc(X), &incX));
}

QEL_EXPORT size_t cblas_izamin(const int N, const void* X, const int incX) {
  // The guard runs before the cast and the call, so X is not touched for an empty vector or a zero
  // or negative increment.
  if (N < 1 || incX < 1) return 0;
  return zero_based(qel::izamin(&N, zc(X), &incX));
}

}  // extern "C"
