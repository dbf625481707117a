// The inverse of a positive definite matrix from its Cholesky factor: the triangular inverse of
// the factor, then its product with its own transpose.
#include "lapack/linear/cholesky.h"
#include "lapack/linear/options.h"
#include "lapack/linear/trtri.h"

namespace qel {

template <Scalar T>
void potri(char uplo, Int n, T* a, Int lda, Int& info) {
  Uplo ul = Uplo::Upper;
  if (!lin::triangle_args_ok(is_complex<T> ? "ZPOTRI" : "DPOTRI", uplo, n, lda, ul, info) || n == 0) return;
  invert_triangle<T>(ul, Diag::NonUnit, n, a, lda, info);
  if (info == 0) triangle_product<T>(ul, n, a, lda);
}

template void potri<double>(char, Int, double*, Int, Int&);
template void potri<zcomplex>(char, Int, zcomplex*, Int, Int&);

}  // namespace qel
