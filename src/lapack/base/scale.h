// Scaling a matrix, or the stored part of a triangular, Hessenberg or band matrix, by cto/cfrom
// without forming a factor that overflows or underflows, and the choice of a safe norm to scale to.
#pragma once

#include "core/types.h"

namespace qel {

/// Multiplies the part of a that `type` selects ("G", "L", "U", "H", "B", "Q", "Z", any case) by
/// cto/cfrom, in passes of safe factors. info = -k for a bad argument k (reported).
template <Scalar T>
void lascl(char type, Int kl, Int ku, double cfrom, double cto, Int m, Int n, T* a, Int lda, Int& info);
inline constexpr auto& qel_lapack_dlascl = lascl<double>;
inline constexpr auto& qel_lapack_zlascl = lascl<zcomplex>;

/// The norm to scale a matrix to, whose largest entry is nrm, so that it lies in [smlnum, bignum]:
/// smlnum for a nonzero nrm below it, bignum above it; false when no scaling is needed.
inline bool safe_scale(double nrm, double smlnum, double bignum, double& to) {
  if (nrm > 0.0 && nrm < smlnum) {
    to = smlnum;
    return true;
  }
  if (nrm > bignum) {
    to = bignum;
    return true;
  }
  return false;
}

}  // namespace qel
