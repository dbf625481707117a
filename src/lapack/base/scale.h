// Scaling a matrix, or the stored part of a triangular, Hessenberg or band matrix, by cto/cfrom
// without forming a factor that overflows or underflows.
#pragma once

#include "core/types.h"

namespace qel {

/// Multiplies the part of a that `type` selects ("G", "L", "U", "H", "B", "Q", "Z", any case) by
/// cto/cfrom, in passes of safe factors. info = -k for a bad argument k (reported).
template <Scalar T>
void lascl(char type, Int kl, Int ku, double cfrom, double cto, Int m, Int n, T* a, Int lda, Int& info);
inline constexpr auto& qel_lapack_dlascl = lascl<double>;
inline constexpr auto& qel_lapack_zlascl = lascl<zcomplex>;

}  // namespace qel
