// The right-side diagonal-block multiply kernel of CPU types 0 and 1: B := alpha*B*op(A) on one
// block, column by column.
//
// Each step scales one column or adds a multiple f = A(k,j)*alpha of one column into another, in
// an order in which a column is read only while it still holds its value from entry. No element
// of A is tested for zero. The two CPU types differ only in how f reaches both lanes (`Lanes`).
#pragma once

#include "blas/kernels/common/trxm/columns.h"
#include "core/types.h"

namespace qel::trmm {

template <class Lanes>
void right_kernel(Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha, const double* a, Int lda,
                  double* b, Int ldb) {
  if (n < 1) return;
  const bool unit = diag == Diag::Unit;
  const auto A = [&](Int r, Int c) { return a[r + c * lda]; };
  const auto col = [&](Int j) { return b + j * ldb; };
  const auto diag_factor = [&](Int j) { return unit ? alpha : A(j, j) * alpha; };
  const auto scale = [&](Int j, double f) {
    if (m >= 1) trxm::column_scale<Lanes>(m, f, col(j));
  };
  const auto add = [&](Int j, Int k, double f) {
    if (m >= 1) trxm::column_axpy<Lanes, false>(m, f, col(k), col(j));
  };
  if (transa == Op::NoTrans) {
    if (uplo == Uplo::Upper) {
      for (Int j = n - 1; j >= 0; --j) {
        scale(j, diag_factor(j));
        for (Int k = 0; k < j; ++k) add(j, k, A(k, j) * alpha);
      }
    } else {
      for (Int j = 0; j < n; ++j) {
        scale(j, diag_factor(j));
        for (Int k = j + 1; k < n; ++k) add(j, k, A(k, j) * alpha);
      }
    }
    return;
  }
  const auto scale_unless_one = [&](Int k) {
    const double f = diag_factor(k);
    if (!(f == 1.0)) scale(k, f);
  };
  if (uplo == Uplo::Upper) {
    for (Int k = 0; k < n; ++k) {
      for (Int j = 0; j < k; ++j) add(j, k, A(j, k) * alpha);
      scale_unless_one(k);
    }
  } else {
    for (Int k = n - 1; k >= 0; --k) {
      for (Int j = k + 1; j < n; ++j) add(j, k, A(j, k) * alpha);
      scale_unless_one(k);
    }
  }
}

}  // namespace qel::trmm
