// The dispatcher of the unrolled reflector application.
#include "lapack/base/larfx.h"

namespace qel {

constinit Dispatcher<dlarfx_fn> qel_lapack_xdlarfx{&qel_lapack_dlarfx_def, &qel_lapack_dlarfx_sse3,
                                                   &qel_lapack_dlarfx_ssse3, &qel_lapack_dlarfx_sse42};

}  // namespace qel
