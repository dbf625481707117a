// The preprocessing of the generalized SVD, in three factorizations. A pivoted QR of B finds l
// and, followed by an RQ of its leading l rows, leaves B13 alone in the last l columns. A pivoted
// QR of the first n-l columns of A then finds k, an RQ of its leading k rows pushes A12 against
// A13, and a plain QR of the rows below k makes A23 triangular. Every factor is applied to the
// other matrix, and accumulated into U, V, Q when they are wanted.
#include "lapack/generalized/ggsvp.h"

#include <algorithm>

#include "core/view.h"
#include "lapack/base/blas_calls.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/generalized/lapmt.h"
#include "lapack/orthogonal/apply_unblocked.h"
#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/lq.h"
#include "lapack/orthogonal/pivoted_qr.h"
#include "lapack/orthogonal/qr.h"
#include "service/error.h"

namespace qel {

namespace {

template <Scalar T>
void pivoted_qr(Int m, Int n, T* a, Int lda, Int* jpvt, T* tau, T* work, double* rwork, Int& info) {
  std::fill(jpvt, jpvt + n, Int{0});
  if constexpr (is_complex<T>)
    qel_lapack_zgeqpf(m, n, a, lda, jpvt, tau, work, rwork, info);
  else
    qel_lapack_dgeqpf(m, n, a, lda, jpvt, tau, work, info);
}

// The count of leading-diagonal entries of the m x n a above tol.
template <Scalar T>
Int numerical_rank(Int m, Int n, const MatrixView<T>& A, double tol) {
  Int r = 0;
  for (Int i = 1; i <= std::min(m, n); ++i)
    if (abs1(A(i, i)) > tol) ++r;
  return r;
}

// Zeroes what the RQ factorization of the leading r x c block left to the left of its upper
// triangular r x r factor: the first c-r columns and the strict lower triangle of the rest.
template <Scalar T>
void clear_left_of_triangle(Int r, Int c, const MatrixView<T>& A) {
  laset<T>(Region::Full, r, c - r, T{}, T{}, A.data, A.ld);
  for (Int j = c - r + 1; j <= c; ++j)
    for (Int i = j - c + r + 1; i <= r; ++i) A(i, j) = T{};
}

// Zeroes, in the first c columns of the rows x c matrix X, the strict lower triangle of the
// leading r x r block and every row below r: what remains of a pivoted QR's factor of rank r.
template <Scalar T>
void clear_below_triangle(Int rows, Int c, Int r, const MatrixView<T>& X) {
  for (Int j = 1; j <= r - 1; ++j)
    for (Int i = j + 1; i <= r; ++i) X(i, j) = T{};
  if (rows > r) laset<T>(Region::Full, rows - r, c, T{}, T{}, X.at(r + 1, 1), X.ld);
}

// The rows x rows orthogonal factor of the QR factorization of the rows x c matrix X, formed in F.
template <Scalar T>
void form_qr_factor(Int rows, Int c, const MatrixView<T>& X, const MatrixView<T>& F, const T* tau, T* work) {
  laset<T>(Region::Full, rows, rows, T{}, T{}, F.data, F.ld);
  if (rows > 1) lacpy<T>(Region::Lower, rows - 1, c, X.at(2, 1), X.ld, F.at(2, 1), F.ld);
  Int info;
  org2r<T>(rows, rows, std::min(rows, c), F.data, F.ld, tau, work, info);
}

// The three factorizations, in the order they must run, on the caller's matrices.
template <Scalar T>
struct Preprocessing {
  static constexpr Op trans = typed::op_c<T>;
  Int m, p, n;
  MatrixView<T> A, B, U, V, Q;
  bool wantu, wantv, wantq;
  Int* iwork;
  double* rwork;
  T* tau;
  T* work;

  // B*P = V*[S11 S12; 0 0] with l = rank(B), then [S11 S12] = [0 B13]*Z; P and Z^H are applied
  // to A and Q. Returns l.
  Int isolate_b13(double tolb) {
    Int info;
    pivoted_qr<T>(p, n, B.data, B.ld, iwork, tau, work, rwork, info);
    lapmt<T>(true, m, n, A.data, A.ld, iwork);
    const Int l = numerical_rank(p, n, B, tolb);
    if (wantv) form_qr_factor(p, n, B, V, tau, work);
    clear_below_triangle(p, n, l, B);
    if (wantq) {
      laset<T>(Region::Full, n, n, T{}, T{1.0}, Q.data, Q.ld);
      lapmt<T>(true, n, n, Q.data, Q.ld, iwork);
    }
    if (p >= l && n != l) {
      gerq2<T>(l, n, B.data, B.ld, tau, work, info);
      apply_reflectors<T, ReflectorLayout::RQ>(Side::Right, trans, m, n, l, B.data, B.ld, tau, A.data, A.ld,
                                               work);
      if (wantq)
        apply_reflectors<T, ReflectorLayout::RQ>(Side::Right, trans, n, n, l, B.data, B.ld, tau, Q.data, Q.ld,
                                                 work);
      clear_left_of_triangle(l, n, B);
    }
    return l;
  }

  // A11*P = U*[T11 T12; 0 0] on the first n-l columns with k = rank(A11), U^H applied to the
  // last l columns, then [T11 T12] = [0 A12]*Z1; P and Z1^H are applied to Q. Returns k.
  Int isolate_a12(double tola, Int l) {
    Int info;
    pivoted_qr<T>(m, n - l, A.data, A.ld, iwork, tau, work, rwork, info);
    const Int k = numerical_rank(m, n - l, A, tola);
    apply_reflectors<T, ReflectorLayout::QR>(Side::Left, trans, m, l, std::min(m, n - l), A.data, A.ld, tau,
                                             A.at(1, n - l + 1), A.ld, work);
    if (wantu) form_qr_factor(m, n - l, A, U, tau, work);
    if (wantq) lapmt<T>(true, n, n - l, Q.data, Q.ld, iwork);
    clear_below_triangle(m, n - l, k, A);
    if (n - l > k) {
      gerq2<T>(k, n - l, A.data, A.ld, tau, work, info);
      if (wantq)
        apply_reflectors<T, ReflectorLayout::RQ>(Side::Right, trans, n, n - l, k, A.data, A.ld, tau, Q.data,
                                                 Q.ld, work);
      clear_left_of_triangle(k, n - l, A);
    }
    return k;
  }

  // A23 = U2*R by QR of the rows below k in the last l columns; U2 is applied to U.
  void triangularize_a23(Int k, Int l) {
    if (m <= k) return;
    Int info;
    geqr2<T>(m - k, l, A.at(k + 1, n - l + 1), A.ld, tau, work, info);
    if (wantu) {
      apply_reflectors<T, ReflectorLayout::QR>(Side::Right, Op::NoTrans, m, m - k, std::min(m - k, l),
                                               A.at(k + 1, n - l + 1), A.ld, tau, U.at(1, k + 1), U.ld, work);
    }
    for (Int j = n - l + 1; j <= n; ++j)
      for (Int i = j - n + k + l + 1; i <= m; ++i) A(i, j) = T{};
  }
};

}  // namespace

template <Scalar T>
void ggsvp(char jobu, char jobv, char jobq, Int m, Int p, Int n, T* a, Int lda, T* b, Int ldb, double tola,
           double tolb, Int& k, Int& l, T* u, Int ldu, T* v, Int ldv, T* q, Int ldq, Int* iwork,
           double* rwork, T* tau, T* work, Int& info) {
  const bool wantu = qel_serv_lsame(jobu, 'U'), wantv = qel_serv_lsame(jobv, 'V'),
             wantq = qel_serv_lsame(jobq, 'Q');
  info = 0;
  if (!wantu && !qel_serv_lsame(jobu, 'N')) {
    info = -1;
  } else if (!wantv && !qel_serv_lsame(jobv, 'N')) {
    info = -2;
  } else if (!wantq && !qel_serv_lsame(jobq, 'N')) {
    info = -3;
  } else if (m < 0) {
    info = -4;
  } else if (p < 0) {
    info = -5;
  } else if (n < 0) {
    info = -6;
  } else if (lda < std::max<Int>(1, m)) {
    info = -8;
  } else if (ldb < std::max<Int>(1, p)) {
    info = -10;
  } else if (ldu < 1 || (wantu && ldu < m)) {
    info = -16;
  } else if (ldv < 1 || (wantv && ldv < p)) {
    info = -18;
  } else if (ldq < 1 || (wantq && ldq < n)) {
    info = -20;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZGGSVP" : "DGGSVP", -info);
    return;
  }
  Preprocessing<T> pre{m,     p,     n,     {a, lda}, {b, ldb}, {u, ldu}, {v, ldv}, {q, ldq},
                       wantu, wantv, wantq, iwork,    rwork,    tau,      work};
  l = pre.isolate_b13(tolb);
  k = pre.isolate_a12(tola, l);
  pre.triangularize_a23(k, l);
}

template void ggsvp<double>(char, char, char, Int, Int, Int, double*, Int, double*, Int, double, double, Int&,
                            Int&, double*, Int, double*, Int, double*, Int, Int*, double*, double*, double*,
                            Int&);
template void ggsvp<zcomplex>(char, char, char, Int, Int, Int, zcomplex*, Int, zcomplex*, Int, double, double,
                              Int&, Int&, zcomplex*, Int, zcomplex*, Int, zcomplex*, Int, Int*, double*,
                              zcomplex*, zcomplex*, Int&);

}  // namespace qel
