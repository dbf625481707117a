// Scaling a matrix, or the stored part of a triangular, Hessenberg or band matrix, by cto/cfrom
// without forming a factor that overflows or underflows, and the choice of a safe norm to scale to.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace qel {

/// How the matrix to scale is stored, which decides the positions of each column that are
/// multiplied (rows counted from 1 in column j).
enum class MatrixKind : std::uint8_t {
  General,     ///< the full m x n matrix: rows 1..m
  Lower,       ///< lower triangular: rows j..m
  Upper,       ///< upper triangular: rows 1..min(j, m)
  Hessenberg,  ///< upper Hessenberg: rows 1..min(j + 1, m)
  LowerBand,   ///< symmetric band, lower half, kl subdiagonals in rows 1..kl + 1
  UpperBand,   ///< symmetric band, upper half, ku superdiagonals in rows 1..ku + 1
  Band,        ///< general band as band LU stores it, in rows kl + 1..2*kl + ku + 1
};

/// Multiplies the part of a that `kind` selects by cto/cfrom, in passes of safe factors.
/// info = -k for a bad argument k (2, 3, 4, 6, 7, 9; reported), and a untouched.
template <Scalar T>
void lascl(MatrixKind kind, Int kl, Int ku, double cfrom, double cto, Int m, Int n, T* a, Int lda, Int& info);
/// The same with the kind given by its letter: "G", "L", "U", "H", "B", "Q", "Z" in the order of
/// `MatrixKind`, any case; another letter is argument 1 in error.
template <Scalar T>
void lascl(char type, Int kl, Int ku, double cfrom, double cto, Int m, Int n, T* a, Int lda, Int& info);
template <Scalar T>
using lascl_fn = void(char, Int, Int, double, double, Int, Int, T*, Int, Int&);
inline constexpr lascl_fn<double>& qel_lapack_dlascl = lascl<double>;
inline constexpr lascl_fn<zcomplex>& qel_lapack_zlascl = lascl<zcomplex>;

/// The norm to scale a matrix to, whose largest entry is nrm, so that it lies in [smlnum, bignum]:
/// smlnum for a nonzero nrm below it, bignum above it; false when no scaling is needed.
inline bool safe_scale(double nrm, double smlnum, double bignum, double& to) {
  if (nrm > 0.0 && nrm < smlnum) {
    to = smlnum;
    return true;
  }
  if (nrm > bignum) {
    to = bignum;
    return true;
  }
  return false;
}

}  // namespace qel
