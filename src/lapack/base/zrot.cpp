// The dispatcher of the complex rotation kernels.
#include "lapack/base/zrot.h"

namespace qel {

constinit Dispatcher<zrot_fn> qel_lapack_xzrot{&qel_lapack_zrot_def, &qel_lapack_zrot_sse3,
                                               &qel_lapack_zrot_ssse3, &qel_lapack_zrot_sse42};

}  // namespace qel
