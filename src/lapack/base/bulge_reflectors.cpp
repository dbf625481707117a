// The dispatchers of the bulge reflector kernels.
#include "lapack/base/bulge_reflectors.h"

namespace qel {

// The variants stand in the order def, sse3, ssse3, sse42 in all four tables. A swapped pair would
// still compile, because the variants of one kernel share a function type. constinit forces
// constant initialization, so code in another file's static constructors can already find the
// pointers in place.
constinit Dispatcher<drefl3_fn> qel_lapack_xdrefl3{&qel_lapack_drefl3_def, &qel_lapack_drefl3_sse3,
                                                   &qel_lapack_drefl3_ssse3, &qel_lapack_drefl3_sse42};
constinit Dispatcher<drefl2_fn> qel_lapack_xdrefl2{&qel_lapack_drefl2_def, &qel_lapack_drefl2_sse3,
                                                   &qel_lapack_drefl2_ssse3, &qel_lapack_drefl2_sse42};
constinit Dispatcher<zrefl3_fn> qel_lapack_xzrefl3{&qel_lapack_zrefl3_def, &qel_lapack_zrefl3_sse3,
                                                   &qel_lapack_zrefl3_ssse3, &qel_lapack_zrefl3_sse42};
constinit Dispatcher<zrefl2_fn> qel_lapack_xzrefl2{&qel_lapack_zrefl2_def, &qel_lapack_zrefl2_sse3,
                                                   &qel_lapack_zrefl2_ssse3, &qel_lapack_zrefl2_sse42};

}  // namespace qel
