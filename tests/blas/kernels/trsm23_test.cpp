// The triangular solve of CPU types 2 and 3: the drivers on every case against the long double
// residual, both loop orders of the plan recursions, the packed triangle against its layout, the
// block kernels and the small solver against scalar models of their order of sums, and the work
// blocks refused by the heap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "blas/dispatch/level3r.h"
#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/trsm/pack23.h"
#include "blas/kernels/common/trsm/plan23.h"
#include "blas/kernels/common/trsm/solve23.h"
#include "blas/kernels/gemm23_support.h"
#include "blas/level3r/trxm_check.h"
#include "service/memory.h"
#include "support/guarded.h"
#include "support/heap.h"
#include "support/profiles.h"

namespace qel::test {
namespace {

bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

struct Driver {
  const char* name;
  trxm_fn* f;
};
const Driver kDrivers[] = {{"sse42", qel_blas_dtrsm_sse42},
                           {"ssse3", qel_blas_dtrsm_ssse3},
                           {"ssse3_plan", qel_blas_ssse3_dtrsm_plan}};

/// The heavy tables run where the type 2 paths differ: with SSE4.1 and without.
bool skip_profile() { return current_cpu_type() < 2; }

// Orders 3, 7, 33, 131, 259 on the left with few and many right-hand sides (1003: the column
// chunks of every driver; 520 rows: the wide chunks of the lower sweep), and on the right the
// orders 1 to 17, 33, 65, 131, 257, 259 and 2000 (the wide level-0 column block) over rows of
// every group rest.
TEST(Trsm23Drivers, EveryCaseMatchesTheOracle) {
  if (skip_profile()) GTEST_SKIP() << "types 2 and 3 only";
  struct Shape {
    Int m, n;
  };
  std::vector<Shape> left, right;
  for (Int m : {3, 7, 33, 131, 259})
    for (Int n : {1, 6, 17}) left.push_back({m, n});
  left.push_back({520, 9});
  for (Int n = 1; n <= 17; ++n)
    for (Int m : {3, 7, 33, 131, 259}) right.push_back({m, n});
  for (Int n : {33, 65, 131, 257, 259})
    for (Int m : {3, 7, 33, 131}) right.push_back({m, n});
  std::uint64_t seed = 100;
  for (const Driver& d : kDrivers) {
    SCOPED_TRACE(d.name);
    for (const TrxmCase& c : all_cases()) {
      for (const Shape& s : c.side == Side::Left ? left : right) {
        const int phase = static_cast<int>(seed % 2) * 8;
        check_trxm(d.f, true, c, s.m, s.n, seed % 3 == 0 ? 1.0 : -1.5, 1 + seed % 2, phase, seed);
        ++seed;
      }
      if (c.diag == Diag::NonUnit) {
        if (c.side == Side::Left) {
          check_trxm(d.f, true, c, 131, 1003, 0.5, 3, 8, seed++);
        } else {
          check_trxm(d.f, true, c, 7, 2000, 0.5, 0, 0, seed++);
        }
      }
    }
  }
}

/// The recursion of one side and type on a plan of two levels with the loop order opposite to the
/// drivers' (`flip`) or theirs, on work areas of the drivers' sizes; B is solved with alpha 1.
template <int Type, bool Flip>
void run_plan(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double, const double* a, Int lda,
              double* b, Int ldb) {
  Scratch tri(1056), stage(1'000'000);
  const bool notrans = transa == Op::NoTrans, upper = uplo == Uplo::Upper;
  trxm_plan_level plan[2];
  if (side == Side::Left) {
    const Int order = (notrans ? 0 : 1) ^ (Flip ? 1 : 0);
    plan[0] = {.row_block = 64, .col_block = 7, .order = order, .a_work = tri.data(), .b_work = stage.data()};
    plan[1] = {.row_block = 32, .col_block = 5, .order = order, .a_work = tri.data(), .b_work = stage.data()};
    (Type == 3 ? qel_blas_sse42_dtrsm_rec_left : qel_blas_ssse3_dtrsm_rec_left)(
        upper, notrans, transa == Op::Trans, diag, m, n, 1.0, a, lda, b, ldb, 0, 1, plan);
  } else {
    const Int order = (notrans ? 1 : 0) ^ (Flip ? 1 : 0);
    plan[0] = {.row_block = -1,
               .col_block = 64,
               .order = order,
               .a_work = tri.data(),
               .b_work = stage.data(),
               .b_work_ld = 1024};
    plan[1] = {.row_block = 6,
               .col_block = 32,
               .order = order,
               .a_work = tri.data(),
               .b_work = stage.data(),
               .b_work_ld = 1024};
    (Type == 3 ? qel_blas_sse42_dtrsm_rec_right : qel_blas_ssse3_dtrsm_rec_right)(
        upper, notrans, transa == Op::Trans, diag, m, n, 1.0, a, lda, b, ldb, 0, 1, plan);
  }
}

// Both loop orders of every walk, with short blocks at both ends of every level (order 150 cut
// into 64 then 32), give the solve; transa C runs as T.
TEST(Trsm23Plan, BothLoopOrdersOfEveryWalkSolve) {
  std::uint64_t seed = 500;
  for (trxm_fn* f : {run_plan<3, false>, run_plan<3, true>, run_plan<2, false>, run_plan<2, true>})
    for (TrxmCase c : all_cases()) {
      if (seed % 4 == 0 && c.trans == Op::Trans) c.trans = Op::ConjTrans;
      const Int m = c.side == Side::Left ? 150 : 23, n = c.side == Side::Left ? 23 : 150;
      check_trxm(f, true, c, m, n, 1.0, 1, static_cast<int>(seed % 2) * 8, seed);
      ++seed;
    }
}

// ---- The walks over complex elements ----------------------------------------------------------

/// op(A)(i, k) of a complex triangle: A, its transpose or its conjugate transpose.
zcomplex zop(const GuardedMatrix<zcomplex>& a, Uplo uplo, Op transa, Diag diag, Int i, Int k) {
  const Int r = transa == Op::NoTrans ? i : k, s = transa == Op::NoTrans ? k : i;
  if (r == s) return diag == Diag::Unit ? zcomplex{1.0, 0.0} : a(r, s);
  if (!(uplo == Uplo::Upper ? r < s : r > s)) return {};
  return transa == Op::ConjTrans ? conj(a(r, s)) : a(r, s);
}

zcomplex zdiv(zcomplex x, zcomplex d) {
  const double q = d.re * d.re + d.im * d.im;
  const zcomplex p = x * conj(d);
  return {p.re / q, p.im / q};
}

/// A walk over complex blocks: the shared recursions with plain substitution as leaves and the
/// complex multiply for the updates. The block's triangle is read through the matrix it lies in.
struct ComplexWalk {
  using T = zcomplex;
  struct Plan {
    Int row_block, col_block, order;
  };
  using Rec = void(bool, bool, bool, Diag, Int, Int, zcomplex, const zcomplex*, Int, zcomplex*, Int, Int, Int,
                   const Plan*);
  static void gemm(Op ta, Op tb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                   const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
    qel_blas_xzgemm(ta, tb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
  }
  static zgemm_fn* right_update() { return &gemm; }
  static zgemm_fn* left_update() { return &gemm; }
  /// op(A)(i, k) of the block at a.
  static zcomplex at(bool upper, bool notrans, bool trans_t, Diag diag, const zcomplex* a, Int lda, Int i,
                     Int k) {
    const Int r = notrans ? i : k, s = notrans ? k : i;
    if (r == s) return diag == Diag::Unit ? zcomplex{1.0, 0.0} : a[r + s * lda];
    if (!(upper ? r < s : r > s)) return {};
    return !notrans && !trans_t ? conj(a[r + s * lda]) : a[r + s * lda];
  }
  static void leaf_left(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n, zcomplex,
                        const zcomplex* a, Int lda, zcomplex* b, Int ldb, Int, Int, const Plan*) {
    const bool lower = upper != notrans;
    for (Int j = 0; j < n; ++j)
      for (Int s = 0; s < m; ++s) {
        const Int i = lower ? s : m - 1 - s;
        zcomplex t = b[i + j * ldb];
        for (Int k = 0; k < m; ++k)
          if (k != i) t -= at(upper, notrans, trans_t, diag, a, lda, i, k) * b[k + j * ldb];
        b[i + j * ldb] = zdiv(t, at(upper, notrans, trans_t, diag, a, lda, i, i));
      }
  }
  static void leaf_right(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n, zcomplex,
                         const zcomplex* a, Int lda, zcomplex* b, Int ldb, Int, Int, const Plan*) {
    const bool up = upper == notrans;
    for (Int s = 0; s < n; ++s) {
      const Int j = up ? s : n - 1 - s;
      for (Int i = 0; i < m; ++i) {
        zcomplex t = b[i + j * ldb];
        for (Int k = 0; k < n; ++k)
          if (k != j) t -= b[i + k * ldb] * at(upper, notrans, trans_t, diag, a, lda, k, j);
        b[i + j * ldb] = zdiv(t, at(upper, notrans, trans_t, diag, a, lda, j, j));
      }
    }
  }
  static void rec_left(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n, zcomplex alpha,
                       const zcomplex* a, Int lda, zcomplex* b, Int ldb, Int level, Int last,
                       const Plan* plan) {
    trsm::rec_left<ComplexWalk>(upper, notrans, trans_t, diag, m, n, alpha, a, lda, b, ldb, level, last,
                                plan);
  }
  static void rec_right(bool upper, bool notrans, bool trans_t, Diag diag, Int m, Int n, zcomplex alpha,
                        const zcomplex* a, Int lda, zcomplex* b, Int ldb, Int level, Int last,
                        const Plan* plan) {
    trsm::rec_right<ComplexWalk>(upper, notrans, trans_t, diag, m, n, alpha, a, lda, b, ldb, level, last,
                                 plan);
  }
};

// The walks serve complex blocks as they stand: in both loop orders, with the conjugate transpose
// kept apart from the transpose, the solution satisfies op(A)*X = B or X*op(A) = B.
TEST(Trsm23Plan, WalksServeComplexBlocks) {
  std::uint64_t seed = 700;
  for (Side side : {Side::Left, Side::Right})
    for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
      for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
        for (Int order : {0, 1}) {
          const Int m = side == Side::Left ? 45 : 6, n = side == Side::Left ? 6 : 45,
                    k = side == Side::Left ? m : n;
          SCOPED_TRACE(describe({side, uplo, op, Diag::NonUnit}, m, n) + " order " + std::to_string(order));
          GuardedMatrix<zcomplex> a(k, k, k);
          a.fill_random(seed);
          for (Int i = 0; i < k; ++i) a(i, i) = {2.0 + a(i, i).re, a(i, i).im};
          for (Int j = 0; j < k; ++j)
            for (Int i = 0; i < k; ++i)
              if (i != j) a(i, j) = (1.0 / static_cast<double>(k)) * a(i, j);
          GuardedMatrix<zcomplex> b(m, n, m + 1);
          b.fill_random(seed + 1);
          const std::vector<zcomplex> b0 = b.copy();
          const ComplexWalk::Plan plan[2] = {
              {side == Side::Left ? 16 : -1, side == Side::Left ? 4 : 16, order},
              {side == Side::Left ? 5 : 4, 5, order}};
          (side == Side::Left ? ComplexWalk::rec_left : ComplexWalk::rec_right)(
              uplo == Uplo::Upper, op == Op::NoTrans, op == Op::Trans, Diag::NonUnit, m, n, {1.0, 0.0},
              a.data(), k, b.data(), b.ld(), 0, 1, plan);
          double worst = 0;
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < m; ++i) {
              lcomplex p{}, rhs = widen(b0[i + j * b.ld()]);
              long double mag = abs_wide(rhs);
              for (Int l = 0; l < k; ++l) {
                const lcomplex e = side == Side::Left
                                       ? widen(zop(a, uplo, op, Diag::NonUnit, i, l)) * widen(b(l, j))
                                       : widen(b(i, l)) * widen(zop(a, uplo, op, Diag::NonUnit, l, j));
                p = p + e;
                mag += abs_wide(e);
              }
              const long double err = std::hypot(p.re - rhs.re, p.im - rhs.im);
              worst = std::max(worst, static_cast<double>(err / ((k + 2) * eps * mag)));
            }
          EXPECT_TRUE(residual_ok(worst, 8.0)) << worst;
          ++seed;
        }
}

// ---- Packed triangle --------------------------------------------------------------------------

/// op(A)(i, k) as a solve reads it: the stored triangle, the diagonal, zero elsewhere.
double op_entry(const GuardedMatrix<double>& a, Uplo uplo, Op transa, Int i, Int k) {
  const Int r = transa == Op::NoTrans ? i : k, s = transa == Op::NoTrans ? k : i;
  const bool stored = r == s || (uplo == Uplo::Upper ? r < s : r > s);
  return stored ? a(r, s) : 0.0;
}

/// The effective triangle: op(A) on the left, its transpose on the right, and whether it is lower.
struct Effective {
  const GuardedMatrix<double>& a;
  Side side;
  Uplo uplo;
  Op transa;
  double at(Int i, Int k) const {
    return side == Side::Left ? op_entry(a, uplo, transa, i, k) : op_entry(a, uplo, transa, k, i);
  }
  bool lower() const {
    const bool op_lower = (uplo == Uplo::Lower) == (transa == Op::NoTrans);
    return side == Side::Left ? op_lower : !op_lower;
  }
};

/// The stream written from its address rules: block t at unit 2t(4t+1), c(4t+i, q) at 4q + i in
/// its rectangle, its triangle at unit 2t(4t+9) with local columns at 0, 4, 7, 9.
std::vector<double> packed_model(const Effective& e, Diag diag, Int n) {
  const Int up = (n + 3) / 4 * 4;
  std::vector<double> units(static_cast<std::size_t>(up * (up + 1) / 2), 0.0);
  const auto s = [&](Int p) { return e.lower() ? p : n - 1 - p; };
  const auto c = [&](Int p, Int q) { return p < n && q < n ? e.at(s(p), s(q)) : 0.0; };
  const auto d = [&](Int p) { return p >= n ? 0.0 : diag == Diag::Unit ? 1.0 : 1.0 / e.at(s(p), s(p)); };
  const int local[4] = {0, 4, 7, 9};
  for (Int t = 0; t < up / 4; ++t) {
    for (Int q = 0; q < 4 * t; ++q)
      for (Int i = 0; i < 4; ++i) units[2 * t * (4 * t + 1) + 4 * q + i] = c(4 * t + i, q);
    for (Int j = 0; j < 4; ++j) {
      const Int base = 2 * t * (4 * t + 9) + local[j];
      units[base] = d(4 * t + j);
      for (Int i = j + 1; i < 4; ++i) units[base + i - j] = c(4 * t + i, 4 * t + j);
    }
  }
  return units;
}

// Every case and order, unit and non-unit, with NaN wherever A may not be read, a negative zero
// and a NaN payload in the triangle: every unit holds its value twice, bit for bit, and nothing
// past the stream is written.
TEST(Trsm23Pack, StreamFollowsItsLayoutInEveryCase) {
  for (auto* pack : {qel_blas_sse42_dtrsm_pack_diag, qel_blas_ssse3_dtrsm_pack_diag})
    for (const TrxmCase& c : all_cases())
      for (Int n : {1, 2, 3, 4, 5, 8, 9, 13, 32}) {
        SCOPED_TRACE(describe(c, n, n));
        GuardedMatrix<double> a(n, n, n + 1, 8);
        fill_triangle(a, c.uplo, c.diag, static_cast<std::uint64_t>(n));
        if (n > 2) {
          const bool upper = c.uplo == Uplo::Upper;
          a(upper ? 0 : 2, upper ? 2 : 0) = -0.0;
          a(upper ? 1 : 2, upper ? 2 : 1) = canary();
        }
        const std::vector<double> want = packed_model({a, c.side, c.uplo, c.trans}, c.diag, n);
        Scratch out(2 * want.size() + 8);
        pack(c.side, c.uplo, c.trans, c.diag, n, a.data(), a.ld(), out.data());
        for (std::size_t u = 0; u < want.size(); ++u) {
          ASSERT_TRUE(same_bits(out[2 * u], want[u]) && same_bits(out[2 * u + 1], want[u])) << "unit " << u;
        }
        for (std::size_t i = 2 * want.size(); i < out.size(); ++i) ASSERT_TRUE(is_canary(out[i]));
      }
  Scratch out(4);
  GuardedMatrix<double> a(1, 1, 1);
  qel_blas_sse42_dtrsm_pack_diag(Side::Left, Uplo::Upper, Op::NoTrans, Diag::NonUnit, 0, a.data(), 1,
                                 out.data());
  EXPECT_TRUE(is_canary(out[0]));
}

// ---- Block kernels ------------------------------------------------------------------------------

struct BlockKernel {
  const char* name;
  trsm::block_kernel_fn* f;
  Side side;
  bool forward;        // positions ascend from the start the kernel is given
  TrxmCase shapes[2];  // the two (uplo, transa) pairs it serves
};
const BlockKernel kBlockKernels[] = {
    {"sse42 right fwd",
     qel_blas_sse42_dtrsm_kernel_right_fwd,
     Side::Right,
     true,
     {{Side::Right, Uplo::Upper, Op::NoTrans, Diag::NonUnit},
      {Side::Right, Uplo::Lower, Op::Trans, Diag::NonUnit}}},
    {"sse42 right lower",
     qel_blas_sse42_dtrsm_kernel_right_lower,
     Side::Right,
     false,
     {{Side::Right, Uplo::Lower, Op::NoTrans, Diag::NonUnit},
      {Side::Right, Uplo::Upper, Op::Trans, Diag::NonUnit}}},
    {"ssse3 right upper",
     qel_blas_ssse3_dtrsm_kernel_right_upper,
     Side::Right,
     true,
     {{Side::Right, Uplo::Upper, Op::NoTrans, Diag::NonUnit},
      {Side::Right, Uplo::Lower, Op::Trans, Diag::NonUnit}}},
    {"ssse3 right lower",
     qel_blas_ssse3_dtrsm_kernel_right_lower,
     Side::Right,
     false,
     {{Side::Right, Uplo::Lower, Op::NoTrans, Diag::NonUnit},
      {Side::Right, Uplo::Upper, Op::Trans, Diag::NonUnit}}},
    {"sse42 left upper",
     qel_blas_sse42_dtrsm_kernel_left_upper,
     Side::Left,
     false,
     {{Side::Left, Uplo::Upper, Op::NoTrans, Diag::NonUnit},
      {Side::Left, Uplo::Lower, Op::Trans, Diag::NonUnit}}},
    {"sse42 left lower",
     qel_blas_sse42_dtrsm_kernel_left_lower,
     Side::Left,
     true,
     {{Side::Left, Uplo::Lower, Op::NoTrans, Diag::NonUnit},
      {Side::Left, Uplo::Upper, Op::Trans, Diag::NonUnit}}},
    {"ssse3 left bwd",
     qel_blas_ssse3_dtrsm_kernel_left_bwd,
     Side::Left,
     false,
     {{Side::Left, Uplo::Upper, Op::NoTrans, Diag::NonUnit},
      {Side::Left, Uplo::Lower, Op::Trans, Diag::NonUnit}}},
    {"ssse3 left fwd",
     qel_blas_ssse3_dtrsm_kernel_left_fwd,
     Side::Left,
     true,
     {{Side::Left, Uplo::Lower, Op::NoTrans, Diag::NonUnit},
      {Side::Left, Uplo::Upper, Op::Trans, Diag::NonUnit}}},
};

/// Runs a block kernel on an m x n block (order n on the right, m on the left) and compares B and
/// the staging area with the model x(q) = (b(q) - sum over k < q of x(k)*c(k, q)) * r(q), the sum
/// from +0 in ascending k; the rows (right) or columns (left) outside whole groups keep their values.
void check_block_kernel(const BlockKernel& bk, const TrxmCase& shape, Diag diag, Int m, Int n, Int stride,
                        int phase, Int extra, std::uint64_t seed) {
  SCOPED_TRACE(std::string(bk.name) + " " + describe({bk.side, shape.uplo, shape.trans, diag}, m, n) +
               " stride=" + std::to_string(stride) + " phase=" + std::to_string(phase));
  const bool right = bk.side == Side::Right;
  const Int order = right ? n : m;
  GuardedMatrix<double> a(order, order, order + 1);
  fill_triangle(a, shape.uplo, Diag::NonUnit, seed);
  Scratch tri(static_cast<std::size_t>(2 * trsm::packed_units(order)));
  qel_blas_sse42_dtrsm_pack_diag(bk.side, shape.uplo, shape.trans, diag, order, a.data(), a.ld(), tri.data());
  if (diag == Diag::Unit) {
    // Whatever the diagonal units hold is not read on the unit path.
    for (Int t = 0; t < (order + 3) / 4; ++t)
      for (int j : {0, 4, 7, 9})
        tri[2 * (2 * t * (4 * t + 9) + j)] = tri[2 * (2 * t * (4 * t + 9) + j) + 1] = NAN;
  }
  GuardedMatrix<double> b(m, n, m + extra, phase);
  b.fill_random(seed + 1);
  const Int groups = right ? m / 4 : n / 4;
  Scratch stage(static_cast<std::size_t>(stride * (groups > 0 ? groups - 1 : 0) + 4 * order + 16));
  // Model, one right-hand side at a time.
  GuardedMatrix<double> want(m, n, m);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) want(i, j) = b(i, j);
  const Effective e{a, bk.side, shape.uplo, shape.trans};
  const Int rest = right ? m % 4 : 0;  // the backward right kernel's groups end at the last row
  for (Int g = 0; g < groups; ++g)
    for (Int r = 0; r < 4; ++r) {
      const Int rhs = right ? (bk.forward ? 4 * g + r : rest + 4 * g + r) : 4 * g + r;
      const auto place = [&](Int p) { return bk.forward ? p : order - 1 - p; };
      std::vector<double> x(static_cast<std::size_t>(order));
      for (Int q = 0; q < order; ++q) {
        double s = 0.0;
        for (Int k = 0; k < q; ++k) s = s + e.at(place(q), place(k)) * x[k];
        double v = (right ? want(rhs, place(q)) : want(place(q), rhs)) - s;
        if (diag == Diag::NonUnit) v = v * (1.0 / e.at(place(q), place(q)));
        x[q] = v;
      }
      for (Int q = 0; q < order; ++q) (right ? want(rhs, place(q)) : want(place(q), rhs)) = x[q];
    }
  double* start = right ? (bk.forward ? &b(0, 0) : b.data() + (m - 2) + (n - 1) * b.ld())
                        : (bk.forward ? &b(0, 0) : &b(m - 1, 0));
  bk.f(m, n, tri.data(), stage.data(), stride, start, b.ld(), diag);
  ASSERT_TRUE(b.padding_intact());
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) ASSERT_TRUE(same_bits(b(i, j), want(i, j))) << i << "," << j;
  // Staging: position k of group g holds its four values, pair 0 first (the lower row pair of a
  // group of the backward right kernel).
  for (Int g = 0; g < groups; ++g)
    for (Int k = 0; k < order; ++k)
      for (Int v = 0; v < 4; ++v) {
        const Int p = bk.forward ? k : order - 1 - k;
        double expect;
        if (right) {
          const Int top = bk.forward ? 4 * g : m - 4 - 4 * g;
          const Int row = bk.forward ? top + v : top + (v + 2) % 4;
          expect = want(row, p);
        } else {
          expect = want(p, 4 * g + v);
        }
        ASSERT_TRUE(same_bits(stage[g * stride + 4 * k + v], expect)) << "group " << g << " pos " << k;
      }
}

// Whole tiles, short tiles of 1 to 3 positions (right), rows and columns outside whole groups, the
// longest updates (64 earlier positions on the left, 32 on the right), both phases of B with odd
// leading dimensions, strides that overlap and that leave gaps, unit diagonals with NaN in the
// diagonal units.
TEST(Trsm23Block, KernelsFollowTheirOrderOfSums) {
  std::uint64_t seed = 900;
  for (const BlockKernel& bk : kBlockKernels)
    for (const TrxmCase& shape : bk.shapes)
      for (Diag diag : {Diag::NonUnit, Diag::Unit}) {
        if (bk.side == Side::Right) {
          // Both 16-byte phases with an even and an odd padding: the type 2 kernels take aligned
          // pair accesses exactly where the start and ldb put every pair on the 16-byte grid.
          for (Int n : {1, 2, 3, 4, 5, 9, 32, 36})
            for (Int m : {4, 7, 12})
              for (int phase : {0, 8})
                for (Int extra : {0, 1}) {
                  check_block_kernel(bk, shape, diag, m, n, 4 * n + (m == 7 ? 6 : 0), phase, extra, seed);
                  ++seed;
                }
        } else {
          for (Int m : {4, 8, 32, 68})
            for (Int n : {3, 4, 6, 9}) {
              check_block_kernel(bk, shape, diag, m, n, n == 9 ? 4 * m : 0, static_cast<int>(seed % 2) * 8,
                                 seed % 3, seed);
              ++seed;
            }
        }
      }
}

// ---- Small solver ----------------------------------------------------------------------------------

/// t minus the terms in the split of the transposed left cases, as written: sequential below 9
/// terms or off an 8-byte boundary; else one term alone when x lies 8 past 16, runs of eight into
/// s0 s1 s2 s3 s0 s1 s2 s3, (s0 + s2) + (s1 + s3), the rest in order.
double model_dot(double t, Int c, const double* a, const double* x) {
  const auto addr = reinterpret_cast<std::uintptr_t>(x);
  Int r = 0;
  if (c >= 9 && addr % 8 == 0) {
    const Int h = addr % 16 == 8 ? 1 : 0;
    double s0 = t, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    if (h == 1) s0 = s0 - a[0] * x[0];
    const Int e = c - (c - h) % 8;
    for (r = h; r < e; r += 8) {
      s0 = s0 - a[r] * x[r];
      s1 = s1 - a[r + 1] * x[r + 1];
      s2 = s2 - a[r + 2] * x[r + 2];
      s3 = s3 - a[r + 3] * x[r + 3];
      s0 = s0 - a[r + 4] * x[r + 4];
      s1 = s1 - a[r + 5] * x[r + 5];
      s2 = s2 - a[r + 6] * x[r + 6];
      s3 = s3 - a[r + 7] * x[r + 7];
    }
    t = (s0 + s2) + (s1 + s3);
    r = e;
  }
  for (; r < c; ++r) t = t - a[r] * x[r];
  return t;
}

/// The eight loop nests of the small solver on the matrix X (column-major, leading dimension ldx,
/// where B lies in the library call, so that the dot split sees the same addresses).
void model_small(const TrxmCase& c, Int m, Int n, const GuardedMatrix<double>& a, double* x, Int ldx) {
  const bool nonunit = c.diag == Diag::NonUnit, upper = c.uplo == Uplo::Upper;
  const auto X = [&](Int i, Int j) -> double& { return x[i + j * ldx]; };
  if (c.side == Side::Left) {
    for (Int j = 0; j < n; ++j) {
      if (c.trans == Op::NoTrans) {
        for (Int s = 0; s < m; ++s) {
          const Int k = upper ? m - 1 - s : s;
          if (nonunit) X(k, j) = X(k, j) / a(k, k);
          for (Int i = upper ? 0 : k + 1; i < (upper ? k : m); ++i) X(i, j) = X(i, j) - X(k, j) * a(i, k);
        }
      } else {
        for (Int s = 0; s < m; ++s) {
          const Int i = upper ? s : m - 1 - s;
          const Int lo = upper ? 0 : i + 1, cnt = upper ? i : m - 1 - i;
          double t = model_dot(X(i, j), cnt, &a(lo, i), &X(lo, j));
          if (nonunit) t = t / a(i, i);
          X(i, j) = t;
        }
      }
    }
    return;
  }
  const auto sub = [&](Int j, double f, Int k) {
    for (Int i = 0; i < m; ++i) X(i, j) = X(i, j) - f * X(i, k);
  };
  const auto scale = [&](Int j) {
    const double t = 1.0 / a(j, j);
    for (Int i = 0; i < m; ++i) X(i, j) = X(i, j) * t;
  };
  if (c.trans == Op::NoTrans) {
    for (Int s = 0; s < n; ++s) {
      const Int j = upper ? s : n - 1 - s;
      for (Int k = upper ? 0 : j + 1; k < (upper ? j : n); ++k) sub(j, a(k, j), k);
      if (nonunit) scale(j);
    }
  } else {
    for (Int s = 0; s < n; ++s) {
      const Int k = upper ? n - 1 - s : s;
      if (nonunit) scale(k);
      for (Int j = upper ? 0 : k + 1; j < (upper ? k : n); ++j) sub(j, a(j, k), k);
    }
  }
}

// Every case, bit for bit, on both phases of B and an odd leading dimension (so the columns of
// the transposed left cases alternate between the two splits); alpha is not read; NaN in the
// other triangle does not reach B.
TEST(Trsm23Small, EveryCaseFollowsItsLoopNest) {
  std::uint64_t seed = 1300;
  for (auto* small : {qel_blas_sse42_dtrsm_kernel_small, qel_blas_ssse3_dtrsm_kernel_small})
    for (const TrxmCase& c : all_cases())
      for (int phase : {0, 8})
        for (Int extra : {0, 1}) {
          const Int m = c.side == Side::Left ? 21 : 3, n = c.side == Side::Left ? 3 : 11;
          SCOPED_TRACE(describe(c, m, n) + " phase " + std::to_string(phase));
          const Int k = c.side == Side::Left ? m : n;
          GuardedMatrix<double> a(k, k, k + 1, 8 - phase);
          fill_triangle(a, c.uplo, c.diag, seed);
          GuardedMatrix<double> b(m, n, m + extra, phase);
          b.fill_random(seed + 1);
          std::vector<double> want(b.copy());
          // The model runs on a copy at the same 16-byte phase as B.
          GuardedMatrix<double> x(m, n, b.ld(), phase);
          std::memcpy(x.data(), want.data(), want.size() * sizeof(double));
          model_small(c, m, n, a, x.data(), x.ld());
          small(c.side, c.uplo, c.trans, c.diag, m, n, 2.0, a.data(), a.ld(), b.data(), b.ld());
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < m; ++i) ASSERT_TRUE(same_bits(b(i, j), x(i, j))) << i << "," << j;
          ASSERT_TRUE(b.padding_intact());
          ++seed;
        }
}

// ---- Alpha and work blocks ---------------------------------------------------------------------------

// alpha = 0 stores zeros without a work block and without reading A; a NaN alpha reaches every
// element (it is not taken for zero).
TEST(Trsm23Drivers, AlphaZeroTakesNoBlockAndNanAlphaReachesB) {
  for (const Driver& d : kDrivers)
    for (Side s : {Side::Left, Side::Right}) {
      SCOPED_TRACE(std::string(d.name) + (s == Side::Left ? " left" : " right"));
      const Int m = 9, n = 6, k = s == Side::Left ? m : n;
      GuardedMatrix<double> a(k, k, k);
      GuardedMatrix<double> b(m, n, m);
      for (Int j = 0; j < n; ++j)
        for (Int i = 0; i < m; ++i) a(i % k, j % k) = b(i, j) = quiet_nan();
      {
        HeapFailure heap(0);
        d.f(s, Uplo::Upper, Op::NoTrans, Diag::NonUnit, m, n, 0.0, a.data(), k, b.data(), m);
        EXPECT_EQ(heap.requests(), 0);
      }
      for (Int j = 0; j < n; ++j)
        for (Int i = 0; i < m; ++i) ASSERT_TRUE(b(i, j) == 0.0 && !std::signbit(b(i, j)));
      fill_triangle(a, Uplo::Lower, Diag::NonUnit, 7);
      b.fill_random(8);
      d.f(s, Uplo::Lower, Op::Trans, Diag::NonUnit, m, n, NAN, a.data(), k, b.data(), m);
      for (Int j = 0; j < n; ++j)
        for (Int i = 0; i < m; ++i) ASSERT_TRUE(std::isnan(b(i, j)));
    }
}

// A refused work block (the first, or the plan driver's second) leaves B to the CPU type 0 driver
// before B is changed: the same bits as that driver under the same refusals. With the drivers'
// blocks granted and every later block refused, the multiplies find their way without theirs.
TEST(Trsm23Drivers, RefusedWorkBlocksStillSolve) {
  if (skip_profile()) GTEST_SKIP() << "types 2 and 3 only";
  std::uint64_t seed = 2000;
  for (const Driver& d : kDrivers)
    for (const TrxmCase& c : all_cases()) {
      if (c.diag == Diag::Unit) continue;
      const Int m = c.side == Side::Left ? 140 : 37, n = c.side == Side::Left ? 37 : 140;
      const Int k = c.side == Side::Left ? m : n;
      SCOPED_TRACE(std::string(d.name) + " " + describe(c, m, n));
      GuardedMatrix<double> a(k, k, k);
      fill_triangle(a, c.uplo, c.diag, seed);
      for (long grants : {0L, 1L}) {
        GuardedMatrix<double> b(m, n, m + 1, 8), ref(m, n, m + 1, 8);
        b.fill_random(seed + 1);
        ref.fill_random(seed + 1);
        {
          HeapFailure heap(grants);
          d.f(c.side, c.uplo, c.trans, c.diag, m, n, -2.0, a.data(), k, b.data(), b.ld());
        }
        {
          // The fallback runs after every grant is spent.
          HeapFailure heap(0);
          qel_blas_dtrsm_def(c.side, c.uplo, c.trans, c.diag, m, n, -2.0, a.data(), k, ref.data(), ref.ld());
        }
        // With one grant only the plan driver (the second of its two areas refused) falls back.
        const bool falls_back =
            grants == 0 ||
            (std::string(d.name) != "sse42" &&
             (c.side == Side::Right || std::string(d.name) == "ssse3_plan" || qel_serv_has_sse41() != 0));
        if (falls_back) {
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < m; ++i)
              ASSERT_TRUE(same_bits(b(i, j), ref(i, j))) << grants << " " << i << "," << j;
        }
      }
      for (long grants : {1L, 2L}) {
        HeapFailure heap(grants);
        check_trxm(d.f, true, c, m, n, 0.75, 1, 0, seed + 5);
      }
      ++seed;
    }
}

}  // namespace
}  // namespace qel::test
