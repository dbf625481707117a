// Application of a block reflector. The eight cases (side, direction, storage) share one body:
// a small table fixes, per case, the triangle of V's unit block, the form of V in the multiplies
// and where V1, V2, C1 and C2 start. With Y the logical n x k matrix of reflector vectors
// (V itself columnwise, V^T rowwise), the left case forms W = C^T*Y, W := W*op(T), C -= Y*W^T;
// the right case W = C*Y, W := W*op(T), C -= W*Y^T.
#include <algorithm>

#include "blas/dispatch/level1.h"
#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "core/view.h"
#include "lapack/orthogonal/block_reflector.h"

namespace qel {

namespace {

/// What one (direction, storage) case changes; side only moves C1 and C2.
struct LarfbCase {
  Uplo v1_uplo;  // triangle of the unit block V1 as stored
  Op y_form;     // V in the form that gives Y (No transpose columnwise, transpose rowwise)
  Op yt_form;    // V in the form that gives Y^T
};

constexpr LarfbCase larfb_case(Direct direct, Storev storev) {
  const bool col = storev == Storev::Columnwise;
  return {(direct == Direct::Forward) == col ? Uplo::Lower : Uplo::Upper, col ? Op::NoTrans : Op::Trans,
          col ? Op::Trans : Op::NoTrans};
}

}  // namespace

void qel_lapack_dlarfb(Side side, Op trans, Direct direct, Storev storev, Int m, Int n, Int k,
                       const double* v, Int ldv, const double* t, Int ldt, double* c, Int ldc, double* work,
                       Int ldwork) {
  if (m <= 0 || n <= 0) return;
  const LarfbCase cs = larfb_case(direct, storev);
  const bool left = side == Side::Left, fwd = direct == Direct::Forward, col = storev == Storev::Columnwise;
  const Int nq = left ? m : n;
  const Int rows = left ? n : m;  // rows of W
  const Int rest = nq - k;        // rows (left) or columns (right) of C2

  const MatrixView<const double> V{v, ldv};
  const MatrixView<double> C{c, ldc};
  const MatrixView<double> W{work, ldwork};
  // V1 is the unit triangle facing C1, V2 the rectangle facing C2.
  const double* v1 = fwd ? v : (col ? V.at(nq - k + 1, 1) : V.at(1, nq - k + 1));
  const double* v2 = fwd ? (col ? V.at(k + 1, 1) : V.at(1, k + 1)) : v;
  const Int c1_off = fwd ? 1 : nq - k + 1, c2_off = fwd ? k + 1 : 1;
  double* c1 = left ? C.at(c1_off, 1) : C.at(1, c1_off);
  double* c2 = left ? C.at(c2_off, 1) : C.at(1, c2_off);
  // The triangular factor acts as T or T^T: on the left H*C needs W*T^T, on the right C*H needs W*T.
  const Op t_form = left ? (trans == Op::NoTrans ? Op::Trans : Op::NoTrans) : trans;

  // 1. W := C1^T (left) or C1 (right).
  for (Int j = 1; j <= k; ++j) {
    if (left) {
      qel_blas_xdcopy(n, c1 + (j - 1), ldc, W.at(1, j), 1);
    } else {
      qel_blas_xdcopy(m, c1 + (j - 1) * ldc, 1, W.at(1, j), 1);
    }
  }
  // 2. W := W*Y1.
  qel_blas_dtrmm(Side::Right, cs.v1_uplo, cs.y_form, Diag::Unit, rows, k, 1.0, v1, ldv, work, ldwork);
  // 3. W += C2^T*Y2 (left) or C2*Y2 (right).
  if (rest > 0) {
    qel_blas_dgemm(left ? Op::Trans : Op::NoTrans, cs.y_form, rows, k, rest, 1.0, c2, ldc, v2, ldv, 1.0, work,
                   ldwork);
  }
  // 4. W := W*op(T).
  qel_blas_dtrmm(Side::Right, fwd ? Uplo::Upper : Uplo::Lower, t_form, Diag::NonUnit, rows, k, 1.0, t, ldt,
                 work, ldwork);
  // 5. C2 -= Y2*W^T (left) or W*Y2^T (right).
  if (rest > 0) {
    if (left) {
      qel_blas_dgemm(cs.y_form, Op::Trans, rest, n, k, -1.0, v2, ldv, work, ldwork, 1.0, c2, ldc);
    } else {
      qel_blas_dgemm(Op::NoTrans, cs.yt_form, m, rest, k, -1.0, work, ldwork, v2, ldv, 1.0, c2, ldc);
    }
  }
  // 6. W := W*Y1^T.
  qel_blas_dtrmm(Side::Right, cs.v1_uplo, cs.yt_form, Diag::Unit, rows, k, 1.0, v1, ldv, work, ldwork);
  // 7. C1 -= W^T (left) or W (right).
  const MatrixView<double> C1{c1, ldc};
  for (Int j = 1; j <= k; ++j) {
    for (Int i = 1; i <= rows; ++i) {
      if (left) {
        C1(j, i) -= W(i, j);
      } else {
        C1(i, j) -= W(i, j);
      }
    }
  }
}

}  // namespace qel
