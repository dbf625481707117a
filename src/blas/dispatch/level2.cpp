// The tables of the real matrix-vector families: one variant per CPU type, bound on first call.
#include "blas/dispatch/level2.h"

namespace qel {

// Defines the dispatch objects for the real matrix-vector operations, each pairing one signature
// with four variants placed by CPU type 0 to 3. A call through an object goes straight to a
// variant that validates nothing, so sizes, strides and leading dimensions must be checked
// beforehand. These are the single-thread entries: the team behind the threaded dgemv front runs
// its slabs through the first table.
constinit Dispatcher<dgemv_fn> qel_blas_xdgemv{&qel_blas_dgemv_def, &qel_blas_dgemv_sse3,
                                               &qel_blas_dgemv_ssse3, &qel_blas_dgemv_sse42};
constinit Dispatcher<dger_fn> qel_blas_xdger{&qel_blas_dger_def, &qel_blas_dger_sse3, &qel_blas_dger_ssse3,
                                             &qel_blas_dger_sse42};
constinit Dispatcher<dsymv_fn> qel_blas_xdsymv{&qel_blas_dsymv_def, &qel_blas_dsymv_sse3,
                                               &qel_blas_dsymv_ssse3, &qel_blas_dsymv_sse42};
constinit Dispatcher<dsyr_fn> qel_blas_xdsyr{&qel_blas_dsyr_def, &qel_blas_dsyr_sse3, &qel_blas_dsyr_ssse3,
                                             &qel_blas_dsyr_sse42};
constinit Dispatcher<dspr_fn> qel_blas_xdspr{&qel_blas_dspr_def, &qel_blas_dspr_sse3, &qel_blas_dspr_ssse3,
                                             &qel_blas_dspr_sse42};
constinit Dispatcher<dsyr2_fn> qel_blas_xdsyr2{&qel_blas_dsyr2_def, &qel_blas_dsyr2_sse3,
                                               &qel_blas_dsyr2_ssse3, &qel_blas_dsyr2_sse42};
constinit Dispatcher<dtrmv_fn> qel_blas_xdtrmv{&qel_blas_dtrmv_def, &qel_blas_dtrmv_sse3,
                                               &qel_blas_dtrmv_ssse3, &qel_blas_dtrmv_sse42};
// dtrsv_fn is an alias of dtrmv_fn, so the compiler cannot tell a solve from a multiply if entries
// are mixed up.
constinit Dispatcher<dtrsv_fn> qel_blas_xdtrsv{&qel_blas_dtrsv_def, &qel_blas_dtrsv_sse3,
                                               &qel_blas_dtrsv_ssse3, &qel_blas_dtrsv_sse42};
// The packed families take no lda.
constinit Dispatcher<dtpmv_fn> qel_blas_xdtpmv{&qel_blas_dtpmv_def, &qel_blas_dtpmv_sse3,
                                               &qel_blas_dtpmv_ssse3, &qel_blas_dtpmv_sse42};
constinit Dispatcher<dtpsv_fn> qel_blas_xdtpsv{&qel_blas_dtpsv_def, &qel_blas_dtpsv_sse3,
                                               &qel_blas_dtpsv_ssse3, &qel_blas_dtpsv_sse42};

}  // namespace qel
