// The dispatched families of the vector operations, real and complex.
//
// Each family computes one level-1 operation on vectors with signed increments: element i of a
// vector with a negative increment lies at (n-1-i)*|inc| (it is walked from its far end), and an
// increment of 0 uses the first stored element every time, unless a family says otherwise. The
// index searches answer 1-based positions (0 for an empty vector or an increment below 1). Every
// family accepts any n and increment and returns at once for n < 1.
#pragma once

#include "core/types.h"
#include "service/dispatch.h"

namespace qel {

using dasum_fn = double(Int n, const double* x, Int incx);
using daxpy_fn = void(Int n, double alpha, const double* x, Int incx, double* y, Int incy);
using dcopy_fn = void(Int n, const double* x, Int incx, double* y, Int incy);
using ddot_fn = double(Int n, const double* x, Int incx, const double* y, Int incy);
using dnrm2_fn = double(Int n, const double* x, Int incx);
using drot_fn = void(Int n, double* x, Int incx, double* y, Int incy, double c, double s);
using drotg_fn = void(double& a, double& b, double& c, double& s);
using drotm_fn = void(Int n, double* x, Int incx, double* y, Int incy, const double* param);
using drotmg_fn = void(double& d1, double& d2, double& x1, double y1, double* param);
using dscal_fn = void(Int n, double alpha, double* x, Int incx);
using dswap_fn = void(Int n, double* x, Int incx, double* y, Int incy);
using dzasum_fn = double(Int n, const zcomplex* x, Int incx);
using dznrm2_fn = double(Int n, const zcomplex* x, Int incx);
using idamax_fn = Int(Int n, const double* x, Int incx);
using izamax_fn = Int(Int n, const zcomplex* x, Int incx);
using zaxpy_fn = void(Int n, zcomplex alpha, const zcomplex* x, Int incx, zcomplex* y, Int incy);
using zcopy_fn = void(Int n, const zcomplex* x, Int incx, zcomplex* y, Int incy);
/// Stores the dot product through `result` and returns `result`.
using zdot_fn = zcomplex*(zcomplex* result, Int n, const zcomplex* x, Int incx, const zcomplex* y, Int incy);
using zdrot_fn = void(Int n, zcomplex* x, Int incx, zcomplex* y, Int incy, double c, double s);
using zdscal_fn = void(Int n, double alpha, zcomplex* x, Int incx);
using zrotg_fn = void(zcomplex& ca, zcomplex cb, double& c, zcomplex& s);
using zscal_fn = void(Int n, zcomplex alpha, zcomplex* x, Int incx);
using zswap_fn = void(Int n, zcomplex* x, Int incx, zcomplex* y, Int incy);

extern Dispatcher<dasum_fn> qel_blas_xdasum;
extern Dispatcher<daxpy_fn> qel_blas_xdaxpy;
extern Dispatcher<dcopy_fn> qel_blas_xdcopy;
extern Dispatcher<ddot_fn> qel_blas_xddot;
extern Dispatcher<dnrm2_fn> qel_blas_xdnrm2;
extern Dispatcher<drot_fn> qel_blas_xdrot;
extern Dispatcher<drotg_fn> qel_blas_xdrotg;
extern Dispatcher<drotm_fn> qel_blas_xdrotm;
extern Dispatcher<drotmg_fn> qel_blas_xdrotmg;
extern Dispatcher<dscal_fn> qel_blas_xdscal;
extern Dispatcher<dswap_fn> qel_blas_xdswap;
extern Dispatcher<dzasum_fn> qel_blas_xdzasum;
extern Dispatcher<dznrm2_fn> qel_blas_xdznrm2;
extern Dispatcher<idamax_fn> qel_blas_xidamax;
extern Dispatcher<idamax_fn> qel_blas_xidamin;
extern Dispatcher<izamax_fn> qel_blas_xizamax;
extern Dispatcher<izamax_fn> qel_blas_xizamin;
extern Dispatcher<zaxpy_fn> qel_blas_xzaxpy;
extern Dispatcher<zcopy_fn> qel_blas_xzcopy;
extern Dispatcher<zdot_fn> qel_blas_xzdotc;
extern Dispatcher<zdot_fn> qel_blas_xzdotu;
extern Dispatcher<zdrot_fn> qel_blas_xzdrot;
extern Dispatcher<zdscal_fn> qel_blas_xzdscal;
extern Dispatcher<zrotg_fn> qel_blas_xzrotg;
extern Dispatcher<zscal_fn> qel_blas_xzscal;
extern Dispatcher<zswap_fn> qel_blas_xzswap;

// The variants, by CPU type (def, sse3, ssse3, sse42), each defined with its type's code.
dasum_fn qel_blas_dasum_def, qel_blas_dasum_sse3, qel_blas_dasum_ssse3, qel_blas_dasum_sse42;
daxpy_fn qel_blas_daxpy_def, qel_blas_daxpy_sse3, qel_blas_daxpy_ssse3, qel_blas_daxpy_sse42;
dcopy_fn qel_blas_dcopy_def, qel_blas_dcopy_sse3, qel_blas_dcopy_ssse3, qel_blas_dcopy_sse42;
ddot_fn qel_blas_ddot_def, qel_blas_ddot_sse3, qel_blas_ddot_ssse3, qel_blas_ddot_sse42;
dnrm2_fn qel_blas_dnrm2_def, qel_blas_dnrm2_sse3, qel_blas_dnrm2_ssse3, qel_blas_dnrm2_sse42;
drot_fn qel_blas_drot_def, qel_blas_drot_sse3, qel_blas_drot_ssse3, qel_blas_drot_sse42;
drotg_fn qel_blas_drotg_def, qel_blas_drotg_sse3, qel_blas_drotg_ssse3, qel_blas_drotg_sse42;
drotm_fn qel_blas_drotm_def, qel_blas_drotm_sse3, qel_blas_drotm_ssse3, qel_blas_drotm_sse42;
drotmg_fn qel_blas_drotmg_def, qel_blas_drotmg_sse3, qel_blas_drotmg_ssse3, qel_blas_drotmg_sse42;
dscal_fn qel_blas_dscal_def, qel_blas_dscal_sse3, qel_blas_dscal_ssse3, qel_blas_dscal_sse42;
dswap_fn qel_blas_dswap_def, qel_blas_dswap_sse3, qel_blas_dswap_ssse3, qel_blas_dswap_sse42;
dzasum_fn qel_blas_dzasum_def, qel_blas_dzasum_sse3, qel_blas_dzasum_ssse3, qel_blas_dzasum_sse42;
dznrm2_fn qel_blas_dznrm2_def, qel_blas_dznrm2_sse3, qel_blas_dznrm2_ssse3, qel_blas_dznrm2_sse42;
idamax_fn qel_blas_idamax_def, qel_blas_idamax_sse3, qel_blas_idamax_ssse3, qel_blas_idamax_sse42;
idamax_fn qel_blas_idamin_def, qel_blas_idamin_sse3, qel_blas_idamin_ssse3, qel_blas_idamin_sse42;
izamax_fn qel_blas_izamax_def, qel_blas_izamax_sse3, qel_blas_izamax_ssse3, qel_blas_izamax_sse42;
izamax_fn qel_blas_izamin_def, qel_blas_izamin_sse3, qel_blas_izamin_ssse3, qel_blas_izamin_sse42;
zaxpy_fn qel_blas_zaxpy_def, qel_blas_zaxpy_sse3, qel_blas_zaxpy_ssse3, qel_blas_zaxpy_sse42;
zcopy_fn qel_blas_zcopy_def, qel_blas_zcopy_sse3, qel_blas_zcopy_ssse3, qel_blas_zcopy_sse42;
zdot_fn qel_blas_zdotc_def, qel_blas_zdotc_sse3, qel_blas_zdotc_ssse3, qel_blas_zdotc_sse42;
zdot_fn qel_blas_zdotu_def, qel_blas_zdotu_sse3, qel_blas_zdotu_ssse3, qel_blas_zdotu_sse42;
zdrot_fn qel_blas_zdrot_def, qel_blas_zdrot_sse3, qel_blas_zdrot_ssse3, qel_blas_zdrot_sse42;
zdscal_fn qel_blas_zdscal_def, qel_blas_zdscal_sse3, qel_blas_zdscal_ssse3, qel_blas_zdscal_sse42;
zrotg_fn qel_blas_zrotg_def, qel_blas_zrotg_sse3, qel_blas_zrotg_ssse3, qel_blas_zrotg_sse42;
zscal_fn qel_blas_zscal_def, qel_blas_zscal_sse3, qel_blas_zscal_ssse3, qel_blas_zscal_sse42;
zswap_fn qel_blas_zswap_def, qel_blas_zswap_sse3, qel_blas_zswap_ssse3, qel_blas_zswap_sse42;

// The fronts of the threaded layer. `qel_blas_daxpy` and `qel_blas_ddot` split large calls over
// a thread team on CPU types 2 and 3; `qel_blas_zaxpy` and `qel_blas_zdotc` only forward.
void qel_blas_daxpy(Int n, double alpha, const double* x, Int incx, double* y, Int incy);
double qel_blas_ddot(Int n, const double* x, Int incx, const double* y, Int incy);
void qel_blas_zaxpy(Int n, zcomplex alpha, const zcomplex* x, Int incx, zcomplex* y, Int incy);
zcomplex* qel_blas_zdotc(zcomplex* result, Int n, const zcomplex* x, Int incx, const zcomplex* y, Int incy);

}  // namespace qel
