// The solve with a Cholesky factor and the simple driver that factors first.
#include <algorithm>
#include <string_view>

#include "lapack/base/arguments.h"
#include "lapack/linear/blas3_calls.h"
#include "lapack/linear/cholesky.h"
#include "service/error.h"

namespace qel {
namespace {

/// The checks that both routines share, in their order; 0 when all pass. ul receives the triangle.
Int check(char uplo, Int n, Int nrhs, Int lda, Int ldb, Uplo& ul) {
  if (!read_uplo(uplo, ul)) return -1;
  if (n < 0) return -2;
  if (nrhs < 0) return -3;
  if (lda < std::max<Int>(1, n)) return -5;
  if (ldb < std::max<Int>(1, n)) return -7;
  return 0;
}

/// Both triangular solves with the factor in the ul triangle, on all of B.
template <Scalar T>
void solve(Uplo ul, Int n, Int nrhs, const T* a, Int lda, T* b, Int ldb) {
  if (ul == Uplo::Upper) {
    lin::trsm(Side::Left, Uplo::Upper, lin::op_c<T>, Diag::NonUnit, n, nrhs, lin::one<T>, a, lda, b, ldb);
    lin::trsm(Side::Left, Uplo::Upper, Op::NoTrans, Diag::NonUnit, n, nrhs, lin::one<T>, a, lda, b, ldb);
  } else {
    lin::trsm(Side::Left, Uplo::Lower, Op::NoTrans, Diag::NonUnit, n, nrhs, lin::one<T>, a, lda, b, ldb);
    lin::trsm(Side::Left, Uplo::Lower, lin::op_c<T>, Diag::NonUnit, n, nrhs, lin::one<T>, a, lda, b, ldb);
  }
}

}  // namespace

template <Scalar T>
void potrs(char uplo, Int n, Int nrhs, const T* a, Int lda, T* b, Int ldb, Int& info) {
  Uplo ul = Uplo::Upper;
  info = check(uplo, n, nrhs, lda, ldb, ul);
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZPOTRS" : "DPOTRS", -info);
    return;
  }
  if (n > 0 && nrhs > 0) solve<T>(ul, n, nrhs, a, lda, b, ldb);
}

template <Scalar T>
void posv(char uplo, Int n, Int nrhs, T* a, Int lda, T* b, Int ldb, Int& info) {
  Uplo ul = Uplo::Upper;
  info = check(uplo, n, nrhs, lda, ldb, ul);
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZPOSV " : "DPOSV ", -info);
    return;
  }
  if (n == 0) return;
  potrf_factor<T>(ul, n, a, lda, info);
  if (info == 0 && nrhs > 0) solve<T>(ul, n, nrhs, a, lda, b, ldb);
}

template void potrs<double>(char, Int, Int, const double*, Int, double*, Int, Int&);
template void posv<double>(char, Int, Int, double*, Int, double*, Int, Int&);
template void potrs<zcomplex>(char, Int, Int, const zcomplex*, Int, zcomplex*, Int, Int&);
template void posv<zcomplex>(char, Int, Int, zcomplex*, Int, zcomplex*, Int, Int&);

}  // namespace qel
