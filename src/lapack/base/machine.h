// Option letters and machine parameters: the leaf routines under every LAPACK routine.
//
// `qel_serv_lsame` compares two option letters without regard to case, `qel_lapack_dlamch`
// answers the double-precision machine parameters by key letter, `qel_lapack_dlabad` adjusts an
// underflow/overflow pair. None keeps state; all can be called from any thread.
#pragma once

namespace qel {

/// True when `ca` and `cb` are the same letter in either case, or the same byte. Only the
/// letters a to z are folded; every other byte, those above 0x7F included, compares exactly.
constexpr bool qel_serv_lsame(char ca, char cb) {
  const auto a = static_cast<unsigned char>(ca), b = static_cast<unsigned char>(cb);
  if (a == b) return true;
  const auto fold = [](unsigned char c) {
    return (c >= 0x61 && c <= 0x7A) ? static_cast<unsigned char>(c - 32) : c;
  };
  return fold(a) == fold(b);
}

/// The machine parameter that key letter `cmach` names (either case), or 0.0 for another byte:
/// E eps 2^-53, S safe minimum 2^-1022, B base 2, P eps*base, N 53 digits, R 1 (rounding),
/// M -1021 minimum exponent, U underflow 2^-1022, L 1024 largest exponent, O the largest double,
/// T 2^6.625 (QR tolerance multiplier), F 2^-484 and X 2^484 (rotation rescaling bounds), A 2^-340
/// and I 2^340 (secular-equation rescaling bounds).
double qel_lapack_dlamch(char cmach);

/// Takes the square roots of `small` and `large` when log10(large) exceeds 2000; with IEEE
/// doubles it never changes anything.
void qel_lapack_dlabad(double& small, double& large);

}  // namespace qel
