// The single-thread real multiply of CPU type 0, `qel_blas_dgemm_def`.
//
// Reached through `qel_blas_xdgemm` from the threaded front, from each slab of the one-dimensional
// partition and from the type 0 level-3 drivers. It scales C by beta once, packs alpha*op(A) in row
// pairs and op(B) in 12-column groups into one work block, and runs the 2 x 12 kernels over
// (column chunk, k block, row block); the odd last row goes to the small multiply for each
// (chunk, k block) and the last n mod 4 columns are finished with the bits of the matrix-vector
// product on each: in one pass over A when A is not transposed, else one column at a time. Family
// 10h processors take their own path before any of this.
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "blas/dispatch/dgemm.h"
#include "blas/dispatch/level2.h"
#include "blas/kernels/def/dgemm_blocks.h"
#include "blas/kernels/def/dgemm_def.h"
#include "service/cpu.h"
#include "service/memory.h"

namespace qel {
namespace {

/// The type 0 pieces of the blocked loop nest.
struct DefPieces {
  static constexpr auto& copya_n = qel_blas_def_dgemm_copya_n;
  static constexpr auto& copyat = qel_blas_dgemm_copyat_def;
  static constexpr auto& copyb_n = qel_blas_def_dgemm_copyb_n;
  static constexpr auto& copyb_t = qel_blas_def_dgemm_copyb_t;
  static constexpr auto& kernel = qel_blas_def_dgemm_kernel;
  static constexpr auto& kernel_kb128 = qel_blas_def_dgemm_kernel_kb128;
  static constexpr auto& small = qel_blas_def_dgemm_small;
};

/// Column j of C from column j of op(B): C(:, j) += alpha*op(A)*op(B)(:, j), by the matrix-vector
/// front on the stored shape of A.
void last_column(Op transa, Op transb, Int m, Int k, double alpha, const double* a, Int lda, const double* b,
                 Int ldb, Int j, double* c, Int ldc) {
  const bool bn = transb == Op::NoTrans;
  const double* bj = bn ? b + j * ldb : b + j;
  const Int rows = transa == Op::NoTrans ? m : k, cols = transa == Op::NoTrans ? k : m;
  qel_blas_dgemv(transa, rows, cols, alpha, a, lda, bj, bn ? 1 : ldb, 1.0, c + j * ldc, 1);
}

/// The last G columns of C, A not transposed, in one pass over A: C(:, j) += A*t_j with
/// t_j(l) = op(B)(l, j)*alpha, each element adding its products one rounded product and one
/// rounded add at a time in increasing l. These are the bits of the matrix-vector product on each
/// column alone, whatever the CPU type; only A is read once instead of G times.
template <int G>
void last_columns_n(Op transb, Int m, Int k, double alpha, const double* a, Int lda, const double* b, Int ldb,
                    Int j0, double* c, Int ldc) {
  const bool bn = transb == Op::NoTrans;
  const Int bstep = bn ? 1 : ldb;
  double* cj[G];
  const double* bj[G];
  for (int q = 0; q < G; ++q) {
    cj[q] = c + (j0 + q) * ldc;
    bj[q] = bn ? b + (j0 + q) * ldb : b + (j0 + q);
  }
  // Four steps of l at a time, each row's sums held over them.
  Int l = 0;
  for (; l + 4 <= k; l += 4) {
    const double* col[4] = {a + l * lda, a + (l + 1) * lda, a + (l + 2) * lda, a + (l + 3) * lda};
    double t[G][4];
    __m128d tv[G][4];
    for (int q = 0; q < G; ++q)
      for (int s = 0; s < 4; ++s) {
        t[q][s] = bj[q][(l + s) * bstep] * alpha;
        tv[q][s] = _mm_set1_pd(t[q][s]);
      }
    Int i = 0;
    for (; i + 2 <= m; i += 2) {
      __m128d x[4];
#pragma GCC unroll 4
      for (int s = 0; s < 4; ++s) x[s] = _mm_loadu_pd(col[s] + i);
#pragma GCC unroll 3
      for (int q = 0; q < G; ++q) {
        __m128d v = _mm_loadu_pd(cj[q] + i);
#pragma GCC unroll 4
        for (int s = 0; s < 4; ++s) v = _mm_add_pd(_mm_mul_pd(x[s], tv[q][s]), v);
        _mm_storeu_pd(cj[q] + i, v);
      }
    }
    for (; i < m; ++i)
      for (int q = 0; q < G; ++q)
        for (int s = 0; s < 4; ++s) cj[q][i] = col[s][i] * t[q][s] + cj[q][i];
  }
  for (; l < k; ++l) {
    const double* al = a + l * lda;
    for (int q = 0; q < G; ++q) {
      const double t = bj[q][l * bstep] * alpha;
      for (Int i = 0; i < m; ++i) cj[q][i] = al[i] * t + cj[q][i];
    }
  }
}

}  // namespace

void qel_blas_dgemm_def(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                        const double* b, Int ldb, double beta, double* c, Int ldc) {
  if (m < 1 || n < 1) return;
  if (qel_serv_cpu_detect() == cpu_def && qel_blas_def_dgemm_is_amd_fam10h() != 0) {
    qel_blas_def_dgemm_amd(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    return;
  }
  // Ordered comparisons: a NaN beta scales C and a NaN alpha reaches the product.
  if (!(beta == 1.0)) qel_blas_def_dgemm_scalec(m, n, beta, c, ldc);
  if (alpha == 0.0) return;
  if (m < 2 || n < 2 || k < 2) {
    qel_blas_def_dgemm_small(transa, transb, m, n, k, alpha, a, lda, b, ldb, 1.0, c, ldc);
    return;
  }

  if (!def_dgemm::blocked<DefPieces>(transa, transb, m, n, k, alpha, a, lda, b, ldb, c, ldc)) {
    // No work memory: the plain multiply needs none. C is already scaled.
    qel_blas_def_dgemm_small(transa, transb, m, n, k, alpha, a, lda, b, ldb, 1.0, c, ldc);
    return;
  }
  const bool an = transa == Op::NoTrans;
  const Int nk = n & ~Int{3};
  if (!an) {
    for (Int j = nk; j < n; ++j) last_column(transa, transb, m, k, alpha, a, lda, b, ldb, j, c, ldc);
    return;
  }
  switch (n - nk) {
    case 3:
      return last_columns_n<3>(transb, m, k, alpha, a, lda, b, ldb, nk, c, ldc);
    case 2:
      return last_columns_n<2>(transb, m, k, alpha, a, lda, b, ldb, nk, c, ldc);
    case 1:
      return last_columns_n<1>(transb, m, k, alpha, a, lda, b, ldb, nk, c, ldc);
    default:
      return;
  }
}

}  // namespace qel
