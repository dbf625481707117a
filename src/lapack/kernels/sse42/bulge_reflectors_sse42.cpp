// The bulge reflector kernels of this CPU type (CPU types 1 to 3 run the same SSE3 code).
#include "core/lanes.h"
#include "lapack/base/bulge_reflectors.h"
#include "lapack/kernels/common/bulge_reflectors.h"

namespace qel {

void qel_lapack_drefl3_sse42(Int n, double* x, Int, double* y, Int, double* z, Int, double tau, double w2,
                             double w3) {
  bulge::refl3<Sse3>(n, x, y, z, tau, w2, w3);
}

void qel_lapack_drefl2_sse42(Int n, double* x, Int, double* y, Int, double tau, double w2) {
  bulge::refl2<Sse3>(n, x, y, tau, w2);
}

void qel_lapack_zrefl3_sse42(Int n, zcomplex* x, Int, zcomplex* y, Int, zcomplex* z, Int, zcomplex tau,
                             zcomplex w2, zcomplex w3) {
  bulge::zrefl_packed<Sse3, 3>(n, x, y, z, tau, w2, w3);
}

void qel_lapack_zrefl2_sse42(Int n, zcomplex* x, Int, zcomplex* y, Int, zcomplex tau, zcomplex w2) {
  bulge::zrefl_packed<Sse3, 2>(n, x, y, nullptr, tau, w2, zcomplex{});
}

}  // namespace qel
