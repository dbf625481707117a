// The walk of a strided vector pair shared by the complex rotation kernels.
#pragma once

#include "core/types.h"

namespace qel {

/// Calls pair(x, y) for the n pairs in the standard order of a strided walk: a negative increment
/// starts at the far end, a zero one reuses one element.
template <class Pair>
void walk_pairs(Int n, zcomplex* cx, Int incx, zcomplex* cy, Int incy, Pair pair) {
  zcomplex* x = incx < 0 ? cx + (1 - n) * incx : cx;
  zcomplex* y = incy < 0 ? cy + (1 - n) * incy : cy;
  for (Int i = 0; i < n; ++i, x += incx, y += incy) pair(*x, *y);
}

}  // namespace qel
