// Householder reflectors. The scalar steps of the generators divide an extended-precision
// difference, so that beta - alpha loses nothing to an intermediate rounding.
#include "lapack/orthogonal/reflector.h"

#include <cmath>

#include "blas/dispatch/level1.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/orthogonal/blas_calls.h"

namespace qel {

namespace {

/// -sign(alpha) * sqrt(alpha^2 + xnorm^2): negative for alpha >= 0, zeros of either sign included.
double opposite_length(double alpha, double xnorm) {
  const double len = qel_lapack_dlapy2(alpha, xnorm);
  // Taking the sign opposite to alpha makes beta - alpha a sum of magnitudes, with no
  // cancellation.
  return alpha < 0.0 ? len : -len;
}

// A single pass lifts any non-zero finite beta above the threshold; the cap only keeps a
// vector that is not finite from looping for ever.
constexpr int max_rescalings = 20;

}  // namespace

// Leaves beta in alpha and the tail of v in x, with v's leading 1 implied. For alpha = 3 and a
// tail of norm 4, beta = -5, tau = 1.6 and x is scaled by 1/8.
void qel_lapack_dlarfg(Int n, double& alpha, double* x, Int incx, double& tau) {
  if (n <= 1) {
    tau = 0.0;
    return;
  }
  double xnorm = qel_blas_xdnrm2(n - 1, x, incx);
  // The tail is already zero, so H is the identity and alpha keeps its value and sign.
  if (xnorm == 0.0) {
    tau = 0.0;
    return;
  }
  double beta = opposite_length(alpha, xnorm);
  const double safmin = qel_lapack_dlamch('S') / qel_lapack_dlamch('E');
  const double rsafmn = 1.0 / safmin;
  int knt = 0;
  // With a tiny beta the reciprocal below could overflow, so x, alpha and beta are scaled up
  // together first.
  if (std::fabs(beta) < safmin) {
    do {
      ++knt;
      qel_blas_xdscal(n - 1, rsafmn, x, incx);
      beta *= rsafmn;
      alpha *= rsafmn;
    } while (std::fabs(beta) < safmin && knt < max_rescalings);
    // Computed again from the scaled x, because the first norm may have lost digits among tiny
    // values.
    xnorm = qel_blas_xdnrm2(n - 1, x, incx);
    beta = opposite_length(alpha, xnorm);
  }
  tau = static_cast<double>((static_cast<long double>(beta) - alpha) / beta);
  qel_blas_xdscal(n - 1, static_cast<double>(1.0L / (static_cast<long double>(alpha) - beta)), x, incx);
  alpha = beta;
  // Only beta is scaled back: tau and v are ratios, which the common scaling leaves unchanged.
  for (int j = 0; j < knt; ++j) alpha *= safmin;
}

// A vector of length 1 is not skipped as in the real case, since a complex alpha must still become
// real. For alpha = 2i, beta = -2 and tau = 1 + i.
void qel_lapack_zlarfg(Int n, zcomplex& alpha, zcomplex* x, Int incx, zcomplex& tau) {
  if (n <= 0) {
    tau = {};
    return;
  }
  double xnorm = qel_blas_xdznrm2(n - 1, x, incx);
  double alphr = alpha.re, alphi = alpha.im;
  if (xnorm == 0.0 && alphi == 0.0) {
    tau = {};
    return;
  }
  const auto opposite = [&] {
    const double len = qel_lapack_dlapy3(alphr, alphi, xnorm);
    return alphr < 0.0 ? len : -len;
  };
  double beta = opposite();
  const double safmin = qel_lapack_dlamch('S') / qel_lapack_dlamch('E');
  const double rsafmn = 1.0 / safmin;
  int knt = 0;
  if (std::fabs(beta) < safmin) {
    do {
      ++knt;
      qel_blas_xzdscal(n - 1, rsafmn, x, incx);
      beta *= rsafmn;
      alphi *= rsafmn;
      alphr *= rsafmn;
    } while (std::fabs(beta) < safmin && knt < max_rescalings);
    xnorm = qel_blas_xdznrm2(n - 1, x, incx);
    alpha = {alphr, alphi};
    beta = opposite();
  }
  tau = {static_cast<double>((static_cast<long double>(beta) - alphr) / beta), -alphi / beta};
  // alpha serves briefly as the scale factor 1 / (alpha - beta) for x, before it receives beta.
  alpha = qel_lapack_zladiv({1.0, 0.0}, {alphr - beta, alphi});
  qel_blas_xzscal(n - 1, alpha, x, incx);
  alpha = {beta, 0.0};
  for (int j = 0; j < knt; ++j) alpha *= zcomplex{safmin, 0.0};
}

// v is read in full, so its unit entry must be stored. From the left, work receives C^H * v (n
// elements), and from the right C * v (m elements); a rank-one update then subtracts tau times the
// outer product.
template <Scalar T>
void larf(Side side, Int m, Int n, const T* v, Int incv, T tau, T* c, Int ldc, T* work) {
  using namespace orth;
  // A zero tau means H is the identity, so C and work stay untouched.
  if (is_zero(tau)) return;
  if (side == Side::Left) {
    gemv(op_c<T>, m, n, one<T>, c, ldc, v, incv, zero<T>, work, 1);
    gerc(m, n, -tau, v, incv, work, 1, c, ldc);
  } else {
    gemv(Op::NoTrans, m, n, one<T>, c, ldc, v, incv, zero<T>, work, 1);
    gerc(m, n, -tau, work, 1, v, incv, c, ldc);
  }
}

template void larf<double>(Side, Int, Int, const double*, Int, double, double*, Int, double*);
template void larf<zcomplex>(Side, Int, Int, const zcomplex*, Int, zcomplex, zcomplex*, Int, zcomplex*);

}  // namespace qel
