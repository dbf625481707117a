// Scaling by cto/cfrom in passes of safe factors.
#include "lapack/base/scale.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "lapack/base/machine.h"
#include "service/error.h"

namespace qel {
namespace {

/// The rows (1-based, inclusive) of column j that the storage kind selects.
struct Rows {
  // first > last stands for an empty column part, which the loop in multiply passes over.
  Int first, last;
};
// For the band kinds these are rows of the band array, not of the matrix, clipped where the band
// leaves the matrix.
Rows selected_rows(MatrixKind kind, Int kl, Int ku, Int m, Int n, Int j) {
  switch (kind) {
    case MatrixKind::General:
      return {1, m};
    case MatrixKind::Lower:
      return {j, m};
    case MatrixKind::Upper:
      return {1, std::min(j, m)};
    case MatrixKind::Hessenberg:
      return {1, std::min(j + 1, m)};
    case MatrixKind::LowerBand:
      // The diagonal is in row 1. With n = 5, kl = 2, column 4 has only one subdiagonal entry
      // left, so rows 1..2.
      return {1, std::min(kl + 1, n + 1 - j)};
    case MatrixKind::UpperBand:
      // The diagonal is in row ku + 1; with ku = 2, column 1 has nothing above it and gives rows
      // 3..3.
      return {std::max<Int>(ku + 2 - j, 1), ku + 1};
    case MatrixKind::Band:
      // The diagonal is in row kl + ku + 1, and the top kl rows are never selected. With kl = ku =
      // 1, m = 4, column 1 gives rows 3..4.
      return {std::max(kl + ku + 2 - j, kl + 1), std::min(2 * kl + ku + 1, kl + ku + 1 + m - j)};
  }
  return {1, m};
}

/// The position of the first bad argument after the kind, or 0.
template <Scalar T>
Int check(MatrixKind kind, Int kl, Int ku, double cfrom, Int m, Int n, Int lda) {
  const bool symmetric_band = kind == MatrixKind::LowerBand || kind == MatrixKind::UpperBand;
  // cfrom is the divisor, hence no zero. A NaN is refused for real data only; for complex data it
  // fails both comparisons in the scaling loop, which then ends after one NaN pass.
  if (cfrom == 0.0 || (!is_complex<T> && std::isnan(cfrom))) return 4;
  if (m < 0) return 6;
  if (n < 0 || (symmetric_band && n != m)) return 7;
  // Full storage returns here, so kl and ku are neither checked nor used for those kinds.
  if (!symmetric_band && kind != MatrixKind::Band) return lda < std::max<Int>(1, m) ? 9 : 0;
  if (kl < 0 || kl > std::max<Int>(m - 1, 0)) return 2;
  if (ku < 0 || ku > std::max<Int>(n - 1, 0) || (symmetric_band && kl != ku)) return 3;
  // lda must cover the last row that selected_rows can return for the kind.
  if ((kind == MatrixKind::LowerBand && lda < kl + 1) || (kind == MatrixKind::UpperBand && lda < ku + 1) ||
      (kind == MatrixKind::Band && lda < 2 * kl + ku + 1))
    return 9;
  return 0;
}

/// The kind that a storage letter names, any case; none for another letter.
std::optional<MatrixKind> kind_of(char type) {
  switch (upper(type)) {
    case 'G':
      return MatrixKind::General;
    case 'L':
      return MatrixKind::Lower;
    case 'U':
      return MatrixKind::Upper;
    case 'H':
      return MatrixKind::Hessenberg;
    case 'B':
      return MatrixKind::LowerBand;
    case 'Q':
      return MatrixKind::UpperBand;
    case 'Z':
      return MatrixKind::Band;
    default:
      return std::nullopt;
  }
}

template <Scalar T>
void report(Int position) {
  qel_serv_xerbla(is_complex<T> ? "ZLASCL" : "DLASCL", position);
}

template <Scalar T>
void multiply(MatrixKind kind, Int kl, Int ku, Int m, Int n, T* a, Int lda, double mul) {
  for (Int j = 1; j <= n; ++j) {
    const Rows r = selected_rows(kind, kl, ku, m, n, j);
    T* col = a + (j - 1) * lda;
    for (Int i = r.first; i <= r.last; ++i) {
      if constexpr (is_complex<T>) {
        // The complex product with (mul, 0): an infinite part turns the other into NaN.
        const zcomplex v = col[i - 1];
        // For finite parts the 0.0 products add only a signed zero; dropping them would change how
        // infinities and NaNs spread.
        col[i - 1] = zcomplex{mul * v.re - 0.0 * v.im, 0.0 * v.re + mul * v.im};
      } else {
        col[i - 1] *= mul;
      }
    }
  }
}

}  // namespace

template <Scalar T>
void lascl(MatrixKind kind, Int kl, Int ku, double cfrom, double cto, Int m, Int n, T* a, Int lda,
           Int& info) {
  // check gives a positive position; info holds its negative, and report takes the positive one
  // again.
  info = -check<T>(kind, kl, ku, cfrom, m, n, lda);
  if (info != 0) {
    report<T>(-info);
    return;
  }
  if (m == 0 || n == 0) return;
  // An infinite ratio end would never be reached by safe factors: take it in one pass.
  if (std::isinf(cfrom) || std::isinf(cto)) {
    // A finite cto over an infinite cfrom multiplies by zero; two infinite ends give a NaN factor.
    multiply(kind, kl, ku, m, n, a, lda, cto / cfrom);
    return;
  }
  // smlnum and bignum are the largest steps one pass may take. With cfrom = 1e200 and cto = 1e-200
  // the ratio 1e-400 is not representable: the first pass multiplies by smlnum, about 2.2e-308,
  // and the second by about 4.5e-93.
  const double smlnum = qel_lapack_dlamch('S'), bignum = 1.0 / smlnum;
  double cfromc = cfrom, ctoc = cto;
  bool done = false;
  while (!done) {
    const double cfrom1 = cfromc * smlnum, cto1 = ctoc / bignum;
    double mul;
    // A zero ctoc is excluded because shrinking cfromc towards it gains nothing; the last branch
    // then multiplies by 0 in a single pass.
    if (std::fabs(cfrom1) > std::fabs(ctoc) && ctoc != 0.0) {
      mul = smlnum;
      cfromc = cfrom1;
    } else if (std::fabs(cto1) > std::fabs(cfromc)) {
      mul = bignum;
      ctoc = cto1;
    } else {
      // The remaining ratio now fits in a double, so this pass is the last.
      mul = ctoc / cfromc;
      done = true;
    }
    multiply(kind, kl, ku, m, n, a, lda, mul);
  }
}

// An unknown letter is reported as argument 1 and leaves a untouched; the other checks run in the
// overload that takes the kind.
template <Scalar T>
void lascl(char type, Int kl, Int ku, double cfrom, double cto, Int m, Int n, T* a, Int lda, Int& info) {
  const std::optional<MatrixKind> kind = kind_of(type);
  if (!kind) {
    info = -1;
    report<T>(1);
    return;
  }
  lascl<T>(*kind, kl, ku, cfrom, cto, m, n, a, lda, info);
}

// The template bodies are in this source file, so these instantiations supply the definitions that
// callers link to; another element type needs its own pair here.
template void lascl<double>(MatrixKind, Int, Int, double, double, Int, Int, double*, Int, Int&);
template void lascl<zcomplex>(MatrixKind, Int, Int, double, double, Int, Int, zcomplex*, Int, Int&);
template void lascl<double>(char, Int, Int, double, double, Int, Int, double*, Int, Int&);
template void lascl<zcomplex>(char, Int, Int, double, double, Int, Int, zcomplex*, Int, Int&);

}  // namespace qel
