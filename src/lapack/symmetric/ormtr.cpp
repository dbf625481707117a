// The back-transformation by the reflectors of a tridiagonal reduction: the letter entry, which
// checks and parses its arguments, and the body on parsed options.
//
// The reflectors of an upper reduction form a QL factorization of order nq-1 stored from column
// 2 of a; those of a lower reduction a QR factorization stored from row 2. Both go to the
// threaded reflector appliers on the sub-matrix of c that they act on; the last (upper) or first
// (lower) row or column of c is left alone.
#include <algorithm>
#include <string_view>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/orthogonal/apply_blocked.h"
#include "lapack/symmetric/reduce.h"
#include "service/error.h"

namespace qel {

template <Scalar T>
void ormtr(char side, char uplo, char trans, Int m, Int n, T* a, Int lda, const T* tau, T* c, Int ldc,
           T* work, Int lwork, Int& info) {
  info = 0;
  Side side_op = Side::Left;
  Uplo uplo_op = Uplo::Lower;
  Op trans_op = Op::NoTrans;
  const bool side_ok = read_side(side, side_op);
  const bool left = side_op == Side::Left, lquery = lwork == -1;
  const Int nq = left ? m : n, nw = left ? n : m;
  if (!side_ok) {
    info = -1;
  } else if (!read_uplo(uplo, uplo_op)) {
    info = -2;
  } else if (!read_typed_trans<T>(trans, trans_op)) {
    info = -3;
  } else if (m < 0) {
    info = -4;
  } else if (n < 0) {
    info = -5;
  } else if (lda < std::max<Int>(1, nq)) {
    info = -7;
  } else if (ldc < std::max<Int>(1, m)) {
    info = -10;
  } else if (lwork < std::max<Int>(1, nw) && !lquery) {
    info = -12;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZUNMTR" : "DORMTR", -info);
    return;
  }
  apply_tridiag_q<T>(side_op, uplo_op, trans_op, m, n, a, lda, tau, c, ldc, work, lwork);
}

template <Scalar T>
void apply_tridiag_q(Side side, Uplo uplo, Op trans, Int m, Int n, T* a, Int lda, const T* tau, T* c, Int ldc,
                     T* work, Int lwork) {
  constexpr bool cplx = is_complex<T>;
  const bool left = side == Side::Left, up = uplo == Uplo::Upper;
  const Int nq = left ? m : n, nw = left ? n : m;
  const std::string_view routine = up ? (cplx ? "ZUNMQL" : "DORMQL") : (cplx ? "ZUNMQR" : "DORMQR");
  const Int nb = shifted_block_size<T>(routine, side, trans, m, n);
  const Int lwkopt = std::max<Int>(1, nw) * nb;
  work[0] = T{static_cast<double>(lwkopt)};
  if (lwork == -1) return;
  if (m == 0 || n == 0 || nq == 1) {
    work[0] = T{1.0};
    return;
  }
  const Int mi = left ? m - 1 : m, ni = left ? n : n - 1;
  const MatrixView<T> A{a, lda}, C{c, ldc};
  if (up) {
    apply_blocked<T, ReflectorLayout::QL>(side, trans, mi, ni, nq - 1, A.at(1, 2), lda, tau, c, ldc, work,
                                          lwork);
  } else {
    apply_blocked<T, ReflectorLayout::QR>(side, trans, mi, ni, nq - 1, A.at(2, 1), lda, tau,
                                          left ? C.at(2, 1) : C.at(1, 2), ldc, work, lwork);
  }
  work[0] = T{static_cast<double>(lwkopt)};
}

template void ormtr<double>(char, char, char, Int, Int, double*, Int, const double*, double*, Int, double*,
                            Int, Int&);
template void ormtr<zcomplex>(char, char, char, Int, Int, zcomplex*, Int, const zcomplex*, zcomplex*, Int,
                              zcomplex*, Int, Int&);
template void apply_tridiag_q<double>(Side, Uplo, Op, Int, Int, double*, Int, const double*, double*, Int,
                                      double*, Int);
template void apply_tridiag_q<zcomplex>(Side, Uplo, Op, Int, Int, zcomplex*, Int, const zcomplex*, zcomplex*,
                                        Int, zcomplex*, Int);

}  // namespace qel
