// The generalized eigenproblem exports through their 32-bit interface: results that must match
// the internal routines, results through the frame, logicals and selections read by bit 0,
// argument errors and workspace queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "lapack/generalized/ggev.h"
#include "lapack/generalized/gghrd.h"
#include "lapack/generalized/ggsvd.h"
#include "lapack/generalized/hgeqz.h"
#include "lapack/generalized/tgexc_complex.h"
#include "qel/lapack.h"

namespace {

using qel::zcomplex;

// Both routes start from identical copies, so results are compared with exact equality, not a
// tolerance. The leading dimension 6 exceeds n = 5, leaving one padding row per column (6 * 5 =
// 30), and comparing whole vectors covers that padding too.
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
  // With compq = V, ldq must be at least n = 5, so 4 is refused at position 11. The call has to
  // stop at the check: these vectors hold 30 doubles, while a complex matrix of this shape spans
  // 60.
  int bad = 4;
  zgghrd("V", "N", &n, &ilo, &ihi, a.data(), &ld, b.data(), &ld, q.data(), &bad, z.data(), &ld, &info);
  EXPECT_EQ(info, -11);
}

TEST(GeneralizedExports, DhgeqzAnswersTheQueryAndComputes) {
  // H = [1 2; 3 4], T = I: the eigenvalues of H, real, 5/2 +- sqrt(33)/2.
  int n = 2, ilo = 1, ihi = 2, ld = 2, one = 1, query = -1, lwork = 2, info = -7;
  double h[4] = {1, 3, 2, 4}, t[4] = {1, 0, 0, 1}, ar[2], ai[2], be[2], q, z, work[2] = {0, 0};
  // lwork = -1 asks for the workspace size, returned in work[0] and equal to n = 2 here; h and t
  // must survive for the real call that follows.
  dhgeqz("E", "N", "N", &n, &ilo, &ihi, h, &ld, t, &ld, ar, ai, be, &q, &one, &z, &one, work, &query, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 2.0);
  dhgeqz("E", "N", "N", &n, &ilo, &ihi, h, &ld, t, &ld, ar, ai, be, &q, &one, &z, &one, work, &lwork, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ai[0], 0.0);
  // An eigenvalue is the ratio ar / be, and the order in which they come back is not checked, so
  // the two are sorted first. Trace 5 and determinant -2 give x^2 - 5x - 2 = 0, hence about -0.372
  // and 5.372.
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
    // For lambda = 3 this row reads -x0 + x1 = 0, which gives (1, 1). For lambda = 2 it forces x1
    // = 0. The literals 2, 1 and 3 are used because dggev overwrites a.
    EXPECT_NEAR((2 - lambda) * x0 + x1, 0.0, 1e-14);
    EXPECT_NEAR((3 - lambda) * x1, 0.0, 1e-14);
    EXPECT_DOUBLE_EQ(std::max(std::fabs(x0), std::fabs(x1)), 1.0);
  }
  // dtgevc on a triangular pair, selecting the second eigenvalue only.
  double s[4] = {2, 0, 1, 3}, p[4] = {1, 0, 0, 1}, v[2];
  int select[2] = {0, 1}, one = 1, m = -1, ldv = 2;
  // One column (mm = 1) suffices for one selected real eigenvalue. Side R leaves the left-vector
  // argument unused, so v can be passed in both places.
  dtgevc("R", "S", select, &n, s, &ld, p, &ld, v, &one, v, &ldv, &one, &m, work, &info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(m, 1);
  EXPECT_DOUBLE_EQ(v[0], 1.0);
  EXPECT_DOUBLE_EQ(v[1], 1.0);
}

TEST(GeneralizedExports, DggsvdMatchesTheInternalRoutine) {
  // m < k + l: 2 x 3 A over a 3 x 3 B, so the sorting record and R's rows in B are both used.
  int m = 2, n = 3, p = 3, lda = 3, ldb = 4, ld = 3, k = -1, l = -1, info = -7;
  std::vector<double> a(9), b(12), u(9), v(9), q(9), alpha(3), beta(3), work(16);
  std::vector<int> iwork(3, -1);
  for (int i = 0; i < 9; ++i) a[static_cast<std::size_t>(i)] = 0.3 * i - 1.0 / (i + 1);
  for (int i = 0; i < 12; ++i) b[static_cast<std::size_t>(i)] = 1.0 / (i + 2) + 0.1 * (i % 3);
  std::vector<double> a2 = a, b2 = b, u2 = u, v2 = v, q2 = q, alpha2 = alpha, beta2 = beta, work2 = work;
  dggsvd("U", "V", "Q", &m, &n, &p, &k, &l, a.data(), &lda, b.data(), &ldb, alpha.data(), beta.data(),
         u.data(), &ld, v.data(), &ld, q.data(), &ld, work.data(), iwork.data(), &info);
  ASSERT_EQ(info, 0);
  qel::Int k64 = -1, l64 = -1, info64 = -1;
  // iwork64 starts at 0 and iwork at -1, so an entry that the export failed to copy back would
  // show up as a difference in the final loop.
  std::vector<qel::Int> iwork64(3);
  qel::qel_lapack_dggsvd('U', 'V', 'Q', 2, 3, 3, k64, l64, a2.data(), 3, b2.data(), 4, alpha2.data(),
                         beta2.data(), u2.data(), 3, v2.data(), 3, q2.data(), 3, work2.data(), iwork64.data(),
                         info64);
  EXPECT_EQ(k, k64);
  EXPECT_EQ(l, l64);
  // l is the numerical rank of B, 3 for this data. As k + l cannot exceed n = 3, k must be 0, and
  // m = 2 < k + l = 3 is the case wanted here.
  EXPECT_EQ(l, 3);
  EXPECT_EQ(a, a2);
  EXPECT_EQ(b, b2);
  EXPECT_EQ(u, u2);
  EXPECT_EQ(q, q2);
  EXPECT_EQ(alpha, alpha2);
  EXPECT_EQ(beta, beta2);
  // All n entries come back, the sorting record and what the preprocessing left around it.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(iwork[i], iwork64[i]);
}

TEST(GeneralizedExports, ZggsvdMatchesTheInternalRoutine) {
  // The complex export with its separate real workspace; m < k + l as above.
  int m = 2, n = 3, p = 3, lda = 3, ldb = 4, ld = 3, k = -1, l = -1, info = -7;
  std::vector<qel::zcomplex> a(9), b(12), u(9), v(9), q(9), work(16);
  std::vector<double> alpha(3), beta(3), rwork(6);
  std::vector<int> iwork(3, -1);
  // Nonzero imaginary parts make conjugation matter; with purely real data a transpose and a
  // conjugate transpose would give the same result.
  for (int i = 0; i < 9; ++i) a[static_cast<std::size_t>(i)] = {0.3 * i - 1.0 / (i + 1), 0.2 * (i % 4)};
  for (int i = 0; i < 12; ++i) b[static_cast<std::size_t>(i)] = {1.0 / (i + 2) + 0.1 * (i % 3), -0.05 * i};
  std::vector<qel::zcomplex> a2 = a, b2 = b, u2 = u, v2 = v, q2 = q, work2 = work;
  std::vector<double> alpha2 = alpha, beta2 = beta, rwork2 = rwork;
  zggsvd("U", "V", "Q", &m, &n, &p, &k, &l, a.data(), &lda, b.data(), &ldb, alpha.data(), beta.data(),
         u.data(), &ld, v.data(), &ld, q.data(), &ld, work.data(), rwork.data(), iwork.data(), &info);
  ASSERT_EQ(info, 0);
  qel::Int k64 = -1, l64 = -1, info64 = -1;
  std::vector<qel::Int> iwork64(3);
  qel::qel_lapack_zggsvd('U', 'V', 'Q', 2, 3, 3, k64, l64, a2.data(), 3, b2.data(), 4, alpha2.data(),
                         beta2.data(), u2.data(), 3, v2.data(), 3, q2.data(), 3, work2.data(), rwork2.data(),
                         iwork64.data(), info64);
  EXPECT_EQ(k, k64);
  EXPECT_EQ(l, l64);
  EXPECT_EQ(l, 3);
  EXPECT_EQ(a, a2);
  EXPECT_EQ(b, b2);
  EXPECT_EQ(u, u2);
  EXPECT_EQ(v, v2);
  EXPECT_EQ(q, q2);
  EXPECT_EQ(alpha, alpha2);
  EXPECT_EQ(beta, beta2);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(iwork[i], iwork64[i]);
}

TEST(GeneralizedExports, GgsvdReportsArgumentPositions) {
  struct Bad {
    const char* jobs;
    int m, n, p, lda, ldb, ldu, ldv, ldq, info;
  };
  // A row breaks one argument and keeps the others valid, so the expected position is unambiguous.
  // For example, ldu = 1 with m = 2 gives -16, and ldv = 1 with p = 2 gives -18. The last row
  // shows that ldq must be at least 1 even when no Q is wanted.
  const Bad bad[] = {
      {"XVQ", 2, 2, 2, 2, 2, 2, 2, 2, -1},  {"UXQ", 2, 2, 2, 2, 2, 2, 2, 2, -2},
      {"UVX", 2, 2, 2, 2, 2, 2, 2, 2, -3},  {"UVQ", -1, 2, 2, 2, 2, 2, 2, 2, -4},
      {"UVQ", 2, -1, 2, 2, 2, 2, 2, 2, -5}, {"UVQ", 2, 2, -1, 2, 2, 2, 2, 2, -6},
      {"UVQ", 2, 2, 2, 1, 2, 2, 2, 2, -10}, {"UVQ", 2, 2, 2, 2, 1, 2, 2, 2, -12},
      {"UVQ", 2, 2, 2, 2, 2, 1, 2, 2, -16}, {"UVQ", 2, 2, 2, 2, 2, 2, 1, 2, -18},
      {"NNN", 2, 2, 2, 2, 2, 2, 2, 0, -20},
  };
  double x[8] = {}, ab[4] = {}, work[16] = {};
  int iwork[4] = {5, 5, 5, 5}, k = -3, l = -3, info = 0;
  for (const Bad& c : bad) {
    // The three job letters come from consecutive characters of one string: jobs + 1 points at the
    // second letter, and the characters behind it must be ignored.
    dggsvd(c.jobs, c.jobs + 1, c.jobs + 2, &c.m, &c.n, &c.p, &k, &l, x, &c.lda, x, &c.ldb, ab, ab, x, &c.ldu,
           x, &c.ldv, x, &c.ldq, work, iwork, &info);
    EXPECT_EQ(info, c.info) << c.jobs;
    // The complex routine takes rwork after work, beyond the last position tested, so the same
    // expected numbers apply to both.
    zggsvd(c.jobs, c.jobs + 1, c.jobs + 2, &c.m, &c.n, &c.p, &k, &l, x, &c.lda, x, &c.ldb, ab, ab, x, &c.ldu,
           x, &c.ldv, x, &c.ldq, work, ab, iwork, &info);
    EXPECT_EQ(info, c.info) << c.jobs;
  }
  // k, l and iwork[0] still hold their starting values after 22 rejected calls, so an argument
  // error must copy nothing back into them.
  EXPECT_TRUE(k == -3 && l == -3 && iwork[0] == 5);
}

// A 4 x 4 complex pair with distinct eigenvalues, column-major.
std::vector<zcomplex> test_matrix(int seed) {
  // Entry (i, j) is k = i + 4j. The sine of a linear function of k would on its own give a matrix
  // of rank 2; the cosine of k * k has a cross term in i and j that breaks this structure.
  std::vector<zcomplex> a(16);
  for (int k = 0; k < 16; ++k)
    a[static_cast<std::size_t>(k)] = {std::sin(1.3 * k + seed), std::cos(0.7 * k * k - seed)};
  return a;
}

TEST(GeneralizedExports, ComplexChainMatchesTheInternalRoutines) {
  int n = 4, ld = 4, lwork = 8, query = -1, info = -7;
  std::vector<zcomplex> a = test_matrix(1), b = test_matrix(2), a2 = a, b2 = b, alpha(4), beta(4), vl(16),
                        vr(16), alpha2(4), beta2(4), vl2(16), vr2(16), work(8);
  std::vector<double> rwork(32);
  // The query must leave a and b intact: the next call uses them, and its results are compared
  // with a run on the untouched copies a2 and b2. The size reported is 2n = 8.
  zggev("V", "V", &n, a.data(), &ld, b.data(), &ld, alpha.data(), beta.data(), vl.data(), &ld, vr.data(), &ld,
        work.data(), &query, rwork.data(), &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], (zcomplex{8, 0}));
  zggev("V", "V", &n, a.data(), &ld, b.data(), &ld, alpha.data(), beta.data(), vl.data(), &ld, vr.data(), &ld,
        work.data(), &lwork, rwork.data(), &info);
  ASSERT_EQ(info, 0);
  qel::Int info64 = -1;
  qel::qel_lapack_zggev('V', 'V', 4, a2.data(), 4, b2.data(), 4, alpha2.data(), beta2.data(), vl2.data(), 4,
                        vr2.data(), 4, work.data(), 8, rwork.data(), info64);
  EXPECT_EQ(alpha, alpha2);
  EXPECT_EQ(beta, beta2);
  EXPECT_EQ(vl, vl2);
  EXPECT_EQ(vr, vr2);
  int short_work = 7;
  zggev("V", "V", &n, a.data(), &ld, b.data(), &ld, alpha.data(), beta.data(), vl.data(), &ld, vr.data(), &ld,
        work.data(), &short_work, rwork.data(), &info);
  EXPECT_EQ(info, -15);
  std::vector<zcomplex> bad = test_matrix(3);
  // Entry 6 is row 3, column 2. A non-finite entry counts as a bad argument: info names a, the
  // fourth parameter.
  bad[6].im = std::numeric_limits<double>::infinity();
  zggev("N", "N", &n, bad.data(), &ld, b.data(), &ld, alpha.data(), beta.data(), vl.data(), &ld, vr.data(),
        &ld, work.data(), &lwork, rwork.data(), &info);
  EXPECT_EQ(info, -4);

  // zhgeqz on the pair that zgghrd makes of (A, triu(B)).
  std::vector<zcomplex> h = test_matrix(4), t = test_matrix(5), q(16), z(16);
  // The reduction expects its second matrix to be upper triangular, so the entries below the
  // diagonal are cleared first.
  for (int j = 0; j < 4; ++j)
    for (int i = j + 1; i < 4; ++i) t[static_cast<std::size_t>(i + 4 * j)] = {};
  qel::qel_lapack_zgghrd('I', 'I', 4, 1, 4, h.data(), 4, t.data(), 4, q.data(), 4, z.data(), 4, info64);
  std::vector<zcomplex> h2 = h, t2 = t, q2 = q, z2 = z;
  int ilo = 1, ihi = 4;
  zhgeqz("S", "V", "V", &n, &ilo, &ihi, h.data(), &ld, t.data(), &ld, alpha.data(), beta.data(), q.data(),
         &ld, z.data(), &ld, work.data(), &query, rwork.data(), &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], (zcomplex{4, 0}));
  zhgeqz("S", "V", "V", &n, &ilo, &ihi, h.data(), &ld, t.data(), &ld, alpha.data(), beta.data(), q.data(),
         &ld, z.data(), &ld, work.data(), &lwork, rwork.data(), &info);
  ASSERT_EQ(info, 0);
  qel::qel_lapack_zhgeqz('S', 'V', 'V', 4, 1, 4, h2.data(), 4, t2.data(), 4, alpha2.data(), beta2.data(),
                         q2.data(), 4, z2.data(), 4, work.data(), 8, rwork.data(), info64);
  EXPECT_EQ(h, h2);
  EXPECT_EQ(t, t2);
  EXPECT_EQ(alpha, alpha2);
  EXPECT_EQ(q, q2);
  int one = 1;
  // Without Q a leading dimension of 1 is accepted, but Z is wanted and needs 4, so the error is
  // at position 16. h and t must stay as they are, because the steps below use the Schur pair.
  zhgeqz("S", "N", "V", &n, &ilo, &ihi, h.data(), &ld, t.data(), &ld, alpha.data(), beta.data(), q.data(),
         &one, z.data(), &one, work.data(), &lwork, rwork.data(), &info);
  EXPECT_EQ(info, -16);

  // ztgevc selecting the third eigenvalue only of the Schur pair just made.
  int select[4] = {0, 0, 1, 0}, m = -1;
  ztgevc("R", "S", select, &n, h.data(), &ld, t.data(), &ld, vl.data(), &one, vr.data(), &ld, &one, &m,
         work.data(), rwork.data(), &info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(vr[3], zcomplex{});  // below the eigenvalue's row
  // A asks for all 4 vectors while mm offers 1 column, hence position 13. m keeps the value from
  // the previous call.
  ztgevc("R", "A", select, &n, h.data(), &ld, t.data(), &ld, vl.data(), &one, vr.data(), &ld, &one, &m,
         work.data(), rwork.data(), &info);
  EXPECT_EQ(info, -13);
  EXPECT_EQ(m, 1);

  // ztgexc: bit 0 of a logical counts, so 2 wants neither Q nor Z and ldq = 1 passes; moving down
  // from 1 to 4 reports 3.
  int two = 2, ifst = 1, ilst = 4;
  std::vector<zcomplex> s3 = h, p3 = t;
  qel::Int ilst64 = 4;
  qel::qel_lapack_ztgexc(false, false, 4, s3.data(), 4, p3.data(), 4, q.data(), 1, z.data(), 1, 1, ilst64,
                         info64);
  ztgexc(&two, &two, &n, h.data(), &ld, t.data(), &ld, q.data(), &one, z.data(), &one, &ifst, &ilst, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ilst, 3);
  EXPECT_EQ(ilst64, 3);
  EXPECT_EQ(h, s3);
  EXPECT_EQ(t, p3);
  int yes = 1, bad_ifst = 5;
  // Now Q is wanted, so ldq = 1 < 4 fails at position 9. In the next call ifst = 5 lies outside 1
  // to 4 and fails at position 12, leaving ilst at 3.
  ztgexc(&yes, &two, &n, h.data(), &ld, t.data(), &ld, q.data(), &one, z.data(), &one, &ifst, &ilst, &info);
  EXPECT_EQ(info, -9);
  ztgexc(&two, &two, &n, h.data(), &ld, t.data(), &ld, q.data(), &one, z.data(), &one, &bad_ifst, &ilst,
         &info);
  EXPECT_EQ(info, -12);
  EXPECT_EQ(ilst, 3);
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
  // The eigenvalues -1 and -4 are selected. If the logical were read as nonzero instead of by bit
  // 0, the answer 2 would count as true and sdim would be 4.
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
  // b[1] lies below the diagonal, so the check has to look at the full matrix and not just a
  // triangle. The infinity is reported as argument 8, which is b.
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
  // The size reported is 4n + 16 = 32. ifst and ilst are passed by address and must still read 4
  // and 1 for the real call.
  dtgexc(&no, &yes, &n, a, &ld, b, &ld, &unused, &one, z, &ld, &ifst, &ilst, work, &query, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(work[0], 32.0);
  // wantq = 2 has bit 0 clear: q is not used, so ldq = 1 is valid.
  dtgexc(&no, &yes, &n, a, &ld, b, &ld, &unused, &one, z, &ld, &ifst, &ilst, work, &lwork, &info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(unused, 5.0);
  EXPECT_EQ(ifst, 4);
  EXPECT_EQ(ilst, 1);
  // An exchange may rescale the diagonals of a and b, so the ratios are compared. Moving the last
  // one to the top shifts the others down one place, giving 4, 1, 2, 3, which is why position k
  // now holds k.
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
