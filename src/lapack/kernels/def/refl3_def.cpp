// The order-3 reflector of CPU type 0: the three scalars broadcast by a copy and an unpack-low (SSE2 only).
#include "lapack/base/refl3.h"
#include "lapack/kernels/common/refl3.h"

namespace qel {

void qel_lapack_drefl3_def(Int n, double* x, Int, double* y, Int, double* z, Int, double tau, double v2,
                           double v3) {
  kernels::refl3<Sse2>(n, x, y, z, tau, v2, v3);
}

}  // namespace qel
