// The unrolled reflector application of this CPU type (CPU type 0: SSE2 only).
#include "core/lanes.h"
#include "lapack/base/larfx.h"
#include "lapack/kernels/common/larfx.h"

namespace qel {

void qel_lapack_dlarfx_def(Side side, Int m, Int n, const double* v, double tau, double* c, Int ldc,
                           double* work) {
  larfx::apply<Sse2, &qel_blas_dger_def>(side, m, n, v, tau, c, ldc, work);
}

}  // namespace qel
