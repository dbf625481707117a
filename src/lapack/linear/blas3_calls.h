// The level-3 calls of the linear-system routines, by element type. Each forwards to the library's
// threaded front, which runs on one thread when it is called inside a parallel region in dynamic
// mode.
#pragma once

#include "lapack/base/blas_calls.h"
#include "lapack/linear/blas_calls.h"

namespace qel::lin {

using typed::gemm;
using typed::trmm;
using typed::trsm;

}  // namespace qel::lin
