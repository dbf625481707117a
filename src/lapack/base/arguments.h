// The argument checks that the LAPACK families share: the shape of a general m x n matrix A with
// which the LU, QR, LQ, RQ and bidiagonal factorizations all start.
#pragma once

#include <algorithm>
#include <string_view>

#include "core/types.h"
#include "service/error.h"

namespace qel {

/// The first bad one of m (-1), n (-2) and lda >= max(1, m) (-4) as -position, or 0.
inline Int shape_error(Int m, Int n, Int lda) {
  if (m < 0) return -1;
  if (n < 0) return -2;
  if (lda < std::max<Int>(1, m)) return -4;
  return 0;
}

/// Checks the shape of A into info, reporting the first bad argument under `name`; answers
/// whether all are good.
inline bool shape_args_ok(std::string_view name, Int m, Int n, Int lda, Int& info) {
  info = shape_error(m, n, lda);
  if (info != 0) qel_serv_xerbla(name, -info);
  return info == 0;
}

}  // namespace qel
