// Eigenpairs of clustered spectra in ascending order from every divide-and-conquer road. The
// sawtooth below repeats one tooth's spectrum to within 1e-9, so the merges deflate whole
// clusters by rotation and the tree's values come out a few units out of order without a split;
// the tridiagonal solvers and the drivers must still return them ascending, with their vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "lapack/symmetric/divide.h"
#include "lapack/symmetric/eigen_check.h"
#include "lapack/symmetric/syevd.h"

namespace qel {
namespace {

/// Diagonal |i mod 21 - 10| (i from 0), off-diagonal 1 but 1e-9 in front of every 21st row.
test::Tridiagonal sawtooth(Int n) {
  test::Tridiagonal t = test::glued_wilkinson((n + 20) / 21, 21, 1e-9);
  t.d.resize(n);
  t.e.resize(n - 1);
  return t;
}

zcomplex as_complex(double x) { return {x, 0.0}; }
zcomplex as_complex(zcomplex x) { return x; }

/// max |(A v_j - w_j v_j)_i| / (n eps ||A||) in long double for the Hermitian tridiagonal A with
/// diagonal d and superdiagonal u (A(i, i+1) = u(i), A(i+1, i) = conj(u(i))).
template <Scalar U, Scalar T>
double residual(const std::vector<double>& d, const std::vector<U>& u, const double* w, const T* v, Int ldv) {
  const Int n = static_cast<Int>(d.size());
  const auto at = [&](Int i, Int j) { return test::widen(as_complex(v[i + j * ldv])); };
  const auto mul = [](zcomplex a, test::lcomplex b) { return test::widen(a) * b; };
  long double worst = 0, norm = 0;
  for (Int i = 0; i < n; ++i) {
    long double row = std::fabs(static_cast<long double>(d[i]));
    if (i > 0) row += test::magnitude(u[i - 1]);
    if (i + 1 < n) row += test::magnitude(u[i]);
    norm = std::max(norm, row);
  }
  for (Int j = 0; j < n; ++j) {
    for (Int i = 0; i < n; ++i) {
      const long double shift = static_cast<long double>(d[i]) - w[j];
      test::lcomplex r{shift * at(i, j).re, shift * at(i, j).im};
      if (i > 0) r = r + mul(conj(as_complex(u[i - 1])), at(i - 1, j));
      if (i + 1 < n) r = r + mul(as_complex(u[i]), at(i + 1, j));
      worst = std::max(worst, test::abs_wide(r));
    }
  }
  return static_cast<double>(worst / (static_cast<long double>(n) * test::eps * norm));
}

/// Expects w ascending and v an orthonormal set of eigenvectors of the tridiagonal (d, u).
template <Scalar U, Scalar T>
void expect_ascending_pairs(const std::string& what, const std::vector<double>& d, const std::vector<U>& u,
                            const std::vector<double>& w, const T* v, Int ldv) {
  const Int n = static_cast<Int>(d.size());
  const Int sorted = std::is_sorted_until(w.begin(), w.end()) - w.begin();
  EXPECT_EQ(sorted, n) << what << ": w(" << sorted << ") = " << w[sorted - 1] << " before " << w[sorted];
  EXPECT_TRUE(test::residual_ok(residual(d, u, w.data(), v, ldv), 30)) << what;
  EXPECT_TRUE(test::residual_ok(test::orthogonality(n, v, ldv), 30)) << what;
}

struct OrderCase {
  Int n;
  int threads;
  friend std::ostream& operator<<(std::ostream& os, const OrderCase& c) {
    return os << "n " << c.n << " on " << c.threads << " threads";
  }
};

class ClusteredSpectrum : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ClusteredSpectrum, TridiagonalSolversReturnEigenvaluesAscending) {
  const OrderCase c = GetParam();
  const test::Team team(c.threads);
  const Int n = c.n;
  const test::Tridiagonal t0 = sawtooth(n);
  for (const char compz : {'I', 'V'}) {
    {
      test::Tridiagonal t = t0;
      double wq = 0;
      Int iq = 0, info = -1;
      qel_lapack_dstedc(compz, n, t.d.data(), t.e.data(), nullptr, n, &wq, -1, &iq, -1, info);
      std::vector<double> z(n * n, 0.0), work(static_cast<std::size_t>(wq));
      std::vector<Int> iwork(iq);
      for (Int i = 0; i < n; ++i) z[i + i * n] = 1.0;
      qel_lapack_dstedc(compz, n, t.d.data(), t.e.data(), z.data(), n, work.data(),
                        static_cast<Int>(work.size()), iwork.data(), iq, info);
      ASSERT_EQ(info, 0);
      expect_ascending_pairs(std::string("dstedc ") + compz, t0.d, t0.e, t.d, z.data(), n);
    }
    {
      // For "V" the columns start as a unitary diagonal, so the vectors come back with its phases.
      test::Tridiagonal t = t0;
      zcomplex wq{};
      double rq = 0;
      Int iq = 0, info = -1;
      qel_lapack_zstedc(compz, n, t.d.data(), t.e.data(), nullptr, n, &wq, -1, &rq, -1, &iq, -1, info);
      std::vector<zcomplex> z(n * n, zcomplex{}), work(static_cast<std::size_t>(wq.re));
      std::vector<double> rwork(static_cast<std::size_t>(rq));
      std::vector<Int> iwork(iq);
      for (Int i = 0; i < n; ++i) z[i + i * n] = zcomplex{std::cos(0.7 * i), std::sin(0.7 * i)};
      qel_lapack_zstedc(compz, n, t.d.data(), t.e.data(), z.data(), n, work.data(),
                        static_cast<Int>(work.size()), rwork.data(), static_cast<Int>(rwork.size()),
                        iwork.data(), iq, info);
      ASSERT_EQ(info, 0);
      if (compz == 'V') {
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < n; ++i)
            z[i + j * n] = zcomplex{std::cos(0.7 * i), -std::sin(0.7 * i)} * z[i + j * n];
      }
      expect_ascending_pairs(std::string("zstedc ") + compz, t0.d, t0.e, t.d, z.data(), n);
    }
  }
}

TEST_P(ClusteredSpectrum, DriversReturnEigenvaluesAscending) {
  const OrderCase c = GetParam();
  const test::Team team(c.threads);
  const Int n = c.n, lda = n + 1;
  const test::Tridiagonal t = sawtooth(n);
  {
    std::vector<double> a(lda * n, 0.0), w(n);
    for (Int i = 0; i < n; ++i) a[i + i * lda] = t.d[i];
    for (Int i = 0; i + 1 < n; ++i) a[i + (i + 1) * lda] = t.e[i];
    const Int lwork = 1 + 6 * n + 2 * n * n, liwork = 3 + 5 * n;
    std::vector<double> work(lwork);
    std::vector<Int> iwork(liwork);
    Int info = -1;
    qel_lapack_dsyevd('V', 'U', n, a.data(), lda, w.data(), work.data(), lwork, iwork.data(), liwork, info);
    ASSERT_EQ(info, 0);
    expect_ascending_pairs("dsyevd", t.d, t.e, w, a.data(), lda);
  }
  {
    // The same moduli with a turning phase on the couplings.
    std::vector<zcomplex> u(n - 1), a(lda * n, zcomplex{}), work(2 * n + n * n);
    for (Int i = 0; i + 1 < n; ++i)
      u[i] = zcomplex{t.e[i] * std::cos(0.3 * (i + 1)), t.e[i] * std::sin(0.3 * (i + 1))};
    for (Int i = 0; i < n; ++i) a[i + i * lda] = zcomplex{t.d[i], 0.0};
    for (Int i = 0; i + 1 < n; ++i) a[i + (i + 1) * lda] = u[i];
    std::vector<double> w(n), rwork(1 + 5 * n + 2 * n * n);
    std::vector<Int> iwork(3 + 5 * n);
    Int info = -1;
    qel_lapack_zheevd('V', 'U', n, a.data(), lda, w.data(), work.data(), static_cast<Int>(work.size()),
                      rwork.data(), static_cast<Int>(rwork.size()), iwork.data(),
                      static_cast<Int>(iwork.size()), info);
    ASSERT_EQ(info, 0);
    expect_ascending_pairs("zheevd", t.d, u, w, a.data(), lda);
  }
}

// Orders at which, unsorted, the tree's values came out of order: 128 in the logged merges of
// "V", 224 and 338 in the merges with full vectors (and 338 through the Hermitian reduction), 529
// through the real driver, and 224 again with the merges split over four threads.
INSTANTIATE_TEST_SUITE_P(Orders, ClusteredSpectrum,
                         ::testing::Values(OrderCase{128, 1}, OrderCase{224, 1}, OrderCase{224, 4},
                                           OrderCase{338, 1}, OrderCase{529, 1}));

}  // namespace
}  // namespace qel
