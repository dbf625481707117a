// The bulge reflector kernels of this CPU type (CPU type 0: SSE2 only; the complex kernels in scalar
// arithmetic).
#include "core/lanes.h"
#include "lapack/base/bulge_reflectors.h"
#include "lapack/kernels/common/bulge_reflectors.h"

namespace qel {

void qel_lapack_drefl3_def(Int n, double* x, Int, double* y, Int, double* z, Int, double tau, double w2,
                           double w3) {
  bulge::refl3<Sse2>(n, x, y, z, tau, w2, w3);
}

void qel_lapack_drefl2_def(Int n, double* x, Int, double* y, Int, double tau, double w2) {
  bulge::refl2<Sse2>(n, x, y, tau, w2);
}

void qel_lapack_zrefl3_def(Int n, zcomplex* x, Int, zcomplex* y, Int, zcomplex* z, Int, zcomplex tau,
                           zcomplex w2, zcomplex w3) {
  bulge::zrefl_scalar<3>(n, x, y, z, tau, w2, w3);
}

void qel_lapack_zrefl2_def(Int n, zcomplex* x, Int, zcomplex* y, Int, zcomplex tau, zcomplex w2) {
  bulge::zrefl_scalar<2>(n, x, y, nullptr, tau, w2, zcomplex{});
}

}  // namespace qel
