// The packed family: block copies between a packed triangle and full storage, the packed
// Cholesky factorization and solve, the packed triangular solve and the packed inverses.
//
// Packed storage holds one triangle of an n x n matrix column by column, 1-based: upper A(i, j),
// i <= j, at AP(i + j(j-1)/2); lower A(i, j), i >= j, at AP(i + (j-1)(2n-j)/2). The blocked
// paths unpack one block of the factor at a time into a work array and run level-3 operations
// on it; when the work array cannot be had they run forms that need none, with the same result.
// Options arrive as the caller's letters, which these routines check; the block copies have
// bodies on a parsed triangle for the library's own callers.
#pragma once

#include "core/types.h"

namespace qel {

/// Copies the stored entries of rows i1..i1+m-1, columns j1..j1+nc-1 of the packed matrix into
/// w(1..m, 1..nc) (leading dimension ldw); other positions of w are neither read nor written.
/// n is read for the lower triangle only.
template <Scalar T>
void unpack_block(Uplo uplo, const T* ap, Int n, Int i1, Int j1, Int m, Int nc, T* w, Int ldw);
/// The exact reverse of the unpack: the same entries from w back into the packed matrix.
template <Scalar T>
void pack_block(Uplo uplo, T* ap, Int n, Int i1, Int j1, Int m, Int nc, const T* w, Int ldw);
/// The two on a letter: uplo "U" or "u" is the upper triangle, any other letter the lower.
template <Scalar T>
void pp_unpack(char uplo, const T* ap, Int n, Int i1, Int j1, Int m, Int nc, T* w, Int ldw);
template <Scalar T>
void pp_pack(char uplo, T* ap, Int n, Int i1, Int j1, Int m, Int nc, const T* w, Int ldw);
inline constexpr auto& qel_lapack_dpp_unpack = pp_unpack<double>;
inline constexpr auto& qel_lapack_dpp_pack = pp_pack<double>;
inline constexpr auto& qel_lapack_zpp_unpack = pp_unpack<zcomplex>;
inline constexpr auto& qel_lapack_zpp_pack = pp_pack<zcomplex>;

/// A = U^T*U or L*L^T packed, in place. info -1 uplo, -2 n (as "DPPTRF"), or j > 0 when the
/// leading minor of order j is not positive definite (a NaN included).
template <Scalar T>
void pptrf(char uplo, Int n, T* ap, Int& info);
/// The same on the calling thread only.
template <Scalar T>
void pptrf_seq(char uplo, Int n, T* ap, Int& info);
inline constexpr auto& qel_lapack_dpptrf = pptrf<double>;
inline constexpr auto& qel_lapack_dpptrf_seq = pptrf_seq<double>;
inline constexpr auto& qel_lapack_zpptrf = pptrf<zcomplex>;
inline constexpr auto& qel_lapack_zpptrf_seq = pptrf_seq<zcomplex>;

/// Solves A*X = B with the packed factor of pptrf; B is n x nrhs (ldb). info -1 uplo, -2 n,
/// -3 nrhs, -6 ldb (as "DPPTRS"); the factor is not examined. The front spreads column blocks of
/// B over threads.
template <Scalar T>
void pptrs(char uplo, Int n, Int nrhs, const T* ap, T* b, Int ldb, Int& info);
template <Scalar T>
void pptrs_seq(char uplo, Int n, Int nrhs, const T* ap, T* b, Int ldb, Int& info);
inline constexpr auto& qel_lapack_dpptrs = pptrs<double>;
inline constexpr auto& qel_lapack_dpptrs_seq = pptrs_seq<double>;
inline constexpr auto& qel_lapack_zpptrs = pptrs<zcomplex>;
inline constexpr auto& qel_lapack_zpptrs_seq = pptrs_seq<zcomplex>;

/// Solves op(A)*X = B with A triangular and packed; trans "N", "T" or "C", diag "N" or "U".
/// info -1 uplo, -2 trans, -3 diag, -4 n, -5 nrhs, -8 ldb (as "DTPTRS"); j > 0 when diag is "N"
/// and A(j, j) is zero or NaN, B then untouched. The front spreads slabs of B over threads.
template <Scalar T>
void tptrs(char uplo, char trans, char diag, Int n, Int nrhs, const T* ap, T* b, Int ldb, Int& info);
template <Scalar T>
void tptrs_seq(char uplo, char trans, char diag, Int n, Int nrhs, const T* ap, T* b, Int ldb, Int& info);
inline constexpr auto& qel_lapack_dtptrs = tptrs<double>;
inline constexpr auto& qel_lapack_dtptrs_seq = tptrs_seq<double>;
inline constexpr auto& qel_lapack_ztptrs = tptrs<zcomplex>;
inline constexpr auto& qel_lapack_ztptrs_seq = tptrs_seq<zcomplex>;

/// Inverts a packed triangular matrix in place. info -1 uplo, -2 diag, -3 n (as "DTPTRI"); j > 0
/// when diag is "N" and A(j, j) is zero or NaN, ap then untouched.
template <Scalar T>
void tptri(char uplo, char diag, Int n, T* ap, Int& info);
/// The same with uplo and diag parsed and the arguments trusted; info 0 or j as above.
template <Scalar T>
void invert_packed_triangle(Uplo uplo, Diag diag, Int n, T* ap, Int& info);
/// inv(A) from the packed Cholesky factor, in the same triangle. info -1 uplo, -2 n (as
/// "DPPTRI"); j > 0 when the factor's j-th diagonal entry is zero.
template <Scalar T>
void pptri(char uplo, Int n, T* ap, Int& info);
inline constexpr auto& qel_lapack_dtptri = tptri<double>;
inline constexpr auto& qel_lapack_dpptri = pptri<double>;
inline constexpr auto& qel_lapack_ztptri = tptri<zcomplex>;
inline constexpr auto& qel_lapack_zpptri = pptri<zcomplex>;

}  // namespace qel
