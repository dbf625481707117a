// The zgemv front and drivers of the running CPU type (one run per processor profile): results
// against long double, the quick returns and the beta step, staging of strided vectors, and the
// threaded split.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>

#include "blas/dispatch/zlevel2.h"
#include "blas/drivers/zgemv_omp.h"
#include "service/threads.h"
#include "support/guarded.h"
#include "support/oracle.h"
#include "support/profiles.h"

namespace qel::test {
namespace {

// Exercises zgemv at three levels: the front qel_blas_zgemv, the single-thread driver
// qel_blas_xzgemv and the threaded driver qel_blas_zgemv_omp, plus the predicate that decides on
// threading. Problem owns the operands of one call, and its run method goes through the front and
// overwrites y. Anything that needs the old y, such as reference or a copy for a second driver,
// must therefore come before run. Accuracy tests compare against long double within a bound, while
// tests that pit one route against another demand equal bits, which this helper checks.
bool same_bits(zcomplex a, zcomplex b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool is_nan(zcomplex z) { return std::isnan(z.re) || std::isnan(z.im); }

// The operands are built from the constructor arguments with fixed seeds, so two problems with the
// same arguments start from the same data.
struct Problem {
  Op op;
  Int m, n, incx, incy;
  int phase;
  GuardedMatrix<zcomplex> a;
  GuardedVector<zcomplex> x, y;
  // x gets the opposite phase to A and y: phase 0 puts A and y at 0 and x at 8, and phase 8 the
  // reverse. The leading dimension m + 3 leaves three padding rows under each column.
  Problem(Op op_, Int m_, Int n_, Int incx_, Int incy_, int phase_)
      : op(op_),
        m(m_),
        n(n_),
        incx(incx_),
        incy(incy_),
        phase(phase_),
        a(m_, n_, m_ + 3, phase_),
        x(op_ == Op::NoTrans ? n_ : m_, incx_, 8 - phase_),
        y(op_ == Op::NoTrans ? m_ : n_, incy_, phase_) {
    a.fill_random(static_cast<std::uint64_t>(m * 31 + n));
    x.fill_random(5);
    y.fill_random(6);
  }
  Int leny() const { return y.size(); }
  // Passes data() rather than the address of logical element 0, following the BLAS convention that
  // the pointer marks the start of the storage even when the increment is negative.
  void run(zcomplex alpha, zcomplex beta) {
    qel_blas_zgemv(op, m, n, alpha, a.data(), a.ld(), x.data(), incx, beta, y.data(), incy);
  }
};

/// y := alpha*op(A)*x + beta*y in long double from the values before the call, with the bound of
/// each element's rounding error.
void reference(const Problem& p, zcomplex alpha, zcomplex beta, std::vector<lcomplex>& ref,
               std::vector<long double>& bound) {
  const Int ly = p.leny(), lx = p.x.size();
  ref.assign(static_cast<std::size_t>(ly), {});
  bound.assign(static_cast<std::size_t>(ly), 0);
  for (Int i = 0; i < ly; ++i) {
    lcomplex s{};
    long double mag = 0;
    for (Int k = 0; k < lx; ++k) {
      // The transposed forms walk down column i of A, so the indices swap; only ConjTrans
      // conjugates, and it conjugates A alone.
      zcomplex e = p.op == Op::NoTrans ? p.a(i, k) : p.a(k, i);
      if (p.op == Op::ConjTrans) e = conj(e);
      s = s + widen(e) * widen(p.x[k]);
      // Sums magnitudes instead of taking the magnitude of the sum, so cancellation between terms
      // does not shrink the allowed error.
      mag += abs_wide(widen(e)) * abs_wide(widen(p.x[k]));
    }
    const lcomplex yv = widen(p.y[i]);
    ref[static_cast<std::size_t>(i)] = widen(alpha) * s + widen(beta) * yv;
    // The allowance grows with the number of terms: one term gives a factor of 8*5 = 40 eps, 130
    // terms give 1072 eps. The tiny addend keeps the bound above zero when all the magnitudes
    // vanish.
    bound[static_cast<std::size_t>(i)] =
        8 * (lx + 4) * eps * (abs_wide(widen(alpha)) * mag + abs_wide(widen(beta)) * abs_wide(yv)) + 1e-300L;
  }
}

TEST(Zgemv, AgreesWithLongDoubleForEveryOperationIncrementAndPhase) {
  const zcomplex alpha{1.25, -0.5};
  for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
    for (auto [m, n] : {std::pair<Int, Int>{1, 1}, {5, 3}, {17, 7}, {70, 65}, {130, 9}})
      for (Int incx : {1, -1, 2})
        for (Int incy : {1, -2})
          for (int phase : {0, 8})
            for (zcomplex beta : {zcomplex{0, 0}, zcomplex{1, 0}, zcomplex{0.5, -0.25}}) {
              Problem p(op, m, n, incx, incy, phase);
              std::vector<lcomplex> ref;
              std::vector<long double> bound;
              // Must precede run, which overwrites the y that the reference reads.
              reference(p, alpha, beta, ref, bound);
              p.run(alpha, beta);
              for (Int i = 0; i < p.leny(); ++i)
                ASSERT_LE(abs_diff(p.y[i], ref[static_cast<std::size_t>(i)]),
                          bound[static_cast<std::size_t>(i)])
                    << "op " << int(op) << " m " << m << " n " << n << " incx " << incx << " incy " << incy;
              EXPECT_TRUE(p.a.padding_intact());
              EXPECT_TRUE(p.y.padding_intact());
            }
}

TEST(Zgemv, QuickReturnsAndTheBetaStep) {
  const double nan = quiet_nan();
  struct Row {
    const char* what;
    Int m, n;
    zcomplex alpha, beta;
    // Doubling is exact in binary floating point, so Doubled can demand equal bits just like
    // Untouched and Zero.
    enum { Untouched, Zero, Doubled, Nan, Finite } expect;
  };
  // An empty dimension returns before the beta step: with m = 0, n = 4 and ConjTrans, y has four
  // elements and beta = 0 must still not clear them. The tests for alpha = 0 and beta = 1 go by
  // value, so -0.0 passes as zero, while NaN equals neither and has to propagate.
  const Row rows[] = {
      {"m = 0, beta = 0", 0, 4, {1, 0}, {0, 0}, Row::Untouched},
      {"n = 0, beta = 0", 4, 0, {1, 0}, {0, 0}, Row::Untouched},
      {"alpha 0, beta 1", 4, 4, {0, 0}, {1, 0}, Row::Untouched},
      {"alpha -0, beta (1, -0)", 4, 4, {-0.0, -0.0}, {1, -0.0}, Row::Untouched},
      {"alpha 0, beta 0 clears NaN", 4, 4, {0, 0}, {0, 0}, Row::Zero},
      {"alpha 0, beta 2", 4, 4, {0, 0}, {2, 0}, Row::Doubled},
      {"NaN alpha is not zero", 4, 4, {0, nan}, {1, 0}, Row::Nan},
      {"NaN beta is not one", 4, 4, {0, 0}, {nan, 0}, Row::Nan},
      {"beta 0 drops the old NaN", 4, 4, {1, 0}, {0, 0}, Row::Finite},
  };
  for (const Row& r : rows)
    for (Op op : {Op::NoTrans, Op::ConjTrans})
      for (Int incy : {1, -2}) {
        Problem p(op, r.m, r.n, 1, incy, 0);
        // Beta = 0 has to overwrite y rather than multiply it, since 0*NaN is NaN; the planted
        // value exposes a multiplication.
        if (r.expect == Row::Zero || r.expect == Row::Finite) p.y[1] = {nan, nan};
        std::vector<zcomplex> before;
        for (Int i = 0; i < p.leny(); ++i) before.push_back(p.y[i]);
        p.run(r.alpha, r.beta);
        for (Int i = 0; i < p.leny(); ++i) {
          const zcomplex v = p.y[i], b = before[static_cast<std::size_t>(i)];
          switch (r.expect) {
            case Row::Untouched:
              EXPECT_TRUE(same_bits(v, b)) << r.what;
              break;
            case Row::Zero:
              // Both parts must be +0.0; a -0.0 left by a multiplication would fail here.
              EXPECT_TRUE(same_bits(v, zcomplex{0.0, 0.0})) << r.what;
              break;
            case Row::Doubled:
              EXPECT_TRUE(same_bits(v, zcomplex{2 * b.re, 2 * b.im})) << r.what;
              break;
            case Row::Nan:
              EXPECT_TRUE(is_nan(v)) << r.what;
              break;
            case Row::Finite:
              EXPECT_FALSE(is_nan(v)) << r.what;
              break;
          }
        }
        EXPECT_TRUE(p.y.padding_intact()) << r.what;
      }
}

TEST(Zgemv, StagingCopiesExactlyThroughBlocksOf1000RowsBy128Columns) {
  if (current_cpu_type() == 0) GTEST_SKIP() << "type 0 does not stage";
  const zcomplex alpha{0.75, 0.5}, beta{1, 0};
  // No transpose: the blocks are multiples of the kernel's groups and passes, so the staged result
  // is bit for bit that of one contiguous call on 16-byte aligned copies.
  for (int phase : {0, 8}) {
    // The increment of 2 makes y strided while x stays contiguous. The shape crosses several
    // blocks: 2500 rows split into 1000, 1000 and 500, and 300 columns into 128, 128 and 44.
    Problem p(Op::NoTrans, 2500, 300, 1, 2, phase);
    GuardedVector<zcomplex> yc(2500, 1, 0);
    // Taken before run so that both calls start from the same y. Both also use the same A, so its
    // alignment cannot cause a difference.
    for (Int i = 0; i < 2500; ++i) yc[i] = p.y[i];
    qel_blas_xzgemv(Op::NoTrans, 2500, 300, alpha, p.a.data(), p.a.ld(), p.x.data(), 1, beta, yc.data(), 1);
    p.run(alpha, beta);
    for (Int i = 0; i < 2500; ++i) ASSERT_TRUE(same_bits(p.y[i], yc[i])) << "row " << i;
    EXPECT_TRUE(p.y.padding_intact());
  }
  // Transposed forms: each row block starts its sums afresh; the result stays accurate.
  for (Op op : {Op::Trans, Op::ConjTrans}) {
    // Here x has 2500 elements, so the bound allows 8*2504 = 20032 eps times the summed
    // magnitudes.
    Problem p(op, 2500, 300, -2, 3, 8);
    std::vector<lcomplex> ref;
    std::vector<long double> bound;
    reference(p, alpha, beta, ref, bound);
    p.run(alpha, beta);
    for (Int i = 0; i < 300; ++i)
      ASSERT_LE(abs_diff(p.y[i], ref[static_cast<std::size_t>(i)]), bound[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(p.y.padding_intact());
  }
}

TEST(Zgemv, ThreadsOnlyOnTypes2And3AboveTheWorkLimits) {
  struct Row {
    Op op;
    Int m, n;
    int cpu;
    Int nthr;
    bool threaded;
  };
  // The answer is not monotone in size: with four threads 100 by 30 splits, 128 by 30 does not and
  // 160 by 30 does again. The transposed rows mirror this with m and n swapped. The 4000 by 4000
  // rows show that size never overrides a CPU type of 0 or 1, or a single thread.
  const Row rows[] = {
      {Op::NoTrans, 63, 63, 3, 8, false},     {Op::NoTrans, 100, 30, 3, 4, true},
      {Op::NoTrans, 128, 30, 3, 4, false},    {Op::NoTrans, 160, 30, 3, 4, true},
      {Op::Trans, 30, 100, 3, 4, true},       {Op::ConjTrans, 30, 128, 3, 4, false},
      {Op::NoTrans, 64, 63, 2, 2, true},      {Op::NoTrans, 1000, 1, 3, 4, false},
      {Op::NoTrans, 100, 40, 3, 3, true},     {Op::NoTrans, 4000, 4000, 1, 8, false},
      {Op::NoTrans, 4000, 4000, 0, 8, false}, {Op::NoTrans, 4000, 4000, 3, 1, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(qel_blas_zgemv_threads(r.op, r.m, r.n, r.cpu, r.nthr), r.threaded) << r.m << " x " << r.n;
}

/// The threaded split gives the bits of the single-thread driver, with a full team and with a
/// team of one (a region nested in an active one).
TEST(Zgemv, ThreadedSlabsMatchTheSingleThreadDriver) {
  for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
    for (Int incy : {-1, 1}) {
      // The dimensions swap with the operation so that y has 100 elements and x has 30 in every
      // case.
      const Int m = op == Op::NoTrans ? 100 : 30, n = op == Op::NoTrans ? 30 : 100;
      const zcomplex alpha{0.5, 1.5}, beta{-0.5, 0.25};
      Problem p(op, m, n, 1, incy, 0);
      GuardedVector<zcomplex> y1(p.leny(), incy), y2(p.leny(), incy);
      // Copied before the next call, which turns p.y into the expected result.
      for (Int i = 0; i < p.leny(); ++i) y1[i] = y2[i] = p.y[i];
      qel_blas_xzgemv(op, m, n, alpha, p.a.data(), p.a.ld(), p.x.data(), 1, beta, p.y.data(), incy);
      // Calls the threaded driver directly, so the split is exercised whatever the CPU type and
      // the work limits say.
      qel_blas_zgemv_omp(4, op, m, n, alpha, p.a.data(), p.a.ld(), p.x.data(), 1, beta, y1.data(), incy);
      // With one active level allowed, a region opened inside the two-thread region below gets a
      // team of one, although four threads are requested.
      omp_set_max_active_levels(1);
#pragma omp parallel num_threads(2)
      {
#pragma omp single
        // Runs on just one of the two outer threads; without the single construct both would
        // update y2.
        qel_blas_zgemv_omp(4, op, m, n, alpha, p.a.data(), p.a.ld(), p.x.data(), 1, beta, y2.data(), incy);
      }
      for (Int i = 0; i < p.leny(); ++i) {
        ASSERT_TRUE(same_bits(y1[i], p.y[i])) << "op " << int(op) << " element " << i;
        ASSERT_TRUE(same_bits(y2[i], p.y[i])) << "op " << int(op) << " element " << i;
      }
      EXPECT_TRUE(y1.padding_intact());
    }
}

TEST(Zgemv, FrontThreadsTheCallOfTypes2And3) {
  const int cpu = current_cpu_type();
  if (cpu != 2 && cpu != 3) GTEST_SKIP() << "types 0 and 1 never thread";
  qel_serv_set_num_threads(4);
  ASSERT_EQ(qel_serv_domain_get_max_threads(domain_blas), 4);
  const zcomplex alpha{1, -1}, beta{0, 0};
  Problem p(Op::NoTrans, 100, 30, 1, -1, 8);
  // Needs no copy of p.y because beta is 0 and the old contents must not matter. Increment and
  // phase match those of p.y.
  GuardedVector<zcomplex> ys(100, -1, 8);
  qel_blas_xzgemv(Op::NoTrans, 100, 30, alpha, p.a.data(), p.a.ld(), p.x.data(), 1, beta, ys.data(), -1);
  p.run(alpha, beta);
  for (Int i = 0; i < 100; ++i) ASSERT_TRUE(same_bits(p.y[i], ys[i])) << i;
}

/// An increment of 0 for y names one element for every slab: the front keeps such a call on one
/// thread, so it ends as the single-thread driver leaves it.
TEST(Zgemv, FrontKeepsAZeroIncrementOfYOnOneThread) {
  const int cpu = current_cpu_type();
  if (cpu != 2 && cpu != 3) GTEST_SKIP() << "types 0 and 1 never thread";
  qel_serv_set_num_threads(4);
  const Int nthr = qel_serv_domain_get_max_threads(domain_blas);
  if (nthr < 2) GTEST_SKIP() << "one BLAS thread: the front cannot thread here";
  // These assertions prove that both shapes would be threaded on size alone. The predicate is not
  // told incy, so keeping the call on one thread is up to the front.
  ASSERT_TRUE(qel_blas_zgemv_threads(Op::NoTrans, 100, 30, cpu, nthr));
  ASSERT_TRUE(qel_blas_zgemv_threads(Op::ConjTrans, 30, 100, cpu, nthr));
  const zcomplex alpha{0.5, -1.5}, beta{2, 0.5};
  // Slabs sharing y(1) would race and could agree with one thread by chance: several calls.
  for (int trial = 0; trial < 4; ++trial)
    for (Op op : {Op::NoTrans, Op::ConjTrans}) {
      const Int m = op == Op::NoTrans ? 100 : 30, n = op == Op::NoTrans ? 30 : 100;
      Problem p(op, m, n, 1, 0, 0);
      GuardedVector<zcomplex> ys(p.leny(), 0);
      // One assignment is enough, since with an increment of 0 all logical indices name the same
      // element.
      ys[0] = p.y[0];
      qel_blas_xzgemv(op, m, n, alpha, p.a.data(), p.a.ld(), p.x.data(), 1, beta, ys.data(), 0);
      p.run(alpha, beta);
      EXPECT_TRUE(same_bits(p.y[0], ys[0])) << "op " << int(op) << " trial " << trial;
    }
}

}  // namespace
}  // namespace qel::test
