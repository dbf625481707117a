// dgemv: the unit-stride kernels against scalar models of their orders, the drivers of every CPU
// type on every path, the early returns, and the threaded front against the calling thread.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>
#include <vector>

#include "blas/dispatch/level2.h"
#include "blas/level2/model.h"
#include "service/threads.h"
#include "support/guarded.h"
#include "support/profiles.h"

namespace qel {
namespace {

using test::GuardedMatrix;
using test::GuardedVector;
using test::lane_order;
using test::on16;
using test::same;

struct KernelSet {
  const char* name;
  // The tests pick the odd or even variant by the parity of lda. An odd lda flips the 16-byte
  // phase from one column to the next, while an even lda keeps it.
  dgemv_kernel_fn *n_even, *n_odd, *t_even, *t_odd;
};
const KernelSet kernel_sets[] = {
    {"sse3", qel_blas_sse3_dgemv_n_even, qel_blas_sse3_dgemv_n_odd, qel_blas_sse3_dgemv_t_even,
     qel_blas_sse3_dgemv_t_odd},
    {"ssse3", qel_blas_ssse3_dgemv_n_even, qel_blas_ssse3_dgemv_n_odd, qel_blas_ssse3_dgemv_t_even,
     qel_blas_ssse3_dgemv_t_odd},
    {"sse42", qel_blas_sse42_dgemv_n_even, qel_blas_sse42_dgemv_n_odd, qel_blas_sse42_dgemv_t_even,
     qel_blas_sse42_dgemv_t_odd},
};

/// y_i += a_ij*(x_j*alpha), columns in order.
void model_n(Int m, Int n, double alpha, const double* a, Int lda, const double* x, Int incx, double* y,
             Int incy) {
  for (Int j = 0; j < n; ++j) {
    // x_j*alpha is rounded once per column, before it meets any a_ij. Zero is not skipped, so an
    // infinity or NaN in the column still reaches y. For a negative incx, x must point at logical
    // element 0.
    const double t = x[j * incx] * alpha;
    for (Int i = 0; i < m; ++i) y[i * incy] = y[i * incy] + a[i + j * lda] * t;
  }
}

/// The lanes of one column's dot product as the transposed kernels form them: the first row alone
/// in lane 0 when the column starts off the 16-byte grid, then pairs.
void lanes_t(const double* c, const double* x, Int incx, Int m, double& l0, double& l1) {
  l0 = 0.0;
  l1 = 0.0;
  Int i = 0;
  // Only the column's address decides the pairing; x's phase plays no part. Since c[0] is read
  // here, m must be at least 1. With m = 4 off the grid, lane 0 takes rows 0, 1 and 3 and lane 1
  // takes row 2.
  if (!on16(c)) l0 = l0 + c[0] * x[0], i = 1;
  for (; i + 1 < m; i += 2) {
    l0 = l0 + c[i] * x[i * incx];
    l1 = l1 + c[i + 1] * x[(i + 1) * incx];
  }
  if (i < m) l0 = l0 + c[i] * x[i * incx];
}

void model_t_kernel(Int m, Int n, double alpha, const double* a, Int lda, const double* x, double* y) {
  for (Int j = 0; j < n; ++j) {
    double l0, l1;
    lanes_t(a + j * lda, x, 1, m, l0, l1);
    // Alpha multiplies each lane before the two are added. Writing alpha * (l0 + l1) would round
    // differently and break the bit comparison.
    y[j] = y[j] + (alpha * l0 + alpha * l1);
  }
}

struct Shape {
  Int m, n;
};
std::vector<Shape> kernel_shapes() {
  std::vector<Shape> s;
  // The row counts sit on and around multiples of 4, 8 and 16, and the column counts run from 1 to
  // 9, so main loops and their leftovers both get exercised. That makes 13 * 9 = 117 shapes.
  for (Int m : {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 31, 33, 40})
    for (Int n : {1, 2, 3, 4, 5, 6, 7, 8, 9}) s.push_back({m, n});
  return s;
}

TEST(GemvKernels, NoTransposeGivesTheColumnOrderBitForBitAtEveryPhase) {
  for (const KernelSet& k : kernel_sets)
    for (const Shape sh : kernel_shapes())
      for (int odd = 0; odd < 2; ++odd)
        for (int pa : {0, 8})
          for (int py : {0, 8}) {
            // This gives lda the parity that `odd` asks for: for m = 5 it is 5 when odd = 1 and 6
            // when odd = 0. In the second case each column also has a padding row.
            const Int lda = sh.m + ((sh.m & 1) == odd ? 0 : 1);
            GuardedMatrix<double> a(sh.m, sh.n, lda, pa);
            a.fill_random(11 * sh.m + sh.n);
            GuardedVector<double> x(sh.n, 1), y(sh.m, 1, py);
            x.fill_random(3);
            y.fill_random(4);
            // The expected values start from a copy of y taken before the kernel runs, because the
            // kernel adds to y in place.
            std::vector<double> want(y.data(), y.data() + sh.m);
            model_n(sh.m, sh.n, 0.7, a.data(), lda, x.data(), 1, want.data(), 1);
            (lda & 1 ? k.n_odd : k.n_even)(sh.m, sh.n, 0.7, a.data(), lda, x.data(), y.data());
            for (Int i = 0; i < sh.m; ++i)
              ASSERT_TRUE(same(y[i], want[i])) << k.name << " m " << sh.m << " n " << sh.n << " lda " << lda
                                               << " phases " << pa << "," << py << " row " << i;
            // A is input only, so a changed padding element means that something wrote outside the
            // matrix's own entries.
            ASSERT_TRUE(a.padding_intact());
          }
}

TEST(GemvKernels, TransposedPairsRowsByTheColumnsPhase) {
  for (const KernelSet& k : kernel_sets)
    for (const Shape sh : kernel_shapes())
      for (int odd = 0; odd < 2; ++odd)
        for (int pa : {0, 8})
          for (int px : {0, 8}) {
            const Int lda = sh.m + ((sh.m & 1) == odd ? 0 : 1);
            GuardedMatrix<double> a(sh.m, sh.n, lda, pa);
            a.fill_random(7 * sh.m + sh.n);
            // In the transposed product x has one element per row and y one per column, so the
            // lengths swap. Only x's phase varies here, and the model ignores it, so both phases
            // of x must give the same bits.
            GuardedVector<double> x(sh.m, 1, px), y(sh.n, 1);
            x.fill_random(5);
            y.fill_random(6);
            std::vector<double> want(y.data(), y.data() + sh.n);
            model_t_kernel(sh.m, sh.n, 1.3, a.data(), lda, x.data(), want.data());
            (lda & 1 ? k.t_odd : k.t_even)(sh.m, sh.n, 1.3, a.data(), lda, x.data(), y.data());
            for (Int j = 0; j < sh.n; ++j)
              ASSERT_TRUE(same(y[j], want[j])) << k.name << " m " << sh.m << " n " << sh.n << " lda " << lda
                                               << " phases " << pa << "," << px << " col " << j;
          }
}

TEST(GemvKernels, MovingXChangesNothingMovingAChangesThePairing) {
  // m = 5, one column: aligned, lane 0 = a0x0 + a2x2 + a4x4; off the grid, a0x0 + a1x1 + a3x3.
  for (const KernelSet& k : kernel_sets)
    for (int pa : {0, 8}) {
      GuardedMatrix<double> a(5, 1, 5, pa);
      // 1e-16 is below half the spacing of doubles at 1, so it vanishes when added to 1 but
      // survives when added to another 1e-16. The sum therefore shows which rows shared a lane.
      const double col[5] = {1.0, 1e-16, 1.0, 1e-16, -2.0};
      for (int i = 0; i < 5; ++i) a(i, 0) = col[i];
      for (int px : {0, 8}) {
        GuardedVector<double> x(5, 1, px);
        for (int i = 0; i < 5; ++i) x[i] = 1.0;
        double y = 0.0;
        // The leading dimension of 5 is odd, hence the odd variant. With alpha = 1 and y starting
        // at 0, y receives just the sum of the two lanes.
        k.t_odd(5, 1, 1.0, a.data(), 5, x.data(), &y);
        // Aligned: lanes (1 + 1) - 2 = 0 and 1e-16 + 1e-16; off: (1 + 1e-16) + 1e-16 = 1 and 1 - 2.
        EXPECT_EQ(y, pa == 0 ? 2e-16 : 0.0) << k.name << " phase " << pa;
      }
    }
}

/// What the current CPU type's driver gives, from the models of its paths.
void model_driver(int type, Op trans, Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                  Int incx, double beta, double* y, Int incy) {
  if (m == 0 || n == 0 || (alpha == 0.0 && beta == 1.0)) return;
  const bool nt = trans == Op::NoTrans;
  const Int lenx = nt ? n : m, leny = nt ? m : n;
  // With a negative increment logical element 0 lies at the far end of storage. For lenx = 4 and
  // incx = -3 the offset is 9, and xs[i * incx] then visits 9, 6, 3, 0.
  const double* xs = x + (incx < 0 ? -(lenx - 1) * incx : 0);
  double* ys = y + (incy < 0 ? -(leny - 1) * incy : 0);
  // Beta is applied to the whole of y before any product is added. A zero beta stores 0.0 without
  // using the old value, so a NaN in y does not survive it.
  for (Int i = 0; i < leny; ++i)
    ys[i * incy] = beta == 0.0 ? 0.0 : (beta == 1.0 ? ys[i * incy] : beta * ys[i * incy]);
  // This return has to come after the scaling: alpha = 0 with beta other than 1 still changes y.
  if (alpha == 0.0) return;
  // The untransposed result is the same for every CPU type, row blocks or not, because each y_i
  // takes its columns in the same order.
  if (nt) return model_n(m, n, alpha, a, lda, xs, incx, ys, incy);
  if (type == 0) {
    const bool unit = incx == 1 && incy == 1;
    // Columns are taken in groups of four, and the remaining n % 4 follow a plain order. For n =
    // 13, columns 0 to 11 are grouped and column 12 is left over.
    const Int n4 = n - n % 4;
    for (Int j = 0; j < n; ++j) {
      const double* c = a + j * lda;
      std::vector<double> p;
      // Row 0 is kept out of this list and handed to lane_order on its own, so p holds m - 1
      // products.
      for (Int i = 1; i < m; ++i) p.push_back(c[i] * xs[i * incx]);
      double s;
      if (j < n4) {
        // The vector order needs unit increments, at least nine products after row 0, and x on an
        // 8-byte boundary. So m = 10 is the smallest size that can take it.
        const bool vec = unit && m - 1 >= 9 && test::on8(xs);
        s = lane_order(c[0] * xs[0], p, vec, vec && !on16(xs + 1) ? 1 : 0, j % 4 == 3);
      } else {
        s = lane_order(c[0] * xs[0], p, false, 0, false);
      }
      // Alpha multiplies the finished sum here, unlike the other types, which scale each lane
      // first.
      ys[j * incy] = s * alpha + ys[j * incy];
    }
    return;
  }
  // Types 1 to 3: the kernel's lanes on the whole problem, or per block of 1000 rows.
  const Int rb = incx == 1 && incy == 1 ? m : 1000;
  for (Int j = 0; j < n; ++j) {
    double v = ys[j * incy];
    for (Int r0 = 0; r0 < m; r0 += rb) {
      const Int mb = m - r0 < rb ? m - r0 : rb;
      double l0, l1;
      lanes_t(a + r0 + j * lda, xs + r0 * incx, incx, mb, l0, l1);
      // Each block is scaled and added to y's element on its own, so the block limits affect
      // rounding. A block of 1000 doubles spans 8000 bytes, a multiple of 16, so the column's
      // phase is the same in every block.
      v = v + (alpha * l0 + alpha * l1);
    }
    ys[j * incy] = v;
  }
}

struct DriverCase {
  Op trans;
  Int m, n, incx, incy;
  int phase;
};

TEST(Gemv, DriverFollowsItsCpuTypesOrderOnEveryPath) {
  // One run covers the driver of the CPU type in force, and the model is told that type so that it
  // follows the same path.
  const int type = test::current_cpu_type();
  std::vector<DriverCase> cases;
  for (Op t : {Op::NoTrans, Op::Trans})
    for (Int inc : {1, 2, -1, -3})
      for (int ph : {0, 8}) {
        cases.push_back({t, 37, 13, inc, 1, ph});
        cases.push_back({t, 37, 13, 1, inc, ph});
        // With 10 rows and unit increments the type 0 path has exactly the nine products its
        // vector order needs; the 9-row case below falls one short and must take the plain order.
        cases.push_back({t, 10, 8, inc, inc, ph});
        cases.push_back({t, 9, 4, 1, 1, ph});
      }
  for (Op t : {Op::NoTrans, Op::Trans}) {
    cases.push_back({t, 1001, 5, 2, 1, 8});   // row blocks of 1000 and 1
    cases.push_back({t, 20, 129, 1, -2, 0});  // column blocks of 128 and 1
    cases.push_back({t, 1003, 131, -1, 3, 8});
  }
  for (const DriverCase& c : cases) {
    const bool nt = c.trans == Op::NoTrans;
    const Int lda = c.m + 3;
    GuardedMatrix<double> a(c.m, c.n, lda, c.phase);
    a.fill_random(c.m * 31 + c.n);
    // y gets the opposite phase to A and x, so the operands never all share one alignment.
    GuardedVector<double> x(nt ? c.n : c.m, c.incx, c.phase), y(nt ? c.m : c.n, c.incy, 8 - c.phase);
    x.fill_random(9);
    y.fill_random(10);
    // The copy goes through logical indices and uses the same increment as y, so the model meets
    // the same layout, negative strides included. Its phase may differ, because the model never
    // looks at y's alignment.
    GuardedVector<double> want(y.size(), c.incy);
    for (Int i = 0; i < y.size(); ++i) want[i] = y[i];
    model_driver(type, c.trans, c.m, c.n, 0.9, a.data(), lda, x.data(), c.incx, 1.5, want.data(), c.incy);
    qel_blas_xdgemv(c.trans, c.m, c.n, 0.9, a.data(), lda, x.data(), c.incx, 1.5, y.data(), c.incy);
    for (Int i = 0; i < y.size(); ++i)
      ASSERT_TRUE(same(y[i], want[i])) << "trans " << nt << " m " << c.m << " n " << c.n << " inc " << c.incx
                                       << "," << c.incy << " phase " << c.phase << " element " << i;
    ASSERT_TRUE(y.padding_intact());
    ASSERT_TRUE(a.padding_intact());
  }
}

TEST(Gemv, ResultIsTheProductInLongDouble) {
  for (Op t : {Op::NoTrans, Op::Trans})
    for (Int inc : {1, -2}) {
      const Int m = 150, n = 70, lda = 151;
      const bool nt = t == Op::NoTrans;
      GuardedMatrix<double> a(m, n, lda);
      a.fill_random(1);
      GuardedVector<double> x(nt ? n : m, inc), y(nt ? m : n, inc);
      x.fill_random(2);
      y.fill_random(3);
      std::vector<long double> want(y.size());
      for (Int i = 0; i < y.size(); ++i) {
        long double s = 0;
        for (Int k = 0; k < x.size(); ++k) s += static_cast<long double>(nt ? a(i, k) : a(k, i)) * x[k];
        // This check does not depend on the order models, so it would catch an error that model
        // and driver share. Indexing is logical throughout, and -0.5 and 2.0 are exact, so the
        // scalars add no representation error.
        want[i] = -0.5L * s + 2.0L * y[i];
      }
      qel_blas_xdgemv(t, m, n, -0.5, a.data(), lda, x.data(), inc, 2.0, y.data(), inc);
      // A tolerance is needed because the driver rounds in double while the reference sums in long
      // double and is rounded to double only here.
      for (Int i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], static_cast<double>(want[i]), 200 * test::eps);
    }
}

TEST(Gemv, EarlyReturnsAndSpecialScalars) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (Op t : {Op::NoTrans, Op::Trans}) {
    // The NaN in y[0] shows whether y was written: clearing y with beta = 0 would replace it by
    // zero.
    double y[3] = {nan, 1.0, 2.0};
    // An empty product leaves y alone even with beta = 0; alpha = 0 with beta = 1 reads nothing.
    qel_blas_xdgemv(t, 0, 3, 1.0, nullptr, 1, nullptr, 1, 0.0, y, 1);
    qel_blas_xdgemv(t, 3, 0, 1.0, nullptr, 3, nullptr, 1, 0.0, y, 1);
    qel_blas_xdgemv(t, 3, 3, 0.0, nullptr, 3, nullptr, 1, 1.0, y, 1);
    EXPECT_TRUE(std::isnan(y[0]));
    EXPECT_EQ(y[1], 1.0);
    // alpha = 0, beta = 0: +0.0 everywhere, NaN included, A and x unread.
    qel_blas_xdgemv(t, 3, 3, 0.0, nullptr, 3, nullptr, 1, 0.0, y, 1);
    // -0.0 == 0.0 holds, so the sign has to be tested separately.
    for (double v : y) EXPECT_TRUE(v == 0.0 && !std::signbit(v));
    const double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, x[3] = {1, 1, 1};
    // A NaN beta reaches every element; a NaN alpha is not taken for zero.
    double z[3] = {1, 1, 1};
    qel_blas_xdgemv(t, 3, 3, 1.0, a, 3, x, 1, nan, z, 1);
    for (double v : z) EXPECT_TRUE(std::isnan(v));
    double w[3] = {1, 1, 1};
    // Beta is 1 here, so a NaN alpha mistaken for zero would return early and leave w at 1.
    qel_blas_xdgemv(t, 3, 3, nan, a, 3, x, 1, 1.0, w, 1);
    for (double v : w) EXPECT_TRUE(std::isnan(v));
    // A zero x_j does not skip its column: an infinity in it still turns y into NaN.
    const double ainf[4] = {std::numeric_limits<double>::infinity(), 1, 1, 1}, x0[2] = {0, 0};
    double u[2] = {0, 0};
    qel_blas_xdgemv(t, 2, 2, 1.0, ainf, 2, x0, 1, 1.0, u, 1);
    // Infinity sits at row 0, column 0, so u[0] receives infinity * 0 = NaN whether or not A is
    // transposed.
    EXPECT_TRUE(std::isnan(u[0]));
  }
}

// The go/no-go rule, from the rule's own examples and the edges of its limits: the rows' width
// is rounded down to a multiple of 8, and a width of exactly 64 takes the larger limit, so the
// rule is not monotonic in the width.
TEST(GemvFront, ThreadsOnlyOnTypes2And3AboveTheWorkLimits) {
  struct Row {
    Op op;
    Int m, n;
    qel_cpu_type cpu;
    Int nthr;
    bool threaded;
  };
  // On eight threads, 448 x 28 gives 56 rows * 28 = 1568 and is threaded, yet 512 x 47 gives 64 *
  // 47 = 3008 and is not. The closing rows show that types 0 and 1, or a single thread, refuse
  // even 4000 x 4000.
  const Row rows[] = {
      {Op::NoTrans, 1000, 500, 3, 4, true},   {Op::Trans, 100, 300, 3, 4, true},
      {Op::NoTrans, 63, 63, 3, 8, false},     {Op::NoTrans, 64, 1, 3, 4, false},  // 16 rows x 1
      {Op::NoTrans, 31, 100000, 3, 4, false},                                     // 0 rows a slab
      {Op::Trans, 63, 256, 3, 4, false},      {Op::Trans, 64, 256, 3, 4, true},   // 4032, 4096
      {Op::ConjTrans, 64, 256, 3, 4, true},   {Op::ConjTrans, 63, 256, 3, 4, false},
      {Op::Trans, 33, 630, 2, 10, true},      {Op::Trans, 32, 630, 2, 10, false},   // 63 wide: 2079, 2016
      {Op::NoTrans, 448, 28, 3, 8, true},     {Op::NoTrans, 448, 27, 3, 8, false},  // 56 rows: 1568, 1512
      {Op::NoTrans, 512, 47, 3, 8, false},    {Op::NoTrans, 512, 48, 3, 8, true},   // 64 rows: 3008, 3072
      {Op::NoTrans, 316, 42, 3, 4, false},    {Op::NoTrans, 316, 43, 3, 4, true},   // 79 rows taken as 72
      {Op::NoTrans, 1000, 500, 2, 4, true},   {Op::NoTrans, 4000, 4000, 1, 8, false},
      {Op::Trans, 4000, 4000, 0, 8, false},   {Op::NoTrans, 4000, 4000, 3, 1, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(qel_blas_dgemv_threads(r.op, r.m, r.n, r.cpu, r.nthr), r.threaded)
        << "op " << static_cast<int>(r.op) << ", " << r.m << " x " << r.n << ", type " << r.cpu << ", "
        << r.nthr << " threads";
}

TEST(GemvFront, TeamGivesTheCallingThreadsBits) {
  // Four threads are requested so that the front can form a team. The setting is not restored at
  // the end of the test.
  qel_serv_set_num_threads(4);
  for (Op t : {Op::NoTrans, Op::Trans})
    for (Int incy : {1, -1})
      for (Shape sh : {Shape{128, 128}, Shape{1023, 300}, Shape{100, 300}, Shape{64, 257}}) {
        const bool nt = t == Op::NoTrans;
        const Int lda = sh.m + 1;
        GuardedMatrix<double> a(sh.m, sh.n, lda, 8);
        a.fill_random(sh.m + sh.n);
        GuardedVector<double> x(nt ? sh.n : sh.m, 1), y(nt ? sh.m : sh.n, incy), ref(nt ? sh.m : sh.n, incy);
        x.fill_random(1);
        y.fill_random(2);
        for (Int i = 0; i < y.size(); ++i) ref[i] = y[i];
        // The reference comes from the driver called directly on this thread. y and ref start with
        // equal values, so any difference comes from how the front splits the work.
        qel_blas_xdgemv(t, sh.m, sh.n, 1.1, a.data(), lda, x.data(), 1, 0.5, ref.data(), incy);
        qel_blas_dgemv(t, sh.m, sh.n, 1.1, a.data(), lda, x.data(), 1, 0.5, y.data(), incy);
        for (Int i = 0; i < y.size(); ++i) ASSERT_TRUE(same(y[i], ref[i])) << sh.m << "x" << sh.n << " " << i;
        // The team's body with one granted thread (a nested region) still does every slab. Only
        // types 2 and 3 form teams; their slabs keep every column's bits.
        const int type = test::current_cpu_type();
        if (type != 2 && type != 3) continue;
        GuardedVector<double> z(nt ? sh.m : sh.n, incy);
        // The seed is the one used for y, so z starts from the same values that ref had before its
        // product.
        z.fill_random(2);
#pragma omp parallel num_threads(2)
        {
#pragma omp single
          // `single` lets one thread of the outer pair make the call while the other waits at its
          // closing barrier. The call thus happens once, inside an active parallel region, and z
          // is updated only once.
          qel_blas_dgemv_omp(4, t, sh.m, sh.n, 1.1, a.data(), lda, x.data(), 1, 0.5, z.data(), incy);
        }
        for (Int i = 0; i < z.size(); ++i) ASSERT_TRUE(same(z[i], ref[i])) << sh.m << "x" << sh.n << " " << i;
      }
}

TEST(GemvFront, EmptyProductTouchesNothing) {
  // If the front applied beta = 0 despite the empty product, these values would become zero. The
  // null A and x would also expose any read of them.
  double y[2] = {3.0, 4.0};
  qel_blas_dgemv(Op::NoTrans, 0, 500, 1.0, nullptr, 1, nullptr, 1, 0.0, y, 1);
  qel_blas_dgemv(Op::Trans, 500, 0, 1.0, nullptr, 500, nullptr, 1, 0.0, y, 1);
  EXPECT_EQ(y[0], 3.0);
  EXPECT_EQ(y[1], 4.0);
}

}  // namespace
}  // namespace qel
