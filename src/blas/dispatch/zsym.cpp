// The tables of the complex Hermitian and symmetric level-3 families.
#include "blas/dispatch/zsym.h"

namespace qel {

// Binds the complex Hermitian and symmetric level-3 operations to their per-CPU variants, in the
// slot order def, sse3, ssse3, sse42. The tables are constant-initialized, so no start-up order
// applies to them. zhemm and zsymm share one function type, so only the names keep the conjugating
// and the plain variant apart.
constinit Dispatcher<zhemm_fn> qel_blas_xzhemm{&qel_blas_zhemm_def, &qel_blas_zhemm_sse3,
                                               &qel_blas_zhemm_ssse3, &qel_blas_zhemm_sse42};
constinit Dispatcher<zhemm_fn> qel_blas_xzsymm{&qel_blas_zsymm_def, &qel_blas_zsymm_sse3,
                                               &qel_blas_zsymm_ssse3, &qel_blas_zsymm_sse42};
constinit Dispatcher<zher2k_fn> qel_blas_xzher2k{&qel_blas_zher2k_def, &qel_blas_zher2k_sse3,
                                                 &qel_blas_zher2k_ssse3, &qel_blas_zher2k_sse42};
constinit Dispatcher<zsyr2k_fn> qel_blas_xzsyr2k{&qel_blas_zsyr2k_def, &qel_blas_zsyr2k_sse3,
                                                 &qel_blas_zsyr2k_ssse3, &qel_blas_zsyr2k_sse42};
constinit Dispatcher<zherk_fn> qel_blas_xzherk{&qel_blas_zherk_def, &qel_blas_zherk_sse3,
                                               &qel_blas_zherk_ssse3, &qel_blas_zherk_sse42};
// Block variants are declared for ssse3 and sse42 only; the first two slots take the noop template
// so that the table still has four entries.
constinit Dispatcher<zherk_fn> qel_blas_xzherk_blk{qel_blas_noop<zherk_fn>, qel_blas_noop<zherk_fn>,
                                                   &qel_blas_zherk_blk_ssse3, &qel_blas_zherk_blk_sse42};
constinit Dispatcher<zsyrk_fn> qel_blas_xzsyrk{&qel_blas_zsyrk_def, &qel_blas_zsyrk_sse3,
                                               &qel_blas_zsyrk_ssse3, &qel_blas_zsyrk_sse42};
// Filled like the zherk block table, but with the signature whose alpha and beta are complex.
constinit Dispatcher<zsyrk_fn> qel_blas_xzsyrk_blk{qel_blas_noop<zsyrk_fn>, qel_blas_noop<zsyrk_fn>,
                                                   &qel_blas_zsyrk_blk_ssse3, &qel_blas_zsyrk_blk_sse42};

}  // namespace qel
