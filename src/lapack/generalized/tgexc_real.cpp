// The move of one diagonal block of a real generalized Schur pair to another position, by swaps
// with its neighbours one at a time. What is left here is the bookkeeping: the sizes of the
// blocks met on the way, and a 2-by-2 block that splits into two 1-by-1 blocks while it moves
// (size code 3), whose halves are then carried on one by one.
#include <algorithm>

#include "core/view.h"
#include "lapack/generalized/reorder_real.h"
#include "service/error.h"

namespace qel {

void qel_lapack_dtgexc(bool wantq, bool wantz, Int n, double* a, Int lda, double* b, Int ldb, double* q,
                       Int ldq, double* z, Int ldz, Int& ifst, Int& ilst, double* work, Int lwork,
                       Int& info) {
  const Int lwmin = std::max<Int>(1, 4 * n + 16);
  info = 0;
  if (n < 0) {
    info = -3;
  } else if (lda < std::max<Int>(1, n)) {
    info = -5;
  } else if (ldb < std::max<Int>(1, n)) {
    info = -7;
  } else if (ldq < 1 || (wantq && ldq < std::max<Int>(1, n))) {
    info = -9;
  } else if (ldz < 1 || (wantz && ldz < std::max<Int>(1, n))) {
    info = -11;
  } else if (ifst < 1 || ifst > n) {
    info = -12;
  } else if (ilst < 1 || ilst > n) {
    info = -13;
  } else if (lwork < lwmin && lwork != -1) {
    info = -15;
  }
  if (info != 0) {
    qel_serv_xerbla("DTGEXC", -info);
    return;
  }
  work[0] = static_cast<double>(lwmin);
  if (lwork == -1 || n <= 1) return;

  const MatrixView<double> A{a, lda};
  // The order of the block that starts at row k, and of the one that ends at row k (k >= 2).
  const auto below = [&](Int k) -> Int { return (k < n && A(k + 1, k) != 0.0) ? 2 : 1; };
  const auto above = [&](Int k) -> Int { return A(k, k - 1) != 0.0 ? 2 : 1; };
  // A row in the second row of a 2-by-2 block stands for the block's first row.
  const auto first_row = [&](Int& k) {
    if (k > 1 && A(k, k - 1) != 0.0) --k;
  };
  first_row(ifst);
  Int nbf = below(ifst);
  first_row(ilst);
  const Int nbl = below(ilst);
  if (ifst == ilst) return;

  Int here = ifst;
  // One swap; false (with ilst where the block got to) when it did not happen.
  const auto swap = [&](Int j1, Int n1, Int n2) {
    qel_lapack_dtgex2(wantq, wantz, n, a, lda, b, ldb, q, ldq, z, ldz, j1, n1, n2, work, lwork, info);
    if (info != 0) ilst = here;
    return info == 0;
  };
  if (ifst < ilst) {
    if (nbf == 2 && nbl == 1) --ilst;
    if (nbf == 1 && nbl == 2) ++ilst;
    while (here < ilst) {
      if (nbf == 1 || nbf == 2) {
        const Int nbnext = here + nbf + 1 <= n ? below(here + nbf) : 1;
        if (!swap(here, nbf, nbnext)) return;
        here += nbnext;
        if (nbf == 2 && A(here + 1, here) == 0.0) nbf = 3;
        continue;
      }
      // Two 1-by-1 blocks at here and here + 1.
      Int nbnext = here + 3 <= n ? below(here + 2) : 1;
      if (!swap(here + 1, 1, nbnext)) return;
      if (nbnext == 1) {
        if (!swap(here, 1, 1)) return;
        ++here;
        continue;
      }
      if (A(here + 2, here + 1) == 0.0) nbnext = 1;  // the 2-by-2 block split as it moved
      if (nbnext == 2) {
        if (!swap(here, 1, nbnext)) return;
        here += 2;
      } else {
        if (!swap(here, 1, 1)) return;
        ++here;
        if (!swap(here, 1, 1)) return;
        ++here;
      }
    }
  } else {
    while (here > ilst) {
      if (nbf == 1 || nbf == 2) {
        const Int nbnext = here >= 3 ? above(here - 1) : 1;
        if (!swap(here - nbnext, nbnext, nbf)) return;
        here -= nbnext;
        if (nbf == 2 && A(here + 1, here) == 0.0) nbf = 3;
        continue;
      }
      Int nbnext = here >= 3 ? above(here - 1) : 1;
      if (!swap(here - nbnext, nbnext, 1)) return;
      if (nbnext == 1) {
        if (!swap(here, nbnext, 1)) return;
        --here;
        continue;
      }
      if (A(here, here - 1) == 0.0) nbnext = 1;
      if (nbnext == 2) {
        if (!swap(here - 1, 2, 1)) return;
        here -= 2;
      } else {
        if (!swap(here, 1, 1)) return;
        --here;
        if (!swap(here, 1, 1)) return;
        --here;
      }
    }
  }
  ilst = here;
  work[0] = static_cast<double>(lwmin);
}

}  // namespace qel
