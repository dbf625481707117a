// Divide and conquer on the bidiagonal: B = U*S*VT in long double, orthogonal U and VT, values
// against Jacobi, for both triangles, the small path and trees of one and more levels, splits,
// repeated and exactly zero singular values; the tree layout; single secular roots; the small
// solver in both triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "lapack/svd/bdsdc.h"
#include "lapack/svd/compact.h"
#include "lapack/svd/lasdq.h"
#include "lapack/svd/merge.h"
#include "lapack/svd/secular_root.h"
#include "support/guarded.h"
#include "svd_oracle.h"

namespace qel {
namespace {

using test::LDense;

struct Out {
  std::vector<double> d, u, vt;
  Int info;
};

Out dc(char uplo, char compq, Int n, const std::vector<double>& d0, const std::vector<double>& e0) {
  const Int ld = n + 1;
  Out o{d0, std::vector<double>(ld * n, std::nan("")), std::vector<double>(ld * n, std::nan("")), -99};
  std::vector<double> e = e0, work(3 * n * n + 8 * n + 8);
  std::vector<Int> iwork(8 * n + 8);
  qel_lapack_dbdsdc(uplo, compq, n, o.d.data(), e.data(), o.u.data(), ld, o.vt.data(), ld, nullptr, nullptr,
                    work.data(), iwork.data(), o.info);
  return o;
}

/// Checks values, residual and orthogonality of a "I" result.
void check(char uplo, Int n, const std::vector<double>& d0, const std::vector<double>& e0, const Out& o) {
  const Int ld = n + 1;
  ASSERT_EQ(o.info, 0);
  const LDense b = test::bidiagonal(n, d0.data(), e0.data(), uplo == 'L');
  const auto want = test::jacobi_values(n, n, b);
  for (Int i = 0; i < n; ++i) {
    EXPECT_NEAR(o.d[i], static_cast<double>(want[i]), 30 * n * test::eps * static_cast<double>(want[0])) << i;
    if (i > 0) {
      EXPECT_GE(o.d[i - 1], o.d[i]);
    }
  }
  LDense us(n * n), vt(n * n), ut(n * n), v(n * n), id(n * n, 0.0L);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      us[i + j * n] = static_cast<long double>(o.u[i + j * ld]) * o.d[j];
      vt[i + j * n] = o.vt[i + j * ld];
      ut[j + i * n] = o.u[i + j * ld];
      v[j + i * n] = o.vt[i + j * ld];
    }
  for (Int i = 0; i < n; ++i) id[i + i * n] = 1.0L;
  LDense uu(n * n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) uu[i + j * n] = o.u[i + j * ld];
  const double scale = static_cast<double>(test::lnorm(b));
  EXPECT_LT(static_cast<double>(test::ldiff(test::lmultiply(n, us, vt), b)) / (scale * n * test::eps), 30.0);
  EXPECT_LT(static_cast<double>(test::ldiff(test::lmultiply(n, ut, uu), id) / (n * test::eps)), 30.0);
  EXPECT_LT(static_cast<double>(test::ldiff(test::lmultiply(n, vt, v), id) / (n * test::eps)), 30.0);
}

TEST(Bdsdc, DecomposesSmallAndLargeBidiagonals) {
  for (const Int n : {1, 2, 10, 25, 26, 52, 100, 131})
    for (const char uplo : {'U', 'L'}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " " << uplo);
      std::mt19937_64 gen(static_cast<unsigned>(n) + (uplo == 'L' ? 1000 : 0));
      std::uniform_real_distribution<double> u(-1.0, 1.0);
      std::vector<double> d(n), e(std::max<Int>(1, n - 1));
      for (auto& x : d) x = u(gen);
      for (auto& x : e) x = u(gen);
      check(uplo, n, d, e, dc(uplo, 'I', n, d, e));
      const Out values = dc(uplo, 'n', n, d, e);
      ASSERT_EQ(values.info, 0);
      const Out full = dc(uplo, 'I', n, d, e);
      for (Int i = 0; i < n; ++i) EXPECT_NEAR(values.d[i], full.d[i], 1e-13 * full.d[0]);
    }
}

TEST(Bdsdc, RepeatedZeroAndSplitValues) {
  const Int n = 60;
  // Two copies of one block joined by a negligible entry: every value twice.
  std::vector<double> d(n), e(n - 1);
  for (Int i = 0; i < 30; ++i) {
    d[i] = d[i + 30] = 1.0 + 0.1 * i;
    if (i < 29) e[i] = e[i + 30] = 0.5;
  }
  e[29] = 1e-20;
  check('U', n, d, e, dc('U', 'I', n, d, e));
  // Equal diagonal and off-diagonal entries throughout, and an exact zero on the diagonal: the
  // zero comes out tiny and positive above 25 rows.
  std::vector<double> d2(n, 1.0), e2(n - 1, 1.0);
  d2[17] = 0.0;
  const Out o = dc('U', 'I', n, d2, e2);
  check('U', n, d2, e2, o);
  EXPECT_GT(o.d[n - 1], 0.0);
  // The last off-diagonal negligible: row n is a block of its own.
  std::vector<double> d3(n, 2.0), e3(n - 1, 0.3);
  d3[n - 1] = -0.7;
  e3[n - 2] = 0.0;
  check('U', n, d3, e3, dc('U', 'I', n, d3, e3));
  // All zero: identities.
  const Out z = dc('U', 'I', 30, std::vector<double>(30, 0.0), std::vector<double>(29, 0.0));
  EXPECT_EQ(z.info, 0);
  EXPECT_EQ(z.u[0], 1.0);
  EXPECT_EQ(z.vt[1 + 1 * 31], 1.0);
  EXPECT_EQ(z.u[1], 0.0);
}

/// Values only of a lower bidiagonal need no room for the rotations: 4n doubles, a guard behind.
TEST(Bdsdc, ValuesOfALowerBidiagonalFitInFourN) {
  const Int n = 40;
  std::vector<double> d(n, 1.5), e(n - 1, 0.7), d0 = d, e0 = e;
  test::GuardedVector<double> work(4 * n, 1);
  Int iwork[8 * 40], info = -1;
  double dum = 0;
  qel_lapack_dbdsdc('L', 'N', n, d.data(), e.data(), &dum, 1, &dum, 1, nullptr, nullptr, work.data(), iwork,
                    info);
  EXPECT_EQ(info, 0);
  const auto want = test::jacobi_values(n, n, test::bidiagonal(n, d0.data(), e0.data(), true));
  for (Int i = 0; i < n; ++i) EXPECT_NEAR(d[i], static_cast<double>(want[i]), 1e-13);
}

/// The compact form: the same values as "I"; applied to the identity through the tree, the left
/// and right factors diagonalize B; the copies of d and e, the sort record and the flag. A lower B
/// keeps the rotations that made it upper in two more columns, in front of the tree's arrays.
/// Runs the compact form on the bidiagonal (d0, e0), Q first holding `fill`, and rebuilds U^T and
/// V block by block: the blocks end at the zeros of e0; one of at most 25 rows keeps its leaf
/// vectors in Q, a larger one is applied as a tree to the identity. U^T * B * V must then be
/// diagonal with the singular values, and U and V orthogonal.
void check_compact(char uplo, const std::vector<double>& d0, const std::vector<double>& e0, double fill) {
  const Int n = static_cast<Int>(d0.size()), smlsiz = 25, mlvl = 2;
  const bool lower = uplo == 'L';
  const Int qstart = lower ? 5 : 3;
  std::vector<double> d = d0, e = e0;
  std::vector<double> q(n * 80, fill), work(3 * n * n + 8 * n);
  std::vector<Int> iq(n * 10, 0), iwork(8 * n);
  Int info = -1;
  double dum = 0;
  qel_lapack_dbdsdc(uplo, 'P', n, d.data(), e.data(), &dum, 1, &dum, 1, q.data(), iq.data(), work.data(),
                    iwork.data(), info);
  ASSERT_EQ(info, 0);
  const Out full = dc(uplo, 'I', n, d0, e0);
  for (Int i = 0; i < n; ++i) EXPECT_NEAR(d[i], full.d[i], 1e-13);
  EXPECT_EQ(q[0], d0[0]);
  EXPECT_EQ(q[n], e0[0]);
  EXPECT_EQ(iq[n - 1], lower ? 0 : 1);
  for (Int i = 0; i < n - 1; ++i) {
    EXPECT_GE(iq[i], i + 1);
    EXPECT_LE(iq[i], n);
  }
  // Offsets of the tree's arrays for 25-row leaves and two levels, from row `first` (0-based).
  const auto col = [&](Int x, Int first) { return q.data() + (x + qstart - 2) * n + first; };
  const Int iu = 1, ivt = smlsiz + 1, difl = 2 * smlsiz + 2, difr = difl + mlvl, z = difr + 2 * mlvl,
            ic = z + mlvl, is = ic + 1, poles = is + 1, givnum = poles + 2 * mlvl;
  LDense ut(n * n, 0.0L), v(n * n, 0.0L);
  for (Int first = 0; first < n;) {
    Int rows = 1;
    while (first + rows < n && e0[first + rows - 1] != 0.0) ++rows;
    if (rows <= smlsiz) {
      for (Int j = 0; j < rows; ++j)
        for (Int i = 0; i < rows; ++i) {
          ut[first + j + (first + i) * n] = col(iu, first)[i + j * n];
          v[first + j + (first + i) * n] = col(ivt, first)[i + j * n];
        }
    } else {
      const Int* kk = iq.data() + n + first;
      const Int* givptr = iq.data() + 2 * n + first;
      const Int* perm = iq.data() + 3 * n + first;
      const Int* givcol = iq.data() + (3 + mlvl) * n + first;
      for (const int mode : {0, 1}) {
        std::vector<double> id(rows * rows, 0.0), out(rows * rows, 0.0), w(rows);
        std::vector<Int> iw(3 * rows);
        for (Int i = 0; i < rows; ++i) id[i + i * rows] = 1.0;
        qel_lapack_dlalsa(mode, smlsiz, rows, rows, id.data(), rows, out.data(), rows, col(iu, first), n,
                          col(ivt, first), kk, col(difl, first), col(difr, first), col(z, first),
                          col(poles, first), givptr, givcol, n, perm, col(givnum, first), col(ic, first),
                          col(is, first), w.data(), iw.data(), info);
        ASSERT_EQ(info, 0);
        LDense& to = mode == 0 ? ut : v;
        for (Int j = 0; j < rows; ++j)
          for (Int i = 0; i < rows; ++i) to[first + i + (first + j) * n] = out[i + j * rows];
      }
    }
    first += rows;
  }
  // The tree factors the upper matrix G*B, G the stored rotations of rows i, i+1 (columns 3 and 4).
  LDense b = test::bidiagonal(n, d0.data(), e0.data(), lower);
  if (lower)
    for (Int i = 0; i < n - 1; ++i) {
      const long double cs = q[i + 2 * n], sn = q[i + 3 * n];
      for (Int j = 0; j < n; ++j) {
        const long double x = b[i + j * n], y = b[i + 1 + j * n];
        b[i + j * n] = cs * x + sn * y;
        b[i + 1 + j * n] = cs * y - sn * x;
      }
    }
  // U^T * B * V is diagonal with the singular values (in the tree's order).
  const LDense m = test::lmultiply(n, test::lmultiply(n, ut, b), v);
  std::vector<double> diag(n);
  long double off = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      if (i == j) {
        diag[i] = std::fabs(static_cast<double>(m[i + j * n]));
      } else {
        off = std::max(off, std::fabs(m[i + j * n]));
      }
    }
  EXPECT_LT(static_cast<double>(off), 100 * n * test::eps * d[0]);
  std::sort(diag.begin(), diag.end(), std::greater<>());
  for (Int i = 0; i < n; ++i) EXPECT_NEAR(diag[i], d[i], 100 * n * test::eps * d[0]);
  LDense u(n * n), id(n * n, 0.0L);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) u[i + j * n] = ut[j + i * n];
  for (Int i = 0; i < n; ++i) id[i + i * n] = 1.0L;
  EXPECT_LT(static_cast<double>(test::ldiff(test::lmultiply(n, ut, u), id) / (n * test::eps)), 30.0);
}

TEST(Bdsdc, CompactFormHoldsTheFactors) {
  const Int n = 60;
  for (const char uplo : {'U', 'L'}) {
    SCOPED_TRACE(uplo);
    std::mt19937_64 gen(9);
    std::uniform_real_distribution<double> uni(0.5, 1.5);
    std::vector<double> d(n), e(n - 1);
    for (auto& x : d) x = uni(gen);
    for (auto& x : e) x = uni(gen);
    check_compact(uplo, d, e, 0.0);
  }
}

// Zeros in e split the matrix: after rows 20, 21 and 50 into blocks of 20 rows, 1 row, 29 rows
// (a tree) and 10 rows; after rows 25, 26 and 52 into 25 (a leaf's size), 1, 26 and 8 rows. The
// blocks within a leaf's size get their vectors started as identities, whatever Q held before.
TEST(Bdsdc, CompactFormOfSplitBlocks) {
  const Int n = 60;
  for (const auto& zeros : {std::vector<Int>{20, 21, 50}, std::vector<Int>{25, 26, 52}})
    for (const char uplo : {'U', 'L'})
      for (const double fill : {1.0, 0.0}) {
        SCOPED_TRACE(testing::Message() << zeros[0] << " " << uplo << " " << fill);
        std::mt19937_64 gen(19);
        std::uniform_real_distribution<double> uni(0.5, 1.5);
        std::vector<double> d(n), e(n - 1);
        for (auto& x : d) x = uni(gen);
        for (auto& x : e) x = uni(gen);
        for (const Int row : zeros) e[row - 1] = 0.0;
        check_compact(uplo, d, e, fill);
      }
}

TEST(Bdsdc, ChecksItsArguments) {
  double d = 1, e = 0, u = 0, vt = 0, w[8];
  Int iw[8], info = 0;
  qel_lapack_dbdsdc('X', 'I', 1, &d, &e, &u, 1, &vt, 1, nullptr, nullptr, w, iw, info);
  EXPECT_EQ(info, -1);
  qel_lapack_dbdsdc('U', 'Q', 1, &d, &e, &u, 1, &vt, 1, nullptr, nullptr, w, iw, info);
  EXPECT_EQ(info, -2);
  qel_lapack_dbdsdc('U', 'I', 2, &d, &e, &u, 1, &vt, 2, nullptr, nullptr, w, iw, info);
  EXPECT_EQ(info, -7);
  d = -0.0;
  qel_lapack_dbdsdc('U', 'I', 1, &d, &e, &u, 1, &vt, 1, nullptr, nullptr, w, iw, info);
  EXPECT_EQ(u, 1.0);  // SIGN(1, -0) is +1
}

TEST(Dlasdt, BuildsTheTree) {
  Int lvl = 0, nd = 0, inode[8], ndiml[8], ndimr[8];
  qel_lapack_dlasdt(100, lvl, nd, inode, ndiml, ndimr, 25);
  EXPECT_EQ(lvl, 2);
  EXPECT_EQ(nd, 3);
  EXPECT_EQ(inode[0], 51);
  EXPECT_EQ(ndiml[0], 50);
  EXPECT_EQ(ndimr[0], 49);
  EXPECT_EQ(inode[1], 26);
  EXPECT_EQ(ndiml[1], 25);
  EXPECT_EQ(ndimr[1], 24);
  EXPECT_EQ(inode[2], 76);
  qel_lapack_dlasdt(26, lvl, nd, inode, ndiml, ndimr, 25);
  EXPECT_EQ(lvl, 1);
  EXPECT_EQ(inode[0], 14);
  qel_lapack_dlasdt(52, lvl, nd, inode, ndiml, ndimr, 25);
  EXPECT_EQ(lvl, 2);
}

/// The smallest tree, one node over two leaves (26 rows: 13 + centre + 12), against its pieces
/// called by hand, bit for bit: the explicit tree solves the leaves on the diagonal blocks and
/// merges with them; the compact one keeps the leaf vectors from column 1, the first and last
/// entries of the right vectors, and the root's data at merge number 1. The right leaf carries
/// the extra column exactly when the problem does.
TEST(DivideAndConquerTree, OneNodeIsItsLeavesAndItsMerge) {
  const Int n = 26, nl = 13, nr = 12, ic = 14;
  for (const Int sqre : {0, 1}) {
    SCOPED_TRACE(sqre);
    const Int m = n + sqre;
    std::mt19937_64 gen(31 + sqre);
    std::uniform_real_distribution<double> uni(0.5, 1.5);
    std::vector<double> d0(n), e0(m);
    for (auto& x : d0) x = uni(gen);
    for (auto& x : e0) x = uni(gen);
    const auto identity = [](Int rows, Int ld, Int cols) {
      std::vector<double> a(ld * cols, 0.0);
      for (Int i = 0; i < std::min(rows, cols); ++i) a[i + i * ld] = 1.0;
      return a;
    };
    std::vector<double> work(3 * m * m + 2 * m);
    std::vector<Int> iwork(8 * n);

    // Explicit vectors.
    std::vector<double> d = d0, e = e0, u = identity(n, n, n), vt = identity(m, m, m);
    Int info = -1;
    qel_lapack_dlasd0(n, sqre, d.data(), e.data(), u.data(), n, vt.data(), m, 25, iwork.data(), work.data(),
                      info);
    ASSERT_EQ(info, 0);
    std::vector<double> dm = d0, em = e0, um = identity(n, n, n), vtm = identity(m, m, m);
    std::vector<Int> idxq(n);
    Int minfo = 0;
    qel_lapack_dlasdq('U', 1, nl, nl + 1, nl, 0, dm.data(), em.data(), vtm.data(), m, um.data(), n, um.data(),
                      n, work.data(), minfo);
    qel_lapack_dlasdq('U', sqre, nr, nr + sqre, nr, 0, &dm[ic], &em[ic], &vtm[ic + ic * m], m,
                      &um[ic + ic * n], n, &um[ic + ic * n], n, work.data(), minfo);
    for (Int j = 0; j < nl; ++j) idxq[j] = j + 1;
    for (Int j = 0; j < nr; ++j) idxq[ic + j] = j + 1;
    double alpha = dm[ic - 1], beta = em[ic - 1];
    qel_lapack_dlasd1(nl, nr, sqre, dm.data(), alpha, beta, um.data(), n, vtm.data(), m, idxq.data(),
                      iwork.data(), work.data(), minfo);
    ASSERT_EQ(minfo, 0);
    EXPECT_EQ(d, dm);
    EXPECT_EQ(u, um);
    EXPECT_EQ(vt, vtm);

    // Compact form, one level: the merge's arrays are one column (two for the paired ones) of m rows.
    struct Compact {
      std::vector<double> d, u, vt, difl, difr, z, poles, givnum, c, s;
      std::vector<Int> k, givptr, givcol, perm;
    };
    const auto make = [&] {
      return Compact{d0,
                     std::vector<double>(m * 25, 0.0),
                     std::vector<double>(m * 26, 0.0),
                     std::vector<double>(m, 0.0),
                     std::vector<double>(2 * m, 0.0),
                     std::vector<double>(m, 0.0),
                     std::vector<double>(2 * m, 0.0),
                     std::vector<double>(2 * m, 0.0),
                     std::vector<double>(2, 0.0),
                     std::vector<double>(2, 0.0),
                     std::vector<Int>(2, 0),
                     std::vector<Int>(2, 0),
                     std::vector<Int>(2 * m, 0),
                     std::vector<Int>(m, 0)};
    };
    Compact t = make(), w = make();
    e = e0;
    std::vector<double> cwork(2 * m + 27 * 27 + 27 * 27 + 4 * m, 0.0);
    qel_lapack_dlasda(1, 25, n, sqre, t.d.data(), e.data(), t.u.data(), m, t.vt.data(), t.k.data(),
                      t.difl.data(), t.difr.data(), t.z.data(), t.poles.data(), t.givptr.data(),
                      t.givcol.data(), m, t.perm.data(), t.givnum.data(), t.c.data(), t.s.data(),
                      cwork.data(), iwork.data(), info);
    ASSERT_EQ(info, 0);
    em = e0;
    std::vector<double> vf(m), vl(m), mwork(cwork.size());
    const auto leaf = [&](Int first, Int rows, Int sq) {
      const Int cols = rows + sq;
      for (Int i = 0; i < rows; ++i) w.u[first + i + i * m] = 1.0;
      for (Int i = 0; i < cols; ++i) w.vt[first + i + i * m] = 1.0;
      qel_lapack_dlasdq('U', sq, rows, cols, rows, 0, &w.d[first], &em[first], &w.vt[first], m, &w.u[first],
                        m, &w.u[first], m, mwork.data(), minfo);
      for (Int i = 0; i < cols; ++i) {
        vf[first + i] = w.vt[first + i];
        vl[first + i] = w.vt[first + i + (cols - 1) * m];
      }
    };
    leaf(0, nl, 1);
    leaf(ic, nr, sqre);
    for (Int j = 0; j < nl; ++j) idxq[j] = j + 1;
    for (Int j = 0; j < nr; ++j) idxq[ic + j] = j + 1;
    alpha = w.d[ic - 1];
    beta = em[ic - 1];
    qel_lapack_dlasd6(1, nl, nr, sqre, w.d.data(), vf.data(), vl.data(), alpha, beta, idxq.data(),
                      w.perm.data(), w.givptr[0], w.givcol.data(), m, w.givnum.data(), m, w.poles.data(),
                      w.difl.data(), w.difr.data(), w.z.data(), w.k[0], w.c[0], w.s[0], mwork.data(),
                      iwork.data(), minfo);
    ASSERT_EQ(minfo, 0);
    EXPECT_EQ(t.d, w.d);
    EXPECT_EQ(t.u, w.u);
    EXPECT_EQ(t.vt, w.vt);
    EXPECT_EQ(t.difl, w.difl);
    EXPECT_EQ(t.difr, w.difr);
    EXPECT_EQ(t.z, w.z);
    EXPECT_EQ(t.poles, w.poles);
    EXPECT_EQ(t.givnum, w.givnum);
    EXPECT_EQ(t.c, w.c);
    EXPECT_EQ(t.s, w.s);
    EXPECT_EQ(t.k, w.k);
    EXPECT_EQ(t.givptr, w.givptr);
    EXPECT_EQ(t.givcol, w.givcol);
    EXPECT_EQ(t.perm, w.perm);
  }
}

/// A merge whose sorted values a < b < c lie within the deflation tolerance: b deflates by its
/// zero weight, then a by the rotation that joins it to c. The deflated list must still run
/// downward (b before a), or the permutation returned for the parent does not sort the values.
/// The explicit and the compact merge share the scan.
TEST(DivideAndConquerTree, MergeKeepsTheDeflatedValuesInOrder) {
  const double u = std::ldexp(1.0, -53);
  // Left child: values a, b with right vectors whose last entries are 0.6, 0 (the null vector's
  // is 0.8); right child: c with vector 1.
  const std::vector<double> d0 = {1 - 3 * u, 1 - u, 0, 1};
  const Int nl = 2, nr = 1, n = 4;
  const auto sorted_by = [&](const std::vector<double>& d, const std::vector<Int>& idxq) {
    for (Int i = 1; i < n; ++i) EXPECT_LE(d[idxq[i - 1] - 1], d[idxq[i] - 1]) << i;
  };
  {
    std::vector<double> d = d0, uu(n * n, 0.0),
                        vt = {0, 1, 0, 0, 0.8, 0, -0.6, 0, 0.6, 0, 0.8, 0, 0, 0, 0, 1},
                        work(3 * n * n + 2 * n);
    for (Int i = 0; i < n; ++i) uu[i + i * n] = 1.0;
    std::vector<Int> idxq = {1, 2, 0, 1}, iwork(4 * n);
    double alpha = 0.5, beta = 0.5;
    Int info = -1;
    qel_lapack_dlasd1(nl, nr, 0, d.data(), alpha, beta, uu.data(), n, vt.data(), n, idxq.data(), iwork.data(),
                      work.data(), info);
    ASSERT_EQ(info, 0);
    sorted_by(d, idxq);
  }
  {
    std::vector<double> d = d0, vf = {0, 1, 0, 1}, vl = {0.6, 0, 0.8, 1}, poles(2 * n), difl(n), difr(2 * n),
                        z(n), givnum(2 * n), work(4 * n + 8);
    std::vector<Int> idxq = {1, 2, 0, 1}, perm(n), givcol(2 * n), iwork(3 * n);
    double alpha = 0.5, beta = 0.5, c = 0, s = 0;
    Int givptr = 0, k = 0, info = -1;
    qel_lapack_dlasd6(1, nl, nr, 0, d.data(), vf.data(), vl.data(), alpha, beta, idxq.data(), perm.data(),
                      givptr, givcol.data(), n, givnum.data(), n, poles.data(), difl.data(), difr.data(),
                      z.data(), k, c, s, work.data(), iwork.data(), info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(givptr, 1);
    sorted_by(d, idxq);
  }
}

/// The compact tree without vectors (no export asks for it): the values of the explicit tree to
/// rounding, for trees of one and two levels and a problem with an extra column, and the values of
/// a single leaf.
TEST(DivideAndConquerTree, CompactValuesOnlyMatchTheExplicitTree) {
  for (const Int n : {20, 26, 60})
    for (const Int sqre : {0, 1}) {
      SCOPED_TRACE(testing::Message() << n << " sqre " << sqre);
      const Int m = n + sqre;
      std::mt19937_64 gen(77 + n + sqre);
      std::uniform_real_distribution<double> uni(0.5, 1.5);
      std::vector<double> d0(n), e0(m);
      for (auto& x : d0) x = uni(gen);
      for (auto& x : e0) x = uni(gen);
      std::vector<double> d = d0, e = e0, u(n * n, 0.0), vt(m * m, 0.0), work(3 * m * m + 2 * m + 4 * n);
      for (Int i = 0; i < n; ++i) u[i + i * n] = 1.0;
      for (Int i = 0; i < m; ++i) vt[i + i * m] = 1.0;
      std::vector<Int> iwork(8 * n);
      Int info = -1;
      qel_lapack_dlasd0(n, sqre, d.data(), e.data(), u.data(), n, vt.data(), m, 25, iwork.data(), work.data(),
                        info);
      ASSERT_EQ(info, 0);
      // Arrays of one level's merge data; without vectors every merge reuses their first entries.
      std::vector<double> c = d0, ce = e0, cu(m * 25), cvt(m * 26), difl(m), difr(2 * m), z(m), poles(2 * m),
                          givnum(2 * m), cc(1), cs(1), cwork(6 * m + 2 * 26 * 26 + 64);
      std::vector<Int> k(1), givptr(1), givcol(2 * m), perm(m), ciwork(7 * n);
      qel_lapack_dlasda(0, 25, n, sqre, c.data(), ce.data(), cu.data(), m, cvt.data(), k.data(), difl.data(),
                        difr.data(), z.data(), poles.data(), givptr.data(), givcol.data(), m, perm.data(),
                        givnum.data(), cc.data(), cs.data(), cwork.data(), ciwork.data(), info);
      ASSERT_EQ(info, 0);
      std::sort(d.begin(), d.end());
      std::sort(c.begin(), c.end());
      for (Int i = 0; i < n; ++i) EXPECT_NEAR(c[i], d[i], 30 * n * test::eps * d[n - 1]) << i;
    }
}

/// A secular equation of the shape a merge hands over (a pole at 0), with a glued top.
struct SecularEquation {
  std::vector<double> d, z;
  double rho;
};
const SecularEquation kGluedTop = {
    {0x0p+0, 0x1.7592754b676dcp-1, 0x1.fffffffffffdcp-1, 0x1.ffffffffffff3p-1, 0x1p+0},
    {0x1.15f9713706c9bp-1, 0x1.adf8550cb5198p-1, 0x1.2fb1a55ff9658p-22, 0x1.d0d6cb80b71eap-26,
     0x1.103800cfc0fap-26},
    0x1.1bfe6f0bc012cp-1};

/// The explicit merge hands over the glued top's equation whole: the left child holds the values
/// d(2), d(3), d(5) with right vectors whose last entries, and the null vector's, carry the
/// weights of these poles and of the pole at 0 (one reflector), and the right child holds d(4)
/// with weight beta. The node's factors must then reproduce it, with the values of Jacobi.
TEST(DivideAndConquerTree, MergeFindsTheLargestRootAboveAGluedTop) {
  const auto& [p, z, rho] = kGluedTop;
  const Int nl = 3, nr = 1, n = 5;
  const double s = std::sqrt(rho);
  const double last[4] = {z[1] * s, z[2] * s, z[4] * s, z[0] * s};
  double alpha = std::hypot(std::hypot(last[0], last[1]), std::hypot(last[2], last[3]));
  double beta = z[3] * s;
  // The reflector I - 2 w w^T / w^T w with w = e(4) - v maps e(4) to v.
  double w[4], ww = 0;
  for (Int i = 0; i < 4; ++i) {
    w[i] = (i == 3 ? 1.0 : 0.0) - last[i] / alpha;
    ww += w[i] * w[i];
  }
  std::vector<double> u(n * n, 0.0), vt(n * n, 0.0), work(3 * n * n + 2 * n);
  for (Int i = 0; i < 4; ++i)
    for (Int j = 0; j < 4; ++j) vt[i + j * n] = (i == j ? 1.0 : 0.0) - 2.0 * w[i] * w[j] / ww;
  vt[4 + 4 * n] = 1.0;
  for (Int i = 0; i < n; ++i) u[i + i * n] = 1.0;
  std::vector<double> d = {p[1], p[2], p[4], 0.0, p[3]};
  // The node's matrix: rows [D1 0] VTL, the centre row (alpha, beta), D2 VTR.
  test::LDense b(n * n, 0.0L);
  for (Int i = 0; i < nl; ++i)
    for (Int j = 0; j <= nl; ++j) b[i + j * n] = static_cast<long double>(d[i]) * vt[i + j * n];
  b[nl + nl * n] = alpha;
  b[nl + (nl + 1) * n] = beta;
  b[4 + 4 * n] = d[4];
  std::vector<Int> idxq = {1, 2, 3, 0, 1}, iwork(4 * n);
  Int info = -1;
  qel_lapack_dlasd1(nl, nr, 0, d.data(), alpha, beta, u.data(), n, vt.data(), n, idxq.data(), iwork.data(),
                    work.data(), info);
  ASSERT_EQ(info, 0);
  test::LDense usv(n * n, 0.0L);
  for (Int j = 0; j < n; ++j)
    for (Int k = 0; k < n; ++k)
      for (Int i = 0; i < n; ++i)
        usv[i + j * n] += static_cast<long double>(u[i + k * n]) * d[k] * vt[k + j * n];
  EXPECT_LT(static_cast<double>(test::ldiff(usv, b) / test::lnorm(b)), 10 * n * test::eps);
  const auto want = test::jacobi_values(n, n, b);
  std::sort(d.begin(), d.end(), std::greater<>());
  for (Int i = 0; i < n; ++i) EXPECT_NEAR(d[i], static_cast<double>(want[i]), 4 * test::eps) << i;
}

/// Each root of 1/rho + sum z^2/(d^2 - s^2) = 0 makes the function vanish to working accuracy,
/// with delta and work the differences and sums from the poles; poles over 15 decades included,
/// a problem whose three-pole step fails, so that the two-pole step has to stand in, and an
/// inner root and a largest root that need more than the first 40 steps.
TEST(Dlasd4, FindsEveryRoot) {
  const auto check_roots = [](const std::vector<double>& d, const std::vector<double>& z, double rho) {
    const Int n = static_cast<Int>(d.size());
    double prev = -1.0;
    for (Int i = 1; i <= n; ++i) {
      std::vector<double> delta(n), work(n);
      double sigma = 0;
      Int info = -1;
      qel_lapack_dlasd4(n, i, d.data(), z.data(), delta.data(), rho, sigma, work.data(), info);
      ASSERT_EQ(info, 0) << i;
      EXPECT_GT(sigma, prev);
      prev = sigma;
      EXPECT_GE(sigma, d[i - 1]);
      if (i < n) {
        EXPECT_LE(sigma, d[i]);
      }
      long double f = 1.0L / rho, scale = 1.0L / rho;
      for (Int j = 0; j < n; ++j) {
        const long double t =
            static_cast<long double>(z[j]) * z[j] / (static_cast<long double>(delta[j]) * work[j]);
        f += t;
        scale += std::fabs(t);
        EXPECT_NEAR(work[j], d[j] + sigma, 4 * test::eps * (d[j] + sigma));
      }
      EXPECT_LT(static_cast<double>(std::fabs(f) / scale), 100 * n * test::eps) << i;
    }
  };
  for (const int spread : {0, 1}) {
    SCOPED_TRACE(spread);
    const Int n = 12;
    std::vector<double> d(n), z(n);
    for (Int j = 0; j < n; ++j) {
      d[j] = spread ? std::pow(10.0, -15.0 + 15.0 * j / (n - 1)) : 0.1 * (j + 1);
      z[j] = spread ? std::pow(10.0, -7.0 + 0.5 * j) : 0.3 / (j + 1);
    }
    d[0] = spread ? 0.0 : d[0];
    check_roots(d, z, 1.5);
  }
  // Poles and weights over 15 decades: for the fourth root the three-pole model fails.
  check_roots({0x1.7b19f03e54d6ep-34, 0x1.f0b88ed50243p-33, 0x1.661a1f652a7fcp-25, 0x1.91eb01320315p-25,
               0x1.1247bb60dfc0cp-1},
              {0x1.fffee692566ffp-1, 0x1.0c6925aac20d4p-8, 0x1.81a1f5d5d022fp-30, 0x1.28dcb27494811p-34,
               0x1.0508692dc959bp-16},
              0x1.4aed49dae66bap-8);
  // A merge of glued clusters: the 14th root lies 1.8e-10 above a pole of weight 4e-11, next to
  // poles 1.7e-11 and 1.7e-9 below it; its first steps go far out and back, after which the
  // bracket test sees every model step leave the bracket and the iteration only halves.
  check_roots({0x0p+0,
               0x1.fe3d267e1d8bep-4,
               0x1.382a845830205p-3,
               0x1.ec4f1787d6dffp-3,
               0x1.f03e7c089f10bp-3,
               0x1.54a514ee9649p-2,
               0x1.54b0c3f1f5ce3p-2,
               0x1.b27cbe89c9861p-2,
               0x1.b27cd9947cbafp-2,
               0x1.b27cd9f2faf8dp-2,
               0x1.086ef8df96453p-1,
               0x1.086ef8f002a81p-1,
               0x1.086ef8f026618p-1,
               0x1.086ef8f027b1p-1,
               0x1.37c6f0b648d8ep-1,
               0x1.37c6f0b655264p-1,
               0x1.37c6f0b65539cp-1,
               0x1.37c6f0b6553a5p-1,
               0x1.6736b620c85e1p-1,
               0x1.6736b620c8616p-1,
               0x1.6736b620c8828p-1,
               0x1.6736b620c8854p-1,
               0x1.96c3a84761bcbp-1,
               0x1.96c3a84761bd5p-1,
               0x1.96c3a84765081p-1,
               0x1.96c3a8476508cp-1,
               0x1.c75a226f2bb02p-1,
               0x1.c75a226f506c8p-1,
               0x1.ffffffff5b612p-1,
               0x1.ffffffffffff6p-1,
               0x1p+0},
              {0x1.733dd6832a6fcp-2,  -0x1.b4b63e706a534p-1,  0x1.0463083a899a8p-2,   0x1.0eded81c83988p-2,
               0x1.fbeaf86b849ap-5,   -0x1.971756e560a11p-5,  0x1.f8df75bf9ecbbp-8,   0x1.65e23df2fae25p-8,
               0x1.4c53c6016e599p-11, -0x1.4790e99f65356p-45, 0x1.b797becf73bd4p-12,  -0x1.48a2bb494ba9cp-15,
               0x1.0cd134f469ba8p-38, 0x1.677cd68ce22edp-35,  -0x1.9f672f3e62922p-16, -0x1.047dfb5c01cbep-19,
               0x1.033d5cd67a5cep-28, 0x1.8be8dcdaaf3acp-25,  0x1.e74b7d1ea3e2fp-21,  0x1.e7aff867f6f1bp-25,
               0x1.9b5775d480181p-21, 0x1.e7ea6b889a6c4p-25,  0x1.148bb0aa69f74p-29,  -0x1.22b416e773242p-25,
               0x1.148ab09ae9a44p-29, 0x1.22b5634737836p-25,  0x1.350bc1c9cc49ep-30,  0x1.350d37a0359e9p-30,
               0x1.6118c339c54a3p-36, 0x1.60b885d17a826p-36,  0x1.092160e567de2p-40},
              0x1.63401c2eb773bp-7);
  // The largest root 1.2e-7 above a glued top (poles 23 and 13 ulps apart, weights 3e-7, 3e-8
  // and 2e-8, all past the explicit merge's deflation tolerance): its Newton steps double tau
  // from 1e-14, the step from near half the root overshoots it 3e4 times, and the steps back
  // halve tau, so that it needs 44 iterations.
  check_roots(kGluedTop.d, kGluedTop.z, kGluedTop.rho);
}

/// Equations of merges of rank-deficient matrices: a pole at 0 of large weight beside poles
/// near 1e-14 of tiny weight, and a root far above them. In each, a three-pole step that put the
/// weight of the pole at 0 on a tiny pole left the bracket, and the bisection took tau orders of
/// magnitude past the root.
/// - Poles at 1.5e-14 and 1.7e-14 (two digits), root 3: tau went to dsq/4, sixteen orders past,
///   and the step back cancelled sigma^2 to 0: sigma on the pole at 0, NaN and info 1.
/// - The smallest of a family that failed one root in a thousand beside the tiny poles, root 2:
///   tau went 1,350 times past, and after the step back the accumulated tau lay above the root
///   while delta lay below it, so w < 0 moved the bracket's lower end above the root. Every model
///   step then seemed to leave the bracket, and the halvings ran out: info 1.
/// Sigma, delta and work against the root bisected in long double.
struct AboveTinyPoles {
  std::vector<double> d, z;
  double rho;
  Int i;
};
const AboveTinyPoles kAboveTinyPoles[] = {
    {{0.0, 1.5e-14, 1.7e-14, 0.6}, {5.6e-9, 1.9e-14, 1.7e-14, 1.0}, 0.15, 3},
    {{0.0, 1.4323226907512737e-15, 0.0014348359663927, 0.78749988844636354},
     {0.013301084225212704, -2.7591340274573214e-11, 0.97861998391760363, 0.026355175083123562},
     0.3434412100085687,
     2},
};

TEST(Dlasd4, StepsBackFromAnExcursionPastARootAboveTinyPoles) {
  for (const AboveTinyPoles& e : kAboveTinyPoles) {
    SCOPED_TRACE(testing::Message() << "root " << e.i << " rho " << e.rho);
    const std::vector<double>& d = e.d;
    const std::vector<double>& z = e.z;
    const Int n = static_cast<Int>(d.size()), i = e.i;
    const auto f = [&](long double s) {
      long double t = 1.0L / e.rho;
      for (Int j = 0; j < n; ++j) t += static_cast<long double>(z[j]) * z[j] / ((d[j] - s) * (d[j] + s));
      return t;
    };
    long double lo = d[i - 1], hi = d[i];
    for (long double mid = (lo + hi) / 2; mid > lo && mid < hi; mid = (lo + hi) / 2)
      (f(mid) < 0 ? lo : hi) = mid;
    std::vector<double> delta(n), work(n);
    double sigma = 0;
    Int info = -1;
    qel_lapack_dlasd4(n, i, d.data(), z.data(), delta.data(), e.rho, sigma, work.data(), info);
    ASSERT_EQ(info, 0);
    EXPECT_NEAR(sigma, static_cast<double>(lo), 2 * test::eps * sigma);
    for (Int j = 0; j < n; ++j) {
      EXPECT_NEAR(delta[j], static_cast<double>(d[j] - lo), 4 * test::eps * std::fabs(delta[j])) << j;
      EXPECT_NEAR(work[j], static_cast<double>(d[j] + lo), 4 * test::eps * work[j]) << j;
    }
  }
}

TEST(Lasdq, ExtraColumnAndIncreasingOrder) {
  const Int n = 6;
  std::vector<double> d = {1, -2, 3, 0.5, 2, 1.5}, e = {0.3, 0.2, -0.1, 0.4, 0.6, 0.7};
  const LDense b0 = [&] {
    LDense b((n) * (n + 1), 0.0L);  // n x (n+1), column-major with ld n
    for (Int i = 0; i < n; ++i) {
      b[i + i * n] = d[i];
      b[i + (i + 1) * n] = e[i];
    }
    return b;
  }();
  std::vector<double> vt((n + 1) * (n + 1), 0.0), u(n * n, 0.0), work(4 * n);
  for (Int i = 0; i <= n; ++i) vt[i + i * (n + 1)] = 1.0;
  for (Int i = 0; i < n; ++i) u[i + i * n] = 1.0;
  Int info = -1;
  qel_lapack_dlasdq('U', 1, n, n + 1, n, 0, d.data(), e.data(), vt.data(), n + 1, u.data(), n, u.data(), n,
                    work.data(), info);
  ASSERT_EQ(info, 0);
  for (Int i = 1; i < n; ++i) EXPECT_LE(d[i - 1], d[i]);
  // B = U [S 0] VT.
  long double err = 0;
  for (Int j = 0; j <= n; ++j)
    for (Int i = 0; i < n; ++i) {
      long double s = 0;
      for (Int p = 0; p < n; ++p) s += static_cast<long double>(u[i + p * n]) * d[p] * vt[p + j * (n + 1)];
      err = std::max(err, std::fabs(s - b0[i + j * n]));
    }
  EXPECT_LT(static_cast<double>(err), 50 * test::eps * 4);
}

// Either triangle, square or with the extra row or column, from a lower-case letter too: B = U S VT
// from identity factors, the values increasing; a letter that names no triangle is argument 1.
TEST(Lasdq, BothTrianglesAndTheirLetters) {
  const Int n = 5;
  for (const auto& [uplo, sqre] : {std::pair{'u', 0}, std::pair{'l', 0}, std::pair{'L', 1}}) {
    SCOPED_TRACE(testing::Message() << uplo << sqre);
    const bool lower = uplo == 'l' || uplo == 'L';
    const Int rows = n + (lower ? sqre : 0), cols = n + (lower ? 0 : sqre);
    std::vector<double> d = {1, -2, 3, 0.5, 2}, e = {0.3, 0.2, -0.1, 0.4, 0.6};
    LDense b(rows * cols, 0.0L);
    for (Int i = 0; i < n; ++i) b[i + i * rows] = d[i];
    for (Int i = 0; i < n - 1 + sqre; ++i) b[lower ? i + 1 + i * rows : i + (i + 1) * rows] = e[i];
    std::vector<double> vt(cols * cols, 0.0), u(rows * rows, 0.0), work(4 * n);
    for (Int i = 0; i < cols; ++i) vt[i + i * cols] = 1.0;
    for (Int i = 0; i < rows; ++i) u[i + i * rows] = 1.0;
    Int info = -1;
    qel_lapack_dlasdq(uplo, sqre, n, cols, rows, 0, d.data(), e.data(), vt.data(), cols, u.data(), rows,
                      u.data(), rows, work.data(), info);
    ASSERT_EQ(info, 0);
    for (Int i = 1; i < n; ++i) EXPECT_LE(d[i - 1], d[i]);
    long double err = 0;
    for (Int j = 0; j < cols; ++j)
      for (Int i = 0; i < rows; ++i) {
        long double s = 0;
        for (Int p = 0; p < n; ++p) s += static_cast<long double>(u[i + p * rows]) * d[p] * vt[p + j * cols];
        err = std::max(err, std::fabs(s - b[i + j * rows]));
      }
    EXPECT_LT(static_cast<double>(err), 50 * test::eps * 4);
  }
  double d = 1, e = 0, w[4];
  Int info = 0;
  qel_lapack_dlasdq('X', 0, 1, 0, 0, 0, &d, &e, nullptr, 1, nullptr, 1, nullptr, 1, w, info);
  EXPECT_EQ(info, -1);
  qel_lapack_dlasdq('U', 2, 1, 0, 0, 0, &d, &e, nullptr, 1, nullptr, 1, nullptr, 1, w, info);
  EXPECT_EQ(info, -2);
}

}  // namespace
}  // namespace qel
