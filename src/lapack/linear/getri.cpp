// Inverse from LU factors: invert U, then solve inv(A)*L = inv(U) for inv(A) block column by
// block column from the right, with the columns of L copied to the workspace, and finally undo
// the column interchanges.
#include "lapack/linear/getri.h"

#include <algorithm>
#include <string_view>

#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/linear/blas3_calls.h"
#include "lapack/linear/trtri.h"
#include "service/error.h"

namespace qel {

namespace {

void swap(Int n, double* x, double* y) { qel_blas_xdswap(n, x, 1, y, 1); }
void swap(Int n, zcomplex* x, zcomplex* y) { qel_blas_xzswap(n, x, 1, y, 1); }

}  // namespace

template <Scalar T>
void getri(Int n, T* a, Int lda, const Int* ipiv, T* work, Int lwork, Int& info) {
  constexpr std::string_view name = is_complex<T> ? "ZGETRI" : "DGETRI";
  const T minus_one = lin::from_real<T>(-1.0), one = lin::from_real<T>(1.0);
  info = 0;
  Int nb = qel_lapack_ilaenv(1, name, " ", n, -1, -1, -1);
  work[0] = lin::from_real<T>(static_cast<double>(n * nb));
  Int bad = 0;
  if (n < 0) {
    bad = 1;
  } else if (lda < std::max<Int>(1, n)) {
    bad = 3;
  } else if (lwork < std::max<Int>(1, n) && lwork != -1) {
    bad = 6;
  }
  if (bad != 0) {
    info = -bad;
    qel_serv_xerbla(name, bad);
    return;
  }
  // The answer at n = 0 is the minimum of 1 that the check asks for, not n * nb.
  if (n == 0) work[0] = one;
  if (lwork == -1 || n == 0) return;
  // The strict lower triangle still holds L's multipliers after this step. A zero on U's diagonal
  // returns here, before any of them is cleared.
  invert_triangle<T>(Uplo::Upper, Diag::NonUnit, n, a, lda, info);
  if (info > 0) return;

  const MatrixView<T> A{a, lda};
  const Int ldwork = n;
  const MatrixView<T> W{work, ldwork};
  Int nbmin = 2, iws = n;
  if (nb > 1 && nb < n) {
    iws = std::max<Int>(ldwork * nb, 1);
    if (lwork < iws) {
      // W needs n rows per block column, so n = 100 and lwork = 1000 give nb = 10. The lwork check
      // keeps this at least 1.
      nb = lwork / ldwork;
      nbmin = std::max<Int>(2, qel_lapack_ilaenv(2, name, " ", n, -1, -1, -1));
    }
  }
  if (nb < nbmin || nb >= n) {
    for (Int j = n; j >= 1; --j) {
      for (Int i = j + 1; i <= n; ++i) {
        // L's entries must be saved before they are cleared, because column j of A is overwritten
        // with the inverse.
        work[i - 1] = A(i, j);
        A(i, j) = T{};
      }
      if (j < n)
        lin::gemv(Op::NoTrans, n, n - j, minus_one, A.at(1, j + 1), lda, work + j, 1, one, A.at(1, j), 1);
    }
  } else {
    // First column of the last, possibly short, block: n = 100 and nb = 32 give 97, leaving jb =
    // 4.
    const Int nn = (n - 1) / nb * nb + 1;
    for (Int j = nn; j >= 1; j -= nb) {
      const Int jb = std::min(nb, n - j + 1);
      for (Int jj = j; jj <= j + jb - 1; ++jj)
        for (Int i = jj + 1; i <= n; ++i) {
          // Rows keep their index in W. Entries on and above the block's diagonal are never set,
          // and the unit lower solve does not read them.
          W(i, jj - j + 1) = A(i, jj);
          A(i, jj) = T{};
        }
      // The finished columns on the right must be subtracted before the solve with the block's own
      // triangle.
      if (j + jb <= n)
        lin::gemm(Op::NoTrans, Op::NoTrans, n, jb, n - j - jb + 1, minus_one, A.at(1, j + jb), lda,
                  W.at(j + jb, 1), ldwork, one, A.at(1, j), lda);
      lin::trsm(Side::Right, Uplo::Lower, Op::NoTrans, Diag::Unit, n, jb, one, W.at(j, 1), ldwork, A.at(1, j),
                lda);
    }
  }
  // Since P*A = L*U, inv(A) = inv(U)*inv(L)*P, so the row interchanges become column swaps in
  // reverse order. The last pivot is n itself and needs no swap.
  for (Int j = n - 1; j >= 1; --j) {
    const Int jp = ipiv[j - 1];
    if (jp != j) swap(n, A.at(1, j), A.at(1, jp));
  }
  // After a narrowed run this still reports the full n*nb, as iws was set before nb shrank.
  work[0] = lin::from_real<T>(static_cast<double>(iws));
}

template void getri<double>(Int, double*, Int, const Int*, double*, Int, Int&);
template void getri<zcomplex>(Int, zcomplex*, Int, const Int*, zcomplex*, Int, Int&);

}  // namespace qel
