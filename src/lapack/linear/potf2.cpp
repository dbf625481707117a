// The unblocked Cholesky front and the tables of its kernel dispatchers.
#include "lapack/linear/potf2.h"

#include <algorithm>
#include <string_view>

#include "lapack/base/machine.h"
#include "service/error.h"

namespace qel {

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

namespace {

template <Scalar T, class Upper, class Lower>
void front(std::string_view name, char uplo, Int n, T* a, Int lda, Int& info, Upper& up, Lower& low) {
  info = 0;
  const bool upper = qel_serv_lsame(uplo, 'U');
  if (!upper && !qel_serv_lsame(uplo, 'L')) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (lda < std::max<Int>(1, n)) {
    info = -4;
  }
  if (info != 0) {
    qel_serv_xerbla(name, -info);
    return;
  }
  if (n == 0) return;
  if (upper) {
    up(n, a, lda, info);
  } else {
    low(n, a, lda, info);
  }
}

}  // namespace

void qel_lapack_dpotf2(char uplo, Int n, double* a, Int lda, Int& info) {
  front("DPOTF2", uplo, n, a, lda, info, qel_lapack_xdpotf2_upper, qel_lapack_xdpotf2_lower);
}

void qel_lapack_zpotf2(char uplo, Int n, zcomplex* a, Int lda, Int& info) {
  front("ZPOTF2", uplo, n, a, lda, info, qel_lapack_xzpotf2_upper, qel_lapack_xzpotf2_lower);
}

}  // namespace qel
