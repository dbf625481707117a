// Column permutation in place, as the column-pivoted QR of the generalized SVD's preprocessing
// records it, applied to other matrices.
#pragma once

#include "core/types.h"

namespace qel {

/// forward: X(:, i) := X(:, k(i)); otherwise X(:, k(i)) := X(:, i), for the m x n matrix x.
/// k is a permutation of 1..n, marked by negation while it is walked and restored on return.
template <Scalar T>
void lapmt(bool forward, Int m, Int n, T* x, Int ldx, Int* k);
inline constexpr auto& qel_lapack_dlapmt = lapmt<double>;
inline constexpr auto& qel_lapack_zlapmt = lapmt<zcomplex>;

}  // namespace qel
