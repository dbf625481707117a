// The argument checks of the linear-system routines on one triangle of a square matrix, full or
// packed, and the letter of a triangle for the block-size queries. A routine parses its letters
// once, where it checks them; its body and the routines it calls inside the library take the
// parsed form.
#pragma once

#include <algorithm>
#include <string_view>

#include "core/types.h"
#include "lapack/base/arguments.h"
#include "service/error.h"

namespace qel::lin {

/// The letter of a triangle, for the block-size queries that take the option string.
constexpr char option_letter(Uplo uplo) { return uplo == Uplo::Upper ? 'U' : 'L'; }

/// The checks of a routine on the uplo triangle of an n x n A: uplo (-1), n (-2) and lda >=
/// max(1, n) (-4). Sets info, reports the first failure under `name` and answers whether all
/// pass; `parsed` receives the triangle.
inline bool triangle_args_ok(std::string_view name, char uplo, Int n, Int lda, Uplo& parsed, Int& info) {
  info = 0;
  if (!read_uplo(uplo, parsed)) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (lda < std::max<Int>(1, n)) {
    info = -4;
  }
  if (info != 0) qel_serv_xerbla(name, -info);
  return info == 0;
}
/// The checks of a routine on the uplo triangle of a packed matrix of order n: uplo (-1) and n
/// (-2), as the same routine on full storage without its lda.
inline bool packed_args_ok(std::string_view name, char uplo, Int n, Uplo& parsed, Int& info) {
  info = 0;
  if (!read_uplo(uplo, parsed)) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  }
  if (info != 0) qel_serv_xerbla(name, -info);
  return info == 0;
}

}  // namespace qel::lin
