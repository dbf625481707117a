// The Fortran-style entries of the vector operations, and the two rotation exports `zdrot` and
// `zrotg_`, which call their dispatchers without installing an error handler.
#include "interface/blas_level1.h"

#include "blas/dispatch/level1.h"
#include "interface/export.h"
#include "qel/lapack.h"

namespace qel {

// Nothing but the two integers is dereferenced here, so no count test is needed, and the answer
// for an empty vector is settled in the dispatcher.
double dasum(const f_int* n, const double* x, const f_int* incx) {
  return qel_blas_xdasum(widen(n), x, widen(incx));
}

void daxpy(const f_int* n, const double* alpha, const double* x, const f_int* incx, double* y,
           const f_int* incy) {
  const Int n64 = widen(n);
  // Scalars are read only when there is work: a count below 1 leaves them untouched.
  if (n64 < 1) return;
  // The increments are widened past the count test, so a call with no work reads neither them nor
  // alpha.
  qel_blas_daxpy(n64, *alpha, x, widen(incx), y, widen(incy));
}

void dcopy(const f_int* n, const double* x, const f_int* incx, double* y, const f_int* incy) {
  qel_blas_xdcopy(widen(n), x, widen(incx), y, widen(incy));
}

double ddot(const f_int* n, const double* x, const f_int* incx, const double* y, const f_int* incy) {
  return qel_blas_ddot(widen(n), x, widen(incx), y, widen(incy));
}

double dnrm2(const f_int* n, const double* x, const f_int* incx) {
  return qel_blas_xdnrm2(widen(n), x, widen(incx));
}

// Applies one plane rotation to the pairs taken from x and y, overwriting both vectors in place.
void drot(const f_int* n, double* x, const f_int* incx, double* y, const f_int* incy, const double* c,
          const double* s) {
  const Int n64 = widen(n);
  // Must stay ahead of the call, which dereferences c and s: with a count of 0 or -3 the entry
  // returns having read nothing but n.
  if (n64 < 1) return;
  qel_blas_xdrot(n64, x, widen(incx), y, widen(incy), *c, *s);
}

// There is no count to test, so all four pointers are dereferenced on each call and none may be
// null.
void drotg(double* a, double* b, double* c, double* s) { qel_blas_xdrotg(*a, *b, *c, *s); }

// The parameter array goes on as a pointer and is not read here, which is why this rotation needs
// no count test while drot does.
void drotm(const f_int* n, double* x, const f_int* incx, double* y, const f_int* incy, const double* param) {
  qel_blas_xdrotm(widen(n), x, widen(incx), y, widen(incy), param);
}

// Four scalars are dereferenced unconditionally, y1 through a const pointer, while param is handed
// on as an array.
void drotmg(double* d1, double* d2, double* x1, const double* y1, double* param) {
  qel_blas_xdrotmg(*d1, *d2, *x1, *y1, param);
}

void dscal(const f_int* n, const double* alpha, double* x, const f_int* incx) {
  const Int n64 = widen(n);
  // Guards the read of alpha in the call below.
  if (n64 < 1) return;
  qel_blas_xdscal(n64, *alpha, x, widen(incx));
}

void dswap(const f_int* n, double* x, const f_int* incx, double* y, const f_int* incy) {
  qel_blas_xdswap(widen(n), x, widen(incx), y, widen(incy));
}

double dzasum(const f_int* n, const zcomplex* x, const f_int* incx) {
  return qel_blas_xdzasum(widen(n), x, widen(incx));
}

double dznrm2(const f_int* n, const zcomplex* x, const f_int* incx) {
  return qel_blas_xdznrm2(widen(n), x, widen(incx));
}

// The position comes back as the wide Int, not narrowed to the 32-bit type the count arrived in.
Int idamax(const f_int* n, const double* x, const f_int* incx) {
  return qel_blas_xidamax(widen(n), x, widen(incx));
}
Int idamin(const f_int* n, const double* x, const f_int* incx) {
  return qel_blas_xidamin(widen(n), x, widen(incx));
}
Int izamax(const f_int* n, const zcomplex* x, const f_int* incx) {
  return qel_blas_xizamax(widen(n), x, widen(incx));
}
Int izamin(const f_int* n, const zcomplex* x, const f_int* incx) {
  return qel_blas_xizamin(widen(n), x, widen(incx));
}

void zaxpy(const f_int* n, const zcomplex* alpha, const zcomplex* x, const f_int* incx, zcomplex* y,
           const f_int* incy) {
  const Int n64 = widen(n);
  // The same rule as daxpy, here protecting the read of a complex alpha.
  if (n64 < 1) return;
  qel_blas_zaxpy(n64, *alpha, x, widen(incx), y, widen(incy));
}

void zcopy(const f_int* n, const zcomplex* x, const f_int* incx, zcomplex* y, const f_int* incy) {
  qel_blas_xzcopy(widen(n), x, widen(incx), y, widen(incy));
}

// A complex result travels through memory instead of a return register, so the caller must supply
// storage for it. By the BLAS definition this variant conjugates x, and zdotu does not.
zcomplex* zdotc(zcomplex* result, const f_int* n, const zcomplex* x, const f_int* incx, const zcomplex* y,
                const f_int* incy) {
  return qel_blas_zdotc(result, widen(n), x, widen(incx), y, widen(incy));
}

zcomplex* zdotu(zcomplex* result, const f_int* n, const zcomplex* x, const f_int* incx, const zcomplex* y,
                const f_int* incy) {
  return qel_blas_xzdotu(result, widen(n), x, widen(incx), y, widen(incy));
}

void zscal(const f_int* n, const zcomplex* alpha, zcomplex* x, const f_int* incx) {
  const Int n64 = widen(n);
  if (n64 < 1) return;
  qel_blas_xzscal(n64, *alpha, x, widen(incx));
}

void zswap(const f_int* n, zcomplex* x, const f_int* incx, zcomplex* y, const f_int* incy) {
  qel_blas_xzswap(widen(n), x, widen(incx), y, widen(incy));
}

void zrotg(zcomplex* ca, const zcomplex* cb, double* c, zcomplex* s) { qel_blas_xzrotg(*ca, *cb, *c, *s); }

}  // namespace qel

extern "C" {

// Rotates two complex vectors by a real cosine and sine. The void pointers are cast, not copied,
// so the caller's own storage is rotated.
QEL_EXPORT void zdrot(const int* n, void* cx, const int* incx, void* cy, const int* incy, const double* c,
                      const double* s) {
  // This compiles because f_int and int are the same type on the platform; widen would reject a
  // pointer to another integer type.
  const qel::Int n64 = qel::widen(n);
  if (n64 < 1) return;
  qel::qel_blas_xzdrot(n64, static_cast<qel::zcomplex*>(cx), qel::widen(incx),
                       static_cast<qel::zcomplex*>(cy), qel::widen(incy), *c, *s);
}

// Goes through the internal zrotg after casting, so both share one path to the dispatcher.
QEL_EXPORT void zrotg_(void* ca, const void* cb, double* c, void* s) {
  qel::zrotg(static_cast<qel::zcomplex*>(ca), static_cast<const qel::zcomplex*>(cb), c,
             static_cast<qel::zcomplex*>(s));
}

}  // extern "C"
