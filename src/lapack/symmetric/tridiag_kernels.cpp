// The dispatchers of the tridiagonal reduction kernels.
#include "lapack/symmetric/tridiag_kernels.h"

namespace qel {

// The four kernels of a family share one function type, so the compiler accepts them in any order;
// keep the sequence def, sse3, ssse3, sse42 in each table. constinit requires constant
// initialization, so the table is filled before any dynamic initializer runs.
constinit Dispatcher<dsymv_blk_fn> qel_lapack_xdsymv_blk{
    &qel_lapack_dsymv_blk_def, &qel_lapack_dsymv_blk_sse3, &qel_lapack_dsymv_blk_ssse3,
    &qel_lapack_dsymv_blk_sse42};
constinit Dispatcher<dsyr2_blk_fn> qel_lapack_xdsyr2_blk{
    &qel_lapack_dsyr2_blk_def, &qel_lapack_dsyr2_blk_sse3, &qel_lapack_dsyr2_blk_ssse3,
    &qel_lapack_dsyr2_blk_sse42};
constinit Dispatcher<zhemv_blk_fn> qel_lapack_xzhemv_blk{
    &qel_lapack_zhemv_blk_def, &qel_lapack_zhemv_blk_sse3, &qel_lapack_zhemv_blk_ssse3,
    &qel_lapack_zhemv_blk_sse42};
constinit Dispatcher<zher2_blk_fn> qel_lapack_xzher2_blk{
    &qel_lapack_zher2_blk_def, &qel_lapack_zher2_blk_sse3, &qel_lapack_zher2_blk_ssse3,
    &qel_lapack_zher2_blk_sse42};
// The three extents of this family are all Int, in the order m, k, n.
constinit Dispatcher<dsyr2k_blk_fn> qel_lapack_xdsyr2k_blk{
    &qel_lapack_dsyr2k_blk_def, &qel_lapack_dsyr2k_blk_sse3, &qel_lapack_dsyr2k_blk_ssse3,
    &qel_lapack_dsyr2k_blk_sse42};
constinit Dispatcher<zher2k_blk_fn> qel_lapack_xzher2k_blk{
    &qel_lapack_zher2k_blk_def, &qel_lapack_zher2k_blk_sse3, &qel_lapack_zher2k_blk_ssse3,
    &qel_lapack_zher2k_blk_sse42};

}  // namespace qel
