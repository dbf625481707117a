// The order-3 reflector of CPU type 2: the same code as type 3, with the SSE3 duplicating load.
#include "lapack/base/refl3.h"
#include "lapack/kernels/common/refl3.h"

namespace qel {

void qel_lapack_drefl3_ssse3(Int n, double* x, Int, double* y, Int, double* z, Int, double tau, double v2,
                             double v3) {
  kernels::refl3<Sse3>(n, x, y, z, tau, v2, v3);
}

}  // namespace qel
