// The tables of the real triangular and symmetric matrix-matrix families. The triangular solve
// and multiply of CPU types 2 and 3 run the CPU type 0 driver until their own drivers exist.
#include "blas/dispatch/level3r.h"

namespace qel {

constinit Dispatcher<trxm_fn> qel_blas_xdtrsm{&qel_blas_dtrsm_def, &qel_blas_dtrsm_sse3, &qel_blas_dtrsm_def,
                                              &qel_blas_dtrsm_def};
constinit Dispatcher<trxm_fn> qel_blas_xdtrmm{&qel_blas_dtrmm_def, &qel_blas_dtrmm_sse3, &qel_blas_dtrmm_def,
                                              &qel_blas_dtrmm_def};

}  // namespace qel
