// Hessenberg norms. Every running maximum takes the candidate unless the value is strictly
// larger, so a NaN entry is carried to the result unless a later candidate replaces it.
#include "lapack/nonsymmetric/hessenberg_norm.h"

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/norms.h"

namespace qel {

namespace {

double keep_larger(double value, double x) { return value > x ? value : x; }

}  // namespace

template <Scalar T>
double lanhs(Norm norm, Int n, const T* a, Int lda, double* work) {
  if (n <= 0) return 0.0;
  const MatrixView<const T> A{a, lda};
  double value = 0.0;
  if (norm == Norm::Max) {
    for (Int j = 1; j <= n; ++j) {
      for (Int i = 1; i <= std::min(n, j + 1); ++i) value = keep_larger(value, magnitude(A(i, j)));
    }
  } else if (norm == Norm::One) {
    for (Int j = 1; j <= n; ++j) {
      double s = 0.0;
      for (Int i = 1; i <= std::min(n, j + 1); ++i) s += magnitude(A(i, j));
      value = keep_larger(value, s);
    }
  } else if (norm == Norm::Inf) {
    std::fill(work, work + n, 0.0);
    for (Int j = 1; j <= n; ++j) {
      for (Int i = 1; i <= std::min(n, j + 1); ++i) work[i - 1] += magnitude(A(i, j));
    }
    for (Int i = 1; i <= n; ++i) value = keep_larger(value, work[i - 1]);
  } else {
    double scale = 0.0, sumsq = 1.0;
    for (Int j = 1; j <= n; ++j) lassq<T>(std::min(n, j + 1), A.at(1, j), 1, scale, sumsq);
    value = scale * std::sqrt(sumsq);
  }
  return value;
}

template double lanhs<double>(Norm, Int, const double*, Int, double*);
template double lanhs<zcomplex>(Norm, Int, const zcomplex*, Int, double*);

}  // namespace qel
