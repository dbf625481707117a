// The two per-block steps of the packed solves: the blocked step, which unpacks one row block of
// the packed triangle at a time into a work array and solves with level-3 calls, and the
// level-1 step on the packed triangle itself, which needs no work array.
#pragma once

#include <algorithm>

#include "core/view.h"
#include "lapack/linear/blas3_calls.h"
#include "lapack/linear/packed.h"

namespace qel::packed {

/// op(A)*X = B for the jb columns of B (ldb) with A packed in `uplo`; row blocks of height nb,
/// each unpacked into w (n*nb elements). op is NoTrans or the caller's transposing option.
template <Scalar T>
void block_solve(Uplo uplo, Op op, Diag diag, Int n, Int nb, const T* ap, Int jb, T* b_, Int ldb, T* w_) {
  const MatrixView<T> b{b_, ldb};
  // Forward sweep (upper transposed, lower not): row blocks from the top.
  const bool forward = (uplo == Uplo::Upper) == (op != Op::NoTrans);
  if (forward) {
    for (Int i = 1; i <= n; i += nb) {
      const Int ib = std::min(nb, n - i + 1), rest = n - i - ib + 1;
      if (uplo == Uplo::Upper) {
        const MatrixView<T> w{w_, ib};
        unpack_block<T>(uplo, ap, n, i, i, ib, n - i + 1, w_, ib);
        lin::trsm(Side::Left, Uplo::Upper, op, diag, ib, jb, lin::one<T>, w_, ib, b.at(i, 1), ldb);
        lin::gemm(op, Op::NoTrans, rest, jb, ib, lin::from_real<T>(-1.0), w.at(1, ib + 1), ib, b.at(i, 1),
                  ldb, lin::one<T>, b.at(i + ib, 1), ldb);
      } else {
        const MatrixView<T> w{w_, n};
        unpack_block<T>(uplo, ap, n, i, i, n - i + 1, ib, w_, n);
        lin::trsm(Side::Left, Uplo::Lower, Op::NoTrans, diag, ib, jb, lin::one<T>, w_, n, b.at(i, 1), ldb);
        lin::gemm(Op::NoTrans, Op::NoTrans, rest, jb, ib, lin::from_real<T>(-1.0), w.at(ib + 1, 1), n,
                  b.at(i, 1), ldb, lin::one<T>, b.at(i + ib, 1), ldb);
      }
    }
    return;
  }
  for (Int i = n; i >= 1; i -= nb) {
    const Int ib = std::min(nb, i), i0 = i - ib + 1;
    if (uplo == Uplo::Upper) {
      const MatrixView<T> w{w_, n};
      unpack_block<T>(uplo, ap, n, 1, i0, i, ib, w_, n);
      lin::trsm(Side::Left, Uplo::Upper, Op::NoTrans, diag, ib, jb, lin::one<T>, w.at(i0, 1), n, b.at(i0, 1),
                ldb);
      lin::gemm(Op::NoTrans, Op::NoTrans, i - ib, jb, ib, lin::from_real<T>(-1.0), w_, n, b.at(i0, 1), ldb,
                lin::one<T>, b.at(1, 1), ldb);
    } else {
      const MatrixView<T> w{w_, ib};
      unpack_block<T>(uplo, ap, n, i0, 1, ib, i, w_, ib);
      lin::trsm(Side::Left, Uplo::Lower, op, diag, ib, jb, lin::one<T>, w.at(1, i0), ib, b.at(i0, 1), ldb);
      lin::gemm(op, Op::NoTrans, i - ib, jb, ib, lin::from_real<T>(-1.0), w_, ib, b.at(i0, 1), ldb,
                lin::one<T>, b.at(1, 1), ldb);
    }
  }
}

/// x / d; a plain division for real data.
inline double divide(double x, double d) { return x / d; }
/// (x*conj(d)) * (1/(re(d)^2 + im(d)^2)) with the squares, the reciprocal and the products in
/// extended precision, rounded at the end; x / conj(d) is divide(x, conj(d)).
inline zcomplex divide(zcomplex x, zcomplex d) {
  const long double dr = d.re, di = d.im, xr = x.re, xi = x.im;
  const long double t = 1.0L / (dr * dr + di * di);
  return {static_cast<double>((xr * dr + xi * di) * t), static_cast<double>((xi * dr - xr * di) * t)};
}

/// The two stages of A*X = B with the packed Cholesky factor, for w columns of B, straight on the
/// packed factor: dot products for the transposed stages, vector updates for the others, the
/// loop over the factor's columns outside the one over B's.
template <Scalar T>
void level1_solve(Uplo uplo, Int n, const T* ap, Int w, T* b_, Int ldb) {
  const MatrixView<T> b{b_, ldb};
  const auto up = [&](Int j) { return ap + j * (j - 1) / 2; };                            // U(1, j)
  const auto diag_low = [&](Int j) { return ap + (j - 1) + (j - 1) * (2 * n - j) / 2; };  // L(j, j)
  if (uplo == Uplo::Upper) {
    for (Int j = 1; j <= n; ++j) {
      const T d = up(j)[j - 1];
      for (Int c = 1; c <= w; ++c)
        b(j, c) = divide(b(j, c) - lin::dotc(j - 1, up(j), 1, b.at(1, c), 1), conj(d));
    }
    for (Int j = n; j >= 1; --j) {
      const T d = up(j)[j - 1];
      for (Int c = 1; c <= w; ++c) {
        if (b(j, c) == T{}) continue;  // an exact zero contributes nothing; a NaN goes on
        b(j, c) = divide(b(j, c), d);
        lin::axpy(j - 1, -b(j, c), up(j), 1, b.at(1, c), 1);
      }
    }
    return;
  }
  for (Int j = 1; j <= n; ++j) {
    const T d = *diag_low(j);
    for (Int c = 1; c <= w; ++c) {
      if (b(j, c) == T{}) continue;
      b(j, c) = divide(b(j, c), d);
      lin::axpy(n - j, -b(j, c), diag_low(j) + 1, 1, b.at(j + 1, c), 1);
    }
  }
  for (Int j = n; j >= 1; --j) {
    const T d = *diag_low(j);
    for (Int c = 1; c <= w; ++c)
      b(j, c) = divide(b(j, c) - lin::dotc(n - j, diag_low(j) + 1, 1, b.at(j + 1, c), 1), conj(d));
  }
}

}  // namespace qel::packed
