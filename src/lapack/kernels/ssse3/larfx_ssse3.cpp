// The unrolled reflector application of this CPU type (CPU types 1 to 3 share the arithmetic; each calls its
// own rank-1 update).
#include "core/lanes.h"
#include "lapack/base/larfx.h"
#include "lapack/kernels/common/larfx.h"

namespace qel {

void qel_lapack_dlarfx_ssse3(Side side, Int m, Int n, const double* v, double tau, double* c, Int ldc,
                             double* work) {
  larfx::apply<Sse3, &qel_blas_dger_ssse3>(side, m, n, v, tau, c, ldc, work);
}

}  // namespace qel
