// Oracles for the generalized SVD: pairs of prescribed rank, and the scaled residual of a
// two-sided product U^H*X*Q against its claimed value, summed in long double.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/types.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/generalized/ggsvp.h"
#include "pair.h"
#include "support/oracle.h"

namespace qel::test {

/// An r x c matrix of rank min(r, c, rank) as a product of random factors (leading dimension r).
template <Scalar T>
std::vector<T> matrix_of_rank(Int r, Int c, Int rank, unsigned seed) {
  if (rank >= std::min(r, c)) return random_matrix<T>(r, c, seed);
  const std::vector<T> g = random_matrix<T>(r, rank, seed), h = random_matrix<T>(rank, c, seed + 101);
  std::vector<T> x(static_cast<std::size_t>(r * c));
  for (Int j = 0; j < c; ++j)
    for (Int i = 0; i < r; ++i) {
      T s{};
      for (Int t = 0; t < rank; ++t) s += g[i + t * r] * h[t + j * rank];
      x[i + j * r] = s;
    }
  return x;
}

/// ||U^H*X*Q - Y||_F / (max(r, c) eps max(||X||_F, tiny)) for the r x c X (leading dimension r),
/// Y (ldy), the r x r U (ldu) and the c x c Q (ldq).
template <Scalar T>
double two_sided_residual(Int r, Int c, const T* u, Int ldu, const std::vector<T>& x, const T* q, Int ldq,
                          const T* y, Int ldy) {
  if (r == 0 || c == 0) return 0.0;
  // X*Q first, then U^H on the left.
  std::vector<Wide<T>> xq(static_cast<std::size_t>(r * c));
  for (Int j = 0; j < c; ++j)
    for (Int i = 0; i < r; ++i) {
      Wide<T> s{};
      for (Int t = 0; t < c; ++t) s = s + widen(x[i + t * r]) * widen(q[t + j * ldq]);
      xq[i + j * r] = s;
    }
  long double d = 0.0L;
  for (Int j = 0; j < c; ++j)
    for (Int i = 0; i < r; ++i) {
      long double sre = 0.0L, sim = 0.0L;
      for (Int t = 0; t < r; ++t) {
        const Wide<T> a = widen(u[t + i * ldu]), b = xq[t + j * r];  // conj(U(t, i)) * (XQ)(t, j)
        sre += wre(a) * wre(b) + wim(a) * wim(b);
        sim += wre(a) * wim(b) - wim(a) * wre(b);
      }
      const Wide<T> w = widen(y[i + j * ldy]);
      const long double dr = sre - wre(w), di = sim - wim(w);
      d += dr * dr + di * di;
    }
  const long double norm = std::max<long double>(frobenius(r, c, x.data(), r), 1e-300L);
  return static_cast<double>(std::sqrt(d) / (static_cast<long double>(std::max(r, c)) * eps * norm));
}

/// ||I - Q^H Q||_F / (n eps) for the n x n Q with leading dimension ldq.
template <Scalar T>
double orthogonality(Int n, const T* q, Int ldq) {
  if (n == 0) return 0.0;
  std::vector<T> c(static_cast<std::size_t>(n * n));
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) c[i + j * n] = q[i + j * ldq];
  return orthogonality_residual(n, c.data());
}

/// The claimed products of a generalized SVD, D1*[0 R] (m x n) and D2*[0 R] (p x n), assembled
/// from the routine's outputs: R from A(1:min(m, k+l), n-k-l+1:n) and, beyond row m, from
/// B(m-k+1:l, n+m-k-l+1:n); D1(i, i) = alpha(i), D2(i, k+i) = beta(k+i).
template <Scalar T>
void gsvd_products(Int m, Int p, Int n, Int k, Int l, const T* a, Int lda, const T* b, Int ldb,
                   const double* alpha, const double* beta, std::vector<T>& d1r, std::vector<T>& d2r) {
  const Int c0 = n - k - l;
  const auto r = [&](Int i, Int j) -> T {  // R(i, j), 1-based
    if (i > j) return T{};
    return i <= m ? a[(i - 1) + (c0 + j - 1) * lda] : b[(i - k - 1) + (c0 + j - 1) * ldb];
  };
  d1r.assign(static_cast<std::size_t>(std::max<Int>(1, m) * n), T{});
  d2r.assign(static_cast<std::size_t>(std::max<Int>(1, p) * n), T{});
  for (Int j = c0 + 1; j <= n; ++j) {
    for (Int i = 1; i <= std::min(m, k + l); ++i) d1r[(i - 1) + (j - 1) * m] = alpha[i - 1] * r(i, j - c0);
    for (Int i = 1; i <= l; ++i) d2r[(i - 1) + (j - 1) * p] = beta[k + i - 1] * r(k + i, j - c0);
  }
}

/// A pair for the preprocessing: its sizes, the ranks of A and B, and the ranks expected.
struct Shape {
  Int m, p, n, rank_a, rank_b;
  Int k, l;          // the expected ranks
  bool shared_rows;  // A's rows lie in B's row space
};

template <Scalar T>
struct Preprocessed {
  Int m, p, n, k = -1, l = -1, info = -9;
  std::vector<T> a0, b0, a, b, u, v, q;
  double tola = 0, tolb = 0;
};

template <Scalar T>
Preprocessed<T> preprocess(const Shape& s, unsigned seed, double tolb_factor = 1.0) {
  Preprocessed<T> r;
  r.m = s.m;
  r.p = s.p;
  r.n = s.n;
  r.b0 = matrix_of_rank<T>(s.p, s.n, s.rank_b, seed);
  if (s.shared_rows) {
    // A = G*B: every row of A in B's row space.
    const std::vector<T> g = random_matrix<T>(s.m, s.p, seed + 7);
    r.a0.assign(static_cast<std::size_t>(s.m * s.n), T{});
    for (Int j = 0; j < s.n; ++j)
      for (Int i = 0; i < s.m; ++i)
        for (Int t = 0; t < s.p; ++t) r.a0[i + j * s.m] += g[i + t * s.m] * r.b0[t + j * s.p];
  } else {
    r.a0 = matrix_of_rank<T>(s.m, s.n, s.rank_a, seed + 3);
  }
  r.a = r.a0;
  r.b = r.b0;
  const Int lda = std::max<Int>(1, s.m), ldb = std::max<Int>(1, s.p), ldq = std::max<Int>(1, s.n);
  r.a.resize(static_cast<std::size_t>(lda * std::max<Int>(1, s.n)));
  r.b.resize(static_cast<std::size_t>(ldb * std::max<Int>(1, s.n)));
  r.u.assign(static_cast<std::size_t>(lda * lda), T{});
  r.v.assign(static_cast<std::size_t>(ldb * ldb), T{});
  r.q.assign(static_cast<std::size_t>(ldq * ldq), T{});
  const double ulp = qel_lapack_dlamch('P'), unfl = qel_lapack_dlamch('S');
  r.tola = static_cast<double>(std::max(s.m, s.n)) *
           std::max(lange<T>(Norm::One, s.m, s.n, r.a.data(), lda, nullptr), unfl) * ulp;
  r.tolb = tolb_factor * static_cast<double>(std::max(s.p, s.n)) *
           std::max(lange<T>(Norm::One, s.p, s.n, r.b.data(), ldb, nullptr), unfl) * ulp;
  std::vector<Int> iwork(static_cast<std::size_t>(std::max<Int>(1, s.n)));
  std::vector<double> rwork(static_cast<std::size_t>(2 * std::max<Int>(1, s.n)));
  std::vector<T> tau(iwork.size()), work(static_cast<std::size_t>(std::max({3 * s.n, s.m, s.p, Int{1}})));
  if constexpr (is_complex<T>)
    qel_lapack_zggsvp('U', 'V', 'Q', s.m, s.p, s.n, r.a.data(), lda, r.b.data(), ldb, r.tola, r.tolb, r.k,
                      r.l, r.u.data(), lda, r.v.data(), ldb, r.q.data(), ldq, iwork.data(), rwork.data(),
                      tau.data(), work.data(), r.info);
  else
    qel_lapack_dggsvp('U', 'V', 'Q', s.m, s.p, s.n, r.a.data(), lda, r.b.data(), ldb, r.tola, r.tolb, r.k,
                      r.l, r.u.data(), lda, r.v.data(), ldb, r.q.data(), ldq, iwork.data(), tau.data(),
                      work.data(), r.info);
  return r;
}

}  // namespace qel::test
