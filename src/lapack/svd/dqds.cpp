// The dqds driver, its step, shift strategy and sweeps. z is viewed from 1 as in the formulas:
// z(k) below is entry k of the qd array.
#include "lapack/svd/dqds.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/machine.h"
#include "lapack/base/scale.h"
#include "lapack/base/sort.h"
#include "lapack/base/svd2.h"
#include "service/error.h"

namespace qel {

namespace {

constexpr double kReverse = 1.5;  // reverse the block when q(first)*1.5 < q(last)

/// The decimal constants of the shift strategy, as literals.
constexpr double kThird = 0.333, kC1 = 0.563, kC2 = 1.01, kC3 = 1.05, kQuarterThird = 0.08325;

double tol2() {
  const double tol = 100.0 * qel_lapack_dlamch('P');
  return tol * tol;
}

/// The two eigenvalues of a 2 x 2 qd block with entries (a = larger q, b = e, c = smaller q):
/// returns (a', c') in place.
void two_by_two(double& a, double b, double& c) {
  double t = ((a - c) + b) * 0.5;
  double s = (b / t) * c;
  if (s <= t) {
    s = (b / (t * (std::sqrt(s / t + 1.0) + 1.0))) * c;
  } else {
    s = (b / (t + std::sqrt(t) * std::sqrt(t + s))) * c;
  }
  t = (a + b) + s;
  c = c * (a / t);
  a = t;
}

/// Offsets of one row's entries for the sweep at j4 = 4k: the new q, the old e, the next old q
/// and the new e, for ping (pp = 0) or pong (pp = 1).
struct Row {
  Int qn, e, nq, ne;
  Row(Int j4, Int pp) : qn(j4 - 2 - pp), e(j4 - 1 + pp), nq(j4 + 1 + pp), ne(j4 - pp) {}
};

/// One row of the shifted sweep; false when d was negative (the new q written, nothing else).
bool shifted_row(VectorView<double> z, Int j4, Int pp, double tau, double& d) {
  const Row r(j4, pp);
  z(r.qn) = d + z(r.e);
  if (d < 0.0) return false;
  z(r.ne) = z(r.nq) * (z(r.e) / z(r.qn));
  d = (d / z(r.qn)) * z(r.nq) - tau;
  return true;
}

/// One row of the unshifted sweep with its underflow guard.
void guarded_row(VectorView<double> z, Int j4, Int pp, double safmin, double& d, double& dmin, double& emin) {
  const Row r(j4, pp);
  z(r.qn) = d + z(r.e);
  if (z(r.qn) == 0.0) {
    z(r.ne) = 0.0;
    d = z(r.nq);
    dmin = d;
    emin = 0.0;
  } else if (safmin * z(r.nq) < z(r.qn) && safmin * z(r.qn) < z(r.nq)) {
    const double temp = z(r.nq) / z(r.qn);
    z(r.ne) = z(r.e) * temp;
    d = d * temp;
  } else {
    z(r.ne) = z(r.nq) * (z(r.e) / z(r.qn));
    d = (d / z(r.qn)) * z(r.nq);
  }
}

}  // namespace

void qel_lapack_dlasq5(Int i0, Int n0, double* zp, Int pp, double tau, DqdsState& s) {
  if (n0 - i0 <= 1) return;
  const VectorView<double> z{zp};
  Int j4 = 4 * i0 + pp - 3;
  double emin = z(j4 + 4);
  double d = z(j4) - tau;
  s.dmin = d;
  s.dmin1 = -z(j4);
  for (j4 = 4 * i0; j4 <= 4 * (n0 - 3); j4 += 4) {
    if (!shifted_row(z, j4, pp, tau, d)) return;
    s.dmin = std::min(s.dmin, d);
    emin = std::min(emin, z(Row(j4, pp).ne));
  }
  // The last two rows, unrolled for the values the shift strategy needs.
  s.dn2 = d;
  s.dmin2 = s.dmin;
  double dnm1 = d;
  if (!shifted_row(z, 4 * (n0 - 2), pp, tau, dnm1)) return;
  s.dn1 = dnm1;
  s.dmin = std::min(s.dmin, dnm1);
  s.dmin1 = s.dmin;
  double dn = dnm1;
  if (!shifted_row(z, 4 * (n0 - 1), pp, tau, dn)) return;
  s.dn = dn;
  s.dmin = std::min(s.dmin, dn);
  z(4 * n0 - 2 - pp) = dn;
  z(4 * n0 - pp) = emin;
}

void qel_lapack_dlasq6(Int i0, Int n0, double* zp, Int pp, DqdsState& s) {
  if (n0 - i0 <= 1) return;
  const VectorView<double> z{zp};
  const double safmin = qel_lapack_dlamch('S');
  Int j4 = 4 * i0 + pp - 3;
  double emin = z(j4 + 4);
  double d = z(j4);
  s.dmin = d;
  for (j4 = 4 * i0; j4 <= 4 * (n0 - 3); j4 += 4) {
    guarded_row(z, j4, pp, safmin, d, s.dmin, emin);
    s.dmin = std::min(s.dmin, d);
    emin = std::min(emin, z(Row(j4, pp).ne));
  }
  s.dn2 = d;
  s.dmin2 = s.dmin;
  double dnm1 = d;
  guarded_row(z, 4 * (n0 - 2), pp, safmin, dnm1, s.dmin, emin);
  s.dn1 = dnm1;
  s.dmin = std::min(s.dmin, dnm1);
  s.dmin1 = s.dmin;
  double dn = dnm1;
  guarded_row(z, 4 * (n0 - 1), pp, safmin, dn, s.dmin, emin);
  s.dn = dn;
  s.dmin = std::min(s.dmin, dn);
  z(4 * n0 - 2 - pp) = dn;
  z(4 * n0 - pp) = emin;
}

void qel_lapack_dlasq4(Int i0, Int n0, const double* zp, Int pp, Int n0in, DqdsState& st) {
  const VectorView<const double> z{zp};
  if (st.dmin <= 0.0) {
    st.tau = -st.dmin;
    st.ttype = -1;
    return;
  }
  const Int nn = 4 * n0 + pp;
  const double dmin = st.dmin, dmin1 = st.dmin1, dmin2 = st.dmin2, dn = st.dn, dn1 = st.dn1, dn2 = st.dn2;
  double s = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0, gam = 0.0;
  Int np = 0;
  // The tail sum of cases 4 and 5 from i4 = start; false on a quit.
  const auto tail = [&](Int start) {
    for (Int i4 = start; i4 >= 4 * i0 - 1 + pp; i4 -= 4) {
      if (b2 == 0.0) break;
      b1 = b2;
      if (z(i4) > z(i4 - 2)) return false;
      b2 = b2 * (z(i4) / z(i4 - 2));
      a2 = a2 + b2;
      if (100.0 * std::max(b2, b1) < a2 || kC1 < a2) break;
    }
    return true;
  };
  if (n0in == n0) {
    if (dmin == dn || dmin == dn1) {
      b1 = std::sqrt(z(nn - 3)) * std::sqrt(z(nn - 5));
      b2 = std::sqrt(z(nn - 7)) * std::sqrt(z(nn - 9));
      a2 = z(nn - 7) + z(nn - 5);
      if (dmin == dn && dmin1 == dn1) {
        // Cases 2 and 3.
        const double gap2 = dmin2 - a2 - dmin2 * 0.25;
        const double gap1 = (gap2 > 0.0 && gap2 > b2) ? a2 - dn - (b2 / gap2) * b2 : a2 - dn - b1 - b2;
        if (gap1 > 0.0 && gap1 > b1) {
          s = std::max(dn - (b1 / gap1) * b1, 0.5 * dmin);
          st.ttype = -2;
        } else {
          s = dn > b1 ? dn - b1 : 0.0;
          if (a2 > b1 + b2) s = std::min(s, a2 - b1 - b2);
          s = std::max(s, kThird * dmin);
          st.ttype = -3;
        }
      } else {
        // Case 4.
        st.ttype = -4;
        s = 0.25 * dmin;
        if (dmin == dn) {
          gam = dn;
          a2 = 0.0;
          if (z(nn - 5) > z(nn - 7)) return;
          b2 = z(nn - 5) / z(nn - 7);
          np = nn - 9;
        } else {
          np = nn - 2 * pp;
          gam = dn1;
          if (z(np - 4) > z(np - 2)) return;
          a2 = z(np - 4) / z(np - 2);
          if (z(nn - 9) > z(nn - 11)) return;
          b2 = z(nn - 9) / z(nn - 11);
          np = nn - 13;
        }
        a2 = a2 + b2;
        if (!tail(np)) return;
        a2 = kC3 * a2;
        if (a2 < kC1) s = gam * (1.0 - std::sqrt(a2)) / (1.0 + a2);
      }
    } else if (dmin == dn2) {
      // Case 5.
      st.ttype = -5;
      s = 0.25 * dmin;
      np = nn - 2 * pp;
      b1 = z(np - 2);
      b2 = z(np - 6);
      gam = dn2;
      if (z(np - 8) > b2 || z(np - 4) > b1) return;
      a2 = (z(np - 8) / b2) * (1.0 + z(np - 4) / b1);
      if (n0 - i0 > 2) {
        b2 = z(nn - 13) / z(nn - 15);
        a2 = a2 + b2;
        if (!tail(nn - 17)) return;
        a2 = kC3 * a2;
      }
      if (a2 < kC1) s = gam * (1.0 - std::sqrt(a2)) / (1.0 + a2);
    } else {
      // Case 6: no information; the fraction grows over repeated use.
      if (st.ttype == -6) {
        st.g = st.g + (1.0 - st.g) * kThird;
      } else if (st.ttype == -18) {
        st.g = kQuarterThird;
      } else {
        st.g = 0.25;
      }
      s = st.g * dmin;
      st.ttype = -6;
    }
  } else if (n0in == n0 + 1) {
    if (dmin1 == dn1 && dmin2 == dn2) {
      // Cases 7 and 8.
      st.ttype = -7;
      s = kThird * dmin1;
      if (z(nn - 5) > z(nn - 7)) return;
      b1 = z(nn - 5) / z(nn - 7);
      b2 = b1;
      if (b2 != 0.0) {
        for (Int i4 = 4 * n0 - 9 + pp; i4 >= 4 * i0 - 1 + pp; i4 -= 4) {
          a2 = b1;
          if (z(i4) > z(i4 - 2)) return;
          b1 = b1 * (z(i4) / z(i4 - 2));
          b2 = b2 + b1;
          if (100.0 * std::max(b1, a2) < b2) break;
        }
      }
      b2 = std::sqrt(kC3 * b2);
      a2 = dmin1 / (1.0 + b2 * b2);
      const double gap2 = 0.5 * dmin2 - a2;
      if (gap2 > 0.0 && gap2 > b2 * a2) {
        s = std::max(s, a2 * (1.0 - kC2 * a2 * (b2 / gap2) * b2));
      } else {
        s = std::max(s, a2 * (1.0 - kC2 * b2));
        st.ttype = -8;
      }
    } else {
      // Case 9.
      s = dmin1 == dn1 ? 0.5 * dmin1 : 0.25 * dmin1;
      st.ttype = -9;
    }
  } else if (n0in == n0 + 2) {
    if (dmin2 == dn2 && 2.0 * z(nn - 5) < z(nn - 7)) {
      // Case 10.
      st.ttype = -10;
      s = kThird * dmin2;
      if (z(nn - 5) > z(nn - 7)) return;
      b1 = z(nn - 5) / z(nn - 7);
      b2 = b1;
      if (b2 != 0.0) {
        for (Int i4 = 4 * n0 - 9 + pp; i4 >= 4 * i0 - 1 + pp; i4 -= 4) {
          if (z(i4) > z(i4 - 2)) return;
          b1 = b1 * (z(i4) / z(i4 - 2));
          b2 = b2 + b1;
          if (100.0 * b1 < b2) break;
        }
      }
      b2 = std::sqrt(kC3 * b2);
      a2 = dmin2 / (1.0 + b2 * b2);
      const double gap2 = z(nn - 7) + z(nn - 9) - std::sqrt(z(nn - 11)) * std::sqrt(z(nn - 9)) - a2;
      if (gap2 > 0.0 && gap2 > b2 * a2) {
        s = std::max(s, a2 * (1.0 - kC2 * a2 * (b2 / gap2) * b2));
      } else {
        s = std::max(s, a2 * (1.0 - kC2 * b2));
      }
    } else {
      // Case 11.
      s = 0.25 * dmin2;
      st.ttype = -11;
    }
  } else {
    // Case 12: more than two deflated.
    s = 0.0;
    st.ttype = -12;
  }
  st.tau = s;
}

void qel_lapack_dlasq3(Int i0, Int& n0, double* zp, DqdsState& s) {
  const VectorView<double> z{zp};
  const Int pp = s.pp;
  const Int n0in = n0;
  const double eps = qel_lapack_dlamch('P');
  const double safmin = qel_lapack_dlamch('S');
  const double tol = 100.0 * eps, tol2 = tol * tol;

  // Deflation at the bottom of the block.
  for (;;) {
    if (n0 < i0) return;
    const Int nn = 4 * n0 + pp;
    bool pair = n0 == i0 + 1;
    if (n0 != i0 && !pair) {
      const bool one = !(z(nn - 5) > tol2 * (s.sigma + z(nn - 3)) && z(nn - 2 * pp - 4) > tol2 * z(nn - 7));
      if (!one) {
        pair = !(z(nn - 9) > tol2 * s.sigma && z(nn - 2 * pp - 8) > tol2 * z(nn - 11));
        if (!pair) break;
      }
    }
    if (!pair) {
      z(4 * n0 - 3) = z(4 * n0 + pp - 3) + s.sigma;
      n0 -= 1;
      continue;
    }
    if (z(nn - 3) > z(nn - 7)) std::swap(z(nn - 3), z(nn - 7));
    if (z(nn - 5) > z(nn - 3) * tol2) two_by_two(z(nn - 7), z(nn - 5), z(nn - 3));
    z(4 * n0 - 7) = z(nn - 7) + s.sigma;
    z(4 * n0 - 3) = z(nn - 3) + s.sigma;
    n0 -= 2;
  }

  // Reverse the block when its top is much smaller than its bottom.
  if (s.dmin <= 0.0 || n0 < n0in) {
    if (kReverse * z(4 * i0 + pp - 3) < z(4 * n0 + pp - 3)) {
      const Int ipn4 = 4 * (i0 + n0);
      for (Int j4 = 4 * i0; j4 <= 2 * (i0 + n0 - 1); j4 += 4) {
        std::swap(z(j4 - 3), z(ipn4 - j4 - 3));
        std::swap(z(j4 - 2), z(ipn4 - j4 - 2));
        std::swap(z(j4 - 1), z(ipn4 - j4 - 5));
        std::swap(z(j4), z(ipn4 - j4 - 4));
      }
      if (n0 - i0 <= 4) {
        z(4 * n0 + pp - 1) = z(4 * i0 + pp - 1);
        z(4 * n0 - pp) = z(4 * i0 - pp);
      }
      s.dmin2 = std::min(s.dmin2, z(4 * n0 + pp - 1));
      z(4 * n0 + pp - 1) = std::min({z(4 * n0 + pp - 1), z(4 * i0 + pp - 1), z(4 * i0 + pp + 3)});
      z(4 * n0 - pp) = std::min({z(4 * n0 - pp), z(4 * i0 - pp), z(4 * i0 - pp + 4)});
      s.qmax = std::max({s.qmax, z(4 * i0 + pp - 3), z(4 * i0 + pp + 1)});
      s.dmin = -0.0;
    }
  }

  bool shifted = s.dmin < 0.0 || safmin * s.qmax < std::min({z(4 * n0 + pp - 1), z(4 * n0 + pp - 9),
                                                             s.dmin2 + z(4 * n0 - pp)});
  bool done = false;
  if (shifted) {
    qel_lapack_dlasq4(i0, n0, zp, pp, n0in, s);
    for (;;) {
      qel_lapack_dlasq5(i0, n0, zp, pp, s.tau, s);
      s.ndiv += n0 - i0 + 2;
      s.iter += 1;
      if (s.dmin >= 0.0 && s.dmin1 > 0.0) {
        done = true;
        break;
      }
      if (std::isnan(s.dmin)) {
        // A q that is not a number, the only data that give a NaN minimum (a 0/0 inside a sweep
        // leaves the minimum as it was, and the shift is finite): no smaller shift helps.
        s.nfail += 1;
        break;
      }
      if (s.dmin < 0.0 && s.dmin1 > 0.0 && z(4 * (n0 - 1) - pp) < tol * (s.sigma + s.dn1) &&
          std::fabs(s.dn) < tol * s.sigma) {
        // Convergence hidden by a negative dn.
        z(4 * (n0 - 1) - pp + 2) = 0.0;
        s.dmin = 0.0;
        done = true;
        break;
      }
      if (!(s.dmin < 0.0)) break;  // possible underflow: the unshifted sweep
      s.nfail += 1;
      if (s.tau == 0.0) break;  // even no shift failed, as only negative data can: the unshifted sweep
      if (s.ttype < -22) {
        s.tau = 0.0;
      } else if (s.dmin1 > 0.0) {
        s.tau = (s.tau + s.dmin) * (1.0 - eps - eps);
        s.ttype -= 11;
      } else {
        s.tau = 0.25 * s.tau;
        s.ttype -= 12;
      }
    }
  }
  if (!done) {
    qel_lapack_dlasq6(i0, n0, zp, pp, s);
    s.ndiv += n0 - i0 + 2;
    s.iter += 1;
    s.tau = 0.0;
  }

  // Accumulate the shift with its rounding-error companion.
  double t;
  if (s.tau < s.sigma) {
    t = (s.sigma + s.tau) + s.desig;
    s.desig = ((s.sigma - t) + s.tau) + s.desig;
  } else {
    t = s.sigma + s.tau;
    s.desig = (s.sigma - (t - s.tau)) + s.desig;
  }
  s.sigma = t;
}

void qel_lapack_dlasq2(Int n, double* zp, Int& info) {
  info = 0;
  const VectorView<double> z{zp};
  const double safmin = qel_lapack_dlamch('S');
  const double t2 = tol2();
  if (n < 0) {
    info = -1;
    qel_serv_xerbla("DLASQ2", 1);
    return;
  }
  if (n == 0) return;
  if (n == 1) {
    if (!(z(1) >= 0.0)) {
      info = -201;
      qel_serv_xerbla("DLASQ2", 2);
    }
    return;
  }
  if (n == 2) {
    if (!(z(2) >= 0.0) || !(z(3) >= 0.0)) {
      info = -2;
      qel_serv_xerbla("DLASQ2", 2);
      return;
    }
    if (z(3) > z(1)) std::swap(z(1), z(3));
    z(5) = z(1) + z(2) + z(3);
    if (z(2) > z(3) * t2) two_by_two(z(1), z(2), z(3));
    z(2) = z(3);
    z(6) = z(2) + z(1);
    return;
  }

  // Check the entries and sum the trace.
  z(2 * n) = 0.0;
  double d = 0.0, e = 0.0, qmax = 0.0;
  for (Int k = 1; k <= 2 * (n - 1); k += 2) {
    for (const Int kk : {k, k + 1}) {
      if (!(z(kk) >= 0.0)) {
        info = -(200 + kk);
        qel_serv_xerbla("DLASQ2", 2);
        return;
      }
    }
    d += z(k);
    e += z(k + 1);
    qmax = std::max(qmax, z(k));
  }
  if (!(z(2 * n - 1) >= 0.0)) {
    info = -(200 + 2 * n - 1);
    qel_serv_xerbla("DLASQ2", 2);
    return;
  }
  d += z(2 * n - 1);
  qmax = std::max(qmax, z(2 * n - 1));
  if (e == 0.0) {
    for (Int k = 2; k <= n; ++k) z(k) = z(2 * k - 1);
    sort_values(SortOrder::Decreasing, n, zp);
    z(2 * n - 1) = d;
    return;
  }
  const double trace = d + e;
  if (trace == 0.0) {
    z(2 * n - 1) = 0.0;
    return;
  }
  // Interleave into groups of four: q, its copy, e, its copy.
  for (Int k = 2 * n; k >= 2; k -= 2) {
    z(2 * k) = 0.0;
    z(2 * k - 1) = z(k);
    z(2 * k - 2) = 0.0;
    z(2 * k - 3) = z(k - 1);
  }
  Int i0 = 1, n0 = n;
  if (kReverse * z(4 * i0 - 3) < z(4 * n0 - 3)) {
    const Int ipn4 = 4 * (i0 + n0);
    for (Int i4 = 4 * i0; i4 <= 2 * (i0 + n0 - 1); i4 += 4) {
      std::swap(z(i4 - 3), z(ipn4 - i4 - 3));
      std::swap(z(i4 - 1), z(ipn4 - i4 - 5));
    }
  }

  // Initial split checks on ping, then on pong.
  for (Int pp = 0; pp <= 1; ++pp) {
    d = z(4 * n0 + pp - 3);
    for (Int i4 = 4 * (n0 - 1) + pp; i4 >= 4 * i0 + pp; i4 -= 4) {
      if (z(i4 - 1) <= t2 * d) {
        z(i4 - 1) = -0.0;
        d = z(i4 - 3);
      } else {
        d = (d / (d + z(i4 - 1))) * z(i4 - 3);
      }
    }
    d = z(4 * i0 + pp - 3);
    for (Int i4 = 4 * i0 + pp; i4 <= 4 * (n0 - 1) + pp; i4 += 4) {
      z(i4 - 2 * pp - 2) = d + z(i4 - 1);
      if (z(i4 - 1) <= t2 * d) {
        z(i4 - 1) = -0.0;
        z(i4 - 2 * pp - 2) = d;
        z(i4 - 2 * pp) = 0.0;
        d = z(i4 + 1);
      } else if (safmin * z(i4 + 1) < z(i4 - 2 * pp - 2) && safmin * z(i4 - 2 * pp - 2) < z(i4 + 1)) {
        const double temp = z(i4 + 1) / z(i4 - 2 * pp - 2);
        z(i4 - 2 * pp) = z(i4 - 1) * temp;
        d = d * temp;
      } else {
        z(i4 - 2 * pp) = z(i4 + 1) * (z(i4 - 1) / z(i4 - 2 * pp - 2));
        d = (d / z(i4 - 2 * pp - 2)) * z(i4 + 1);
      }
    }
    z(4 * n0 - pp - 2) = d;
    qmax = z(4 * i0 - pp - 2);
    for (Int i4 = 4 * i0 - pp + 2; i4 <= 4 * n0 - pp - 2; i4 += 4) qmax = std::max(qmax, z(i4));
  }

  DqdsState s;
  s.iter = 2;
  s.ndiv = 2 * (n0 - i0);
  bool finished = false;
  for (Int pass = 1; pass <= n + 1 && !finished; ++pass) {
    if (n0 < 1) {
      finished = true;
      break;
    }
    // The shift the block was split at, kept in its e entry.
    s.desig = 0.0;
    s.sigma = n0 == n ? 0.0 : -z(4 * n0 - 1);
    if (s.sigma < 0.0) {
      info = 1;
      return;
    }
    // The bottom unreduced block and its bounds.
    double emax = 0.0;
    double emin = n0 > i0 ? std::fabs(z(4 * n0 - 5)) : 0.0;
    double qmin = z(4 * n0 - 3);
    qmax = qmin;
    Int start = 1;
    for (Int i4 = 4 * n0; i4 >= 8; i4 -= 4) {
      if (z(i4 - 5) <= 0.0) {
        start = i4 / 4;
        break;
      }
      if (qmin >= 4.0 * emax) {
        qmin = std::min(qmin, z(i4 - 3));
        emax = std::max(emax, z(i4 - 5));
      }
      qmax = std::max(qmax, z(i4 - 7) + z(i4 - 5));
      emin = std::min(emin, z(i4 - 5));
    }
    i0 = start;
    z(4 * n0 - 1) = emin;
    s.dmin = -std::max(0.0, qmin - 2.0 * std::sqrt(qmin) * std::sqrt(emax));
    s.qmax = qmax;
    s.pp = 0;
    // A budget of 100 steps per row. Random blocks take fewer than 10 sweeps a row. A block whose
    // bottom holds a cluster of its largest values, coupled only just above the split bound,
    // takes far more, because every smaller value crosses the cluster about a row per step on its
    // way down to where it deflates: half the values in a cluster of width 1e-12 take 34 sweeps
    // a row at 300 rows, 42 at 1000 and 47 at 2000.
    const Int maxstep = 100 * (n0 - i0 + 1);
    bool block_done = false;
    for (Int step = 1; step <= maxstep; ++step) {
      if (i0 > n0) {
        block_done = true;
        break;
      }
      qel_lapack_dlasq3(i0, n0, zp, s);
      s.pp = 1 - s.pp;
      if (s.pp == 0 && n0 - i0 >= 3 && (z(4 * n0) <= t2 * s.qmax || z(4 * n0 - 1) <= t2 * s.sigma)) {
        Int split = i0 - 1;
        s.qmax = z(4 * i0 - 3);
        emin = z(4 * i0 - 1);
        double emin2 = z(4 * i0);
        for (Int i4 = 4 * i0; i4 <= 4 * (n0 - 3); i4 += 4) {
          if (z(i4) <= t2 * z(i4 - 3) || z(i4 - 1) <= t2 * s.sigma) {
            z(i4 - 1) = -s.sigma;
            split = i4 / 4;
            s.qmax = 0.0;
            emin = z(i4 + 3);
            emin2 = z(i4 + 4);
          } else {
            s.qmax = std::max(s.qmax, z(i4 + 1));
            emin = std::min(emin, z(i4 - 1));
            emin2 = std::min(emin2, z(i4));
          }
        }
        z(4 * n0 - 1) = emin;
        z(4 * n0) = emin2;
        i0 = split + 1;
      }
    }
    if (!block_done) {
      info = 2;
      return;
    }
  }
  if (!finished) {
    info = 3;
    return;
  }

  for (Int k = 2; k <= n; ++k) z(k) = z(4 * k - 3);
  sort_values(SortOrder::Decreasing, n, zp);
  e = 0.0;
  for (Int k = n; k >= 1; --k) e += z(k);
  z(2 * n + 1) = trace;
  z(2 * n + 2) = e;
  z(2 * n + 3) = static_cast<double>(s.iter);
  z(2 * n + 4) = static_cast<double>(s.ndiv) / static_cast<double>(n * n);
  z(2 * n + 5) = 100.0 * static_cast<double>(s.nfail) / static_cast<double>(s.iter);
}

void qel_lapack_dlasq1(Int n, double* dp, const double* ep, double* work, Int& info) {
  info = 0;
  if (n < 0) {
    info = -2;
    qel_serv_xerbla("DLASQ1", 2);
    return;
  }
  if (n == 0) return;
  const VectorView<double> d{dp};
  const VectorView<const double> e{ep};
  if (n == 1) {
    d(1) = std::fabs(d(1));
    return;
  }
  if (n == 2) {
    double ssmin, ssmax;
    qel_lapack_dlas2(d(1), e(1), d(2), ssmin, ssmax);
    d(1) = ssmax;
    d(2) = ssmin;
    return;
  }
  double amax = 0.0;
  for (Int i = 1; i <= n; ++i) d(i) = std::fabs(d(i));
  for (Int i = 1; i <= n - 1; ++i) amax = std::max(amax, std::fabs(e(i)));
  Int iinfo = 0;
  if (amax == 0.0) {
    sort_values(SortOrder::Decreasing, n, dp);
    return;
  }
  for (Int i = 1; i <= n; ++i) amax = std::max(amax, d(i));
  const double scale = std::sqrt(qel_lapack_dlamch('P') / qel_lapack_dlamch('S'));
  // The squares of the scaled entries, interleaved q1, e1, q2, ...
  const VectorView<double> w{work};
  qel_blas_xdcopy(n, dp, 1, w.at(1), 2);
  qel_blas_xdcopy(n - 1, ep, 1, w.at(2), 2);
  lascl<double>(MatrixKind::General, 0, 0, amax, scale, 2 * n - 1, 1, w.at(1), 2 * n - 1, iinfo);
  for (Int i = 1; i <= 2 * n - 1; ++i) w(i) = w(i) * w(i);
  w(2 * n) = 0.0;
  qel_lapack_dlasq2(n, work, info);
  if (info == 0) {
    for (Int i = 1; i <= n; ++i) d(i) = std::sqrt(w(i));
    lascl<double>(MatrixKind::General, 0, 0, scale, amax, n, 1, dp, n, iinfo);
  }
}

}  // namespace qel
