// The block-size and tuning query of the LAPACK code.
//
// Every LAPACK routine that chooses a path asks `qel_lapack_ilaenv` by its six-letter name, an
// option string and up to four sizes whose meaning each caller fixes. The answers are block sizes
// (ispec 1), minimum block sizes (2), crossover points (3), the multishift QR parameters (12 to
// 16), the threaded LU's scheduling (17, 18) and the CPU type (19). Many are models of the sizes
// and of the thread count passed in; they set the workspace sizes that callers see. No state.
#pragma once

#include <string_view>

#include "core/types.h"

namespace qel {

/// The answer to `ispec` for routine `name` (case folded) with option `opts` (first byte only)
/// and sizes n1 to n4; -1 for an ispec outside 1 to 19.
Int qel_lapack_ilaenv(Int ispec, std::string_view name, std::string_view opts, Int n1, Int n2, Int n3,
                      Int n4);

/// The multishift QR parameters (ispec 12 to 16) for the active block ilo..ihi; -1 otherwise.
Int qel_lapack_iparmq(Int ispec, std::string_view name, std::string_view opts, Int n, Int ilo, Int ihi,
                      Int lwork);

}  // namespace qel
