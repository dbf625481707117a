// The SVD of a real bidiagonal matrix by divide and conquer: B = U*S*VT, values decreasing.
//
// Without vectors, or with at most 25 rows, the small solver does it all. Otherwise B is scaled
// to a largest entry of 1, diagonal entries below eps are raised to +-eps, B is split where an
// off-diagonal entry is below eps, every block is solved by the explicit tree and the values are
// scaled back and sorted.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace qel {

/// What compq asks for: no vectors ("N"), the compact form in Q and IQ ("P"), or U and VT ("I").
enum class BidiagVectors : std::uint8_t { None, Compact, Full };

/// uplo "U"/"L"; compq "N" (values), "I" (U and VT, n x n) or "P" (the compact tree in q and
/// iq, with the copies of d and e, the rotations of a lower matrix and the exchange record of
/// the final sort). work: 4n for "N", 3n^2 + 4n (+2n-2 for "L") for "I"; iwork 8n. info: 0; -1, -2, -3, -7,
/// -9; > 0 a secular equation or QR iteration failed.
void qel_lapack_dbdsdc(char uplo, char compq, Int n, double* d, double* e, double* u, Int ldu, double* vt,
                       Int ldvt, double* q, Int* iq, double* work, Int* iwork, Int& info);
/// The same with uplo and compq parsed and the arguments trusted; info 0 or one of the positive
/// values.
void bidiag_divide_conquer(Uplo uplo, BidiagVectors vectors, Int n, double* d, double* e, double* u, Int ldu,
                           double* vt, Int ldvt, double* q, Int* iq, double* work, Int* iwork, Int& info);

}  // namespace qel
