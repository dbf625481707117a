// Machine parameters of IEEE double arithmetic, as fixed constants: nothing is measured.
#include "lapack/base/machine.h"

#include <cfloat>
#include <cmath>

namespace qel {
namespace {

// The constants and powers below are written for this format, so another double format has to stop
// the build instead of giving wrong parameters.
static_assert(DBL_MANT_DIG == 53 && DBL_MAX_EXP == 1024 && DBL_MIN_EXP == -1021, "IEEE doubles expected");

// Each step doubles or halves, which is exact in binary while the result stays a normal number.
// The exponents used here, from -484 to 484, are well inside that range.
constexpr double pow2(int e) {
  double v = 1.0;
  for (; e > 0; --e) v *= 2.0;
  for (; e < 0; ++e) v /= 2.0;
  return v;
}

// Half the distance from 1.0 to the next double, so it is half of DBL_EPSILON; key P doubles it
// and returns 2^-52.
constexpr double eps = pow2(-53);
// 2^6.625 = 2^6 * 2^(5/8), the double nearest to eps^(-1/8).
constexpr double tolerance = 98.70149282610821;

}  // namespace

double qel_lapack_dlamch(char cmach) {
  switch (cmach) {
    case 'E':
    case 'e':
      return eps;
    case 'S':
    case 's':
    case 'U':
    case 'u':
      return DBL_MIN;
    case 'B':
    case 'b':
      return 2.0;
    case 'P':
    case 'p':
      return eps * 2.0;
    case 'N':
    case 'n':
      return 53.0;
    case 'R':
    case 'r':
      return 1.0;
    case 'M':
    case 'm':
      return -1021.0;
    case 'L':
    case 'l':
      return 1024.0;
    case 'O':
    case 'o':
      return DBL_MAX;
    case 'T':
    case 't':
      return tolerance;
    case 'F':
    case 'f':
      return pow2(-484);
    case 'X':
    case 'x':
      return pow2(484);
    case 'A':
    case 'a':
      return pow2(-340);
    case 'I':
    case 'i':
      return pow2(340);
    default:
      return 0.0;
  }
}

void qel_lapack_dlabad(double& small, double& large) {
  if (std::log10(large) > 2000.0) {
    small = std::sqrt(small);
    large = std::sqrt(large);
  }
}

}  // namespace qel
