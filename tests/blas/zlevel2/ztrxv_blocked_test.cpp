// The blocked ztrmv and ztrsv: which diagonal blocks they hand to their kernels, in which order,
// where in A and x, with which solver, for both signs of the increment; the zgemv panels between
// them show in the results, which must still be right.
#include <gtest/gtest.h>

#include <vector>

#include "blas/dispatch/zlevel2.h"
#include "blas/kernels/common/zlevel2/ztrxv_blocked.h"
#include "support/guarded.h"
#include "ztrxv_fixture.h"

namespace qel::test {
namespace {

struct Call {
  int role;      // solver role (0 unn ... 11 lcu), -1 for the multiply kernel
  Int nb;        // order of the block
  Int a_offset;  // elements from A(0,0)
  Int x_offset;  // elements from the caller's x
  bool operator==(const Call&) const = default;
};

struct Recorder {
  const zcomplex* a = nullptr;
  const zcomplex* x = nullptr;
  std::vector<Call> calls;
};
Recorder rec;

void record_trmv(Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  rec.calls.push_back({-1, n, a - rec.a, x - rec.x});
  qel_blas_ztrmv_diag_def(uplo, trans, diag, n, a, lda, x, incx);
}

ztrsv_diag_fn* const kDef[12] = {
    &qel_blas_ztrsv_diag_unn_def, &qel_blas_ztrsv_diag_unu_def, &qel_blas_ztrsv_diag_lnn_def,
    &qel_blas_ztrsv_diag_lnu_def, &qel_blas_ztrsv_diag_utn_def, &qel_blas_ztrsv_diag_utu_def,
    &qel_blas_ztrsv_diag_ltn_def, &qel_blas_ztrsv_diag_ltu_def, &qel_blas_ztrsv_diag_ucn_def,
    &qel_blas_ztrsv_diag_ucu_def, &qel_blas_ztrsv_diag_lcn_def, &qel_blas_ztrsv_diag_lcu_def};
template <int Role>
void record_solver(Int n, const zcomplex* a, Int lda, zcomplex* x, Int incx) {
  rec.calls.push_back({Role, n, a - rec.a, x - rec.x});
  kDef[Role](n, a, lda, x, incx);
}
const zl2::TrsvSolvers kRecording{&record_solver<0>, &record_solver<1>,  &record_solver<2>,
                                  &record_solver<3>, &record_solver<4>,  &record_solver<5>,
                                  &record_solver<6>, &record_solver<7>,  &record_solver<8>,
                                  &record_solver<9>, &record_solver<10>, &record_solver<11>};

struct Expect {
  Uplo uplo;
  Op op;
  Diag diag;
  Int n, incx;
  std::vector<Call> calls;  // a_offset in units of (i + j*ld) with ld = n + 1, given as (row, col)
};

/// Runs the blocked routine with recording kernels, checks the calls and the result.
void check(bool solve, const Expect& e, const std::vector<std::pair<Int, Int>>& at) {
  const Int ld = e.n + 1;
  Triangle t(e.n, ld, e.uplo, e.diag, static_cast<std::uint64_t>(e.n));
  GuardedVector<zcomplex> x(e.n, e.incx);
  x.fill_random(3);
  const std::vector<zcomplex> in = values(x);
  rec = Recorder{t.a.data(), x.data(), {}};
  if (solve) {
    zl2::ztrsv_blocked(kRecording, e.uplo, e.op, e.diag, e.n, t.a.data(), ld, x.data(), e.incx);
  } else {
    zl2::ztrmv_blocked(&record_trmv, e.uplo, e.op, e.diag, e.n, t.a.data(), ld, x.data(), e.incx);
  }
  std::vector<Call> want = e.calls;
  ASSERT_EQ(want.size(), at.size());
  for (std::size_t k = 0; k < want.size(); ++k) want[k].a_offset = at[k].first + at[k].second * ld;
  ASSERT_EQ(rec.calls.size(), want.size()) << "n " << e.n;
  for (std::size_t k = 0; k < want.size(); ++k)
    EXPECT_TRUE(rec.calls[k] == want[k])
        << "n " << e.n << " call " << k << ": role " << rec.calls[k].role << " nb " << rec.calls[k].nb
        << " a " << rec.calls[k].a_offset << " x " << rec.calls[k].x_offset;
  const std::vector<zcomplex> out = values(x);
  EXPECT_TRUE(solve ? t.residual_small(e.op, out, in, 8.0) : t.residual_small(e.op, in, out, 8.0))
      << "n " << e.n;
}

TEST(ZtrmvBlocked, HandsItsDiagonalBlocksToTheKernelInWalkOrder) {
  const Uplo U = Uplo::Upper, L = Uplo::Lower;
  const Diag N = Diag::NonUnit;
  // One kernel call on the whole triangle for n <= 32.
  check(false, {U, Op::Trans, N, 17, 1, {{-1, 17, 0, 0}}}, {{0, 0}});
  // n = 33 upper N: rows 1-32, then row 33 after its panel.
  check(false, {U, Op::NoTrans, N, 33, 1, {{-1, 32, 0, 0}, {-1, 1, 0, 32}}}, {{0, 0}, {32, 32}});
  // n = 33 lower N: rows 2-33 first, then row 1.
  check(false, {L, Op::NoTrans, N, 33, 1, {{-1, 32, 0, 1}, {-1, 1, 0, 0}}}, {{1, 1}, {0, 0}});
  // n = 70 upper C: [39,70], [7,38], [1,6] (1-based).
  check(false, {U, Op::ConjTrans, N, 70, 1, {{-1, 32, 0, 38}, {-1, 32, 0, 6}, {-1, 6, 0, 0}}},
        {{38, 38}, {6, 6}, {0, 0}});
  // n = 64 lower T: [1,32] then [33,64].
  check(false, {L, Op::Trans, Diag::Unit, 64, 1, {{-1, 32, 0, 0}, {-1, 32, 0, 32}}}, {{0, 0}, {32, 32}});
  // incx = -2, n = 40, upper N: x(1:32) starts 16 elements in, x(33:40) at x itself.
  check(false, {U, Op::NoTrans, N, 40, -2, {{-1, 32, 0, 16}, {-1, 8, 0, 0}}}, {{0, 0}, {32, 32}});
}

TEST(ZtrsvBlocked, HandsItsDiagonalBlocksToTheCaseSolverInSubstitutionOrder) {
  const Uplo U = Uplo::Upper, L = Uplo::Lower;
  const Diag N = Diag::NonUnit, Un = Diag::Unit;
  check(true, {L, Op::NoTrans, N, 31, 1, {{2, 31, 0, 0}}}, {{0, 0}});
  check(true, {U, Op::NoTrans, Un, 32, 1, {{1, 32, 0, 0}}}, {{0, 0}});
  check(true, {L, Op::Trans, N, 32, 1, {{6, 32, 0, 0}}}, {{0, 0}});
  // n = 33 upper N: rows 2-33, then row 1.
  check(true, {U, Op::NoTrans, N, 33, 1, {{0, 32, 0, 1}, {0, 1, 0, 0}}}, {{1, 1}, {0, 0}});
  // n = 33 lower N: rows 1-32, then row 33.
  check(true, {L, Op::NoTrans, Un, 33, 1, {{3, 32, 0, 0}, {3, 1, 0, 32}}}, {{0, 0}, {32, 32}});
  // n = 70 lower C: [39,70], [7,38], [1,6].
  check(true, {L, Op::ConjTrans, N, 70, 1, {{10, 32, 0, 38}, {10, 32, 0, 6}, {10, 6, 0, 0}}},
        {{38, 38}, {6, 6}, {0, 0}});
  // n = 70 upper T, unit: [1,32], [33,64], [65,70].
  check(true, {U, Op::Trans, Un, 70, 1, {{5, 32, 0, 0}, {5, 32, 0, 32}, {5, 6, 0, 64}}},
        {{0, 0}, {32, 32}, {64, 64}});
  // n = 40, incx = -1, lower T: the first solve gets the address of x(9), the second that of x(1).
  check(true, {L, Op::Trans, N, 40, -1, {{6, 32, 0, 31}, {6, 8, 0, 39}}}, {{8, 8}, {0, 0}});
  // n = 40, incx = -1, upper C: block solves by base address, x + 8 and then x itself.
  check(true, {U, Op::ConjTrans, Un, 40, -1, {{9, 32, 0, 8}, {9, 8, 0, 0}}}, {{0, 0}, {32, 32}});
  // n = 65, incx = -3, lower N with a unit diagonal: two full blocks and the last row.
  check(true, {L, Op::NoTrans, Un, 65, -3, {{3, 32, 0, 64 * 3}, {3, 32, 0, 32 * 3}, {3, 1, 0, 0}}},
        {{0, 0}, {32, 32}, {64, 64}});
}

}  // namespace
}  // namespace qel::test
