// Addressing of a packed triangle: the triangle's columns one after another, each top to bottom.
#pragma once

#include "core/types.h"

namespace qel::l2 {

/// Element (i, j), 0-based, of the packed upper or lower triangle of order n.
inline Int packed_index(bool upper, Int n, Int i, Int j) {
  return upper ? i + j * (j + 1) / 2 : (i - j) + j * (2 * n - j + 1) / 2;
}

}  // namespace qel::l2
