// The tables of the complex matrix-vector families.
#include "blas/dispatch/zlevel2.h"

namespace qel {

// Binds each complex matrix-vector operation to one table of four drivers that share a signature,
// listed in the order def, sse3, ssse3, sse42. The template argument checks the signature of a
// slot but not its place, so two swapped variants would still compile. Because of constinit the
// tables are filled at compile time, and code that runs during dynamic initialization can already
// use them.
constinit Dispatcher<zgemv_fn> qel_blas_xzgemv{&qel_blas_zgemv_def, &qel_blas_zgemv_sse3,
                                               &qel_blas_zgemv_ssse3, &qel_blas_zgemv_sse42};
constinit Dispatcher<zger_fn> qel_blas_xzgeru{&qel_blas_zgeru_def, &qel_blas_zgeru_sse3,
                                              &qel_blas_zgeru_ssse3, &qel_blas_zgeru_sse42};
// Shares its function type with zgeru, so the compiler cannot notice a mix-up of the two, yet only
// this family conjugates y.
constinit Dispatcher<zger_fn> qel_blas_xzgerc{&qel_blas_zgerc_def, &qel_blas_zgerc_sse3,
                                              &qel_blas_zgerc_ssse3, &qel_blas_zgerc_sse42};
constinit Dispatcher<zhemv_fn> qel_blas_xzhemv{&qel_blas_zhemv_def, &qel_blas_zhemv_sse3,
                                               &qel_blas_zhemv_ssse3, &qel_blas_zhemv_sse42};
constinit Dispatcher<zher_fn> qel_blas_xzher{&qel_blas_zher_def, &qel_blas_zher_sse3, &qel_blas_zher_ssse3,
                                             &qel_blas_zher_sse42};
constinit Dispatcher<zhpr_fn> qel_blas_xzhpr{&qel_blas_zhpr_def, &qel_blas_zhpr_sse3, &qel_blas_zhpr_ssse3,
                                             &qel_blas_zhpr_sse42};
constinit Dispatcher<zher2_fn> qel_blas_xzher2{&qel_blas_zher2_def, &qel_blas_zher2_sse3,
                                               &qel_blas_zher2_ssse3, &qel_blas_zher2_sse42};
constinit Dispatcher<ztpsv_fn> qel_blas_xztpsv{&qel_blas_ztpsv_def, &qel_blas_ztpsv_sse3,
                                               &qel_blas_ztpsv_ssse3, &qel_blas_ztpsv_sse42};
constinit Dispatcher<ztrmv_fn> qel_blas_xztrmv{&qel_blas_ztrmv_def, &qel_blas_ztrmv_sse3,
                                               &qel_blas_ztrmv_ssse3, &qel_blas_ztrmv_sse42};
// ztrsv_fn is an alias of ztrmv_fn, so a multiply entered here would compile and replace the
// solve; ztpsv and ztpmv share a type in the same way.
constinit Dispatcher<ztrsv_fn> qel_blas_xztrsv{&qel_blas_ztrsv_def, &qel_blas_ztrsv_sse3,
                                               &qel_blas_ztrsv_ssse3, &qel_blas_ztrsv_sse42};
constinit Dispatcher<ztpmv_fn> qel_blas_xztpmv{&qel_blas_ztpmv_def, &qel_blas_ztpmv_sse3,
                                               &qel_blas_ztpmv_ssse3, &qel_blas_ztpmv_sse42};

}  // namespace qel
