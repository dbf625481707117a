// Residuals of symmetric eigendecompositions in long double, and the tridiagonal test matrices.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <omp.h>

#include "core/types.h"
#include "service/threads.h"
#include "support/oracle.h"

namespace qel::test {

/// Sets the library's thread count and the runtime's default team to the same size for a scope,
/// so that regions opened without a team size do not wake idle threads on a loaded machine.
class Team {
 public:
  explicit Team(int threads) : saved_(omp_get_max_threads()) {
    qel_serv_set_num_threads(threads);
    omp_set_num_threads(threads);
  }
  ~Team() {
    qel_serv_set_num_threads(0);
    omp_set_num_threads(saved_);
  }
  Team(const Team&) = delete;
  Team& operator=(const Team&) = delete;

 private:
  int saved_;
};

/// A tridiagonal matrix by its diagonal and off-diagonal.
struct Tridiagonal {
  std::vector<double> d, e;
};

inline Tridiagonal random_tridiagonal(Int n, std::uint64_t seed, double scale = 1.0) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Tridiagonal t{std::vector<double>(n), std::vector<double>(std::max<Int>(n - 1, 0))};
  for (auto& v : t.d) v = scale * u(gen);
  for (auto& v : t.e) v = scale * u(gen);
  return t;
}

/// Wilkinson's W+ matrices glued by small off-diagonal entries: tight clusters of pairs.
inline Tridiagonal glued_wilkinson(Int blocks, Int m, double glue) {
  Tridiagonal t;
  for (Int b = 0; b < blocks; ++b) {
    for (Int i = 0; i < m; ++i) t.d.push_back(std::fabs(static_cast<double>(i - (m - 1) / 2)));
    for (Int i = 0; i + 1 < m; ++i) t.e.push_back(1.0);
    if (b + 1 < blocks) t.e.push_back(glue);
  }
  return t;
}

inline long double tnorm(const Tridiagonal& t) {
  long double m = 0;
  const Int n = static_cast<Int>(t.d.size());
  for (Int i = 0; i < n; ++i) {
    long double r = std::fabs(static_cast<long double>(t.d[i]));
    if (i > 0) r += std::fabs(static_cast<long double>(t.e[i - 1]));
    if (i + 1 < n) r += std::fabs(static_cast<long double>(t.e[i]));
    m = std::max(m, r);
  }
  return m;
}

/// max |(T z_j - w_j z_j)_i| / (n eps ||T||) for the real eigenvector matrix z (n x n, ld ldz).
template <class Z>
double tridiagonal_residual(const Tridiagonal& t, const double* w, const Z* z, Int ldz, Int parts = 1) {
  const Int n = static_cast<Int>(t.d.size());
  long double worst = 0;
  for (Int p = 0; p < parts; ++p) {
    for (Int j = 0; j < n; ++j) {
      const auto part = [&](Int i) -> long double {
        const double* base = reinterpret_cast<const double*>(z + i + j * ldz);
        return parts == 1 ? base[0] : base[p];
      };
      for (Int i = 0; i < n; ++i) {
        long double r = static_cast<long double>(t.d[i]) * part(i) - static_cast<long double>(w[j]) * part(i);
        if (i > 0) r += static_cast<long double>(t.e[i - 1]) * part(i - 1);
        if (i + 1 < n) r += static_cast<long double>(t.e[i]) * part(i + 1);
        worst = std::max(worst, std::fabs(r));
      }
    }
  }
  const long double norm = std::max(tnorm(t), static_cast<long double>(std::numeric_limits<double>::min()));
  return static_cast<double>(worst / (static_cast<long double>(std::max<Int>(n, 1)) * eps * norm));
}

/// max |(Z^H Z - I)_ij| / (n eps).
template <class Z>
double orthogonality(Int n, const Z* z, Int ldz) {
  long double worst = 0;
  for (Int i = 0; i < n; ++i) {
    for (Int j = 0; j < n; ++j) {
      long double re = i == j ? -1.0L : 0.0L, im = 0;
      for (Int k = 0; k < n; ++k) {
        if constexpr (is_complex<Z>) {
          const zcomplex a = z[k + i * ldz], b = z[k + j * ldz];
          re += static_cast<long double>(a.re) * b.re + static_cast<long double>(a.im) * b.im;
          im += static_cast<long double>(a.re) * b.im - static_cast<long double>(a.im) * b.re;
        } else {
          re += static_cast<long double>(z[k + i * ldz]) * z[k + j * ldz];
        }
      }
      worst = std::max(worst, std::hypot(re, im));
    }
  }
  return static_cast<double>(worst / (static_cast<long double>(std::max<Int>(n, 1)) * eps));
}

inline bool ascending(const double* w, Int n) {
  for (Int i = 1; i < n; ++i)
    if (!(w[i - 1] <= w[i])) return false;
  return true;
}

/// Ascending up to rounding, the order in which the divide-and-conquer tree leaves its values: a
/// deflating rotation in a merge can leave two eigenvalues that agree to working precision a few
/// units apart in the wrong order. The solvers that call the tree sort what it leaves unsorted.
inline bool ascending_to_rounding(const double* w, Int n) {
  for (Int i = 1; i < n; ++i)
    if (!(w[i - 1] <= w[i] + 4 * eps * std::fabs(w[i]))) return false;
  return true;
}

}  // namespace qel::test
