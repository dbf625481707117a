// The argument check of the blocked QR and LQ factorizations: the shape of A that every
// factorization starts with, and the workspace size.
#pragma once

#include <algorithm>
#include <string_view>

#include "core/types.h"
#include "lapack/base/arguments.h"
#include "lapack/orthogonal/blas_calls.h"
#include "service/error.h"

namespace qel::orth {

/// Checks the shape and lwork >= max(1, lwmin) unless lwork is -1 (-7) into info. A bad call
/// receives lwkopt in work(1) before it is reported under `name`. Answers whether all are good.
template <Scalar T>
bool blocked_args_ok(std::string_view name, Int m, Int n, Int lda, Int lwork, Int lwmin, Int lwkopt, T* work,
                     Int& info) {
  info = shape_error(m, n, lda);
  if (info == 0 && lwork < std::max<Int>(1, lwmin) && lwork != -1) info = -7;
  if (info != 0) {
    work[0] = size_value<T>(lwkopt);
    qel_serv_xerbla(name, -info);
  }
  return info == 0;
}

}  // namespace qel::orth
