// The product of a triangular matrix with its transpose, U*U^T or L^T*L, in place: the step that
// turns the inverse of a Cholesky factor into the inverse of the matrix. Blocked over the
// unblocked product, which is a dot product and a matrix-vector product per row or column.
#include <algorithm>
#include <string_view>

#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/linear/cholesky.h"
#include "lapack/linear/herk_call.h"
#include "lapack/linear/options.h"

namespace qel {

namespace {

/// The routine's name, for its argument errors and its block-size query.
template <Scalar T>
constexpr std::string_view lauum_name = is_complex<T> ? "ZLAUUM" : "DLAUUM";

/// The unblocked product on the uplo triangle, arguments trusted: a dot product and a
/// matrix-vector product per row (upper) or column (lower).
template <Scalar T>
void unblocked(Uplo uplo, Int n, T* ap, Int lda) {
  const MatrixView<T> a{ap, lda};
  const bool upper = uplo == Uplo::Upper;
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

}  // namespace

template <Scalar T>
void lauu2(char uplo, Int n, T* a, Int lda, Int& info) {
  Uplo ul = Uplo::Upper;
  if (lin::triangle_args_ok(is_complex<T> ? "ZLAUU2" : "DLAUU2", uplo, n, lda, ul, info))
    unblocked<T>(ul, n, a, lda);
}

template <Scalar T>
void lauum(char uplo, Int n, T* ap, Int lda, Int& info) {
  Uplo ul = Uplo::Upper;
  if (lin::triangle_args_ok(lauum_name<T>, uplo, n, lda, ul, info)) triangle_product<T>(ul, n, ap, lda);
}

template <Scalar T>
void triangle_product(Uplo uplo, Int n, T* ap, Int lda) {
  if (n == 0) return;
  const char letter = lin::option_letter(uplo);
  const Int nb = qel_lapack_ilaenv(1, lauum_name<T>, std::string_view(&letter, 1), n, -1, -1, -1);
  if (nb <= 1 || nb >= n) {
    unblocked<T>(uplo, n, ap, lda);
    return;
  }
  const MatrixView<T> a{ap, lda};
  const bool upper = uplo == Uplo::Upper;
  for (Int i = 1; i <= n; i += nb) {
    const Int ib = std::min(nb, n - i + 1), rest = n - i - ib + 1;
    if (upper) {
      lin::trmm(Side::Right, Uplo::Upper, lin::op_c<T>, Diag::NonUnit, i - 1, ib, lin::one<T>, a.at(i, i),
                lda, a.at(1, i), lda);
      unblocked<T>(Uplo::Upper, ib, a.at(i, i), lda);
      if (rest > 0) {
        lin::gemm(Op::NoTrans, lin::op_c<T>, i - 1, ib, rest, lin::one<T>, a.at(1, i + ib), lda,
                  a.at(i, i + ib), lda, lin::one<T>, a.at(1, i), lda);
        lin::herk(Uplo::Upper, Op::NoTrans, ib, rest, 1.0, a.at(i, i + ib), lda, 1.0, a.at(i, i), lda);
      }
    } else {
      lin::trmm(Side::Left, Uplo::Lower, lin::op_c<T>, Diag::NonUnit, ib, i - 1, lin::one<T>, a.at(i, i), lda,
                a.at(i, 1), lda);
      unblocked<T>(Uplo::Lower, ib, a.at(i, i), lda);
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
template void triangle_product<double>(Uplo, Int, double*, Int);
template void lauu2<zcomplex>(char, Int, zcomplex*, Int, Int&);
template void lauum<zcomplex>(char, Int, zcomplex*, Int, Int&);
template void triangle_product<zcomplex>(Uplo, Int, zcomplex*, Int);

}  // namespace qel
