// The blocked application of Q, one-thread and threaded: against the unblocked applier for
// every layout, side and transpose, at the queried and the minimum workspace, and without the
// allocator's block (which must give the unblocked result exactly).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "householder.h"
#include "lapack/orthogonal/apply_blocked.h"
#include "service/threads.h"
#include "support/guarded.h"
#include "support/heap.h"

namespace qel {
namespace {

/// Reflectors of `layout` with orthogonal factors in an nq x k (QR, QL) or k x nq (LQ) array.
struct Stored {
  std::vector<double> a, tau;
  Int lda;
  Stored(ReflectorLayout layout, Int nq, Int k) {
    const bool rows = layout == ReflectorLayout::LQ;
    lda = (rows ? k : nq) + 1;
    a = test::random_matrix(rows ? k : nq, rows ? nq : k, lda, static_cast<unsigned>(nq + 3 * k));
    tau.resize(static_cast<std::size_t>(k));
    for (Int i = 0; i < k; ++i) {
      const Int unit = layout == ReflectorLayout::QL ? nq - k + i : i;
      long double s = 1.0L;
      for (Int p = 0; p < nq; ++p) {
        const bool stored = layout == ReflectorLayout::QL ? p < unit : p > unit;
        const double x = rows ? a[i + p * lda] : a[p + i * lda];
        if (stored) s += static_cast<long double>(x) * x;
      }
      tau[i] = static_cast<double>(2.0L / s);
    }
  }
};

void unblocked(ReflectorLayout l, char side, char trans, Int m, Int n, Int k, Stored& st, double* c,
               Int ldc) {
  std::vector<double> work(static_cast<std::size_t>(std::max(m, n)));
  Int info = -1;
  switch (l) {
    case ReflectorLayout::QR:
      qel_lapack_dorm2r(side, trans, m, n, k, st.a.data(), st.lda, st.tau.data(), c, ldc, work.data(), info);
      break;
    case ReflectorLayout::LQ:
      qel_lapack_dorml2(side, trans, m, n, k, st.a.data(), st.lda, st.tau.data(), c, ldc, work.data(), info);
      break;
    default:
      qel_lapack_dorm2l(side, trans, m, n, k, st.a.data(), st.lda, st.tau.data(), c, ldc, work.data(), info);
      break;
  }
  ASSERT_EQ(info, 0);
}

using Applier = void (*)(char, char, Int, Int, Int, double*, Int, const double*, double*, Int, double*, Int,
                         Int&);

Applier blocked(ReflectorLayout l, bool threaded) {
  switch (l) {
    case ReflectorLayout::QR:
      return threaded ? &qel_lapack_dormqr : &qel_lapack_dormqr_seq;
    case ReflectorLayout::LQ:
      return threaded ? &qel_lapack_dormlq : &qel_lapack_dormlq_seq;
    default:
      return threaded ? &qel_lapack_dormql : &qel_lapack_dormql_seq;
  }
}

double rel_diff(Int m, Int n, const std::vector<double>& x, const std::vector<double>& y, Int ld) {
  long double d = 0.0L, s = 0.0L;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      d += (static_cast<long double>(x[i + j * ld]) - y[i + j * ld]) * (x[i + j * ld] - y[i + j * ld]);
      s += static_cast<long double>(y[i + j * ld]) * y[i + j * ld];
    }
  return static_cast<double>(std::sqrt(d / s));
}

class ApplyQ : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { qel_serv_set_num_threads(GetParam()); }
  void TearDown() override { qel_serv_set_num_threads(0); }
};

TEST_P(ApplyQ, MatchesTheUnblockedApplierInEveryCase) {
  const bool threaded = GetParam() > 1;
  for (ReflectorLayout l : {ReflectorLayout::QR, ReflectorLayout::LQ, ReflectorLayout::QL})
    for (char side : {'L', 'r'})
      for (char trans : {'N', 't'}) {
        const bool left = side == 'L';
        // Q of order 150 applied to nw columns (side L) or rows (side R) of C. Side L with 600
        // columns: sub-blocks of 256, 256 and 88 on one thread. One column or row against
        // 97 = 6*16 + 1 reflectors: the last block holds one reflector, and the one sub-block, or
        // the one slab of a team, is one wide.
        struct Shape {
          Int nw, k;
        };
        for (const Shape sh : {Shape{left ? 600 : 70, 100}, Shape{1, 97}}) {
          const Int nq = 150, k = sh.k, m = left ? nq : sh.nw, n = left ? sh.nw : nq;
          Stored st(l, nq, k);
          const Int ldc = m + 1;
          const std::vector<double> c0 = test::random_matrix(m, n, ldc, 17);
          std::vector<double> expect = c0;
          unblocked(l, side, trans, m, n, k, st, expect.data(), ldc);
          double q = 0;
          Int info = -1;
          const Applier f = blocked(l, threaded);
          f(side, trans, m, n, k, st.a.data(), st.lda, st.tau.data(), nullptr, ldc, &q, -1, info);
          const Int lwkopt = static_cast<Int>(q);
          for (Int lwork : {lwkopt, left ? n : m}) {
            std::vector<double> c = c0;
            test::GuardedVector<double> work(lwork, 1);
            const std::vector<double> a0 = st.a;
            f(side, trans, m, n, k, st.a.data(), st.lda, st.tau.data(), c.data(), ldc, work.data(), lwork,
              info);
            SCOPED_TRACE(testing::Message()
                         << "layout " << static_cast<int>(l) << " side " << side << " trans " << trans
                         << " nw " << sh.nw << " k " << k << " lwork " << lwork << " threads " << GetParam());
            EXPECT_EQ(info, 0);
            EXPECT_EQ(work[0], static_cast<double>(lwkopt));
            EXPECT_TRUE(work.padding_intact());
            EXPECT_LT(rel_diff(m, n, c, expect, ldc), 30 * nq * test::eps);
            EXPECT_EQ(st.a, a0);
          }
          // Without its buffer the routine applies Q unblocked: the very same numbers.
          std::vector<double> c = c0;
          std::vector<double> work(static_cast<std::size_t>(left ? n : m));
          {
            test::HeapFailure fail(0);
            f(side, trans, m, n, k, st.a.data(), st.lda, st.tau.data(), c.data(), ldc, work.data(),
              static_cast<Int>(work.size()), info);
          }
          EXPECT_EQ(c, expect);
          EXPECT_EQ(work[0], static_cast<double>(lwkopt));
        }
      }
}

INSTANTIATE_TEST_SUITE_P(Threads, ApplyQ, testing::Values(1, 3));

TEST(ApplyQSeq, QueriesQuickReturnsAndErrors) {
  double q = -1, a = 0, c = 0;
  Int info = -1;
  // A query answers nb*(k + nw) whatever the sizes: nb*n for m = 0, nb*1 for QL with n = 0.
  qel_lapack_dormqr_seq('L', 'N', 0, 10, 0, &a, 1, &a, &c, 1, &q, -1, info);
  EXPECT_EQ(q, 160.0);
  qel_lapack_dormql_seq('L', 'N', 5, 0, 0, &a, 5, &a, &c, 5, &q, -1, info);
  EXPECT_EQ(q, 16.0);
  qel_lapack_dormqr_seq('L', 'N', 5, 0, 0, &a, 5, &a, &c, 5, &q, -1, info);
  EXPECT_EQ(q, 0.0);
  qel_lapack_dormqr_seq('L', 'N', 5, 3, 0, &a, 5, &a, &c, 5, &q, 3, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(q, 1.0);
  struct Case {
    char side, trans;
    Int m, n, k, lda, ldc, lwork, info;
  };
  const Case cases[] = {{'X', 'N', 3, 3, 1, 3, 3, 3, -1},  {'L', 'C', 3, 3, 1, 3, 3, 3, -2},
                        {'L', 'N', 3, 3, 4, 3, 3, 3, -5},  {'L', 'N', 3, 3, 1, 2, 3, 3, -7},
                        {'L', 'N', 3, 3, 1, 3, 2, 3, -10}, {'L', 'N', 3, 3, 1, 3, 3, 2, -12},
                        {'L', 'N', 3, 3, 1, 2, 3, -1, -7}};  // a query still checks lda
  double arr[16] = {};
  for (const Case& cs : cases) {
    q = 42;
    qel_lapack_dormqr_seq(cs.side, cs.trans, cs.m, cs.n, cs.k, arr, cs.lda, arr, arr, cs.ldc, &q, cs.lwork,
                          info);
    EXPECT_EQ(info, cs.info);
    EXPECT_EQ(q, 42.0);  // work(1) untouched on an error
  }
  // LQ compares lda with k only.
  qel_lapack_dormlq_seq('L', 'N', 100, 3, 3, arr, 3, arr, arr, 100, &q, -1, info);
  EXPECT_EQ(info, 0);
}

}  // namespace
}  // namespace qel
