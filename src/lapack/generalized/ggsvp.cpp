// The preprocessing of the generalized SVD, in three factorizations. A pivoted QR of B finds l
// and, followed by an RQ of its leading l rows, leaves B13 alone in the last l columns. A pivoted
// QR of the first n-l columns of A then finds k, an RQ of its leading k rows pushes A12 against
// A13, and a plain QR of the rows below k makes A23 triangular. Every factor is applied to the
// other matrix, and accumulated into U, V, Q when they are wanted.
#include "lapack/generalized/ggsvp.h"

#include <algorithm>

#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/generalized/elements.h"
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
    if (generalized::abs1(A(i, i)) > tol) ++r;
  return r;
}

// Zeroes what the RQ factorization of the leading r x c block left to the left of its upper
// triangular r x r factor: the first c-r columns and the strict lower triangle of the rest.
template <Scalar T>
void clear_left_of_triangle(Int r, Int c, const MatrixView<T>& A) {
  laset<T>('F', r, c - r, T{}, T{}, A.data, A.ld);
  for (Int j = c - r + 1; j <= c; ++j)
    for (Int i = j - c + r + 1; i <= r; ++i) A(i, j) = T{};
}

}  // namespace

template <Scalar T>
void ggsvp(char jobu, char jobv, char jobq, Int m, Int p, Int n, T* a, Int lda, T* b, Int ldb, double tola,
           double tolb, Int& k, Int& l, T* u, Int ldu, T* v, Int ldv, T* q, Int ldq, Int* iwork,
           double* rwork, T* tau, T* work, Int& info) {
  const bool wantu = qel_serv_lsame(jobu, 'U'), wantv = qel_serv_lsame(jobv, 'V'),
             wantq = qel_serv_lsame(jobq, 'Q');
  const char trans = is_complex<T> ? 'C' : 'T';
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
  const MatrixView<T> A{a, lda}, B{b, ldb}, U{u, ldu}, V{v, ldv};
  const T zero{}, one{1.0};

  // B*P = V*[S11 S12; 0 0]: l from the pivoted QR, P applied to A.
  pivoted_qr<T>(p, n, b, ldb, iwork, tau, work, rwork, info);
  lapmt<T>(true, m, n, a, lda, iwork);
  l = numerical_rank(p, n, B, tolb);
  if (wantv) {
    laset<T>('F', p, p, zero, zero, v, ldv);
    if (p > 1) lacpy<T>('L', p - 1, n, B.at(2, 1), ldb, V.at(2, 1), ldv);
    org2r<T>(p, p, std::min(p, n), v, ldv, tau, work, info);
  }
  for (Int j = 1; j <= l - 1; ++j)
    for (Int i = j + 1; i <= l; ++i) B(i, j) = zero;
  if (p > l) laset<T>('F', p - l, n, zero, zero, B.at(l + 1, 1), ldb);
  if (wantq) {
    laset<T>('F', n, n, zero, one, q, ldq);
    lapmt<T>(true, n, n, q, ldq, iwork);
  }

  // [S11 S12] = [0 B13]*Z: the RQ factorization, Z^H applied to A and Q.
  if (p >= l && n != l) {
    gerq2<T>(l, n, b, ldb, tau, work, info);
    orm2x<T, ReflectorLayout::RQ>('R', trans, m, n, l, b, ldb, tau, a, lda, work, info);
    if (wantq) orm2x<T, ReflectorLayout::RQ>('R', trans, n, n, l, b, ldb, tau, q, ldq, work, info);
    clear_left_of_triangle(l, n, B);
  }

  // A11*P = U*[T11 T12; 0 0] on the first n-l columns: k, P applied to Q, U^H to A's last l
  // columns.
  pivoted_qr<T>(m, n - l, a, lda, iwork, tau, work, rwork, info);
  k = numerical_rank(m, n - l, A, tola);
  orm2x<T, ReflectorLayout::QR>('L', trans, m, l, std::min(m, n - l), a, lda, tau, A.at(1, n - l + 1), lda,
                                work, info);
  if (wantu) {
    laset<T>('F', m, m, zero, zero, u, ldu);
    if (m > 1) lacpy<T>('L', m - 1, n - l, A.at(2, 1), lda, U.at(2, 1), ldu);
    org2r<T>(m, m, std::min(m, n - l), u, ldu, tau, work, info);
  }
  if (wantq) lapmt<T>(true, n, n - l, q, ldq, iwork);
  for (Int j = 1; j <= k - 1; ++j)
    for (Int i = j + 1; i <= k; ++i) A(i, j) = zero;
  if (m > k) laset<T>('F', m - k, n - l, zero, zero, A.at(k + 1, 1), lda);

  // [T11 T12] = [0 A12]*Z1, Z1^H applied to Q.
  if (n - l > k) {
    gerq2<T>(k, n - l, a, lda, tau, work, info);
    if (wantq) orm2x<T, ReflectorLayout::RQ>('R', trans, n, n - l, k, a, lda, tau, q, ldq, work, info);
    clear_left_of_triangle(k, n - l, A);
  }

  // A23 = U2*R by QR of the rows below k in the last l columns, U2 applied to U.
  if (m > k) {
    geqr2<T>(m - k, l, A.at(k + 1, n - l + 1), lda, tau, work, info);
    if (wantu) {
      orm2x<T, ReflectorLayout::QR>('R', 'N', m, m - k, std::min(m - k, l), A.at(k + 1, n - l + 1), lda, tau,
                                    U.at(1, k + 1), ldu, work, info);
    }
    for (Int j = n - l + 1; j <= n; ++j)
      for (Int i = j - n + k + l + 1; i <= m; ++i) A(i, j) = zero;
  }
}

template void ggsvp<double>(char, char, char, Int, Int, Int, double*, Int, double*, Int, double, double, Int&,
                            Int&, double*, Int, double*, Int, double*, Int, Int*, double*, double*, double*,
                            Int&);
template void ggsvp<zcomplex>(char, char, char, Int, Int, Int, zcomplex*, Int, zcomplex*, Int, double, double,
                              Int&, Int&, zcomplex*, Int, zcomplex*, Int, zcomplex*, Int, Int*, double*,
                              zcomplex*, zcomplex*, Int&);

}  // namespace qel
