// The unblocked appliers of Q: one template over the four reflector layouts. The layout fixes
// where reflector i lies in A, which part of C it touches and the order of the loop.
#include "lapack/orthogonal/apply_unblocked.h"

#include <algorithm>

#include "core/view.h"
#include "lapack/orthogonal/apply_checks.h"
#include "lapack/orthogonal/blas_calls.h"
#include "lapack/orthogonal/reflector.h"
#include "service/error.h"

namespace qel {

namespace {

template <Scalar T>
constexpr std::string_view orm2x_name(ReflectorLayout l) {
  constexpr bool z = is_complex<T>;
  switch (l) {
    case ReflectorLayout::QR:
      return z ? "ZUNM2R" : "DORM2R";
    case ReflectorLayout::LQ:
      return z ? "ZUNML2" : "DORML2";
    case ReflectorLayout::QL:
      return z ? "ZUNM2L" : "DORM2L";
    case ReflectorLayout::RQ:
      return z ? "ZUNMR2" : "DORMR2";
  }
  return "";
}

/// Reflectors stored in rows of A (LQ, RQ) rather than columns (QR, QL).
constexpr bool rowwise(ReflectorLayout l) { return l == ReflectorLayout::LQ || l == ReflectorLayout::RQ; }
/// Reflectors whose unit entry lies at the far end (QL, RQ): they touch a leading part of C.
constexpr bool backward(ReflectorLayout l) { return l == ReflectorLayout::QL || l == ReflectorLayout::RQ; }

}  // namespace

template <Scalar T, ReflectorLayout L>
void orm2x(char side, char trans, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc, T* work,
           Int& info) {
  Side side_op = Side::Left;
  Op trans_op = Op::NoTrans;
  info = orth::apply_error<T, L>(side, trans, m, n, k, lda, ldc, side_op, trans_op);
  if (info != 0) {
    qel_serv_xerbla(orm2x_name<T>(L), -info);
    return;
  }
  apply_reflectors<T, L>(side_op, trans_op, m, n, k, a, lda, tau, c, ldc, work);
}

template <Scalar T, ReflectorLayout L>
void apply_reflectors(Side side, Op trans, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc,
                      T* work) {
  if (m == 0 || n == 0 || k == 0) return;
  const bool left = side == Side::Left, notran = trans == Op::NoTrans;
  const Int nq = left ? m : n;

  // QR and RQ apply H(1) first for Q^T from the left or Q from the right; LQ and QL the reverse.
  const bool forward =
      (L == ReflectorLayout::QR || L == ReflectorLayout::RQ) ? (left != notran) : (left == notran);
  const MatrixView<T> A{a, lda};
  const MatrixView<T> C{c, ldc};
  for (Int step = 0; step < k; ++step) {
    const Int i = forward ? step + 1 : k - step;
    // The part of C that H(i) touches, and where v_i starts, with its unit entry.
    Int mi = m, ni = n, ic = 1, jc = 1;
    const Int reach = backward(L) ? nq - k + i : nq - i + 1;
    if (left) {
      mi = reach;
      if (!backward(L)) ic = i;
    } else {
      ni = reach;
      if (!backward(L)) jc = i;
    }
    T* v = nullptr;
    T* unit = nullptr;
    switch (L) {
      case ReflectorLayout::QR:
      case ReflectorLayout::LQ:
        v = unit = A.at(i, i);
        break;
      case ReflectorLayout::QL:
        v = A.at(1, i), unit = A.at(nq - k + i, i);
        break;
      case ReflectorLayout::RQ:
        v = A.at(i, 1), unit = A.at(i, nq - k + i);
        break;
    }
    // Complex: H(i) for Q, H(i)^H for Q^H; the LQ and RQ factors are H(i)^H themselves.
    const T factor = (rowwise(L) == notran) ? conj(tau[i - 1]) : tau[i - 1];
    // The complex LQ and RQ rows hold the conjugated vector: conjugate it for the call.
    Int conj_count = 0;
    T* conj_start = nullptr;
    if constexpr (is_complex<T>) {
      if (L == ReflectorLayout::LQ && i < nq) conj_count = nq - i, conj_start = A.at(i, i + 1);
      if (L == ReflectorLayout::RQ) conj_count = nq - k + i - 1, conj_start = A.at(i, 1);
      if (conj_start != nullptr) orth::lacgv(conj_count, conj_start, lda);
    }
    const T saved = *unit;
    *unit = orth::one<T>;
    larf<T>(side, mi, ni, v, rowwise(L) ? lda : 1, factor, C.at(ic, jc), ldc, work);
    *unit = saved;
    if (conj_start != nullptr) orth::lacgv(conj_count, conj_start, lda);
  }
}

template void orm2x<double, ReflectorLayout::QR>(char, char, Int, Int, Int, double*, Int, const double*,
                                                 double*, Int, double*, Int&);
template void orm2x<double, ReflectorLayout::LQ>(char, char, Int, Int, Int, double*, Int, const double*,
                                                 double*, Int, double*, Int&);
template void orm2x<double, ReflectorLayout::QL>(char, char, Int, Int, Int, double*, Int, const double*,
                                                 double*, Int, double*, Int&);
template void orm2x<double, ReflectorLayout::RQ>(char, char, Int, Int, Int, double*, Int, const double*,
                                                 double*, Int, double*, Int&);
template void orm2x<zcomplex, ReflectorLayout::QR>(char, char, Int, Int, Int, zcomplex*, Int, const zcomplex*,
                                                   zcomplex*, Int, zcomplex*, Int&);
template void orm2x<zcomplex, ReflectorLayout::LQ>(char, char, Int, Int, Int, zcomplex*, Int, const zcomplex*,
                                                   zcomplex*, Int, zcomplex*, Int&);
template void orm2x<zcomplex, ReflectorLayout::QL>(char, char, Int, Int, Int, zcomplex*, Int, const zcomplex*,
                                                   zcomplex*, Int, zcomplex*, Int&);
template void orm2x<zcomplex, ReflectorLayout::RQ>(char, char, Int, Int, Int, zcomplex*, Int, const zcomplex*,
                                                   zcomplex*, Int, zcomplex*, Int&);

template void apply_reflectors<double, ReflectorLayout::QR>(Side, Op, Int, Int, Int, double*, Int,
                                                            const double*, double*, Int, double*);
template void apply_reflectors<double, ReflectorLayout::LQ>(Side, Op, Int, Int, Int, double*, Int,
                                                            const double*, double*, Int, double*);
template void apply_reflectors<double, ReflectorLayout::QL>(Side, Op, Int, Int, Int, double*, Int,
                                                            const double*, double*, Int, double*);
template void apply_reflectors<double, ReflectorLayout::RQ>(Side, Op, Int, Int, Int, double*, Int,
                                                            const double*, double*, Int, double*);
template void apply_reflectors<zcomplex, ReflectorLayout::QR>(Side, Op, Int, Int, Int, zcomplex*, Int,
                                                              const zcomplex*, zcomplex*, Int, zcomplex*);
template void apply_reflectors<zcomplex, ReflectorLayout::LQ>(Side, Op, Int, Int, Int, zcomplex*, Int,
                                                              const zcomplex*, zcomplex*, Int, zcomplex*);
template void apply_reflectors<zcomplex, ReflectorLayout::QL>(Side, Op, Int, Int, Int, zcomplex*, Int,
                                                              const zcomplex*, zcomplex*, Int, zcomplex*);
template void apply_reflectors<zcomplex, ReflectorLayout::RQ>(Side, Op, Int, Int, Int, zcomplex*, Int,
                                                              const zcomplex*, zcomplex*, Int, zcomplex*);

}  // namespace qel
