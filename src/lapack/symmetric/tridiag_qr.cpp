// The 2 x 2 eigenproblems, the shifted QL and QR sweeps and the root-free solver.
#include <cmath>

#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/scale.h"
#include "lapack/base/sort.h"
#include "lapack/symmetric/norms.h"
#include "lapack/symmetric/tridiag_qr.h"
#include "service/error.h"

namespace qel {

namespace {

// Used where |a - c| equals |2b|, so that the root is |2b| * sqrt(2) without a division.
constexpr double sqrt2 = 1.4142135623730951;

/// The quantities that both 2 x 2 solvers share.
struct Pair2 {
  // rt is sqrt(df^2 + tb^2), the distance between the eigenvalues; acmx and acmn are the diagonal
  // entries of larger and smaller magnitude.
  double sm, df, adf, tb, ab, acmx, acmn, rt, rt1, rt2;
};

// For a = 2, b = 2, c = 5: sm = 7, adf = 3, ab = 4, so rt = 4 * sqrt(1 + 9/16) = 5, rt1 = 6 and
// rt2 = (5/6)*2 - (2/6)*2 = 1.
Pair2 solve2(double a, double b, double c) {
  Pair2 p{};
  p.sm = a + c;
  p.df = a - c;
  p.adf = std::fabs(p.df);
  p.tb = b + b;
  p.ab = std::fabs(p.tb);
  if (std::fabs(a) > std::fabs(c)) {
    p.acmx = a;
    p.acmn = c;
  } else {
    p.acmx = c;
    p.acmn = a;
  }
  // Dividing by the larger term keeps q below 1, so its square cannot overflow. The equal case
  // also takes adf = ab = 0, which would otherwise give 0/0.
  if (p.adf > p.ab) {
    const double q = p.ab / p.adf;
    p.rt = p.adf * std::sqrt(1.0 + q * q);
  } else if (p.adf < p.ab) {
    const double q = p.adf / p.ab;
    p.rt = p.ab * std::sqrt(1.0 + q * q);
  } else {
    p.rt = p.ab * sqrt2;
  }
  if (p.sm < 0.0) {
    p.rt1 = 0.5 * (p.sm - p.rt);
    // rt2 comes from the determinant divided by rt1, because subtracting rt from a sum of like
    // size would cancel. Dividing before multiplying keeps the products in range.
    p.rt2 = (p.acmx / p.rt1) * p.acmn - (b / p.rt1) * b;
  } else if (p.sm > 0.0) {
    p.rt1 = 0.5 * (p.sm + p.rt);
    p.rt2 = (p.acmx / p.rt1) * p.acmn - (b / p.rt1) * b;
  } else {
    // With a zero sum the eigenvalues are +rt/2 and -rt/2; this branch also handles the zero
    // matrix without dividing by rt1.
    p.rt1 = 0.5 * p.rt;
    p.rt2 = -0.5 * p.rt;
  }
  return p;
}

/// The rotation of the sweeps: c*f + s*g = r, -s*f + c*g = 0, at most two scalings each way.
struct Rotator {
  double safmn2, safmx2;
  void operator()(double f, double g, double& c, double& s, double& r) const {
    // Tested before f, so f = g = 0 yields the identity rotation instead of 0/0.
    if (g == 0.0) {
      c = 1.0;
      s = 0.0;
      r = f;
      return;
    }
    if (f == 0.0) {
      c = 0.0;
      s = 1.0;
      r = g;
      return;
    }
    double f1 = f, g1 = g;
    int count = 0;
    // Scaling up needs both values small, scaling down only one large. count keeps the number and
    // direction of scalings, so that r alone can be scaled back; c and s are ratios and need no
    // correction.
    if (std::fabs(f) < safmn2 && std::fabs(g) < safmn2) {
      f1 *= safmx2;
      g1 *= safmx2;
      count = 1;
      if (std::fabs(f1) < safmn2 && std::fabs(g1) < safmn2) {
        f1 *= safmx2;
        g1 *= safmx2;
        count = 2;
      }
    } else if (std::fabs(f) > safmx2 || std::fabs(g) > safmx2) {
      f1 *= safmn2;
      g1 *= safmn2;
      count = -1;
      if (std::fabs(f1) > safmx2 || std::fabs(g1) > safmx2) {
        f1 *= safmn2;
        g1 *= safmn2;
        count = -2;
      }
    }
    r = std::sqrt(f1 * f1 + g1 * g1);
    // r turns negative only when f dominates, which makes c positive there: f = -4, g = 3 gives r
    // = -5, c = 0.8, s = -0.6.
    if (std::fabs(f1) > std::fabs(g1) && f1 < 0.0) r = -r;
    c = f1 / r;
    s = g1 / r;
    for (int i = 0; i < count; ++i) r *= safmn2;
    for (int i = 0; i < -count; ++i) r *= safmx2;
  }
};

Rotator rotator() { return {qel_lapack_dlamch('F'), qel_lapack_dlamch('X')}; }

/// sign(a, b): |a| with the sign of b, a negative zero counting as positive.
inline double sign_of(double a, double b) { return b >= 0.0 || b != b ? std::fabs(a) : -std::fabs(a); }

}  // namespace

void qel_lapack_dlae2(double a, double b, double c, double& rt1, double& rt2) {
  const Pair2 p = solve2(a, b, c);
  rt1 = p.rt1;
  rt2 = p.rt2;
}

void qel_lapack_dlaev2(double a, double b, double c, double& rt1, double& rt2, double& cs1, double& sn1) {
  const Pair2 p = solve2(a, b, c);
  rt1 = p.rt1;
  rt2 = p.rt2;
  const int sgn1 = p.sm < 0.0 ? -1 : 1;
  double cs;
  int sgn2;
  // rt is added with the sign of df, so cs never suffers cancellation; sgn2 remembers which sign
  // was taken.
  if (p.df >= 0.0) {
    cs = p.df + p.rt;
    sgn2 = 1;
  } else {
    cs = p.df - p.rt;
    sgn2 = -1;
  }
  if (std::fabs(cs) > p.ab) {
    const double ct = -p.tb / cs;
    sn1 = 1.0 / std::sqrt(1.0 + ct * ct);
    cs1 = ct * sn1;
  } else if (p.ab == 0.0) {
    // Reached only when b and a - c are both zero: the matrix is a multiple of the identity and
    // any unit vector serves.
    cs1 = 1.0;
    sn1 = 0.0;
  } else {
    const double tn = -cs / p.tb;
    cs1 = 1.0 / std::sqrt(1.0 + tn * tn);
    sn1 = tn * cs1;
  }
  // Equal signs mean the vector found belongs to rt2, so it is turned by 90 degrees. For a = 2, b
  // = 2, c = 5 the signs differ and (0.447, 0.894) stays, the vector of rt1 = 6.
  if (sgn1 == sgn2) {
    const double tn = cs1;
    cs1 = -sn1;
    sn1 = tn;
  }
}

void qel_lapack_dsteqr_qlsweep(Int icompz, Int cnt, double* d, double* e, double* cs, Int ldcs) {
  const Rotator rot = rotator();
  // 0-based within the block: rows 0..cnt.
  const Int mm = cnt;
  double p = d[0];
  // Needs cnt >= 1 and e[0] nonzero. The shift is the eigenvalue of the leading 2 x 2 block nearer
  // d[0]: for d = 1, 4 and e = 2, g = 0.75, r = 1.25 and the shift is 1 - 2/2 = 0.
  double g = (d[1] - p) / (2.0 * e[0]);
  double r = qel_lapack_dlapy2(g, 1.0);
  g = g >= 0.0 ? (d[mm] - p) + e[0] / (g + r) : (d[mm] - p) + e[0] / (g - r);
  double s = 1.0, c = 1.0;
  p = 0.0;
  for (Int i = mm - 1; i >= 0; --i) {
    const double f = s * e[i], b = c * e[i];
    rot(g, f, c, s, r);
    // The first rotation has no entry to store: e[mm] lies outside the block.
    if (i < mm - 1) e[i + 1] = r;
    g = d[i + 1] - p;
    r = (d[i] - g) * s + (c + c) * b;
    p = s * r;
    d[i + 1] = g + p;
    g = c * r - b;
    if (icompz > 0) {
      cs[i] = c;
      cs[ldcs + i] = -s;
    }
  }
  // The loop leaves the last correction p and the last coupling g pending; row 0 takes them here.
  d[0] -= p;
  e[0] = g;
}

void qel_lapack_dsteqr_qrsweep(Int icompz, Int cnt, double* d, double* e, double* cs, Int ldcs) {
  const Rotator rot = rotator();
  // 0-based within the block: rows 0..cnt, l = cnt.
  const Int l = cnt;
  double p = d[l];
  // Mirror of the QL sweep: the shift comes from the trailing pair, and the rotations run from row
  // 0 down to row l.
  double g = (d[l - 1] - p) / (2.0 * e[l - 1]);
  double r = qel_lapack_dlapy2(g, 1.0);
  g = g >= 0.0 ? (d[0] - p) + e[l - 1] / (g + r) : (d[0] - p) + e[l - 1] / (g - r);
  double s = 1.0, c = 1.0;
  p = 0.0;
  for (Int i = 0; i <= l - 1; ++i) {
    const double f = s * e[i], b = c * e[i];
    rot(g, f, c, s, r);
    if (i > 0) e[i - 1] = r;
    g = d[i] - p;
    r = (d[i + 1] - g) * s + (c + c) * b;
    p = s * r;
    d[i] = g + p;
    g = c * r - b;
    if (icompz > 0) {
      cs[i] = c;
      cs[ldcs + i] = s;
    }
  }
  d[l] -= p;
  e[l - 1] = g;
}

void qel_lapack_dsterf(Int n, double* d, double* e, Int& info) {
  if (n < 0) {
    info = -1;
    qel_serv_xerbla("DSTERF", 1);
    return;
  }
  info = 0;
  if (n <= 1) return;
  // 1-based views.
  double* const D = d - 1;
  double* const E = e - 1;
  const double eps = qel_lapack_dlamch('E'), eps2 = eps * eps, safmin = qel_lapack_dlamch('S');
  const double safmax = 1.0 / safmin, ssfmax = std::sqrt(safmax) / 3.0, ssfmin = std::sqrt(safmin) / eps2;
  // One budget of sweeps for the whole matrix, not for each block.
  const Int nmaxit = n * 30;
  Int jtot = 0, l1 = 1;
  while (l1 <= n) {
    if (l1 > 1) E[l1 - 1] = 0.0;
    Int m = l1;
    for (; m <= n - 1; ++m) {
      // Two separate square roots avoid overflow or underflow in the product of the diagonal
      // entries.
      if (std::fabs(E[m]) <= (std::sqrt(std::fabs(D[m])) * std::sqrt(std::fabs(D[m + 1]))) * eps) {
        E[m] = 0.0;
        break;
      }
    }
    Int l = l1;
    // l and lend move or swap during the iteration; the saved bounds are what the final rescaling
    // uses.
    const Int lsv = l;
    Int lend = m;
    const Int lendsv = lend;
    l1 = m + 1;
    if (lend == l) continue;
    const double anorm = qel_lapack_dlanst(Norm::Inf, lend - l + 1, &D[l], &E[l]);
    int iscale = 0;
    // The block is brought into a range where its entries can be squared.
    if (anorm > ssfmax) {
      iscale = 1;
      lascl<double>(MatrixKind::General, 0, 0, anorm, ssfmax, lend - l + 1, 1, &D[l], n, info);
      lascl<double>(MatrixKind::General, 0, 0, anorm, ssfmax, lend - l, 1, &E[l], n, info);
    } else if (anorm < ssfmin) {
      iscale = 2;
      lascl<double>(MatrixKind::General, 0, 0, anorm, ssfmin, lend - l + 1, 1, &D[l], n, info);
      lascl<double>(MatrixKind::General, 0, 0, anorm, ssfmin, lend - l, 1, &E[l], n, info);
    }
    // From here E holds squares within the block, so the 2 x 2 solver and the shift take square
    // roots, and the tests below compare against eps2. Only D is scaled back afterwards.
    for (Int i = l; i <= lend - 1; ++i) E[i] *= E[i];
    // Iteration starts from the end with the smaller diagonal magnitude; swapping the ends makes
    // lend < l, which selects QR.
    if (std::fabs(D[lend]) < std::fabs(D[l])) {
      lend = lsv;
      l = lendsv;
    }
    if (lend >= l) {
      // QL: eigenvalues split off at the top.
      while (l <= lend) {
        Int mm = l;
        for (; mm <= lend - 1; ++mm) {
          if (std::fabs(E[mm]) <= eps2 * std::fabs(D[mm] * D[mm + 1])) break;
        }
        if (mm < lend) E[mm] = 0.0;
        double p = D[l];
        if (mm == l) {
          D[l] = p;
          ++l;
          continue;
        }
        if (mm == l + 1) {
          double rt1, rt2;
          qel_lapack_dlae2(D[l], std::sqrt(E[l]), D[l + 1], rt1, rt2);
          D[l] = rt1;
          D[l + 1] = rt2;
          E[l] = 0.0;
          l += 2;
          continue;
        }
        // Leaves only this block's loop; rescaling and the failure count still follow.
        if (jtot == nmaxit) break;
        ++jtot;
        const double rte = std::sqrt(E[l]);
        double sigma = (D[l + 1] - p) / (rte + rte);
        const double r0 = qel_lapack_dlapy2(sigma, 1.0);
        sigma = p - (rte / (sigma + sign_of(r0, sigma)));
        // c and s are the squared cosine and sine, so c + s = 1 and no rotation needs a square
        // root.
        double c = 1.0, s = 0.0, gamma = D[mm] - sigma;
        p = gamma * gamma;
        for (Int i = mm - 1; i >= l; --i) {
          const double bb = E[i], r = p + bb;
          if (i != mm - 1) E[i + 1] = s * r;
          const double oldc = c;
          c = p / r;
          s = bb / r;
          const double oldgam = gamma, alpha = D[i];
          gamma = c * (alpha - sigma) - s * oldgam;
          D[i + 1] = (oldgam - gamma) + alpha;
          // When c is zero gamma^2 / c is undefined, and the previous c times bb replaces it.
          p = c != 0.0 ? (gamma * gamma) / c : oldc * bb;
        }
        E[l] = s * p;
        D[l] = sigma + gamma;
      }
    } else {
      // QR: eigenvalues split off at the bottom.
      while (l >= lend) {
        Int mm = l;
        // Searches upwards, so the coupling between rows mm and mm - 1 is E[mm - 1].
        for (; mm >= lend + 1; --mm) {
          if (std::fabs(E[mm - 1]) <= eps2 * std::fabs(D[mm] * D[mm - 1])) break;
        }
        if (mm > lend) E[mm - 1] = 0.0;
        double p = D[l];
        if (mm == l) {
          D[l] = p;
          --l;
          continue;
        }
        if (mm == l - 1) {
          double rt1, rt2;
          qel_lapack_dlae2(D[l], std::sqrt(E[l - 1]), D[l - 1], rt1, rt2);
          D[l] = rt1;
          D[l - 1] = rt2;
          E[l - 1] = 0.0;
          l -= 2;
          continue;
        }
        if (jtot == nmaxit) break;
        ++jtot;
        const double rte = std::sqrt(E[l - 1]);
        double sigma = (D[l - 1] - p) / (rte + rte);
        const double r0 = qel_lapack_dlapy2(sigma, 1.0);
        sigma = p - (rte / (sigma + sign_of(r0, sigma)));
        double c = 1.0, s = 0.0, gamma = D[mm] - sigma;
        p = gamma * gamma;
        for (Int i = mm; i <= l - 1; ++i) {
          const double bb = E[i], r = p + bb;
          if (i != mm) E[i - 1] = s * r;
          const double oldc = c;
          c = p / r;
          s = bb / r;
          const double oldgam = gamma, alpha = D[i + 1];
          gamma = c * (alpha - sigma) - s * oldgam;
          D[i] = (oldgam - gamma) + alpha;
          p = c != 0.0 ? (gamma * gamma) / c : oldc * bb;
        }
        E[l - 1] = s * p;
        D[l] = sigma + gamma;
      }
    }
    if (iscale == 1)
      lascl<double>(MatrixKind::General, 0, 0, ssfmax, anorm, lendsv - lsv + 1, 1, &D[lsv], n, info);
    if (iscale == 2)
      lascl<double>(MatrixKind::General, 0, 0, ssfmin, anorm, lendsv - lsv + 1, 1, &D[lsv], n, info);
    if (jtot >= nmaxit) {
      // The limit may have been reached by the sweep that finished the matrix: only a nonzero
      // off-diagonal entry left means failure.
      for (Int i = 1; i <= n - 1; ++i)
        if (E[i] != 0.0) ++info;
      // The count spans the whole matrix, and a return here leaves d unsorted.
      if (info != 0) return;
    }
  }
  // Blocks deliver their eigenvalues in no common order, so sorting waits until the last one is
  // done.
  sort_values(SortOrder::Increasing, n, d);
}

}  // namespace qel
