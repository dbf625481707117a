// The tables of the banded triangular solves.
#include "blas/dispatch/band.h"

namespace qel {

constinit Dispatcher<dtbsv_fn> qel_blas_xdtbsv{&qel_blas_dtbsv_def, &qel_blas_dtbsv_sse3,
                                               &qel_blas_dtbsv_ssse3, &qel_blas_dtbsv_sse42};
constinit Dispatcher<ztbsv_fn> qel_blas_xztbsv{&qel_blas_ztbsv_def, &qel_blas_ztbsv_sse3,
                                               &qel_blas_ztbsv_ssse3, &qel_blas_ztbsv_sse42};

}  // namespace qel
