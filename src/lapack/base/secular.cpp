// The small secular-equation solvers.
#include "lapack/base/secular.h"

#include <algorithm>
#include <cmath>

#include "lapack/base/machine.h"

namespace qel {

// Works with the offset of sigma from the nearer pole instead of sigma itself, so that delta keeps
// its relative accuracy. The formulas divide by gap and so need d(1) < d(2).
void qel_lapack_dlasd5(Int i, const double* d, const double* z, double* delta, double rho, double& dsigma,
                       double* work) {
  const double d1 = d[0], d2 = d[1], z1 = z[0], z2 = z[1];
  const double gap = d2 - d1, dsq = gap * (d2 + d1);
  // With t = sigma^2 - d2^2 the equation becomes t^2 - b*t - c = 0. Root 1 takes the negative t
  // and root 2 the positive one; the sign of b picks the form that does not subtract nearly equal
  // numbers. For d = (0, 1), z1^2 = z2^2 = 0.5, rho = 1, i = 2: b = 0, c = 0.5, t = 0.7071.
  const auto near_second = [&] {
    const double b = -dsq + rho * (z1 * z1 + z2 * z2), c = rho * z2 * z2 * dsq;
    double tau;
    if (i == 1) {
      tau = b > 0.0 ? (0.0 - 2.0 * c) / (b + std::sqrt(b * b + 4.0 * c))
                    : (b - std::sqrt(b * b + 4.0 * c)) * 0.5;
      // Turns t into sigma - d2, since t = (sigma - d2)*(sigma + d2); fabs keeps rounding from
      // putting a negative number under the root.
      tau = tau / (d2 + std::sqrt(std::fabs(d2 * d2 + tau)));
    } else {
      tau = b > 0.0 ? (b + std::sqrt(b * b + 4.0 * c)) * 0.5 : 2.0 * c / (std::sqrt(b * b + 4.0 * c) - b);
      tau = tau / (d2 + std::sqrt(d2 * d2 + tau));
    }
    dsigma = d2 + tau;
    delta[0] = 0.0 - (gap + tau);
    delta[1] = 0.0 - tau;
    work[0] = (d1 + d2) + tau;
    work[1] = 2.0 * d2 + tau;
  };
  if (i != 1) {
    near_second();
    return;
  }
  // The secular function at the midpoint of d1 and d2. For positive rho it rises between the
  // poles, so a positive value puts root 1 in the half next to d1; otherwise, and for a NaN, d2 is
  // the reference.
  const double w = 1.0 + 4.0 * rho * (z2 * z2 / (d1 + 3.0 * d2) - z1 * z1 / (3.0 * d1 + d2)) / gap;
  if (!(w > 0.0)) {
    near_second();
    return;
  }
  // Now t = sigma^2 - d1^2 solves t^2 - b*t + c = 0, and the smaller root is wanted, written as a
  // quotient to avoid cancellation.
  const double b = dsq + rho * (z1 * z1 + z2 * z2), c = rho * z1 * z1 * dsq;
  double tau = 2.0 * c / (b + std::sqrt(std::fabs(b * b - 4.0 * c)));
  tau = tau / (d1 + std::sqrt(d1 * d1 + tau));
  dsigma = d1 + tau;
  delta[0] = 0.0 - tau;
  delta[1] = gap - tau;
  work[0] = 2.0 * d1 + tau;
  work[1] = (d1 + d2) + tau;
}

namespace {

/// The smaller root of the model a*t^2 - ... after normalising a, b and c by their largest size.
double model_root(double a, double b, double c, bool a_positive_first) {
  // Solves c*t^2 - a*t + b = 0. A common divisor leaves the roots alone and keeps the squares
  // below in range: a = 3, b = 2, c = 1 becomes 1, 2/3, 1/3, disc = 1/3, and the root is 1.
  const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
  a /= scale, b /= scale, c /= scale;
  if (c == 0.0) return b / a;
  const double disc = std::sqrt(std::fabs(a * a - 4.0 * b * c));
  // The two tests differ only when a is NaN.
  const bool positive = a_positive_first ? a > 0.0 : !(a <= 0.0);
  return positive ? 2.0 * b / (a + disc) : (a - disc) / (2.0 * c);
}

}  // namespace

void qel_lapack_dlaed6(Int kniter, bool orgati, double rho, const double* d, const double* z, double finit,
                       double& tau, Int& info) {
  info = 0;
  tau = 0.0;
  if (kniter == 2) {
    double a, b, c;
    if (orgati) {
      // The guess freezes the term of the pole outside the interval at the interval's midpoint,
      // which leaves a two-pole equation that model_root solves.
      const double temp = (d[2] - d[1]) / 2.0;
      c = rho + z[0] / ((d[0] - d[1]) - temp);
      a = c * (d[1] + d[2]) + z[1] + z[2];
      b = c * d[1] * d[2] + z[1] * d[2] + z[2] * d[1];
    } else {
      const double temp = (d[0] - d[1]) / 2.0;
      c = rho + z[2] / ((d[2] - d[1]) - temp);
      a = c * (d[0] + d[1]) + z[0] + z[1];
      b = c * d[0] * d[1] + z[0] * d[1] + z[1] * d[0];
    }
    tau = model_root(a, b, c, true);
    const double g = rho + z[0] / (d[0] - tau) + z[1] / (d[1] - tau) + z[2] / (d[2] - tau);
    // The guess is kept only if it makes the function smaller than at 0; a NaN g also falls back
    // to 0.
    if (!(std::fabs(finit) > std::fabs(g))) tau = 0.0;
  }
  const double eps = qel_lapack_dlamch('E');
  const double tiny1 = qel_lapack_dlamch('A'), huge1 = qel_lapack_dlamch('I');
  const double tiny2 = tiny1 * tiny1, huge2 = huge1 * huge1;

  double ds[3] = {d[0], d[1], d[2]}, zs[3] = {z[0], z[1], z[2]};
  const double near = orgati ? std::min(std::fabs(d[1] - tau), std::fabs(d[2] - tau))
                             : std::min(std::fabs(d[0] - tau), std::fabs(d[1] - tau));
  bool scaled = false;
  double back = 1.0;
  // Next to a pole the inverse powers of d - tau could overflow. Scaling d, z and tau alike leaves
  // each z/(d - tau) unchanged, and back restores tau at the end.
  if (near <= tiny1) {
    scaled = true;
    const double factor = near <= tiny2 ? huge2 : huge1;
    back = near <= tiny2 ? tiny2 : tiny1;
    for (int k = 0; k < 3; ++k) ds[k] = d[k] * factor, zs[k] = z[k] * factor;
    tau = tau * factor;
  }

  double dif[3], fsum = 0.0, f1 = 0.0, f2 = 0.0;
  for (int k = 0; k < 3; ++k) {
    dif[k] = ds[k] - tau;
    const double t = 1.0 / dif[k], t1 = zs[k] * t;
    // As 1/(d - tau) - 1/d = tau/(d*(d - tau)), f is finit + tau*fsum and rho is not needed. f1 is
    // the slope and f2 half the second derivative.
    fsum += t1 / ds[k];
    f1 += t1 * t;
    f2 += t1 * t * t;
  }
  double f = finit + tau * fsum;
  if (f != 0.0) {
    bool converged = false;
    for (Int iter = 2; iter <= 50 && !converged; ++iter) {
      const double u1 = orgati ? dif[1] : dif[0], u2 = orgati ? dif[2] : dif[1];
      // These coefficients belong to a two-pole model that matches f, f1 and f2 at the current
      // tau; its root is the step eta.
      const double a = (u1 + u2) * f - u1 * u2 * f1, b = u1 * u2 * f, c = f - (u1 + u2) * f1 + u1 * u2 * f2;
      double eta = model_root(a, b, c, false);
      // With f increasing, a useful step has the sign opposite to f; otherwise a Newton step
      // replaces it.
      if (f * eta >= 0.0) eta = -f / f1;
      const double tnew = tau + eta;
      const int hi = orgati ? 2 : 1, lo = orgati ? 1 : 0;
      // A step that would reach or cross a pole goes halfway to it instead: pole 3, tau 1, eta 2.5
      // becomes eta 1, tau 2.
      if (eta > 0.0 && tnew >= ds[hi]) eta = 0.5 * dif[hi];
      if (eta < 0.0 && tnew <= ds[lo]) eta = 0.5 * dif[lo];
      tau = tau + eta;
      fsum = f1 = f2 = 0.0;
      double ebound = 0.0;
      for (int k = 0; k < 3; ++k) {
        const double ad = std::fabs(ds[k]), at = std::fabs(tau);
        // When tau is within a factor of two of the pole, updating the old difference keeps digits
        // that the rounding of tau + eta would lose.
        if (0.5 * ad < at && at < 2.0 * ad) {
          dif[k] = dif[k] - eta;
        } else {
          dif[k] = ds[k] - tau;
        }
        const double t = 1.0 / dif[k], t1 = zs[k] * t, t4 = t1 / ds[k];
        fsum += t4;
        ebound += std::fabs(t4);
        f1 += t1 * t;
        f2 += t1 * t * t;
      }
      f = finit + tau * fsum;
      // An estimate of the rounding error in f, in units of eps; iterating below it would only
      // chase noise.
      ebound = 8.0 * (std::fabs(finit) + std::fabs(tau) * ebound) + std::fabs(tau) * f1;
      converged = std::fabs(f) <= eps * ebound;
    }
    if (!converged) info = 1;
  }
  if (scaled) tau = tau * back;
}

}  // namespace qel
