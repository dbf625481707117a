// Option letters compare without case, and the machine parameters are the IEEE double constants.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "lapack/base/machine.h"

namespace qel {
namespace {

TEST(Lsame, FoldsOnlyTheLettersAToZ) {
  struct Case {
    unsigned char a, b;
    bool same;
  };
  // Upper and lower case differ only in bit 0x20. The pairs 0x7B/0x5B and 0x40/0x60 also differ in
  // just that bit but are not letters, so blindly masking it would call them equal. The bytes from
  // 0xC1 upwards check that letters beyond ASCII are not folded and that the sign of char does no
  // harm.
  const Case cases[] = {
      {'a', 'A', true},   {'A', 'a', true},    {'u', 'U', true},    {'U', 'U', true},    {'7', '7', true},
      {'N', 'T', false},  {'n', 'T', false},   {0x7B, 0x5B, false}, {0x40, 0x60, false}, {0xE1, 0xC1, false},
      {0xE1, 0xE1, true}, {0xFA, 0xDA, false}, {0, 0, true},        {'z', 'Z', true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qel_serv_lsame(static_cast<char>(c.a), static_cast<char>(c.b)), c.same)
        << std::hex << int{c.a} << ' ' << int{c.b};
}

TEST(Dlamch, KeysByFirstLetterInEitherCase) {
  struct Case {
    const char* key;
    double value;
  };
  // Epsilon is the rounding unit 2^-53 and precision is epsilon times the base, 2^-52. Keys that
  // name no parameter give 0.
  const Case cases[] = {
      {"e", std::ldexp(1.0, -53)},
      {"Epsilon", std::ldexp(1.0, -53)},
      {"Safe minimum", DBL_MIN},
      {"SAFE MINIMUM", DBL_MIN},
      {"Precision", std::ldexp(1.0, -52)},
      {"base", 2.0},
      {"N", 53.0},
      {"r", 1.0},
      {"M", -1021.0},
      {"u", std::ldexp(1.0, -1022)},
      {"L", 1024.0},
      {"Overflow", DBL_MAX},
      {"Tolerance", 98.70149282610821},
      {"f", std::ldexp(1.0, -484)},
      {"X", std::ldexp(1.0, 484)},
      {"a", std::ldexp(1.0, -340)},
      {"I", std::ldexp(1.0, 340)},
      {"Zero", 0.0},
      {"1", 0.0},
      {"", 0.0},
  };
  for (const Case& c : cases) {
    // Only the first character is passed on, so the rest of each key merely documents the case.
    const double v = qel_lapack_dlamch(c.key[0]);
    // Comparing bytes also requires the zero results to be +0.0.
    EXPECT_EQ(std::memcmp(&v, &c.value, sizeof v), 0) << c.key << ": " << v;
  }
  // The QR tolerance multiplier is eps^(-1/8): with eps = 2^-53 that is 2^6.625.
  EXPECT_EQ(qel_lapack_dlamch('T'), std::pow(qel_lapack_dlamch('E'), -1.0 / 8));
  // The scaling thresholds come in reciprocal pairs, such as 2^-484 and 2^484. Powers of two
  // multiply exactly, so the product is 1 without a tolerance.
  EXPECT_EQ(qel_lapack_dlamch('F') * qel_lapack_dlamch('X'), 1.0);
  EXPECT_EQ(qel_lapack_dlamch('A') * qel_lapack_dlamch('I'), 1.0);
}

// Both arguments are updated in place, so they are set again before the second call. The two pairs
// share the same small value, 2^-1022, and differ in large.
TEST(Dlabad, LeavesIeeeRangeUnchanged) {
  double small = std::ldexp(1.0, -1022), large = std::ldexp(1.0, 1022);
  qel_lapack_dlabad(small, large);
  EXPECT_EQ(small, std::ldexp(1.0, -1022));
  EXPECT_EQ(large, std::ldexp(1.0, 1022));
  small = DBL_MIN;
  large = DBL_MAX;
  qel_lapack_dlabad(small, large);
  EXPECT_EQ(small, DBL_MIN);
  EXPECT_EQ(large, DBL_MAX);
}

}  // namespace
}  // namespace qel
