// The unblocked reduction to tridiagonal form: one reflector a step, its symmetric product and
// rank-2 update done by the column-block kernels on the whole triangle still to be reduced.
#include "core/view.h"
#include "lapack/symmetric/reduce.h"
#include "lapack/symmetric/tridiag_calls.h"

namespace qel {

namespace {

/// d(k) := the real part of A(k,k), which is made real at the same time.
template <Scalar T>
void take_diagonal(T& akk, double& dk) {
  trd::make_real(akk);
  dk = real(akk);
}

/// One step's update of the triangle B (order m, at b) by the reflector v with factor taui:
/// w := taui*B*v, w := w - (taui/2)(w^H v) v, B := B - v w^H - w v^H; w is left in `w`.
template <Scalar T>
void reflect(Uplo uplo, Int m, T taui, T* b, Int lda, const T* v, T* w) {
  trd::symv_blk(uplo, m, m, taui, b, lda, v, T{0.0}, w);
  const T alpha = -((0.5 * taui) * trd::dotc(m, w, v));
  trd::axpy(m, alpha, v, w);
  trd::syr2_blk(uplo, m, m, trd::minus_one<T>, v, w, b, lda);
}

}  // namespace

template <Scalar T>
void sytd2(Uplo uplo, Int n, T* ap, Int lda, double* d, double* e, T* tau, Int& info) {
  info = 0;
  if (n < 1) return;
  const MatrixView<T> A{ap, lda};
  if (uplo == Uplo::Upper) {
    trd::make_real(A(n, n));
    for (Int i = n - 1; i >= 1; --i) {
      T alpha = A(i, i + 1), taui;
      trd::larfg(i, alpha, A.at(1, i + 1), 1, taui);
      e[i - 1] = real(alpha);
      if (!is_zero(taui)) {
        A(i, i + 1) = trd::one<T>;
        reflect(uplo, i, taui, ap, lda, A.at(1, i + 1), tau);
      } else {
        trd::make_real(A(i, i));
      }
      A(i, i + 1) = trd::from_real<T>(e[i - 1]);
      tau[i - 1] = taui;
      take_diagonal(A(i + 1, i + 1), d[i]);
    }
    take_diagonal(A(1, 1), d[0]);
    return;
  }
  trd::make_real(A(1, 1));
  for (Int i = 1; i <= n - 1; ++i) {
    T alpha = A(i + 1, i), taui;
    trd::larfg(n - i, alpha, A.at(i + 2 <= n ? i + 2 : n, i), 1, taui);
    e[i - 1] = real(alpha);
    if (!is_zero(taui)) {
      A(i + 1, i) = trd::one<T>;
      reflect(uplo, n - i, taui, A.at(i + 1, i + 1), lda, A.at(i + 1, i), tau + (i - 1));
    } else {
      trd::make_real(A(i + 1, i + 1));
    }
    A(i + 1, i) = trd::from_real<T>(e[i - 1]);
    tau[i - 1] = taui;
    take_diagonal(A(i, i), d[i - 1]);
  }
  take_diagonal(A(n, n), d[n - 1]);
}

template void sytd2<double>(Uplo, Int, double*, Int, double*, double*, double*, Int&);
template void sytd2<zcomplex>(Uplo, Int, zcomplex*, Int, double*, double*, zcomplex*, Int&);

}  // namespace qel
