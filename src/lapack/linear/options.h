// The option letters of the linear-system routines and the argument checks of the routines on one
// triangle of a square matrix, full or packed. A routine parses its letters here, once, where it
// checks them; its body and the routines it calls inside the library take the parsed form.
#pragma once

#include <algorithm>
#include <string_view>

#include "core/types.h"
#include "lapack/base/machine.h"
#include "service/error.h"

namespace qel::lin {

/// uplo "U" or "L", any case; false for any other letter.
inline bool read_uplo(char letter, Uplo& uplo) {
  uplo = qel_serv_lsame(letter, 'U') ? Uplo::Upper : Uplo::Lower;
  return uplo == Uplo::Upper || qel_serv_lsame(letter, 'L');
}

/// diag "N" (non-unit) or "U" (unit), any case; false for any other letter.
inline bool read_diag(char letter, Diag& diag) {
  diag = qel_serv_lsame(letter, 'N') ? Diag::NonUnit : Diag::Unit;
  return diag == Diag::NonUnit || qel_serv_lsame(letter, 'U');
}

/// trans "N", "T" or "C", any case. "C" is the conjugate transpose of complex data and the plain
/// transpose of real data; false for any other letter.
template <Scalar T>
bool read_trans(char letter, Op& op) {
  if (qel_serv_lsame(letter, 'N')) {
    op = Op::NoTrans;
    return true;
  }
  op = is_complex<T> && qel_serv_lsame(letter, 'C') ? Op::ConjTrans : Op::Trans;
  return qel_serv_lsame(letter, 'T') || qel_serv_lsame(letter, 'C');
}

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

/// The same checks for a routine that hands its letter on to routines that check it again.
inline bool triangle_args_ok(std::string_view name, char uplo, Int n, Int lda, Int& info) {
  Uplo parsed = Uplo::Upper;
  return triangle_args_ok(name, uplo, n, lda, parsed, info);
}

}  // namespace qel::lin
