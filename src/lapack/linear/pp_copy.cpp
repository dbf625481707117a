// Block copies between a packed triangle and a column-major work array: one contiguous run of
// each column, the part of the block that lies in the stored triangle.
#include <algorithm>

#include "lapack/base/arguments.h"
#include "lapack/linear/blas_calls.h"
#include "lapack/linear/packed.h"

namespace qel {
namespace {

/// Calls run(packed offset, work offset, count) for each column of the block, 0-based offsets.
template <class Run>
void for_runs(Uplo uplo, Int n, Int i1, Int j1, Int m, Int nc, Int ldw, Run run) {
  const bool upper = uplo == Uplo::Upper;
  for (Int j = j1; j < j1 + nc; ++j) {
    const Int col = (j - j1) * ldw;
    if (upper) {
      const Int count = std::max<Int>(0, std::min(m, j - i1 + 1));
      run(i1 + j * (j - 1) / 2 - 1, col, count);
    } else {
      const Int count = std::max<Int>(0, std::min(m, i1 + m - j));
      const Int r0 = std::max(i1, j);
      run(r0 + (j - 1) * (2 * n - j) / 2 - 1, col + std::max<Int>(1, j - i1 + 1) - 1, count);
    }
  }
}

}  // namespace

template <Scalar T>
void unpack_block(Uplo uplo, const T* ap, Int n, Int i1, Int j1, Int m, Int nc, T* w, Int ldw) {
  for_runs(uplo, n, i1, j1, m, nc, ldw,
           [&](Int p, Int q, Int count) { lin::copy(count, ap + p, 1, w + q, 1); });
}

template <Scalar T>
void pack_block(Uplo uplo, T* ap, Int n, Int i1, Int j1, Int m, Int nc, const T* w, Int ldw) {
  for_runs(uplo, n, i1, j1, m, nc, ldw,
           [&](Int p, Int q, Int count) { lin::copy(count, w + q, 1, ap + p, 1); });
}

template <Scalar T>
void pp_unpack(char uplo, const T* ap, Int n, Int i1, Int j1, Int m, Int nc, T* w, Int ldw) {
  Uplo ul = Uplo::Upper;
  read_uplo(uplo, ul);  // any letter but "U" is the lower triangle
  unpack_block<T>(ul, ap, n, i1, j1, m, nc, w, ldw);
}

template <Scalar T>
void pp_pack(char uplo, T* ap, Int n, Int i1, Int j1, Int m, Int nc, const T* w, Int ldw) {
  Uplo ul = Uplo::Upper;
  read_uplo(uplo, ul);
  pack_block<T>(ul, ap, n, i1, j1, m, nc, w, ldw);
}

template void unpack_block<double>(Uplo, const double*, Int, Int, Int, Int, Int, double*, Int);
template void pack_block<double>(Uplo, double*, Int, Int, Int, Int, Int, const double*, Int);
template void unpack_block<zcomplex>(Uplo, const zcomplex*, Int, Int, Int, Int, Int, zcomplex*, Int);
template void pack_block<zcomplex>(Uplo, zcomplex*, Int, Int, Int, Int, Int, const zcomplex*, Int);
template void pp_unpack<double>(char, const double*, Int, Int, Int, Int, Int, double*, Int);
template void pp_pack<double>(char, double*, Int, Int, Int, Int, Int, const double*, Int);
template void pp_unpack<zcomplex>(char, const zcomplex*, Int, Int, Int, Int, Int, zcomplex*, Int);
template void pp_pack<zcomplex>(char, zcomplex*, Int, Int, Int, Int, Int, const zcomplex*, Int);

}  // namespace qel
