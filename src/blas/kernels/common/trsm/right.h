// The right-side diagonal-block solve kernel of CPU types 0 and 1: X*op(A) = B on one block.
//
// Column by column, in the loop orders of the classic right-side solve: each step either scales
// one column of B by a reciprocal of the diagonal (one division per column; a diagonal whose
// reciprocal overflows divides each element instead) or subtracts a multiple of one column from
// another. No coefficient is tested for zero. The two CPU types differ only in how a scalar
// reaches both lanes (`Lanes`).
#pragma once

#include "blas/kernels/common/trsm/diagonal.h"
#include "blas/kernels/common/trxm/columns.h"
#include "core/types.h"

namespace qel::trsm {

template <class Lanes>
void right_kernel(Uplo uplo, Op transa, Diag diag, Int m, Int n, const double* a, Int lda, double* b,
                  Int ldb) {
  if (n <= 0) return;
  const bool unit = diag == Diag::Unit;
  const auto A = [&](Int r, Int c) { return a[r + c * lda]; };
  const auto col = [&](Int j) { return b + j * ldb; };
  const auto scale = [&](Int j) {
    if (unit) return;
    if (reciprocal_overflows(A(j, j))) {
      column_divide(m, A(j, j), col(j));
    } else {
      trxm::column_scale<Lanes>(m, 1.0 / A(j, j), col(j));
    }
  };
  const auto update = [&](Int j, double t, Int k) { trxm::column_axpy<Lanes, true>(m, t, col(k), col(j)); };
  if (transa == Op::NoTrans) {
    if (uplo == Uplo::Upper) {
      for (Int j = 0; j < n; ++j) {
        for (Int k = 0; k < j; ++k) update(j, A(k, j), k);
        scale(j);
      }
    } else {
      for (Int j = n - 1; j >= 0; --j) {
        for (Int k = j + 1; k < n; ++k) update(j, A(k, j), k);
        scale(j);
      }
    }
  } else if (uplo == Uplo::Upper) {
    for (Int k = n - 1; k >= 0; --k) {
      scale(k);
      for (Int j = 0; j < k; ++j) update(j, A(j, k), k);
    }
  } else {
    for (Int k = 0; k < n; ++k) {
      scale(k);
      for (Int j = k + 1; j < n; ++j) update(j, A(j, k), k);
    }
  }
}

}  // namespace qel::trsm
