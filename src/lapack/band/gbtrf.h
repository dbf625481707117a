// LU factorization with partial pivoting of a general m x n band matrix with kl subdiagonals and
// ku superdiagonals, in band storage: A(i,j) in ab(kv+1+i-j, j) with kv = kl+ku, ldab >= 2*kl+ku+1,
// rows 1..kl of ab free for the fill-in of the interchanges. On return U is in rows 1..kv+1 and
// the multipliers of column j below its diagonal; later interchanges are not applied to earlier
// multipliers. ipiv(j) is the row swapped with row j (1-based). info = j > 0 names the first
// column whose pivot is zero or NaN; the factorization still runs to its end.
//
// Three routines and one algorithm: `gbtrf` checks, then runs on the thread team when there are at
// least two threads, ku > 64 and kl >= 32 (blocks of 32 columns); `gbtrf_seq` is the same blocked
// factorization on the calling thread (it checks nothing and expects info = 0); `gbtf2` is the
// column-by-column factorization that both fall back to for narrow bands. The blocked forms keep
// the two triangles that leave the band in fixed 65 x 64 arrays on the stack, call the progress
// hook after each block and stop when bit 0 of its answer is set.
#pragma once

#include "core/types.h"

namespace qel {

template <Scalar T>
void gbtf2(Int m, Int n, Int kl, Int ku, T* ab, Int ldab, Int* ipiv, Int& info);
template <Scalar T>
void gbtrf_seq(Int m, Int n, Int kl, Int ku, T* ab, Int ldab, Int* ipiv, Int& info);
template <Scalar T>
void gbtrf(Int m, Int n, Int kl, Int ku, T* ab, Int ldab, Int* ipiv, Int& info);

inline constexpr auto& qel_lapack_dgbtf2 = gbtf2<double>;
inline constexpr auto& qel_lapack_zgbtf2 = gbtf2<zcomplex>;
inline constexpr auto& qel_lapack_dgbtrf_seq = gbtrf_seq<double>;
inline constexpr auto& qel_lapack_dgbtrf = gbtrf<double>;
inline constexpr auto& qel_lapack_zgbtrf_seq = gbtrf_seq<zcomplex>;
inline constexpr auto& qel_lapack_zgbtrf = gbtrf<zcomplex>;

}  // namespace qel
