// The unblocked Cholesky front and the tables of its kernel dispatchers.
#include "lapack/linear/potf2.h"

#include "lapack/linear/options.h"

namespace qel {

// Checks the arguments of the real and complex unblocked Cholesky factorizations and hands valid,
// non-empty problems to potf2_kernel. Each table lists four variants of one kernel, from the
// default to SSE4.2, for one data type and triangle.
constinit Dispatcher<dpotf2_kernel_fn> qel_lapack_xdpotf2_upper{
    &qel_lapack_dpotf2_upper_def, &qel_lapack_dpotf2_upper_sse3, &qel_lapack_dpotf2_upper_ssse3,
    &qel_lapack_dpotf2_upper_sse42};
constinit Dispatcher<dpotf2_kernel_fn> qel_lapack_xdpotf2_lower{
    &qel_lapack_dpotf2_lower_def, &qel_lapack_dpotf2_lower_sse3, &qel_lapack_dpotf2_lower_ssse3,
    &qel_lapack_dpotf2_lower_sse42};

constinit Dispatcher<zpotf2_kernel_fn> qel_lapack_xzpotf2_upper{
    &qel_lapack_zpotf2_upper_def, &qel_lapack_zpotf2_upper_sse3, &qel_lapack_zpotf2_upper_ssse3,
    &qel_lapack_zpotf2_upper_sse42};
constinit Dispatcher<zpotf2_kernel_fn> qel_lapack_xzpotf2_lower{
    &qel_lapack_zpotf2_lower_def, &qel_lapack_zpotf2_lower_sse3, &qel_lapack_zpotf2_lower_ssse3,
    &qel_lapack_zpotf2_lower_sse42};

void qel_lapack_dpotf2(char uplo, Int n, double* a, Int lda, Int& info) {
  Uplo ul = Uplo::Upper;
  // The check runs first because it sets ul and clears info; n = 0 then returns with info 0.
  if (lin::triangle_args_ok("DPOTF2", uplo, n, lda, ul, info) && n > 0) potf2_kernel(ul, n, a, lda, info);
}

void qel_lapack_zpotf2(char uplo, Int n, zcomplex* a, Int lda, Int& info) {
  Uplo ul = Uplo::Upper;
  // An empty matrix still needs lda >= 1: n = 0 with lda = 0 gives info -4.
  if (lin::triangle_args_ok("ZPOTF2", uplo, n, lda, ul, info) && n > 0) potf2_kernel(ul, n, a, lda, info);
}

}  // namespace qel
