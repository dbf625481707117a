// The threaded level-1 layer: when `daxpy` and `ddot` run on a thread team, and the drivers that
// split them into slabs.
#pragma once

#include "core/types.h"
#include "service/cpu.h"

namespace qel {

/// What the go/no-go rules read besides the call's own arguments.
struct Level1Setting {
  qel_cpu_type cpu;
  Int nthr;       // the BLAS domain's thread count
  bool dynamic;   // dynamic mode on
  bool l2_small;  // a second cache of at most 3 MiB was found
};

/// Thread counts the fronts choose; 1 means the calling thread alone.
Int qel_blas_daxpy_team(Int n, Int incx, Int incy, const Level1Setting& s);
Int qel_blas_ddot_team(Int n, Int incx, Int incy, const Level1Setting& s);

/// The drivers: nthr >= 2 slabs of n / nthr elements rounded down to a multiple of 8, the last
/// slab taking the remainder; each slab through the single-thread dispatcher.
void qel_blas_daxpy_omp(Int nthr, Int n, double alpha, const double* x, Int incx, double* y, Int incy);
double qel_blas_ddot_omp(Int nthr, Int n, const double* x, Int incx, const double* y, Int incy);

}  // namespace qel
