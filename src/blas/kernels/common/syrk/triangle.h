// The beta step of the symmetric updates on one triangle of C: zeros stored without reading C
// for beta = 0, else every element multiplied, column by column with the column passes of the
// triangular routines. The strict other triangle is never touched.
#pragma once

#include "blas/kernels/common/trxm/columns.h"
#include "core/types.h"

namespace qel::syrk {

/// C := beta*C on the `uplo` triangle of the n x n matrix C (beta = 1 leaves it).
template <class Lanes>
void scale_triangle(Uplo uplo, Int n, double beta, double* c, Int ldc) {
  if (beta == 1.0) return;
  for (Int j = 0; j < n; ++j) {
    const Int first = uplo == Uplo::Upper ? 0 : j, len = uplo == Uplo::Upper ? j + 1 : n - j;
    double* col = c + first + j * ldc;
    if (beta == 0.0) {
      trxm::column_zero(len, col);
    } else {
      trxm::column_scale<Lanes>(len, beta, col);
    }
  }
}

}  // namespace qel::syrk
