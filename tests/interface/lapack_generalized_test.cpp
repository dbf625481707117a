// The generalized eigenproblem exports through their 32-bit interface: a reduction that must
// match the internal routine, results through the frame, logicals and selections read by bit 0,
// argument errors and workspace queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "lapack/generalized/gghrd.h"
#include "qel/lapack.h"

namespace {

TEST(GeneralizedExports, GghrdMatchesTheInternalRoutine) {
  int n = 5, ilo = 1, ihi = 5, ld = 6, info = -7;
  std::vector<double> a(30), b(30), q(30), z(30);
  for (int k = 0; k < 30; ++k) {
    a[static_cast<std::size_t>(k)] = 1.0 / (k + 1) - 0.1 * (k % 4);
    b[static_cast<std::size_t>(k)] = 0.5 + 0.03 * k * (k % 3);
  }
  std::vector<double> a2 = a, b2 = b, q2 = q, z2 = z;
  dgghrd("I", "I", &n, &ilo, &ihi, a.data(), &ld, b.data(), &ld, q.data(), &ld, z.data(), &ld, &info);
  EXPECT_EQ(info, 0);
  qel::Int info64 = -1;
  qel::qel_lapack_dgghrd('I', 'I', 5, 1, 5, a2.data(), 6, b2.data(), 6, q2.data(), 6, z2.data(), 6, info64);
  EXPECT_EQ(a, a2);
  EXPECT_EQ(b, b2);
  EXPECT_EQ(q, q2);
  EXPECT_EQ(z, z2);
  int bad = 4;
  zgghrd("V", "N", &n, &ilo, &ihi, a.data(), &ld, b.data(), &ld, q.data(), &bad, z.data(), &ld, &info);
  EXPECT_EQ(info, -11);
}

TEST(GeneralizedExports, DhgeqzAnswersTheQueryAndComputes) {
  // H = [1 2; 3 4], T = I: the eigenvalues of H, real, 5/2 +- sqrt(33)/2.
  int n = 2, ilo = 1, ihi = 2, ld = 2, one = 1, query = -1, lwork = 2, info = -7;
  double h[4] = {1, 3, 2, 4}, t[4] = {1, 0, 0, 1}, ar[2], ai[2], be[2], q, z, work[2] = {0, 0};
  dhgeqz("E", "N", "N", &n, &ilo, &ihi, h, &ld, t, &ld, ar, ai, be, &q, &one, &z, &one, work, &query, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 2.0);
  dhgeqz("E", "N", "N", &n, &ilo, &ihi, h, &ld, t, &ld, ar, ai, be, &q, &one, &z, &one, work, &lwork, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ai[0], 0.0);
  const double lo = std::min(ar[0] / be[0], ar[1] / be[1]), hi = std::max(ar[0] / be[0], ar[1] / be[1]);
  EXPECT_NEAR(lo, 2.5 - std::sqrt(33.0) / 2, 1e-14);
  EXPECT_NEAR(hi, 2.5 + std::sqrt(33.0) / 2, 1e-14);
  int bad = 1;
  dhgeqz("S", "N", "N", &n, &ilo, &ihi, h, &bad, t, &ld, ar, ai, be, &q, &one, &z, &one, work, &lwork, &info);
  EXPECT_EQ(info, -8);
}

TEST(GeneralizedExports, DggevAndDtgevcThroughTheFrame) {
  // A = [2 1; 0 3], B = I: eigenvalues 2 and 3, right vectors (1, 0) and (1, 1)/1.
  int n = 2, ld = 2, lwork = 16, info = -7;
  double a[4] = {2, 0, 1, 3}, b[4] = {1, 0, 0, 1}, ar[2], ai[2], be[2], vl[4], vr[4], work[16];
  dggev("N", "V", &n, a, &ld, b, &ld, ar, ai, be, vl, &ld, vr, &ld, work, &lwork, &info);
  ASSERT_EQ(info, 0);
  for (int j = 0; j < 2; ++j) {
    const double lambda = ar[j] / be[j];
    EXPECT_EQ(ai[j], 0.0);
    // (A - lambda I) x = 0 on the original pair.
    const double x0 = vr[2 * j], x1 = vr[2 * j + 1];
    EXPECT_NEAR((2 - lambda) * x0 + x1, 0.0, 1e-14);
    EXPECT_NEAR((3 - lambda) * x1, 0.0, 1e-14);
    EXPECT_DOUBLE_EQ(std::max(std::fabs(x0), std::fabs(x1)), 1.0);
  }
  // dtgevc on a triangular pair, selecting the second eigenvalue only.
  double s[4] = {2, 0, 1, 3}, p[4] = {1, 0, 0, 1}, v[2];
  int select[2] = {0, 1}, one = 1, m = -1, ldv = 2;
  dtgevc("R", "S", select, &n, s, &ld, p, &ld, v, &one, v, &ldv, &one, &m, work, &info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(m, 1);
  EXPECT_DOUBLE_EQ(v[0], 1.0);
  EXPECT_DOUBLE_EQ(v[1], 1.0);
}

// Selects eigenvalues with a negative real part; 2 (bit 0 clear) for the others.
int negative_real(const double* ar, const double*, const double*) { return *ar < 0.0 ? 1 : 2; }

TEST(GeneralizedExports, DggesSortsThroughTheSelectionSlot) {
  // A = diag(3, -1, 2, -4), B = I: the negative eigenvalues move to the top.
  int n = 4, ld = 4, lwork = 99, query = -1, sdim = -7, info = -7, bwork[4] = {9, 9, 9, 9};
  double a[16] = {}, b[16] = {}, ar[4], ai[4], be[4], vsl[16], vsr[16], work[99];
  const double diag[4] = {3, -1, 2, -4};
  for (int k = 0; k < 4; ++k) a[5 * k] = diag[k], b[5 * k] = 1.0;
  dgges("V", "V", "S", &negative_real, &n, a, &ld, b, &ld, &sdim, ar, ai, be, vsl, &ld, vsr, &ld, work,
        &query, bwork, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 99.0);
  dgges("V", "V", "S", &negative_real, &n, a, &ld, b, &ld, &sdim, ar, ai, be, vsl, &ld, vsr, &ld, work,
        &lwork, bwork, &info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(sdim, 2);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(ai[j], 0.0);
    EXPECT_EQ(ar[j] / be[j] < 0.0, j < 2) << j;
  }
  // Unsorted: sdim 0 and bwork untouched.
  bwork[0] = 9;
  dgges("N", "N", "N", &negative_real, &n, a, &ld, b, &ld, &sdim, ar, ai, be, vsl, &ld, vsr, &ld, work,
        &lwork, bwork, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(sdim, 0);
  EXPECT_EQ(bwork[0], 9);
  int bad = 3;
  dgges("V", "V", "S", &negative_real, &n, a, &bad, b, &ld, &sdim, ar, ai, be, vsl, &ld, vsr, &ld, work,
        &lwork, bwork, &info);
  EXPECT_EQ(info, -7);
  b[1] = HUGE_VAL;
  dgges("V", "V", "S", &negative_real, &n, a, &ld, b, &ld, &sdim, ar, ai, be, vsl, &ld, vsr, &ld, work,
        &lwork, bwork, &info);
  EXPECT_EQ(info, -8);
}

TEST(GeneralizedExports, DtgexcMovesABlockAndReadsLogicalsByBitZero) {
  // A triangular pair with ratios 1, 2, 3, 4 on the diagonal; the last moves to the top.
  int n = 4, ld = 4, yes = 1, no = 2, one = 1, ifst = 4, ilst = 1, lwork = 32, query = -1, info = -7;
  double a[16] = {}, b[16] = {}, q[16] = {}, z[16] = {}, work[32], unused = 5.0;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < j; ++i) a[i + 4 * j] = 0.5, b[i + 4 * j] = 0.25;
    a[5 * j] = j + 1.0;
    b[5 * j] = 1.0;
    z[5 * j] = 1.0;
  }
  dtgexc(&no, &yes, &n, a, &ld, b, &ld, &unused, &one, z, &ld, &ifst, &ilst, work, &query, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 32.0);
  // wantq = 2 has bit 0 clear: q is not used, so ldq = 1 is valid.
  dtgexc(&no, &yes, &n, a, &ld, b, &ld, &unused, &one, z, &ld, &ifst, &ilst, work, &lwork, &info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(unused, 5.0);
  EXPECT_EQ(ifst, 4);
  EXPECT_EQ(ilst, 1);
  EXPECT_NEAR(a[0] / b[0], 4.0, 1e-13);
  for (int k = 1; k < 4; ++k) EXPECT_NEAR(a[5 * k] / b[5 * k], k, 1e-13);
  int short_work = 31;
  dtgexc(&yes, &yes, &n, a, &ld, b, &ld, q, &ld, z, &ld, &ifst, &ilst, work, &short_work, &info);
  EXPECT_EQ(info, -15);
  ifst = 5;
  dtgexc(&yes, &yes, &n, a, &ld, b, &ld, q, &ld, z, &ld, &ifst, &ilst, work, &lwork, &info);
  EXPECT_EQ(info, -12);
}

}  // namespace
