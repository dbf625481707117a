// The argument checks that the orthogonal factorizations share: the shape of A that every one
// starts with, as the unblocked factorizations run it alone, and the blocked QR and LQ with their
// workspace size.
#pragma once

#include <algorithm>
#include <string_view>

#include "core/types.h"
#include "lapack/orthogonal/blas_calls.h"
#include "service/error.h"

namespace qel::orth {

/// The first bad one of m (-1), n (-2) and lda >= max(1, m) (-4) as -position, or 0.
inline Int shape_error(Int m, Int n, Int lda) {
  if (m < 0) return -1;
  if (n < 0) return -2;
  if (lda < std::max<Int>(1, m)) return -4;
  return 0;
}

/// Checks the shape into info, reporting the first bad argument under `name`; answers whether all
/// are good.
inline bool unblocked_args_ok(std::string_view name, Int m, Int n, Int lda, Int& info) {
  info = shape_error(m, n, lda);
  if (info != 0) qel_serv_xerbla(name, -info);
  return info == 0;
}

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
