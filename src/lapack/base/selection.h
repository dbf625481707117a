// Counts over a selection of eigenvalues, as the Schur reordering and the eigenvector routines of
// a Schur form or of a pencil read it: an entry is selected when bit 0 of its flag is set. The
// eigenvector routines ask how many columns their howmny takes.
#pragma once

#include "core/types.h"
#include "core/view.h"
#include "lapack/base/arguments.h"

namespace qel {

/// The number of selected entries of select(1..n).
inline Int selected_count(const Int* select, Int n) {
  Int m = 0;
  for (Int k = 0; k < n; ++k) m += select[k] & 1;
  return m;
}

/// The order of the subspace that select picks in the quasi-triangular T of order n: a 2 x 2
/// block counts two when either of its flags is set.
inline Int selected_order(const Int* select, Int n, MatrixView<const double> T) {
  Int m = 0;
  for (Int k = 1; k <= n; ++k) {
    if (k < n && T(k + 1, k) != 0.0) {
      if ((select[k - 1] & 1) || (select[k] & 1)) m += 2;
      ++k;
    } else if (select[k - 1] & 1) {
      ++m;
    }
  }
  return m;
}

/// The eigenvector columns that howmny asks for: one for each selected entry, or all n.
inline Int wanted_columns(EigenvectorSet howmny, const Int* select, Int n) {
  return howmny == EigenvectorSet::Selected ? selected_count(select, n) : n;
}
/// The same over the quasi-triangular T, a 2 x 2 block counting two.
inline Int wanted_columns(EigenvectorSet howmny, const Int* select, Int n, MatrixView<const double> T) {
  return howmny == EigenvectorSet::Selected ? selected_order(select, n, T) : n;
}

}  // namespace qel
