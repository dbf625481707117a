// The left-side case drivers of the CPU type 2 solve on processors without SSE4.1.
//
// Three of them halve the triangle recursively (128 rows at a time while more than 128 remain,
// then 32) and solve blocks of at most 32 rows with the leaf steps; the lower, no-transpose driver
// sweeps forward in panels of 128 rows and sub-blocks of 32, and lets its block kernel write the
// solved rows a second time into the staging area in the layout of the multiply's packed B panel
// (groups of four columns 512 doubles apart), from which the one-dimensional multiply worker
// updates the rows below without copying them again. B already holds alpha*B.
#include <algorithm>

#include "blas/dispatch/dgemm.h"
#include "blas/kernels/common/trsm/diagonal.h"
#include "blas/kernels/common/trsm/plan23.h"
#include "blas/kernels/common/trsm/solve23.h"
#include "blas/kernels/ssse3/dtrsm_ssse3.h"

namespace qel {
namespace {

/// Columns per chunk of the recursive drivers; each chunk is solved completely before the next.
constexpr Int kChunk = 1000;
/// The group stride of the staging area as the packed B panel of the lower, no-transpose sweep.
constexpr Int kPanelStride = 512;

/// Copies rows [0, rows) of the jb columns at b (jb a multiple of 4) into the staging area as the
/// block kernel leaves them: group g of four columns kPanelStride doubles after group g - 1, four
/// doubles a row, the columns in order.
void stage_rows(Int rows, Int jb, const double* b, Int ldb, double* stage) {
  for (Int g = 0; g < jb / 4; ++g)
    for (Int p = 0; p < rows; ++p)
      for (Int c = 0; c < 4; ++c) stage[g * kPanelStride + 4 * p + c] = b[p + (4 * g + c) * ldb];
}

/// lun (Upper, NoTrans), lut (Upper, Trans), llt (Lower, Trans).
template <bool Upper, bool Notrans>
void left_recursive(Diag diag, Int m, Int n, const double* a, Int lda, double* b, Int ldb, double* tri,
                    double* stage) {
  if (n < 1) return;
  const Int s = m > 128 ? 128 : 32, r = m - s;
  const auto A = [&](Int i, Int k) { return a + i + k * lda; };
  for (Int c = 0; c < n; c += kChunk) {
    const Int jb = std::min(kChunk, n - c);
    double* bc = b + c * ldb;
    const auto B = [&](Int i) { return bc + i; };
    if (m <= 32) {
      trsm::left_block<trsm::Ssse3Solve>(Upper, Notrans, diag, m, jb, a, lda, bc, ldb, tri, stage, 0);
    } else if (Upper && Notrans) {
      left_recursive<Upper, Notrans>(diag, s, jb, A(r, r), lda, B(r), ldb, tri, stage);
      qel_blas_dgemm_ssse3(Op::NoTrans, Op::NoTrans, r, jb, s, -1.0, A(0, r), lda, B(r), ldb, 1.0, B(0), ldb);
      left_recursive<Upper, Notrans>(diag, r, jb, a, lda, B(0), ldb, tri, stage);
    } else if (Upper) {
      left_recursive<Upper, Notrans>(diag, s, jb, a, lda, B(0), ldb, tri, stage);
      qel_blas_dgemm_ssse3(Op::Trans, Op::NoTrans, r, jb, s, -1.0, A(0, s), lda, B(0), ldb, 1.0, B(s), ldb);
      left_recursive<Upper, Notrans>(diag, r, jb, A(s, s), lda, B(s), ldb, tri, stage);
    } else {
      left_recursive<Upper, Notrans>(diag, s, jb, A(r, r), lda, B(r), ldb, tri, stage);
      qel_blas_dgemm_ssse3(Op::Trans, Op::NoTrans, r, jb, s, -1.0, A(r, 0), lda, B(r), ldb, 1.0, B(0), ldb);
      left_recursive<Upper, Notrans>(diag, r, jb, a, lda, B(0), ldb, tri, stage);
    }
  }
}

}  // namespace

void qel_blas_ssse3_dtrsm_lun(Diag diag, Int m, Int n, const double* a, Int lda, double* b, Int ldb,
                              double* tri, double* stage) {
  left_recursive<true, true>(diag, m, n, a, lda, b, ldb, tri, stage);
}
void qel_blas_ssse3_dtrsm_lut(Diag diag, Int m, Int n, const double* a, Int lda, double* b, Int ldb,
                              double* tri, double* stage) {
  left_recursive<true, false>(diag, m, n, a, lda, b, ldb, tri, stage);
}
void qel_blas_ssse3_dtrsm_llt(Diag diag, Int m, Int n, const double* a, Int lda, double* b, Int ldb,
                              double* tri, double* stage) {
  left_recursive<false, false>(diag, m, n, a, lda, b, ldb, tri, stage);
}

void qel_blas_ssse3_dtrsm_lln(Diag diag, Int m, Int n, const double* a, Int lda, double* b, Int ldb,
                              double* tri, double* stage) {
  const Int ng = n - n % 4, nr = n - ng, cb = m < 500 ? 256 : 1000;
  const auto A = [&](Int i, Int k) { return a + i + k * lda; };
  const auto B = [&](Int i, Int j) { return b + i + j * ldb; };
  for (Int c = 0; c < ng && m >= 1; c += cb) {
    const Int jb = std::min(cb, ng - c);
    for (Int i = 0; i < m; i += 128) {
      const Int ib = std::min<Int>(128, m - i);
      for (Int k = 0; k < ib; k += 32) {
        const Int kb = std::min<Int>(32, ib - k), kg = kb - kb % 4, kr = kb - kg;
        const Int d = i + k;  // first row of the sub-block
        if (kg > 0 && trsm::any_reciprocal_overflows(diag, kb, A(d, d), lda)) {
          // The packed triangle would hold an infinite reciprocal: the small solver divides, and
          // the solved rows are staged as the block kernel stages them.
          qel_blas_ssse3_dtrsm_kernel_small(Side::Left, Uplo::Lower, Op::NoTrans, diag, kb, jb, 1.0, A(d, d),
                                            lda, B(d, c), ldb);
          stage_rows(kg, jb, B(d, c), ldb, stage + 4 * k);
        } else if (kg > 0) {
          qel_blas_ssse3_dtrsm_pack_diag(Side::Left, Uplo::Lower, Op::NoTrans, diag, kg, A(d, d), lda, tri);
          qel_blas_ssse3_dtrsm_kernel_left_fwd(kg, jb, tri, stage + 4 * k, kPanelStride, B(d, c), ldb, diag);
          if (kr > 0) {
            qel_blas_ssse3_dgemm_small(Op::NoTrans, Op::NoTrans, kr, jb, kg, -1.0, A(d + kg, d), lda, B(d, c),
                                       ldb, 1.0, B(d + kg, c), ldb);
            qel_blas_ssse3_dtrsm_kernel_small(Side::Left, Uplo::Lower, Op::NoTrans, diag, kr, jb, 1.0,
                                              A(d + kg, d + kg), lda, B(d + kg, c), ldb);
          }
        } else if (kr > 0) {
          qel_blas_ssse3_dtrsm_kernel_small(Side::Left, Uplo::Lower, Op::NoTrans, diag, kr, jb, 1.0, A(d, d),
                                            lda, B(d, c), ldb);
        }
        if (k + 32 < ib)
          qel_blas_dgemm_tile1d_ssse3(Op::NoTrans, Op::NoTrans, ib - k - 32, jb, kb, -1.0, A(d + 32, d), lda,
                                      B(d, c), ldb, stage + 4 * k, kPanelStride, 1.0, B(d + 32, c), ldb);
      }
      if (m - i - ib > 0)
        qel_blas_dgemm_tile1d_ssse3(Op::NoTrans, Op::NoTrans, m - i - ib, jb, ib, -1.0, A(i + ib, i), lda,
                                    B(i, c), ldb, stage, kPanelStride, 1.0, B(i + ib, c), ldb);
    }
  }
  if (nr > 0)
    qel_blas_ssse3_dtrsm_kernel_small(Side::Left, Uplo::Lower, Op::NoTrans, diag, m, nr, 1.0, a, lda,
                                      B(0, ng), ldb);
}

}  // namespace qel
