// The tables of the real multiply's dispatched families: one variant per CPU type (def, sse3,
// ssse3, sse42), the empty variant where a type has none. The _sse41 families serve CPU type 2
// with SSE4.1 only; their callers test for it before calling.
#include "blas/dispatch/dgemm.h"

namespace qel {

// Slots run in CPU type order, 0 to 3, so a variant in the wrong position would run on the wrong
// processor. This family fills all four, so a call does the multiply on every CPU type. constinit
// makes the compiler reject a table that would need run-time initialisation, so other static
// initialisers can't find it unfilled.
constinit Dispatcher<dgemm_fn> qel_blas_xdgemm{&qel_blas_dgemm_def, &qel_blas_dgemm_sse3,
                                               &qel_blas_dgemm_ssse3, &qel_blas_dgemm_sse42};
// On types 0 and 1 the call returns with C unscaled, so beta must be applied some other way there.
constinit Dispatcher<dgemm_scalec_fn> qel_blas_xdgemm_scalec{
    qel_blas_noop<dgemm_scalec_fn>, qel_blas_noop<dgemm_scalec_fn>, &qel_blas_dgemm_scalec_ssse3,
    &qel_blas_dgemm_scalec_sse42};
constinit Dispatcher<dgemm_fn> qel_blas_xdgemm_tile{qel_blas_noop<dgemm_fn>, qel_blas_noop<dgemm_fn>,
                                                    &qel_blas_dgemm_tile_ssse3, &qel_blas_dgemm_tile_sse42};
// Type 3 is empty here too; its tile worker is in qel_blas_xdgemm_tile.
constinit Dispatcher<dgemm_fn> qel_blas_xdgemm_tile_sse41{
    qel_blas_noop<dgemm_fn>, qel_blas_noop<dgemm_fn>, &qel_blas_dgemm_tile_sse41, qel_blas_noop<dgemm_fn>};
constinit Dispatcher<dgemm_tile1d_fn> qel_blas_xdgemm_tile1d{
    qel_blas_noop<dgemm_tile1d_fn>, qel_blas_noop<dgemm_tile1d_fn>, &qel_blas_dgemm_tile1d_ssse3,
    qel_blas_noop<dgemm_tile1d_fn>};
// The empty variant writes none of mb, nb and kb: a size passed as 0 is still 0 afterwards on
// types 0, 1 and 3.
constinit Dispatcher<dgemm_blksz_fn> qel_blas_xdgemm_blksz{
    qel_blas_noop<dgemm_blksz_fn>, qel_blas_noop<dgemm_blksz_fn>, &qel_blas_dgemm_blksz_ssse3,
    qel_blas_noop<dgemm_blksz_fn>};
constinit Dispatcher<dgemm_blksz_fn> qel_blas_xdgemm_blksz_sse41{
    qel_blas_noop<dgemm_blksz_fn>, qel_blas_noop<dgemm_blksz_fn>, &qel_blas_dgemm_blksz_sse41,
    qel_blas_noop<dgemm_blksz_fn>};
// Outside type 2 nothing is packed and dst keeps its old contents.
constinit Dispatcher<dgemm_copyb_fn> qel_blas_xdgemm_copybn{
    qel_blas_noop<dgemm_copyb_fn>, qel_blas_noop<dgemm_copyb_fn>, &qel_blas_dgemm_copybn_ssse3_entry2,
    qel_blas_noop<dgemm_copyb_fn>};
constinit Dispatcher<dgemm_copyb_fn> qel_blas_xdgemm_copybt{
    qel_blas_noop<dgemm_copyb_fn>, qel_blas_noop<dgemm_copyb_fn>, &qel_blas_dgemm_copybt_ssse3_entry2,
    qel_blas_noop<dgemm_copyb_fn>};
constinit Dispatcher<dgemm_copyb_fn> qel_blas_xdgemm_copybn_sse41{
    qel_blas_noop<dgemm_copyb_fn>, qel_blas_noop<dgemm_copyb_fn>, &qel_blas_dgemm_copybn_sse41,
    qel_blas_noop<dgemm_copyb_fn>};
constinit Dispatcher<dgemm_copyb_fn> qel_blas_xdgemm_copybt_sse41{
    qel_blas_noop<dgemm_copyb_fn>, qel_blas_noop<dgemm_copyb_fn>, &qel_blas_dgemm_copybt_sse41,
    qel_blas_noop<dgemm_copyb_fn>};
constinit Dispatcher<dgemm_copya_fn> qel_blas_xdgemm_copyan_sse41{
    qel_blas_noop<dgemm_copya_fn>, qel_blas_noop<dgemm_copya_fn>, &qel_blas_dgemm_copyan_sse41,
    qel_blas_noop<dgemm_copya_fn>};
// Unlike the other packing tables, this one has a variant for every type, so it needs no check of
// the CPU type.
constinit Dispatcher<dgemm_copya_fn> qel_blas_xdgemm_copyat{
    &qel_blas_dgemm_copyat_def, &qel_blas_dgemm_copyat_sse3, &qel_blas_dgemm_copyat_ssse3,
    &qel_blas_dgemm_copyat_sse42};
// Only type 2 has this worker; elsewhere C stays unchanged, even when both panels are packed.
constinit Dispatcher<dgemm_abcopy_tile_fn> qel_blas_xdgemm_abcopy_tile_sse41{
    qel_blas_noop<dgemm_abcopy_tile_fn>, qel_blas_noop<dgemm_abcopy_tile_fn>,
    &qel_blas_dgemm_abcopy_tile_sse41, qel_blas_noop<dgemm_abcopy_tile_fn>};

}  // namespace qel
