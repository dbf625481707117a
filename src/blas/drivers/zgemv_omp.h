// The threaded front of the complex general matrix-vector multiply and its slab driver.
#pragma once

#include "core/types.h"
#include "service/cpu.h"

namespace qel {

/// y := alpha*op(A)*x + beta*y. Returns at once for m < 1 or n < 1 (y not scaled). Large calls on
/// CPU types 2 and 3 are cut into one slab of y per thread; all others, and any call with incy = 0,
/// run on the calling thread.
void qel_blas_zgemv(Op trans, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* x,
                    Int incx, zcomplex beta, zcomplex* y, Int incy);

/// Cuts y into nthr slabs (rows for NoTrans, in multiples of 8; columns otherwise), the last slab
/// taking the remainder, and runs the single-thread driver on each inside one parallel region.
void qel_blas_zgemv_omp(Int nthr, Op trans, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                        const zcomplex* x, Int incx, zcomplex beta, zcomplex* y, Int incy);

/// True when the front would thread a call of this shape with nthr threads on CPU type cpu.
bool qel_blas_zgemv_threads(Op trans, Int m, Int n, qel_cpu_type cpu, Int nthr);

}  // namespace qel
