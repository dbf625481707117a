// The tables of the complex triangular solve and multiply.
#include "blas/dispatch/ztrxm.h"

namespace qel {

constinit Dispatcher<ztrxm_fn> qel_blas_xztrsm{&qel_blas_ztrsm_def, &qel_blas_ztrsm_sse3,
                                               &qel_blas_ztrsm_ssse3, &qel_blas_ztrsm_sse42};
constinit Dispatcher<ztrxm_fn> qel_blas_xztrmm{&qel_blas_ztrmm_def, &qel_blas_ztrmm_sse3,
                                               &qel_blas_ztrmm_ssse3, &qel_blas_ztrmm_sse42};

}  // namespace qel
