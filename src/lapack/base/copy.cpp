// Copying, filling and conjugating.
#include "lapack/base/copy.h"

#include <algorithm>

namespace qel {
namespace {

/// Calls f(i, j) (0-based) for every position of the part of an m x n matrix that `part` selects.
template <class F>
void for_part(Region part, Int m, Int n, F f) {
  for (Int j = 0; j < n; ++j) {
    // In a column past the last row (j >= m) Lower gives first >= last, so nothing is visited.
    // Upper stops after the diagonal or at row m: in a 2 x 4 matrix, column 3 covers rows 0 and 1.
    const Int first = part == Region::Lower ? j : 0;
    const Int last = part == Region::Upper ? std::min(j + 1, m) : m;
    for (Int i = first; i < last; ++i) f(i, j);
  }
}

}  // namespace

template <Scalar T>
void lacpy(Region part, Int m, Int n, const T* a, Int lda, T* b, Int ldb) {
  for_part(part, m, n, [&](Int i, Int j) { b[i + j * ldb] = a[i + j * lda]; });
}

void qel_lapack_zlacp2(Region part, Int m, Int n, const double* a, Int lda, zcomplex* b, Int ldb) {
  for_part(part, m, n, [&](Int i, Int j) { b[i + j * ldb] = zcomplex{a[i + j * lda], 0.0}; });
}

template <Scalar T>
void laset(Region part, Int m, Int n, T alpha, T beta, T* a, Int lda) {
  if (part == Region::Upper) {
    // Both triangle branches leave the diagonal out. Column 0 has nothing above it, so the loop
    // starts at 1.
    for (Int j = 1; j < n; ++j)
      for (Int i = 0; i < std::min(j, m); ++i) a[i + j * lda] = alpha;
  } else if (part == Region::Lower) {
    for (Int j = 0; j < std::min(m, n); ++j)
      for (Int i = j + 1; i < m; ++i) a[i + j * lda] = alpha;
  } else {
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) a[i + j * lda] = alpha;
  }
  // This has to come last, since the full fill above has also written alpha on the diagonal.
  for (Int i = 0; i < std::min(m, n); ++i) a[i + i * lda] = beta;
}

void qel_lapack_zlacgv(Int n, zcomplex* x, Int incx) {
  if (n < 1) return;
  // With n = 3 and incx = -2 the start is x + 4, and the walk visits offsets 4, 2 and 0.
  zcomplex* p = incx < 0 ? x - (n - 1) * incx : x;
  for (Int k = 0; k < n; ++k, p += incx) p->im = 0.0 - p->im;
}

template void lacpy<double>(Region, Int, Int, const double*, Int, double*, Int);
template void lacpy<zcomplex>(Region, Int, Int, const zcomplex*, Int, zcomplex*, Int);
template void laset<double>(Region, Int, Int, double, double, double*, Int);
template void laset<zcomplex>(Region, Int, Int, zcomplex, zcomplex, zcomplex*, Int);

}  // namespace qel
