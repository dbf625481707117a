// The Jacobi-type iteration of the generalized SVD. A sweep visits the pairs (i, j), i < j, of
// the l x l blocks; the 2 x 2 kernel gives three rotations that zero the (i, j) entry of both
// blocks (the (j, i) entry in the sweeps that start from lower triangular blocks), so the blocks
// alternate between upper and lower triangular form. After each sweep that leaves them upper
// triangular, the smallest singular value of each pair of corresponding rows measures how far
// the rows are from parallel; below the tolerance the pairs (alpha, beta) are read off the
// diagonals and the common triangular factor is left in A.
#include "lapack/generalized/tgsja.h"

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/blas_calls.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/base/svd2.h"
#include "lapack/generalized/arguments.h"
#include "lapack/generalized/lags2.h"
#include "lapack/generalized/rotations.h"
#include "lapack/orthogonal/reflector.h"
#include "service/error.h"

namespace qel {

namespace {

constexpr Int max_sweeps = 40;

// The 2 x 2 kernel of the element type: rotations with sines of that type.
void lags2(bool upper, double a1, double a2, double a3, double b1, double b2, double b3, double& csu,
           double& snu, double& csv, double& snv, double& csq, double& snq) {
  qel_lapack_dlags2(upper, a1, a2, a3, b1, b2, b3, csu, snu, csv, snv, csq, snq);
}
void lags2(bool upper, double a1, zcomplex a2, double a3, double b1, zcomplex b2, double b3, double& csu,
           zcomplex& snu, double& csv, zcomplex& snv, double& csq, zcomplex& snq) {
  qel_lapack_zlags2(upper, a1, a2, a3, b1, b2, b3, csu, snu, csv, snv, csq, snq);
}

// The blocks and the factors the iteration works on. Rows k+i of A beyond m do not exist and
// stand for zero rows.
template <Scalar T>
struct Pair {
  Int m, p, n, k, l;
  MatrixView<T> A, B, U, V, Q;
  bool wantu, wantv, wantq;

  bool has_row(Int i) const { return k + i <= m; }

  // One step: zero entry (i, j) of both blocks (upper) or entry (j, i) (lower).
  void annihilate(bool upper, Int i, Int j) {
    const Int c = n - l;  // the blocks' columns are c+1..n
    const T zero{};
    const double a1 = has_row(i) ? real(A(k + i, c + i)) : 0.0;
    const double a3 = has_row(j) ? real(A(k + j, c + j)) : 0.0;
    const double b1 = real(B(i, c + i)), b3 = real(B(j, c + j));
    T a2 = zero, b2;
    if (upper) {
      if (has_row(i)) a2 = A(k + i, c + j);
      b2 = B(i, c + j);
    } else {
      if (has_row(j)) a2 = A(k + j, c + i);
      b2 = B(j, c + i);
    }
    double csu, csv, csq;
    T snu, snv, snq;
    lags2(upper, a1, a2, a3, b1, b2, b3, csu, snu, csv, snv, csq, snq);

    // U^H*A and V^H*B on the rows, A*Q and B*Q on the columns.
    if (has_row(j))
      generalized::rot<T>(l, A.at(k + j, c + 1), A.ld, A.at(k + i, c + 1), A.ld, csu, conj(snu));
    generalized::rot<T>(l, B.at(j, c + 1), B.ld, B.at(i, c + 1), B.ld, csv, conj(snv));
    generalized::rot<T>(std::min(k + l, m), A.at(1, c + j), 1, A.at(1, c + i), 1, csq, snq);
    generalized::rot<T>(l, B.at(1, c + j), 1, B.at(1, c + i), 1, csq, snq);
    if (upper) {
      if (has_row(i)) A(k + i, c + j) = zero;
      B(i, c + j) = zero;
    } else {
      if (has_row(j)) A(k + j, c + i) = zero;
      B(j, c + i) = zero;
    }
    if (has_row(i)) make_real(A(k + i, c + i));
    if (has_row(j)) make_real(A(k + j, c + j));
    make_real(B(i, c + i));
    make_real(B(j, c + j));

    if (wantu && has_row(j)) generalized::rot<T>(m, U.at(1, k + j), 1, U.at(1, k + i), 1, csu, snu);
    if (wantv) generalized::rot<T>(p, V.at(1, j), 1, V.at(1, i), 1, csv, snv);
    if (wantq) generalized::rot<T>(n, Q.at(1, c + j), 1, Q.at(1, c + i), 1, csq, snq);
  }

  // The largest smallest singular value over the pairs of corresponding rows of the upper
  // triangular blocks; work holds 2l elements.
  double parallelism(T* work) const {
    const Int c = n - l;
    double error = 0.0;
    for (Int i = 1; i <= std::min(l, m - k); ++i) {
      typed::copy(l - i + 1, A.at(k + i, c + i), A.ld, work, 1);
      typed::copy(l - i + 1, B.at(i, c + i), B.ld, work + l, 1);
      double ssmin;
      lapll<T>(l - i + 1, work, 1, work + l, 1, ssmin);
      error = std::max(error, ssmin);
    }
    return error;
  }

  // The pairs (alpha, beta) of the converged blocks, with R scaled into A's rows.
  void read_off(double* alpha, double* beta) {
    const Int c = n - l;
    for (Int i = 1; i <= k; ++i) {
      alpha[i - 1] = 1.0;
      beta[i - 1] = 0.0;
    }
    for (Int i = 1; i <= std::min(l, m - k); ++i) {
      const Int len = l - i + 1;
      const double a1 = real(A(k + i, c + i)), b1 = real(B(i, c + i));
      const double gamma = a1 != 0.0 ? b1 / a1 : 0.0;
      // A ratio that overflows means a row of A negligible against B's: the case a1 = 0.
      if (a1 != 0.0 && !std::isinf(gamma)) {
        if (gamma < 0.0) {
          typed::rscal(len, -1.0, B.at(i, c + i), B.ld);
          if (wantv) typed::rscal(p, -1.0, V.at(1, i), 1);
        }
        double r;
        qel_lapack_dlartg(std::fabs(gamma), 1.0, beta[k + i - 1], alpha[k + i - 1], r);
        if (alpha[k + i - 1] >= beta[k + i - 1]) {
          typed::rscal(len, 1.0 / alpha[k + i - 1], A.at(k + i, c + i), A.ld);
        } else {
          typed::rscal(len, 1.0 / beta[k + i - 1], B.at(i, c + i), B.ld);
          typed::copy(len, B.at(i, c + i), B.ld, A.at(k + i, c + i), A.ld);
        }
      } else {
        alpha[k + i - 1] = 0.0;
        beta[k + i - 1] = 1.0;
        typed::copy(len, B.at(i, c + i), B.ld, A.at(k + i, c + i), A.ld);
      }
    }
    for (Int i = m + 1; i <= k + l; ++i) {
      alpha[i - 1] = 0.0;
      beta[i - 1] = 1.0;
    }
    for (Int i = k + l + 1; i <= n; ++i) {
      alpha[i - 1] = 0.0;
      beta[i - 1] = 0.0;
    }
  }
};

}  // namespace

template <Scalar T>
void tgsja(char jobu, char jobv, char jobq, Int m, Int p, Int n, Int k, Int l, T* a, Int lda, T* b, Int ldb,
           double tola, double tolb, double* alpha, double* beta, T* u, Int ldu, T* v, Int ldv, T* q, Int ldq,
           T* work, Int& ncycle, Int& info) {
  VectorJob ju = VectorJob::None, jv = VectorJob::None, jq = VectorJob::None;
  const bool oku = read_vector_job(jobu, ju, 'U'), okv = read_vector_job(jobv, jv, 'V'),
             okq = read_vector_job(jobq, jq, 'Q');
  const bool wantu = accumulates(ju), wantv = accumulates(jv), wantq = accumulates(jq);
  info = 0;
  if (!oku) {
    info = -1;
  } else if (!okv) {
    info = -2;
  } else if (!okq) {
    info = -3;
  } else if (m < 0) {
    info = -4;
  } else if (p < 0) {
    info = -5;
  } else if (n < 0) {
    info = -6;
  } else if (lda < std::max<Int>(1, m)) {
    info = -10;
  } else if (ldb < std::max<Int>(1, p)) {
    info = -12;
  } else if (ldu < 1 || (wantu && ldu < m)) {
    info = -18;
  } else if (ldv < 1 || (wantv && ldv < p)) {
    info = -20;
  } else if (ldq < 1 || (wantq && ldq < n)) {
    info = -22;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZTGSJA" : "DTGSJA", -info);
    return;
  }
  const T zero{}, one{1.0};
  if (ju == VectorJob::FromIdentity) laset<T>(Region::Full, m, m, zero, one, u, ldu);
  if (jv == VectorJob::FromIdentity) laset<T>(Region::Full, p, p, zero, one, v, ldv);
  if (jq == VectorJob::FromIdentity) laset<T>(Region::Full, n, n, zero, one, q, ldq);

  Pair<T> pair{m, p, n, k, l, {a, lda}, {b, ldb}, {u, ldu}, {v, ldv}, {q, ldq}, wantu, wantv, wantq};
  const double tol = std::min(tola, tolb);
  bool upper = false;
  for (Int kcycle = 1; kcycle <= max_sweeps; ++kcycle) {
    upper = !upper;
    for (Int i = 1; i <= l - 1; ++i)
      for (Int j = i + 1; j <= l; ++j) pair.annihilate(upper, i, j);
    if (!upper && std::fabs(pair.parallelism(work)) <= tol) {
      pair.read_off(alpha, beta);
      ncycle = kcycle;
      return;
    }
  }
  info = 1;
  ncycle = max_sweeps + 1;
}

template <Scalar T>
void lapll(Int n, T* x, Int incx, T* y, Int incy, double& ssmin) {
  if (n <= 1) {
    ssmin = 0.0;
    return;
  }
  // H*(x y) = [a11 a12; 0 a22; 0 0] with one reflector for x and one for the rest of y.
  T tau;
  larfg(n, x[0], x + incx, incx, tau);
  const T a11 = x[0];
  x[0] = T{1.0};
  // y := H*y; the product is negated, not the factor (the two differ in the sign of a complex
  // zero).
  const T c = -(conj(tau) * typed::dotc(n, x, incx, y, incy));
  typed::axpy(n, c, x, incx, y, incy);
  larfg(n - 1, y[incy], y + std::min<Int>(2, n - 1) * incy, incy, tau);
  const T a12 = y[0], a22 = y[incy];
  double ssmax;
  if constexpr (is_complex<T>)
    qel_lapack_dlas2(modulus(a11), modulus(a12), modulus(a22), ssmin, ssmax);
  else
    qel_lapack_dlas2(a11, a12, a22, ssmin, ssmax);
}

template void tgsja<double>(char, char, char, Int, Int, Int, Int, Int, double*, Int, double*, Int, double,
                            double, double*, double*, double*, Int, double*, Int, double*, Int, double*, Int&,
                            Int&);
template void tgsja<zcomplex>(char, char, char, Int, Int, Int, Int, Int, zcomplex*, Int, zcomplex*, Int,
                              double, double, double*, double*, zcomplex*, Int, zcomplex*, Int, zcomplex*,
                              Int, zcomplex*, Int&, Int&);
template void lapll<double>(Int, double*, Int, double*, Int, double&);
template void lapll<zcomplex>(Int, zcomplex*, Int, zcomplex*, Int, double&);

}  // namespace qel
