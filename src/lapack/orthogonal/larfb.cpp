// Application of a block reflector. The eight cases (side, direction, storage) share one body:
// a small table fixes, per case, the triangle of V's unit block, the form of V in the multiplies
// and where V1, V2, C1 and C2 start. With Y the logical n x k matrix of reflector vectors
// (V itself columnwise, V^H rowwise; ^H is ^T for real data), the left case forms W = C^H*Y,
// W := W*op(T), C -= Y*W^H; the right case W = C*Y, W := W*op(T), C -= W*Y^H.
#include <algorithm>

#include "core/view.h"
#include "lapack/orthogonal/blas_calls.h"
#include "lapack/orthogonal/block_reflector.h"

namespace qel {

namespace {

/// What one (direction, storage) case changes; side only moves C1 and C2.
struct LarfbCase {
  Uplo v1_uplo;  // triangle of the unit block V1 as stored
  Op y_form;     // V in the form that gives Y (No transpose columnwise, transpose rowwise)
  Op yt_form;    // V in the form that gives Y^T
};

template <Scalar T>
constexpr LarfbCase larfb_case(Direct direct, Storev storev) {
  const bool col = storev == Storev::Columnwise;
  return {(direct == Direct::Forward) == col ? Uplo::Lower : Uplo::Upper, col ? Op::NoTrans : orth::op_c<T>,
          col ? orth::op_c<T> : Op::NoTrans};
}

}  // namespace

template <Scalar T>
void larfb(Side side, Op trans, Direct direct, Storev storev, Int m, Int n, Int k, const T* v, Int ldv,
           const T* t, Int ldt, T* c, Int ldc, T* work, Int ldwork) {
  using namespace orth;
  if (m <= 0 || n <= 0) return;
  const LarfbCase cs = larfb_case<T>(direct, storev);
  const bool left = side == Side::Left, fwd = direct == Direct::Forward, col = storev == Storev::Columnwise;
  const Int nq = left ? m : n;
  const Int rows = left ? n : m;  // rows of W
  const Int rest = nq - k;        // rows (left) or columns (right) of C2

  const MatrixView<const T> V{v, ldv};
  const MatrixView<T> C{c, ldc};
  const MatrixView<T> W{work, ldwork};
  // V1 is the unit triangle facing C1, V2 the rectangle facing C2.
  const T* v1 = fwd ? v : (col ? V.at(nq - k + 1, 1) : V.at(1, nq - k + 1));
  const T* v2 = fwd ? (col ? V.at(k + 1, 1) : V.at(1, k + 1)) : v;
  const Int c1_off = fwd ? 1 : nq - k + 1, c2_off = fwd ? k + 1 : 1;
  T* c1 = left ? C.at(c1_off, 1) : C.at(1, c1_off);
  T* c2 = left ? C.at(c2_off, 1) : C.at(1, c2_off);
  // The triangular factor acts as T or T^H: on the left H*C needs W*T^H, on the right C*H needs W*T.
  const Op t_form = left ? (trans == Op::NoTrans ? op_c<T> : Op::NoTrans) : trans;

  // 1. W := C1^H (left) or C1 (right).
  for (Int j = 1; j <= k; ++j) {
    if (left) {
      copy(n, c1 + (j - 1), ldc, W.at(1, j), 1);
      lacgv(n, W.at(1, j), 1);
    } else {
      copy(m, c1 + (j - 1) * ldc, 1, W.at(1, j), 1);
    }
  }
  // 2. W := W*Y1.
  trmm(Side::Right, cs.v1_uplo, cs.y_form, Diag::Unit, rows, k, one<T>, v1, ldv, work, ldwork);
  // 3. W += C2^H*Y2 (left) or C2*Y2 (right).
  if (rest > 0) {
    gemm(left ? op_c<T> : Op::NoTrans, cs.y_form, rows, k, rest, one<T>, c2, ldc, v2, ldv, one<T>, work,
         ldwork);
  }
  // 4. W := W*op(T).
  trmm(Side::Right, fwd ? Uplo::Upper : Uplo::Lower, t_form, Diag::NonUnit, rows, k, one<T>, t, ldt, work,
       ldwork);
  // 5. C2 -= Y2*W^H (left) or W*Y2^H (right).
  if (rest > 0) {
    if (left) {
      gemm(cs.y_form, op_c<T>, rest, n, k, minus_one<T>, v2, ldv, work, ldwork, one<T>, c2, ldc);
    } else {
      gemm(Op::NoTrans, cs.yt_form, m, rest, k, minus_one<T>, work, ldwork, v2, ldv, one<T>, c2, ldc);
    }
  }
  // 6. W := W*Y1^H.
  trmm(Side::Right, cs.v1_uplo, cs.yt_form, Diag::Unit, rows, k, one<T>, v1, ldv, work, ldwork);
  // 7. C1 -= W^H (left) or W (right).
  const MatrixView<T> C1{c1, ldc};
  for (Int j = 1; j <= k; ++j) {
    for (Int i = 1; i <= rows; ++i) {
      if (left) {
        C1(j, i) -= conj(W(i, j));
      } else {
        C1(i, j) -= W(i, j);
      }
    }
  }
}

template void larfb<double>(Side, Op, Direct, Storev, Int, Int, Int, const double*, Int, const double*, Int,
                            double*, Int, double*, Int);
template void larfb<zcomplex>(Side, Op, Direct, Storev, Int, Int, Int, const zcomplex*, Int, const zcomplex*,
                              Int, zcomplex*, Int, zcomplex*, Int);

}  // namespace qel
