// The unblocked appliers of Q: one template over the four reflector layouts. The layout fixes
// where reflector i lies in A, which part of C it touches and the order of the loop.
#include "lapack/orthogonal/apply_unblocked.h"

#include <algorithm>

#include "core/view.h"
#include "lapack/base/machine.h"
#include "lapack/orthogonal/reflector.h"
#include "service/error.h"

namespace qel {

namespace {

constexpr std::string_view orm2x_name(ReflectorLayout l) {
  switch (l) {
    case ReflectorLayout::QR:
      return "DORM2R";
    case ReflectorLayout::LQ:
      return "DORML2";
    case ReflectorLayout::QL:
      return "DORM2L";
    case ReflectorLayout::RQ:
      return "DORMR2";
  }
  return "";
}

/// Reflectors stored in rows of A (LQ, RQ) rather than columns (QR, QL).
constexpr bool rowwise(ReflectorLayout l) { return l == ReflectorLayout::LQ || l == ReflectorLayout::RQ; }
/// Reflectors whose unit entry lies at the far end (QL, RQ): they touch a leading part of C.
constexpr bool backward(ReflectorLayout l) { return l == ReflectorLayout::QL || l == ReflectorLayout::RQ; }

}  // namespace

template <ReflectorLayout L>
void orm2x(char side, char trans, Int m, Int n, Int k, double* a, Int lda, const double* tau, double* c,
           Int ldc, double* work, Int& info) {
  info = 0;
  const bool left = qel_serv_lsame(side, 'L');
  const bool notran = qel_serv_lsame(trans, 'N');
  const Int nq = left ? m : n;
  if (!left && !qel_serv_lsame(side, 'R')) {
    info = -1;
  } else if (!notran && !qel_serv_lsame(trans, 'T')) {
    info = -2;
  } else if (m < 0) {
    info = -3;
  } else if (n < 0) {
    info = -4;
  } else if (k < 0 || k > nq) {
    info = -5;
  } else if (lda < std::max<Int>(1, rowwise(L) ? k : nq)) {
    info = -7;
  } else if (ldc < std::max<Int>(1, m)) {
    info = -10;
  }
  if (info != 0) {
    qel_serv_xerbla(orm2x_name(L), -info);
    return;
  }
  if (m == 0 || n == 0 || k == 0) return;

  // QR and RQ apply H(1) first for Q^T from the left or Q from the right; LQ and QL the reverse.
  const bool forward =
      (L == ReflectorLayout::QR || L == ReflectorLayout::RQ) ? (left != notran) : (left == notran);
  const MatrixView<double> A{a, lda};
  const MatrixView<double> C{c, ldc};
  const Side s = left ? Side::Left : Side::Right;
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
    double* v = nullptr;
    double* unit = nullptr;
    switch (L) {
      case ReflectorLayout::QR:
        v = unit = A.at(i, i);
        break;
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
    const double saved = *unit;
    *unit = 1.0;
    qel_lapack_dlarf(s, mi, ni, v, rowwise(L) ? lda : 1, tau[i - 1], C.at(ic, jc), ldc, work);
    *unit = saved;
  }
}

template void orm2x<ReflectorLayout::QR>(char, char, Int, Int, Int, double*, Int, const double*, double*, Int,
                                         double*, Int&);
template void orm2x<ReflectorLayout::LQ>(char, char, Int, Int, Int, double*, Int, const double*, double*, Int,
                                         double*, Int&);
template void orm2x<ReflectorLayout::QL>(char, char, Int, Int, Int, double*, Int, const double*, double*, Int,
                                         double*, Int&);
template void orm2x<ReflectorLayout::RQ>(char, char, Int, Int, Int, double*, Int, const double*, double*, Int,
                                         double*, Int&);

}  // namespace qel
