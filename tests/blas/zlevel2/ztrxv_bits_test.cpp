// The complex triangular kernels of every CPU type, called by name, against scalar models bit for
// bit: the 48 diagonal-block solvers, the diagonal-block multiply and ztpmv, over orders that enter
// the groups of four and their remainders, with increments of either sign; and the cases where
// the result is known exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "blas/dispatch/zlevel2.h"
#include "support/guarded.h"
#include "ztrxv_fixture.h"
#include "ztrxv_model.h"

namespace qel::test {
namespace {

bool same_bits(zcomplex a, zcomplex b) { return std::memcmp(&a, &b, sizeof a) == 0; }

constexpr const char* kTags[] = {"def", "sse3", "ssse3", "sse42"};

/// The twelve solvers of one CPU type in the order unn, unu, lnn, lnu, utn, utu, ltn, ltu, ucn,
/// ucu, lcn, lcu.
struct SolverSet {
  ztrsv_diag_fn* fn[12];
};
const SolverSet kSolvers[4] = {
    {{&qel_blas_ztrsv_diag_unn_def, &qel_blas_ztrsv_diag_unu_def, &qel_blas_ztrsv_diag_lnn_def,
      &qel_blas_ztrsv_diag_lnu_def, &qel_blas_ztrsv_diag_utn_def, &qel_blas_ztrsv_diag_utu_def,
      &qel_blas_ztrsv_diag_ltn_def, &qel_blas_ztrsv_diag_ltu_def, &qel_blas_ztrsv_diag_ucn_def,
      &qel_blas_ztrsv_diag_ucu_def, &qel_blas_ztrsv_diag_lcn_def, &qel_blas_ztrsv_diag_lcu_def}},
    {{&qel_blas_ztrsv_diag_unn_sse3, &qel_blas_ztrsv_diag_unu_sse3, &qel_blas_ztrsv_diag_lnn_sse3,
      &qel_blas_ztrsv_diag_lnu_sse3, &qel_blas_ztrsv_diag_utn_sse3, &qel_blas_ztrsv_diag_utu_sse3,
      &qel_blas_ztrsv_diag_ltn_sse3, &qel_blas_ztrsv_diag_ltu_sse3, &qel_blas_ztrsv_diag_ucn_sse3,
      &qel_blas_ztrsv_diag_ucu_sse3, &qel_blas_ztrsv_diag_lcn_sse3, &qel_blas_ztrsv_diag_lcu_sse3}},
    {{&qel_blas_ztrsv_diag_unn_ssse3, &qel_blas_ztrsv_diag_unu_ssse3, &qel_blas_ztrsv_diag_lnn_ssse3,
      &qel_blas_ztrsv_diag_lnu_ssse3, &qel_blas_ztrsv_diag_utn_ssse3, &qel_blas_ztrsv_diag_utu_ssse3,
      &qel_blas_ztrsv_diag_ltn_ssse3, &qel_blas_ztrsv_diag_ltu_ssse3, &qel_blas_ztrsv_diag_ucn_ssse3,
      &qel_blas_ztrsv_diag_ucu_ssse3, &qel_blas_ztrsv_diag_lcn_ssse3, &qel_blas_ztrsv_diag_lcu_ssse3}},
    {{&qel_blas_ztrsv_diag_unn_sse42, &qel_blas_ztrsv_diag_unu_sse42, &qel_blas_ztrsv_diag_lnn_sse42,
      &qel_blas_ztrsv_diag_lnu_sse42, &qel_blas_ztrsv_diag_utn_sse42, &qel_blas_ztrsv_diag_utu_sse42,
      &qel_blas_ztrsv_diag_ltn_sse42, &qel_blas_ztrsv_diag_ltu_sse42, &qel_blas_ztrsv_diag_ucn_sse42,
      &qel_blas_ztrsv_diag_ucu_sse42, &qel_blas_ztrsv_diag_lcn_sse42, &qel_blas_ztrsv_diag_lcu_sse42}},
};
ztrmv_fn* const kTrmvDiag[4] = {&qel_blas_ztrmv_diag_def, &qel_blas_ztrmv_diag_sse3,
                                &qel_blas_ztrmv_diag_ssse3, &qel_blas_ztrmv_diag_sse42};
ztpmv_fn* const kTpmv[4] = {&qel_blas_ztpmv_def, &qel_blas_ztpmv_sse3, &qel_blas_ztpmv_ssse3,
                            &qel_blas_ztpmv_sse42};

struct Case {
  Uplo uplo;
  Op op;
  Diag diag;
  int index;  // into SolverSet
  std::string name() const {
    return std::string(uplo == Uplo::Upper ? "u" : "l") +
           (op == Op::NoTrans ? "n"
            : op == Op::Trans ? "t"
                              : "c") +
           (diag == Diag::Unit ? "u" : "n");
  }
};
std::vector<Case> all_cases() {
  std::vector<Case> cs;
  int k = 0;
  for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
    for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
      for (Diag diag : {Diag::NonUnit, Diag::Unit}) cs.push_back({uplo, op, diag, k++});
  return cs;
}

/// A full copy of the triangle with leading dimension n, as the models read it.
std::vector<zcomplex> dense(const Triangle& t) {
  std::vector<zcomplex> a(static_cast<std::size_t>(t.n * t.n));
  for (Int j = 0; j < t.n; ++j)
    for (Int i = 0; i < t.n; ++i) a[static_cast<std::size_t>(i + j * t.n)] = t.a(i, j);
  return a;
}

/// Spreads the magnitudes of the right-hand side, so that cancellation and the choice of
/// rounded or unrounded values show in the last bits.
void spread(GuardedVector<zcomplex>& x) {
  for (Int i = 0; i < x.size(); ++i) {
    const double s = std::ldexp(1.0, static_cast<int>((i * 7) % 23) - 11);
    x[i] = {x[i].re * s, x[i].im * s};
  }
}

constexpr Int kOrders[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 33};
constexpr Int kIncrements[] = {1, -1, 3, -2};

TEST(ZtrsvDiag, EverySolverMatchesItsModelBitForBit) {
  for (int cpu = 0; cpu < 4; ++cpu)
    for (const Case& c : all_cases())
      for (Int n : kOrders)
        for (Int incx : kIncrements) {
          Triangle t(n, n + 2, c.uplo, c.diag, static_cast<std::uint64_t>(n * 5 + c.index));
          const std::vector<zcomplex> full = dense(t);
          GuardedVector<zcomplex> x(n, incx, 8);
          x.fill_random(static_cast<std::uint64_t>(n + 3));
          spread(x);
          const std::vector<zcomplex> in = values(x);
          const bool unit = c.diag == Diag::Unit;
          SolverModel m{unit ? (cpu == 0 ? ModelArith::UnitScalar : ModelArith::UnitWhole) : ModelArith::Ext,
                        c.uplo == Uplo::Upper,
                        c.op == Op::ConjTrans,
                        unit && cpu == 0,
                        n,
                        full.data()};
          const std::vector<zcomplex> want = c.op == Op::NoTrans ? m.solve_n(in) : m.solve_t(in);
          // The upper transposed solvers take the vector by its lowest address, the others by element 0.
          zcomplex* p = c.uplo == Uplo::Upper && c.op != Op::NoTrans ? x.data() : &x[0];
          kSolvers[cpu].fn[c.index](n, t.a.data(), t.a.ld(), p, incx);
          for (Int i = 0; i < n; ++i)
            ASSERT_TRUE(same_bits(x[i], want[static_cast<std::size_t>(i)]))
                << kTags[cpu] << " " << c.name() << " n " << n << " incx " << incx << " element " << i << ": "
                << x[i].re << " " << x[i].im << " want " << want[static_cast<std::size_t>(i)].re << " "
                << want[static_cast<std::size_t>(i)].im;
          ASSERT_TRUE(x.padding_intact()) << kTags[cpu] << " " << c.name() << " " << n << " " << incx;
        }
}

TEST(ZtrsvDiag, GeneralDiagonalsGiveTheSameBitsOnEveryCpuTypeAndUnitOnesOnTypesOneToThree) {
  for (const Case& c : all_cases())
    for (Int n : {7, 32, 37}) {
      Triangle t(n, n, c.uplo, c.diag, 99);
      zcomplex type0[64], type1[64];
      for (int cpu = 0; cpu < 4; ++cpu) {
        GuardedVector<zcomplex> x(n, 1);
        x.fill_random(4);
        kSolvers[cpu].fn[c.index](n, t.a.data(), t.a.ld(), x.data(), 1);
        for (Int i = 0; i < n; ++i) {
          if (cpu == 0) type0[i] = x[i];
          if (cpu == 1) type1[i] = x[i];
          const bool same = c.diag == Diag::NonUnit ? same_bits(x[i], type0[i]) : same_bits(x[i], type1[i]);
          ASSERT_TRUE(cpu == 0 || same) << kTags[cpu] << " " << c.name() << " " << n << " element " << i;
        }
      }
    }
}

TEST(ZtrsvDiag, OrdersBelowOneTouchNothing) {
  const zcomplex nan{quiet_nan(), quiet_nan()};
  const zcomplex a[4] = {nan, nan, nan, nan};
  zcomplex x[2] = {{1, 2}, {3, 4}};
  for (int cpu = 0; cpu < 4; ++cpu)
    for (int k = 0; k < 12; ++k)
      for (Int n : {0, -1}) kSolvers[cpu].fn[k](n, a, 2, x + 1, -1);
  EXPECT_TRUE(same_bits(x[0], {1, 2}) && same_bits(x[1], {3, 4}));
}

// Exact cases: the unit solvers of type 0 add one real product at a time,
// those of types 1 to 3 subtract the rounded product; type 0 conjugates by 0 - a.im.
TEST(ZtrsvDiag, UnitSolversRoundAsTheirCpuTypeDoes) {
  // UNU, n = 2: x(0) - A(0,1)*x(1) with x(1) = (1e16, 1e16), A(0,1) = (1, 1), x(0) = (1, 0).
  {
    const zcomplex a[4] = {{0, 0}, {0, 0}, {1, 1}, {0, 0}};  // A(0,1) at a[2]
    for (int cpu = 0; cpu < 4; ++cpu) {
      zcomplex x[2] = {{1, 0}, {1e16, 1e16}};
      kSolvers[cpu].fn[1](2, a, 2, x, 1);
      const zcomplex want = cpu == 0 ? zcomplex{0, -2e16} : zcomplex{1, -2e16};
      EXPECT_TRUE(same_bits(x[0], want)) << kTags[cpu] << " " << x[0].re << " " << x[0].im;
    }
  }
  // LTU with A(1,0) = (1, 1) and the same vector.
  {
    const zcomplex a[4] = {{0, 0}, {1, 1}, {0, 0}, {0, 0}};  // A(1,0) at a[1]
    for (int cpu = 0; cpu < 4; ++cpu) {
      zcomplex x[2] = {{1, 0}, {1e16, 1e16}};
      kSolvers[cpu].fn[7](2, a, 2, x, 1);
      const zcomplex want = cpu == 0 ? zcomplex{0, -2e16} : zcomplex{1, -2e16};
      EXPECT_TRUE(same_bits(x[0], want)) << kTags[cpu] << " " << x[0].re << " " << x[0].im;
    }
  }
  // UCU, n = 2: A(0,1) = (0, +0.0), x(0) = (0, 1), x(1) = (-0.0, -0.0) gives x(1).re = +0.0 on type 0.
  {
    const zcomplex a[4] = {{0, 0}, {0, 0}, {0.0, 0.0}, {0, 0}};
    for (int cpu = 0; cpu < 4; ++cpu) {
      zcomplex x[2] = {{0, 1}, {-0.0, -0.0}};
      kSolvers[cpu].fn[9](2, a, 2, x, 1);
      EXPECT_EQ(std::signbit(x[1].re), cpu != 0) << kTags[cpu];
    }
  }
  // LCU: A(1,0) = (0, +0.0), x(1) = (0, 1), x(0) = (-0.0, -0.0).
  {
    const zcomplex a[4] = {{0, 0}, {0.0, 0.0}, {0, 0}, {0, 0}};
    for (int cpu = 0; cpu < 4; ++cpu) {
      zcomplex x[2] = {{-0.0, -0.0}, {0, 1}};
      kSolvers[cpu].fn[11](2, a, 2, x, 1);
      EXPECT_EQ(std::signbit(x[0].re), cpu != 0) << kTags[cpu];
    }
  }
}

TEST(ZtrsvDiag, DiagonalsNearTheEndsOfTheRangeDivideWithoutOverflow) {
  // d = 1e200 divides 3e200 to 3 and d = 1e-200 divides 3e-200 to 3; also complex diagonals whose
  // squared modulus leaves the double range.
  struct Row {
    zcomplex d, b, q;
  };
  const Row rows[] = {{{1e200, 0}, {3e200, 0}, {3, 0}},
                      {{1e-200, 0}, {3e-200, 0}, {3, 0}},
                      {{1e200, 1e200}, {2e200, 0}, {1, -1}},
                      {{0, 1e-200}, {1e-200, 0}, {0, -1}}};
  for (int cpu = 0; cpu < 4; ++cpu)
    for (const Case& c : all_cases()) {
      if (c.diag == Diag::Unit) continue;
      for (const Row& r : rows) {
        zcomplex x[1] = {r.b};
        kSolvers[cpu].fn[c.index](1, &r.d, 1, x, 1);
        const zcomplex want = c.op == Op::ConjTrans ? conj(r.q) : r.q;
        EXPECT_NEAR(x[0].re, want.re, 4 * eps) << kTags[cpu] << " " << c.name();
        EXPECT_NEAR(x[0].im, want.im, 4 * eps) << kTags[cpu] << " " << c.name();
      }
    }
}

/// Sets the x87 precision control for a scope (2: 53-bit significands, 3: 64-bit) and puts the
/// caller's control word back at the end.
class X87Precision {
 public:
  explicit X87Precision(unsigned pc) : saved_(word()) {
    const std::uint16_t w = static_cast<std::uint16_t>((saved_ & ~0x300U) | (pc << 8));
    asm volatile("fldcw %0" : : "m"(w));
  }
  ~X87Precision() { asm volatile("fldcw %0" : : "m"(saved_)); }
  X87Precision(const X87Precision&) = delete;
  X87Precision& operator=(const X87Precision&) = delete;
  static std::uint16_t word() {
    std::uint16_t w;
    asm volatile("fnstcw %0" : "=m"(w));
    return w;
  }

 private:
  std::uint16_t saved_;
};

// The general-diagonal solvers compute under the caller's x87 precision control and leave the
// control word as they found it: at 53 bits (the default of a Windows thread) every type gives the
// model's bits under that control, and they differ from the 64-bit ones.
TEST(ZtrsvDiag, GeneralDiagonalsComputeUnderTheCallersPrecisionControl) {
  for (int cpu = 0; cpu < 4; ++cpu)
    for (const Case& c : all_cases()) {
      if (c.diag == Diag::Unit) continue;
      const Int n = 33;
      Triangle t(n, n, c.uplo, c.diag, static_cast<std::uint64_t>(40 + c.index));
      const std::vector<zcomplex> full = dense(t);
      GuardedVector<zcomplex> x(n, 1);
      x.fill_random(12);
      spread(x);
      const std::vector<zcomplex> in = values(x);
      const SolverModel m{ModelArith::Ext, c.uplo == Uplo::Upper, c.op == Op::ConjTrans, false, n,
                          full.data()};
      std::vector<zcomplex> want, wide;
      std::uint16_t after;
      {
        const X87Precision pc53(2);
        const std::uint16_t before = X87Precision::word();
        kSolvers[cpu].fn[c.index](n, t.a.data(), t.a.ld(), x.data(), 1);
        after = static_cast<std::uint16_t>(X87Precision::word() ^ before);
        want = c.op == Op::NoTrans ? m.solve_n(in) : m.solve_t(in);
      }
      wide = c.op == Op::NoTrans ? m.solve_n(in) : m.solve_t(in);
      EXPECT_EQ(after, 0) << kTags[cpu] << " " << c.name();
      bool differs = false;
      for (Int i = 0; i < n; ++i) {
        ASSERT_TRUE(same_bits(x[i], want[static_cast<std::size_t>(i)]))
            << kTags[cpu] << " " << c.name() << " element " << i;
        differs = differs || !same_bits(x[i], wide[static_cast<std::size_t>(i)]);
      }
      EXPECT_TRUE(differs) << kTags[cpu] << " " << c.name();
    }
}

TEST(ZtrsvDiag, AZeroDiagonalGivesNaNFromThereOn) {
  for (int cpu = 0; cpu < 4; ++cpu) {
    // Lower, no transpose: A(0,0) = 0, so x(0) and x(1), updated with it, are NaN.
    const zcomplex a[4] = {{0, 0}, {1, 0}, {0, 0}, {1, 0}};
    zcomplex x[2] = {{1, 0}, {1, 0}};
    kSolvers[cpu].fn[2](2, a, 2, x, 1);
    EXPECT_TRUE(std::isnan(x[0].re) && std::isnan(x[0].im) && std::isnan(x[1].re)) << kTags[cpu];
  }
}

TEST(ZtrmvDiag, EveryCaseMatchesItsModelBitForBit) {
  for (int cpu = 0; cpu < 4; ++cpu)
    for (const Case& c : all_cases())
      for (Int n : kOrders)
        for (Int incx : kIncrements) {
          Triangle t(n, n + 1, c.uplo, c.diag, static_cast<std::uint64_t>(n * 3 + c.index), 8);
          const std::vector<zcomplex> full = dense(t);
          GuardedVector<zcomplex> x(n, incx);
          x.fill_random(static_cast<std::uint64_t>(n + 9));
          spread(x);
          const TrmvModel m{{cpu == 0}, c.uplo == Uplo::Upper, c.diag == Diag::Unit, c.op, n, full.data()};
          const std::vector<zcomplex> want = c.op == Op::NoTrans ? m.mul_n(values(x)) : m.mul_t(values(x));
          kTrmvDiag[cpu](c.uplo, c.op, c.diag, n, t.a.data(), t.a.ld(), x.data(), incx);
          for (Int i = 0; i < n; ++i)
            ASSERT_TRUE(same_bits(x[i], want[static_cast<std::size_t>(i)]))
                << kTags[cpu] << " " << c.name() << " n " << n << " incx " << incx << " element " << i;
          ASSERT_TRUE(x.padding_intact());
        }
}

TEST(Ztpmv, EveryCaseMatchesItsModelBitForBit) {
  for (int cpu = 0; cpu < 4; ++cpu)
    for (const Case& c : all_cases())
      for (Int n : kOrders)
        for (Int incx : kIncrements) {
          Triangle t(n, n, c.uplo, c.diag, static_cast<std::uint64_t>(n * 13 + c.index));
          const std::vector<zcomplex> full = dense(t), ap = t.packed();
          GuardedVector<zcomplex> x(n, incx, 8);
          x.fill_random(static_cast<std::uint64_t>(n + 1));
          spread(x);
          const TpmvModel m{{cpu == 0}, c.uplo == Uplo::Upper, c.diag == Diag::Unit, incx == 1, c.op, n,
                            full.data()};
          const std::vector<zcomplex> want = c.op == Op::NoTrans ? m.mul_n(values(x)) : m.mul_t(values(x));
          kTpmv[cpu](c.uplo, c.op, c.diag, n, ap.data(), x.data(), incx);
          for (Int i = 0; i < n; ++i)
            ASSERT_TRUE(same_bits(x[i], want[static_cast<std::size_t>(i)]))
                << kTags[cpu] << " " << c.name() << " n " << n << " incx " << incx << " element " << i;
          ASSERT_TRUE(x.padding_intact());
        }
}

// ztpmv lower, n = 9, general diagonal, types 1 to 3, where the
// unit-stride and the general-stride paths associate a row's sums differently.
TEST(Ztpmv, LowerRowNineAssociatesAsItsStridePath) {
  const Int n = 9;
  Triangle t(n, n, Uplo::Lower, Diag::NonUnit, 5);
  const std::vector<zcomplex> ap = t.packed();
  GuardedVector<zcomplex> x1(n, 1), x2(n, 2);
  x1.fill_random(8);
  spread(x1);
  for (Int i = 0; i < n; ++i) x2[i] = x1[i];
  const std::vector<zcomplex> in = values(x1);
  auto c = [&](Int i, Int k) {
    return MulModel::prod(t.a(i - 1, k - 1), in[static_cast<std::size_t>(k - 1)]);
  };
  auto sum = [](std::initializer_list<zcomplex> l) {
    zcomplex s = *l.begin();
    for (auto it = l.begin() + 1; it != l.end(); ++it) s = MulModel::plus(s, *it);
    return s;
  };
  const zcomplex unit_stride =
      sum({c(9, 6), c(9, 7), c(9, 8), c(9, 9), c(9, 2), c(9, 3), c(9, 4), c(9, 5), c(9, 1)});
  const zcomplex strided = MulModel::plus(
      MulModel::plus(sum({c(9, 2), c(9, 3), c(9, 4), c(9, 5)}), sum({c(9, 6), c(9, 7), c(9, 8), c(9, 9)})),
      c(9, 1));
  for (int cpu = 1; cpu < 4; ++cpu) {
    for (Int i = 0; i < n; ++i) x1[i] = x2[i] = in[static_cast<std::size_t>(i)];
    kTpmv[cpu](Uplo::Lower, Op::NoTrans, Diag::NonUnit, n, ap.data(), x1.data(), 1);
    kTpmv[cpu](Uplo::Lower, Op::NoTrans, Diag::NonUnit, n, ap.data(), x2.data(), 2);
    EXPECT_TRUE(same_bits(x1[8], unit_stride)) << kTags[cpu];
    EXPECT_TRUE(same_bits(x2[8], strided)) << kTags[cpu];
  }
}

TEST(ZtrxvKernels, OrderOneWithAUnitDiagonalReadsNothingOfTheMatrix) {
  // The matrix pointer lies on the unreadable page behind a guarded block: any read faults.
  GuardedMatrix<zcomplex> block(1, 1, 1);
  const zcomplex* unreadable = block.data() + 1;
  for (int cpu = 0; cpu < 4; ++cpu) {
    for (const Case& c : all_cases()) {
      zcomplex x[1] = {{1.5, -2.5}};
      if (c.diag == Diag::Unit) kSolvers[cpu].fn[c.index](1, unreadable, 1, x, 1);
      if (c.diag == Diag::Unit) kTrmvDiag[cpu](c.uplo, c.op, c.diag, 1, unreadable, 1, x, -1);
      if (c.diag == Diag::Unit) kTpmv[cpu](c.uplo, c.op, c.diag, 1, unreadable, x, 1);
      EXPECT_TRUE(same_bits(x[0], {1.5, -2.5})) << kTags[cpu] << " " << c.name();
    }
  }
}

TEST(ZtrxvKernels, AUnitDiagonalIsNeverReadAndAZeroElementIsNotSkipped) {
  const double inf = std::numeric_limits<double>::infinity(), nan = quiet_nan();
  for (int cpu = 0; cpu < 4; ++cpu) {
    // Upper 2 x 2, NaN diagonal, unit: x(0) := x(0) + A(0,1)*x(1).
    const zcomplex a[4] = {{nan, nan}, {nan, nan}, {2, 0}, {nan, nan}};
    zcomplex x[2] = {{1, 0}, {3, 0}};
    kTrmvDiag[cpu](Uplo::Upper, Op::NoTrans, Diag::Unit, 2, a, 2, x, 1);
    EXPECT_TRUE(same_bits(x[0], {7, 0}) && same_bits(x[1], {3, 0})) << kTags[cpu];
    // An infinite A(0,1) meets x(1) = 0: x(0) becomes NaN.
    const zcomplex b[4] = {{1, 0}, {nan, nan}, {inf, 0}, {1, 0}};
    zcomplex y[2] = {{1, 0}, {0, 0}};
    kTrmvDiag[cpu](Uplo::Upper, Op::NoTrans, Diag::NonUnit, 2, b, 2, y, 1);
    EXPECT_TRUE(std::isnan(y[0].re)) << kTags[cpu];
    const zcomplex bp[3] = {{1, 0}, {inf, 0}, {1, 0}};  // packed upper: A(0,0), A(0,1), A(1,1)
    zcomplex z[2] = {{1, 0}, {0, 0}};
    kTpmv[cpu](Uplo::Upper, Op::NoTrans, Diag::NonUnit, 2, bp, z, 1);
    EXPECT_TRUE(std::isnan(z[0].re)) << kTags[cpu];
  }
}

}  // namespace
}  // namespace qel::test
