// The tables of the complex multiply's dispatched families: one variant per CPU type (def, sse3,
// ssse3, sse42), the empty variant where a type has none. The B copies of CPU types 0 and 1 take
// no stride (their groups lie back to back); their entries here adapt the family's list to them.
#include "blas/dispatch/zgemm.h"

namespace qel {
namespace {

/// A stride-less B copy under the family's argument list; the stride is not read.
template <zgemm_copyb4_fn* F>
void without_stride(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel, Int) {
  // F is a template argument, so each copy routine gets its own adapter with an ordinary address
  // that a constant-initialized table can hold. Dropping the last argument means that a panel
  // stride chosen by the caller has no effect on CPU types 0 and 1, and the panel must be read
  // there as back-to-back groups.
  F(kk, cols, b, ldb, panel);
}

}  // namespace

// The whole multiply has real code for all four CPU types, so it can be called anywhere. Most
// tables below hold empty variants, and calling one of those on the wrong type silently does no
// work.
constinit Dispatcher<zgemm_fn> qel_blas_xzgemm{&qel_blas_zgemm_def, &qel_blas_zgemm_sse3,
                                               &qel_blas_zgemm_ssse3, &qel_blas_zgemm_sse42};
// On types 0 and 1 this leaves C unscaled; their own scaling routines are declared apart and are
// not reachable through this table.
constinit Dispatcher<zgemm_scalec_fn> qel_blas_xzgemm_scalec{
    qel_blas_noop<zgemm_scalec_fn>, qel_blas_noop<zgemm_scalec_fn>, &qel_blas_zgemm_scalec_ssse3,
    &qel_blas_zgemm_scalec_sse42};
// The empty variant leaves mb, nb and kb as they came in, so a 0 passed to ask for a default stays
// 0 on types 0 and 1.
constinit Dispatcher<zgemm_blksz_fn> qel_blas_xzgemm_blksz{
    qel_blas_noop<zgemm_blksz_fn>, qel_blas_noop<zgemm_blksz_fn>, &qel_blas_zgemm_blksz_ssse3,
    &qel_blas_zgemm_blksz_sse42};
// Only slot 2 is filled in the `_sse41` tables. Type 3 gets the empty variant as well, so these
// must not be taken as a fallback for newer CPUs.
constinit Dispatcher<zgemm_blksz_fn> qel_blas_xzgemm_blksz_sse41{
    qel_blas_noop<zgemm_blksz_fn>, qel_blas_noop<zgemm_blksz_fn>, &qel_blas_zgemm_blksz_sse41,
    qel_blas_noop<zgemm_blksz_fn>};
// The n, t and c copies share one signature, and the table called must match op(B).
constinit Dispatcher<zgemm_copyb_fn> qel_blas_xzgemm_copybn{
    &without_stride<qel_blas_zgemm_copybn_def>, &without_stride<qel_blas_zgemm_copybn_sse3>,
    &qel_blas_zgemm_copybn_ssse3, &qel_blas_zgemm_copybn_sse42};
constinit Dispatcher<zgemm_copyb_fn> qel_blas_xzgemm_copybt{
    &without_stride<qel_blas_zgemm_copybt_def>, &without_stride<qel_blas_zgemm_copybt_sse3>,
    &qel_blas_zgemm_copybt_ssse3, &qel_blas_zgemm_copybt_sse42};
constinit Dispatcher<zgemm_copyb_fn> qel_blas_xzgemm_copybc{
    &without_stride<qel_blas_zgemm_copybc_def>, &without_stride<qel_blas_zgemm_copybc_sse3>,
    &qel_blas_zgemm_copybc_ssse3, &qel_blas_zgemm_copybc_sse42};
// Outside CPU type 2 the panel is left unwritten, so a tile worker run on it would read whatever
// it held before.
constinit Dispatcher<zgemm_copyb_fn> qel_blas_xzgemm_copybn_sse41{
    qel_blas_noop<zgemm_copyb_fn>, qel_blas_noop<zgemm_copyb_fn>, &qel_blas_zgemm_copybn_sse41,
    qel_blas_noop<zgemm_copyb_fn>};
constinit Dispatcher<zgemm_copyb_fn> qel_blas_xzgemm_copybt_sse41{
    qel_blas_noop<zgemm_copyb_fn>, qel_blas_noop<zgemm_copyb_fn>, &qel_blas_zgemm_copybt_sse41,
    qel_blas_noop<zgemm_copyb_fn>};
constinit Dispatcher<zgemm_copyb_fn> qel_blas_xzgemm_copybc_sse41{
    qel_blas_noop<zgemm_copyb_fn>, qel_blas_noop<zgemm_copyb_fn>, &qel_blas_zgemm_copybc_sse41,
    qel_blas_noop<zgemm_copyb_fn>};
// The A copies multiply by alpha while packing, which the B copies cannot do as they take no
// alpha. A worker given such a panel must not apply alpha again.
constinit Dispatcher<zgemm_copya_fn> qel_blas_xzgemm_copyan_sse41{
    qel_blas_noop<zgemm_copya_fn>, qel_blas_noop<zgemm_copya_fn>, &qel_blas_zgemm_copyan_sse41,
    qel_blas_noop<zgemm_copya_fn>};
constinit Dispatcher<zgemm_copya_fn> qel_blas_xzgemm_copyat_sse41{
    qel_blas_noop<zgemm_copya_fn>, qel_blas_noop<zgemm_copya_fn>, &qel_blas_zgemm_copyat_sse41,
    qel_blas_noop<zgemm_copya_fn>};
constinit Dispatcher<zgemm_copya_fn> qel_blas_xzgemm_copyac_sse41{
    qel_blas_noop<zgemm_copya_fn>, qel_blas_noop<zgemm_copya_fn>, &qel_blas_zgemm_copyac_sse41,
    qel_blas_noop<zgemm_copya_fn>};
// Expects op(B) already packed over the tile's full k, so the copy must finish before the worker
// starts.
constinit Dispatcher<zgemm_tile_fn> qel_blas_xzgemm_tile{
    qel_blas_noop<zgemm_tile_fn>, qel_blas_noop<zgemm_tile_fn>, &qel_blas_zgemm_tile_ssse3,
    &qel_blas_zgemm_tile_sse42};
constinit Dispatcher<zgemm_tile_fn> qel_blas_xzgemm_tile_sse41{
    qel_blas_noop<zgemm_tile_fn>, qel_blas_noop<zgemm_tile_fn>, &qel_blas_zgemm_tile_sse41,
    qel_blas_noop<zgemm_tile_fn>};
// Takes both panels ready-made, with alpha already inside the packed A.
constinit Dispatcher<zgemm_abcopy_tile_fn> qel_blas_xzgemm_abcopy_tile_sse41{
    qel_blas_noop<zgemm_abcopy_tile_fn>, qel_blas_noop<zgemm_abcopy_tile_fn>,
    &qel_blas_zgemm_abcopy_tile_sse41, qel_blas_noop<zgemm_abcopy_tile_fn>};

}  // namespace qel
