// The tables of the complex matrix-vector families.
#include "blas/dispatch/zlevel2.h"

namespace qel {

constinit Dispatcher<zgemv_fn> qel_blas_xzgemv{&qel_blas_zgemv_def, &qel_blas_zgemv_sse3,
                                               &qel_blas_zgemv_ssse3, &qel_blas_zgemv_sse42};

}  // namespace qel
