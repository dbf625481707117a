// Matrix and vector views that count from 1, for the LAPACK code.
//
// LAPACK formulas, pivots, `ilo` and `info` are 1-based; addressing through a view keeps each
// formula as written instead of turning every index by hand.
#pragma once

#include "core/types.h"

namespace qel {

/// A column-major matrix at `data` with leading dimension `ld`, entry (1, 1) first.
template <class T>
struct MatrixView {
  T* data;
  Int ld;

  T& operator()(Int i, Int j) const { return data[(i - 1) + (j - 1) * ld]; }
  /// Address of entry (i, j), for passing a sub-block to a 0-based routine.
  T* at(Int i, Int j) const { return data + (i - 1) + (j - 1) * ld; }
  MatrixView block(Int i, Int j) const { return {at(i, j), ld}; }
};

/// A vector at `data` with increment `inc`, entry 1 first (the increment must be positive).
template <class T>
struct VectorView {
  T* data;
  Int inc = 1;

  T& operator()(Int i) const { return data[(i - 1) * inc]; }
  T* at(Int i) const { return data + (i - 1) * inc; }
};

}  // namespace qel
