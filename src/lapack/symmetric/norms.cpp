// Norms of symmetric, Hermitian and symmetric tridiagonal matrices.
#include "lapack/symmetric/norms.h"

#include <cmath>

#include "core/view.h"
#include "lapack/base/norms.h"

namespace qel {

namespace {

double abs_of(double v) { return std::fabs(v); }
double abs_of(zcomplex v) { return modulus(v); }

/// |a(j,j)|: a Hermitian diagonal by its real part alone.
template <Scalar T>
double abs_diag(T v) {
  return std::fabs(real(v));
}

}  // namespace

// The early return on n <= 0 leaves a and work untouched. Only the uplo triangle is read, so each
// off-diagonal element has to count for its mirror image too; a norm other than Max, One or Inf
// falls through to the Frobenius sum.
template <Scalar T>
double lansy(Norm norm, Uplo uplo, Int n, const T* a, Int lda, double* work) {
  if (n <= 0) return 0.0;
  const MatrixView<const T> A{a, lda};
  double value = 0.0;
  const bool up = uplo == Uplo::Upper;
  if (norm == Norm::Max) {
    for (Int j = 1; j <= n; ++j) {
      if (!up) value = nan_max(value, abs_diag(A(j, j)));
      // The off-diagonal rows of column j: for n = 3 and j = 2 the upper triangle gives row 1, the
      // lower row 3.
      const Int i0 = up ? 1 : j + 1, i1 = up ? j - 1 : n;
      for (Int i = i0; i <= i1; ++i) value = nan_max(value, abs_of(A(i, j)));
      if (up) value = nan_max(value, abs_diag(A(j, j)));
    }
  } else if (norm == Norm::One || norm == Norm::Inf) {
    if (up) {
      for (Int j = 1; j <= n; ++j) {
        double sum = 0.0;
        for (Int i = 1; i < j; ++i) {
          const double t = abs_of(A(i, j));
          sum += t;
          work[i - 1] += t;
        }
        // Assigned, not added: columns before j touch only work entries of smaller index, so work
        // needs no clearing. Later columns add the rest of row j, hence the separate pass for the
        // maximum.
        work[j - 1] = sum + abs_diag(A(j, j));
      }
      for (Int i = 1; i <= n; ++i) value = nan_max(value, work[i - 1]);
    } else {
      // Here columns add to entries that are read later, so work must start at zero. When column j
      // is reached its row part is complete and its sum is final.
      for (Int i = 1; i <= n; ++i) work[i - 1] = 0.0;
      for (Int j = 1; j <= n; ++j) {
        double sum = work[j - 1] + abs_diag(A(j, j));
        for (Int i = j + 1; i <= n; ++i) {
          const double t = abs_of(A(i, j));
          sum += t;
          work[i - 1] += t;
        }
        value = nan_max(value, sum);
      }
    }
  } else {
    double scale = 0.0, sumsq = 1.0;
    if (up) {
      for (Int j = 2; j <= n; ++j) lassq<T>(j - 1, A.at(1, j), 1, scale, sumsq);
    } else {
      for (Int j = 1; j < n; ++j) lassq<T>(n - j, A.at(j + 1, j), 1, scale, sumsq);
    }
    // The sum so far stands for one triangle, so it is doubled before the diagonal enters. For
    // diagonal 3, 3 and off-diagonal 4: scale 4, sumsq 1, doubled to 2, then 3.125, giving
    // sqrt(50).
    sumsq = 2.0 * sumsq;
    if constexpr (is_complex<T>) {
      for (Int i = 1; i <= n; ++i) {
        const double r = A(i, i).re;
        // False for zero and for NaN, so both are skipped; a zero with scale still 0 would divide
        // 0 by 0.
        if (!(r < 0.0 || r > 0.0)) continue;
        const double t = std::fabs(r);
        if (scale < t) {
          const double q = scale / t;
          sumsq = 1.0 + sumsq * (q * q);
          scale = t;
        } else {
          const double q = t / scale;
          sumsq = sumsq + q * q;
        }
      }
    } else {
      lassq<double>(n, a, lda + 1, scale, sumsq);
    }
    value = scale * std::sqrt(sumsq);
  }
  return value;
}

template double lansy<double>(Norm, Uplo, Int, const double*, Int, double*);
template double lansy<zcomplex>(Norm, Uplo, Int, const zcomplex*, Int, double*);

double qel_lapack_dlanst(Norm norm, Int n, const double* d, const double* e) {
  if (n < 1) return 0.0;
  double value = 0.0;
  if (norm == Norm::Max) {
    value = std::fabs(d[n - 1]);
    for (Int i = 0; i < n - 1; ++i) {
      value = nan_max(value, std::fabs(d[i]));
      value = nan_max(value, std::fabs(e[i]));
    }
  } else if (norm == Norm::One || norm == Norm::Inf) {
    if (n == 1) return std::fabs(d[0]);
    // The first and last rows have one off-diagonal neighbour, the rows in the loop two. A matrix
    // of order 1 has no e at all and must return before this.
    value = nan_max(std::fabs(d[0]) + std::fabs(e[0]), std::fabs(e[n - 2]) + std::fabs(d[n - 1]));
    for (Int i = 1; i < n - 1; ++i)
      value = nan_max(value, std::fabs(d[i]) + std::fabs(e[i]) + std::fabs(e[i - 1]));
  } else {
    double scale = 0.0, sumsq = 1.0;
    if (n > 1) {
      lassq<double>(n - 1, e, 1, scale, sumsq);
      sumsq = 2.0 * sumsq;
    }
    lassq<double>(n, d, 1, scale, sumsq);
    value = scale * std::sqrt(sumsq);
  }
  return value;
}

}  // namespace qel
