// Internal routines of the CPU type 2 multiply shared between its files.
#pragma once

#include "core/types.h"

namespace qel {

/// The type 2 packed kernel on the depth steps l0 .. l0+kp-1 of a packed B panel (kp a multiple
/// of 4): lets a worker take a panel deeper than its A panel in chunks.
void ssse3_dgemm_kernel_at_depth(Int m, Int n, Int kp, const double* pa, Int ldpa, const double* pb, Int ldpb,
                                 Int l0, double* c, Int ldc, double* work);

}  // namespace qel
