// The blocked in-place transpose: diagonal blocks transposed within themselves, each block below
// the diagonal exchanged with the transpose of its mirror block, all by 4 x 4 tiles. Only
// exchanges: transposing twice restores the matrix bit for bit.
#include "lapack/svd/transpose.h"

#include <algorithm>
#include <utility>

namespace qel {

namespace {

constexpr Int kBlock = 128;
constexpr Int kTile = 4;

/// Exchanges the r x c tile at a with the transpose of the c x r tile at b.
template <Int R, Int C>
inline void swap_tile(double* a, Int lda, double* b, Int ldb) {
#pragma GCC unroll 4
  for (Int j = 0; j < C; ++j)
#pragma GCC unroll 4
    for (Int i = 0; i < R; ++i) std::swap(a[i + j * lda], b[j + i * ldb]);
}

/// A := A^T for an m x m block.
void transpose_leaf(Int m, double* a, Int lda) {
  const Int m4 = m / kTile * kTile;
  for (Int j = 0; j < m4; j += kTile) {
    double* diag = a + j + j * lda;
    for (Int q = 1; q < kTile; ++q)
      for (Int p = 0; p < q; ++p) std::swap(diag[q + p * lda], diag[p + q * lda]);
    for (Int i = j + kTile; i < m4; i += kTile)
      swap_tile<kTile, kTile>(a + i + j * lda, lda, a + j + i * lda, lda);
  }
  // The rows and columns past the last whole tile.
  for (Int j = 0; j < m; ++j)
    for (Int i = std::max(j + 1, m4); i < m; ++i) std::swap(a[i + j * lda], a[j + i * lda]);
}

}  // namespace

void qel_lapack_dtranspose(char mode, Int m, Int n, double* a, Int lda, double* b, Int ldb) {
  if (mode == 'E') {
    exchange_transposed(m, n, a, lda, b, ldb);
  } else if (mode == 'T') {
    transpose_square(m, a, lda);
  }
}

void transpose_square(Int m, double* a, Int lda) {
  if (m <= 0) return;
  if (m <= kBlock) {
    transpose_leaf(m, a, lda);
    return;
  }
  for (Int j = 0; j < m; j += kBlock) {
    const Int jb = std::min(kBlock, m - j);
    transpose_leaf(jb, a + j + j * lda, lda);
    for (Int i = j + jb; i < m; i += kBlock) {
      const Int ib = std::min(kBlock, m - i);
      exchange_transposed(ib, jb, a + i + j * lda, lda, a + j + i * lda, lda);
    }
  }
}

void exchange_transposed(Int m, Int n, double* a, Int lda, double* b, Int ldb) {
  const Int m4 = m / kTile * kTile, n4 = n / kTile * kTile;
  for (Int j = 0; j < n4; j += kTile)
    for (Int i = 0; i < m4; i += kTile) swap_tile<kTile, kTile>(a + i + j * lda, lda, b + j + i * ldb, ldb);
  for (Int j = 0; j < n; ++j)
    for (Int i = (j < n4 ? m4 : 0); i < m; ++i) std::swap(a[i + j * lda], b[j + i * ldb]);
}

}  // namespace qel
