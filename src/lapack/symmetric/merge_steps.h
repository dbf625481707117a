// The steps that the merge with full eigenvectors and the logged merge share: the pass that
// deflates negligible weights and close pairs of poles, and the weights of the secular solution
// recomputed from its roots, so that the new eigenvectors come out orthogonal.
//
// Arrays with capital names are 1-based views (D(j) = D[j] is d(j)); the others count from 0.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "blas/dispatch/level1.h"
#include "core/types.h"
#include "lapack/base/norms.h"
#include "lapack/base/sort.h"
#include "lapack/symmetric/divide.h"

namespace qel::dc {

/// 1/sqrt(2) as double arithmetic computes it, one unit below the nearest double.
inline constexpr double inv_sqrt2 = std::bit_cast<double>(std::uint64_t{0x3FE6A09E667F3BCC});

/// The deflation pass over the n poles D(pole(1..n)), taken in ascending order of the poles, with
/// their weights Z. A pole whose weight is negligible (rho*|z| <= tol) is deflated: dropped(p)
/// is told and p goes to the end of IP at k2 - 1. Of two neighbouring kept poles p and q, a plane
/// rotation that moves the whole weight to q deflates p when its off-diagonal effect
/// |(D(q) - D(p))*c*s| is at most tol: rotated(p, q, c, s) applies it to what the caller keeps,
/// the two poles take their rotated values and p is sorted into the deflated tail of IP. Every
/// other pole is passed to kept(p) in order.
///
/// The deflated tail IP(k2..n) is non-increasing in D only up to rounding. The rotated value
/// D(p)*c^2 + D(q)*s^2 can round a unit or two above both old values, and a pole that is deflated
/// afterwards for its negligible weight goes to the front of the tail without a comparison,
/// though it may hold the old, smaller value of the same cluster. The index merges that read the
/// tail backwards then list d ascending only to within a few units, and the divide-and-conquer
/// driver sorts an unsplit result that it finds out of order.
template <class Pole, class Dropped, class Rotated, class Kept>
void deflate_poles(Int n, double rho, double tol, double* D, double* Z, Int* IP, Int& k2, Pole&& pole,
                   Dropped&& dropped, Rotated&& rotated, Kept&& kept) {
  const auto small = [&](Int p) { return rho * std::fabs(Z[p]) <= tol; };
  const auto drop = [&](Int p) {
    --k2;
    dropped(p);
    IP[k2] = p;
  };
  Int j = 1;
  Int pj = 0;
  for (; j <= n; ++j) {
    const Int nj = pole(j);
    if (small(nj)) {
      drop(nj);
    } else {
      pj = nj;
      break;
    }
  }
  for (++j; j <= n; ++j) {
    const Int nj = pole(j);
    if (small(nj)) {
      drop(nj);
      continue;
    }
    double s = Z[pj], c = Z[nj];
    const double tau = qel_lapack_dlapy2(c, s);
    const double t = D[nj] - D[pj];
    c /= tau;
    s = -s / tau;
    if (std::fabs(t * c * s) <= tol) {
      Z[nj] = tau;
      Z[pj] = 0.0;
      rotated(pj, nj, c, s);
      const double tt = D[pj] * (c * c) + D[nj] * (s * s);
      D[nj] = D[pj] * (s * s) + D[nj] * (c * c);
      D[pj] = tt;
      --k2;
      Int i = 1;
      while (k2 + i <= n && D[pj] < D[IP[k2 + i]]) {
        IP[k2 + i - 1] = IP[k2 + i];
        ++i;
      }
      IP[k2 + i - 1] = pj;
    } else {
      kept(pj);
    }
    pj = nj;
  }
  if (pj != 0) kept(pj);
}

/// The roots kstart..kstop of the secular equation with the k poles dlamda and weights w: root j
/// into d(j), the differences dlamda(i) - root(j) into column j of q. The first `count` poles are
/// first passed through dlamda(i) + dlamda(i) - dlamda(i), a sum the compiler cannot fold, as the
/// root finder expects. Stops at the first root that fails (info > 0).
inline void secular_roots(Int k, Int count, Int kstart, Int kstop, double* dlamda, const double* w, double* q,
                          Int ldq, double rho, double* d, Int& info) {
  for (Int i = 0; i < count; ++i) dlamda[i] = qel_lapack_dlamc3(dlamda[i], dlamda[i]) - dlamda[i];
  for (Int j = kstart; j <= kstop; ++j) {
    qel_lapack_dlaed4(k, j, dlamda, w, q + (j - 1) * ldq, rho, d[j - 1], info);
    if (info != 0) return;
  }
}

/// The weights of the secular solution from its k > 2 roots: with q(i, j) = dlamda(i) - root(j)
/// (the output of the root finder, column j for root j), w(i) := sign(w(i)) * sqrt(-prod), the
/// product over j of q(i, j) / (dlamda(i) - dlamda(j)) for j != i and q(i, i). s receives the old
/// weights, whose signs the new ones take.
inline void secular_weights(Int k, const double* dlamda, const double* q, Int ldq, double* w, double* s) {
  const auto Q = [&](Int i, Int j) { return q[(i - 1) + (j - 1) * ldq]; };
  qel_blas_xdcopy(k, w, 1, s, 1);
  qel_blas_xdcopy(k, q, ldq + 1, w, 1);
  for (Int j = 1; j <= k; ++j) {
    for (Int i = 1; i <= j - 1; ++i) w[i - 1] *= Q(i, j) / (dlamda[i - 1] - dlamda[j - 1]);
    for (Int i = j + 1; i <= k; ++i) w[i - 1] *= Q(i, j) / (dlamda[i - 1] - dlamda[j - 1]);
  }
  for (Int i = 0; i < k; ++i) {
    const double r = std::sqrt(-w[i]);
    w[i] = s[i] >= 0.0 ? r : -std::fabs(r);
  }
}

}  // namespace qel::dc
