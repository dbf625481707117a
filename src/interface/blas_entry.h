// The shape of every Fortran-style BLAS entry: the classic argument list by pointer, integers as
// 32-bit values, which the entry sign-extends into 64-bit locals before it calls the internal
// routine. Level-2 and level-3 entries run their argument checker first and return without
// computing when it reported.
//
//   void dgemv(const char* trans, const f_int* m, ...) {
//     const Int m64 = widen(m), ...;
//     if (qel_blas_argcheck_dgemv(*trans, m64, ...)) return;
//     qel_blas_dgemv(parse_op(*trans), m64, ...);
//   }
//
// The entries are internal (the CBLAS functions call them); they hold no state, allocate nothing
// and read each integer argument exactly once.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace qel {

/// An integer argument as the Fortran-style entries receive it.
using f_int = std::int32_t;

/// Sign extension of one 32-bit integer argument: -1 stays -1.
inline Int widen(const f_int* p) { return static_cast<Int>(*p); }

}  // namespace qel
