// Glued clusters through the drivers that run the divide and conquer: the bidiagonal with
// diagonal |j mod 21 - 10| + shift and superdiagonal 1, glued by 1e-9 at every 21st column,
// has each singular value of its blocks many times over within a few ulps. Its merges meet poles
// of tiny weight beside tight clusters and combine values within the deflation tolerance. Each
// matrix here failed (info 1, or a wrong result with info 0) before the secular root finder's
// further steps and the ordered deflated list. Checked: info, the values decreasing, ||A*V - U*S|| and the
// orthogonality of U and VT in long double; for dgelsd the backward error of its solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "lapack/svd/gelsd.h"
#include "lapack/svd/gesdd.h"
#include "support/oracle.h"

namespace qel {
namespace {

using test::lcomplex;

struct Glued {
  double shift;
  bool lower;
  Int n;
};

/// The entry (i, j) of the glued bidiagonal, counted from 0.
double glued(const Glued& g, Int i, Int j) {
  if (i == j) return std::fabs(static_cast<double>(j % 21) - 10.0) + g.shift;
  const Int col = std::max(i, j);
  const bool band = g.lower ? i == j + 1 : j == i + 1;
  return band ? (col % 21 == 0 ? 1e-9 : 1.0) : 0.0;
}

// The complex matrix is the real one times the unit 0.6 + 0.8i, which keeps its values.
template <Scalar T>
T entry(const Glued& g, Int i, Int j) {
  const double x = glued(g, i, j);
  if constexpr (is_complex<T>) {
    return {0.6 * x, 0.8 * x};
  } else {
    return x;
  }
}

lcomplex wide(double x) { return {x, 0}; }
lcomplex wide(zcomplex z) { return test::widen(z); }
lcomplex conj(lcomplex z) { return {z.re, -z.im}; }
long double norm2(lcomplex z) { return z.re * z.re + z.im * z.im; }

/// ||I - X^H X|| / (n eps) for the n x n matrix x, or for its rows when rows is set.
template <Scalar T>
double orthogonality(Int n, const T* x, Int ld, bool rows) {
  const Int step = rows ? ld : 1, next = rows ? 1 : ld;  // along a vector, to the next vector
  long double sum = 0;
  for (Int p = 0; p < n; ++p)
    for (Int q = p; q < n; ++q) {
      const T* xp = x + p * next;
      const T* xq = x + q * next;
      long double re = p == q ? -1.0L : 0.0L, im = 0;
      for (Int i = 0; i < n; ++i) {
        if constexpr (is_complex<T>) {
          const zcomplex a = xp[i * step], b = xq[i * step];
          re += static_cast<long double>(a.re) * b.re + static_cast<long double>(a.im) * b.im;
          im += static_cast<long double>(a.re) * b.im - static_cast<long double>(a.im) * b.re;
        } else {
          re += static_cast<long double>(xp[i * step]) * xq[i * step];
        }
      }
      sum += (p == q ? 1 : 2) * (re * re + im * im);
    }
  return static_cast<double>(std::sqrt(sum)) / (n * test::eps);
}

template <Scalar T>
void gesdd(const Glued& g, char jobz) {
  SCOPED_TRACE(testing::Message() << jobz << " n " << g.n << " shift " << g.shift
                                  << (g.lower ? " lower" : " upper"));
  const Int n = g.n;
  std::vector<T> a(n * n), u(n * n), vt(n * n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) a[i + j * n] = entry<T>(g, i, j);
  std::vector<double> s(n);
  std::vector<Int> iwork(8 * n);
  Int info = -99;
  if constexpr (is_complex<T>) {
    std::vector<T> work(qel_lapack_zgesdd_sizes(jobz, n, n).maxwrk);
    std::vector<double> rwork(5 * n * n + 5 * n);
    qel_lapack_zgesdd(jobz, n, n, a.data(), n, s.data(), u.data(), n, vt.data(), n, work.data(),
                      static_cast<Int>(work.size()), rwork.data(), iwork.data(), info);
  } else {
    std::vector<T> work(qel_lapack_dgesdd_sizes(jobz, n, n).maxwrk);
    qel_lapack_dgesdd(jobz, n, n, a.data(), n, s.data(), u.data(), n, vt.data(), n, work.data(),
                      static_cast<Int>(work.size()), iwork.data(), info);
  }
  ASSERT_EQ(info, 0);
  for (Int i = 1; i < n; ++i) ASSERT_GE(s[i - 1], s[i]) << i;
  const T* uf = jobz == 'O' ? a.data() : u.data();
  // A*V - U*S column by column, A having two entries in each column.
  long double err = 0, nrm = 0;
  for (Int k = 0; k < n; ++k)
    for (Int i = 0; i < n; ++i) {
      lcomplex x = wide(uf[i + k * n]) * lcomplex{-s[k], 0};
      for (Int j = std::max<Int>(0, i - 1); j <= std::min(n - 1, i + 1); ++j)
        x = x + wide(entry<T>(g, i, j)) * conj(wide(vt[k + j * n]));
      err += norm2(x);
    }
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) nrm += norm2(wide(entry<T>(g, i, j)));
  EXPECT_LT(static_cast<double>(std::sqrt(err / nrm)) / (n * test::eps), 30.0);
  EXPECT_LT(orthogonality(n, uf, n, false), 30.0);
  EXPECT_LT(orthogonality(n, vt.data(), n, true), 30.0);
}

// The first four stalled in the root finder; at 386 a merge was given poles out of order, and at
// 508 that gave NaN in the vectors with info 0.
const std::vector<Glued> kFailedBefore = {{0.75, false, 96}, {0.25, false, 97}, {0.5, false, 179},
                                          {0.5, true, 182},  {0.5, false, 386}, {0.5, false, 508}};

TEST(GluedClusters, DgesddEveryJob) {
  for (const Glued& g : kFailedBefore)
    for (const char jobz : {'S', 'A', 'O'}) gesdd<double>(g, jobz);
}

TEST(GluedClusters, ZgesddEveryJob) {
  for (const Glued& g : kFailedBefore)
    for (const char jobz : {'S', 'A', 'O'})
      if (g.n < 100 || jobz == 'S') gesdd<zcomplex>(g, jobz);
}

// The compact tree of the least-squares solver failed on these two (info 1): x solves A*x = b
// with a backward error of order n eps, at full rank.
TEST(GluedClusters, DgelsdSolves) {
  for (const Glued& g : {Glued{0.5, false, 179}, Glued{0.25, true, 347}}) {
    SCOPED_TRACE(testing::Message() << "n " << g.n << " shift " << g.shift);
    const Int n = g.n, nrhs = 2;
    std::vector<double> a(n * n), b(n * nrhs), s(n);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i) a[i + j * n] = glued(g, i, j);
    for (Int i = 0; i < n * nrhs; ++i) b[i] = std::cos(0.3 * static_cast<double>(i));
    const std::vector<double> b0 = b;
    std::vector<Int> iwork(qel_lapack_dgelsd_liwork(n, n));
    Int rank = -1, info = -99;
    double query = 0;
    qel_lapack_dgelsd(n, n, nrhs, a.data(), n, b.data(), n, s.data(), -1.0, rank, &query, -1, iwork.data(),
                      info);
    std::vector<double> work(static_cast<std::size_t>(query));
    qel_lapack_dgelsd(n, n, nrhs, a.data(), n, b.data(), n, s.data(), -1.0, rank, work.data(),
                      static_cast<Int>(work.size()), iwork.data(), info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(rank, n);
    long double anorm = 0;
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i) anorm += static_cast<long double>(glued(g, i, j)) * glued(g, i, j);
    anorm = std::sqrt(anorm);
    for (Int k = 0; k < nrhs; ++k) {
      long double r = 0, x = 0;
      for (Int i = 0; i < n; ++i) {
        long double t = -b0[i + k * n];
        for (Int j = std::max<Int>(0, i - 1); j <= std::min(n - 1, i + 1); ++j)
          t += static_cast<long double>(glued(g, i, j)) * b[j + k * n];
        r += t * t;
        x += static_cast<long double>(b[i + k * n]) * b[i + k * n];
      }
      EXPECT_LT(static_cast<double>(std::sqrt(r) / (anorm * std::sqrt(x))) / (n * test::eps), 30.0) << k;
    }
  }
}

}  // namespace
}  // namespace qel
