// What the panel reductions of the bidiagonal reduction share: the views of one panel call, the
// column slices of a long product, the parallel regions that run them, and the BLAS calls by
// element type. Internal to the panel routines.
#pragma once

#include <algorithm>

#include "core/view.h"
#include "lapack/orthogonal/blas_calls.h"

namespace qel::brd {

using orth::gemv;
using orth::scal;
using qel::lacgv;

using orth::axpy;

/// -1 with the imaginary part -0.0, as the subtracting products pass it (not orth::minus_one).
using typed::minus_one;

/// The views of one panel call.
template <Scalar T>
struct Panel {
  Int m, n;
  MatrixView<T> A, X, Y;
  VectorView<double> D, E;
  VectorView<T> TQ, TP;
};

/// Slices of nc columns from j0 with blk = nc / nthr: slice t < nthr-1 holds blk columns, the
/// last one the rest (all of them when blk = 0).
struct Slices {
  Int nthr, j0, nc;
  Int blk() const { return nc / nthr; }
  Int first(Int t) const { return j0 + t * blk(); }
  Int width(Int t) const { return t < nthr - 1 ? blk() : nc - (nthr - 1) * blk(); }
};

/// Balanced shares of nc items from j0: the first nc mod parts shares hold one item more.
struct Shares {
  Int parts, j0, nc;
  Int q() const { return nc / parts; }
  Int r() const { return nc % parts; }
  Int first(Int p) const { return j0 + std::min(r(), p) + p * q(); }
  Int width(Int p) const { return q() + (p < r() ? 1 : 0); }
};

/// Runs slice(t) for every slice and small(0), small(1) in one region; a team smaller than
/// nthr still covers every slice and both small products.
template <class Slice, class Small>
void region(Int nthr, const Slice& slice, const Small& small) {
#pragma omp parallel num_threads(static_cast <int>(nthr))
  {
#pragma omp for schedule(static) nowait
    for (Int t = 0; t < nthr; ++t) slice(t);
#pragma omp for schedule(static) nowait
    for (int k = 0; k < 2; ++k) small(k);
  }
}

/// The same with a second phase after a barrier: after(t) for every share t. Both phases loop
/// over all nthr parts, so a smaller team (down to one thread) still covers each exactly once.
template <class Before, class Small, class After>
void region_then(Int nthr, const Before& before, const Small& small, const After& after) {
#pragma omp parallel num_threads(static_cast <int>(nthr))
  {
#pragma omp for schedule(static) nowait
    for (Int t = 0; t < nthr; ++t) before(t);
#pragma omp for schedule(static) nowait
    for (int k = 0; k < 2; ++k) small(k);
#pragma omp barrier
#pragma omp for schedule(static) nowait
    for (Int t = 0; t < nthr; ++t) after(t);
  }
}

/// The complex panel steps that build the conjugated row in w: one thread, and the threaded path
/// of CPU types 1 to 3 with buf of (nthr-1)*m partial columns and tmp of nb elements.
void zlabrd_copy_seq(const Panel<zcomplex>& p, Int nb, zcomplex* w);
void zlabrd_copy_omp(const Panel<zcomplex>& p, Int nb, Int nthr, zcomplex* buf, zcomplex* w, zcomplex* tmp);

}  // namespace qel::brd
