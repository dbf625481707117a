// The bidiagonal QR iteration: B = U*S*VT in long double, orthogonal U and VT, C := Q^T*C, values
// against Jacobi, for both triangles, square and rectangular vector blocks (the transposed and
// the direct paths), batches that flush on their size, and without the batch buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "lapack/svd/bdsqr.h"
#include "lapack/svd/dqds.h"
#include "service/threads.h"
#include "support/heap.h"
#include "svd_oracle.h"

namespace qel {
namespace {

using test::LDense;

struct Case {
  Int n;
  bool lower;
  Int ncc;  // n: C square (transposed in the call); else a strip
};

// info starts at -99 in run, a value the tests never accept, so a call that leaves it unset fails.
struct Result {
  std::vector<double> d, vt, u, c;
  Int info;
};

// Works on copies of d0, e0 and c0, so the caller can rebuild B from the originals and run the
// same problem twice. U and VT start as identities, so what comes back is the factors themselves.
Result run(const Case& k, const std::vector<double>& d0, const std::vector<double>& e0,
           const std::vector<double>& c0) {
  // Two padding rows follow each column: for n = 5 the leading dimension is 7 and rows 5 and 6 lie
  // outside the matrix.
  const Int n = k.n, ld = n + 2;
  Result r{d0, std::vector<double>(ld * n, 0.0), std::vector<double>(ld * n, 0.0), c0, -99};
  for (Int i = 0; i < n; ++i) r.vt[i + i * ld] = r.u[i + i * ld] = 1.0;
  std::vector<double> e = e0, work(4 * n + 4);
  // The lower case passes a small letter and the upper one a capital, so both spellings are
  // exercised.
  qel_lapack_dbdsqr(k.lower ? 'l' : 'U', n, n, n, k.ncc, r.d.data(), e.data(), r.vt.data(), ld, r.u.data(),
                    ld, r.c.data(), ld, work.data(), r.info);
  return r;
}

TEST(Bdsqr, DecomposesWithVectors) {
  const std::vector<Case> cases = {{1, false, 1},  {2, false, 2},  {5, true, 3},    {30, false, 30},
                                   {40, true, 40}, {80, false, 5}, {250, true, 250}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "n " << k.n << (k.lower ? " lower" : " upper") << " ncc " << k.ncc);
    const Int n = k.n, ld = n + 2;
    // Seeding with n gives each case the same data whatever the order of the list.
    std::mt19937_64 gen(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    // For n = 1 there is no off-diagonal, but e keeps one element. c0 is filled over its padding
    // rows too, which gives the later check of them known values.
    std::vector<double> d(n), e(std::max<Int>(1, n - 1)), c0(ld * std::max<Int>(1, k.ncc));
    for (auto& v : d) v = uni(gen);
    for (auto& v : e) v = uni(gen);
    if (n >= 5) d[2] = 0.0;  // an exactly singular block
    for (auto& v : c0) v = uni(gen);
    const Result r = run(k, d, e, c0);
    ASSERT_EQ(r.info, 0);
    const LDense b = test::bidiagonal(n, d.data(), e.data(), k.lower);
    const auto want = test::jacobi_values(n, n, b);
    LDense u(n * n), vt(n * n), us(n * n);
    // Packs the factors from leading dimension n + 2 to n and scales column j of U by value j, so
    // that us*vt is U*S*VT.
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i) {
        u[i + j * n] = r.u[i + j * ld];
        vt[i + j * n] = r.vt[i + j * ld];
        us[i + j * n] = u[i + j * n] * r.d[j];
      }
    for (Int i = 0; i < n; ++i) {
      // The tolerance scales with the largest value, not with each value, so the zero that d[2]
      // brings in can be compared as well.
      EXPECT_NEAR(r.d[i], static_cast<double>(want[i]), 30 * n * test::eps * static_cast<double>(want[0]))
          << i;
      if (i > 0) {
        EXPECT_GE(r.d[i - 1], r.d[i]);
      }
      EXPECT_GE(r.d[i], 0.0);
    }
    // Dividing by the norm of B, n and eps lets one limit of 30 serve orders from 1 to 250.
    const long double res = test::ldiff(test::lmultiply(n, us, vt), b) / (test::lnorm(b) * n * test::eps);
    EXPECT_LT(static_cast<double>(res), 30.0);
    // Orthogonality of U and VT.
    LDense ut(n * n), v(n * n);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i) {
        ut[i + j * n] = u[j + i * n];
        v[i + j * n] = vt[j + i * n];
      }
    LDense id(n * n, 0.0L);
    for (Int i = 0; i < n; ++i) id[i + i * n] = 1.0L;
    EXPECT_LT(static_cast<double>(test::ldiff(test::lmultiply(n, ut, u), id) / (n * test::eps)), 30.0);
    EXPECT_LT(static_cast<double>(test::ldiff(test::lmultiply(n, vt, v), id) / (n * test::eps)), 30.0);
    // C := Q^T C with Q = U.
    long double err = 0, cn = 0;
    for (Int j = 0; j < k.ncc; ++j)
      for (Int i = 0; i < n; ++i) {
        long double s = 0;
        // Column i of U against column j of the original C gives entry (i, j) of U^T*C; u is
        // packed by n while c0 keeps ld.
        for (Int p = 0; p < n; ++p) s += u[p + i * n] * c0[p + j * ld];
        err += (s - r.c[i + j * ld]) * (s - r.c[i + j * ld]);
        cn += s * s;
      }
    EXPECT_LT(static_cast<double>(std::sqrt(err) / (std::sqrt(cn) * n * test::eps)), 30.0);
    // The padding rows of C are untouched.
    for (Int j = 0; j < k.ncc; ++j) EXPECT_EQ(r.c[n + j * ld], c0[n + j * ld]);

    // Without the batch buffer: the same values, the same vectors up to rounding.
    test::HeapFailure refuse(0);
    const Result plain = run(k, d, e, c0);
    ASSERT_EQ(plain.info, 0);
    double worst = 0;
    for (Int i = 0; i < n; ++i) worst = std::max(worst, std::fabs(plain.d[i] - r.d[i]));
    // Entries are compared one by one, so the columns of U must agree in sign as well as in
    // direction.
    for (std::size_t i = 0; i < r.u.size(); ++i) worst = std::max(worst, std::fabs(plain.u[i] - r.u[i]));
    EXPECT_LT(worst, 1e-10);
  }
}

// With no vectors or C requested, the result must equal that of dlasq1 exactly, in both info and
// values, with no tolerance.
TEST(Bdsqr, WithoutVectorsIsDqds) {
  const Int n = 60;
  std::vector<double> d(n), e(n - 1);
  for (Int i = 0; i < n; ++i) d[i] = 1.0 + 0.01 * i;
  for (Int i = 0; i < n - 1; ++i) e[i] = 0.3;
  // The first call gets its own copy e1, so that dlasq1 still starts from the original e.
  std::vector<double> d1 = d, d2 = d, e1 = e, work(4 * n);
  Int info = -1, info2 = -1;
  qel_lapack_dbdsqr('U', n, 0, 0, 0, d1.data(), e1.data(), nullptr, 1, nullptr, 1, nullptr, 1, work.data(),
                    info);
  qel_lapack_dlasq1(n, d2.data(), e.data(), work.data(), info2);
  EXPECT_EQ(info, info2);
  EXPECT_EQ(d1, d2);
}

// At order one a negative d is made positive and its row of VT negated to keep the product: -2
// with {1, 2, 3} becomes 2 with {-1, -2, -3}.
TEST(Bdsqr, OrderOneAndArgumentChecks) {
  double d = -2.0, e = 0.0, vt[3] = {1, 2, 3}, w[4];
  Int info = -9;
  qel_lapack_dbdsqr('U', 1, 3, 0, 0, &d, &e, vt, 1, nullptr, 1, nullptr, 1, w, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(d, 2.0);
  EXPECT_EQ(vt[0], -1.0);
  EXPECT_EQ(vt[2], -3.0);
  qel_lapack_dbdsqr('X', 1, 0, 0, 0, &d, &e, vt, 1, nullptr, 1, nullptr, 1, w, info);
  EXPECT_EQ(info, -1);
  // A negative info names the position of the rejected argument: ldvt, the ninth, is 2 but needs n
  // = 3. d and e point to single doubles here, so the check has to return before the arrays are
  // read.
  qel_lapack_dbdsqr('U', 3, 2, 0, 0, &d, &e, vt, 2, nullptr, 1, nullptr, 1, w, info);
  EXPECT_EQ(info, -9);
  // ldu is measured against the 4 rows of U, not against n = 3; ldvt = 1 passes because VT has no
  // columns.
  qel_lapack_dbdsqr('U', 3, 0, 4, 0, &d, &e, vt, 1, nullptr, 3, nullptr, 1, w, info);
  EXPECT_EQ(info, -11);
  qel_lapack_dbdsqr('U', 3, 0, 0, 1, &d, &e, vt, 1, nullptr, 1, nullptr, 2, w, info);
  EXPECT_EQ(info, -13);
}

}  // namespace
}  // namespace qel
