// The pivoted QR's promise: each step's pivot is the longest remaining column, also after the
// partial norms have been downdated far below their last exact values. Checked on the Hilbert
// matrix and on a graded U*diag(s)*V^H with s falling from 1 to 1e-200, through the blocked
// driver at its minimum and at its answered workspace and through the older driver, real and
// complex, on one and four threads.
//
// The measure needs only R: what remains of column l of A*P after step j-1 is carried to R(j:l, l)
// by orthogonal reflectors, so its norm is ||R(j:l, l)||, and the pivot's is |R(j,j)|.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lapack/orthogonal/pivoted_qr.h"
#include "service/threads.h"
#include "support/oracle.h"
#include "support/structured.h"

namespace qel {
namespace {

template <class T>
class PivotChoice : public testing::Test {
 protected:
  void TearDown() override { qel_serv_set_num_threads(0); }
};
using Types = testing::Types<double, zcomplex>;
TYPED_TEST_SUITE(PivotChoice, Types);

enum class Driver { blocked_minimum, blocked_answered, older };

/// A*P = Q*R by `driver`, all columns free; a (m x n, leading dimension m) receives R.
template <Scalar T>
void factor(Driver driver, Int m, Int n, std::vector<T>& a) {
  std::vector<Int> jpvt(static_cast<std::size_t>(n), 0);
  std::vector<T> tau(static_cast<std::size_t>(std::min(m, n)));
  std::vector<double> rwork(static_cast<std::size_t>(2 * n));
  Int info = -1;
  if (driver == Driver::older) {
    std::vector<T> work(static_cast<std::size_t>(3 * n));
    if constexpr (is_complex<T>) {
      qel_lapack_zgeqpf(m, n, a.data(), m, jpvt.data(), tau.data(), work.data(), rwork.data(), info);
    } else {
      qel_lapack_dgeqpf(m, n, a.data(), m, jpvt.data(), tau.data(), work.data(), info);
    }
  } else {
    T size{};
    Int lwork = is_complex<T> ? n + 1 : 3 * n + 1;
    if (driver == Driver::blocked_answered) {
      if constexpr (is_complex<T>) {
        qel_lapack_zgeqp3(m, n, nullptr, m, nullptr, nullptr, &size, -1, nullptr, info);
      } else {
        qel_lapack_dgeqp3(m, n, nullptr, m, nullptr, nullptr, &size, -1, info);
      }
      lwork = static_cast<Int>(real(size));
    }
    std::vector<T> work(static_cast<std::size_t>(lwork));
    if constexpr (is_complex<T>) {
      qel_lapack_zgeqp3(m, n, a.data(), m, jpvt.data(), tau.data(), work.data(), lwork, rwork.data(), info);
    } else {
      qel_lapack_dgeqp3(m, n, a.data(), m, jpvt.data(), tau.data(), work.data(), lwork, info);
    }
  }
  ASSERT_EQ(info, 0);
}

/// The largest ratio of the longest remaining column, max over l >= j of ||R(j:l, l)||, to
/// |R(j,j)|, over the steps j where that column is longer than `floor`.
template <Scalar T>
double worst_pivot(Int m, Int n, const std::vector<T>& r, double floor) {
  const Int k = std::min(m, n);
  std::vector<long double> longest(static_cast<std::size_t>(k), 0.0L);  // squares
  for (Int l = 0; l < n; ++l) {
    long double tail = 0.0L;
    for (Int i = std::min(l, m - 1); i >= 0; --i) {
      const long double x = test::magnitude(r[i + l * m]);
      tail += x * x;
      if (i < k) longest[i] = std::max(longest[i], tail);
    }
  }
  double worst = 0.0;
  for (Int j = 0; j < k; ++j) {
    const double column = static_cast<double>(std::sqrt(longest[j]));
    if (column > floor) worst = std::max(worst, column / test::magnitude(r[j + j * m]));
  }
  return worst;
}

TYPED_TEST(PivotChoice, IsTheLongestRemainingColumnAtEveryStep) {
  using T = TypeParam;
  struct Case {
    std::string name;
    Int m, n;
    std::vector<T> a;
  };
  // The graded matrix's random factors are ones on which norms left to be recomputed only once
  // their downdate has lost nearly all its digits lead to pivots 15 (real) and 5 (complex) times
  // shorter than the longest column; on the Hilbert matrix, up to 920 times.
  const Case cases[] = {
      {"Hilbert", 300, 200, test::hilbert<T>(300, 200)},
      {"graded", 100, 80,
       test::with_singular_values<T>(100, 80, test::geometric_values(80, 200), is_complex<T> ? 21 : 20)}};
  for (const int threads : {1, 4}) {
    qel_serv_set_num_threads(threads);
    for (const Case& c : cases) {
      long double size = 0.0L;
      for (const T& x : c.a) size += static_cast<long double>(test::magnitude(x)) * test::magnitude(x);
      // Steps whose columns are down at the rounding that the factorization may make are not judged.
      const double floor = 30.0 * static_cast<double>(c.n) * test::eps * static_cast<double>(std::sqrt(size));
      for (const Driver d : {Driver::blocked_minimum, Driver::blocked_answered, Driver::older}) {
        std::vector<T> a = c.a;
        factor(d, c.m, c.n, a);
        SCOPED_TRACE(testing::Message()
                     << c.name << " driver " << static_cast<int>(d) << " threads " << threads);
        EXPECT_LE(worst_pivot(c.m, c.n, a, floor), 1.05);
      }
    }
  }
}

}  // namespace
}  // namespace qel
