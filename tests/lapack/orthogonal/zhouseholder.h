// Oracles for the complex orthogonal factorizations: explicit unitary matrices built from the
// returned reflectors in long double, and the scaled residuals that compare against them.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "core/types.h"
#include "support/oracle.h"

namespace qel::test {

using LC = std::complex<long double>;
using CMatrix = std::vector<LC>;  // column-major, leading dimension = rows

inline LC lc(zcomplex z) { return {z.re, z.im}; }

/// Uniform values in the unit square around 0, real and imaginary parts.
inline std::vector<zcomplex> random_zmatrix(Int m, Int n, Int ld, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<zcomplex> a(static_cast<std::size_t>(std::max<Int>(1, ld * n)));
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) a[i + j * ld] = {u(gen), u(gen)};
  return a;
}

inline CMatrix zidentity(Int n) {
  CMatrix q(static_cast<std::size_t>(n * n));
  for (Int i = 0; i < n; ++i) q[i + i * n] = 1.0L;
  return q;
}

/// q := q * (I - tau v v^H) for the n x n q.
inline void times_zreflector(Int n, CMatrix& q, const std::vector<LC>& v, LC tau) {
  for (Int r = 0; r < n; ++r) {
    LC d = 0.0L;
    for (Int p = 0; p < n; ++p) d += q[r + p * n] * v[p];
    for (Int p = 0; p < n; ++p) q[r + p * n] -= tau * d * std::conj(v[p]);
  }
}

/// Where a factorization leaves reflector i (0-based) of order nq: QR columns (unit at i), QL
/// columns (unit at nq-k+i, vector above), LQ rows and RQ rows (conjugated vectors).
enum class Layout { QR, QL, LQ, RQ };

inline std::vector<LC> zreflector(Layout l, Int nq, Int k, Int i, const zcomplex* a, Int lda) {
  std::vector<LC> v(static_cast<std::size_t>(nq));
  const bool backward = l == Layout::QL || l == Layout::RQ;
  const bool rows = l == Layout::LQ || l == Layout::RQ;
  const Int unit = backward ? nq - k + i : i;
  for (Int p = 0; p < nq; ++p) {
    if (p == unit) {
      v[p] = 1.0L;
    } else if (backward ? p < unit : p > unit) {
      v[p] = rows ? std::conj(lc(a[i + p * lda])) : lc(a[p + i * lda]);
    }
  }
  return v;
}

/// The explicit Q (nq x nq): QR H(1)...H(k), QL H(k)...H(1), LQ H(k)^H...H(1)^H, RQ
/// H(1)^H...H(k)^H.
inline CMatrix explicit_q(Layout l, Int nq, Int k, const zcomplex* a, Int lda, const zcomplex* tau) {
  CMatrix q = zidentity(nq);
  const bool rows = l == Layout::LQ || l == Layout::RQ;
  const bool increasing = l == Layout::QR || l == Layout::RQ;
  for (Int s = 0; s < k; ++s) {
    const Int i = increasing ? s : k - 1 - s;
    const LC t = rows ? std::conj(lc(tau[i])) : lc(tau[i]);
    times_zreflector(nq, q, zreflector(l, nq, k, i, a, lda), t);
  }
  return q;
}

/// c (m x n) := a (m x p) * b (p x n), either operand conjugate-transposed on request.
inline CMatrix zmul(Int m, Int n, Int p, const CMatrix& a, bool ha, const CMatrix& b, bool hb) {
  CMatrix c(static_cast<std::size_t>(m * n));
  for (Int j = 0; j < n; ++j)
    for (Int q = 0; q < p; ++q) {
      const LC bv = hb ? std::conj(b[j + q * n]) : b[q + j * p];
      for (Int i = 0; i < m; ++i) c[i + j * m] += (ha ? std::conj(a[q + i * p]) : a[i + q * m]) * bv;
    }
  return c;
}

/// The m x n window of a double complex matrix as a long double one.
inline CMatrix widen(Int m, Int n, const zcomplex* a, Int lda) {
  CMatrix w(static_cast<std::size_t>(m * n));
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) w[i + j * m] = lc(a[i + j * lda]);
  return w;
}

inline long double znorm(const CMatrix& a) {
  long double s = 0.0L;
  for (const LC& x : a) s += std::norm(x);
  return std::sqrt(s);
}

/// ||a - b|| / (scale_n * eps * ||ref||), with ||ref|| = 1 when it is 0.
inline double zrel(const CMatrix& a, const CMatrix& b, Int scale_n, const CMatrix& ref) {
  long double s = 0.0L;
  for (std::size_t i = 0; i < a.size(); ++i) s += std::norm(a[i] - b[i]);
  long double r = znorm(ref);
  if (r == 0.0L) r = 1.0L;
  return static_cast<double>(std::sqrt(s) / (std::max<Int>(1, scale_n) * eps * r));
}

/// ||I - Q^H Q|| / (n eps) for the nq x nq long double q.
inline double zunitarity(Int nq, const CMatrix& q) {
  const CMatrix p = zmul(nq, nq, nq, q, true, q, false);
  return zrel(p, zidentity(nq), nq, zidentity(1));
}

/// ||I - Q^H Q|| / (n eps) for the m x n q with orthonormal columns (rows when `rows`).
inline double zorthonormal(Int m, Int n, const zcomplex* q, Int ldq, bool rows) {
  const CMatrix w = widen(m, n, q, ldq);
  const Int r = rows ? m : n, len = rows ? n : m;
  CMatrix p(static_cast<std::size_t>(r * r));
  for (Int a = 0; a < r; ++a)
    for (Int b = 0; b < r; ++b) {
      LC d = 0.0L;
      for (Int t = 0; t < len; ++t) {
        const LC x = rows ? w[a + t * m] : w[t + a * m];
        const LC y = rows ? w[b + t * m] : w[t + b * m];
        d += rows ? x * std::conj(y) : std::conj(x) * y;
      }
      p[a + b * r] = d;
    }
  return zrel(p, zidentity(r), r, zidentity(1));
}

/// The m x n window of f with only the entries for which keep(i, j) holds, the rest zero.
template <class Keep>
CMatrix trapezoid(Int m, Int n, const zcomplex* f, Int ldf, Keep keep) {
  CMatrix r(static_cast<std::size_t>(m * n));
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i)
      if (keep(i, j)) r[i + j * m] = lc(f[i + j * ldf]);
  return r;
}

/// x (nq x cols) := Q x, or Q^H x when `adjoint`, with Q as `explicit_q` builds it, one reflector
/// at a time.
inline void apply_q(Layout l, Int nq, Int k, const zcomplex* a, Int lda, const zcomplex* tau, bool adjoint,
                    CMatrix& x, Int cols) {
  const bool rows = l == Layout::LQ || l == Layout::RQ;
  // Q is a product of factors F(s), s = 0..k-1 in the order of `explicit_q`: Q x applies the last first.
  const bool increasing = l == Layout::QR || l == Layout::RQ;
  for (Int step = 0; step < k; ++step) {
    const Int s_ = adjoint ? step : k - 1 - step;
    const Int i = increasing ? s_ : k - 1 - s_;
    LC t = rows ? std::conj(lc(tau[i])) : lc(tau[i]);
    if (adjoint) t = std::conj(t);
    const auto v = zreflector(l, nq, k, i, a, lda);
    for (Int j = 0; j < cols; ++j) {
      LC d = 0.0L;
      for (Int p = 0; p < nq; ++p) d += std::conj(v[p]) * x[p + j * nq];
      for (Int p = 0; p < nq; ++p) x[p + j * nq] -= t * v[p] * d;
    }
  }
}

/// Residuals of a factorization result f of a0 (m x n): ||A - Q R|| (QR), ||A - L Q|| (LQ),
/// ||A - R Q|| (RQ) over n eps ||A||, Q applied from the reflectors.
inline double zfactor_residual(Layout l, Int m, Int n, const std::vector<zcomplex>& a0, const zcomplex* f,
                               Int ldf, const zcomplex* tau) {
  const Int k = std::min(m, n);
  const CMatrix a = widen(m, n, a0.data(), ldf);
  CMatrix prod;
  if (l == Layout::QR) {
    prod = trapezoid(m, n, f, ldf, [](Int i, Int j) { return i <= j; });
    apply_q(l, m, k, f, ldf, tau, false, prod, n);
  } else {
    // R Q = (Q^H R^H)^H. The RQ reflector i lies in row m-k+i.
    const CMatrix r = l == Layout::LQ ? trapezoid(m, n, f, ldf, [](Int i, Int j) { return j <= i; })
                                      : trapezoid(m, n, f, ldf, [&](Int i, Int j) { return j - i >= n - m; });
    CMatrix rh(static_cast<std::size_t>(n * m));
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) rh[j + i * n] = std::conj(r[i + j * m]);
    apply_q(l, n, k, l == Layout::RQ ? f + (m - k) : f, ldf, tau, true, rh, m);
    prod.resize(static_cast<std::size_t>(m * n));
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) prod[i + j * m] = std::conj(rh[j + i * n]);
  }
  return zrel(a, prod, std::max(m, n), a);
}

}  // namespace qel::test
