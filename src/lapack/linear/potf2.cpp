// The unblocked Cholesky front and the tables of its kernel dispatchers.
#include "lapack/linear/potf2.h"

#include <algorithm>

#include "lapack/base/machine.h"
#include "service/error.h"

namespace qel {

constinit Dispatcher<dpotf2_kernel_fn> qel_lapack_xdpotf2_upper{
    &qel_lapack_dpotf2_upper_def, &qel_lapack_dpotf2_upper_sse3, &qel_lapack_dpotf2_upper_ssse3,
    &qel_lapack_dpotf2_upper_sse42};
constinit Dispatcher<dpotf2_kernel_fn> qel_lapack_xdpotf2_lower{
    &qel_lapack_dpotf2_lower_def, &qel_lapack_dpotf2_lower_sse3, &qel_lapack_dpotf2_lower_ssse3,
    &qel_lapack_dpotf2_lower_sse42};

void qel_lapack_dpotf2(char uplo, Int n, double* a, Int lda, Int& info) {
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
    qel_serv_xerbla("DPOTF2", -info);
    return;
  }
  if (n == 0) return;
  if (upper) {
    qel_lapack_xdpotf2_upper(n, a, lda, info);
  } else {
    qel_lapack_xdpotf2_lower(n, a, lda, info);
  }
}

}  // namespace qel
