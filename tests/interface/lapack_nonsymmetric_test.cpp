// The non-symmetric eigenproblem exports: 32-bit outputs, workspace queries, a reduction end to
// end, and errors reported under their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <thread>
#include <vector>

#include "qel/lapack.h"

namespace {

// Drives the non-symmetric eigenvalue routines through pointer arguments and compares the results
// with small matrices solved by hand, or with the input rebuilt from its factors. Matrices are
// stored by columns, rows and columns count from 1, and complex data is a double array of (real,
// imaginary) pairs. Calls within a test are chained: balancing hands ilo and ihi to the reduction,
// whose reflectors and tau then become Q in place. Error tests capture standard output, because a
// bad argument is reported there as text and in info as its negated position.
TEST(NonsymmetricExports, BalanceReduceAndFormQ) {
  int n = 4, lda = 4, ilo = -5, ihi = -5, info = 3;
  // Read by columns, row 4 is (0, 0, 0, 9) and column 1 is (5, 0, 0, 0), so the eigenvalues 9 and
  // 5 split off by themselves. Only the block [2 6; 3 7] in rows 2 to 3 stays coupled, hence ilo =
  // 2 and ihi = 3.
  std::vector<double> a{5, 0, 0, 0, 1, 2, 3, 0, 1, 6, 7, 0, 1, 1, 1, 9}, scale(4);
  dgebal("B", &n, a.data(), &lda, &ilo, &ihi, scale.data(), &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ilo, 2);
  EXPECT_EQ(ihi, 3);
  int query = -1, lwork = 0;
  double size = 0.0;
  std::vector<double> tau(3);
  dgehrd(&n, &ilo, &ihi, a.data(), &lda, tau.data(), &size, &query, &info);
  EXPECT_EQ(info, 0);
  // The query, lwork = -1, answers 32 * n = 128 for n = 4.
  EXPECT_EQ(size, 128.0);
  lwork = static_cast<int>(size);
  std::vector<double> work(static_cast<std::size_t>(lwork));
  dgehrd(&n, &ilo, &ihi, a.data(), &lda, tau.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  dorghr(&n, &ilo, &ihi, a.data(), &lda, tau.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  // Q is the identity outside rows and columns ilo+1..ihi, orthogonal inside.
  EXPECT_EQ(a[0], 1.0);
  EXPECT_EQ(a[5], 1.0);
  EXPECT_EQ(a[15], 1.0);
  // Here ilo + 1 = ihi = 3, so the free part of Q is the single entry a[10]. It may have either
  // sign, which is why squares are compared.
  EXPECT_NEAR(a[10] * a[10] + a[11] * a[11], 1.0, 1e-15);
  int m = 4;
  // The back-transform needs the ilo, ihi and scale left by dgebal, so it has to come before
  // zgebal overwrites them.
  dgebak("B", "R", &n, &ilo, &ihi, scale.data(), &m, a.data(), &lda, &info);
  EXPECT_EQ(info, 0);
  std::vector<double> z(8, 0.0);
  z[0] = 1.0;
  z[5] = 1.0;
  int m2 = 2, n2 = 2;
  // Job N neither permutes nor scales, so the range comes back as the whole matrix, 1 to 2,
  // whatever z holds.
  zgebal("N", &n2, z.data(), &n2, &ilo, &ihi, scale.data(), &info);
  EXPECT_EQ(ilo, 1);
  EXPECT_EQ(ihi, 2);
  zgebak("P", "L", &n2, &ilo, &ihi, scale.data(), &m2, z.data(), &n2, &info);
  EXPECT_EQ(info, 0);
}

TEST(NonsymmetricExports, ComplexReduceAndFormQ) {
  // A = Q H Q^H on a 5 x 5 complex matrix through the exports, with complex workspace answers.
  int n = 5, lda = 5, ilo = 1, ihi = 5, query = -1, info = 3;
  // The 25 complex entries take 50 doubles and the n - 1 = 4 complex tau take 8. size starts at
  // -1, so the zero imaginary part expected below must have been written by the query.
  std::vector<double> a(50), tau(8), size(2, -1.0);
  for (int k = 0; k < 50; ++k) a[k] = std::sin(1.0 + 0.7 * k);
  const auto a0 = a;
  zgehrd(&n, &ilo, &ihi, a.data(), &lda, tau.data(), size.data(), &query, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(size[0], 160.0);
  EXPECT_EQ(size[1], 0.0);
  int lwork = static_cast<int>(size[0]);
  // lwork counts complex elements, so 160 of them need 320 doubles.
  std::vector<double> work(2 * static_cast<std::size_t>(lwork));
  zgehrd(&n, &ilo, &ihi, a.data(), &lda, tau.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  std::vector<std::complex<double>> h(25), q(25);
  // H must be copied out before zunghr replaces a with Q. Entries more than one below the diagonal
  // hold reflector data, not H, so they are taken as zero.
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i)
      h[i + 5 * j] = i > j + 1 ? 0.0 : std::complex<double>(a[2 * (i + 5 * j)], a[2 * (i + 5 * j) + 1]);
  zunghr(&n, &ilo, &ihi, a.data(), &lda, tau.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  for (int k = 0; k < 25; ++k) q[k] = {a[2 * k], a[2 * k + 1]};
  double worst = 0.0;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) {
      std::complex<double> s = 0.0, u = 0.0;
      // s gathers entry (i, j) of Q H Q^H and u the same entry of Q^H Q, so one pass checks both
      // the factorization and that Q is unitary.
      for (int k = 0; k < 5; ++k) {
        u += std::conj(q[k + 5 * i]) * q[k + 5 * j];
        for (int l = 0; l < 5; ++l) s += q[i + 5 * k] * h[k + 5 * l] * std::conj(q[j + 5 * l]);
      }
      worst =
          std::max({worst, std::abs(s - std::complex<double>(a0[2 * (i + 5 * j)], a0[2 * (i + 5 * j) + 1])),
                    std::abs(u - (i == j ? 1.0 : 0.0))});
    }
  EXPECT_LT(worst, 1e-14);
}

TEST(NonsymmetricExports, ReorderReturnsTheAdjustedRows) {
  // Blocks: 1 x 1 at row 1, a pair at rows 2-3; naming the pair by its second row moves it up.
  int n = 3, ld = 3, ifst = 3, ilst = 1, info = 5;
  // By columns, T has 0.5 at row 1 and the pair [1 2; -1 1] at rows 2 to 3, with eigenvalues 1 +-
  // i*sqrt(2). q starts as the identity.
  std::vector<double> t{0.5, 0, 0, 0.3, 1, -1, 0.2, 2, 1}, q{1, 0, 0, 0, 1, 0, 0, 0, 1}, work(3);
  dtrexc("V", &n, t.data(), &ld, q.data(), &ld, &ifst, &ilst, work.data(), &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ifst, 2);
  EXPECT_EQ(ilst, 1);
  EXPECT_NE(t[1], 0.0);  // the pair now starts at row 1
  EXPECT_NEAR(t[8], 0.5, 1e-15);
}

// All orders are 1, so the matrices are plain scalars and a single integer serves as every leading
// dimension. With sgn = -1 the equation is A*X - X*B = scale*C, and X overwrites C.
TEST(NonsymmetricExports, SylvesterSolve) {
  int m = 1, n = 1, one = 1, sgn = -1, info = 3;
  double a = 3.0, b = 1.0, c = 4.0, scale = 0.0;
  dtrsyl("N", "C", &sgn, &m, &n, &a, &one, &b, &one, &c, &one, &scale, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(c, 2.0);  // 3x - x = 4
  // The sign must be 1 or -1, so 0 is refused as the third argument.
  sgn = 0;
  testing::internal::CaptureStdout();
  dtrsyl("N", "N", &sgn, &m, &n, &a, &one, &b, &one, &c, &one, &scale, &info);
  EXPECT_EQ(info, -3);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Parameter 3 was incorrect on entry to DTRSYL"),
            std::string::npos);
}

TEST(NonsymmetricExports, ComplexReorderAndSylvester) {
  int n = 2, ld = 2, one = 1, two = 2, info = 4, sgn = 1;
  // As pairs by columns, T = [1+i 3; 0 2-i] and q is the identity.
  std::vector<double> t{1, 1, 0, 0, 3, 0, 2, -1}, q{1, 0, 0, 0, 0, 0, 1, 0};
  ztrexc("V", &n, t.data(), &ld, q.data(), &ld, &one, &two, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(t[0], 2.0);  // the diagonal entries changed places exactly
  EXPECT_EQ(t[7], 1.0);
  // The option C applies to A, so the equation is A^H*x + x*B = C. A = 2 is real, the conjugation
  // changes nothing, and x = 2 + i overwrites c as (2, 1).
  double a[2] = {2, 0}, b[2] = {1, 0}, c[2] = {6, 3}, scale = 0;
  ztrsyl("C", "N", &sgn, &one, &one, a, &one, b, &one, c, &one, &scale, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(c[0], 2.0);  // (2 + 1) x = 6 + 3i
  EXPECT_EQ(c[1], 1.0);
}

// The imaginary part can be ignored because both members of a conjugate pair share their real
// part, so the selection cannot split a pair.
int select_positive(const double* wr, const double*) { return *wr > 0.0 ? 1 : 0; }
int select_negative(const double* wr, const double*) { return *wr < 0.0 ? 1 : 0; }

/// dgees, fifty times, on a tridiagonal matrix with two eigenvalues of each sign: true when every
/// call selects two and puts them first.
bool ordered_schur(qel_dselect2 select, int expected_sdim) {
  int n = 4, ld = 4, sdim = -1, info = -1, lwork = 200;
  // The products of facing off-diagonal entries, 1*1, 2*1 and 3*1, are positive, so the matrix is
  // similar to a symmetric one and its eigenvalues are real. The leading minors 2, -7, -32 and 53
  // change sign twice, which gives two negative eigenvalues and leaves two positive.
  std::vector<double> a{2, 1, 0, 0, 1, -3, 1, 0, 0, 2, 4, 1, 0, 0, 3, -1}, wr(4), wi(4), vs(16), work(200);
  int bwork[4];
  for (int round = 0; round < 50; ++round) {
    // dgees overwrites its matrix with the Schur form, so each round needs a fresh copy.
    auto t = a;
    dgees("V", "S", select, &n, t.data(), &ld, &sdim, wr.data(), wi.data(), vs.data(), &ld, work.data(),
          &lwork, bwork, &info);
    if (info != 0 || sdim != expected_sdim) return false;
    // The sorting function is asked again about the returned eigenvalues: it must accept exactly
    // those at positions 0 to sdim - 1.
    for (int j = 0; j < n; ++j) {
      if ((select(&wr[j], &wi[j]) != 0) != (j < sdim)) return false;
    }
  }
  return true;
}

TEST(NonsymmetricExports, EigenvaluesAndVectors) {
  int n = 2, ld = 2, info = -1, lwork = 8;
  std::vector<double> a{0, 1, -1, 0}, wr(2), wi(2), vr(4), work(8);  // rotation: eigenvalues +-i
  dgeev("N", "V", &n, a.data(), &ld, wr.data(), wi.data(), nullptr, &ld, vr.data(), &ld, work.data(), &lwork,
        &info);
  EXPECT_EQ(info, 0);
  EXPECT_NEAR(wr[0], 0.0, 1e-15);
  // The real driver lists a conjugate pair with the positive imaginary part first, so the sign can
  // be checked here.
  EXPECT_NEAR(wi[0], 1.0, 1e-15);
  EXPECT_EQ(wi[1], -wi[0]);
  // For a pair, the two columns of vr are the real and imaginary parts of one vector, so its
  // squared norm is the sum over all four entries.
  EXPECT_NEAR(vr[0] * vr[0] + vr[1] * vr[1] + vr[2] * vr[2] + vr[3] * vr[3], 1.0, 1e-15);
}

// The two threads sort with opposite rules, and their calls can overlap. If the selection were
// kept in storage common to both, one call could sort by the other's rule and ordered_schur would
// return false. Each thread writes its own flag, which is read only after both joins.
TEST(NonsymmetricExports, TwoThreadsSortWithTheirOwnSelections) {
  bool first = false, second = false;
  std::thread t1([&] { first = ordered_schur(&select_positive, 2); });
  std::thread t2([&] { second = ordered_schur(&select_negative, 2); });
  t1.join();
  t2.join();
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
}

// w points to one complex eigenvalue, so index 1 is its imaginary part.
int select_upper(const void* w) { return static_cast<const double*>(w)[1] > 0.0 ? 1 : 0; }
int select_lower(const void* w) { return static_cast<const double*>(w)[1] < 0.0 ? 1 : 0; }

/// zgees, fifty times, on a complex matrix with two eigenvalues above the real axis and two
/// below: true when every call selects two, puts them first and narrows sdim back.
bool ordered_complex_schur(qel_zselect1 select) {
  int n = 4, ld = 4, sdim = -1, info = -1, lwork = 64;
  // Upper triangular with the diagonal 1+i, 2-i, 3+2i, -1-3i, so the answer is known.
  std::vector<double> a(32, 0.0), w(8), vs(32), work(128), rwork(4);
  // The imaginary signs alternate down the diagonal, so both selections force swaps: the upper one
  // takes entries 1 and 3, the lower one entries 2 and 4.
  const double diag[4][2] = {{1, 1}, {2, -1}, {3, 2}, {-1, -3}};
  for (int j = 0; j < 4; ++j) {
    a[2 * (j + j * 4)] = diag[j][0], a[2 * (j + j * 4) + 1] = diag[j][1];
    // Entries above the diagonal leave the eigenvalues of a triangular matrix unchanged, but they
    // couple them, so reordering has more to update than the diagonal.
    for (int i = 0; i < j; ++i) a[2 * (i + j * 4)] = 0.5 * (i + 1), a[2 * (i + j * 4) + 1] = -0.25 * j;
  }
  int bwork[4];
  for (int round = 0; round < 50; ++round) {
    auto t = a;
    zgees("V", "S", select, &n, t.data(), &ld, &sdim, w.data(), vs.data(), &ld, work.data(), &lwork,
          rwork.data(), bwork, &info);
    if (info != 0 || sdim != 2) return false;
    for (int j = 0; j < n; ++j) {
      if ((select(&w[2 * j]) != 0) != (j < sdim)) return false;
    }
  }
  return true;
}

TEST(NonsymmetricExports, ComplexEigenvaluesAndVectors) {
  // [[0, 1], [-1, 0]] has eigenvalues +-i; as a complex matrix both are eigenvalues of their own.
  int n = 2, ld = 2, info = -1, lwork = -1;
  std::vector<double> a{0, 0, -1, 0, 1, 0, 0, 0}, w(4), vr(8), work(16), rwork(4);
  zgeev("N", "V", &n, a.data(), &ld, w.data(), nullptr, &ld, vr.data(), &ld, work.data(), &lwork,
        rwork.data(), &info);
  EXPECT_EQ(info, 0);
  // The answer must cover the minimum of 2n = 4 complex elements, which is exactly what the next
  // call passes.
  EXPECT_GE(work[0], 4.0);
  lwork = 4;
  zgeev("N", "V", &n, a.data(), &ld, w.data(), nullptr, &ld, vr.data(), &ld, work.data(), &lwork,
        rwork.data(), &info);
  EXPECT_EQ(info, 0);
  EXPECT_NEAR(w[0], 0.0, 1e-15);
  // Either of +-i may come first, so only the magnitude is fixed here and the second eigenvalue is
  // compared with the negated first.
  EXPECT_NEAR(std::fabs(w[1]), 1.0, 1e-15);
  EXPECT_NEAR(w[3], -w[1], 1e-15);
  // These four doubles are the two complex entries of the first eigenvector alone, unlike the real
  // driver's pair of columns.
  EXPECT_NEAR(vr[0] * vr[0] + vr[1] * vr[1] + vr[2] * vr[2] + vr[3] * vr[3], 1.0, 1e-15);
}

TEST(NonsymmetricExports, TwoThreadsSortComplexSchurFormsWithTheirOwnSelections) {
  bool first = false, second = false;
  std::thread t1([&] { first = ordered_complex_schur(&select_upper); });
  std::thread t2([&] { second = ordered_complex_schur(&select_lower); });
  t1.join();
  t2.join();
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
}

// Each call has one wrong argument. A leading dimension of 1 is too small for vectors of length 2,
// and lwork = 3 is below 2n = 4. Without vectors a leading dimension of 1 is accepted, so the
// workspace is what gets reported.
TEST(NonsymmetricExports, ComplexDriversReportArgumentErrorsUnderTheirNames) {
  int n = 2, one = 1, lwork = 3, big = 16, info = 0, sdim = 0;
  double a[8] = {}, w[4], v[8], work[32], rwork[4];
  testing::internal::CaptureStdout();
  zgeev("N", "V", &n, a, &n, w, v, &one, v, &one, work, &big, rwork, &info);
  EXPECT_EQ(info, -10);
  zgeev("N", "N", &n, a, &n, w, v, &one, v, &one, work, &lwork, rwork, &info);
  EXPECT_EQ(info, -12);
  // Without sorting, neither the selection function nor bwork is needed, so both may be null.
  zgees("V", "N", nullptr, &n, a, &n, &sdim, w, v, &one, work, &big, rwork, nullptr, &info);
  EXPECT_EQ(info, -10);
  zgees("N", "N", nullptr, &n, a, &n, &sdim, w, v, &one, work, &lwork, rwork, nullptr, &info);
  EXPECT_EQ(info, -12);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 10 was incorrect on entry to ZGEEV"), std::string::npos);
  EXPECT_NE(out.find("Parameter 12 was incorrect on entry to ZGEEV"), std::string::npos);
  EXPECT_NE(out.find("Parameter 10 was incorrect on entry to ZGEES"), std::string::npos);
  EXPECT_NE(out.find("Parameter 12 was incorrect on entry to ZGEES"), std::string::npos);
}

TEST(NonsymmetricExports, ReportArgumentErrorsUnderTheirNames) {
  int n = 3, bad = 2, ilo = 1, ihi = 3, lwork = 100, info = 0, m = 1;
  double a[9] = {}, tau[2] = {}, work[100] = {}, scale[3] = {1, 1, 1};
  testing::internal::CaptureStdout();
  dgebal("Q", &n, a, &n, &ilo, &ihi, scale, &info);
  EXPECT_EQ(info, -1);
  // bad = 2 is less than n = 3, so the leading dimension is refused: argument 5 here and in
  // dorghr, argument 9 in dgebak.
  dgehrd(&n, &ilo, &ihi, a, &bad, tau, work, &lwork, &info);
  EXPECT_EQ(info, -5);
  dorghr(&n, &ilo, &ihi, a, &bad, tau, work, &lwork, &info);
  EXPECT_EQ(info, -5);
  dgebak("B", "R", &n, &ilo, &ihi, scale, &m, a, &bad, &info);
  EXPECT_EQ(info, -9);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 1 was incorrect on entry to DGEBAL"), std::string::npos);
  EXPECT_NE(out.find("Parameter 5 was incorrect on entry to DGEHRD"), std::string::npos);
  EXPECT_NE(out.find("Parameter 5 was incorrect on entry to DORGHR"), std::string::npos);
  EXPECT_NE(out.find("Parameter 9 was incorrect on entry to DGEBAK"), std::string::npos);
  testing::internal::CaptureStdout();
  double z[18] = {}, ztau[4] = {}, zwork[200] = {};
  // Each value lies just outside its limit for n = 3: the reduction needs lwork of at least 3, ilo
  // starts at 1 and ihi ends at 3.
  int short_work = 2, no_work = 0, bad_ilo = 0, bad_ihi = 4;
  zgehrd(&n, &ilo, &ihi, z, &bad, ztau, zwork, &lwork, &info);
  EXPECT_EQ(info, -5);
  zgehrd(&n, &ilo, &ihi, z, &n, ztau, zwork, &short_work, &info);
  EXPECT_EQ(info, -8);
  EXPECT_EQ(zwork[0], 96.0);  // the answer precedes the report
  zunghr(&n, &bad_ilo, &ihi, z, &n, ztau, zwork, &lwork, &info);
  EXPECT_EQ(info, -2);
  zunghr(&n, &ilo, &bad_ihi, z, &n, ztau, zwork, &lwork, &info);
  EXPECT_EQ(info, -3);
  zunghr(&n, &ilo, &ihi, z, &n, ztau, zwork, &no_work, &info);  // lwork 0 < nh = 2
  EXPECT_EQ(info, -8);
  const std::string zout = testing::internal::GetCapturedStdout();
  EXPECT_NE(zout.find("Parameter 5 was incorrect on entry to ZGEHRD"), std::string::npos);
  EXPECT_NE(zout.find("Parameter 8 was incorrect on entry to ZGEHRD"), std::string::npos);
  EXPECT_NE(zout.find("Parameter 2 was incorrect on entry to ZUNGHR"), std::string::npos);
  EXPECT_NE(zout.find("Parameter 3 was incorrect on entry to ZUNGHR"), std::string::npos);
  EXPECT_NE(zout.find("Parameter 8 was incorrect on entry to ZUNGHR"), std::string::npos);
  testing::internal::CaptureStdout();
  // With n = 0 no row exists, so ifst = 1 is out of range and is reported even for an empty
  // matrix.
  int zero = 0, one = 1;
  dtrexc("N", &zero, a, &one, a, &one, &one, &one, work, &info);
  EXPECT_EQ(info, -7);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Parameter 7 was incorrect on entry to DTREXC"),
            std::string::npos);
}

}  // namespace
