// The inverses of a packed triangular matrix and of a packed positive definite matrix from its
// Cholesky factor, column by column on level-2 packed operations.
#include <cmath>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/linear/blas_calls.h"
#include "lapack/linear/options.h"
#include "lapack/linear/packed.h"
#include "service/error.h"

namespace qel {
// Inverts a packed triangle in place and, from a packed Cholesky factor, builds inv(A) over that
// factor. pptri first inverts the factor through invert_packed_triangle, then multiplies the
// result by its own conjugate transpose. Both work column by column, in an order that keeps the
// columns still to be read intact.
template <Scalar T>
void tptri(char uplo, char diag, Int n, T* ap_, Int& info) {
  info = 0;
  Uplo ul = Uplo::Upper;
  Diag d = Diag::NonUnit;
  if (!read_uplo(uplo, ul)) {
    info = -1;
  } else if (!read_diag(diag, d)) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZTPTRI" : "DTPTRI", -info);
    return;
  }
  invert_packed_triangle<T>(ul, d, n, ap_, info);
}

template <Scalar T>
void invert_packed_triangle(Uplo ul, Diag d, Int n, T* ap_, Int& info) {
  info = 0;
  const bool upper = ul == Uplo::Upper, nounit = d == Diag::NonUnit;
  const VectorView<T> ap{ap_};
  // The whole diagonal is tested before the first write, so a failure leaves ap as it came, for
  // pptri too.
  if (nounit) {
    Int jj = 1;
    for (Int j = 1; j <= n; ++j) {
      if (lin::zero_or_nan(ap(jj))) {  // a NaN counts as zero
        info = j;
        return;
      }
      // Steps to the next diagonal entry: for n = 3 the positions are 1, 3, 6 upper and 1, 4, 6
      // lower.
      jj += upper ? j + 1 : n - j + 1;
    }
  }
  if (upper) {
    Int jc = 1;
    for (Int j = 1; j <= n; ++j) {
      T ajj = lin::minus_one<T>;
      if (nounit) {
        ap(jc + j - 1) = lin::reciprocal(ap(jc + j - 1));
        ajj = -ap(jc + j - 1);
      }
      // The leading j-1 columns already hold their inverse; multiplying by it and then by -1/A(j,
      // j) gives column j of the inverse.
      lin::tpmv(Uplo::Upper, Op::NoTrans, d, j - 1, ap_, ap.at(jc), 1);
      lin::scal(j - 1, ajj, ap.at(jc), 1);
      jc += j;
    }
  } else {
    // Lower columns depend on the trailing triangle, so the sweep runs backwards, with jclast at
    // the start of the inverted part.
    Int jc = n * (n + 1) / 2, jclast = 0;
    for (Int j = n; j >= 1; --j) {
      T ajj = lin::minus_one<T>;
      if (nounit) {
        ap(jc) = lin::reciprocal(ap(jc));
        ajj = -ap(jc);
      }
      if (j < n) {
        lin::tpmv(Uplo::Lower, Op::NoTrans, d, n - j, ap.at(jclast), ap.at(jc + 1), 1);
        lin::scal(n - j, ajj, ap.at(jc + 1), 1);
      }
      jclast = jc;
      // Column j-1 has n-j+2 entries: for n = 3, jc goes 6, 4, 1.
      jc = jc - n + j - 2;
    }
  }
}

template <Scalar T>
void pptri(char uplo, Int n, T* ap_, Int& info) {
  Uplo ul = Uplo::Upper;
  if (!lin::packed_args_ok(is_complex<T> ? "ZPPTRI" : "DPPTRI", uplo, n, ul, info) || n == 0) return;
  const bool upper = ul == Uplo::Upper;
  invert_packed_triangle<T>(ul, Diag::NonUnit, n, ap_, info);
  if (info > 0) return;
  const VectorView<T> ap{ap_};
  if (upper) {
    Int jj = 0;
    for (Int j = 1; j <= n; ++j) {
      const Int jc = jj + 1;
      jj += j;
      // The update must read column j before rscal overwrites it with its multiple by the
      // diagonal.
      if (j > 1) lin::hpr(Uplo::Upper, j - 1, 1.0, ap.at(jc), 1, ap_);
      lin::rscal(j, real(ap(jj)), ap.at(jc), 1);
    }
  } else {
    Int jj = 1;
    for (Int j = 1; j <= n; ++j) {
      const Int jjn = jj + n - j + 1;
      // The dot product needs the column below the diagonal, which tpmv then overwrites; columns
      // after j still hold the inverted factor.
      ap(jj) = lin::from_real<T>(real(lin::dotc(n - j + 1, ap.at(jj), 1, ap.at(jj), 1)));
      if (j < n) lin::tpmv(Uplo::Lower, lin::op_c<T>, Diag::NonUnit, n - j, ap.at(jjn), ap.at(jj + 1), 1);
      jj = jjn;
    }
  }
}

template void tptri<double>(char, char, Int, double*, Int&);
template void pptri<double>(char, Int, double*, Int&);
template void tptri<zcomplex>(char, char, Int, zcomplex*, Int&);
template void invert_packed_triangle<double>(Uplo, Diag, Int, double*, Int&);
template void invert_packed_triangle<zcomplex>(Uplo, Diag, Int, zcomplex*, Int&);
template void pptri<zcomplex>(char, Int, zcomplex*, Int&);

}  // namespace qel
