// Inverse of a triangular matrix, in place.
#pragma once

#include "core/types.h"

namespace qel {

/// Inverts the uplo ("U"/"L") triangle of A, diag "N" non-unit or "U" unit (any case), by block
/// columns with the threaded triangular multiply and solve. info: 0, -1 uplo, -2 diag, -3 n,
/// -5 lda ("DTRTRI" / "ZTRTRI"), or the first diagonal entry that equals zero (complex: both
/// parts; A untouched). A NaN on the diagonal is not a zero: the inverse carries it.
template <Scalar T>
void trtri(char uplo, char diag, Int n, T* a, Int lda, Int& info);
/// The same with uplo and diag parsed and the arguments trusted; info 0 or the first zero on the
/// diagonal.
template <Scalar T>
void invert_triangle(Uplo uplo, Diag diag, Int n, T* a, Int lda, Int& info);
/// The unblocked inverse ("DTRTI2" / "ZTRTI2" for its argument errors); tests no diagonal entry.
/// A complex reciprocal is formed in extended precision as two quotients.
template <Scalar T>
void trti2(char uplo, char diag, Int n, T* a, Int lda, Int& info);

inline constexpr auto& qel_lapack_dtrtri = trtri<double>;
inline constexpr auto& qel_lapack_ztrtri = trtri<zcomplex>;
inline constexpr auto& qel_lapack_dtrti2 = trti2<double>;
inline constexpr auto& qel_lapack_ztrti2 = trti2<zcomplex>;

}  // namespace qel
