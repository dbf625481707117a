// Solves op(A)*X = B with the band LU factors of `gbtrf` (U in rows 1..kl+ku+1 of ab, the
// multipliers below, interchanges in ipiv). trans "N", "T" or "C" in any case; for real data "C"
// is the transpose. B (n x nrhs) is overwritten by X.
//
// `gbtrs` checks, then splits the right-hand sides over the team in chunks of an even width when
// there are enough of them; `gbtrs_seq` solves blocks of right-hand sides with level-3 calls on
// dense views of the band (leading dimension ldab-1) and a small work block; `gbtrs_unb` applies
// inv(L) with rank-1 updates and inv(U) with the banded triangular solve, one column at a time.
// The blocked solve goes the unblocked way when blocking does not pay or its block cannot be had.
// All three check their arguments and report under "DGBTRS" or "ZGBTRS", then run their body on
// the parsed trans (`band_solve`, `band_solve_blocked`, `band_solve_unblocked`), which trusts its
// arguments; a zero pivot of U is not detected (the solve divides by it).
#pragma once

#include "core/types.h"

namespace qel {

template <Scalar T>
void gbtrs(char trans, Int n, Int kl, Int ku, Int nrhs, const T* ab, Int ldab, const Int* ipiv, T* b, Int ldb,
           Int& info);
template <Scalar T>
void gbtrs_seq(char trans, Int n, Int kl, Int ku, Int nrhs, const T* ab, Int ldab, const Int* ipiv, T* b,
               Int ldb, Int& info);
template <Scalar T>
void gbtrs_unb(char trans, Int n, Int kl, Int ku, Int nrhs, const T* ab, Int ldab, const Int* ipiv, T* b,
               Int ldb, Int& info);

/// The three solves with trans parsed (Op::ConjTrans for complex data only) and the arguments
/// trusted.
template <Scalar T>
void band_solve(Op trans, Int n, Int kl, Int ku, Int nrhs, const T* ab, Int ldab, const Int* ipiv, T* b,
                Int ldb);
template <Scalar T>
void band_solve_blocked(Op trans, Int n, Int kl, Int ku, Int nrhs, const T* ab, Int ldab, const Int* ipiv,
                        T* b, Int ldb);
template <Scalar T>
void band_solve_unblocked(Op trans, Int n, Int kl, Int ku, Int nrhs, const T* ab, Int ldab, const Int* ipiv,
                          T* b, Int ldb);

inline constexpr auto& qel_lapack_dgbtrs = gbtrs<double>;
inline constexpr auto& qel_lapack_dgbtrs_seq = gbtrs_seq<double>;
inline constexpr auto& qel_lapack_dgbtrs_unb = gbtrs_unb<double>;
inline constexpr auto& qel_lapack_zgbtrs_unb = gbtrs_unb<zcomplex>;
inline constexpr auto& qel_lapack_zgbtrs = gbtrs<zcomplex>;
inline constexpr auto& qel_lapack_zgbtrs_seq = gbtrs_seq<zcomplex>;

}  // namespace qel
