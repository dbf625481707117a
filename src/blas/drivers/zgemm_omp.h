// The threaded complex multiply: the front `qel_blas_zgemm` and its four partitions.
//
// The complex LAPACK and level-3 routines and the Fortran-style entry multiply through
// `qel_blas_zgemm`. The partitions after the one-dimensional one run on CPU types 2 and 3 only,
// after the front has scaled C by beta, so they take no beta of their own.
#pragma once

#include "core/types.h"
#include "service/cpu.h"

namespace qel {

/// Whether the front splits a product of CPU type 2 or 3 over nthr threads.
bool qel_blas_zgemm_split(Int nthr, Int m, Int n, Int k);

/// The partition the front hands a split product of CPU type 2 or 3 to.
enum class ZgemmPartition { OneD, TwoDSse42, TwoD, TwoDAbcopy };
ZgemmPartition qel_blas_zgemm_partition(qel_cpu_type type, bool sse41, Int nthr, Int m, Int n, Int k);

/// C := alpha*op(A)*op(B) + beta*C, split over the BLAS domain's threads when it pays.
void qel_blas_zgemm(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                    const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc);

/// nthr slabs of C along its longer side, each a complete single-thread multiply.
void qel_blas_zgemm_1d(Int nthr, Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                       Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc);

// C += alpha*op(A)*op(B) on a C that the front has already scaled.

/// Two row halves by nthr/2 column blocks, each column block's B packed once a step and shared
/// by its two tiles; CPU type 3 (zgemm_2D_sse42) and CPU type 2 (zgemm_2D).
void zgemm_2D_sse42(Int nthr, Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                    Int lda, const zcomplex* b, Int ldb, zcomplex* c, Int ldc);
void zgemm_2D(Int nthr, Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
              const zcomplex* b, Int ldb, zcomplex* c, Int ldc);
/// Row slabs with per-thread packed A and B blocks, CPU type 2 with SSE4.1.
void zgemm_2D_abcopy_abx_m_km_par_p_sse41(Int nthr, Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha,
                                          const zcomplex* a, Int lda, const zcomplex* b, Int ldb, zcomplex* c,
                                          Int ldc);

}  // namespace qel
