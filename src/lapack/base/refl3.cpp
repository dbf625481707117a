// The order-3 reflector's dispatcher.
#include "lapack/base/refl3.h"

namespace qel {

constinit Dispatcher<drefl3_fn> qel_lapack_xdrefl3{&qel_lapack_drefl3_def, &qel_lapack_drefl3_sse3,
                                                   &qel_lapack_drefl3_ssse3, &qel_lapack_drefl3_sse42};

}  // namespace qel
