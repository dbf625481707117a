// One root of the secular equation 1/rho + sum z(j)^2/(d(j) - x) = 0 of a deflated merge.
//
// The root is kept as origin + tau, the origin the pole nearer to it, and delta(j) = (d(j) -
// origin) - tau, so the differences to the near poles keep full relative accuracy. Inner roots
// use the two-pole model or, when the root lies on the far side of its origin's neighbour, the
// three-pole model; the fixed-weight forms switch with the progress of the iteration. Every named
// quantity is rounded to double when assigned; the products and sums inside one formula are held
// in long double, so that they neither overflow nor underflow before the formula's value is
// rounded.
#include <algorithm>
#include <cmath>
#include <limits>

#include "lapack/base/machine.h"
#include "lapack/base/secular.h"
#include "lapack/symmetric/divide.h"

namespace qel {

namespace {

using X = long double;
// Where long double is no wider than double, the products inside a formula could overflow, so the
// build stops there.
static_assert(std::numeric_limits<X>::max_exponent > std::numeric_limits<double>::max_exponent,
              "the root finder needs an extended exponent range");

inline double r(X v) { return static_cast<double>(v); }

/// The sums over the current delta: psi over a left range ascending, phi over a right range
/// descending, their derivatives, and erretm, the sum of the partial sums.
struct Sums {
  double psi = 0.0, dpsi = 0.0, phi = 0.0, dphi = 0.0, erretm = 0.0;
};

// Poles left of the root have negative delta, so psi and its partial sums are not positive while
// dpsi is not negative. An empty range returns zeros.
Sums left_sums(Int from, Int to, const double* Z, const double* delta) {
  Sums s;
  for (Int j = from; j <= to; ++j) {
    const double temp = r(X(Z[j]) / delta[j]);
    s.psi = r(s.psi + X(Z[j]) * temp);
    s.dpsi = r(s.dpsi + X(temp) * temp);
    s.erretm = r(X(s.erretm) + s.psi);
  }
  // The partial sums carry the sign of psi; the error bound needs their magnitude.
  s.erretm = std::fabs(s.erretm);
  return s;
}

// Adds to the erretm that left_sums began, so it must run after it on the same Sums. The terms
// here are positive when delta is.
void right_sums(Sums& s, Int from, Int to, const double* Z, const double* delta) {
  for (Int j = to; j >= from; --j) {
    const double temp = r(X(Z[j]) / delta[j]);
    s.phi = r(s.phi + X(Z[j]) * temp);
    s.dphi = r(s.dphi + X(temp) * temp);
    s.erretm = r(X(s.erretm) + s.phi);
  }
}

/// The quadratic root with the sign chosen to avoid cancellation, a >= 0 branch.
inline double root_plus(double a, double b, double c) {
  // The root (a + sqrt(a*a - 4bc)) / 2c of c*x^2 - a*x + b = 0. For a < 0 the sum would cancel, so
  // the equal quotient is used: a = -3, b = 2, c = 1 gives 4 / (-3 - 1) = -1. The absolute value
  // keeps the square root real when rounding makes the discriminant slightly negative.
  return a >= 0.0 ? r((X(a) + std::sqrt(std::fabs(X(a) * a - X(4.0) * b * c))) / (X(2.0) * c))
                  : r(X(2.0) * b / (X(a) - std::sqrt(std::fabs(X(a) * a - X(4.0) * b * c))));
}
// The other root of the same quadratic, with the branches mirrored: a = 3, b = 2, c = 1 gives 4 /
// (3 + 1) = 1.
inline double root_minus(double a, double b, double c) {
  return a <= 0.0 ? r((X(a) - std::sqrt(std::fabs(X(a) * a - X(4.0) * b * c))) / (X(2.0) * c))
                  : r(X(2.0) * b / (X(a) + std::sqrt(std::fabs(X(a) * a - X(4.0) * b * c))));
}

// One correction is made before each loop, which counts from 3, so at most 29 corrections are
// tried.
constexpr int maxit = 30;

// The last root lies above the last pole, so the origin is D(n) and tau is sought in [0, rho], a
// bracket that holds for z of unit norm. The sign of the function at rho/2 halves the bracket, a
// two-pole quadratic gives the start, and safeguarded steps refine it.
void largest_root(Int n, const double* D, const double* Z, double* delta, double rho, double& dlam,
                  Int& info) {
  const double eps = qel_lapack_dlamch('E'), rhoinv = r(X(1.0) / rho);
  const Int i = n, ii = n - 1;
  const double midpt = r(X(rho) / 2.0);
  for (Int j = 1; j <= n; ++j) delta[j] = r((X(D[j]) - D[i]) - midpt);
  double psi = 0.0;
  for (Int j = 1; j <= n - 2; ++j) psi = r(psi + X(Z[j]) * Z[j] / delta[j]);
  double c = r(X(rhoinv) + psi);
  double w = r(X(c) + X(Z[ii]) * Z[ii] / delta[ii] + X(Z[n]) * Z[n] / delta[n]);
  double tau, dltlb, dltub;
  // The positive zero of c - Z(n-1)^2/(del + tau) - Z(n)^2/tau, with the farther poles frozen in
  // c. For c = 1, del = 1 and both squares 0.5, a = 0 and b = 0.5, so tau is about 0.707.
  const auto quadratic = [&] {
    const double del = r(X(D[n]) - D[n - 1]);
    const double a = r(-X(c) * del + X(Z[n - 1]) * Z[n - 1] + X(Z[n]) * Z[n]);
    const double b = r(X(Z[n]) * Z[n] * del);
    return a < 0.0 ? r(X(2.0) * b / (std::sqrt(X(a) * a + X(4.0) * b * c) - a))
                   : r((X(a) + std::sqrt(X(a) * a + X(4.0) * b * c)) / (X(2.0) * c));
  };
  if (w <= 0.0) {
    const double temp = r(X(Z[n - 1]) * Z[n - 1] / (X(D[n]) - D[n - 1] + rho) + X(Z[n]) * Z[n] / rho);
    // If c <= temp, the model is still not positive at tau = rho, so its zero is not inside the
    // bracket and the upper end is taken.
    tau = c <= temp ? rho : quadratic();
    dltlb = midpt;
    dltub = rho;
  } else {
    tau = quadratic();
    dltlb = 0.0;
    dltub = midpt;
  }
  for (Int j = 1; j <= n; ++j) delta[j] = r((X(D[j]) - D[i]) - tau);
  const auto evaluate = [&](Sums& s) {
    s = left_sums(1, ii, Z, delta);
    const double temp = r(X(Z[n]) / delta[n]);
    s.phi = r(X(Z[n]) * temp);
    s.dphi = r(X(temp) * temp);
    // Both phi and psi are non-positive beyond the last pole, so their negated sum adds
    // magnitudes.
    s.erretm =
        r(X(8.0) * (-X(s.phi) - s.psi) + s.erretm - s.phi + rhoinv + std::fabs(tau) * (X(s.dpsi) + s.dphi));
    w = r(X(rhoinv) + s.phi + s.psi);
  };
  Sums s;
  evaluate(s);
  // A value of w below its own rounding error cannot guide another step.
  if (std::fabs(w) <= eps * s.erretm) {
    dlam = r(X(D[i]) + tau);
    return;
  }
  const auto narrow = [&] {
    // The function increases between poles, so w <= 0 puts the root at or above tau, and w > 0
    // below it.
    if (w <= 0.0) {
      dltlb = std::max(dltlb, tau);
    } else {
      dltub = std::min(dltub, tau);
    }
  };
  // Fits poles n-1 and n to the current value and derivatives, then moves tau, delta and the sums
  // together. Only the first step replaces a negative c by its absolute value and treats c = 0 as
  // a move to the upper bound.
  const auto step = [&](bool first) {
    c = r(X(w) - X(delta[n - 1]) * s.dpsi - X(delta[n]) * s.dphi);
    const double a = r((X(delta[n - 1]) + delta[n]) * w - X(delta[n - 1]) * delta[n] * (X(s.dpsi) + s.dphi));
    const double b = r(X(delta[n - 1]) * delta[n] * w);
    if (first && c < 0.0) c = std::fabs(c);
    double eta;
    if (first && c == 0.0) {
      eta = r(X(dltub) - tau);
    } else {
      eta = root_plus(a, b, c);
    }
    // The correction must oppose the sign of w because the function increases; otherwise a Newton
    // step is taken.
    if (w * eta > 0.0) eta = r(-X(w) / (X(s.dpsi) + s.dphi));
    const double temp = r(X(tau) + eta);
    // A step out of the bracket becomes half the way to the bound on the root's side: with tau =
    // 0.3, dltub = 0.5, w < 0 and eta = 0.4, eta becomes 0.1.
    if (temp > dltub || temp < dltlb) eta = w < 0.0 ? r((X(dltub) - tau) / 2.0) : r((X(dltlb) - tau) / 2.0);
    for (Int j = 1; j <= n; ++j) delta[j] = r(X(delta[j]) - eta);
    tau = r(X(tau) + eta);
    evaluate(s);
  };
  narrow();
  step(true);
  for (int niter = 3; niter <= maxit; ++niter) {
    if (std::fabs(w) <= eps * s.erretm) {
      dlam = r(X(D[i]) + tau);
      return;
    }
    narrow();
    step(false);
  }
  // Without convergence, dlam and delta still describe the last iterate.
  info = 1;
  dlam = r(X(D[i]) + tau);
}

// Root i lies between D(i) and D(i+1), where the function climbs from minus to plus infinity. Its
// sign at the midpoint picks the nearer pole as origin; the start comes from a two-pole quadratic,
// and each later step corrects tau and delta within a shrinking bracket.
void inner_root(Int n, Int i, const double* D, const double* Z, double* delta, double rho, double& dlam,
                Int& info) {
  const double eps = qel_lapack_dlamch('E'), rhoinv = r(X(1.0) / rho);
  const Int ip1 = i + 1;
  const double del = r(X(D[ip1]) - D[i]), midpt = r(X(del) / 2.0);
  for (Int j = 1; j <= n; ++j) delta[j] = r((X(D[j]) - D[i]) - midpt);
  double psi = 0.0, phi = 0.0;
  // Poles i and i+1 are left out of both sums, since the starting quadratic treats them exactly.
  for (Int j = 1; j <= i - 1; ++j) psi = r(psi + X(Z[j]) * Z[j] / delta[j]);
  for (Int j = n; j >= i + 2; --j) phi = r(phi + X(Z[j]) * Z[j] / delta[j]);
  double c = r(X(rhoinv) + psi + phi);
  double w = r(X(c) + X(Z[i]) * Z[i] / delta[i] + X(Z[ip1]) * Z[ip1] / delta[ip1]);
  // A positive value at the midpoint puts the root in the left half: origin D(i), tau in [0,
  // midpt]. Otherwise the origin is D(i+1) and tau lies in [-midpt, 0].
  const bool orgati = w > 0.0;
  double tau, dltlb, dltub;
  if (orgati) {
    const double a = r(X(c) * del + X(Z[i]) * Z[i] + X(Z[ip1]) * Z[ip1]);
    const double b = r(X(Z[i]) * Z[i] * del);
    tau = a > 0.0 ? r(X(2.0) * b / (X(a) + std::sqrt(std::fabs(X(a) * a - X(4.0) * b * c))))
                  : r((X(a) - std::sqrt(std::fabs(X(a) * a - X(4.0) * b * c))) / (X(2.0) * c));
    dltlb = 0.0;
    dltub = midpt;
  } else {
    const double a = r(X(c) * del - X(Z[i]) * Z[i] - X(Z[ip1]) * Z[ip1]);
    const double b = r(X(Z[ip1]) * Z[ip1] * del);
    tau = a < 0.0 ? r(X(2.0) * b / (X(a) - std::sqrt(std::fabs(X(a) * a + X(4.0) * b * c))))
                  : r(-(X(a) + std::sqrt(std::fabs(X(a) * a + X(4.0) * b * c))) / (X(2.0) * c));
    dltlb = -midpt;
    dltub = 0.0;
  }
  const double origin = orgati ? D[i] : D[ip1];
  for (Int j = 1; j <= n; ++j) delta[j] = r((X(D[j]) - origin) - tau);
  // The origin's pole is kept out of psi and phi, so evaluate adds its term on its own.
  const Int ii = orgati ? i : ip1, iim1 = ii - 1, iip1 = ii + 1;

  Sums s;
  double dw = 0.0;
  // The secular function and its error bound at origin + tau; erretm uses |tau_bound|, which
  // after the first correction is the sum tau + eta held unrounded, as inside one formula. The
  // first evaluation rounds the sum without the origin's own term, which chooses the model.
  double w_without = 0.0;
  const auto evaluate = [&](X tau_bound, bool first) {
    s = left_sums(1, iim1, Z, delta);
    right_sums(s, iip1, n, Z, delta);
    if (first) w_without = r(X(rhoinv) + s.phi + s.psi);
    double temp = r(X(Z[ii]) / delta[ii]);
    dw = r(X(s.dpsi) + s.dphi + X(temp) * temp);
    temp = r(X(Z[ii]) * temp);
    w = first ? r(X(w_without) + temp) : r(X(rhoinv) + s.phi + s.psi + temp);
    // Here psi is non-positive and phi non-negative, so phi - psi adds their magnitudes.
    s.erretm = r(X(8.0) * (X(s.phi) - s.psi) + s.erretm + X(2.0) * rhoinv + X(3.0) * std::fabs(temp) +
                 std::fabs(tau_bound) * X(dw));
  };
  evaluate(tau, true);
  bool swtch3 = orgati ? w_without < 0.0 : w_without > 0.0;
  // The three-pole model reads both neighbours of ii, and an end pole has only one.
  if (ii == 1 || ii == n) swtch3 = false;
  if (std::fabs(w) <= eps * s.erretm) {
    dlam = r(X(origin) + tau);
    return;
  }
  const auto narrow = [&] {
    if (w <= 0.0) {
      dltlb = std::max(dltlb, tau);
    } else {
      dltub = std::min(dltub, tau);
    }
  };
  // Keeps the origin's true weight Z(ii)^2 and gives the rest of the derivative dw to the other
  // pole of the interval; c is what then remains of w.
  const auto two_pole_c = [&] {
    return orgati ? r(X(w) - X(delta[ip1]) * dw -
                      (X(D[i]) - D[ip1]) * (X(Z[i]) / delta[i]) * (X(Z[i]) / delta[i]))
                  : r(X(w) - X(delta[i]) * dw -
                      (X(D[ip1]) - D[i]) * (X(Z[ip1]) / delta[ip1]) * (X(Z[ip1]) / delta[ip1]));
  };
  // Used when c and a are both zero: a sum of non-negative terms that replaces the zero divisor in
  // b/a.
  const auto fallback_a = [&] {
    return orgati ? r(X(Z[i]) * Z[i] + X(delta[ip1]) * delta[ip1] * (X(s.dpsi) + s.dphi))
                  : r(X(Z[ip1]) * Z[ip1] + X(delta[i]) * delta[i] * (X(s.dpsi) + s.dphi));
  };
  // The three-pole step; a root finder that uses up its steps still leaves its last iterate.
  const auto three_pole = [&](int niter, bool fixed_weight) {
    const double temp = r(X(rhoinv) + s.psi + s.phi);
    double zz[3];
    if (fixed_weight) {
      // Both neighbours get weights fitted to the derivatives on their own side. The other
      // branches keep the true weight of the neighbour across the origin from the root and fit
      // only the one on the root's side.
      c = r(X(temp) - X(delta[iim1]) * s.dpsi - X(delta[iip1]) * s.dphi);
      zz[0] = r(X(delta[iim1]) * delta[iim1] * s.dpsi);
      zz[2] = r(X(delta[iip1]) * delta[iip1] * s.dphi);
    } else if (orgati) {
      const double t1 = r((X(Z[iim1]) / delta[iim1]) * (X(Z[iim1]) / delta[iim1]));
      c = r(X(temp) - X(delta[iip1]) * (X(s.dpsi) + s.dphi) - (X(D[iim1]) - D[iip1]) * t1);
      zz[0] = r(X(Z[iim1]) * Z[iim1]);
      zz[2] = r(X(delta[iip1]) * delta[iip1] * ((X(s.dpsi) - t1) + s.dphi));
    } else {
      const double t1 = r((X(Z[iip1]) / delta[iip1]) * (X(Z[iip1]) / delta[iip1]));
      c = r(X(temp) - X(delta[iim1]) * (X(s.dpsi) + s.dphi) - (X(D[iip1]) - D[iim1]) * t1);
      zz[0] = r(X(delta[iim1]) * delta[iim1] * (X(s.dpsi) + (X(s.dphi) - t1)));
      zz[2] = r(X(Z[iip1]) * Z[iip1]);
    }
    zz[1] = r(X(Z[ii]) * Z[ii]);
    double eta = 0.0;
    Int sub = 0;
    // Passes the three consecutive deltas from ii-1 to ii+1, matching zz.
    qel_lapack_dlaed6(niter, orgati, c, &delta[iim1], zz, w, eta, sub);
    return eta;
  };
  const auto safeguard = [&](double eta) {
    // Unlike the largest root's test, this also catches eta = 0, which would leave the iteration
    // standing still.
    if (w * eta >= 0.0) eta = r(-X(w) / dw);
    const double temp = r(X(tau) + eta);
    if (temp > dltub || temp < dltlb) eta = w < 0.0 ? r((X(dltub) - tau) / 2.0) : r((X(dltlb) - tau) / 2.0);
    return eta;
  };

  narrow();
  int niter = 2;
  double eta;
  if (!swtch3) {
    c = two_pole_c();
    double a = r((X(delta[i]) + delta[ip1]) * w - X(delta[i]) * delta[ip1] * dw);
    const double b = r(X(delta[i]) * delta[ip1] * w);
    // With c = 0 the quadratic loses its square term, and the step is the linear solution b/a.
    if (c == 0.0) {
      if (a == 0.0) a = fallback_a();
      eta = r(X(b) / a);
    } else {
      eta = root_minus(a, b, c);
    }
  } else {
    eta = three_pole(niter, false);
  }
  eta = safeguard(eta);
  double prew = w;
  for (Int j = 1; j <= n; ++j) delta[j] = r(X(delta[j]) - eta);
  // Evaluated before tau is updated, so that the error bound sees the unrounded sum; swapping the
  // two would add eta twice.
  evaluate(X(tau) + eta, false);
  // Changes the weights if w overshot to the side of the origin and is still more than a tenth of
  // the old value: for origin D(i), prew = 1 and w = -0.2 set swtch.
  bool swtch = orgati ? -w > std::fabs(prew) / 10.0 : w > std::fabs(prew) / 10.0;
  tau = r(X(tau) + eta);

  for (niter = 3; niter <= maxit; ++niter) {
    if (std::fabs(w) <= eps * s.erretm) {
      dlam = r(X(origin) + tau);
      return;
    }
    narrow();
    if (!swtch3) {
      if (!swtch) {
        c = two_pole_c();
      } else {
        const double temp = r(X(Z[ii]) / delta[ii]);
        // Folds the origin's term into the derivative of its own side, so both weights are fitted.
        // dw already contains it, and the next evaluate rebuilds the sums.
        if (orgati) {
          s.dpsi = r(X(s.dpsi) + X(temp) * temp);
        } else {
          s.dphi = r(X(s.dphi) + X(temp) * temp);
        }
        c = r(X(w) - X(delta[i]) * s.dpsi - X(delta[ip1]) * s.dphi);
      }
      double a = r((X(delta[i]) + delta[ip1]) * w - X(delta[i]) * delta[ip1] * dw);
      const double b = r(X(delta[i]) * delta[ip1] * w);
      if (c == 0.0) {
        if (a == 0.0) {
          a = swtch ? r(X(delta[i]) * delta[i] * s.dpsi + X(delta[ip1]) * delta[ip1] * s.dphi) : fallback_a();
        }
        eta = r(X(b) / a);
      } else {
        eta = root_minus(a, b, c);
      }
    } else {
      eta = three_pole(niter, swtch);
    }
    eta = safeguard(eta);
    for (Int j = 1; j <= n; ++j) delta[j] = r(X(delta[j]) - eta);
    tau = r(X(tau) + eta);
    prew = w;
    evaluate(tau, false);
    // The same sign with less than a tenfold drop means slow progress, so the weighting is
    // toggled: prew = -1 and w = -0.5 toggle it, w = -0.05 does not.
    if (w * prew > 0.0 && std::fabs(w) > std::fabs(prew) / 10.0) swtch = !swtch;
  }
  info = 1;
  dlam = r(X(origin) + tau);
}

}  // namespace

// Orders 1 and 2 are solved without the iteration, so the searches below can rely on n >= 3. For
// order 1, delta is set to 1 rather than to a difference. info becomes 1 when a search runs out of
// steps.
void qel_lapack_dlaed4(Int n, Int i, const double* d, const double* z, double* delta, double rho,
                       double& dlam, Int& info) {
  info = 0;
  if (n == 1) {
    dlam = r(X(d[0]) + X(rho) * z[0] * z[0]);
    delta[0] = 1.0;
    return;
  }
  if (n == 2) {
    qel_lapack_dlaed5(i, d, z, delta, rho, dlam);
    return;
  }
  // 1-based views.
  if (i == n) {
    largest_root(n, d - 1, z - 1, delta - 1, rho, dlam, info);
  } else {
    inner_root(n, i, d - 1, z - 1, delta - 1, rho, dlam, info);
  }
}

}  // namespace qel
