// The complex triangular solve of CPU types 2 and 3: the drivers on every case against the long
// double residual, the narrow kernels (width bodies, general paths and left kernels) against
// scalar models of their order of operations bit for bit, the loop orders of the plan recursions
// that no driver's plan selects, the extended-range quotient, a zero diagonal, the alpha tests and
// the heap refusing the work block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "blas/dispatch/zgemm.h"
#include "blas/dispatch/ztrxm.h"
#include "blas/kernels/common/ztrsm/reciprocal.h"
#include "blas/kernels/common/ztrsm/solve23.h"
#include "blas/level3r/trxm_check.h"
#include "support/guarded.h"
#include "support/heap.h"
#include "support/profiles.h"

namespace qel::test {
namespace {

bool same_bits(zcomplex x, zcomplex y) { return std::memcmp(&x, &y, sizeof x) == 0; }
zcomplex nan_z() { return {quiet_nan(), quiet_nan()}; }

struct Driver {
  const char* name;
  ztrxm_fn* f;
};
const Driver kDrivers[] = {{"sse42", qel_blas_ztrsm_sse42}, {"ssse3", qel_blas_ztrsm_ssse3}};

/// The heavy tables run where the type 2 multiply's paths differ: with SSE4.1 and without.
bool skip_profile() { return current_cpu_type() < 2; }

// Left: orders 8, 9, 17, 129, 260 (leaf, one leaf plus a row, the 8-row peel, the 128-row block
// plus one, the type 3 level-0 block plus 4) on 5 columns and on 1001 (two column chunks).
// Right: orders 1 to 9, 11, 33, 131, 260 (every width body, the type 2 strips and panels, the
// type 3 levels) on 1, 9 and 193 rows (the type 2 row block of 192 plus one).
TEST(Ztrsm23Drivers, EveryCaseMatchesTheOracle) {
  if (skip_profile()) GTEST_SKIP() << "types 2 and 3 only";
  const zcomplex alphas[] = {{0.5, -0.75}, {-2.0, 0.25}, {1.0, 0.0}, {1.0, -0.0}};
  std::uint64_t seed = 1;
  for (const Driver& d : kDrivers) {
    SCOPED_TRACE(d.name);
    for (const TrxmCase& c : all_cases(true)) {
      if (c.side == Side::Left) {
        for (Int m : {8, 9, 17, 129, 260})
          for (Int n : {5, 1001}) {
            if (n == 1001 && c.diag == Diag::Unit && m > 17) continue;
            check_trxm(d.f, true, c, m, n, alphas[seed % 4], 1 + seed % 2, static_cast<int>(seed % 2) * 8,
                       seed);
            ++seed;
          }
      } else {
        for (Int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 33, 131, 260})
          for (Int m : {1, 9, 193}) {
            check_trxm(d.f, true, c, m, n, alphas[seed % 2], 1 + seed % 2, static_cast<int>(seed % 2) * 8,
                       seed);
            ++seed;
          }
        check_trxm(d.f, true, c, 9, 131, zcomplex{1.0, 0.0}, 0, 8, seed++);
      }
    }
  }
}

// Under the profiles of types 2 and 3 the dispatcher runs that type's own solve: the same bits.
TEST(Ztrsm23Drivers, TheDispatcherBindsTheTypesOwnSolve) {
  const int type = current_cpu_type();
  if (type < 2) GTEST_SKIP() << "types 2 and 3 only";
  ztrxm_fn* own = type == 3 ? qel_blas_ztrsm_sse42 : qel_blas_ztrsm_ssse3;
  for (const TrxmCase& c : all_cases(true)) {
    const Int m = c.side == Side::Left ? 40 : 13, n = c.side == Side::Left ? 13 : 40;
    const Int k = c.side == Side::Left ? m : n;
    GuardedMatrix<zcomplex> a(k, k, k);
    fill_triangle(a, c.uplo, c.diag, 7);
    GuardedMatrix<zcomplex> x(m, n, m), y(m, n, m);
    x.fill_random(8);
    y.fill_random(8);
    qel_blas_xztrsm(c.side, c.uplo, c.trans, c.diag, m, n, {0.5, 0.25}, a.data(), k, x.data(), m);
    own(c.side, c.uplo, c.trans, c.diag, m, n, {0.5, 0.25}, a.data(), k, y.data(), m);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) ASSERT_TRUE(same_bits(x(i, j), y(i, j))) << describe(c, m, n);
  }
}

// op(A)(r, c) as the kernels read it off the diagonal (conjugated for C), and the divisor.
zcomplex op_elem(const GuardedMatrix<zcomplex>& a, Op op, Int r, Int c) {
  const zcomplex e = op == Op::NoTrans ? a(r, c) : a(c, r);
  return op == Op::ConjTrans ? zcomplex{e.re, -e.im} : e;
}

struct RightKernel {
  const char* name;
  ztrxm_kernel_fn* f;
  Uplo uplo;
  Op op;
  Int widths;  // widths with a body of their own
};
const RightKernel kRight[] = {
    {"sse42 run", qel_blas_sse42_ztrsm_kernel_run, Uplo::Upper, Op::NoTrans, 8},
    {"sse42 rut", qel_blas_sse42_ztrsm_kernel_rut, Uplo::Upper, Op::Trans, 8},
    {"sse42 ruc", qel_blas_sse42_ztrsm_kernel_ruc, Uplo::Upper, Op::ConjTrans, 8},
    {"sse42 rln", qel_blas_sse42_ztrsm_kernel_rln, Uplo::Lower, Op::NoTrans, 8},
    {"sse42 rlt", qel_blas_sse42_ztrsm_kernel_rlt, Uplo::Lower, Op::Trans, 8},
    {"sse42 rlc", qel_blas_sse42_ztrsm_kernel_rlc, Uplo::Lower, Op::ConjTrans, 8},
    {"ssse3 run", qel_blas_ssse3_ztrsm_kernel_run, Uplo::Upper, Op::NoTrans, 8},
    {"ssse3 rut", qel_blas_ssse3_ztrsm_kernel_rut, Uplo::Upper, Op::Trans, 8},
    {"ssse3 ruc", qel_blas_ssse3_ztrsm_kernel_ruc, Uplo::Upper, Op::ConjTrans, 4},
    {"ssse3 rln", qel_blas_ssse3_ztrsm_kernel_rln, Uplo::Lower, Op::NoTrans, 8},
    {"ssse3 rlt", qel_blas_ssse3_ztrsm_kernel_rlt, Uplo::Lower, Op::Trans, 8},
    {"ssse3 rlc", qel_blas_ssse3_ztrsm_kernel_rlc, Uplo::Lower, Op::ConjTrans, 4},
};

/// The right kernels' order of operations on doubles. A width body solves each row in solve
/// order: alpha*B first, the terms of the columns solved before in the order solved, one
/// quotient. The general path works on whole columns with a rounded reciprocal: left-looking
/// with alpha first for op(A) = A (terms in increasing column; A lower multiplies by alpha even
/// when it is one), right-looking with alpha last for the transposes (each solved column into the
/// later ones in increasing column).
void right_model(const RightKernel& k, Diag diag, Int m, Int n, zcomplex alpha,
                 const GuardedMatrix<zcomplex>& a, std::vector<zcomplex>& b, Int ldb) {
  const bool forward = (k.uplo == Uplo::Upper) == (k.op == Op::NoTrans), unit = diag == Diag::Unit;
  const bool one = is_one(alpha);
  const auto col = [&](Int p) { return forward ? p : n - 1 - p; };
  const auto B = [&](Int i, Int j) -> zcomplex& { return b[i + j * ldb]; };
  const auto d = [&](Int j) { return op_elem(a, k.op, j, j); };
  if (n <= k.widths) {
    for (Int i = 0; i < m; ++i) {
      std::vector<zcomplex> x(n);
      for (Int q = 0; q < n; ++q) {
        const Int j = col(q);
        zcomplex t = one ? B(i, j) : B(i, j) * alpha;
        for (Int p = 0; p < q; ++p) t = t - x[p] * op_elem(a, k.op, col(p), j);
        if (!unit) t = ztrsm::quotient(t, d(j).re, d(j).im);
        x[q] = t;
        if (!(unit && one && q == 0)) B(i, j) = t;
      }
    }
    return;
  }
  const auto scale = [&](Int j, zcomplex s) {
    for (Int i = 0; i < m; ++i) B(i, j) = B(i, j) * s;
  };
  const auto recip = [&](Int j) { return ztrsm::reciprocal(d(j).re, d(j).im); };
  for (Int q = 0; q < n; ++q) {
    const Int j = col(q);
    const Int k0 = forward == (k.op == Op::NoTrans) ? 0 : j + 1,
              k1 = forward == (k.op == Op::NoTrans) ? j : n;
    if (k.op == Op::NoTrans) {
      if (k.uplo == Uplo::Lower || !one) scale(j, alpha);
      for (Int s = k0; s < k1; ++s)
        for (Int i = 0; i < m; ++i) B(i, j) = B(i, j) - B(i, s) * op_elem(a, k.op, s, j);
      if (!unit) scale(j, recip(j));
    } else {
      if (!unit) scale(j, recip(j));
      for (Int t = k0; t < k1; ++t)
        for (Int i = 0; i < m; ++i) B(i, t) = B(i, t) - B(i, j) * op_elem(a, k.op, j, t);
      if (!one) scale(j, alpha);
    }
  }
}

/// A triangle of order k for the kernel tests (leading dimension k + 1, off the 16-byte phase):
/// moderate random values, NaN where the kernel may not read (the other triangle, a unit
/// diagonal).
struct Triangle : GuardedMatrix<zcomplex> {
  Triangle(Int k, Uplo uplo, Diag diag, std::uint64_t seed) : GuardedMatrix<zcomplex>(k, k, k + 1, 8) {
    fill_triangle(*this, uplo, diag, seed);
  }
};

// Every right kernel, widths 1 to 12 (the bodies and the general path), both diagonals, alpha one,
// (1, -0) and another, m = 0 to 5 (odd rows of the paired passes): the model's bits.
TEST(Ztrsm23Kernels, RightKernelsFollowTheirOrderBitForBit) {
  const zcomplex alphas[] = {{1.0, 0.0}, {1.0, -0.0}, {0.5, -0.75}};
  std::uint64_t seed = 50;
  for (const RightKernel& k : kRight)
    for (Int n = 1; n <= 12; ++n)
      for (Diag diag : {Diag::NonUnit, Diag::Unit})
        for (zcomplex alpha : alphas)
          for (Int m : {0, 1, 2, 5}) {
            SCOPED_TRACE(std::string(k.name) + " n=" + std::to_string(n) + " m=" + std::to_string(m) +
                         (diag == Diag::Unit ? " unit" : "") + " alpha.re=" + std::to_string(alpha.re));
            Triangle a(n, k.uplo, diag, seed);
            GuardedMatrix<zcomplex> b(std::max<Int>(m, 1), n, m + 2, static_cast<int>(seed % 2) * 8);
            b.fill_random(seed + 1);
            std::vector<zcomplex> want = b.copy();
            right_model(k, diag, m, n, alpha, a, want, b.ld());
            k.f(diag, m, n, alpha, a.data(), a.ld(), b.data(), b.ld());
            const std::vector<zcomplex> got = b.copy();
            ASSERT_TRUE(b.padding_intact());
            for (std::size_t e = 0; e < got.size(); ++e) ASSERT_TRUE(same_bits(got[e], want[e])) << e;
            ++seed;
          }
}

struct LeftKernel {
  const char* name;
  ztrxm_case_fn* f2;    // the type 2 name, without alpha
  ztrxm_kernel_fn* f3;  // the type 3 name, alpha not read
  Uplo uplo;
  Op op;
};
const LeftKernel kLeft[] = {
    {"lun", qel_blas_ssse3_ztrsm_kernel_lun, qel_blas_sse42_ztrsm_kernel_lun, Uplo::Upper, Op::NoTrans},
    {"lut", qel_blas_ssse3_ztrsm_kernel_lut, qel_blas_sse42_ztrsm_kernel_lut, Uplo::Upper, Op::Trans},
    {"luc", qel_blas_ssse3_ztrsm_kernel_luc, qel_blas_sse42_ztrsm_kernel_luc, Uplo::Upper, Op::ConjTrans},
    {"lln", qel_blas_ssse3_ztrsm_kernel_lln, qel_blas_sse42_ztrsm_kernel_lln, Uplo::Lower, Op::NoTrans},
    {"llt", qel_blas_ssse3_ztrsm_kernel_llt, qel_blas_sse42_ztrsm_kernel_llt, Uplo::Lower, Op::Trans},
    {"llc", qel_blas_ssse3_ztrsm_kernel_llc, qel_blas_sse42_ztrsm_kernel_llc, Uplo::Lower, Op::ConjTrans},
};

/// The left kernels' order on doubles, column by column: rows in solve order, each from its B
/// minus its terms, then one quotient. Without transpose the terms come in solve order; with it
/// in increasing row, except that the second row of a pair takes its partner's term last.
void left_model(const LeftKernel& k, Diag diag, Int m, Int n, const GuardedMatrix<zcomplex>& a,
                std::vector<zcomplex>& b, Int ldb) {
  const bool forward = (k.uplo == Uplo::Upper) != (k.op == Op::NoTrans);
  const auto row = [&](Int p) { return forward ? p : m - 1 - p; };
  for (Int j = 0; j < n; ++j) {
    zcomplex* x = b.data() + j * ldb;
    for (Int p = 0; p < m; ++p) {
      const Int i = row(p);
      std::vector<Int> terms;
      for (Int q = 0; q < p; ++q) terms.push_back(row(q));
      if (k.op != Op::NoTrans) {
        std::sort(terms.begin(), terms.end());
        if (p % 2 == 1) {
          terms.erase(std::find(terms.begin(), terms.end(), row(p - 1)));
          terms.push_back(row(p - 1));
        }
      }
      zcomplex v = x[i];
      for (Int t : terms) v = v - x[t] * op_elem(a, k.op, i, t);
      if (diag != Diag::Unit) {
        const zcomplex d = op_elem(a, k.op, i, i);
        v = ztrsm::quotient(v, d.re, d.im);
      }
      x[i] = v;
    }
  }
}

// Every left kernel under both names, m = 0 to 9 (pairs and the odd row), n = 1 to 9 (groups of
// four and the columns left), both diagonals: the model's bits. The type 3 names get a NaN alpha,
// which they may not read.
TEST(Ztrsm23Kernels, LeftKernelsFollowTheirOrderBitForBit) {
  std::uint64_t seed = 900;
  for (const LeftKernel& k : kLeft)
    for (Int m = 0; m <= 9; ++m)
      for (Int n : {1, 3, 4, 5, 9})
        for (Diag diag : {Diag::NonUnit, Diag::Unit})
          for (bool type3 : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (type3 ? " sse42" : " ssse3") + " m=" + std::to_string(m) +
                         " n=" + std::to_string(n) + (diag == Diag::Unit ? " unit" : ""));
            Triangle a(std::max<Int>(m, 1), k.uplo, diag, seed);
            GuardedMatrix<zcomplex> b(std::max<Int>(m, 1), n, m + 1, static_cast<int>(seed % 2) * 8);
            b.fill_random(seed + 1);
            std::vector<zcomplex> want = b.copy();
            left_model(k, diag, m, n, a, want, b.ld());
            if (type3) {
              k.f3(diag, m, n, nan_z(), a.data(), a.ld(), b.data(), b.ld());
            } else {
              k.f2(diag, m, n, a.data(), a.ld(), b.data(), b.ld());
            }
            const std::vector<zcomplex> got = b.copy();
            ASSERT_TRUE(b.padding_intact());
            for (std::size_t e = 0; e < got.size(); ++e) ASSERT_TRUE(same_bits(got[e], want[e])) << e;
            ++seed;
          }
}

// The general paths against the oracle too (no driver reaches them: widths 9 and more), so that
// the model above is itself checked.
TEST(Ztrsm23Kernels, GeneralPathsSolveTheSystem) {
  std::uint64_t seed = 700;
  for (const RightKernel& k : kRight)
    for (Int n : {5, 9, 17})
      for (Diag diag : {Diag::NonUnit, Diag::Unit}) {
        const TrxmCase c{Side::Right, k.uplo, k.op, diag};
        const auto f = [&](Side, Uplo, Op, Diag d, Int m, Int nn, zcomplex al, const zcomplex* a, Int lda,
                           zcomplex* b, Int ldb) { k.f(d, m, nn, al, a, lda, b, ldb); };
        SCOPED_TRACE(k.name);
        check_trxm(f, true, c, 7, n, zcomplex{-0.5, 1.25}, 1, 8, seed++);
      }
}

// The plan recursions with the loop order that neither driver's plan selects (update, then solve)
// and with the drivers' own, on the drivers' block sizes: the same solution. The right recursion
// applies an alpha it is given exactly once to every element (through the first column block's
// solves and the betas of the updates); the left one solves op(A)*X = B whatever alpha holds.
TEST(Ztrsm23Plan, BothLoopOrdersOfTheRecursionsSolve) {
  std::uint64_t seed = 1200;
  for (const TrxmCase& c : all_cases(true))
    for (bool flip : {false, true}) {
      const bool left = c.side == Side::Left, notrans = c.trans == Op::NoTrans;
      const Int order = (left ? (notrans ? 0 : 1) : (notrans ? 1 : 0)) ^ (flip ? 1 : 0);
      trxm_plan_level plan[3];
      for (int k = 0; k < 3; ++k)
        plan[k] = left ? trxm_plan_level{.row_block = Int{64} >> (2 * k), .col_block = 40, .order = order}
                       : trxm_plan_level{
                             .row_block = k == 0 ? 23 : -1, .col_block = Int{64} >> (2 * k), .order = order};
      const auto f = [&](Side, Uplo u, Op t, Diag d, Int m, Int n, zcomplex al, const zcomplex* a, Int lda,
                         zcomplex* b, Int ldb) {
        (left ? qel_blas_sse42_ztrsm_rec_left : qel_blas_sse42_ztrsm_rec_right)(
            u == Uplo::Upper, t == Op::NoTrans, t == Op::Trans, d, m, n, left ? zcomplex{2.0, 0.0} : al, a,
            lda, b, ldb, 0, 2, plan);
      };
      SCOPED_TRACE(flip ? "flipped" : "drivers' order");
      for (zcomplex alpha : {zcomplex{1.0, 0.0}, zcomplex{0.5, -0.25}}) {
        if (left && !is_one(alpha)) continue;
        check_trxm(f, true, c, left ? 150 : 50, left ? 90 : 150, alpha, 1, 0, seed++);
      }
    }
}

// The type 2 steps directly on blocks the driver passes and beyond (m = 193: two row blocks; n up
// to 130), and the case drivers on orders around their block rule.
TEST(Ztrsm23Steps, StepsAndCaseDriversSolveTheirBlocks) {
  struct Step {
    ztrxm_step_fn* f;
    Uplo uplo;
    Op op;
  };
  const Step steps[] = {{qel_blas_ssse3_ztrsm_step_run, Uplo::Upper, Op::NoTrans},
                        {qel_blas_ssse3_ztrsm_step_rut, Uplo::Upper, Op::Trans},
                        {qel_blas_ssse3_ztrsm_step_ruc, Uplo::Upper, Op::ConjTrans},
                        {qel_blas_ssse3_ztrsm_step_rln, Uplo::Lower, Op::NoTrans},
                        {qel_blas_ssse3_ztrsm_step_rlt, Uplo::Lower, Op::Trans},
                        {qel_blas_ssse3_ztrsm_step_rlc, Uplo::Lower, Op::ConjTrans}};
  void* raw = nullptr;
  zcomplex *apanel = nullptr, *unused = nullptr, *work = nullptr;
  qel_blas_ssse3_zgemm_getbufs(192, 0, 128, raw, apanel, unused, work);
  ASSERT_NE(raw, nullptr);
  std::uint64_t seed = 1500;
  for (const Step& s : steps)
    for (Int n : {4, 5, 10, 130})
      for (Int m : {1, 2, 9, 193}) {
        const TrxmCase c{Side::Right, s.uplo, s.op, seed % 2 ? Diag::Unit : Diag::NonUnit};
        const auto f = [&](Side, Uplo, Op, Diag d, Int mm, Int nn, zcomplex al, const zcomplex* a, Int lda,
                           zcomplex* b, Int ldb) { s.f(d, mm, nn, al, a, lda, b, ldb, apanel); };
        check_trxm(f, true, c, m, n, zcomplex{0.75, -0.5}, 1, 8, seed++);
      }
  qel_blas_ssse3_zgemm_freebufs(raw);

  ztrxm_case_fn* const cases[] = {qel_blas_ssse3_ztrsm_lun, qel_blas_ssse3_ztrsm_lut,
                                  qel_blas_ssse3_ztrsm_luc, qel_blas_ssse3_ztrsm_lln,
                                  qel_blas_ssse3_ztrsm_llt, qel_blas_ssse3_ztrsm_llc};
  for (int i = 0; i < 6; ++i)
    for (Int m : {0, 16, 31, 32, 100, 128})
      for (Diag diag : {Diag::NonUnit, Diag::Unit}) {
        const TrxmCase c{Side::Left, i < 3 ? Uplo::Upper : Uplo::Lower,
                         i % 3 == 0   ? Op::NoTrans
                         : i % 3 == 1 ? Op::Trans
                                      : Op::ConjTrans,
                         diag};
        const auto f = [&](Side, Uplo, Op, Diag d, Int mm, Int nn, zcomplex, const zcomplex* a, Int lda,
                           zcomplex* b, Int ldb) { cases[i](d, mm, nn, a, lda, b, ldb); };
        if (m == 0) {
          zcomplex b[3] = {{1.0, 2.0}, {3.0, 4.0}, {5.0, 6.0}};
          f(c.side, c.uplo, c.trans, c.diag, 0, 3, {}, nullptr, 1, b, 1);
          EXPECT_TRUE(same_bits(b[1], zcomplex{3.0, 4.0}));
          continue;
        }
        check_trxm(f, true, c, m, 7, zcomplex{1.0, 0.0}, 0, 0, seed++);
      }
}

// The quotient keeps its squared modulus in the extended exponent range: a diagonal of
// (3e200, 4e200) divides (5e200, 0) into (0.6, -0.8) (conjugated: (0.6, 0.8)), and one of
// 2^-1040 (subnormal) divides (2^-1000, 2^-1000) into (2^40, 2^40) exactly, through every width
// body, every left kernel and both drivers on every case. The off-diagonal elements are zero.
TEST(Ztrsm23Kernels, DiagonalsOutsideTheDoubleRangeOfTheirSquares) {
  struct Diagonal {
    zcomplex d, b, x, x_conj;  // X without and with the conjugate
    double tol;                // units of eps
  };
  const double tiny = std::ldexp(1.0, -1040), small = std::ldexp(1.0, -1000), big = std::ldexp(1.0, 40);
  const Diagonal diagonals[] = {{{3e200, 4e200}, {5e200, 0.0}, {0.6, -0.8}, {0.6, 0.8}, 4.0},
                                {{tiny, 0.0}, {small, small}, {big, big}, {big, big}, 0.0}};
  const auto expect = [](const Diagonal& g, Op op, zcomplex got) {
    const zcomplex x = op == Op::ConjTrans ? g.x_conj : g.x;
    EXPECT_LE(std::fabs(got.re - x.re), g.tol * eps * std::fabs(x.re) + 0.0) << got.re;
    EXPECT_LE(std::fabs(got.im - x.im), g.tol * eps * std::fabs(x.im) + 0.0) << got.im;
  };
  for (const Diagonal& g : diagonals) {
    const auto diagonal = [&](GuardedMatrix<zcomplex>& a) {
      for (Int j = 0; j < a.cols(); ++j)
        for (Int i = 0; i < a.rows(); ++i) a(i, j) = i == j ? g.d : zcomplex{0.0, 0.0};
    };
    for (const RightKernel& k : kRight)
      for (Int n = 1; n <= k.widths; ++n) {
        SCOPED_TRACE(std::string(k.name) + " n=" + std::to_string(n));
        GuardedMatrix<zcomplex> a(n, n, n);
        diagonal(a);
        std::vector<zcomplex> b(static_cast<std::size_t>(3 * n), g.b);
        k.f(Diag::NonUnit, 3, n, {1.0, 0.0}, a.data(), n, b.data(), 3);
        for (zcomplex x : b) expect(g, k.op, x);
      }
    for (const LeftKernel& k : kLeft) {
      SCOPED_TRACE(k.name);
      GuardedMatrix<zcomplex> a(7, 7, 7);
      diagonal(a);
      std::vector<zcomplex> b(35, g.b), c(35, g.b);
      k.f2(Diag::NonUnit, 7, 5, a.data(), 7, b.data(), 7);
      k.f3(Diag::NonUnit, 7, 5, {}, a.data(), 7, c.data(), 7);
      for (std::size_t e = 0; e < b.size(); ++e) {
        expect(g, k.op, b[e]);
        expect(g, k.op, c[e]);
      }
    }
    for (const Driver& d : kDrivers)
      for (const TrxmCase& c : all_cases(true)) {
        if (c.diag == Diag::Unit) continue;
        SCOPED_TRACE(std::string(d.name) + " " + describe(c, 0, 0));
        const Int m = c.side == Side::Left ? 20 : 3, n = c.side == Side::Left ? 3 : 20;
        GuardedMatrix<zcomplex> a(20, 20, 20);
        diagonal(a);
        std::vector<zcomplex> b(static_cast<std::size_t>(m * n), g.b);
        d.f(c.side, c.uplo, c.trans, c.diag, m, n, {1.0, 0.0}, a.data(), 20, b.data(), m);
        for (zcomplex x : b) expect(g, c.trans, x);
      }
  }
}

// The general paths (the first width without a body) multiply by a reciprocal formed in the
// extended range and rounded to double: (3e200, 4e200) still gives (0.6, -0.8) within a few
// units. The reciprocals of 2^-1040 and -2^-1040 i would round to (inf, 0) and (0, inf): those
// diagonals divide instead, and (2^-1000, 2^-1000) becomes (1, 1), (-1, 1) (conjugated: (1, -1))
// times 2^40 exactly in every column.
TEST(Ztrsm23Kernels, GeneralPathsMultiplyByAFiniteRoundedReciprocal) {
  const double tiny = std::ldexp(1.0, -1040), small = std::ldexp(1.0, -1000), big = std::ldexp(1.0, 40);
  struct Diagonal {
    const char* name;
    zcomplex d, b, x, x_conj;
    double tol;  // units of eps
  };
  const Diagonal diagonals[] = {
      {"3e200 + 4e200 i", {3e200, 4e200}, {5e200, 0.0}, {0.6, -0.8}, {0.6, 0.8}, 4.0},
      {"2^-1040", {tiny, 0.0}, {small, small}, {big, big}, {big, big}, 0.0},
      {"-2^-1040 i", {0.0, -tiny}, {small, small}, {-big, big}, {big, -big}, 0.0}};
  for (const RightKernel& k : kRight)
    for (const Diagonal& g : diagonals) {
      const Int n = k.widths + 1;
      SCOPED_TRACE(std::string(k.name) + " diagonal " + g.name);
      GuardedMatrix<zcomplex> a(n, n, n);
      for (Int j = 0; j < n; ++j)
        for (Int i = 0; i < n; ++i) a(i, j) = i != j ? zcomplex{0.0, 0.0} : g.d;
      GuardedMatrix<zcomplex> b(3, n, 3);
      for (Int j = 0; j < n; ++j)
        for (Int i = 0; i < 3; ++i) b(i, j) = g.b;
      k.f(Diag::NonUnit, 3, n, {1.0, 0.0}, a.data(), n, b.data(), 3);
      const zcomplex x = k.op == Op::ConjTrans ? g.x_conj : g.x;
      for (Int j = 0; j < n; ++j)
        for (Int i = 0; i < 3; ++i) {
          const zcomplex got = b(i, j);
          EXPECT_LE(std::fabs(got.re - x.re), g.tol * eps * std::fabs(x.re)) << j << ": " << got.re;
          EXPECT_LE(std::fabs(got.im - x.im), g.tol * eps * std::fabs(x.im)) << j << ": " << got.im;
        }
    }
}

// The lower no-transpose general path (n > 8) with no rows walks its columns without reading A
// below the diagonal, so with a unit diagonal nothing of A or B is read: both may lie on an
// unreadable page.
TEST(Ztrsm23Kernels, LowerNoTransposeGeneralPathWithoutRowsReadsNothingOffTheDiagonal) {
  GuardedBuffer block(sizeof(zcomplex), 8);
  zcomplex* unreadable = static_cast<zcomplex*>(block.data()) + 1;
  for (ztrxm_kernel_fn* f : {qel_blas_sse42_ztrsm_kernel_rln, qel_blas_ssse3_ztrsm_kernel_rln})
    for (Int n : {9, 12})
      for (Int m : {0, -3}) f(Diag::Unit, m, n, {0.5, 0.25}, unreadable, n, unreadable, 1);
}

// A zero on a non-unit diagonal is not detected: its element and every one solved after it in the
// same row (right) or column (left) become NaN in both parts; those solved before keep their
// values. Width bodies (n = 6) and left kernels (m = 6).
TEST(Ztrsm23Kernels, ZeroDiagonalGivesNaNFromItsPlaceInTheOrderOn) {
  const Int k = 6, z = 2;
  for (const RightKernel& r : kRight) {
    SCOPED_TRACE(r.name);
    Triangle a(k, r.uplo, Diag::NonUnit, 3);
    a(z, z) = {0.0, 0.0};
    GuardedMatrix<zcomplex> b(3, k, 3);
    b.fill_random(4);
    r.f(Diag::NonUnit, 3, k, {0.5, 0.5}, a.data(), a.ld(), b.data(), 3);
    const bool forward = (r.uplo == Uplo::Upper) == (r.op == Op::NoTrans);
    for (Int j = 0; j < k; ++j)
      for (Int i = 0; i < 3; ++i)
        ASSERT_EQ(std::isnan(b(i, j).re) && std::isnan(b(i, j).im), forward ? j >= z : j <= z)
            << i << " " << j;
  }
  for (const LeftKernel& l : kLeft) {
    SCOPED_TRACE(l.name);
    Triangle a(k, l.uplo, Diag::NonUnit, 5);
    a(z, z) = {0.0, 0.0};
    GuardedMatrix<zcomplex> b(k, 5, k);
    b.fill_random(6);
    l.f2(Diag::NonUnit, k, 5, a.data(), a.ld(), b.data(), k);
    const bool forward = (l.uplo == Uplo::Upper) != (l.op == Op::NoTrans);
    for (Int j = 0; j < 5; ++j)
      for (Int i = 0; i < k; ++i)
        ASSERT_EQ(std::isnan(b(i, j).re) && std::isnan(b(i, j).im), forward ? i >= z : i <= z)
            << i << " " << j;
  }
}

// alpha = (1, 0) and (1, -0) are one and are not multiplied in: an infinite element keeps its
// zero imaginary part where only alpha would touch it (a unit diagonal's own column), through both
// drivers on every side and the general paths of the kernels, except that of the lower
// no-transpose kernels, which multiplies by any alpha and so turns (inf, 0) into (inf, NaN). A
// NaN part makes alpha neither 0 nor 1: every element becomes NaN.
TEST(Ztrsm23Drivers, AlphaOneIsNotMultipliedInAndNaNReachesEveryElement) {
  const zcomplex inf{INFINITY, 0.0};
  for (zcomplex one : {zcomplex{1.0, 0.0}, zcomplex{1.0, -0.0}}) {
    for (const Driver& d : kDrivers)
      for (Side s : {Side::Left, Side::Right}) {
        const zcomplex a[1] = {nan_z()};
        zcomplex b[1] = {inf};
        d.f(s, Uplo::Upper, Op::NoTrans, Diag::Unit, 1, 1, one, a, 1, b, 1);
        EXPECT_TRUE(same_bits(b[0], inf)) << d.name;
      }
    for (const RightKernel& k : kRight) {
      const Int n = 9;
      Triangle a(n, k.uplo, Diag::Unit, 11);
      GuardedMatrix<zcomplex> b(2, n, 2);
      b.fill_random(12);
      const Int first = (k.uplo == Uplo::Upper) == (k.op == Op::NoTrans) ? 0 : n - 1;
      b(0, first) = inf;
      k.f(Diag::Unit, 2, n, one, a.data(), a.ld(), b.data(), 2);
      if (k.uplo == Uplo::Lower && k.op == Op::NoTrans) {
        EXPECT_EQ(b(0, first).re, INFINITY) << k.name;
        EXPECT_TRUE(std::isnan(b(0, first).im)) << k.name;
      } else {
        EXPECT_TRUE(same_bits(b(0, first), inf)) << k.name;
      }
    }
  }
  for (const Driver& d : kDrivers)
    for (const TrxmCase& c : all_cases(true))
      for (zcomplex alpha : {zcomplex{quiet_nan(), 0.0}, zcomplex{1.0, quiet_nan()}}) {
        const Int m = c.side == Side::Left ? 12 : 5, n = c.side == Side::Left ? 5 : 12;
        const Int k = c.side == Side::Left ? m : n;
        Triangle a(k, c.uplo, c.diag, 13);
        GuardedMatrix<zcomplex> b(m, n, m);
        b.fill_random(14);
        d.f(c.side, c.uplo, c.trans, c.diag, m, n, alpha, a.data(), a.ld(), b.data(), m);
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < m; ++i)
            ASSERT_TRUE(std::isnan(b(i, j).re) && std::isnan(b(i, j).im))
                << d.name << " " << describe(c, m, n);
      }
}

// Without the type 2 packing area (the heap refuses at once) the type 1 driver solves the
// unchanged B; with it but nothing more, the packed multiply adds every product by its small
// path; type 3 takes no block of its own. Every case still passes the oracle.
TEST(Ztrsm23Drivers, ResultsHoldWhenTheHeapRefuses) {
  std::uint64_t seed = 2000;
  for (long grants : {0L, 1L})
    for (const Driver& d : kDrivers)
      for (const TrxmCase& c : all_cases(true)) {
        SCOPED_TRACE(std::string(d.name) + " grants=" + std::to_string(grants));
        const Int m = c.side == Side::Left ? 70 : 13, n = c.side == Side::Left ? 13 : 140;
        const HeapFailure refuse(grants);
        check_trxm(d.f, true, c, m, n, zcomplex{0.5, 0.25}, 1, 8, seed++);
      }
}

}  // namespace
}  // namespace qel::test
