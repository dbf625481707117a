// The secular root finder: an initial guess from the two poles around the root, then corrections
// from a two-pole model (middle-way or fixed-weight) or, away from the origin pole, from the
// three-pole model, each safeguarded by a Newton step and a shrinking bracket.
#include "lapack/svd/secular_root.h"

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/fsign.h"
#include "lapack/base/machine.h"
#include "lapack/base/secular.h"

namespace qel {

namespace {

constexpr Int kMaxIter = 40;
// Steps granted to a root that has not converged in kMaxIter, see largest() and interior().
constexpr Int kRescueIter = 40;
// A step of an inner root that brings sigma^2 below this fraction of its value returns from an
// excursion and would lose sixteen bits or more, see interior().
constexpr double kReturn = 0x1p-16;

/// The iterate and its evaluation.
struct Root {
  Int n;
  VectorView<const double> d, z;
  VectorView<double> delta, work;
  double rinv, eps;
  double tau = 0, sigma = 0;
  double psi = 0, dpsi = 0, phi = 0, dphi = 0, dw = 0, w = 0, erretm = 0, w0 = 0;

  double p(Int j) const { return work(j) * delta(j); }

  /// The origin is d(ii): sigma = d(ii) + eta.
  void start(Int ii, double eta) {
    sigma = d(ii) + eta;
    for (Int j = 1; j <= n; ++j) {
      work(j) = d(j) + d(ii) + eta;
      delta(j) = (d(j) - d(ii)) - eta;
    }
  }

  /// The iterate at tau = t formed afresh from the origin d(ii), as the initial guess is.
  void restart(Int ii, double t) {
    tau = t;
    start(ii, t / (d(ii) + std::sqrt(std::fabs(d(ii) * d(ii) + t))));
  }

  void update(double eta) {
    tau += eta;
    eta = eta / (sigma + std::sqrt(sigma * sigma + eta));
    for (Int j = 1; j <= n; ++j) {
      delta(j) -= eta;
      work(j) += eta;
    }
    sigma += eta;
  }

  /// f and its error bound for the largest root.
  void evaluate_last() {
    psi = dpsi = erretm = 0.0;
    for (Int j = 1; j <= n - 1; ++j) {
      const double t = z(j) / (work(j) * delta(j));
      psi += z(j) * t;
      dpsi += t * t;
      erretm += psi;
    }
    erretm = std::fabs(erretm);
    const double t = z(n) / (work(n) * delta(n));
    phi = z(n) * t;
    dphi = t * t;
    erretm = 8.0 * (-phi - psi) + erretm - phi + rinv + std::fabs(tau) * (dpsi + dphi);
    w = rinv + phi + psi;
  }

  /// f and its error bound with origin pole ii.
  void evaluate(Int ii) {
    psi = dpsi = erretm = 0.0;
    for (Int j = 1; j <= ii - 1; ++j) {
      const double t = z(j) / (work(j) * delta(j));
      psi += z(j) * t;
      dpsi += t * t;
      erretm += psi;
    }
    erretm = std::fabs(erretm);
    phi = dphi = 0.0;
    for (Int j = n; j >= ii + 1; --j) {
      const double t = z(j) / (work(j) * delta(j));
      phi += z(j) * t;
      dphi += t * t;
      erretm += phi;
    }
    w0 = rinv + phi + psi;
    double t = z(ii) / (work(ii) * delta(ii));
    dw = dpsi + dphi + t * t;
    t = z(ii) * t;
    w = rinv + phi + psi + t;
    erretm = 8.0 * (phi - psi) + erretm + 2.0 * rinv + 3.0 * std::fabs(t) + std::fabs(tau) * dw;
  }

  bool converged() const { return std::fabs(w) <= eps * erretm; }
};

/// The root above the largest pole.
void largest(Root& r, double rho, Int& info) {
  const Int n = r.n;
  const VectorView<const double> d = r.d;
  const VectorView<const double> z = r.z;
  {
    const double temp = 0.5 * rho;
    const double temp1 = temp / (d(n) + std::sqrt(d(n) * d(n) + temp));
    for (Int j = 1; j <= n; ++j) {
      r.work(j) = d(j) + d(n) + temp1;
      r.delta(j) = (d(j) - d(n)) - temp1;
    }
  }
  double psi = 0.0;
  for (Int j = 1; j <= n - 2; ++j) psi += z(j) * z(j) / (r.delta(j) * r.work(j));
  double c = r.rinv + psi;
  double w =
      c + z(n - 1) * z(n - 1) / (r.delta(n - 1) * r.work(n - 1)) + z(n) * z(n) / (r.delta(n) * r.work(n));
  const auto quadratic = [&] {
    const double dsq = (d(n) - d(n - 1)) * (d(n) + d(n - 1));
    const double a = -c * dsq + z(n - 1) * z(n - 1) + z(n) * z(n);
    const double b = z(n) * z(n) * dsq;
    return a < 0.0 ? 2.0 * b / (std::sqrt(a * a + 4.0 * b * c) - a)
                   : (a + std::sqrt(a * a + 4.0 * b * c)) / (2.0 * c);
  };
  if (w <= 0.0) {
    const double temp1 = std::sqrt(d(n) * d(n) + rho);
    const double temp =
        z(n - 1) * z(n - 1) / ((d(n - 1) + temp1) * ((d(n) - d(n - 1)) + rho / (d(n) + temp1))) +
        z(n) * z(n) / rho;
    r.tau = c <= temp ? rho : quadratic();
  } else {
    r.tau = quadratic();
  }
  const double eta0 = r.tau / (d(n) + std::sqrt(d(n) * d(n) + r.tau));
  r.start(n, eta0);
  r.evaluate_last();
  if (r.converged()) return;

  // When the top poles lie a few ulps apart with small weights and the root lies well above
  // them, the model's poles d(n-1) and d(n) nearly coincide and the model carries all of psi
  // there. Below the root its constant term c is negative, so each step is the Newton step,
  // which only doubles tau, starting from the cluster's spacing; a step from near half the root
  // overshoots by the inverse of the small c, and from above the model's step only halves tau.
  // The two phases take the binary logarithms of the root's distance over the spacing and of
  // the overshoot, and together they can exceed kMaxIter. Such a root gets kRescueIter further
  // steps by the same rule; a root that converges in kMaxIter never reaches them.
  for (Int iter = 2; iter <= kMaxIter + kRescueIter; ++iter) {
    if (iter > 2 && r.converged()) return;
    const double dtnsq1 = r.p(n - 1), dtnsq = r.p(n);
    c = r.w - dtnsq1 * r.dpsi - dtnsq * r.dphi;
    const double a = (dtnsq + dtnsq1) * r.w - dtnsq * dtnsq1 * (r.dpsi + r.dphi);
    const double b = dtnsq * dtnsq1 * r.w;
    double eta;
    if (iter == 2) {
      if (c < 0.0) c = std::fabs(c);
      if (c == 0.0) {
        eta = rho - r.sigma * r.sigma;
      } else if (a >= 0.0) {
        eta = (a + std::sqrt(std::fabs(a * a - 4.0 * b * c))) / (2.0 * c);
      } else {
        eta = 2.0 * b / (a - std::sqrt(std::fabs(a * a - 4.0 * b * c)));
      }
    } else if (a >= 0.0) {
      eta = (a + std::sqrt(std::fabs(a * a - 4.0 * b * c))) / (2.0 * c);
    } else {
      eta = 2.0 * b / (a - std::sqrt(std::fabs(a * a - 4.0 * b * c)));
    }
    if (r.w * eta > 0.0) eta = -r.w / (r.dpsi + r.dphi);
    const double temp = eta - dtnsq;
    if (iter == 2) {
      if (temp > rho) eta = rho + dtnsq;
    } else if (temp <= 0.0) {
      eta = eta * 0.5;
    }
    r.update(eta);
    r.evaluate_last();
  }
  info = 1;
}

/// The root between d(i) and d(i+1).
void interior(Root& r, Int i, Int& info) {
  const Int n = r.n, ip1 = i + 1;
  const VectorView<const double> d = r.d;
  const VectorView<const double> z = r.z;
  const double dsq = (d(ip1) - d(i)) * (d(ip1) + d(i));
  const double dsq2 = 0.5 * dsq;
  {
    const double temp = dsq2 / (d(i) + std::sqrt(d(i) * d(i) + dsq2));
    for (Int j = 1; j <= n; ++j) {
      r.work(j) = d(j) + d(i) + temp;
      r.delta(j) = (d(j) - d(i)) - temp;
    }
  }
  double psi = 0.0, phi = 0.0;
  for (Int j = 1; j <= i - 1; ++j) psi += z(j) * z(j) / (r.delta(j) * r.work(j));
  for (Int j = n; j >= i + 2; --j) phi += z(j) * z(j) / (r.delta(j) * r.work(j));
  const double c0 = r.rinv + psi + phi;
  const double w =
      c0 + z(i) * z(i) / (r.delta(i) * r.work(i)) + z(ip1) * z(ip1) / (r.work(ip1) * r.delta(ip1));
  const bool orgati = w > 0.0;
  double taulo, tauhi, eta;
  if (orgati) {
    taulo = 0.0;
    tauhi = dsq2;
    const double a = c0 * dsq + z(i) * z(i) + z(ip1) * z(ip1);
    const double b = z(i) * z(i) * dsq;
    r.tau = a > 0.0 ? 2.0 * b / (a + std::sqrt(std::fabs(a * a - 4.0 * b * c0)))
                    : (a - std::sqrt(std::fabs(a * a - 4.0 * b * c0))) / (2.0 * c0);
    eta = r.tau / (d(i) + std::sqrt(d(i) * d(i) + r.tau));
  } else {
    taulo = -dsq2;
    tauhi = 0.0;
    const double a = c0 * dsq - z(i) * z(i) - z(ip1) * z(ip1);
    const double b = z(ip1) * z(ip1) * dsq;
    r.tau = a < 0.0 ? 2.0 * b / (a - std::sqrt(std::fabs(a * a + 4.0 * b * c0)))
                    : -(a + std::sqrt(std::fabs(a * a + 4.0 * b * c0))) / (2.0 * c0);
    eta = r.tau / (d(ip1) + std::sqrt(std::fabs(d(ip1) * d(ip1) + r.tau)));
  }
  const Int ii = orgati ? i : ip1;
  r.start(ii, eta);
  r.evaluate(ii);
  bool threepole = (orgati && r.w0 < 0.0) || (!orgati && r.w0 > 0.0);
  if (ii == 1 || ii == n) threepole = false;
  if (r.converged()) return;
  const auto bracket = [&] {
    if (r.w <= 0.0) {
      taulo = std::max(taulo, r.tau);
    } else {
      tauhi = std::min(tauhi, r.tau);
    }
  };
  bracket();

  bool fixedwt = false;
  double wgt[3] = {0.0, z(ii) * z(ii), 0.0};
  // The two-pole correction (both forms).
  const auto two_pole = [&]() {
    const double pi = r.p(i), pip1 = r.p(ip1);
    double c;
    if (!fixedwt) {
      // The quotient is rounded, then squared, then scaled by dsq.
      const double q = orgati ? z(i) / pi : z(ip1) / pip1;
      c = orgati ? r.w - pip1 * r.dw + dsq * (q * q) : r.w - pi * r.dw - dsq * (q * q);
    } else {
      const double t = z(ii) / (r.work(ii) * r.delta(ii));
      if (orgati) {
        r.dpsi += t * t;
      } else {
        r.dphi += t * t;
      }
      c = r.w - pi * r.dpsi - pip1 * r.dphi;
    }
    double a = (pip1 + pi) * r.w - pip1 * pi * r.dw;
    const double b = pip1 * pi * r.w;
    if (c == 0.0) {
      if (a == 0.0) {
        if (!fixedwt) {
          a = orgati ? z(i) * z(i) + pip1 * pip1 * (r.dpsi + r.dphi)
                     : z(ip1) * z(ip1) + pi * pi * (r.dpsi + r.dphi);
        } else {
          a = pi * pi * r.dpsi + pip1 * pip1 * r.dphi;
        }
      }
      return b / a;
    }
    if (a <= 0.0) return (a - std::sqrt(std::fabs(a * a - 4.0 * b * c))) / (2.0 * c);
    return 2.0 * b / (a + std::sqrt(std::fabs(a * a - 4.0 * b * c)));
  };
  // The three-pole correction; false when the model fails or its root sits on a pole.
  const auto three_pole = [&](Int iter, double& out) {
    const double pm = r.p(ii - 1), p0 = r.p(ii), pp = r.p(ii + 1);
    const double temp = r.rinv + r.psi + r.phi;
    double c;
    if (fixedwt) {
      c = temp - pm * r.dpsi - pp * r.dphi;
      wgt[0] = pm * pm * r.dpsi;
      wgt[2] = pp * pp * r.dphi;
    } else if (orgati) {
      const double q = z(ii - 1) / pm;
      const double temp1 = q * q;
      c = temp - pp * (r.dpsi + r.dphi) - (d(ii - 1) - d(ii + 1)) * (d(ii - 1) + d(ii + 1)) * temp1;
      wgt[0] = z(ii - 1) * z(ii - 1);
      wgt[2] = r.dpsi < temp1 ? pp * pp * r.dphi : pp * pp * ((r.dpsi - temp1) + r.dphi);
    } else {
      const double q = z(ii + 1) / pp;
      const double temp1 = q * q;
      c = temp - pm * (r.dpsi + r.dphi) - (d(ii + 1) - d(ii - 1)) * (d(ii - 1) + d(ii + 1)) * temp1;
      wgt[0] = r.dphi < temp1 ? pm * pm * r.dpsi : pm * pm * (r.dpsi + (r.dphi - temp1));
      wgt[2] = z(ii + 1) * z(ii + 1);
    }
    const double pol[3] = {pm, p0, pp};
    Int sinfo = 0;
    qel_lapack_dlaed6(iter, orgati, c, pol, wgt, r.w, out, sinfo);
    return sinfo == 0 && std::isfinite(out) && out != pm && out != p0 && out != pp;
  };

  // A step that brings sigma^2 below kReturn times its value returns from an excursion: after a
  // model that put the weight of a distant pole of large weight on a near one stepped out of the
  // bracket, the bisection took tau orders of magnitude past a root that lies far above tiny
  // poles, and the step back cancels. The update would leave sigma, delta and work with the
  // absolute rounding of the excursion, sixteen bits or more of their new sizes and often all of
  // them: sigma can round onto a pole (a division by zero, then NaN), or delta lose its digits,
  // which gives a root that passes the test with wrong vectors. The bracket test at
  // -p(ii) + step carries the same rounding. Such an iterate is formed afresh from the origin, as
  // the initial guess is, at tau + step tested in the bracket's own coordinates. Outside the open
  // bracket the model's root is finer than the excursion's rounding, and the iterate goes to the
  // geometric mean of tau and the end it crossed, which halves the binary orders between them
  // where a bisection removes one; with an end at 0 it bisects as above. Every later step of
  // that root is formed afresh in the same way, so that the milder returns that follow the
  // geometric mean keep full accuracy too. A root that takes no such step keeps its bits; milder
  // returns alone, which cost a root that converges a few ulps, keep the update.
  bool afresh = false;
  const auto bisection = [&] { return r.w < 0.0 ? 0.5 * (tauhi - r.tau) : 0.5 * (taulo - r.tau); };
  const auto returned = [&](double t) {
    if (t > taulo && t < tauhi) return t;
    const double end = t <= taulo ? taulo : tauhi;
    if ((end > 0.0 && r.tau > 0.0) || (end < 0.0 && r.tau < 0.0))
      return fsign(std::sqrt(std::fabs(end)) * std::sqrt(std::fabs(r.tau)), r.tau);
    return r.tau + bisection();
  };

  // The bracket is tested at the new iterate as -p(ii) + step, but the bracket itself holds
  // past values of tau. The two are accumulated apart, and after an excursion far from the
  // origin they differ by the rounding of that excursion; so do the entries of delta, from which
  // w takes the sign that moves the ends. A step has the sign of -w and goes toward the root, so
  // from inside the bracket it cannot pass the end behind it. When it seems to, the iterate lies
  // past that end by the excursion's rounding, and the end may shut out a root closer than that:
  // the bisection would go to the far end, out on a new excursion, and the model steps from each
  // return would seem to leave the bracket again until the steps ran out. Such a step is kept.
  // The bracket starts again from the whole half interval, since its ends came from iterates
  // with the same rounding; tau is taken where the step was tested from, and the iterate is
  // formed afresh from the origin, as is every later one. A root that takes no such step keeps
  // its bits.
  //
  // Once the bracket is narrower than the excursion's rounding, every model step toward an end
  // seems to leave it and the iteration only halves, which can use up its steps before a root
  // close to a pole of tiny weight is reached. Such a root gets kRescueIter further steps that
  // test the bracket at tau + step, the coordinates of the bracket; a root that converges in
  // kMaxIter never reaches them.
  for (Int iter = 2; iter <= kMaxIter + kRescueIter; ++iter) {
    if (iter > 2 && r.converged()) return;
    double step = 0.0;
    if (!threepole || !three_pole(iter, step)) step = two_pole();
    if (r.w * step >= 0.0) step = -r.w / r.dw;
    const double here = iter > kMaxIter ? r.tau : -r.p(ii), temp = here + step;
    if (step > 0.0 ? temp < taulo : temp > tauhi) {  // past the end behind the step
      taulo = orgati ? 0.0 : -dsq2;
      tauhi = orgati ? dsq2 : 0.0;
      r.tau = here;
      afresh = true;
    }
    if (step > 0.0 ? temp > tauhi : temp < taulo) step = bisection();
    const double wprev = r.w;
    if (afresh || r.sigma * r.sigma + step < kReturn * (r.sigma * r.sigma)) {
      r.restart(ii, returned(r.tau + step));
      afresh = true;
    } else {
      r.update(step);
    }
    r.evaluate(ii);
    if (iter == 2) {
      fixedwt = orgati ? -r.w > std::fabs(wprev) / 10.0 : r.w > std::fabs(wprev) / 10.0;
    } else if (r.w * wprev > 0.0 && std::fabs(r.w) > std::fabs(wprev) / 10.0) {
      fixedwt = !fixedwt;
    }
    bracket();
  }
  info = 1;
}

}  // namespace

void qel_lapack_dlasd4(Int n, Int i, const double* d, const double* z, double* delta, double rho,
                       double& sigma, double* work, Int& info) {
  info = 0;
  if (n == 1) {
    sigma = std::sqrt(d[0] * d[0] + rho * z[0] * z[0]);
    delta[0] = 1.0;
    work[0] = 1.0;
    return;
  }
  if (n == 2) {
    qel_lapack_dlasd5(i, d, z, delta, rho, sigma, work);
    return;
  }
  Root r{n, {d}, {z}, {delta}, {work}, 1.0 / rho, qel_lapack_dlamch('E')};
  if (i == n) {
    largest(r, rho, info);
  } else {
    interior(r, i, info);
  }
  sigma = r.sigma;
}

}  // namespace qel
