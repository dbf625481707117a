// The tables of the real triangular and symmetric matrix-matrix families.
#include "blas/dispatch/level3r.h"

namespace qel {

// Defines the dispatch objects for single-thread triangular and symmetric matrix products and
// solves, which threaded fronts call on a whole problem or on one slab. Slots follow CPU types 0
// to 3.
constinit Dispatcher<trxm_fn> qel_blas_xdtrsm{&qel_blas_dtrsm_def, &qel_blas_dtrsm_sse3,
                                              &qel_blas_dtrsm_ssse3, &qel_blas_dtrsm_sse42};
// Solve and product share trxm_fn, so swapped entries would compile.
constinit Dispatcher<trxm_fn> qel_blas_xdtrmm{&qel_blas_dtrmm_def, &qel_blas_dtrmm_sse3,
                                              &qel_blas_dtrmm_ssse3, &qel_blas_dtrmm_sse42};

constinit Dispatcher<dsymm_fn> qel_blas_xdsymm{&qel_blas_dsymm_def, &qel_blas_dsymm_sse3,
                                               &qel_blas_dsymm_ssse3, &qel_blas_dsymm_sse42};
constinit Dispatcher<dsyr2k_fn> qel_blas_xdsyr2k{&qel_blas_dsyr2k_def, &qel_blas_dsyr2k_sse3,
                                                 &qel_blas_dsyr2k_ssse3, &qel_blas_dsyr2k_sse42};
constinit Dispatcher<dsyrk_fn> qel_blas_xdsyrk{&qel_blas_dsyrk_def, &qel_blas_dsyrk_sse3,
                                               &qel_blas_dsyrk_ssse3, &qel_blas_dsyrk_sse42};
// CPU types 0 and 1 hold the empty variant: a call there returns with C unchanged, not even scaled
// by beta, so callers must use it on types 2 and 3 only.
constinit Dispatcher<dsyrk_fn> qel_blas_xdsyrk_blk{qel_blas_noop<dsyrk_fn>, qel_blas_noop<dsyrk_fn>,
                                                   &qel_blas_dsyrk_blk_ssse3, &qel_blas_dsyrk_blk_sse42};
constinit Dispatcher<dsyrk_fn> qel_blas_xdsyrk_n4{qel_blas_noop<dsyrk_fn>, qel_blas_noop<dsyrk_fn>,
                                                  &qel_blas_dsyrk_n4_ssse3, &qel_blas_dsyrk_n4_sse42};

}  // namespace qel
