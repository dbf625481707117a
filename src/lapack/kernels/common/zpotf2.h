// The unblocked complex Cholesky kernels of every CPU type, A = U^H*U or L*L^H, written once over
// the CPU type's own level-1 and level-2 kernels.
//
// The standard form (types 0 and 1) is the real one with the row or column conjugated in place
// around the matrix-vector product. Types 2 and 3 merge the pivot update into the product for the
// upper triangle and are right-looking (a Hermitian rank-1 update per column) for the lower one,
// and run inline loops below order 40. Only real parts of the diagonal are read; every diagonal
// entry finished or failed gets a zero imaginary part. Every form stops on not (ajj > 0).
#pragma once

#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/zlevel2.h"
#include "core/types.h"
#include "core/view.h"
#include "lapack/kernels/common/potf2.h"

namespace qel::potf2 {

inline constexpr zcomplex z_minus_one{-1.0, -0.0}, z_one{1.0, 0.0};

/// Conjugates n entries at stride inc in place.
inline void conjugate(Int n, zcomplex* x, Int inc) {
  for (Int i = 0; i < n; ++i) x[i * inc].im = -x[i * inc].im;
}

template <zdot_fn* Dotc, zgemv_fn* Gemv, zdscal_fn* Scal>
void zstandard(bool upper, Int n, zcomplex* ap, Int lda, Int& info) {
  const MatrixView<zcomplex> a{ap, lda};
  for (Int j = 1; j <= n; ++j) {
    // The finished part of column j (upper) or row j (lower).
    zcomplex* v = upper ? a.at(1, j) : a.at(j, 1);
    const Int inc = upper ? 1 : lda;
    zcomplex d;
    Dotc(&d, j - 1, v, inc, v, inc);
    double ajj = a(j, j).re - d.re;
    if (fails(ajj)) {
      a(j, j) = {ajj, 0.0};
      info = j;
      return;
    }
    ajj = std::sqrt(ajj);
    a(j, j) = {ajj, 0.0};
    if (j == n) continue;
    conjugate(j - 1, v, inc);
    if (upper) {
      Gemv(Op::Trans, j - 1, n - j, z_minus_one, a.at(1, j + 1), lda, v, 1, z_one, a.at(j, j + 1), lda);
    } else {
      Gemv(Op::NoTrans, n - j, j - 1, z_minus_one, a.at(j + 1, 1), lda, v, lda, z_one, a.at(j + 1, j), 1);
    }
    conjugate(j - 1, v, inc);
    Scal(n - j, 1.0 / ajj, upper ? a.at(j, j + 1) : a.at(j + 1, j), upper ? lda : 1);
  }
}

/// Upper, merged row update; inline below order 40.
template <zdot_fn* Dotc, zgemv_fn* Gemv>
void zmerged_upper(Int n, zcomplex* ap, Int lda, Int& info) {
  const MatrixView<zcomplex> a{ap, lda};
  const bool calls = n >= 40;
  for (Int j = 1; j <= n; ++j) {
    if (calls) {
      if (j >= 2) {
        conjugate(j - 1, a.at(1, j), 1);
        zcomplex d;
        Dotc(&d, j - 1, a.at(1, j), 1, a.at(1, j), 1);
        a(j, j) -= d;
        Gemv(Op::Trans, j - 1, n - j, z_minus_one, a.at(1, j + 1), lda, a.at(1, j), 1, z_one, a.at(j, j + 1),
             lda);
        conjugate(j - 1, a.at(1, j), 1);
      }
    } else {
      for (Int k = j; k <= n; ++k) {
        zcomplex s{};
        for (Int i = 1; i < j; ++i) s += conj(a(i, j)) * a(i, k);
        a(j, k) -= s;
      }
    }
    const double ajj = a(j, j).re;
    if (fails(ajj)) {
      a(j, j) = {ajj, 0.0};
      info = j;
      return;
    }
    const double r = std::sqrt(ajj);
    a(j, j) = {r, 0.0};
    const double s = 1.0 / r;
    for (Int k = j + 1; k <= n; ++k) a(j, k) = a(j, k) * s;
  }
}

/// Lower: right-looking from order 40 on, inline left-looking below.
template <zdscal_fn* Scal, zher_fn* Her>
void zright_lower(Int n, zcomplex* ap, Int lda, Int& info) {
  const MatrixView<zcomplex> a{ap, lda};
  if (n >= 40) {
    double ajj = a(1, 1).re;
    for (Int j = 1; j <= n; ++j) {
      if (fails(ajj)) {
        a(j, j) = {ajj, 0.0};
        info = j;
        return;
      }
      const double r = std::sqrt(ajj);
      a(j, j) = {r, 0.0};
      if (j < n) {
        Scal(n - j, 1.0 / r, a.at(j + 1, j), 1);
        Her(Uplo::Lower, n - j, -1.0, a.at(j + 1, j), 1, a.at(j + 1, j + 1), lda);
        ajj = a(j + 1, j + 1).re;
      }
    }
    return;
  }
  for (Int j = 1; j <= n; ++j) {
    for (Int i = j; i <= n; ++i) {
      zcomplex s{};
      for (Int k = 1; k < j; ++k) s += a(i, k) * conj(a(j, k));
      a(i, j) -= s;
    }
    const double ajj = a(j, j).re;
    if (fails(ajj)) {
      a(j, j) = {ajj, 0.0};
      info = j;
      return;
    }
    const double r = std::sqrt(ajj);
    a(j, j) = {r, 0.0};
    const double s = 1.0 / r;
    for (Int i = j + 1; i <= n; ++i) a(i, j) = a(i, j) * s;
  }
}

}  // namespace qel::potf2
