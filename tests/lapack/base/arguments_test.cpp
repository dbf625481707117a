// The shared option letters parse in either case into the enums of core, and the shape check of a
// general matrix reports its first bad argument.
#include <gtest/gtest.h>

#include <string>

#include "lapack/base/arguments.h"

namespace qel {
namespace {

// Feeds small tables of inputs to the option-letter readers and the matrix shape check. Each
// return value is compared with the table, and for an accepted letter so is the enum written
// through the reference argument; what a refused letter leaves there is not compared. The
// transpose readers run for both double and zcomplex, since the element type decides what 'C'
// means. The shape check must also agree in its info code and its printed message.
TEST(OptionLetters, TransByElementType) {
  struct Case {
    char letter;
    bool ok;
    Op real_op, complex_op;
  };
  const Case cases[] = {
      {'N', true, Op::NoTrans, Op::NoTrans},
      {'n', true, Op::NoTrans, Op::NoTrans},
      {'T', true, Op::Trans, Op::Trans},
      {'t', true, Op::Trans, Op::Trans},
      {'C', true, Op::Trans, Op::ConjTrans},
      {'c', true, Op::Trans, Op::ConjTrans},
      {'X', false, {}, {}},
      {' ', false, {}, {}},
  };
  for (const Case& c : cases) {
    Op op = Op::NoTrans;
    EXPECT_EQ(read_trans<double>(c.letter, op), c.ok) << c.letter;
    if (c.ok) {
      EXPECT_EQ(op, c.real_op) << c.letter;
    }
    // The op from the real call is passed on without a reset, so for 'C' it holds Trans and the
    // complex reader must replace it with ConjTrans.
    EXPECT_EQ(read_trans<zcomplex>(c.letter, op), c.ok) << c.letter;
    if (c.ok) {
      EXPECT_EQ(op, c.complex_op) << c.letter;
    }
  }
}

TEST(OptionLetters, TypedTransRefusesTheOtherTypesLetter) {
  struct Case {
    char letter;
    bool real_ok, complex_ok;
    Op real_op, complex_op;
  };
  // Unlike read_trans, this reader takes 'T' for double only and 'C' for zcomplex only. An empty
  // {} marks a refused letter and is never compared.
  const Case cases[] = {
      {'N', true, true, Op::NoTrans, Op::NoTrans},
      {'n', true, true, Op::NoTrans, Op::NoTrans},
      {'T', true, false, Op::Trans, {}},
      {'t', true, false, Op::Trans, {}},
      {'C', false, true, {}, Op::ConjTrans},
      {'c', false, true, {}, Op::ConjTrans},
      {'X', false, false, {}, {}},
  };
  for (const Case& c : cases) {
    Op op = Op::NoTrans;
    EXPECT_EQ(read_typed_trans<double>(c.letter, op), c.real_ok) << c.letter;
    if (c.real_ok) {
      EXPECT_EQ(op, c.real_op) << c.letter;
    }
    EXPECT_EQ(read_typed_trans<zcomplex>(c.letter, op), c.complex_ok) << c.letter;
    if (c.complex_ok) {
      EXPECT_EQ(op, c.complex_op) << c.letter;
    }
  }
}

TEST(OptionLetters, UploSideAndDiag) {
  // A letter counts only within its own option: 'L' is Lower here and Left for a side, but is
  // refused as a diagonal.
  for (const char letter : {'U', 'u', 'L', 'l', 'N', 'X'}) {
    Uplo uplo = Uplo::Upper;
    const bool upper = letter == 'U' || letter == 'u', lower = letter == 'L' || letter == 'l';
    EXPECT_EQ(read_uplo(letter, uplo), upper || lower) << letter;
    if (upper || lower) {
      EXPECT_EQ(uplo, upper ? Uplo::Upper : Uplo::Lower) << letter;
    }
  }
  for (const char letter : {'L', 'l', 'R', 'r', 'U', 'X'}) {
    Side side = Side::Left;
    const bool left = letter == 'L' || letter == 'l', right = letter == 'R' || letter == 'r';
    EXPECT_EQ(read_side(letter, side), left || right) << letter;
    if (left || right) {
      EXPECT_EQ(side, left ? Side::Left : Side::Right) << letter;
    }
  }
  for (const char letter : {'N', 'n', 'U', 'u', 'L', 'X'}) {
    Diag diag = Diag::NonUnit;
    const bool non_unit = letter == 'N' || letter == 'n', unit = letter == 'U' || letter == 'u';
    EXPECT_EQ(read_diag(letter, diag), non_unit || unit) << letter;
    if (non_unit || unit) {
      EXPECT_EQ(diag, non_unit ? Diag::NonUnit : Diag::Unit) << letter;
    }
  }
}

TEST(ShapeCheck, ReportsTheFirstBadArgument) {
  struct Case {
    Int m, n, lda, info;
  };
  // Arguments are judged in the order m, n, lda, so {-1, -1, 0} gives -1 although all three are
  // bad. The bound on lda is max(1, m) whatever n is: {0, 0, 0} gives -4, while {1, 5, 1} passes.
  const Case cases[] = {
      {3, 2, 3, 0}, {0, 0, 1, 0}, {-1, -1, 0, -1}, {0, -1, 0, -2}, {3, 2, 2, -4}, {0, 0, 0, -4}, {1, 5, 1, 0},
  };
  for (const Case& c : cases) {
    Int info = 7;
    testing::internal::CaptureStdout();
    const bool ok = shape_args_ok("DGEQR2", c.m, c.n, c.lda, info);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, c.info) << c.m << ' ' << c.n << ' ' << c.lda;
    EXPECT_EQ(ok, c.info == 0);
    EXPECT_EQ(shape_error(c.m, c.n, c.lda), c.info);
    if (c.info == 0) {
      EXPECT_TRUE(out.empty()) << out;
    } else {
      EXPECT_NE(out.find("Parameter " + std::to_string(-c.info) + " was incorrect on entry to DGEQR2"),
                std::string::npos)
          << out;
    }
  }
}

}  // namespace
}  // namespace qel
