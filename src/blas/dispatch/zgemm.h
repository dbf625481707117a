// The dispatched families of the complex general multiply.
//
// `qel_blas_xzgemm` carries the single-thread multiply of every CPU type; the others serve the
// threaded partitions of CPU types 2 and 3 (C scaling, block sizes, B and A panel copies, tile
// workers). The `_sse41` families serve CPU type 2 with SSE4.1 only. Below the tables, the typed
// contracts of the pieces that the single-thread drivers of each CPU type call directly.
#pragma once

#include "core/types.h"
#include "service/dispatch.h"

namespace qel {

/// C := alpha*op(A)*op(B) + beta*C on the m x n block of C; nothing for m < 1 or n < 1; C is not
/// read when beta is (0, 0). `Op::ConjTrans` conjugates.
using zgemm_fn = void(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                      const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc);
/// C := beta*C on an m x n block.
using zgemm_scalec_fn = void(Int m, Int n, zcomplex beta, zcomplex* c, Int ldc);
/// C := 0 on an m x n block, C not read.
using zgemm_zeroc_fn = void(Int m, Int n, zcomplex* c, Int ldc);
/// Fills each of mb, nb, kb that is 0 on entry and leaves the others.
using zgemm_blksz_fn = void(Int m, Int n, Int k, Int& mb, Int& nb, Int& kb);
/// Takes the work block of the areas that mb, nb, kb ask for (only whether each is 0 counts).
/// raw and work are always written (null when the heap refused); apanel and bpanel only when the
/// block has them.
using zgemm_getbufs_fn = void(Int mb, Int nb, Int kb, void*& raw, zcomplex*& apanel, zcomplex*& bpanel,
                              zcomplex*& work);
using zgemm_freebufs_fn = void(void* raw);
/// Packs alpha*op(A) of the rows x kk block at a into the panel, rows or row pairs at stride ld.
using zgemm_copya_fn = void(Int rows, Int kk, const zcomplex* a, Int lda, zcomplex* panel, Int ld,
                            zcomplex alpha);
/// Packs the kk x cols block of op(B) at b into the panel, column groups at stride ld.
using zgemm_copyb_fn = void(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel, Int ld);
/// CPU types 0 and 1: the same without a stride (the units lie back to back); the A panel keeps
/// the real and the imaginary parts of a row pair apart, in doubles.
using zgemm_copya4_fn = void(Int rows, Int kk, const zcomplex* a, Int lda, double* panel, zcomplex alpha);
using zgemm_copyb4_fn = void(Int kk, Int cols, const zcomplex* b, Int ldb, zcomplex* panel);
/// C += (packed A) * (packed B) on an m x n block for a padded depth k.
using zgemm_kernel_fn = void(Int m, Int n, Int k, const zcomplex* ap, Int ldpa, const zcomplex* bp, Int ldpb,
                             zcomplex* c, Int ldc, zcomplex* work);
/// CPU types 0 and 1: the same on 2 x 4 tiles, the first depth block folding beta in (`beta4`).
using zgemm_kernel4_fn = void(Int m, Int n, Int k, const double* ap, const zcomplex* bp, zcomplex* c, Int ldc,
                              double* work, const double* beta4);
/// The contract on one tile whose op(B) the caller has packed over the tile's whole k.
using zgemm_tile_fn = void(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                           Int lda, const zcomplex* b, Int ldb, const zcomplex* bp, Int ldbp, zcomplex beta,
                           zcomplex* c, Int ldc);
/// The contract on one tile with both blocks packed by the caller (A already times alpha).
using zgemm_abcopy_tile_fn = void(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha,
                                  const zcomplex* a, Int lda, const zcomplex* ap, Int ldap, const zcomplex* b,
                                  Int ldb, const zcomplex* bp, Int ldbp, zcomplex beta, zcomplex* c, Int ldc);

extern Dispatcher<zgemm_fn> qel_blas_xzgemm;
extern Dispatcher<zgemm_scalec_fn> qel_blas_xzgemm_scalec;
extern Dispatcher<zgemm_blksz_fn> qel_blas_xzgemm_blksz;
extern Dispatcher<zgemm_blksz_fn> qel_blas_xzgemm_blksz_sse41;
extern Dispatcher<zgemm_copyb_fn> qel_blas_xzgemm_copybn;
extern Dispatcher<zgemm_copyb_fn> qel_blas_xzgemm_copybt;
extern Dispatcher<zgemm_copyb_fn> qel_blas_xzgemm_copybc;
extern Dispatcher<zgemm_copyb_fn> qel_blas_xzgemm_copybn_sse41;
extern Dispatcher<zgemm_copyb_fn> qel_blas_xzgemm_copybt_sse41;
extern Dispatcher<zgemm_copyb_fn> qel_blas_xzgemm_copybc_sse41;
extern Dispatcher<zgemm_copya_fn> qel_blas_xzgemm_copyan_sse41;
extern Dispatcher<zgemm_copya_fn> qel_blas_xzgemm_copyat_sse41;
extern Dispatcher<zgemm_copya_fn> qel_blas_xzgemm_copyac_sse41;
extern Dispatcher<zgemm_tile_fn> qel_blas_xzgemm_tile;
extern Dispatcher<zgemm_tile_fn> qel_blas_xzgemm_tile_sse41;
extern Dispatcher<zgemm_abcopy_tile_fn> qel_blas_xzgemm_abcopy_tile_sse41;

// The members, by CPU type. Each is defined where its CPU type's code lives.

// CPU type 3.
zgemm_fn qel_blas_zgemm_sse42, qel_blas_sse42_zgemm_small;
zgemm_scalec_fn qel_blas_zgemm_scalec_sse42;
zgemm_blksz_fn qel_blas_zgemm_blksz_sse42;
zgemm_getbufs_fn qel_blas_sse42_zgemm_getbufs;
zgemm_freebufs_fn qel_blas_sse42_zgemm_freebufs;
zgemm_copyb_fn qel_blas_zgemm_copybn_sse42, qel_blas_zgemm_copybt_sse42, qel_blas_zgemm_copybc_sse42;
zgemm_copya_fn qel_blas_sse42_zgemm_copya_n, qel_blas_sse42_zgemm_copya_t, qel_blas_sse42_zgemm_copya_c;
zgemm_kernel_fn qel_blas_sse42_zgemm_kernel_aligned, qel_blas_sse42_zgemm_kernel;
zgemm_tile_fn qel_blas_zgemm_tile_sse42;

// CPU type 2, and its SSE4.1 path.
zgemm_fn qel_blas_zgemm_ssse3, qel_blas_ssse3_zgemm_small, qel_blas_sse41_zgemm;
zgemm_scalec_fn qel_blas_zgemm_scalec_ssse3;
zgemm_blksz_fn qel_blas_zgemm_blksz_ssse3, qel_blas_zgemm_blksz_sse41;
zgemm_getbufs_fn qel_blas_ssse3_zgemm_getbufs, qel_blas_sse41_zgemm_getbufs;
zgemm_freebufs_fn qel_blas_ssse3_zgemm_freebufs, qel_blas_sse41_zgemm_freebufs;
zgemm_copyb_fn qel_blas_zgemm_copybn_ssse3, qel_blas_zgemm_copybt_ssse3, qel_blas_zgemm_copybc_ssse3;
zgemm_copya_fn qel_blas_ssse3_zgemm_copya_n, qel_blas_ssse3_zgemm_copya_t, qel_blas_ssse3_zgemm_copya_c;
zgemm_copyb_fn qel_blas_zgemm_copybn_sse41, qel_blas_zgemm_copybt_sse41, qel_blas_zgemm_copybc_sse41;
zgemm_copya_fn qel_blas_zgemm_copyan_sse41, qel_blas_zgemm_copyat_sse41, qel_blas_zgemm_copyac_sse41;
zgemm_kernel_fn qel_blas_ssse3_zgemm_kernel_kb128, qel_blas_ssse3_zgemm_kernel;
zgemm_kernel_fn qel_blas_sse41_zgemm_kernel_aligned, qel_blas_sse41_zgemm_kernel;
zgemm_tile_fn qel_blas_zgemm_tile_ssse3, qel_blas_zgemm_tile_sse41;
zgemm_abcopy_tile_fn qel_blas_zgemm_abcopy_tile_sse41;

// CPU type 1.
zgemm_fn qel_blas_zgemm_sse3, qel_blas_sse3_zgemm_small;
zgemm_scalec_fn qel_blas_sse3_zgemm_scalec;
zgemm_zeroc_fn qel_blas_sse3_zgemm_zeroc;
zgemm_copyb4_fn qel_blas_zgemm_copybn_sse3, qel_blas_zgemm_copybt_sse3, qel_blas_zgemm_copybc_sse3;
zgemm_copya4_fn qel_blas_sse3_zgemm_copya_n, qel_blas_sse3_zgemm_copya_t, qel_blas_sse3_zgemm_copya_c;
zgemm_kernel4_fn qel_blas_sse3_zgemm_kernel_betax, qel_blas_sse3_zgemm_kernel_beta0,
    qel_blas_sse3_zgemm_kernel_beta1, qel_blas_sse3_zgemm_kernel_beta1_k64;

// CPU type 0.
zgemm_fn qel_blas_zgemm_def, qel_blas_def_zgemm_small;
zgemm_scalec_fn qel_blas_def_zgemm_scalec;
zgemm_zeroc_fn qel_blas_def_zgemm_zeroc;
zgemm_copyb4_fn qel_blas_zgemm_copybn_def, qel_blas_zgemm_copybt_def, qel_blas_zgemm_copybc_def;
zgemm_copya4_fn qel_blas_def_zgemm_copya_n, qel_blas_def_zgemm_copya_t, qel_blas_def_zgemm_copya_c;
zgemm_kernel4_fn qel_blas_def_zgemm_kernel_betax, qel_blas_def_zgemm_kernel_beta0,
    qel_blas_def_zgemm_kernel_beta1, qel_blas_def_zgemm_kernel_beta1_k64;

}  // namespace qel
