// The back-transformation by the reflectors of a tridiagonal reduction.
//
// The reflectors of an upper reduction form a QL factorization of order nq-1 stored from column
// 2 of a; those of a lower reduction a QR factorization stored from row 2. Both go to the
// threaded reflector appliers on the sub-matrix of c that they act on; the last (upper) or first
// (lower) row or column of c is left alone.
#include <algorithm>
#include <string_view>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/orthogonal/apply_blocked.h"
#include "lapack/symmetric/reduce.h"
#include "service/error.h"

namespace qel {

namespace {

inline void apply_ql(char side, char trans, Int m, Int n, Int k, double* a, Int lda, const double* tau,
                     double* c, Int ldc, double* work, Int lwork, Int& info) {
  qel_lapack_dormql(side, trans, m, n, k, a, lda, tau, c, ldc, work, lwork, info);
}
inline void apply_qr(char side, char trans, Int m, Int n, Int k, double* a, Int lda, const double* tau,
                     double* c, Int ldc, double* work, Int lwork, Int& info) {
  qel_lapack_dormqr(side, trans, m, n, k, a, lda, tau, c, ldc, work, lwork, info);
}
inline void apply_ql(char side, char trans, Int m, Int n, Int k, zcomplex* a, Int lda, const zcomplex* tau,
                     zcomplex* c, Int ldc, zcomplex* work, Int lwork, Int& info) {
  qel_lapack_zunmql(side, trans, m, n, k, a, lda, tau, c, ldc, work, lwork, info);
}
inline void apply_qr(char side, char trans, Int m, Int n, Int k, zcomplex* a, Int lda, const zcomplex* tau,
                     zcomplex* c, Int ldc, zcomplex* work, Int lwork, Int& info) {
  qel_lapack_zunmqr(side, trans, m, n, k, a, lda, tau, c, ldc, work, lwork, info);
}

}  // namespace

template <Scalar T>
void ormtr(char side, char uplo, char trans, Int m, Int n, T* a, Int lda, const T* tau, T* c, Int ldc,
           T* work, Int lwork, Int& info) {
  constexpr bool cplx = is_complex<T>;
  const std::string_view name = cplx ? "ZUNMTR" : "DORMTR";
  info = 0;
  const bool left = qel_serv_lsame(side, 'L'), lquery = lwork == -1;
  Uplo ul = Uplo::Lower;
  const bool uplo_ok = read_uplo(uplo, ul);
  const bool up = ul == Uplo::Upper;
  const Int nq = left ? m : n, nw = left ? n : m;
  if (!left && !qel_serv_lsame(side, 'R')) {
    info = -1;
  } else if (!uplo_ok) {
    info = -2;
  } else if (!qel_serv_lsame(trans, 'N') && !qel_serv_lsame(trans, cplx ? 'C' : 'T')) {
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
  Int lwkopt = 1;
  if (info == 0) {
    const char opts[3] = {side, trans, '\0'};
    const std::string_view routine = up ? (cplx ? "ZUNMQL" : "DORMQL") : (cplx ? "ZUNMQR" : "DORMQR");
    const Int nb = left ? qel_lapack_ilaenv(1, routine, opts, m - 1, n, m - 1, -1)
                        : qel_lapack_ilaenv(1, routine, opts, m, n - 1, n - 1, -1);
    lwkopt = std::max<Int>(1, nw) * nb;
    work[0] = T{static_cast<double>(lwkopt)};
  }
  if (info != 0) {
    qel_serv_xerbla(name, -info);
    return;
  }
  if (lquery) return;
  if (m == 0 || n == 0 || nq == 1) {
    work[0] = T{1.0};
    return;
  }
  const Int mi = left ? m - 1 : m, ni = left ? n : n - 1;
  const MatrixView<T> A{a, lda}, C{c, ldc};
  Int local = 0;
  if (up) {
    apply_ql(side, trans, mi, ni, nq - 1, A.at(1, 2), lda, tau, c, ldc, work, lwork, local);
  } else {
    apply_qr(side, trans, mi, ni, nq - 1, A.at(2, 1), lda, tau, left ? C.at(2, 1) : C.at(1, 2), ldc, work,
             lwork, local);
  }
  work[0] = T{static_cast<double>(lwkopt)};
}

template void ormtr<double>(char, char, char, Int, Int, double*, Int, const double*, double*, Int, double*,
                            Int, Int&);
template void ormtr<zcomplex>(char, char, char, Int, Int, zcomplex*, Int, const zcomplex*, zcomplex*, Int,
                              zcomplex*, Int, Int&);

}  // namespace qel
