// The tridiagonal eigensolvers: the 2 x 2 problems, root-free QL/QR, QL/QR with real and complex
// eigenvectors, the secular-equation root finder, the merges and divide and conquer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "lapack/symmetric/divide.h"
#include "lapack/symmetric/eigen_check.h"
#include "lapack/symmetric/tridiag_qr.h"
#include "service/threads.h"
#include "support/guarded.h"
#include "support/heap.h"

namespace qel {
namespace {

using test::Tridiagonal;

// The table's inputs have eigenvalues that doubles hold exactly, so the checks use equality.
// Tolerances appear where a square root of 0.5 or a rounded product enters.
TEST(TwoByTwo, EigenvaluesAndRotation) {
  struct Case {
    double a, b, c, rt1, rt2;
  };
  // rt1 is the eigenvalue of larger absolute value, not the larger one: (-3, 0, 1) gives rt1 = -3
  // and rt2 = 1. The second case swaps the diagonal's order, which must not change that.
  for (const Case& k :
       {Case{2, 0, 1, 2, 1}, Case{1, 0, 2, 2, 1}, Case{0, 0, 0, 0, 0}, Case{-3, 0, 1, -3, 1}}) {
    double rt1, rt2;
    qel_lapack_dlae2(k.a, k.b, k.c, rt1, rt2);
    EXPECT_EQ(rt1, k.rt1);
    EXPECT_EQ(rt2, k.rt2);
  }
  double rt1, rt2, cs, sn;
  qel_lapack_dlaev2(2, 0, 1, rt1, rt2, cs, sn);
  EXPECT_EQ(rt1, 2.0);
  EXPECT_EQ(rt2, 1.0);
  // (cs, sn) is the unit eigenvector of rt1. For a diagonal matrix either sign would solve the
  // problem; the test pins the negative one.
  EXPECT_EQ(cs, -1.0);
  EXPECT_EQ(sn, 0.0);
  qel_lapack_dlaev2(1, 1, 1, rt1, rt2, cs, sn);
  EXPECT_EQ(rt1, 2.0);
  EXPECT_EQ(rt2, 0.0);
  EXPECT_NEAR(cs, std::sqrt(0.5), 3e-16);
  EXPECT_NEAR(sn, std::sqrt(0.5), 3e-16);
  // The smaller eigenvalue is the determinant over the larger one, never a difference of two
  // large numbers: it keeps its relative accuracy.
  qel_lapack_dlae2(1e8, 1.0, 1.0, rt1, rt2);
  // The product of the roots must be 1e8 * 1 - 1 * 1 = 99999999. An error in rt2, which is close
  // to 1, shows in full in the product, while in the sum it would vanish beside 1e8.
  const long double det = 1e8L - 1.0L;
  EXPECT_LE(std::fabs((static_cast<long double>(rt1) * rt2 - det) / det), 4e-16L);
}

/// The eigenvalues of a tridiagonal matrix by bisection on Sturm counts, in long double.
std::vector<long double> sturm_eigenvalues(const Tridiagonal& t) {
  const Int n = static_cast<Int>(t.d.size());
  // The bisection can find only what lies inside [-bound, bound], so the bound must exceed the
  // largest eigenvalue in absolute value; the factor 1.5 leaves room past the norm.
  const long double bound = test::tnorm(t) * 1.5L;
  // Counts the eigenvalues below x as the number of negative pivots in the factorization of T -
  // x*I (Sylvester's law of inertia). No eigenvalue is computed here, so the reference shares no
  // method with the solvers under test.
  const auto count_below = [&](long double x) {
    Int count = 0;
    long double q = 1;
    for (Int i = 0; i < n; ++i) {
      // The square is formed in long double because the matrices scaled by 1e200 would overflow a
      // double at 1e400, and those scaled by 1e-200 would underflow to zero.
      const long double e2 = i > 0 ? static_cast<long double>(t.e[i - 1]) * t.e[i - 1] : 0;
      q = (t.d[i] - x) - (i > 0 ? e2 / q : 0);
      // A zero pivot becomes a tiny negative one: it counts as below x and the next division stays
      // finite. The literal needs the exponent range of an extended long double, and even 1e400 /
      // 1e-4000 = 1e4400 still fits there.
      if (q == 0) q = -1e-4000L;
      if (q < 0) ++count;
    }
    return count;
  };
  std::vector<long double> w(n);
  for (Int k = 0; k < n; ++k) {
    long double lo = -bound, hi = bound;
    // Two hundred halvings shrink the interval by about 1.6e60, far past the precision of a long
    // double, so the loop needs no convergence test.
    for (int it = 0; it < 200; ++it) {
      // More than k eigenvalues below mid means that eigenvalue k, counted from zero in ascending
      // order, is below mid too, so hi moves down; otherwise lo moves up.
      const long double mid = (lo + hi) / 2;
      (count_below(mid) > k ? hi : lo) = mid;
    }
    w[k] = (lo + hi) / 2;
  }
  return w;
}

// Largest absolute error in units of eps * n * norm(T). Values are paired by position, so w must
// be ascending like ref. The measure is not relative to each eigenvalue: tiny ones may lose digits
// as long as the error is small against the whole matrix.
double eigenvalue_error(const Tridiagonal& t, const std::vector<double>& w,
                        const std::vector<long double>& ref) {
  long double worst = 0;
  for (std::size_t i = 0; i < w.size(); ++i) worst = std::max(worst, std::fabs(w[i] - ref[i]));
  return static_cast<double>(worst / (test::eps * static_cast<long double>(w.size()) * test::tnorm(t)));
}

// Computes the reference itself. Bisection costs about 200 * n * n pivot steps, 18 million for n =
// 300, so a caller that checks several solvers on one matrix should compute ref once and use the
// overload above.
double eigenvalue_error(const Tridiagonal& t, const std::vector<double>& w) {
  return eigenvalue_error(t, w, sturm_eigenvalues(t));
}

// The name labels failures, but it also steers a test: the tree test without vectors skips the
// matrices whose name contains "1e". Keep that in mind when renaming or adding one.
struct Matrix {
  const char* name;
  Tridiagonal t;
};

// Builds the shared test matrices of order n. The seeds depend on n alone, so each call with the
// same order gives the same matrices and a failure can be repeated.
std::vector<Matrix> matrices(Int n) {
  std::vector<Matrix> out;
  out.push_back({"random", test::random_tridiagonal(n, 11 + n)});
  // At these two scales the squares of the entries leave the range of a double, so a solver that
  // squares off-diagonal entries has to rescale first.
  out.push_back({"random 1e200", test::random_tridiagonal(n, 12 + n, 1e200)});
  out.push_back({"random 1e-200", test::random_tridiagonal(n, 13 + n, 1e-200)});
  const Int m = std::max<Int>(1, std::min<Int>(21, n));
  // The block count is rounded up so that the glued matrix has at least n rows, then both arrays
  // are cut back. For n = 100 and m = 21 that is 120 / 21 = 5 blocks, order 105, cut to 100.
  Tridiagonal glued = test::glued_wilkinson((n + m - 1) / m, m, 1e-14);
  glued.d.resize(n);
  glued.e.resize(std::max<Int>(n - 1, 0));
  out.push_back({"glued Wilkinson", glued});
  Tridiagonal cluster{std::vector<double>(n, 1.0), std::vector<double>(std::max<Int>(n - 1, 0), 1e-9)};
  // Small steps on every third diagonal entry keep the cluster from being a plain Toeplitz matrix.
  // By Gershgorin all eigenvalues stay within about 2.4e-9 of 1, even at n = 401.
  for (Int i = 0; i < n; i += 3) cluster.d[i] = 1.0 + 1e-12 * static_cast<double>(i);
  out.push_back({"cluster", cluster});
  if (n > 6) {
    // Splits into a block for the tree and a last block of 5 for the QL/QR iteration.
    Tridiagonal split = test::random_tridiagonal(n, 14 + n);
    // e[n - 6] couples rows n - 6 and n - 5 counted from zero, so zeroing it leaves rows n - 5 to
    // n - 1, five of them, on their own. The guard n > 6 gives the first block at least two rows.
    split.e[n - 6] = 0.0;
    out.push_back({"split", split});
  }
  return out;
}

TEST(Sterf, EigenvaluesAgreeWithSturmBisection) {
  for (const Int n : {2, 3, 25, 100, 300}) {
    for (const Matrix& mat : matrices(n)) {
      // The solver overwrites d and e, so it works on a copy and mat.t stays intact as the input
      // of the reference.
      Tridiagonal t = mat.t;
      // Starting from -1 makes a solver that never sets info fail the check below. The other tests
      // use the same device.
      Int info = -1;
      qel_lapack_dsterf(n, t.d.data(), t.e.data(), info);
      ASSERT_EQ(info, 0) << mat.name << " n " << n;
      EXPECT_TRUE(test::ascending(t.d.data(), n)) << mat.name;
      EXPECT_TRUE(test::residual_ok(eigenvalue_error(mat.t, t.d), 10)) << mat.name << " n " << n;
    }
  }
  std::vector<double> d = {1, 1}, e = {1};
  Int info = 0;
  qel_lapack_dsterf(2, d.data(), e.data(), info);
  // Equality is intended: the matrix of ones has the eigenvalues 0 and 2, and both must come out
  // without rounding.
  EXPECT_EQ(d, (std::vector<double>{0, 2}));
  qel_lapack_dsterf(-1, d.data(), e.data(), info);
  EXPECT_EQ(info, -1);
}

// Runs steqr on a copy of t0 and checks order, eigenvalues, residual and orthogonality. The last
// two are both needed: repeated copies of one good eigenvector would pass the residual, and any
// orthogonal matrix would pass orthogonality.
template <Scalar T>
void check_steqr(const Tridiagonal& t0, char compz, const char* what) {
  const Int n = static_cast<Int>(t0.d.size());
  Tridiagonal t = t0;
  // A leading dimension larger than n exposes code that steps through Z by n instead of ldz.
  const Int ldz = n + 2;
  // Z starts out as zeros, so with compz 'I' the solver must set up the identity itself; otherwise
  // the orthogonality check fails.
  std::vector<T> z(ldz * n);
  std::vector<double> work(std::max<Int>(1, 2 * n - 2));
  Int info = -1;
  steqr<T>(compz, n, t.d.data(), t.e.data(), z.data(), ldz, work.data(), info);
  ASSERT_EQ(info, 0) << what;
  EXPECT_TRUE(test::ascending(t.d.data(), n)) << what;
  EXPECT_TRUE(test::residual_ok(eigenvalue_error(t0, t.d), 10)) << what;
  EXPECT_TRUE(
      test::residual_ok(test::tridiagonal_residual(t0, t.d.data(), z.data(), ldz, is_complex<T> ? 2 : 1), 30))
      << what;
  EXPECT_TRUE(test::residual_ok(test::orthogonality(n, z.data(), ldz), 30)) << what;
}

TEST(Steqr, EigenpairsOfEveryMatrixKindWithAndWithoutTheSweepStore) {
  for (const int threads : {1, 4}) {
    const test::Team team(threads);
    // Four threads matter only where the flushes go to the threaded windows (n > 210).
    for (const Int n : threads == 1 ? std::vector<Int>{2, 3, 25, 100, 240} : std::vector<Int>{240}) {
      for (const Matrix& mat : matrices(n)) {
        check_steqr<double>(mat.t, 'I', mat.name);
        if (n <= 100 || threads == 4) check_steqr<zcomplex>(mat.t, 'I', mat.name);
      }
    }
  }
  // Without the store every sweep goes to Z at once: the same eigenvalues, bit for bit.
  const Tridiagonal t0 = test::random_tridiagonal(260, 5);
  // Two copies of the same problem, one for each run, since both arrays are overwritten. The
  // workspace of 518 is 2 * 260 - 2.
  std::vector<double> d1 = t0.d, e1 = t0.e, d2 = t0.d, e2 = t0.e, z(260 * 260), work(518);
  Int info = 0;
  qel_lapack_dsteqr('I', 260, d1.data(), e1.data(), z.data(), 260, work.data(), info);
  {
    // The inner scope limits the simulated allocation failure to this one call. All vectors exist
    // before it starts, and the checks below may allocate again.
    test::HeapFailure fail(0);
    qel_lapack_dsteqr('I', 260, d2.data(), e2.data(), z.data(), 260, work.data(), info);
  }
  // Comparing the vectors with equality demands identical bits, not just close values. Z was
  // overwritten by the second run, so the residual below judges the run without the store.
  EXPECT_EQ(d1, d2);
  EXPECT_TRUE(test::residual_ok(test::tridiagonal_residual(t0, d2.data(), z.data(), 260), 30));
}

TEST(Steqr, SmallCasesSortAndErrors) {
  std::vector<double> d = {1, 1}, e = {1}, z(4), work(2);
  Int info = 0;
  qel_lapack_dsteqr('I', 2, d.data(), e.data(), z.data(), 2, work.data(), info);
  EXPECT_EQ(d, (std::vector<double>{0, 2}));
  const double h = std::sqrt(0.5);
  // Z is stored by columns: (-h, h) belongs to eigenvalue 0 and (h, h) to 2. The signs are pinned
  // as well, although the opposite ones would also be eigenvectors.
  EXPECT_NEAR(z[0], -h, 3e-16);
  EXPECT_NEAR(z[1], h, 3e-16);
  EXPECT_NEAR(z[2], h, 3e-16);
  EXPECT_NEAR(z[3], h, 3e-16);
  // With zero off-diagonals only the final sort acts. It swaps the 1 with the first 2, so the
  // columns come out as e3, e2, e1; a stable sort would give e3, e1, e2 and fail.
  std::vector<double> d3 = {2, 2, 1}, e3 = {0, 0}, z3(9), w3(4);
  qel_lapack_dsteqr('I', 3, d3.data(), e3.data(), z3.data(), 3, w3.data(), info);
  EXPECT_EQ(d3, (std::vector<double>{1, 2, 2}));
  EXPECT_EQ(z3, (std::vector<double>{0, 0, 1, 0, 1, 0, 1, 0, 0}));
  // Both compz and n are wrong here, and the first bad argument in the list wins.
  qel_lapack_dsteqr('x', -1, d.data(), e.data(), z.data(), 2, work.data(), info);
  EXPECT_EQ(info, -1);
  // ldz must be at least 1 even when no vectors are wanted.
  qel_lapack_dsteqr('N', 2, d.data(), e.data(), z.data(), 0, work.data(), info);
  EXPECT_EQ(info, -6);
  // Here ldz = 2 is too small for n = 3. The arrays hold only two rows, so the check must return
  // before anything is read or written.
  qel_lapack_dsteqr('V', 3, d.data(), e.data(), z.data(), 2, work.data(), info);
  EXPECT_EQ(info, -6);
}

TEST(SecularRoot, HardCaseWhoseThreePoleStepRunsOutOfSteps) {
  // The root finder keeps the three-pole step's last iterate and converges.
  const double d[4] = {0, 6e-7, 8e-7, 0.07}, z[4] = {1, 1e-5, 3e-5, 2e-11};
  // Roots are numbered from 1. With positive rho, root i lies strictly between d[i - 1] and d[i]
  // counted from zero; the last root has no pole above it, so its bounds are not tested.
  for (Int i = 1; i <= 4; ++i) {
    double delta[4], lam = 0;
    Int info = -1;
    qel_lapack_dlaed4(4, i, d, z, delta, 3e-4, lam, info);
    EXPECT_EQ(info, 0) << "root " << i;
    if (i < 4) {
      EXPECT_GT(lam, d[i - 1]);
      EXPECT_LT(lam, d[i]);
    }
    // Evaluates the secular function 1/rho + sum of z[j]^2 / (d[j] - lam) at the root. It uses the
    // returned delta[j] = d[j] - lam rather than subtracting again, since subtracting a rounded
    // lam close to a pole would lose most digits.
    long double f = 1.0L / 3e-4L;
    for (int j = 0; j < 4; ++j) f += static_cast<long double>(z[j]) * z[j] / delta[j];
    // The terms near a pole are huge and cancel each other, so f is judged against the sum of
    // their absolute values and not against a fixed tolerance.
    long double scale = 1.0L / 3e-4L;
    for (int j = 0; j < 4; ++j) scale += std::fabs(static_cast<long double>(z[j]) * z[j] / delta[j]);
    EXPECT_LE(std::fabs(f), 1e-12L * scale) << "root " << i;
  }
}

// Two poles: each root of diag(d) + rho*z*z^T in closed form, on both signs of each branch's
// discriminant; delta is the unit eigenvector of the root.
TEST(SecularRoot, TwoPolesTakeTheClosedForm) {
  struct Case {
    double d1, z0sq, rho;
  };
  // d = (0, d1), z = (sqrt(z0sq), sqrt(1 - z0sq)).
  const Case cases[] = {{1, 0.36, 1}, {1, 0.81, 2}, {1, 0.95, 0.9}, {1, 0.5, 0.5}, {1e-3, 0.3, 5}};
  for (const Case& c : cases)
    for (Int i = 1; i <= 2; ++i) {
      SCOPED_TRACE(testing::Message()
                   << "d1 " << c.d1 << " z0^2 " << c.z0sq << " rho " << c.rho << " root " << i);
      // z has unit length by construction. For the first case the matrix is (0.36, 0.48; 0.48,
      // 1.64) with trace 2 and determinant 0.36, so the roots are 1 - 0.8 = 0.2 and 1 + 0.8 = 1.8:
      // one between the poles, one above both.
      const double d[2] = {0, c.d1}, z[2] = {std::sqrt(c.z0sq), std::sqrt(1 - c.z0sq)};
      double delta[2], lam = 0;
      Int info = -1;
      qel_lapack_dlaed4(2, i, d, z, delta, c.rho, lam, info);
      EXPECT_EQ(info, 0);
      if (i == 1) {
        EXPECT_GT(lam, d[0]);
        EXPECT_LT(lam, d[1]);
      } else {
        EXPECT_GT(lam, d[1]);
      }
      // For two poles delta holds a normalized eigenvector, not the differences d[j] - lam that
      // the four-pole test above relies on. A caller has to tell the two cases apart.
      EXPECT_NEAR(delta[0] * delta[0] + delta[1] * delta[1], 1.0, 4e-16);
      // Since z has unit length, d1 + rho bounds the norm of the matrix and so sets the size of
      // the rounding errors allowed in each row.
      const double scale = c.d1 + c.rho;
      for (int r = 0; r < 2; ++r) {
        // Row r of (diag(d) + rho*z*z^T) * delta, computed without forming the matrix; it must
        // equal lam * delta[r].
        const double mv = d[r] * delta[r] + c.rho * z[r] * (z[0] * delta[0] + z[1] * delta[1]);
        EXPECT_NEAR(mv, lam * delta[r], 8e-16 * scale) << "row " << r;
      }
    }
}

TEST(Merge, CompleteDeflationSortsTheValuesAndTheirVectors) {
  // rho = 0: nothing is left to solve; d comes back sorted and Q's columns follow it.
  const Int n = 4;
  double d[4] = {3, 1, 2, 0}, q[16] = {}, z[4] = {0.5, 0.5, 0.5, 0.5}, dlamda[4], w[4], q2[16];
  for (Int i = 0; i < n; ++i) q[i + i * n] = 1.0;
  // indxq gives the ascending order of each half, one-based and local to that half: (3, 1) is
  // sorted by 2, 1 and so is (2, 0).
  Int indxq[4] = {2, 1, 2, 1}, indx[4], indxc[4], indxp[4], coltyp[4], k = -1, info = -1;
  double rho = 0.0;
  qel_lapack_dlaed2(k, n, 2, d, q, n, indxq, rho, z, dlamda, w, q2, indx, indxc, indxp, coltyp, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(k, 0);
  EXPECT_EQ((std::vector<double>(d, d + 4)), (std::vector<double>{0, 1, 2, 3}));
  // The columns of the identity in the order of the sorted values: e4, e2, e3, e1.
  const Int order[4] = {3, 1, 2, 0};
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) EXPECT_EQ(q[i + j * n], i == order[j] ? 1.0 : 0.0) << i << " " << j;
}

// The merge steps check their arguments in order and report the first bad one by name.
TEST(Merge, ArgumentErrorsInOrder) {
  // One set of small buffers stands in for all array arguments, with the same pointer passed
  // several times. That works because each call must return at its argument check, before it uses
  // an array.
  double x[8] = {}, rho = 1.0;
  zcomplex zx[8] = {};
  Int ix[16] = {}, k = 0, givptr = 0, info = 0;
  struct Case {
    const char* name;
    Int want;
    std::function<void()> call;
  };
  // The lambdas expose only the arguments under test and fill in the rest. In this one qsiz below
  // n is an error only for icompq 1: (1, 2, 1, ...) reports -4, while (0, 2, 1, 1, ...) passes
  // that check and reports ldq as -7.
  const auto d8 = [&](Int icompq, Int n, Int qsiz, Int ldq, Int cut, Int ldq2) {
    qel_lapack_dlaed8(icompq, k, n, qsiz, x, x, ldq, ix, rho, cut, x, x, x, ldq2, x, ix, givptr, ix, x, ix,
                      ix, info);
  };
  const auto z8 = [&](Int n, Int qsiz, Int ldq, Int cut, Int ldq2) {
    qel_lapack_zlaed8(k, n, qsiz, zx, ldq, x, rho, cut, x, x, zx, ldq2, x, ix, ix, ix, ix, givptr, ix, x,
                      info);
  };
  // With k = 2, kstop is refused above k (3), below kstart (1 after a kstart of 2) and at 0. Even
  // k = 0 does not admit kstop = 0.
  const auto d9 = [&](Int kk, Int kstart, Int kstop, Int n, Int ldq, Int lds) {
    qel_lapack_dlaed9(kk, kstart, kstop, n, x, x, ldq, rho, x, x, x, lds, info);
  };
  const auto d7 = [&](Int icompq, Int n, Int qsiz, Int ldq, Int cut) {
    qel_lapack_dlaed7(icompq, n, qsiz, 1, 1, 1, x, x, ldq, ix, rho, cut, x, ix, ix, ix, ix, ix, x, x, ix,
                      info);
  };
  const auto z7 = [&](Int n, Int cut, Int qsiz, Int ldq) {
    qel_lapack_zlaed7(n, cut, qsiz, 1, 1, 1, x, zx, ldq, rho, ix, x, ix, ix, ix, ix, ix, x, zx, x, ix, info);
  };
  // The order of the checks is not the order of the argument list here: (2, 0, 1) has both a bad
  // n1 and a bad ldq and must report ldq, -6. Only with ldq corrected does n1 show up as -3.
  const auto d2 = [&](Int n, Int n1, Int ldq) {
    qel_lapack_dlaed2(k, n, n1, x, x, ldq, ix, rho, x, x, x, x, ix, ix, ix, ix, info);
  };
  const Case cases[] = {
      {"DLAED8", -1, [&] { d8(2, 2, 2, 2, 1, 2); }},
      {"DLAED8", -3, [&] { d8(1, -1, 2, 2, 1, 2); }},
      {"DLAED8", -4, [&] { d8(1, 2, 1, 2, 1, 2); }},
      {"DLAED8", -7, [&] { d8(0, 2, 1, 1, 1, 2); }},
      {"DLAED8", -10, [&] { d8(0, 2, 2, 2, 3, 2); }},
      {"DLAED8", -14, [&] { d8(0, 2, 2, 2, 1, 1); }},
      {"ZLAED8", -2, [&] { z8(-1, 2, 2, 1, 2); }},
      {"ZLAED8", -3, [&] { z8(2, 1, 2, 1, 2); }},
      {"ZLAED8", -5, [&] { z8(2, 2, 1, 1, 2); }},
      {"ZLAED8", -8, [&] { z8(2, 2, 2, 0, 2); }},
      {"ZLAED8", -12, [&] { z8(2, 2, 2, 1, 1); }},
      {"DLAED9", -1, [&] { d9(-1, 1, 1, 2, 2, 2); }},
      {"DLAED9", -2, [&] { d9(2, 0, 1, 2, 2, 2); }},
      {"DLAED9", -3, [&] { d9(2, 1, 3, 2, 2, 2); }},
      {"DLAED9", -3, [&] { d9(2, 2, 1, 2, 2, 2); }},
      {"DLAED9", -3, [&] { d9(2, 1, 0, 2, 2, 2); }},
      {"DLAED9", -3, [&] { d9(0, 1, 0, 0, 1, 1); }},
      {"DLAED9", -4, [&] { d9(2, 1, 2, 1, 2, 2); }},
      {"DLAED9", -7, [&] { d9(2, 1, 2, 2, 1, 2); }},
      {"DLAED9", -12, [&] { d9(2, 1, 2, 2, 2, 1); }},
      {"DLAED7", -1, [&] { d7(-1, 2, 2, 2, 1); }},
      {"DLAED7", -2, [&] { d7(0, -1, 2, 2, 1); }},
      {"DLAED7", -4, [&] { d7(1, 2, 1, 2, 1); }},
      {"DLAED7", -9, [&] { d7(0, 2, 2, 1, 1); }},
      {"DLAED7", -12, [&] { d7(0, 2, 2, 2, 0); }},
      {"ZLAED7", -1, [&] { z7(-1, 1, 2, 2); }},
      {"ZLAED7", -2, [&] { z7(2, 3, 2, 2); }},
      {"ZLAED7", -3, [&] { z7(2, 1, 1, 2); }},
      {"ZLAED7", -9, [&] { z7(2, 1, 2, 1); }},
      {"DLAED2", -2, [&] { d2(-1, 1, 1); }},
      {"DLAED2", -6, [&] { d2(2, 0, 1); }},
      {"DLAED2", -3, [&] { d2(2, 0, 2); }},
      {"DLAEDA", -1, [&] { qel_lapack_dlaeda(-1, 1, 1, 1, ix, ix, ix, ix, x, x, ix, x, x, info); }},
  };
  for (const Case& c : cases) {
    info = 0;
    // The error message goes to standard output. The capture ends before the expectations run, so
    // that their own failure text is not swallowed.
    testing::internal::CaptureStdout();
    c.call();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, c.want) << c.name;
    // The message shows the position as a positive number, hence the minus sign: want = -3 for
    // DLAED9 needs "Parameter 3 was incorrect on entry to DLAED9".
    EXPECT_NE(out.find("Parameter " + std::to_string(-c.want) + " was incorrect on entry to " + c.name),
              std::string::npos)
        << out;
  }
}

TEST(LoggedMerge, CompleteDeflationLogsNoRotations) {
  // rho = 0: everything deflates, the log gets the sorting permutation and a zero count.
  const Int n = 4;
  double d[4] = {3, 1, 2, 0}, q[16] = {}, z[4] = {0.5, 0.5, 0.5, 0.5}, dlamda[4], q2[16], w[4];
  // givptr starts at 77 so that the zero expected below can only come from the routine.
  Int indxq[4] = {2, 1, 2, 1}, perm[4], givcol[8], indxp[4], indx[4], k = -1, info = -1, givptr = 77;
  double givnum[8], rho = 0.0;
  qel_lapack_dlaed8(0, k, n, n, d, q, n, indxq, rho, 2, z, dlamda, q2, n, w, perm, givptr, givcol, givnum,
                    indxp, indx, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(k, 0);
  EXPECT_EQ(givptr, 0);
  EXPECT_EQ((std::vector<double>(d, d + 4)), (std::vector<double>{0, 1, 2, 3}));
}

/// Two solved halves of a random tridiagonal matrix torn at cut, ready for a merge.
struct Halves {
  // q is n x n with the eigenvectors of the halves in its two diagonal blocks and zeros elsewhere.
  std::vector<double> d, q;
  // One-based positions that sort each half, counted from the start of that half.
  std::vector<Int> indxq;
  // The off-diagonal entry at the tear, with its sign.
  double rho;
};

Halves solved_halves(const Tridiagonal& t, Int cut) {
  const Int n = static_cast<Int>(t.d.size());
  Halves h{t.d, std::vector<double>(n * n, 0.0), std::vector<Int>(n), t.e[cut - 1]};
  // The tear writes T as two separate blocks plus |rho| * v * v^T, where v has 1 and the sign of
  // rho at the cut. For d = (1, 3) and e = 0.5 the halves become 0.5 and 2.5; adding 0.5 * (1, 1;
  // 1, 1) restores the matrix. Leaving out the subtraction would give the merge a different
  // matrix.
  h.d[cut - 1] -= std::fabs(h.rho);
  h.d[cut] -= std::fabs(h.rho);
  std::vector<double> e = t.e, work(2 * n);
  Int info = 0;
  // Both calls use leading dimension n, so each writes its own diagonal block of q. The second
  // starts at row and column cut and at e[cut], which skips the coupling e[cut - 1].
  qel_lapack_dsteqr('I', cut, h.d.data(), e.data(), h.q.data(), n, work.data(), info);
  qel_lapack_dsteqr('I', n - cut, h.d.data() + cut, e.data() + cut, h.q.data() + cut + cut * n, n,
                    work.data(), info);
  // The solver returns ascending values, so each half's sorting order is simply 1, 2, 3 and so on,
  // starting again at 1 for the second half.
  for (Int i = 0; i < cut; ++i) h.indxq[i] = i + 1;
  for (Int i = cut; i < n; ++i) h.indxq[i] = i - cut + 1;
  return h;
}

// Two halves of order 1 (nothing deflates, so two values remain): the merge's own step for k = 2
// gives the pairs of the 2 x 2 matrix, for either sign of the coupling.
TEST(Merge, TwoSurvivingValuesGiveTheirPairs) {
  for (const double e : {0.5, -0.25}) {
    const Tridiagonal t{{1.0, 3.0}, {e}};
    Halves h = solved_halves(t, 1);
    // A copy is passed because the merge changes rho in place.
    double rho = h.rho;
    std::vector<double> work(4 * 2 + 4);
    std::vector<Int> iwork(8);
    Int info = -1;
    qel_lapack_dlaed1(2, h.d.data(), h.q.data(), 2, h.indxq.data(), rho, 1, work.data(), iwork.data(), info);
    ASSERT_EQ(info, 0);
    std::vector<double> w(2), z(4);
    for (Int i = 0; i < 2; ++i) {
      // The merge leaves the pairs unsorted; indxq now holds one-based positions over the whole
      // matrix in ascending order. Value and column must be taken through the same index. For e =
      // 0.5 the sorted values are 2 - sqrt(1.25) and 2 + sqrt(1.25).
      w[i] = h.d[h.indxq[i] - 1];
      std::copy_n(h.q.data() + (h.indxq[i] - 1) * 2, 2, z.data() + i * 2);
    }
    EXPECT_LT(w[0], w[1]);
    EXPECT_TRUE(test::residual_ok(test::tridiagonal_residual(t, w.data(), z.data(), 2), 30)) << e;
    EXPECT_TRUE(test::residual_ok(test::orthogonality(2, z.data(), 2), 30)) << e;
  }
}

TEST(Merge, TheSignOfRhoChangesNoEigenvalueBit) {
  const Int n = 40, cut = 20;
  Tridiagonal t = test::random_tridiagonal(n, 21);
  t.e[cut - 1] = 0.3;
  const Halves h0 = solved_halves(t, cut);
  std::vector<double> results[2];
  for (const int sign : {0, 1}) {
    Halves h = h0;
    // Both runs start from the same halves. That is valid for either sign because the tear
    // subtracted |rho|.
    double rho = sign == 0 ? h.rho : -h.rho;
    std::vector<double> work(4 * n + n * n);
    std::vector<Int> iwork(4 * n);
    Int info = -1;
    qel_lapack_dlaed1(n, h.d.data(), h.q.data(), n, h.indxq.data(), rho, cut, work.data(), iwork.data(),
                      info);
    ASSERT_EQ(info, 0);
    // The vector of the update has squared length 2, so normalizing it turns rho into |2 * rho| =
    // 0.6 for both signs. Equality holds since doubling a double is exact.
    EXPECT_EQ(rho, 0.6);
    results[sign] = h.d;
    // The merged pairs solve the whole matrix once sorted by indxq.
    std::vector<double> w(n), z(n * n);
    for (Int i = 0; i < n; ++i) {
      w[i] = h.d[h.indxq[i] - 1];
      std::copy_n(h.q.data() + (h.indxq[i] - 1) * n, n, z.data() + i * n);
    }
    Tridiagonal ts = t;
    if (sign == 1) {
      // -rho is the matrix with the coupling negated: the same spectrum.
      ts.e[cut - 1] = -ts.e[cut - 1];
    }
    EXPECT_TRUE(test::residual_ok(test::tridiagonal_residual(ts, w.data(), z.data(), n), 30));
  }
  EXPECT_EQ(results[0], results[1]);
  double d[1], q[1], work[4];
  Int indxq[1], iwork[4], info = 0;
  double rho = 1.0;
  // Order 0 is accepted but ldq must still be at least 1, so ldq is what gets reported.
  qel_lapack_dlaed1(0, d, q, 0, indxq, rho, 0, work, iwork, info);
  EXPECT_EQ(info, -4);
  // The cut may not lie past n / 2: 3 is refused for n = 4. The arrays are far too short for this
  // order, so the call must return before it uses them.
  qel_lapack_dlaed1(4, d, q, 4, indxq, rho, 3, work, iwork, info);
  EXPECT_EQ(info, -7);
}

TEST(Tree, AFailedAllocationRunsOnOneThreadWithTheSameResult) {
  const Int n = 200;
  const Tridiagonal t0 = test::random_tridiagonal(n, 8);
  qel_serv_set_num_threads(4);
  std::vector<double> results[2];
  for (const int fail : {0, 1}) {
    Tridiagonal t = t0;
    // qstore has a single entry because icompq 2 builds the eigenvectors directly in q and must
    // not need that storage.
    std::vector<double> q(n * n), qstore(1), work(4 * n + n * n);
    std::vector<Int> iwork(3 + 5 * n);
    Int info = -1;
    if (fail == 1) {
      // The failure lasts for the merge tree's call only; the guard ends with this branch, before
      // the residual check.
      test::HeapFailure none(0);
      qel_lapack_dlaed0(2, n, n, t.d.data(), t.e.data(), q.data(), n, qstore.data(), n, work.data(),
                        iwork.data(), info);
    } else {
      qel_lapack_dlaed0(2, n, n, t.d.data(), t.e.data(), q.data(), n, qstore.data(), n, work.data(),
                        iwork.data(), info);
    }
    ASSERT_EQ(info, 0);
    EXPECT_TRUE(test::residual_ok(test::tridiagonal_residual(t0, t.d.data(), q.data(), n), 30));
    results[fail] = t.d;
  }
  // The complex tree falls back the same way.
  std::vector<double> zresults[2];
  for (const int fail : {0, 1}) {
    Tridiagonal t = t0;
    std::vector<zcomplex> q(n * n), qstore(n * n);
    // The complex tree multiplies the matrix it finds in q by the eigenvectors, so starting from
    // the identity yields the eigenvectors of T themselves.
    for (Int i = 0; i < n; ++i) q[i + i * n] = zcomplex{1.0, 0.0};
    // The factor 8 is the number of levels for n = 200, the smallest power with 2^8 = 256 >= 200.
    // It has to grow with n.
    std::vector<double> rwork(1 + 3 * n + 2 * n * 8 + n * n + 2 * n * n);
    std::vector<Int> iwork(6 + 6 * n + 5 * n * 8);
    Int info = -1;
    if (fail == 1) {
      test::HeapFailure none(0);
      qel_lapack_zlaed0(n, n, t.d.data(), t.e.data(), q.data(), n, qstore.data(), n, rwork.data(),
                        iwork.data(), info);
    } else {
      qel_lapack_zlaed0(n, n, t.d.data(), t.e.data(), q.data(), n, qstore.data(), n, rwork.data(),
                        iwork.data(), info);
    }
    ASSERT_EQ(info, 0);
    EXPECT_TRUE(test::residual_ok(test::tridiagonal_residual(t0, t.d.data(), q.data(), n, 2), 30));
    zresults[fail] = t.d;
  }
  qel_serv_set_num_threads(0);
  // Losing the extra memory may cost speed but not a single bit of the eigenvalues, in the real
  // tree and in the complex one.
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(zresults[0], zresults[1]);
  Int info = 0;
  double x[1];
  Int ix[1];
  qel_lapack_dlaed0(3, 1, 1, x, x, x, 1, x, 1, x, ix, info);
  EXPECT_EQ(info, -1);
  // With icompq 1 the row count qsiz = 0 is below n = 2, which is reported as the second argument.
  qel_lapack_dlaed0(1, 0, 2, x, x, x, 2, x, 2, x, ix, info);
  EXPECT_EQ(info, -2);
  qel_lapack_dlaed0(2, 2, 2, x, x, x, 2, x, 1, x, ix, info);
  EXPECT_EQ(info, -9);
}

TEST(Tree, EigenvaluesAloneLeaveTheVectorArraysUntouched) {
  // icompq 0: the logged merges without vectors. Divide and conquer sends "N" to the root-free
  // solver, so nothing else reaches this branch; q and qstore must not even be read.
  for (const int threads : {1, 4}) {
    const test::Team team(threads);
    for (const Int n : {26, 100, 300}) {
      // lgn ends as the smallest exponent with 2^lgn >= n: 5 for n = 26, 7 for 100 and 9 for 300.
      // The workspace sizes below depend on it.
      Int lgn = 0;
      while ((Int{1} << lgn) < n) ++lgn;
      for (const Matrix& mat : matrices(n)) {
        // The tree takes its blocks scaled to a largest entry of 1, as divide and conquer passes them.
        if (std::string(mat.name).find("1e") != std::string::npos) continue;
        Tridiagonal t = mat.t;
        std::vector<double> q(n * n, test::canary()), qstore(n * n, test::canary());
        std::vector<double> work(1 + 3 * n + 2 * n * lgn + 3 * n * n);
        std::vector<Int> iwork(6 + 6 * n + 5 * n * lgn);
        Int info = -1;
        qel_lapack_dlaed0(0, n, n, t.d.data(), t.e.data(), q.data(), n, qstore.data(), n, work.data(),
                          iwork.data(), info);
        ASSERT_EQ(info, 0) << mat.name << " n " << n;
        // The tree is held to a weaker order than the full drivers: neighbours may be out of order
        // by rounding.
        EXPECT_TRUE(test::ascending_to_rounding(t.d.data(), n)) << mat.name;
        EXPECT_TRUE(test::residual_ok(eigenvalue_error(mat.t, t.d), 20)) << mat.name << " n " << n;
        EXPECT_TRUE(std::all_of(q.begin(), q.end(), [](double v) { return test::is_canary(v); }));
        EXPECT_TRUE(std::all_of(qstore.begin(), qstore.end(), [](double v) { return test::is_canary(v); }));
      }
    }
  }
}

struct DcCase {
  Int n;
  int threads;
};

class DivideAndConquer : public ::testing::TestWithParam<DcCase> {
 protected:
  // Runs even when a failed ASSERT leaves the test body early, so the thread setting cannot leak
  // into the next case.
  void TearDown() override { qel_serv_set_num_threads(0); }
};

TEST_P(DivideAndConquer, EigenpairsByTheTreeOnEveryPath) {
  const DcCase c = GetParam();
  const test::Team team(c.threads);
  const Int n = c.n;
  for (const Matrix& mat : matrices(n)) {
    // Computed once per matrix and shared by the blocks below, as the bisection is slow. Each
    // block then takes a fresh copy of the matrix, because the solvers overwrite it.
    const std::vector<long double> ref = sturm_eigenvalues(mat.t);
    // compz I: the tree with full eigenvectors.
    {
      Tridiagonal t = mat.t;
      // These lengths are the exact minimum for compz 'I', the same numbers the workspace query
      // answers.
      std::vector<double> z(n * n), work(1 + 4 * n + n * n);
      std::vector<Int> iwork(3 + 5 * n);
      Int info = -1;
      qel_lapack_dstedc('I', n, t.d.data(), t.e.data(), z.data(), n, work.data(),
                        static_cast<Int>(work.size()), iwork.data(), static_cast<Int>(iwork.size()), info);
      ASSERT_EQ(info, 0) << mat.name;
      EXPECT_TRUE(test::ascending(t.d.data(), n)) << mat.name;
      EXPECT_TRUE(test::residual_ok(eigenvalue_error(mat.t, t.d, ref), 20)) << mat.name << " I";
      EXPECT_TRUE(test::residual_ok(test::tridiagonal_residual(mat.t, t.d.data(), z.data(), n), 30))
          << mat.name;
      EXPECT_TRUE(test::residual_ok(test::orthogonality(n, z.data(), n), 30)) << mat.name;
    }
    // compz V from the identity: the logged tree, real and complex.
    {
      Tridiagonal t = mat.t;
      Int info = -1, lw = 0, liw = 0;
      double q1;
      Int q2;
      // A length of -1 asks for the sizes only: they come back in the first entry of each
      // workspace, and the matrix Z may be null.
      qel_lapack_dstedc('V', n, t.d.data(), t.e.data(), nullptr, n, &q1, -1, &q2, -1, info);
      lw = static_cast<Int>(q1);
      liw = q2;
      std::vector<double> z(n * n), work(lw);
      std::vector<Int> iwork(liw);
      // compz 'V' updates the matrix passed in Z, so the identity is needed to obtain the
      // eigenvectors of T.
      for (Int i = 0; i < n; ++i) z[i + i * n] = 1.0;
      qel_lapack_dstedc('V', n, t.d.data(), t.e.data(), z.data(), n, work.data(), lw, iwork.data(), liw,
                        info);
      ASSERT_EQ(info, 0) << mat.name;
      EXPECT_TRUE(test::ascending(t.d.data(), n)) << mat.name;
      EXPECT_TRUE(test::residual_ok(eigenvalue_error(mat.t, t.d, ref), 20)) << mat.name << " V";
      EXPECT_TRUE(test::residual_ok(test::tridiagonal_residual(mat.t, t.d.data(), z.data(), n), 30))
          << mat.name;
      EXPECT_TRUE(test::residual_ok(test::orthogonality(n, z.data(), n), 30)) << mat.name;
    }
    {
      Tridiagonal t = mat.t;
      zcomplex wq;
      double rq;
      Int iq, info = -1;
      qel_lapack_zstedc('V', n, t.d.data(), t.e.data(), nullptr, n, &wq, -1, &rq, -1, &iq, -1, info);
      // The complex size comes back in the real part of the first work entry; the real and integer
      // workspaces have queries of their own.
      std::vector<zcomplex> z(n * n), work(static_cast<std::size_t>(wq.re));
      std::vector<double> rwork(static_cast<std::size_t>(rq));
      std::vector<Int> iwork(iq);
      for (Int i = 0; i < n; ++i) z[i + i * n] = zcomplex{1.0, 0.0};
      qel_lapack_zstedc('V', n, t.d.data(), t.e.data(), z.data(), n, work.data(),
                        static_cast<Int>(work.size()), rwork.data(), static_cast<Int>(rwork.size()),
                        iwork.data(), iq, info);
      ASSERT_EQ(info, 0) << mat.name;
      EXPECT_TRUE(test::ascending(t.d.data(), n)) << mat.name;
      EXPECT_TRUE(test::residual_ok(test::tridiagonal_residual(mat.t, t.d.data(), z.data(), n, 2), 30))
          << mat.name;
      EXPECT_TRUE(test::residual_ok(test::orthogonality(n, z.data(), n), 30)) << mat.name;
    }
    // Complex compz I: the real solver's eigenvectors copied into Z.
    {
      Tridiagonal t = mat.t;
      zcomplex wq;
      double rq;
      Int iq, info = -1;
      qel_lapack_zstedc('I', n, t.d.data(), t.e.data(), nullptr, n, &wq, -1, &rq, -1, &iq, -1, info);
      // One complex entry is enough here because the real solver does its work in rwork. Z starts
      // at zero and the solver has to fill it.
      std::vector<zcomplex> z(n * n), work(1);
      std::vector<double> rwork(static_cast<std::size_t>(rq));
      std::vector<Int> iwork(iq);
      qel_lapack_zstedc('I', n, t.d.data(), t.e.data(), z.data(), n, work.data(), 1, rwork.data(),
                        static_cast<Int>(rwork.size()), iwork.data(), iq, info);
      ASSERT_EQ(info, 0) << mat.name;
      EXPECT_TRUE(test::residual_ok(test::tridiagonal_residual(mat.t, t.d.data(), z.data(), n, 2), 30))
          << mat.name;
    }
    // compz N: the eigenvalues alone.
    {
      Tridiagonal t = mat.t;
      double work[1];
      Int iwork[1], info = -1;
      // Without vectors Z may be null, and one entry in each workspace is sufficient.
      qel_lapack_dstedc('N', n, t.d.data(), t.e.data(), nullptr, 1, work, 1, iwork, 1, info);
      ASSERT_EQ(info, 0);
      EXPECT_TRUE(test::residual_ok(eigenvalue_error(mat.t, t.d, ref), 20)) << mat.name << " N";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DivideAndConquer,
                         ::testing::Values(DcCase{26, 1}, DcCase{27, 4}, DcCase{51, 1}, DcCase{100, 2},
                                           DcCase{100, 4}, DcCase{300, 1}, DcCase{300, 4}, DcCase{401, 3}));

TEST(DivideAndConquer, TheMinimumWorkspaceIsEnough) {
  // The work array ends at an unreadable page: a solver that needs more than its stated minimum
  // faults here. The last merge of compz V takes k^2 doubles behind the tree's other work.
  for (const int threads : {1, 4}) {
    const test::Team team(threads);
    for (const char compz : {'V', 'I'}) {
      const Int n = 120;
      const Tridiagonal t0 = test::random_tridiagonal(n, 77);
      Tridiagonal t = t0;
      double wq;
      Int iq, info = -1;
      qel_lapack_dstedc(compz, n, t.d.data(), t.e.data(), nullptr, n, &wq, -1, &iq, -1, info);
      const Int lwork = static_cast<Int>(wq);
      // Allocated as a single column of exactly the length the query gave, so its last double sits
      // against the guard page. iwork is a plain vector and gets no such check.
      test::GuardedMatrix<double> work(lwork, 1, lwork);
      std::vector<Int> iwork(iq);
      std::vector<double> z(n * n, 0.0);
      // 'V' needs the identity as its starting matrix; for 'I' the content does not matter because
      // the solver sets Z itself.
      for (Int i = 0; i < n; ++i) z[i + i * n] = 1.0;
      qel_lapack_dstedc(compz, n, t.d.data(), t.e.data(), z.data(), n, work.data(), lwork, iwork.data(), iq,
                        info);
      ASSERT_EQ(info, 0) << compz;
      EXPECT_TRUE(test::residual_ok(test::tridiagonal_residual(t0, t.d.data(), z.data(), n), 30)) << compz;
    }
    // The complex twin: its last logged merge fills the real workspace to the last double.
    for (const char compz : {'V', 'I'}) {
      const Int n = 120;
      const Tridiagonal t0 = test::random_tridiagonal(n, 78);
      Tridiagonal t = t0;
      zcomplex wq;
      double rq;
      Int iq, info = -1;
      qel_lapack_zstedc(compz, n, t.d.data(), t.e.data(), nullptr, n, &wq, -1, &rq, -1, &iq, -1, info);
      // Both floating-point workspaces are guarded here, each at exactly the size the query
      // answered.
      const Int lwork = static_cast<Int>(wq.re), lrwork = static_cast<Int>(rq);
      test::GuardedMatrix<zcomplex> work(lwork, 1, lwork);
      test::GuardedMatrix<double> rwork(lrwork, 1, lrwork);
      std::vector<Int> iwork(iq);
      std::vector<zcomplex> z(n * n, zcomplex{0.0, 0.0});
      for (Int i = 0; i < n; ++i) z[i + i * n] = zcomplex{1.0, 0.0};
      qel_lapack_zstedc(compz, n, t.d.data(), t.e.data(), z.data(), n, work.data(), lwork, rwork.data(),
                        lrwork, iwork.data(), iq, info);
      ASSERT_EQ(info, 0) << compz;
      EXPECT_TRUE(test::residual_ok(test::tridiagonal_residual(t0, t.d.data(), z.data(), n, 2), 30)) << compz;
    }
  }
}

TEST(DivideAndConquer, WorkspaceAnswersSplitsAndErrors) {
  double w[1];
  Int iw[1], info = 0;
  // One length of -1 is enough to make the whole call a query, even though the other is 1; the
  // next query does it the other way round. Both sizes are answered each time.
  qel_lapack_dstedc('V', 100, nullptr, nullptr, nullptr, 100, w, -1, iw, 1, info);
  EXPECT_EQ(info, 0);
  // 100 needs 7 levels, as 2^7 = 128, so the answer is 1 + 300 + 1400 + 40000 = 41701 doubles and
  // 6 + 600 + 3500 = 4106 integers.
  EXPECT_EQ(w[0], 1.0 + 300 + 2 * 100 * 7 + 4 * 100 * 100);
  EXPECT_EQ(iw[0], 6 + 600 + 5 * 100 * 7);
  qel_lapack_dstedc('I', 100, nullptr, nullptr, nullptr, 100, w, 1, iw, -1, info);
  EXPECT_EQ(w[0], 1.0 + 400 + 100 * 100);
  EXPECT_EQ(iw[0], 3 + 500);
  qel_lapack_dstedc('X', 2, nullptr, nullptr, nullptr, 2, w, -1, iw, -1, info);
  EXPECT_EQ(info, -1);
  // A query still checks its arguments: ldz = 29 is too small for 30 rows.
  qel_lapack_dstedc('I', 30, nullptr, nullptr, nullptr, 29, w, -1, iw, -1, info);
  EXPECT_EQ(info, -6);
  // The minimum for order 30 is 1 + 120 + 900 = 1021, so a length of 10 is refused as argument 8.
  qel_lapack_dstedc('I', 30, nullptr, nullptr, nullptr, 30, w, 10, iw, 1000, info);
  EXPECT_EQ(info, -8);
  // The complex twin's checks on orders below 2.
  zcomplex zw[1];
  double rw[1];
  qel_lapack_zstedc('X', 1, nullptr, nullptr, nullptr, 1, zw, -1, rw, -1, iw, -1, info);
  EXPECT_EQ(info, -1);
  qel_lapack_zstedc('N', -1, nullptr, nullptr, nullptr, 1, zw, -1, rw, -1, iw, -1, info);
  EXPECT_EQ(info, -2);
  // A diagonal matrix of order 40 splits into blocks of order 1: only the sort runs.
  const Int n = 40;
  std::vector<double> d(n), e(n - 1, 0.0), z(n * n), work(1 + 4 * n + n * n);
  std::vector<Int> iwork(3 + 5 * n);
  // 7 and 40 share no factor, so i * 7 mod 40 takes each value from 0 to 39 once and the sorted
  // result must be 0, 1, 2 and so on.
  for (Int i = 0; i < n; ++i) d[i] = static_cast<double>((i * 7) % n);
  qel_lapack_dstedc('I', n, d.data(), e.data(), z.data(), n, work.data(), static_cast<Int>(work.size()),
                    iwork.data(), static_cast<Int>(iwork.size()), info);
  EXPECT_EQ(info, 0);
  for (Int j = 0; j < n; ++j) {
    EXPECT_EQ(d[j], static_cast<double>(j));
    // Sorted value j came from the row i with 7 * i = j mod 40. For j = 1 that is row 23, so
    // column 1 must have its 1 there.
    const Int row = (j * 23) % n;  // 7 * 23 = 161 = 1 mod 40
    EXPECT_EQ(z[row + j * n], 1.0);
  }
}

TEST(DivideAndConquer, QueriesAtTheLargestOrdersAnswerSizesThatDoNotWrap) {
  // The sizes grow as n^2: each answer is the exact size a + b*n + c*n*lgn + d*n^2 (lgn the
  // levels of the tree: 30 for n = 2^30, 31 for 2^31 - 1), or the end of the 64-bit range past
  // it, never a wrapped or negative count.
  struct Size {
    // The coefficients of 1, n, n * lgn and n^2, in that order.
    int a, b, c, d;
    // The 128-bit arithmetic keeps the expected value itself from wrapping. With d = 4, n = 2^30
    // gives about 2^62, which still fits, while n = 2^31 - 1 gives nearly 2^64 and is cut to the
    // largest Int.
    Int at(Int n, Int lgn) const {
      const auto exact = static_cast<__int128>(a) + static_cast<__int128>(b) * n +
                         static_cast<__int128>(c) * n * lgn + static_cast<__int128>(d) * n * n;
      return exact < std::numeric_limits<Int>::max() ? static_cast<Int>(exact)
                                                     : std::numeric_limits<Int>::max();
    }
  };
  struct Query {
    bool cplx;
    char compz;
    Size work, rwork, iwork;
  };
  // The real solver has no real workspace apart from work, so its rwork entry stays zero and is
  // not compared.
  const Query queries[] = {{false, 'V', {1, 3, 2, 4}, {}, {6, 6, 5, 0}},
                           {false, 'I', {1, 4, 0, 1}, {}, {3, 5, 0, 0}},
                           {true, 'V', {0, 0, 0, 1}, {1, 3, 2, 3}, {6, 6, 5, 0}},
                           {true, 'I', {1, 0, 0, 0}, {1, 4, 0, 2}, {3, 5, 0, 0}}};
  for (const Int n : {Int{1} << 30, Int{2147483647}})
    for (const Query& q : queries) {
      const Int lgn = n == Int{1} << 30 ? 30 : 31;
      // The negative starting values match no valid answer, so an output the query forgets to
      // write is noticed.
      Int iw[1] = {-5}, info = -7;
      double w[1] = {-5}, rw[1] = {-5};
      zcomplex zw[1] = {{-5, -5}};
      if (q.cplx) {
        qel_lapack_zstedc(q.compz, n, nullptr, nullptr, nullptr, n, zw, -1, rw, -1, iw, -1, info);
        // Moves the complex solver's answer into w so that one check below serves both solvers.
        w[0] = zw[0].re;
        EXPECT_EQ(rw[0], static_cast<double>(q.rwork.at(n, lgn))) << q.compz << " n " << n;
      } else {
        qel_lapack_dstedc(q.compz, n, nullptr, nullptr, nullptr, n, w, -1, iw, -1, info);
      }
      EXPECT_EQ(info, 0);
      // The size is returned as a double, which cannot hold every integer above 2^53. The exact
      // value is converted in the same way before comparing, whereas the integer workspace below
      // is compared exactly.
      EXPECT_EQ(w[0], static_cast<double>(q.work.at(n, lgn))) << q.cplx << q.compz << " n " << n;
      EXPECT_EQ(iw[0], q.iwork.at(n, lgn)) << q.cplx << q.compz << " n " << n;
    }
}

}  // namespace
}  // namespace qel
