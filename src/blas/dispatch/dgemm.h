// The dispatched families of the real general multiply.
//
// `qel_blas_xdgemm` carries the single-thread multiply of every CPU type; the others serve the
// threaded partitions of CPU types 2 and 3 (tile workers, block sizes, panel copies, C scaling).
// Every member computes C := alpha*op(A)*op(B) + beta*C or a step of it on column-major blocks;
// `Op::NoTrans` is "N", any other value transposed.
#pragma once

#include "core/types.h"
#include "service/dispatch.h"

namespace qel {

/// The multiply contract: C := alpha*op(A)*op(B) + beta*C on the m x n block of C; nothing for
/// m < 1 or n < 1; C is not read when beta is 0.
using dgemm_fn = void(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                      const double* b, Int ldb, double beta, double* c, Int ldc);
/// C := beta*C on an m x n block.
using dgemm_scalec_fn = void(Int m, Int n, double beta, double* c, Int ldc);
/// The contract on one tile with op(B) already packed (`bp`, leading dimension `ldbp`).
using dgemm_tile1d_fn = void(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                             Int lda, const double* b, Int ldb, const double* bp, Int ldbp, double beta,
                             double* c, Int ldc);
/// Fills each of mb, nb, kb that is 0 on entry and leaves the others.
using dgemm_blksz_fn = void(Int m, Int n, Int k, Int& mb, Int& nb, Int& kb);
/// Packs the k x n block of op(B) at b into dst, groups at stride ldd.
using dgemm_copyb_fn = void(Int k, Int n, const double* b, Int ldb, double* dst, Int ldd);
/// Packs alpha*op(A) of the m x k block at a into dst, groups at stride ldd.
using dgemm_copya_fn = void(Int m, Int k, const double* a, Int lda, double* dst, Int ldd, double alpha);
/// The contract on one tile with both blocks packed by the caller (A already times alpha).
using dgemm_abcopy_tile_fn = void(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                                  Int lda, const double* ap, Int ldap, const double* b, Int ldb,
                                  const double* bp, Int ldbp, double beta, double* c, Int ldc);

extern Dispatcher<dgemm_fn> qel_blas_xdgemm;
extern Dispatcher<dgemm_scalec_fn> qel_blas_xdgemm_scalec;
extern Dispatcher<dgemm_fn> qel_blas_xdgemm_tile;
extern Dispatcher<dgemm_fn> qel_blas_xdgemm_tile_sse41;
extern Dispatcher<dgemm_tile1d_fn> qel_blas_xdgemm_tile1d;
extern Dispatcher<dgemm_blksz_fn> qel_blas_xdgemm_blksz;
extern Dispatcher<dgemm_blksz_fn> qel_blas_xdgemm_blksz_sse41;
extern Dispatcher<dgemm_copyb_fn> qel_blas_xdgemm_copybn;
extern Dispatcher<dgemm_copyb_fn> qel_blas_xdgemm_copybt;
extern Dispatcher<dgemm_copyb_fn> qel_blas_xdgemm_copybn_sse41;
extern Dispatcher<dgemm_copyb_fn> qel_blas_xdgemm_copybt_sse41;
extern Dispatcher<dgemm_copya_fn> qel_blas_xdgemm_copyan_sse41;
extern Dispatcher<dgemm_copya_fn> qel_blas_xdgemm_copyat;
extern Dispatcher<dgemm_abcopy_tile_fn> qel_blas_xdgemm_abcopy_tile_sse41;

// The variants named in the tables, by CPU type (def, sse3, ssse3, sse42; sse41 for the SSE4.1
// sub-paths of type 2). Each is defined where its CPU type's code lives.
dgemm_fn qel_blas_dgemm_def, qel_blas_dgemm_sse3, qel_blas_dgemm_ssse3, qel_blas_dgemm_sse42;
dgemm_scalec_fn qel_blas_dgemm_scalec_ssse3, qel_blas_dgemm_scalec_sse42;
dgemm_fn qel_blas_dgemm_tile_ssse3, qel_blas_dgemm_tile_sse42, qel_blas_dgemm_tile_sse41;
dgemm_tile1d_fn qel_blas_dgemm_tile1d_ssse3;
dgemm_blksz_fn qel_blas_dgemm_blksz_ssse3, qel_blas_dgemm_blksz_sse41;
dgemm_copyb_fn qel_blas_dgemm_copybn_ssse3_entry2, qel_blas_dgemm_copybt_ssse3_entry2;
dgemm_copyb_fn qel_blas_dgemm_copybn_sse41, qel_blas_dgemm_copybt_sse41;
dgemm_copya_fn qel_blas_dgemm_copyan_sse41;
dgemm_copya_fn qel_blas_dgemm_copyat_def, qel_blas_dgemm_copyat_sse3, qel_blas_dgemm_copyat_ssse3,
    qel_blas_dgemm_copyat_sse42;
dgemm_abcopy_tile_fn qel_blas_dgemm_abcopy_tile_sse41;

}  // namespace qel
