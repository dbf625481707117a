// The product of a triangular matrix with its transpose, U*U^T or L^T*L, in place: the step that
// turns the inverse of a Cholesky factor into the inverse of the matrix. Blocked over the
// unblocked product, which is a dot product and a matrix-vector product per row or column.
#include <algorithm>
#include <string_view>

#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/linear/cholesky.h"
#include "lapack/linear/herk_call.h"
#include "service/error.h"

namespace qel {

bool lauum_checked(std::string_view name, char uplo, Int n, Int lda, Int& info) {
  info = 0;
  if (!qel_serv_lsame(uplo, 'U') && !qel_serv_lsame(uplo, 'L')) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (lda < std::max<Int>(1, n)) {
    info = -4;
  }
  if (info != 0) qel_serv_xerbla(name, -info);
  return info == 0;
}

template <Scalar T>
void lauu2(char uplo, Int n, T* ap, Int lda, Int& info) {
  if (!lauum_checked(is_complex<T> ? "ZLAUU2" : "DLAUU2", uplo, n, lda, info) || n == 0) return;
  const MatrixView<T> a{ap, lda};
  const bool upper = qel_serv_lsame(uplo, 'U');
  if constexpr (is_complex<T>) {
    // The product needs a part of row i conjugated: done in place round it, and undone after.
    for (Int i = 1; i <= n; ++i) {
      const double aii = a(i, i).re;
      if (i == n) {
        lin::rscal(n, aii, upper ? a.at(1, n) : a.at(n, 1), upper ? 1 : lda);
      } else if (upper) {
        a(i, i) = {aii * aii + lin::dotc(n - i, a.at(i, i + 1), lda, a.at(i, i + 1), lda).re, 0.0};
        qel_lapack_zlacgv(n - i, a.at(i, i + 1), lda);
        lin::gemv(Op::NoTrans, i - 1, n - i, lin::one<T>, a.at(1, i + 1), lda, a.at(i, i + 1), lda,
                  T{aii, 0.0}, a.at(1, i), 1);
        qel_lapack_zlacgv(n - i, a.at(i, i + 1), lda);
      } else {
        a(i, i) = {aii * aii + lin::dotc(n - i, a.at(i + 1, i), 1, a.at(i + 1, i), 1).re, 0.0};
        qel_lapack_zlacgv(i - 1, a.at(i, 1), lda);
        lin::gemv(Op::ConjTrans, n - i, i - 1, lin::one<T>, a.at(i + 1, 1), lda, a.at(i + 1, i), 1,
                  T{aii, 0.0}, a.at(i, 1), lda);
        qel_lapack_zlacgv(i - 1, a.at(i, 1), lda);
      }
    }
  } else {
    for (Int i = 1; i <= n; ++i) {
      const T aii = a(i, i);
      if (upper) {
        if (i < n) {
          a(i, i) = lin::dotc(n - i + 1, a.at(i, i), lda, a.at(i, i), lda);
          lin::gemv(Op::NoTrans, i - 1, n - i, 1.0, a.at(1, i + 1), lda, a.at(i, i + 1), lda, aii, a.at(1, i),
                    1);
        } else {
          lin::scal(i, aii, a.at(1, i), 1);
        }
      } else if (i < n) {
        a(i, i) = lin::dotc(n - i + 1, a.at(i, i), 1, a.at(i, i), 1);
        lin::gemv(lin::op_c<T>, n - i, i - 1, 1.0, a.at(i + 1, 1), lda, a.at(i + 1, i), 1, aii, a.at(i, 1),
                  lda);
      } else {
        lin::scal(i, aii, a.at(i, 1), lda);
      }
    }
  }
}

template <Scalar T>
void lauum(char uplo, Int n, T* ap, Int lda, Int& info) {
  if (!lauum_checked(is_complex<T> ? "ZLAUUM" : "DLAUUM", uplo, n, lda, info) || n == 0) return;
  const Int nb =
      qel_lapack_ilaenv(1, is_complex<T> ? "ZLAUUM" : "DLAUUM", std::string_view(&uplo, 1), n, -1, -1, -1);
  if (nb <= 1 || nb >= n) {
    lauu2<T>(uplo, n, ap, lda, info);
    return;
  }
  const MatrixView<T> a{ap, lda};
  const bool upper = qel_serv_lsame(uplo, 'U');
  for (Int i = 1; i <= n; i += nb) {
    const Int ib = std::min(nb, n - i + 1), rest = n - i - ib + 1;
    if (upper) {
      lin::trmm(Side::Right, Uplo::Upper, lin::op_c<T>, Diag::NonUnit, i - 1, ib, lin::one<T>, a.at(i, i),
                lda, a.at(1, i), lda);
      lauu2<T>('U', ib, a.at(i, i), lda, info);
      if (rest > 0) {
        lin::gemm(Op::NoTrans, lin::op_c<T>, i - 1, ib, rest, lin::one<T>, a.at(1, i + ib), lda,
                  a.at(i, i + ib), lda, lin::one<T>, a.at(1, i), lda);
        lin::herk(Uplo::Upper, Op::NoTrans, ib, rest, 1.0, a.at(i, i + ib), lda, 1.0, a.at(i, i), lda);
      }
    } else {
      lin::trmm(Side::Left, Uplo::Lower, lin::op_c<T>, Diag::NonUnit, ib, i - 1, lin::one<T>, a.at(i, i), lda,
                a.at(i, 1), lda);
      lauu2<T>('L', ib, a.at(i, i), lda, info);
      if (rest > 0) {
        lin::gemm(lin::op_c<T>, Op::NoTrans, ib, i - 1, rest, lin::one<T>, a.at(i + ib, i), lda,
                  a.at(i + ib, 1), lda, lin::one<T>, a.at(i, 1), lda);
        lin::herk(Uplo::Lower, lin::op_c<T>, ib, rest, 1.0, a.at(i + ib, i), lda, 1.0, a.at(i, i), lda);
      }
    }
  }
}

template void lauu2<double>(char, Int, double*, Int, Int&);
template void lauum<double>(char, Int, double*, Int, Int&);
template void lauu2<zcomplex>(char, Int, zcomplex*, Int, Int&);
template void lauum<zcomplex>(char, Int, zcomplex*, Int, Int&);

}  // namespace qel
