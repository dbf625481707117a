// The tables of the complex matrix-vector families.
#include "blas/dispatch/zlevel2.h"

namespace qel {

constinit Dispatcher<zgemv_fn> qel_blas_xzgemv{&qel_blas_zgemv_def, &qel_blas_zgemv_sse3,
                                               &qel_blas_zgemv_ssse3, &qel_blas_zgemv_sse42};
constinit Dispatcher<zhemv_fn> qel_blas_xzhemv{&qel_blas_zhemv_def, &qel_blas_zhemv_sse3,
                                               &qel_blas_zhemv_ssse3, &qel_blas_zhemv_sse42};
constinit Dispatcher<zher2_fn> qel_blas_xzher2{&qel_blas_zher2_def, &qel_blas_zher2_sse3,
                                               &qel_blas_zher2_ssse3, &qel_blas_zher2_sse42};

}  // namespace qel
