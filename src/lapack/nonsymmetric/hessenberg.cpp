// Hessenberg reduction, blocked and unblocked, and the generation of its orthogonal factor, one
// body for the real routines and their complex twins. Where the real reduction transposes, the
// complex one takes the conjugate transpose (`op_c`); the row of V that multiplies Y in the panel
// update is conjugated in place for the product (a no-op on real data).
#include "lapack/nonsymmetric/hessenberg.h"

#include <algorithm>
#include <string_view>

#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/blas_calls.h"
#include "lapack/orthogonal/block_reflector.h"
#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/reflector.h"
#include "service/error.h"

namespace qel {

namespace {

using namespace orth;

/// The real or the complex name of a routine.
template <Scalar T>
constexpr std::string_view name_of(std::string_view real_name, std::string_view complex_name) {
  return is_complex<T> ? complex_name : real_name;
}

/// The shared checks of the reduction routines: n, ilo, ihi and lda at positions 1, 2, 3, 5.
Int reduction_args(Int n, Int ilo, Int ihi, Int lda) {
  if (n < 0) return -1;
  if (ilo < 1 || ilo > std::max<Int>(1, n)) return -2;
  if (ihi < std::min(ilo, n) || ihi > n) return -3;
  if (lda < std::max<Int>(1, n)) return -5;
  return 0;
}

/// The panel width is capped by the reduction's own triangular factor, a 65 x 64 local array.
constexpr Int nbmax = 64;
constexpr Int ldt = nbmax + 1;

}  // namespace

template <Scalar T>
void gehd2(Int n, Int ilo, Int ihi, T* a, Int lda, T* tau, T* work, Int& info) {
  info = reduction_args(n, ilo, ihi, lda);
  if (info != 0) {
    qel_serv_xerbla(name_of<T>("DGEHD2", "ZGEHD2"), -info);
    return;
  }
  const MatrixView<T> A{a, lda};
  for (Int i = ilo; i <= ihi - 1; ++i) {
    T alpha = A(i + 1, i);
    larfg(ihi - i, alpha, A.at(std::min(i + 2, n), i), 1, tau[i - 1]);
    A(i + 1, i) = one<T>;
    // H(i) from the right on A(1:ihi, i+1:ihi), H(i)^H from the left on A(i+1:ihi, i+1:n).
    larf<T>(Side::Right, ihi, ihi - i, A.at(i + 1, i), 1, tau[i - 1], A.at(1, i + 1), lda, work);
    larf<T>(Side::Left, ihi - i, n - i, A.at(i + 1, i), 1, conj(tau[i - 1]), A.at(i + 1, i + 1), lda, work);
    A(i + 1, i) = alpha;
  }
}

template <Scalar T>
void lahr2(Int n, Int k, Int nb, T* a, Int lda, T* tau, T* t, Int ldt_, T* y, Int ldy) {
  if (n <= 1) return;
  const MatrixView<T> A{a, lda}, Tm{t, ldt_}, Y{y, ldy};
  T ei{};
  for (Int i = 1; i <= nb; ++i) {
    if (i > 1) {
      // Bring column i up to date with the panel's reflectors 1..i-1: first the right update
      // A(k+1:n, i) -= Y V(i-1, :)^H, then (I - V T V^H)^H from the left, with T(1:i-1, nb) as
      // the scratch vector w.
      lacgv(i - 1, A.at(k + i - 1, 1), lda);
      gemv(Op::NoTrans, n - k, i - 1, minus_one<T>, Y.at(k + 1, 1), ldy, A.at(k + i - 1, 1), lda, one<T>,
           A.at(k + 1, i), 1);
      lacgv(i - 1, A.at(k + i - 1, 1), lda);
      T* w = Tm.at(1, nb);
      T* b1 = A.at(k + 1, i);
      T* b2 = A.at(k + i, i);
      copy(i - 1, b1, 1, w, 1);
      trmv(Uplo::Lower, op_c<T>, Diag::Unit, i - 1, A.at(k + 1, 1), lda, w, 1);
      gemv(op_c<T>, n - k - i + 1, i - 1, one<T>, A.at(k + i, 1), lda, b2, 1, one<T>, w, 1);
      trmv(Uplo::Upper, op_c<T>, Diag::NonUnit, i - 1, t, ldt_, w, 1);
      gemv(Op::NoTrans, n - k - i + 1, i - 1, minus_one<T>, A.at(k + i, 1), lda, w, 1, one<T>, b2, 1);
      trmv(Uplo::Lower, Op::NoTrans, Diag::Unit, i - 1, A.at(k + 1, 1), lda, w, 1);
      axpy(i - 1, minus_one<T>, w, 1, b1, 1);
      A(k + i - 1, i - 1) = ei;
    }
    T alpha = A(k + i, i);
    larfg(n - k - i + 1, alpha, A.at(std::min(k + i + 1, n), i), 1, tau[i - 1]);
    ei = alpha;
    A(k + i, i) = one<T>;
    const T* v = A.at(k + i, i);
    gemv(Op::NoTrans, n - k, n - k - i + 1, one<T>, A.at(k + 1, i + 1), lda, v, 1, zero<T>, Y.at(k + 1, i),
         1);
    gemv(op_c<T>, n - k - i + 1, i - 1, one<T>, A.at(k + i, 1), lda, v, 1, zero<T>, Tm.at(1, i), 1);
    gemv(Op::NoTrans, n - k, i - 1, minus_one<T>, Y.at(k + 1, 1), ldy, Tm.at(1, i), 1, one<T>, Y.at(k + 1, i),
         1);
    scal(n - k, tau[i - 1], Y.at(k + 1, i), 1);
    scal(i - 1, -tau[i - 1], Tm.at(1, i), 1);
    trmv(Uplo::Upper, Op::NoTrans, Diag::NonUnit, i - 1, t, ldt_, Tm.at(1, i), 1);
    Tm(i, i) = tau[i - 1];
  }
  A(k + nb, nb) = ei;
  // The top k rows of Y = A(1:k, :) * V * T.
  lacpy<T>(Region::Full, k, nb, A.at(1, 2), lda, y, ldy);
  trmm(Side::Right, Uplo::Lower, Op::NoTrans, Diag::Unit, k, nb, one<T>, A.at(k + 1, 1), lda, y, ldy);
  if (n > k + nb) {
    gemm(Op::NoTrans, Op::NoTrans, k, nb, n - k - nb, one<T>, A.at(1, nb + 2), lda, A.at(k + nb + 1, 1), lda,
         one<T>, y, ldy);
  }
  trmm(Side::Right, Uplo::Upper, Op::NoTrans, Diag::NonUnit, k, nb, one<T>, t, ldt_, y, ldy);
}

template <Scalar T>
void gehrd(Int n, Int ilo, Int ihi, T* a, Int lda, T* tau, T* work, Int lwork, Int& info) {
  const std::string_view name = name_of<T>("DGEHRD", "ZGEHRD");
  Int nb = std::min(nbmax, qel_lapack_ilaenv(1, name, " ", n, ilo, ihi, -1));
  const Int lwkopt = n * nb;
  const bool lquery = lwork == -1;
  info = reduction_args(n, ilo, ihi, lda);
  if (info == 0 && lwork < std::max<Int>(1, n) && !lquery) info = -8;
  if (info != 0) {
    work[0] = size_value<T>(lwkopt);
    qel_serv_xerbla(name, -info);
    return;
  }
  // The answer, never below the minimum of 1 that the check asks for (n * nb is 0 at n = 0).
  work[0] = size_value<T>(std::max<Int>(1, lwkopt));
  if (lquery) return;
  for (Int i = 1; i <= ilo - 1; ++i) tau[i - 1] = zero<T>;
  for (Int i = std::max<Int>(1, ihi); i <= n - 1; ++i) tau[i - 1] = zero<T>;
  const Int nh = ihi - ilo + 1;
  if (nh <= 1) {
    work[0] = one<T>;
    return;
  }
  nb = std::min(nbmax, qel_lapack_ilaenv(1, name, " ", n, ilo, ihi, -1));
  Int nbmin = 2, iws = 1, nx = 0;
  if (nb > 1 && nb < nh) {
    nx = std::max(nb, qel_lapack_ilaenv(3, name, " ", n, ilo, ihi, -1));
    if (nx < nh) {
      iws = n * nb;
      if (lwork < iws) {
        nbmin = std::max<Int>(2, qel_lapack_ilaenv(2, name, " ", n, ilo, ihi, -1));
        nb = lwork >= n * nbmin ? lwork / n : 1;
      }
    }
  }
  const Int ldwork = n;
  const MatrixView<T> A{a, lda};
  Int i = ilo;
  if (nb >= nbmin && nb < nh) {
    T t[ldt * nbmax];
    for (; i <= ihi - 1 - nx; i += nb) {
      const Int ib = std::min(nb, ihi - i);
      lahr2<T>(ihi, i, ib, A.at(1, i), lda, tau + i - 1, t, ldt, work, ldwork);
      // A(1:ihi, i+ib:ihi) -= Y V^H, V's last unit element set in place for the product.
      const T ei = A(i + ib, i + ib - 1);
      A(i + ib, i + ib - 1) = one<T>;
      gemm(Op::NoTrans, op_c<T>, ihi, ihi - i - ib + 1, ib, minus_one<T>, work, ldwork, A.at(i + ib, i), lda,
           one<T>, A.at(1, i + ib), lda);
      A(i + ib, i + ib - 1) = ei;
      // The top rows of the panel's own columns: A(1:i, i+1:i+ib-1) -= Y(1:i, 1:ib-1) V1^H.
      trmm(Side::Right, Uplo::Lower, op_c<T>, Diag::Unit, i, ib - 1, one<T>, A.at(i + 1, i), lda, work,
           ldwork);
      for (Int j = 0; j <= ib - 2; ++j) axpy(i, minus_one<T>, work + ldwork * j, 1, A.at(1, i + j + 1), 1);
      larfb<T>(Side::Left, op_c<T>, Direct::Forward, Storev::Columnwise, ihi - i, n - i - ib + 1, ib,
               A.at(i + 1, i), lda, t, ldt, A.at(i + 1, i + ib), lda, work, ldwork);
    }
  }
  Int iinfo = 0;
  gehd2<T>(n, i, ihi, a, lda, tau, work, iinfo);
  work[0] = size_value<T>(iws);
}

template <Scalar T>
void orghr(Int n, Int ilo, Int ihi, T* a, Int lda, const T* tau, T* work, Int lwork, Int& info) {
  const Int nh = ihi - ilo;
  const bool lquery = lwork == -1;
  info = reduction_args(n, ilo, ihi, lda);
  if (info == 0 && lwork < std::max<Int>(1, nh) && !lquery) info = -8;
  if (info != 0) {
    qel_serv_xerbla(name_of<T>("DORGHR", "ZUNGHR"), -info);
    return;
  }
  const Int nb = qel_lapack_ilaenv(1, name_of<T>("DORGQR", "ZUNGQR"), " ", nh, nh, nh, -1);
  const Int lwkopt = std::max<Int>(1, nh) * nb;
  if (lquery) {
    work[0] = size_value<T>(lwkopt);
    return;
  }
  if (n == 0) {
    work[0] = one<T>;
    return;
  }
  const MatrixView<T> A{a, lda};
  // Move the reflector vectors one column to the right, framing them with the identity.
  for (Int j = ihi; j >= ilo + 1; --j) {
    for (Int r = 1; r <= j - 1; ++r) A(r, j) = zero<T>;
    for (Int r = j + 1; r <= ihi; ++r) A(r, j) = A(r, j - 1);
    for (Int r = ihi + 1; r <= n; ++r) A(r, j) = zero<T>;
  }
  for (Int j = 1; j <= ilo; ++j) {
    for (Int r = 1; r <= n; ++r) A(r, j) = zero<T>;
    A(j, j) = one<T>;
  }
  for (Int j = ihi + 1; j <= n; ++j) {
    for (Int r = 1; r <= n; ++r) A(r, j) = zero<T>;
    A(j, j) = one<T>;
  }
  if (nh > 0) {
    Int iinfo = 0;
    orgqr<T>(nh, nh, nh, A.at(ilo + 1, ilo + 1), lda, tau + ilo - 1, work, lwork, iinfo);
  }
  work[0] = size_value<T>(lwkopt);
}

template void gehd2<double>(Int, Int, Int, double*, Int, double*, double*, Int&);
template void gehd2<zcomplex>(Int, Int, Int, zcomplex*, Int, zcomplex*, zcomplex*, Int&);
template void lahr2<double>(Int, Int, Int, double*, Int, double*, double*, Int, double*, Int);
template void lahr2<zcomplex>(Int, Int, Int, zcomplex*, Int, zcomplex*, zcomplex*, Int, zcomplex*, Int);
template void gehrd<double>(Int, Int, Int, double*, Int, double*, double*, Int, Int&);
template void gehrd<zcomplex>(Int, Int, Int, zcomplex*, Int, zcomplex*, zcomplex*, Int, Int&);
template void orghr<double>(Int, Int, Int, double*, Int, const double*, double*, Int, Int&);
template void orghr<zcomplex>(Int, Int, Int, zcomplex*, Int, const zcomplex*, zcomplex*, Int, Int&);

}  // namespace qel
