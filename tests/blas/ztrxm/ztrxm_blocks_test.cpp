// The block walks of the complex triangular multiply and solve of CPU types 0 and 1, recorded
// call by call: the slabs and blocks of the multiply's two levels, the solve's blocks of 32 and
// the shapes of CPU type 1's left cases, none of which a residual shows.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "blas/kernels/common/ztrmm/sweep.h"
#include "blas/kernels/common/ztrsm/drivers.h"
#include "support/call_log.h"

namespace qel::test {
namespace {

struct Case {
  Side side;
  Uplo uplo;
  Op transa;
};

/// "LUN", "RLC", ...: side, uplo and transa by their letters.
Case by_letters(std::string_view s) {
  return {s[0] == 'L' ? Side::Left : Side::Right, s[1] == 'U' ? Uplo::Upper : Uplo::Lower,
          s[2] == 'N'   ? Op::NoTrans
          : s[2] == 'C' ? Op::ConjTrans
                        : Op::Trans};
}

/// Runs `body(a, lda, b, ldb)` on a triangle and an m x n B of zeros, with the log over them.
template <class F>
std::vector<std::string> logged(Side side, Int m, Int n, F&& body) {
  const Int order = side == Side::Left ? m : n;
  std::vector<zcomplex> a(static_cast<std::size_t>(order * order)), b(static_cast<std::size_t>(m * n));
  start_call_log({{'A', a.data(), a.size(), order}, {'B', b.data(), b.size(), m}});
  body(a.data(), order, b.data(), m);
  return call_log;
}

// ---- The multiply: the driver's level ("d": the blocked diagonal routine) and the blocked
// diagonal routine's level ("k": a diagonal-block kernel).

struct LoggedKernels {
  static void kernel_fn(Int m, Int n, zcomplex, const zcomplex*, Int, zcomplex* b, Int ldb, bool, bool) {
    log_call_step("k", m, n, b, ldb);
  }
  using Kernel = decltype(kernel_fn);
  static Kernel* kernel(Side, Op) { return kernel_fn; }
};
using MultiplyLevels = ztrmm::Levels<logged_zgemm, LoggedKernels>;

/// The driver's level alone, its diagonal blocks recorded where it hands them on.
struct DriverLevel : MultiplyLevels {
  static constexpr int kLastLevel = 0;
  static void leaf(Side, Uplo, Op, Diag, Int mb, Int nb, zcomplex, const zcomplex*, Int, zcomplex* b,
                   Int ldb) {
    log_call_step("d", mb, nb, b, ldb);
  }
};

std::vector<std::string> multiply(int level, std::string_view letters, Int m, Int n) {
  const Case c = by_letters(letters);
  return logged(c.side, m, n, [&](const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
    const zcomplex alpha{1.0, 0.0};
    if (level == 0) {
      trmm::multiply_entry<DriverLevel>(0, c.side, c.uplo, c.transa, Diag::NonUnit, m, n, alpha, a, lda, b,
                                        ldb);
    } else {
      trmm::multiply_entry<MultiplyLevels>(1, c.side, c.uplo, c.transa, Diag::NonUnit, m, n, alpha, a, lda, b,
                                           ldb);
    }
  });
}

struct LevelRow {
  const char* letters;
  Int w, nb;  // slab of the free dimension, block of the triangle
  bool forward;
};

/// The first diagonal block of each case on a triangle of order `tri` and a free dimension of
/// `free`, both larger than any block: NB x W (or W x NB) at the triangle's near or far end.
void expect_first_blocks(int level, const std::vector<LevelRow>& rows, Int tri, Int free) {
  for (const LevelRow& r : rows) {
    const bool left = r.letters[0] == 'L';
    const Int at = r.forward ? 0 : tri - r.nb;
    const std::string size = left ? std::to_string(r.nb) + "x" + std::to_string(r.w)
                                  : std::to_string(r.w) + "x" + std::to_string(r.nb);
    const std::string first = std::string{level == 0 ? "d " : "k "} + size + " B" +
                              (left ? std::to_string(at) + ",0" : "0," + std::to_string(at));
    const std::vector<std::string> log = multiply(level, r.letters, left ? tri : free, left ? free : tri);
    ASSERT_FALSE(log.empty()) << r.letters;
    EXPECT_EQ(log.front(), first) << "level " << level << ", case " << r.letters;
  }
}

// The two tables of W x NB and block order, one row per (side, uplo, transa).
TEST(TriangularMultiplyBlocks, EachCaseTakesItsSlabAndBlock) {
  expect_first_blocks(0,
                      {{"LUN", 512, 128, true},
                       {"LLN", 512, 128, false},
                       {"LUC", 1024, 128, false},
                       {"LLC", 1024, 128, true},
                       {"LUT", 1024, 128, false},
                       {"LLT", 512, 128, true},
                       {"RUN", 1024, 128, false},
                       {"RLN", 1024, 128, true},
                       {"RUC", 1024, 64, true},
                       {"RLC", 1024, 128, false},
                       {"RUT", 1024, 64, true},
                       {"RLT", 1024, 128, false}},
                      129, 1025);
  expect_first_blocks(1,
                      {{"LUN", 256, 32, true},
                       {"LLN", 256, 32, false},
                       {"LUC", 512, 32, false},
                       {"LLC", 1024, 32, true},
                       {"LUT", 256, 64, false},
                       {"LLT", 256, 32, true},
                       {"RUN", 256, 32, false},
                       {"RLN", 256, 32, true},
                       {"RUC", 512, 32, true},
                       {"RLC", 256, 32, false},
                       {"RUT", 512, 32, true},
                       {"RLT", 256, 32, false}},
                      65, 1025);
}

// The driver: L L N with m = 300 runs rows 173-300, 45-172, 1-44, the last block without a
// multiply; L U N cuts n = 1100 into 512, 512 and 76 columns, L U C into 1024 and 76; R U C
// with n = 130 runs columns 1-64, 65-128, 129-130.
TEST(TriangularMultiplyBlocks, DriverWalksTheWorkedExamples) {
  EXPECT_EQ(multiply(0, "LLN", 300, 2),
            (std::vector<std::string>{"d 128x2 B172,0", "NN 128x2x172 A172,0 B0,0 B172,0", "d 128x2 B44,0",
                                      "NN 128x2x44 A44,0 B0,0 B44,0", "d 44x2 B0,0"}));
  EXPECT_EQ(multiply(0, "LUN", 2, 1100),
            (std::vector<std::string>{"d 2x512 B0,0", "d 2x512 B0,512", "d 2x76 B0,1024"}));
  EXPECT_EQ(multiply(0, "LUC", 2, 1100), (std::vector<std::string>{"d 2x1024 B0,0", "d 2x76 B0,1024"}));
  EXPECT_EQ(multiply(0, "RUC", 2, 130),
            (std::vector<std::string>{"d 2x64 B0,0", "NC 2x64x66 B0,64 A0,64 B0,0", "d 2x64 B0,64",
                                      "NC 2x64x2 B0,128 A64,128 B0,64", "d 2x2 B0,128"}));
}

// The blocked diagonal routine: 128 rows of L U N as four blocks of 32 from the top; L U T as
// rows 65-128, then 1-64; a slab of 1024 columns stays whole in L L C and is halved in L U C;
// R U N on 1024 x 100 runs row slabs of 256, each over columns 69-100, 37-68, 5-36, 1-4.
TEST(TriangularMultiplyBlocks, DiagonalRoutineWalksTheWorkedExamples) {
  EXPECT_EQ(multiply(1, "LUN", 128, 2),
            (std::vector<std::string>{"k 32x2 B0,0", "NN 32x2x96 A0,32 B32,0 B0,0", "k 32x2 B32,0",
                                      "NN 32x2x64 A32,64 B64,0 B32,0", "k 32x2 B64,0",
                                      "NN 32x2x32 A64,96 B96,0 B64,0", "k 32x2 B96,0"}));
  EXPECT_EQ(multiply(1, "LUT", 128, 2),
            (std::vector<std::string>{"k 64x2 B64,0", "TN 64x2x64 A0,64 B0,0 B64,0", "k 64x2 B0,0"}));
  EXPECT_EQ(multiply(1, "LLC", 2, 1024), (std::vector<std::string>{"k 2x1024 B0,0"}));
  EXPECT_EQ(multiply(1, "LUC", 2, 1024), (std::vector<std::string>{"k 2x512 B0,0", "k 2x512 B0,512"}));
  std::vector<std::string> run;
  for (Int r = 0; r < 1024; r += 256) {
    const std::string row = std::to_string(r);
    for (Int c : {68, 36, 4}) {
      const std::string col = std::to_string(c);
      run.push_back("k 256x32 B" + row + "," + col);
      run.push_back("NN 256x32x" + col + " B" + row + ",0 A0," + col + " B" + row + "," + col);
    }
    run.push_back("k 256x4 B" + row + ",0");
  }
  EXPECT_EQ(multiply(1, "RUN", 1024, 100), run);
}

// ---- The solve: the blocked substitution of CPU type 0 and of CPU type 1's right side ("s": a
// diagonal-block solver, "a": alpha on a solved block), and CPU type 1's left case drivers
// ("k": a kernel of at most 16 rows).

struct LoggedSolvers {
  static void solve(trsm::SweepCase, Side, Uplo, Op, Diag, Int mb, Int nb, const zcomplex*, Int, zcomplex* b,
                    Int ldb) {
    log_call_step("s", mb, nb, b, ldb);
  }
};
struct LoggedSweep : ztrsm::BlockSweep<logged_zgemm, LoggedSolvers, trxm::ScalarZ> {
  void finish(Side side, Int rows, Int cols, zcomplex* b, Int ldb) const {
    log_call_step("a", rows, cols, b, ldb);
    BlockSweep::finish(side, rows, cols, b, ldb);
  }
};

std::vector<std::string> substitute(std::string_view letters, Int m, Int n) {
  const Case c = by_letters(letters);
  return logged(c.side, m, n, [&](const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
    trsm::solve_level(LoggedSweep{{zcomplex{1.0, 0.0}}}, 0, c.side, c.uplo, c.transa, Diag::NonUnit, m, n, a,
                      lda, b, ldb);
  });
}

// L U N with m = 33 solves rows 2-33, then row 1; m = 32 is one block; R L N with n = 70 runs
// columns 39-70, 7-38, 1-6; L L C with m = 40 rows 9-40, then 1-8. The free dimension is never
// cut, and alpha reaches each block after its update.
TEST(TriangularSolveBlocks, SubstitutionWalksBlocksOf32) {
  EXPECT_EQ(substitute("LUN", 33, 1100),
            (std::vector<std::string>{"s 32x1100 B1,0", "NN 1x1100x32 A0,1 B1,0 B0,0", "a 32x1100 B1,0",
                                      "s 1x1100 B0,0", "a 1x1100 B0,0"}));
  EXPECT_EQ(substitute("LUN", 32, 2), (std::vector<std::string>{"s 32x2 B0,0", "a 32x2 B0,0"}));
  EXPECT_EQ(substitute("RLN", 1100, 70),
            (std::vector<std::string>{"s 1100x32 B0,38", "NN 1100x38x32 B0,38 A38,0 B0,0", "a 1100x32 B0,38",
                                      "s 1100x32 B0,6", "NN 1100x6x32 B0,6 A6,0 B0,0", "a 1100x32 B0,6",
                                      "s 1100x6 B0,0", "a 1100x6 B0,0"}));
  EXPECT_EQ(substitute("LLC", 40, 2), (std::vector<std::string>{"s 32x2 B8,0", "CN 8x2x32 A8,0 B8,0 B0,0",
                                                                "a 32x2 B8,0", "s 8x2 B0,0", "a 8x2 B0,0"}));
}

struct LoggedLeft {
  static constexpr auto& gemm = logged_zgemm;
  static trsm::LeftShape shape(trsm::LeftCase lc) { return ztrsm::sse3_left_shape(lc); }
  static void kernel(trsm::LeftCase, Op, Diag, Int rows, Int cols, const zcomplex*, Int, zcomplex* b,
                     Int ldb) {
    log_call_step("k", rows, cols, b, ldb);
  }
};

std::vector<std::string> left_case(std::string_view letters, Int m, Int n) {
  const Case c = by_letters(letters);
  const trsm::LeftCase lc = c.transa == Op::NoTrans
                                ? (c.uplo == Uplo::Upper ? trsm::LeftCase::UN : trsm::LeftCase::LN)
                                : (c.uplo == Uplo::Upper ? trsm::LeftCase::UT : trsm::LeftCase::LT);
  return logged(Side::Left, m, n, [&](const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
    trsm::left_steps(LoggedLeft{}, lc, c.transa, Diag::NonUnit, m, n, a, lda, b, ldb);
  });
}

// The six left cases on 65 x 513: the first kernel and the update after it show the walk, the
// row block (32 or 64, from the update's rows), the step of 16 and the column chunk (512 or all).
TEST(TriangularSolveBlocks, TypeOneLeftCasesHaveTheirShapes) {
  const struct {
    const char* letters;
    std::vector<std::string> first;
  } rows[] = {
      {"LUN", {"k 16x512 B49,0", "NN 16x512x16 A33,49 B49,0 B33,0"}},
      {"LLN", {"k 16x512 B0,0", "NN 16x512x16 A16,0 B0,0 B16,0"}},
      {"LUT", {"k 16x513 B0,0", "TN 48x513x16 A0,16 B0,0 B16,0"}},
      {"LUC", {"k 16x513 B0,0", "CN 48x513x16 A0,16 B0,0 B16,0"}},
      {"LLT", {"k 16x513 B49,0", "TN 48x513x16 A49,1 B49,0 B1,0"}},
      {"LLC", {"k 16x513 B49,0", "CN 48x513x16 A49,1 B49,0 B1,0"}},
  };
  for (const auto& r : rows) {
    const std::vector<std::string> log = left_case(r.letters, 65, 513);
    ASSERT_GE(log.size(), 2u) << r.letters;
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 2), r.first) << r.letters;
  }
}

// lun with m = 40: rows 25-40 by the kernel, their update of rows 9-24, rows 9-24, then the
// block's update of rows 1-8 and rows 1-8; lut with m = 100 peels 1-64 in four steps and 65-100
// as 16 + 16 + 4; lun cuts n = 1100 into 512, 512 and 76 columns.
TEST(TriangularSolveBlocks, TypeOneLeftCasesWalkTheWorkedExamples) {
  EXPECT_EQ(left_case("LUN", 40, 2),
            (std::vector<std::string>{"k 16x2 B24,0", "NN 16x2x16 A8,24 B24,0 B8,0", "k 16x2 B8,0",
                                      "NN 8x2x32 A0,8 B8,0 B0,0", "k 8x2 B0,0"}));
  EXPECT_EQ(left_case("LUT", 100, 3),
            (std::vector<std::string>{
                "k 16x3 B0,0", "TN 48x3x16 A0,16 B0,0 B16,0", "k 16x3 B16,0", "TN 32x3x16 A16,32 B16,0 B32,0",
                "k 16x3 B32,0", "TN 16x3x16 A32,48 B32,0 B48,0", "k 16x3 B48,0",
                "TN 36x3x64 A0,64 B0,0 B64,0", "k 16x3 B64,0", "TN 20x3x16 A64,80 B64,0 B80,0",
                "k 16x3 B80,0", "TN 4x3x16 A80,96 B80,0 B96,0", "k 4x3 B96,0"}));
  EXPECT_EQ(left_case("LUN", 2, 1100),
            (std::vector<std::string>{"k 2x512 B0,0", "k 2x512 B0,512", "k 2x76 B0,1024"}));
}

}  // namespace
}  // namespace qel::test
