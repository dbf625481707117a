// The option letters and the argument checks that the real and complex routines on a Schur form
// share: the triangular Sylvester solve, the reordering by exchanges and the eigenvectors. Each
// routine parses its letters here once and works on the parsed form.
#pragma once

#include <algorithm>

#include "core/types.h"
#include "lapack/base/arguments.h"
#include "lapack/base/machine.h"
#include "service/error.h"

namespace qel::schur {

/// The op of a Sylvester operand: "N" gives Op::NoTrans; the transpose is "T" or "C" for real
/// data (Op::Trans) and "C" alone for complex data (Op::ConjTrans). Any case; false for any
/// other letter.
template <Scalar T>
bool sylvester_op(char letter, Op& op) {
  if (qel_serv_lsame(letter, 'N')) {
    op = Op::NoTrans;
    return true;
  }
  if constexpr (is_complex<T>) {
    op = Op::ConjTrans;
    return qel_serv_lsame(letter, 'C');
  } else {
    op = Op::Trans;
    return qel_serv_lsame(letter, 'T') || qel_serv_lsame(letter, 'C');
  }
}

/// The checks of the Sylvester solve: trana (-1), tranb (-2), isgn (-3), m (-4), n (-5), lda
/// (-7), ldb (-9), ldc (-11). Sets info, reports the first failure as "DTRSYL" or "ZTRSYL" and
/// answers whether all pass; opa and opb receive the parsed options.
template <Scalar T>
bool trsyl_args_ok(char trana, char tranb, Int isgn, Int m, Int n, Int lda, Int ldb, Int ldc, Op& opa,
                   Op& opb, Int& info) {
  info = 0;
  if (!sylvester_op<T>(trana, opa)) {
    info = -1;
  } else if (!sylvester_op<T>(tranb, opb)) {
    info = -2;
  } else if (isgn != 1 && isgn != -1) {
    info = -3;
  } else if (m < 0) {
    info = -4;
  } else if (n < 0) {
    info = -5;
  } else if (lda < std::max<Int>(1, m)) {
    info = -7;
  } else if (ldb < std::max<Int>(1, n)) {
    info = -9;
  } else if (ldc < std::max<Int>(1, m)) {
    info = -11;
  }
  if (info != 0) qel_serv_xerbla(is_complex<T> ? "ZTRSYL" : "DTRSYL", -info);
  return info == 0;
}

/// The Schur vectors' option of the reordering: "N" none, "V" update Q, any case; false for any
/// other letter ("I" too).
inline bool read_compq(char letter, VectorJob& compq) {
  return read_vector_job(letter, compq) && compq != VectorJob::FromIdentity;
}

/// The checks of the reordering by exchanges: compq "N" or "V" (-1), n (-2), ldt (-4), ldq (-6),
/// ifst (-7) and ilst (-8) within 1..n. Sets info, reports the first failure as "DTREXC" or
/// "ZTREXC" and answers whether all pass; parsed receives compq.
template <Scalar T>
bool trexc_args_ok(char compq, Int n, Int ldt, Int ldq, Int ifst, Int ilst, VectorJob& parsed, Int& info) {
  info = 0;
  if (!read_compq(compq, parsed)) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (ldt < std::max<Int>(1, n)) {
    info = -4;
  } else if (ldq < 1 || (accumulates(parsed) && ldq < std::max<Int>(1, n))) {
    info = -6;
  } else if (ifst < 1 || ifst > n) {
    info = -7;
  } else if (ilst < 1 || ilst > n) {
    info = -8;
  }
  if (info != 0) qel_serv_xerbla(is_complex<T> ? "ZTREXC" : "DTREXC", -info);
  return info == 0;
}

/// Parses the options of the eigenvectors of a Schur form, side ("R", "L" or "B") and howmny
/// ("A", "B" or "S"), both before any check, and answers the first bad one of side (-1), howmny
/// (-2), n (-4), ldt (-6), ldvl (-8) and ldvr (-10) as -position, or 0. mm (-11) is checked by
/// each routine once it has counted its columns.
inline Int eigenvector_error(char side, char howmny, Int n, Int ldt, Int ldvl, Int ldvr,
                             EigenvectorSide& parsed_side, EigenvectorSet& parsed_howmny) {
  if (const Int bad = eigenvector_option_error(side, howmny, parsed_side, parsed_howmny)) return bad;
  if (n < 0) return -4;
  if (ldt < std::max<Int>(1, n)) return -6;
  if (ldvl < 1 || (wants_left(parsed_side) && ldvl < n)) return -8;
  if (ldvr < 1 || (wants_right(parsed_side) && ldvr < n)) return -10;
  return 0;
}

}  // namespace qel::schur
