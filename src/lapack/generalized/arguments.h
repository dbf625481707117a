// The option letters of the generalized routines and the argument checks that their real and
// complex forms share.
#pragma once

#include <algorithm>
#include <cstdint>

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

/// The options of the eigenvectors of a pencil in Schur form: side 'R', 'L' or 'B' (both);
/// howmny 'A' (all), 'S' (those selected) or 'B'/'T' (all, back-transformed).
struct EigenvectorOptions {
  bool selected, back, left, right, valid_side, valid_howmny;

  EigenvectorOptions(char side, char howmny)
      : selected(qel_serv_lsame(howmny, 'S')),
        back(qel_serv_lsame(howmny, 'B') || qel_serv_lsame(howmny, 'T')),
        left(qel_serv_lsame(side, 'L') || qel_serv_lsame(side, 'B')),
        right(qel_serv_lsame(side, 'R') || qel_serv_lsame(side, 'B')),
        valid_side(left || right),
        valid_howmny(qel_serv_lsame(howmny, 'A') || selected || back) {}

  /// The first bad one of the options, n, lds and ldp as -position, or 0.
  Int first_error(Int n, Int lds, Int ldp) const {
    if (!valid_side) return -1;
    if (!valid_howmny) return -2;
    if (n < 0) return -4;
    if (lds < std::max<Int>(1, n)) return -6;
    if (ldp < std::max<Int>(1, n)) return -8;
    return 0;
  }
  /// The first bad one of ldvl, ldvr and mm (im columns wanted) as -position, or 0.
  Int output_error(Int n, Int ldvl, Int ldvr, Int mm, Int im) const {
    if ((left && ldvl < n) || ldvl < 1) return -10;
    if ((right && ldvr < n) || ldvr < 1) return -12;
    if (mm < im) return -13;
    return 0;
  }
};

}  // namespace qel::generalized
