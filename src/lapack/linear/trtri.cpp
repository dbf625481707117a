// Triangular inverse. The blocked routine walks the block columns in dependency order (upper left
// to right, lower right to left): each block column is multiplied by the inverse already formed
// on its one side and solved with its diagonal block, which the unblocked routine then inverts.
#include "lapack/linear/trtri.h"

#include <algorithm>
#include <string_view>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/ilaenv.h"
#include "lapack/linear/blas3_calls.h"
#include "lapack/linear/options.h"
#include "service/error.h"

namespace qel {
namespace {

/// The position of the first bad argument, 0 when all are good; ul and d receive the options.
Int first_bad(char uplo, char diag, Int n, Int lda, Uplo& ul, Diag& d) {
  if (!read_uplo(uplo, ul)) return 1;
  if (!read_diag(diag, d)) return 2;
  if (n < 0) return 3;
  if (lda < std::max<Int>(1, n)) return 5;
  return 0;
}

/// Checks the arguments into info, reporting the first bad one under `name`; answers whether all
/// are good.
bool args_ok(std::string_view name, char uplo, char diag, Int n, Int lda, Uplo& ul, Diag& d, Int& info) {
  const Int bad = first_bad(uplo, diag, n, lda, ul, d);
  info = -bad;
  if (bad != 0) qel_serv_xerbla(name, bad);
  return bad == 0;
}

/// The unblocked inverse, arguments trusted.
template <Scalar T>
void unblocked(Uplo ul, Diag d, Int n, T* a, Int lda) {
  const MatrixView<T> A{a, lda};
  const bool nounit = d == Diag::NonUnit;
  // The diagonal entry's reciprocal, and the factor that turns the product into the new column.
  const auto diagonal = [&](Int j) {
    if (!nounit) return lin::from_real<T>(-1.0);
    A(j, j) = lin::reciprocal_by_quotients(A(j, j));
    return -A(j, j);
  };
  if (ul == Uplo::Upper) {
    for (Int j = 1; j <= n; ++j) {
      const T ajj = diagonal(j);
      lin::trmv(Uplo::Upper, Op::NoTrans, d, j - 1, a, lda, A.at(1, j), 1);
      lin::scal(j - 1, ajj, A.at(1, j), 1);
    }
  } else {
    for (Int j = n; j >= 1; --j) {
      const T ajj = diagonal(j);
      if (j < n) {
        lin::trmv(Uplo::Lower, Op::NoTrans, d, n - j, A.at(j + 1, j + 1), lda, A.at(j + 1, j), 1);
        lin::scal(n - j, ajj, A.at(j + 1, j), 1);
      }
    }
  }
}

}  // namespace

template <Scalar T>
void trti2(char uplo, char diag, Int n, T* a, Int lda, Int& info) {
  Uplo ul = Uplo::Upper;
  Diag d = Diag::NonUnit;
  if (!args_ok(is_complex<T> ? "ZTRTI2" : "DTRTI2", uplo, diag, n, lda, ul, d, info)) return;
  unblocked<T>(ul, d, n, a, lda);
}

template <Scalar T>
void trtri(char uplo, char diag, Int n, T* a, Int lda, Int& info) {
  Uplo ul = Uplo::Upper;
  Diag d = Diag::NonUnit;
  if (!args_ok(is_complex<T> ? "ZTRTRI" : "DTRTRI", uplo, diag, n, lda, ul, d, info)) return;
  invert_triangle<T>(ul, d, n, a, lda, info);
}

template <Scalar T>
void invert_triangle(Uplo ul, Diag d, Int n, T* a, Int lda, Int& info) {
  info = 0;
  if (n == 0) return;
  const MatrixView<T> A{a, lda};
  if (d == Diag::NonUnit) {
    for (Int i = 1; i <= n; ++i) {
      if (is_zero(A(i, i))) {
        info = i;
        return;
      }
    }
  }
  const char opts[2] = {lin::option_letter(ul), d == Diag::NonUnit ? 'N' : 'U'};
  const Int nb =
      qel_lapack_ilaenv(1, is_complex<T> ? "ZTRTRI" : "DTRTRI", std::string_view(opts, 2), n, -1, -1, -1);
  if (nb <= 1 || nb >= n) {
    unblocked<T>(ul, d, n, a, lda);
    return;
  }
  if (ul == Uplo::Upper) {
    for (Int j = 1; j <= n; j += nb) {
      const Int jb = std::min(nb, n - j + 1);
      lin::trmm(Side::Left, Uplo::Upper, Op::NoTrans, d, j - 1, jb, lin::one<T>, a, lda, A.at(1, j), lda);
      lin::trsm(Side::Right, Uplo::Upper, Op::NoTrans, d, j - 1, jb, lin::from_real<T>(-1.0), A.at(j, j), lda,
                A.at(1, j), lda);
      unblocked<T>(Uplo::Upper, d, jb, A.at(j, j), lda);
    }
  } else {
    const Int nn = (n - 1) / nb * nb + 1;
    for (Int j = nn; j >= 1; j -= nb) {
      const Int jb = std::min(nb, n - j + 1);
      if (j + jb <= n) {
        const Int rows = n - j - jb + 1;
        lin::trmm(Side::Left, Uplo::Lower, Op::NoTrans, d, rows, jb, lin::one<T>, A.at(j + jb, j + jb), lda,
                  A.at(j + jb, j), lda);
        lin::trsm(Side::Right, Uplo::Lower, Op::NoTrans, d, rows, jb, lin::from_real<T>(-1.0), A.at(j, j),
                  lda, A.at(j + jb, j), lda);
      }
      unblocked<T>(Uplo::Lower, d, jb, A.at(j, j), lda);
    }
  }
}

template void trti2<double>(char, char, Int, double*, Int, Int&);
template void trti2<zcomplex>(char, char, Int, zcomplex*, Int, Int&);
template void trtri<double>(char, char, Int, double*, Int, Int&);
template void trtri<zcomplex>(char, char, Int, zcomplex*, Int, Int&);
template void invert_triangle<double>(Uplo, Diag, Int, double*, Int, Int&);
template void invert_triangle<zcomplex>(Uplo, Diag, Int, zcomplex*, Int, Int&);

}  // namespace qel
