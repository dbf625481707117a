// Where the real and the complex QR iterations put eigenvalues and shifts, so that one template
// body serves both: a real matrix's values go to two arrays (wr, wi), a complex one's to one (w).
#pragma once

#include <utility>

#include "core/types.h"
#include "lapack/base/norms.h"

namespace qel {

template <Scalar T>
struct Spectrum;

template <>
struct Spectrum<double> {
  double* re;
  double* im;
  /// The spectrum from 0-based entry k on.
  Spectrum operator+(Int k) const { return {re + k, im + k}; }
  /// |Re| + |Im| of 0-based entry i, the size by which shifts are sorted.
  double size(Int i) const { return std::fabs(re[i]) + std::fabs(im[i]); }
  void swap(Int i, Int j) const {
    std::swap(re[i], re[j]);
    std::swap(im[i], im[j]);
  }
};

template <>
struct Spectrum<zcomplex> {
  zcomplex* w;
  Spectrum operator+(Int k) const { return {w + k}; }
  double size(Int i) const { return abs1(w[i]); }
  void swap(Int i, Int j) const { std::swap(w[i], w[j]); }
};

}  // namespace qel
