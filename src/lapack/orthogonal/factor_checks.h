// The argument check that the unblocked orthogonal factorizations share.
#pragma once

#include <algorithm>
#include <string_view>

#include "core/types.h"
#include "service/error.h"

namespace qel::orth {

/// Checks m (-1), n (-2) and lda >= max(1, m) (-4) into info, reporting the first bad one under
/// `name`; answers whether all are good.
inline bool unblocked_args_ok(std::string_view name, Int m, Int n, Int lda, Int& info) {
  info = 0;
  if (m < 0) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (lda < std::max<Int>(1, m)) {
    info = -4;
  }
  if (info != 0) qel_serv_xerbla(name, -info);
  return info == 0;
}

}  // namespace qel::orth
