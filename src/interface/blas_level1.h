// The Fortran-style entries of the vector operations: every argument by pointer, integers 32-bit.
// Each widens its integers and calls the dispatcher or threaded front of its family; none checks
// anything, so any count or increment reaches the routine. The index searches answer the
// routine's 1-based position; `zdotc` and `zdotu` store through `result` and return it.
#pragma once

#include "core/types.h"
#include "interface/blas_entry.h"

namespace qel {

double dasum(const f_int* n, const double* x, const f_int* incx);
void daxpy(const f_int* n, const double* alpha, const double* x, const f_int* incx, double* y,
           const f_int* incy);
void dcopy(const f_int* n, const double* x, const f_int* incx, double* y, const f_int* incy);
double ddot(const f_int* n, const double* x, const f_int* incx, const double* y, const f_int* incy);
double dnrm2(const f_int* n, const double* x, const f_int* incx);
void drot(const f_int* n, double* x, const f_int* incx, double* y, const f_int* incy, const double* c,
          const double* s);
void drotg(double* a, double* b, double* c, double* s);
void drotm(const f_int* n, double* x, const f_int* incx, double* y, const f_int* incy, const double* param);
void drotmg(double* d1, double* d2, double* x1, const double* y1, double* param);
void dscal(const f_int* n, const double* alpha, double* x, const f_int* incx);
void dswap(const f_int* n, double* x, const f_int* incx, double* y, const f_int* incy);
double dzasum(const f_int* n, const zcomplex* x, const f_int* incx);
double dznrm2(const f_int* n, const zcomplex* x, const f_int* incx);
Int idamax(const f_int* n, const double* x, const f_int* incx);
Int idamin(const f_int* n, const double* x, const f_int* incx);
Int izamax(const f_int* n, const zcomplex* x, const f_int* incx);
Int izamin(const f_int* n, const zcomplex* x, const f_int* incx);
void zaxpy(const f_int* n, const zcomplex* alpha, const zcomplex* x, const f_int* incx, zcomplex* y,
           const f_int* incy);
void zcopy(const f_int* n, const zcomplex* x, const f_int* incx, zcomplex* y, const f_int* incy);
zcomplex* zdotc(zcomplex* result, const f_int* n, const zcomplex* x, const f_int* incx, const zcomplex* y,
                const f_int* incy);
zcomplex* zdotu(zcomplex* result, const f_int* n, const zcomplex* x, const f_int* incx, const zcomplex* y,
                const f_int* incy);
void zscal(const f_int* n, const zcomplex* alpha, zcomplex* x, const f_int* incx);
void zswap(const f_int* n, zcomplex* x, const f_int* incx, zcomplex* y, const f_int* incy);
/// The internal entry behind the export `zrotg_`: forwards its four pointers.
void zrotg(zcomplex* ca, const zcomplex* cb, double* c, zcomplex* s);

}  // namespace qel
