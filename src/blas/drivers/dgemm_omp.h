// The threaded real multiply: the front `qel_blas_dgemm` and its five partitions.
//
// Every caller of the library (the Fortran-style entry, LAPACK, the level-3 routines) multiplies
// through `qel_blas_dgemm`. The partitions after the one-dimensional one run on CPU types 2 and 3
// only, after the front has scaled C by beta, so they take no beta of their own.
#pragma once

#include "core/types.h"
#include "service/cpu.h"

namespace qel {

/// Whether the front splits a product of CPU type 2 or 3 over nthr threads: when the work per
/// half-team passes thresholds that shrink as the team grows.
bool qel_blas_dgemm_split(Int nthr, Int m, Int n, Int k);

/// The partition the front hands a split product of CPU type 2 or 3 to.
enum class DgemmPartition { TwoDSse42, TwoD, OneDWithCopy, TwoDAbcopy };
DgemmPartition qel_blas_dgemm_partition(qel_cpu_type type, bool sse41, Int nthr, Int m, Int n, Int k);

/// C := alpha*op(A)*op(B) + beta*C, split over the BLAS domain's threads when it pays.
void qel_blas_dgemm(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                    const double* b, Int ldb, double beta, double* c, Int ldc);

/// nthr slabs of C along its longer side, each a complete single-thread multiply.
void qel_blas_dgemm_1d(Int nthr, Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                       Int lda, const double* b, Int ldb, double beta, double* c, Int ldc);

// C += alpha*op(A)*op(B) on a C that the front has already scaled.

/// A grid of one tile per thread for CPU type 3: rows in pairs, columns in fours.
void dgemm_2D_sse42(Int nthr, Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                    Int lda, const double* b, Int ldb, double* c, Int ldc);
/// A grid of one tile per thread for CPU type 2, rows and columns in fours.
void dgemm_2D(Int nthr, Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
              const double* b, Int ldb, double* c, Int ldc);
/// Row slabs over one shared packed panel of op(B) per (k block, n block), CPU type 2 without SSE4.1.
void dgemm_1D_with_copy(Int nthr, Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                        Int lda, const double* b, Int ldb, double* c, Int ldc);
/// Row slabs with per-thread packed A and B blocks, CPU type 2 with SSE4.1.
void dgemm_2D_abcopy_abx_m_km_par_p_sse41(Int nthr, Op transa, Op transb, Int m, Int n, Int k, double alpha,
                                          const double* a, Int lda, const double* b, Int ldb, double* c,
                                          Int ldc);

}  // namespace qel
