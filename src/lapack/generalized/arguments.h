// The option letters of the generalized routines and the argument checks that their real and
// complex forms share.
#pragma once

#include <algorithm>

#include "core/types.h"
#include "lapack/base/arguments.h"
#include "lapack/base/machine.h"

namespace qel::generalized {

/// A driver's vector option, which takes no "I": "N" none, "V" the vectors (an update of the
/// matrix the driver starts), any case; false for any other letter.
inline bool read_driver_job(char letter, VectorJob& job) {
  job = qel_serv_lsame(letter, 'V') ? VectorJob::Update : VectorJob::None;
  return job == VectorJob::Update || qel_serv_lsame(letter, 'N');
}

/// Parses the QZ iteration's job, compq and compz into `parsed_job`, `jobq` and `jobz` and
/// answers the first bad argument as -position, or 0. ldq_position is the position of ldq (the
/// real routine's two eigenvalue arrays put it one place later than the complex one's); ldz and
/// lwork follow two and four places after it.
inline Int qz_argument_error(char job, char compq, char compz, Int n, Int ilo, Int ihi, Int ldh, Int ldt,
                             Int ldq, Int ldz, Int lwork, Int ldq_position, SchurJob& parsed_job,
                             VectorJob& jobq, VectorJob& jobz) {
  if (!read_schur_job(job, parsed_job)) return -1;
  if (!read_vector_job(compq, jobq)) return -2;
  if (!read_vector_job(compz, jobz)) return -3;
  const bool ilq = accumulates(jobq), ilz = accumulates(jobz);
  if (n < 0) return -4;
  if (ilo < 1) return -5;
  if (ihi > n || ihi < ilo - 1) return -6;
  if (ldh < n) return -8;
  if (ldt < n) return -10;
  if (ldq < 1 || (ilq && ldq < n)) return -ldq_position;
  if (ldz < 1 || (ilz && ldz < n)) return -(ldq_position + 2);
  if (lwork < std::max<Int>(1, n) && lwork != -1) return -(ldq_position + 4);
  return 0;
}

/// The checks of the eigenvectors of a pencil in Schur form, in their order: side (-1), howmny
/// (-2, "T" taken for "B"), n (-4), lds (-6), ldp (-8), then the pair's form (`form_error()`: 0,
/// -5 or -7), then ldvl (-10), ldvr (-12) and mm (-13) against `columns(howmny)` columns wanted.
/// Parses side and howmny and answers the first failure as -position, or 0.
template <class FormError, class Columns>
Int eigenvector_error(char side, char howmny, Int n, Int lds, Int ldp, Int ldvl, Int ldvr, Int mm,
                      FormError form_error, Columns columns, EigenvectorSide& parsed_side,
                      EigenvectorSet& parsed_howmny) {
  if (const Int bad = eigenvector_option_error(side, howmny, parsed_side, parsed_howmny, true)) return bad;
  if (n < 0) return -4;
  if (lds < std::max<Int>(1, n)) return -6;
  if (ldp < std::max<Int>(1, n)) return -8;
  if (const Int bad = form_error()) return bad;
  if ((wants_left(parsed_side) && ldvl < n) || ldvl < 1) return -10;
  if ((wants_right(parsed_side) && ldvr < n) || ldvr < 1) return -12;
  if (mm < columns(parsed_howmny)) return -13;
  return 0;
}

}  // namespace qel::generalized
