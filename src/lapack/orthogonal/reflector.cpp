// Householder reflectors. The scalar steps of the generator divide an extended-precision
// difference, so that beta - alpha loses nothing to an intermediate rounding.
#include "lapack/orthogonal/reflector.h"

#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"

namespace qel {

namespace {

/// -sign(alpha) * sqrt(alpha^2 + xnorm^2): negative for alpha >= 0, zeros of either sign included.
double opposite_length(double alpha, double xnorm) {
  const double len = qel_lapack_dlapy2(alpha, xnorm);
  return alpha < 0.0 ? len : -len;
}

// A single pass lifts any non-zero finite beta above the threshold; the cap only keeps a
// vector that is not finite from looping for ever.
constexpr int max_rescalings = 20;

}  // namespace

void qel_lapack_dlarfg(Int n, double& alpha, double* x, Int incx, double& tau) {
  if (n <= 1) {
    tau = 0.0;
    return;
  }
  double xnorm = qel_blas_xdnrm2(n - 1, x, incx);
  if (xnorm == 0.0) {
    tau = 0.0;
    return;
  }
  double beta = opposite_length(alpha, xnorm);
  const double safmin = qel_lapack_dlamch('S') / qel_lapack_dlamch('E');
  const double rsafmn = 1.0 / safmin;
  int knt = 0;
  if (std::fabs(beta) < safmin) {
    do {
      ++knt;
      qel_blas_xdscal(n - 1, rsafmn, x, incx);
      beta *= rsafmn;
      alpha *= rsafmn;
    } while (std::fabs(beta) < safmin && knt < max_rescalings);
    xnorm = qel_blas_xdnrm2(n - 1, x, incx);
    beta = opposite_length(alpha, xnorm);
  }
  tau = static_cast<double>((static_cast<long double>(beta) - alpha) / beta);
  qel_blas_xdscal(n - 1, static_cast<double>(1.0L / (static_cast<long double>(alpha) - beta)), x, incx);
  alpha = beta;
  for (int j = 0; j < knt; ++j) alpha *= safmin;
}

void qel_lapack_dlarf(Side side, Int m, Int n, const double* v, Int incv, double tau, double* c, Int ldc,
                      double* work) {
  if (tau == 0.0) return;
  if (side == Side::Left) {
    qel_blas_xdgemv(Op::Trans, m, n, 1.0, c, ldc, v, incv, 0.0, work, 1);
    qel_blas_xdger(m, n, -tau, v, incv, work, 1, c, ldc);
  } else {
    qel_blas_xdgemv(Op::NoTrans, m, n, 1.0, c, ldc, v, incv, 0.0, work, 1);
    qel_blas_xdger(m, n, -tau, work, 1, v, incv, c, ldc);
  }
}

}  // namespace qel
