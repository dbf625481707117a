// Reordering with condition estimates: the selected eigenvalues lead, the factorization still
// holds, s and sep against the Kronecker form of the Sylvester operator computed in long double,
// the quick cases, workspace queries and argument errors.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "eigen_check.h"
#include "lapack/nonsymmetric/schur_reorder.h"

namespace qel {
namespace {

/// K = I (x) T11 - T22^T (x) I, the matrix of R -> T11 R - R T22 on vec(R) (n1 x n2), with
/// entries of type E (long double for real T, complex long double for complex T).
template <class E, class S>
std::vector<E> sylvester_operator(Int n, const std::vector<S>& t, Int n1) {
  // R has n1 * n2 unknowns, so K is nn by nn, stored by columns: n = 8 with n1 = 4 gives order 16.
  const Int n2 = n - n1, nn = n1 * n2;
  std::vector<E> k(static_cast<std::size_t>(nn * nn), E{});
  // Entries are read with 0-based indices and widened before any arithmetic, so the reference
  // values do not inherit double rounding.
  const auto T = [&](Int i, Int j) -> E {
    if constexpr (std::is_same_v<S, zcomplex>) {
      return test::wide(t[i + j * n]);
    } else {
      return static_cast<long double>(t[i + j * n]);
    }
  };
  for (Int c = 0; c < n2; ++c)
    for (Int r = 0; r < n1; ++r) {
      // vec stacks the columns of R, so entry (r,c) of the equation is row r + c * n1, and unknown
      // R(i,j) is column i + j * n1.
      const Int row = r + c * n1;
      for (Int i = 0; i < n1; ++i) k[row + (i + c * n1) * nn] += T(r, i);            // T11 R
      // Both loops meet on the diagonal at i = r and j = c, which is why they accumulate: that
      // entry becomes T(r,r) - T(n1+c,n1+c), plus nothing else. For n = 2, n1 = 1 it is the whole
      // matrix.
      for (Int j = 0; j < n2; ++j) k[row + (r + j * n1) * nn] -= T(n1 + j, n1 + c);  // - R T22
    }
  return k;
}

/// Solves K x = b (partial pivoting), nn small.
template <class E>
std::vector<E> solve(Int nn, std::vector<E> k, std::vector<E> b) {
  // Both arguments are copies, so elimination may destroy them while the caller reuses K for
  // further right-hand sides. The pivots are nonzero only if T11 and T22 share no eigenvalue.
  for (Int c = 0; c < nn; ++c) {
    Int p = c;
    for (Int r = c + 1; r < nn; ++r)
      if (std::abs(k[r + c * nn]) > std::abs(k[p + c * nn])) p = r;
    // The right-hand side must follow the same row exchange as the matrix, or the equations would
    // no longer match.
    for (Int j = 0; j < nn; ++j) std::swap(k[c + j * nn], k[p + j * nn]);
    std::swap(b[c], b[p]);
    for (Int r = c + 1; r < nn; ++r) {
      // The multiplier is taken out first because the loop below starts at column c and overwrites
      // the entry it was formed from.
      const E f = k[r + c * nn] / k[c + c * nn];
      for (Int j = c; j < nn; ++j) k[r + j * nn] -= f * k[c + j * nn];
      b[r] -= f * b[c];
    }
  }
  // Back substitution runs upwards, since row c needs the solved values of the later unknowns.
  for (Int c = nn - 1; c >= 0; --c) {
    for (Int j = c + 1; j < nn; ++j) b[c] -= k[c + j * nn] * b[j];
    b[c] /= k[c + c * nn];
  }
  return b;
}

/// 1 / sqrt(1 + ||R||_F^2) for T11 R - R T22 = T12, and ||K^-1||_1, of the reordered T.
template <class E, class S>
std::pair<double, double> exact_conditions(Int n, const std::vector<S>& t, Int n1) {
  const Int nn = n1 * (n - n1);
  const auto k = sylvester_operator<E>(n, t, n1);
  // The right-hand side is vec(T12), laid out like the unknowns: entry (r,c) of T12 is T(r, n1 +
  // c).
  std::vector<E> b(nn);
  for (Int c = 0; c < n - n1; ++c)
    for (Int r = 0; r < n1; ++r) {
      if constexpr (std::is_same_v<S, zcomplex>) {
        b[r + c * n1] = test::wide(t[r + (n1 + c) * n]);
      } else {
        b[r + c * n1] = t[r + (n1 + c) * n];
      }
    }
  long double rr = 0.0L;
  // std::norm is the squared modulus, so rr collects ||R||_F^2; converting to complex lets the
  // real and complex types share the line. A sum of 3 would give s = 1 / sqrt(4) = 0.5.
  for (auto x : solve(nn, k, b)) rr += std::norm(std::complex<long double>(x));
  long double inv_norm = 0.0L;
  // Solving against the unit vector e_c yields column c of K^-1. Its absolute sum is one candidate
  // for the 1-norm, so the inverse is never stored whole. Repeating the elimination for each
  // column is affordable at the orders 16 and 12 used here.
  for (Int c = 0; c < nn; ++c) {
    std::vector<E> e(nn, E{});
    e[c] = 1.0L;
    long double sum = 0.0L;
    for (auto x : solve(nn, k, e)) sum += std::abs(x);
    inv_norm = std::max(inv_norm, sum);
  }
  return {static_cast<double>(1.0L / std::sqrt(1.0L + rr)), static_cast<double>(inv_norm)};
}

TEST(Dtrsen, ReordersAndEstimatesTheConditionNumbers) {
  const Int n = 8;
  const auto t0 = test::schur_matrix(n, {1, 5}, 51);  // blocks 1, (2 3), 4, 5, (6 7), 8
  // A nonzero flag on either row of a 2 by 2 block selects the whole block, so three flags select
  // m = 4 eigenvalues.
  const Int select[8] = {0, 0, -1, 0, -1, 0, 0, -1};  // the pair by its second flag, 5 and 8
  auto t = t0;
  std::vector<double> q(n * n, 0.0), wr(n), wi(n);
  for (Int i = 0; i < n; ++i) q[i + i * n] = 1.0;
  Int m = -1, info = -1, iquery = 0;
  double s = -1, sep = -1, wquery = 0;
  // The count m is needed to size the workspace, so the query must deliver it too: 2 m (n - m) =
  // 32 reals and m (n - m) = 16 integers for m = 4.
  qel_lapack_dtrsen('B', 'V', select, n, t.data(), n, q.data(), n, wr.data(), wi.data(), m, s, sep, &wquery,
                    -1, &iquery, 1, info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(m, 4);
  EXPECT_EQ(wquery, 2.0 * 4 * 4);
  EXPECT_EQ(iquery, 16);
  EXPECT_EQ(t, t0);  // a query changes nothing else
  std::vector<double> work(32);
  std::vector<Int> iwork(16);
  qel_lapack_dtrsen('B', 'V', select, n, t.data(), n, q.data(), n, wr.data(), wi.data(), m, s, sep,
                    work.data(), 32, iwork.data(), 16, info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(m, 4);
  EXPECT_EQ(work[0], 32.0);
  EXPECT_TRUE(test::residual_ok(test::similarity_residual(n, t0.data(), n, q.data(), n, t.data(), n), 30));
  EXPECT_TRUE(test::residual_ok(test::orthogonality_residual(n, q.data(), n), 30));
  // The leading four eigenvalues are the selected ones: the pair, T0(5,5) and T0(8,8).
  EXPECT_NE(t[1], 0.0);
  EXPECT_GT(wi[0], 0.0);
  EXPECT_NEAR(wr[0], t0[1 + 1 * n], 1e-13);
  const double lead[2] = {t[2 + 2 * n], t[3 + 3 * n]};
  // The two real eigenvalues may come in either order; the check asks only that both stand right
  // behind the pair.
  EXPECT_TRUE((std::fabs(lead[0] - t0[4 + 4 * n]) < 1e-13 && std::fabs(lead[1] - t0[7 + 7 * n]) < 1e-13) ||
              (std::fabs(lead[1] - t0[4 + 4 * n]) < 1e-13 && std::fabs(lead[0] - t0[7 + 7 * n]) < 1e-13));
  for (Int k = 0; k < n; ++k) {
    if (wi[k] == 0.0) {
      // Real eigenvalues are read off the final diagonal, so equality is exact.
      EXPECT_EQ(wr[k], t[k + k * n]);
    }
  }
  // s = 1 / sqrt(1 + ||R||_F^2) with T11 R - R T22 = T12; sep >= 1 / ||K^-1||_1 and close to it.
  const auto [exact_s, inv_norm] = exact_conditions<long double>(n, t, m);
  EXPECT_NEAR(s, exact_s, 1e-12);
  // The ratio would be 1 if sep were exactly 1 / ||K^-1||_1. Estimating the norm from below makes
  // sep larger, so the ratio may exceed 1, and 10 bounds how loose the estimate may be.
  const double ratio = sep * inv_norm;
  EXPECT_GE(ratio, 1.0 - 1e-12);
  EXPECT_LE(ratio, 10.0);
}

TEST(Dtrsen, QuickCasesAndBlockDiagonalT) {
  const Int n = 4;
  auto t = test::schur_matrix(n, {}, 61);
  const auto t0 = t;
  std::vector<double> wr(n), wi(n), work(8);
  Int iwork[4], m = -1, info = -1;
  double s = 0, sep = 0;
  // Selecting nothing or everything leaves no second cluster to separate from: s is 1 and sep
  // falls back to the 1-norm of T. The same t serves both rounds, which works because it must come
  // back unchanged.
  for (Int pick : {0, -1}) {
    const Int select[4] = {pick, pick, pick, pick};
    qel_lapack_dtrsen('B', 'N', select, n, t.data(), n, nullptr, 1, wr.data(), wi.data(), m, s, sep,
                      work.data(), 8, iwork, 4, info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(m, pick ? n : 0);
    EXPECT_EQ(s, 1.0);
    double one = 0.0;
    for (Int j = 0; j < n; ++j) {
      double c = 0.0;
      for (Int i = 0; i < n; ++i) c += std::fabs(t0[i + j * n]);
      one = std::max(one, c);
    }
    EXPECT_EQ(sep, one);
    EXPECT_EQ(t, t0);
  }
  // T12 = 0: s = 1.
  std::vector<double> d{1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4};
  const Int first[4] = {-1, 0, 0, 0};
  // Job E needs m (n - m) = 1 * 3 entries of work. With T12 = 0 the solution R is zero, so s = 1 /
  // sqrt(1 + 0).
  qel_lapack_dtrsen('E', 'N', first, n, d.data(), n, nullptr, 1, wr.data(), wi.data(), m, s, sep, work.data(),
                    3, iwork, 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(s, 1.0);
  // n = 0.
  qel_lapack_dtrsen('B', 'N', first, 0, d.data(), 1, nullptr, 1, wr.data(), wi.data(), m, s, sep, work.data(),
                    1, iwork, 1, info);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(s, 1.0);
  EXPECT_EQ(sep, 0.0);
}

TEST(Dtrsen, ArgumentErrors) {
  double t[4] = {1, 0, 0, 2}, w[4], work[4], s, sep;
  Int iwork[2], m = 0, info = 0;
  const Int select[2] = {-1, 0};
  testing::internal::CaptureStdout();
  // t is passed for Q as well, which does no harm because each of these calls must be rejected by
  // the argument checks. The expected codes are minus the argument positions.
  const auto call = [&](char job, char compq, Int n, Int ldt, Int ldq, Int lwork, Int liwork) {
    qel_lapack_dtrsen(job, compq, select, n, t, ldt, t, ldq, w, w + 2, m, s, sep, work, lwork, iwork, liwork,
                      info);
    return info;
  };
  EXPECT_EQ(call('X', 'N', 2, 2, 1, 4, 2), -1);
  EXPECT_EQ(call('N', 'X', 2, 2, 1, 4, 2), -2);
  EXPECT_EQ(call('N', 'N', -1, 2, 1, 4, 2), -4);
  EXPECT_EQ(call('N', 'N', 2, 1, 1, 4, 2), -6);
  // Asking for Q makes ldq = 1 too small for n = 2, while the same ldq is accepted when Q is not
  // wanted.
  EXPECT_EQ(call('N', 'V', 2, 2, 1, 4, 2), -8);
  EXPECT_EQ(call('N', 'N', 2, 2, 1, 1, 2), -15);  // job N needs n
  EXPECT_EQ(call('V', 'N', 2, 2, 1, 2, 0), -17);  // nn = 1: liwork >= 1
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 17 was incorrect on entry to DTRSEN"), std::string::npos);
}

std::vector<zcomplex> complex_triangular(Int n, unsigned seed) {
  auto t = test::random_entries<zcomplex>(n * n, seed);
  for (Int j = 0; j < n; ++j)
    for (Int i = j + 1; i < n; ++i) t[i + j * n] = zcomplex{};
  return t;
}

std::vector<zcomplex> identity(Int n) {
  std::vector<zcomplex> q(n * n, zcomplex{});
  for (Int i = 0; i < n; ++i) q[i + i * n] = zcomplex{1.0, 0.0};
  return q;
}

bool same_bits(const std::vector<zcomplex>& a, const std::vector<zcomplex>& b) {
  // The lengths are compared first so that memcmp never reads past the shorter vector.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(zcomplex)) == 0;
}

TEST(Ztrsen, ReordersAndEstimatesTheConditionNumbers) {
  const Int n = 7;
  const auto t0 = complex_triangular(n, 71);
  // Both 1 and -1 count as selected, since any nonzero flag does; the choice is the 0-based
  // entries 1, 4 and 6.
  const Int select[7] = {0, -1, 0, 0, 1, 0, -1};
  auto t = t0, q = identity(n);
  std::vector<zcomplex> w(n);
  Int m = -1, info = -1;
  double s = -1, sep = -1;
  zcomplex query{};
  qel_lapack_ztrsen('B', 'V', select, n, t.data(), n, q.data(), n, w.data(), m, s, sep, &query, -1, info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(m, 3);
  EXPECT_TRUE(query == (zcomplex{24.0, 0.0}));  // 2 m (n - m)
  EXPECT_TRUE(same_bits(t, t0));
  std::vector<zcomplex> work(24);
  qel_lapack_ztrsen('B', 'V', select, n, t.data(), n, q.data(), n, w.data(), m, s, sep, work.data(), 24,
                    info);
  ASSERT_EQ(info, 0);
  EXPECT_TRUE(work[0] == (zcomplex{24.0, 0.0}));
  // The selected entries lead in their order, the others follow in theirs, bit for bit.
  const Int order[7] = {1, 4, 6, 0, 2, 3, 5};
  for (Int k = 0; k < n; ++k) {
    // A complex triangular T is reordered by swapping neighbouring diagonal entries, and the
    // values must be carried over exactly rather than recomputed with rounding.
    EXPECT_EQ(std::memcmp(&t[k + k * n], &t0[order[k] + order[k] * n], sizeof(zcomplex)), 0) << k;
    EXPECT_EQ(std::memcmp(&w[k], &t[k + k * n], sizeof(zcomplex)), 0) << k;
  }
  EXPECT_TRUE(
      test::residual_ok(test::unitary_similarity_residual(n, t0.data(), n, q.data(), n, t.data(), n), 30));
  EXPECT_TRUE(test::residual_ok(test::unitarity_residual(n, q.data(), n), 30));
  const auto [exact_s, inv_norm] = exact_conditions<test::lcx>(n, t, m);
  EXPECT_NEAR(s, exact_s, 1e-12);
  const double ratio = sep * inv_norm;
  EXPECT_GE(ratio, 1.0 - 1e-12);
  EXPECT_LE(ratio, 10.0);

  // Reordering alone needs one entry of work, leaves s and sep alone and gives the same T and Q.
  auto t1 = t0, q1 = identity(n);
  // The value -7 cannot be a valid s or sep, so finding it afterwards proves that the job did not
  // write them.
  double s1 = -7, sep1 = -7;
  zcomplex one_entry{};
  qel_lapack_ztrsen('n', 'v', select, n, t1.data(), n, q1.data(), n, w.data(), m, s1, sep1, &one_entry, 1,
                    info);
  ASSERT_EQ(info, 0);
  EXPECT_TRUE(same_bits(t1, t) && same_bits(q1, q));
  EXPECT_EQ(s1, -7.0);
  EXPECT_EQ(sep1, -7.0);
  EXPECT_TRUE(one_entry == (zcomplex{1.0, 0.0}));
  // Each estimate alone gives the same value as both together.
  for (char job : {'E', 'V'}) {
    auto t2 = t0;
    double s2 = -7, sep2 = -7;
    // Each job restarts from t0 without Q, so exact equality also shows that forming Q has no
    // influence on the estimates.
    qel_lapack_ztrsen(job, 'N', select, n, t2.data(), n, nullptr, 1, w.data(), m, s2, sep2, work.data(), 24,
                      info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(s2, job == 'E' ? s : -7.0);
    EXPECT_EQ(sep2, job == 'V' ? sep : -7.0);
  }
}

TEST(Ztrsen, QuickCasesAndBlockDiagonalT) {
  const Int n = 4;
  const auto t0 = complex_triangular(n, 81);
  double one_norm = 0.0;
  for (Int j = 0; j < n; ++j) {
    double c = 0.0;
    for (Int i = 0; i < n; ++i) c += std::hypot(t0[i + j * n].re, t0[i + j * n].im);
    one_norm = std::max(one_norm, c);
  }
  std::vector<zcomplex> w(n), work(1);
  Int m = -1, info = -1;
  double s = 0, sep = 0;
  for (Int pick : {0, 1}) {
    const Int select[4] = {pick, pick, pick, pick};
    auto t = t0;
    qel_lapack_ztrsen('B', 'N', select, n, t.data(), n, nullptr, 1, w.data(), m, s, sep, work.data(), 1,
                      info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(m, pick ? n : 0);
    EXPECT_EQ(s, 1.0);
    // Unlike the real test this one allows a few roundings, because the moduli inside the norm may
    // be computed differently from std::hypot.
    EXPECT_NEAR(sep, one_norm, 4 * n * test::eps * one_norm);
    EXPECT_TRUE(same_bits(t, t0));
    for (Int k = 0; k < n; ++k) EXPECT_TRUE(w[k] == t0[k + k * n]);
  }
  // T12 = 0: s = 1, whatever is selected.
  std::vector<zcomplex> d{{1, 1}, {}, {}, {}, {2, 0}, {}, {}, {}, {0, 3}};
  const Int last[3] = {0, 0, 1};
  std::vector<zcomplex> work3(2);
  qel_lapack_ztrsen('E', 'N', last, 3, d.data(), 3, nullptr, 1, w.data(), m, s, sep, work3.data(), 2, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(s, 1.0);
  EXPECT_TRUE(d[0] == (zcomplex{0, 3}));  // moved to the top
  // n = 0.
  qel_lapack_ztrsen('B', 'N', last, 0, d.data(), 1, nullptr, 1, w.data(), m, s, sep, work.data(), 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(s, 1.0);
  EXPECT_EQ(sep, 0.0);
}

TEST(Ztrsen, ArgumentErrors) {
  zcomplex t[4] = {{1, 0}, {}, {0, 0}, {2, 0}}, w[2], work[2];
  double s, sep;
  Int m = 0, info = 0;
  const Int select[2] = {0, 1};
  testing::internal::CaptureStdout();
  const auto call = [&](char job, char compq, Int n, Int ldt, Int ldq, Int lwork) {
    // Resetting m before each call makes the count of 1 below attributable to the rejected call
    // itself.
    m = -1;
    qel_lapack_ztrsen(job, compq, select, n, t, ldt, t, ldq, w, m, s, sep, work, lwork, info);
    return info;
  };
  EXPECT_EQ(call('X', 'N', 2, 2, 1, 2), -1);
  EXPECT_EQ(m, 1);  // counted before the checks
  EXPECT_EQ(call('N', 'X', 2, 2, 1, 2), -2);
  EXPECT_EQ(call('N', 'N', -1, 2, 1, 2), -4);
  EXPECT_EQ(call('N', 'N', 2, 1, 1, 2), -6);
  EXPECT_EQ(call('N', 'V', 2, 2, 1, 2), -8);
  EXPECT_EQ(call('N', 'N', 2, 2, 1, 0), -14);
  EXPECT_EQ(call('V', 'N', 2, 2, 1, 1), -14);  // nn = 1: 2 entries
  // Here n = 2 and m = 1, so job E needs m (n - m) = 1 entry and passes with the lwork that job V
  // refuses.
  EXPECT_EQ(call('E', 'N', 2, 2, 1, 1), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parameter 14 was incorrect on entry to ZTRSEN"), std::string::npos);
  EXPECT_NE(out.find("Parameter 8 was incorrect on entry to ZTRSEN"), std::string::npos);
}

}  // namespace
}  // namespace qel
