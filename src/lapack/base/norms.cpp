// Norms, scaled sums of squares and overflow-safe lengths.
#include "lapack/base/norms.h"

#include <cmath>

namespace qel {

// hypot avoids the overflow and underflow that squaring the parts directly could cause.
double modulus(zcomplex z) { return std::hypot(z.re, z.im); }

// Returns the root with a non-negative real part, its imaginary part taking the sign of z.im. For
// 3 - 4i, w = 2 and other = 1, giving 2 - i; for -3 - 4i the two swap places, giving 1 - 2i.
zcomplex principal_sqrt(zcomplex z) {
  // Without this exit w would be 0 and the division below would be 0 / 0.
  if (z.re == 0.0 && z.im == 0.0) return {0.0, 0.0};
  // w = sqrt((|z| + |re|) / 2) is the larger part of the root; halving before the sum keeps it
  // finite for the largest arguments.
  const double w = std::sqrt(0.5 * modulus(z) + 0.5 * std::fabs(z.re));
  const double other = (0.5 * std::fabs(z.im)) / w;
  if (z.re > 0.0) return {w, z.im < 0.0 ? -other : other};
  return {other, z.im < 0.0 ? -w : w};
}

namespace {
// Keeps the running sum of squares as scale^2 * sumsq, with scale the largest magnitude so far, so
// no large value is squared. From scale 0 and sumsq 1, the value 3 gives 3 and 1, then 4 gives 4
// and 1 + 0.5625; 4 * sqrt(1.5625) is 5.
void absorb(double v, double& scale, double& sumsq) {
  if (v == 0.0 || v != v) return;  // zeros and NaNs count for nothing
  const double a = std::fabs(v);
  if (scale >= a) {
    const double r = a / scale;
    sumsq = sumsq + r * r;
  } else {
    const double r = scale / a;
    sumsq = 1.0 + sumsq * (r * r);
    scale = a;
  }
}
}  // namespace

template <Scalar T>
void lassq(Int n, const T* x, Int incx, double& scale, double& sumsq) {
  // scale and sumsq are both input and output, so successive calls accumulate into one sum and the
  // caller must set them first. A negative incx walks backwards from x itself, not from the far
  // end.
  for (Int k = 0; k < n; ++k) {
    const T v = x[k * incx];
    if constexpr (is_complex<T>) {
      absorb(v.re, scale, sumsq);
      absorb(v.im, scale, sumsq);
    } else {
      absorb(v, scale, sumsq);
    }
  }
}

template <Scalar T>
double lange(Norm norm, Int m, Int n, const T* a, Int lda, double* work) {
  if ((m < n ? m : n) <= 0) return 0.0;
  double value = 0.0;
  if (norm == Norm::Max) {
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) value = nan_max(value, magnitude(a[i + j * lda]));
  } else if (norm == Norm::One) {
    for (Int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (Int i = 0; i < m; ++i) sum += magnitude(a[i + j * lda]);
      value = nan_max(value, sum);
    }
  } else if (norm == Norm::Inf) {
    // Only this norm uses work, which must hold m doubles. Row sums are gathered there so that the
    // matrix can still be read column by column.
    for (Int i = 0; i < m; ++i) work[i] = 0.0;
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) work[i] += magnitude(a[i + j * lda]);
    for (Int i = 0; i < m; ++i) value = nan_max(value, work[i]);
  } else {
    // This pair stands for an empty sum: if every entry is zero it stays unchanged and the norm is
    // 0 * 1 = 0.
    double scale = 0.0, sumsq = 1.0;
    for (Int j = 0; j < n; ++j) lassq<T>(m, a + j * lda, 1, scale, sumsq);
    value = scale * std::sqrt(sumsq);
  }
  return value;
}

double qel_lapack_dlapy2(double x, double y) {
  // The sum hands the NaN on to the caller. This test precedes the infinity test, so a NaN paired
  // with an infinity gives NaN.
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (std::isinf(x) || std::isinf(y)) return HUGE_VAL;
  const double xa = std::fabs(x), ya = std::fabs(y);
  const double w = xa > ya ? xa : ya, z = xa > ya ? ya : xa;
  if (z == 0.0) return w;
  // The smaller magnitude is divided by the larger, so r is at most 1 and its square cannot
  // overflow. For 3 and 4, r is 0.75 and the result is 4 * 1.25 = 5.
  const double r = z / w;
  return w * std::sqrt(1.0 + r * r);
}

double qel_lapack_dlapy3(double x, double y, double z) {
  if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return x + y + z;
  if (std::isinf(x) || std::isinf(y) || std::isinf(z)) return HUGE_VAL;
  const double xa = std::fabs(x), ya = std::fabs(y), za = std::fabs(z);
  double w = xa > ya ? xa : ya;
  w = w > za ? w : za;
  // All three are zero here, and dividing by w would give NaN.
  if (w == 0.0) return za + (xa + ya);
  const double rz = za / w, ry = ya / w, rx = xa / w;
  return w * std::sqrt(((rz * rz) + (ry * ry)) + (rx * rx));
}

template <Scalar T>
bool all_finite(Int m, Int n, const T* a, Int lda) {
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      const T v = a[i + j * lda];
      if constexpr (is_complex<T>) {
        if (!std::isfinite(v.re) || !std::isfinite(v.im)) return false;
      } else {
        if (!std::isfinite(v)) return false;
      }
    }
  return true;
}

template bool all_finite<double>(Int, Int, const double*, Int);
template bool all_finite<zcomplex>(Int, Int, const zcomplex*, Int);
template double lange<double>(Norm, Int, Int, const double*, Int, double*);
template double lange<zcomplex>(Norm, Int, Int, const zcomplex*, Int, double*);
template void lassq<double>(Int, const double*, Int, double&, double&);
template void lassq<zcomplex>(Int, const zcomplex*, Int, double&, double&);

}  // namespace qel
