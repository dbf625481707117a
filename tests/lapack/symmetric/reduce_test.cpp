// The tridiagonal reductions: Q^T A Q = T and Q^T Q = I in long double for every path (unblocked,
// fused threaded, one-thread blocked, threaded blocked with its panels), both triangles, one and
// several threads, entries of 1e+-200; the workspace answers and the argument errors; the
// back-transformation's answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "lapack/symmetric/reduce.h"
#include "service/threads.h"
#include "support/heap.h"
#include "support/oracle.h"

namespace qel {
namespace {

// Reduces random symmetric matrices to tridiagonal form by one of four routines and checks the
// result by rebuilding it. The reduction overwrites its copy of the matrix and fills d, e and tau;
// the back-transformation then turns the identity into Q from that output, and Q^T A Q is compared
// with the tridiagonal matrix in long double. Further tests compare results bit by bit between
// runs, and check workspace queries, error codes and the sides and transposes of the
// back-transformation. The thread count is shared by the whole library, so tests that change it
// put it back to 0.
enum class Path { Sytd2, Sytd3, SytrdSeq, Sytrd };

// The output of one reduction: a holds the overwritten matrix, which the back-transformation reads
// together with tau, and d and e hold the diagonal and off-diagonal. The vectors other than a have
// n + 1 zeroed elements, so whole-vector memcmp also compares equal in the tail that a routine
// leaves untouched.
struct Reduced {
  std::vector<double> a, d, e, tau;
};

/// A random symmetric matrix of order n times `scale`, both triangles filled.
std::vector<double> symmetric(Int n, double scale, std::uint64_t seed) {
  // The generator is seeded on each call, so equal arguments give the same matrix. Each draw goes
  // to both mirrored positions, which makes the matrix exactly symmetric and lets the 'U' and 'L'
  // runs reduce the same one.
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(n * n));
  for (Int j = 0; j < n; ++j)
    for (Int i = j; i < n; ++i) a[i + j * n] = a[j + i * n] = u(gen) * scale;
  return a;
}

// Runs one path on a copy of a0, which stays intact for the residual. The first two routines take
// the triangle as Uplo and no workspace; the other two take the character and work.
Reduced reduce(Path path, char uplo, Int n, const std::vector<double>& a0) {
  Reduced r{a0, std::vector<double>(static_cast<std::size_t>(n) + 1),
            std::vector<double>(static_cast<std::size_t>(n) + 1),
            std::vector<double>(static_cast<std::size_t>(n) + 1)};
  const Uplo ul = uplo == 'U' ? Uplo::Upper : Uplo::Lower;
  // No path is expected to return -7, so a routine that never sets info fails the check below.
  Int info = -7;
  std::vector<double> work(static_cast<std::size_t>(n) * 64 + 1);
  switch (path) {
    case Path::Sytd2:
      qel_lapack_dsytd2(ul, n, r.a.data(), n, r.d.data(), r.e.data(), r.tau.data(), info);
      break;
    case Path::Sytd3:
      qel_lapack_dsytd3(ul, n, r.a.data(), n, r.d.data(), r.e.data(), r.tau.data(), info);
      break;
    case Path::SytrdSeq:
      qel_lapack_dsytrd_seq(uplo, n, r.a.data(), n, r.d.data(), r.e.data(), r.tau.data(), work.data(),
                            static_cast<Int>(work.size()), info);
      break;
    case Path::Sytrd:
      qel_lapack_dsytrd(uplo, n, r.a.data(), n, r.d.data(), r.e.data(), r.tau.data(), work.data(),
                        static_cast<Int>(work.size()), info);
      break;
  }
  EXPECT_EQ(info, 0);
  return r;
}

/// max |Q^T A Q - T| / (n eps |A|) and max |Q^T Q - I| / (n eps), Q formed by the
/// back-transformation of the identity.
void residuals(char uplo, Int n, const std::vector<double>& a0, Reduced& r, double& res, double& orth) {
  // ASSERT_EQ needs a function returning void, so the two results go back by reference. If it
  // fires they keep the caller's values, and the test is already marked as failed.
  std::vector<double> q(static_cast<std::size_t>(n * n), 0.0);
  for (Int i = 0; i < n; ++i) q[i + i * n] = 1.0;
  Int info = -7;
  std::vector<double> work(static_cast<std::size_t>(n) * 128 + 1);
  qel_lapack_dormtr('L', uplo, 'N', n, n, r.a.data(), n, r.tau.data(), q.data(), n, work.data(),
                    static_cast<Int>(work.size()), info);
  ASSERT_EQ(info, 0);
  // The norm here is the largest entry in modulus, not a row sum.
  long double anorm = 0;
  for (double v : a0) anorm = std::max(anorm, std::fabs(static_cast<long double>(v)));
  // aq = A Q is formed once, column by column, so that each entry of Q^T A Q is then a single dot
  // product; the total stays of order n^3.
  std::vector<long double> aq(static_cast<std::size_t>(n * n), 0.0L);
  for (Int j = 0; j < n; ++j)
    for (Int k = 0; k < n; ++k) {
      const long double qkj = q[k + j * n];
      for (Int i = 0; i < n; ++i) aq[i + j * n] += static_cast<long double>(a0[i + k * n]) * qkj;
    }
  long double worst = 0, worst_orth = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      long double t = 0, o = 0;
      for (Int k = 0; k < n; ++k) {
        t += static_cast<long double>(q[k + i * n]) * aq[k + j * n];
        o += static_cast<long double>(q[k + i * n]) * q[k + j * n];
      }
      // The expected T has d on the diagonal and e[min(i, j)] beside it, so (4, 3) and (3, 4) both
      // expect e[3]. Elsewhere zero is expected, so anything left outside the band counts as
      // error.
      const long double want = i == j ? r.d[i] : (i == j + 1 || j == i + 1) ? r.e[std::min(i, j)] : 0.0L;
      worst = std::max(worst, std::fabs(t - want));
      worst_orth = std::max(worst_orth, std::fabs(o - (i == j ? 1.0L : 0.0L)));
    }
  const long double nn = static_cast<long double>(std::max<Int>(n, 1));
  // Dividing by the norm lets one bound serve entries of 1e200 and 1e-200; a zero matrix divides
  // by 1 instead.
  res = static_cast<double>(worst / (nn * test::eps * (anorm > 0 ? anorm : 1)));
  orth = static_cast<double>(worst_orth / (nn * test::eps));
}

struct Case {
  Path path;
  Int n, threads;
  double scale;
};

class Reduction : public ::testing::TestWithParam<Case> {
 protected:
  // Runs after each parameterized case, even a failed one, so its thread count does not reach the
  // next test.
  void TearDown() override { qel_serv_set_num_threads(0); }
};

TEST_P(Reduction, QTransposeAQIsTheTridiagonal) {
  const Case c = GetParam();
  qel_serv_set_num_threads(static_cast<std::int32_t>(c.threads));
  for (const char uplo : {'U', 'L'}) {
    const std::vector<double> a0 = symmetric(c.n, c.scale, 7 + static_cast<std::uint64_t>(c.n));
    Reduced r = reduce(c.path, uplo, c.n, a0);
    double res = 0, orth = 0;
    residuals(uplo, c.n, a0, r, res, orth);
    // The bound is 30 in units of n eps, after scaling by the largest entry for the residual.
    EXPECT_TRUE(test::residual_ok(res, 30)) << "uplo " << uplo << " residual " << res;
    EXPECT_TRUE(test::residual_ok(orth, 30)) << "uplo " << uplo << " orthogonality " << orth;
    // The same call again gives the same bits: nothing depends on the schedule.
    const Reduced again = reduce(c.path, uplo, c.n, a0);
    // memcmp is stricter than ==: it also tells -0.0 from 0.0.
    EXPECT_EQ(std::memcmp(again.d.data(), r.d.data(), r.d.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(again.e.data(), r.e.data(), r.e.size() * sizeof(double)), 0);
  }
}

// Order 1 has no off-diagonal and order 2 a single one. At 1e200 and 1e-200 the squares of the
// entries overflow or vanish in double, so the reduction has to scale before it forms norms.
INSTANTIATE_TEST_SUITE_P(Paths, Reduction,
                         ::testing::Values(Case{Path::Sytd2, 1, 1, 1.0}, Case{Path::Sytd2, 2, 1, 1.0},
                                           Case{Path::Sytd2, 17, 1, 1.0}, Case{Path::Sytd3, 60, 4, 1.0},
                                           Case{Path::Sytd3, 150, 4, 1.0}, Case{Path::Sytd3, 131, 3, 1e200},
                                           Case{Path::Sytd3, 97, 2, 1e-200}, Case{Path::SytrdSeq, 20, 1, 1.0},
                                           Case{Path::SytrdSeq, 260, 1, 1.0}, Case{Path::Sytrd, 31, 4, 1.0},
                                           Case{Path::Sytrd, 120, 4, 1.0}, Case{Path::Sytrd, 620, 4, 1.0},
                                           Case{Path::Sytrd, 560, 3, 1e200}));

TEST(Reduction, OneThreadAndAFailedAllocationGiveTheUnblockedBits) {
  const Int n = 120;
  const std::vector<double> a0 = symmetric(n, 1.0, 3);
  for (const char uplo : {'U', 'L'}) {
    // The unblocked result is the reference for both runs of Sytd3 below, which must match it
    // exactly and not just to rounding.
    const Reduced ref = reduce(Path::Sytd2, uplo, n, a0);
    qel_serv_set_num_threads(4);
    Reduced failed;
    {
      // The failure lasts only for this block; the result is declared outside it so that it can be
      // compared later.
      test::HeapFailure fail(0);
      failed = reduce(Path::Sytd3, uplo, n, a0);
    }
    qel_serv_set_num_threads(1);
    const Reduced one = reduce(Path::Sytd3, uplo, n, a0);
    // A plain TEST does not use the fixture above, so its TearDown does not run and the count is
    // reset here.
    qel_serv_set_num_threads(0);
    for (const Reduced* r : {static_cast<const Reduced*>(&failed), static_cast<const Reduced*>(&one)}) {
      // Comparing a covers the stored reflectors as well as the tridiagonal values.
      EXPECT_EQ(std::memcmp(r->a.data(), ref.a.data(), ref.a.size() * sizeof(double)), 0) << uplo;
      EXPECT_EQ(std::memcmp(r->d.data(), ref.d.data(), ref.d.size() * sizeof(double)), 0) << uplo;
    }
  }
}

TEST(Reduction, WorkspaceAnswersAndArgumentErrors) {
  double work[2] = {0, 0}, a[4] = {}, d[2], e[2], tau[2];
  Int info = 0;
  qel_serv_set_num_threads(4);
  // With lwork = -1 only the size is wanted: a has 4 elements although n is 1000, so the query
  // must not touch the matrix. The answer at four threads is 12 n = 12000; at one thread, below,
  // it is 24 * 20 = 480.
  qel_lapack_dsytrd('L', 1000, a, 1000, d, e, tau, work, -1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 12000.0);
  qel_serv_set_num_threads(1);
  qel_lapack_dsytrd('U', 20, a, 20, d, e, tau, work, -1, info);
  EXPECT_EQ(work[0], 480.0);
  qel_lapack_dsytrd_seq('L', 0, a, 1, d, e, tau, work, 1, info);
  EXPECT_EQ(work[0], 1.0);
  qel_serv_set_num_threads(0);
  // From here info is minus the position of the bad argument: uplo 1, n 2, lda 4, lwork 9.
  qel_lapack_dsytrd('X', 2, a, 2, d, e, tau, work, 2, info);
  EXPECT_EQ(info, -1);
  qel_lapack_dsytrd('U', -1, a, 2, d, e, tau, work, 2, info);
  EXPECT_EQ(info, -2);
  qel_lapack_dsytrd('L', 2, a, 1, d, e, tau, work, 2, info);
  EXPECT_EQ(info, -4);
  qel_lapack_dsytrd('L', 2, a, 2, d, e, tau, work, 0, info);
  EXPECT_EQ(info, -9);
}

/// Q from the left, then Q^T from the right and from the left: both give I back, so each side
/// and each trans reaches the reflectors the right way round.
TEST(BackTransformation, EverySideAndTransInvertsTheLeftProduct) {
  const Int n = 70;
  const std::vector<double> a0 = symmetric(n, 1.0, 11);
  for (const char uplo : {'U', 'l'}) {
    // The reduction gets the upper-case letter while the back-transformation gets 'l' as it is, so
    // lower-case arguments are covered too.
    Reduced r = reduce(Path::SytrdSeq, uplo == 'U' ? 'U' : 'L', n, a0);
    std::vector<double> q(static_cast<std::size_t>(n * n), 0.0);
    for (Int i = 0; i < n; ++i) q[i + i * n] = 1.0;
    std::vector<double> work(static_cast<std::size_t>(n) * 64);
    const Int lwork = static_cast<Int>(work.size());
    Int info = -7;
    qel_lapack_dormtr('L', uplo, 'N', n, n, r.a.data(), n, r.tau.data(), q.data(), n, work.data(), lwork,
                      info);
    ASSERT_EQ(info, 0);
    // The pairs form Q Q^T and Q^T Q, the second with lower-case letters.
    for (const auto& [side, trans] : {std::pair<char, char>{'R', 'T'}, {'l', 't'}}) {
      std::vector<double> c = q;
      // The query must leave c alone, since the next call still needs Q in it.
      qel_lapack_dormtr(side, uplo, trans, n, n, r.a.data(), n, r.tau.data(), c.data(), n, work.data(), -1,
                        info);
      const double answer = work[0];
      EXPECT_EQ(answer, 32.0 * n);
      // At the minimum workspace: the blocked path on a block of the allocator.
      qel_lapack_dormtr(side, uplo, trans, n, n, r.a.data(), n, r.tau.data(), c.data(), n, work.data(), n,
                        info);
      ASSERT_EQ(info, 0);
      // Even when run with only n elements, work[0] reports the preferred size, 32 * 70 = 2240.
      EXPECT_EQ(work[0], answer);
      double worst = 0;
      for (Int j = 0; j < n; ++j)
        for (Int i = 0; i < n; ++i) worst = std::max(worst, std::fabs(c[i + j * n] - (i == j ? 1.0 : 0.0)));
      EXPECT_TRUE(test::residual_ok(worst / (n * test::eps), 30)) << uplo << side << trans << ' ' << worst;
    }
  }
}

TEST(BackTransformation, WorkspaceAnswersAndArgumentErrors) {
  std::vector<double> a(1000 * 1000), c(1000 * 1000), tau(1000);
  double work[1] = {0};
  Int info = 0;
  // The answers are 64, 32 and 16 times the order, so the block size shrinks for smaller problems.
  const std::pair<Int, double> queries[] = {{1000, 64000.0}, {100, 3200.0}, {65, 1040.0}};
  for (const auto& [m, want] : queries) {
    qel_lapack_dormtr('L', 'U', 'N', m, m, a.data(), m, tau.data(), c.data(), m, work, -1, info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(work[0], want) << m;
  }
  qel_lapack_dormtr('L', 'u', 'N', 65, 65, a.data(), 65, tau.data(), c.data(), 65, work, -1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 1040.0);
  // These calls are queries as well, so the arguments must be checked before a size is returned.
  qel_lapack_dormtr('L', 'X', 'N', 4, 4, a.data(), 4, tau.data(), c.data(), 4, work, -1, info);
  EXPECT_EQ(info, -2);
  // 'C' is refused: this real routine takes only 'N' and 'T' in either case.
  qel_lapack_dormtr('L', 'U', 'C', 4, 4, a.data(), 4, tau.data(), c.data(), 4, work, -1, info);
  EXPECT_EQ(info, -3);
  qel_lapack_dormtr('L', 'L', 'T', 4, 4, a.data(), 4, tau.data(), c.data(), 3, work, -1, info);
  EXPECT_EQ(info, -10);
  // nq = 1: c unchanged, work(1) = 1.
  double one_row[3] = {1, 2, 3}, w3[3] = {0, 0, 0};
  // From the left Q has the order of the row count, here 1, so there is no reflector to apply.
  qel_lapack_dormtr('L', 'L', 'N', 1, 3, a.data(), 1, tau.data(), one_row, 1, w3, 3, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(w3[0], 1.0);
  EXPECT_EQ(one_row[2], 3.0);
}

}  // namespace
}  // namespace qel
