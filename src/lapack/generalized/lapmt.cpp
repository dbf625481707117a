// Each cycle of the permutation is walked once by column exchanges; the entries of k are negated
// as visited marks, so no storage is needed.
#include "lapack/generalized/lapmt.h"

#include <utility>

#include "core/view.h"

namespace qel {

template <Scalar T>
void lapmt(bool forward, Int m, Int n, T* x, Int ldx, Int* k) {
  if (n <= 1) return;
  const MatrixView<T> X{x, ldx};
  const auto exchange = [&](Int a, Int b) {
    for (Int r = 1; r <= m; ++r) std::swap(X(r, a), X(r, b));
  };
  for (Int i = 0; i < n; ++i) k[i] = -k[i];
  if (forward) {
    for (Int i = 1; i <= n; ++i) {
      if (k[i - 1] > 0) continue;
      k[i - 1] = -k[i - 1];
      Int j = i, in = k[i - 1];
      while (k[in - 1] <= 0) {
        exchange(j, in);
        k[in - 1] = -k[in - 1];
        j = in;
        in = k[in - 1];
      }
    }
  } else {
    for (Int i = 1; i <= n; ++i) {
      if (k[i - 1] > 0) continue;
      k[i - 1] = -k[i - 1];
      Int j = k[i - 1];
      while (j != i) {
        exchange(i, j);
        k[j - 1] = -k[j - 1];
        j = k[j - 1];
      }
    }
  }
}

template void lapmt<double>(bool, Int, Int, double*, Int, Int*);
template void lapmt<zcomplex>(bool, Int, Int, zcomplex*, Int, Int*);

}  // namespace qel
