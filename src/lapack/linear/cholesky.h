// The Cholesky family on full storage: the blocked sequential factorization, the threaded tile
// factorization, the solve and simple driver, and the inverse from the factor.
//
// A = U^H*U or L*L^H (real: U^T*U or L*L^T) in place, in the triangle that uplo names ("U" or "L", either
// case); the other strict triangle is never touched. info: 0; -i for a bad argument i, reported first through
// the error handler; j > 0 when the leading minor of order j is not positive definite. The routines that
// check their arguments take the caller's letters; the blocked body, which checks nothing, the parsed
// triangle.
#pragma once

#include "core/types.h"

namespace qel {

/// The blocked left-looking factorization, which reports each unblocked leaf to the progress hook
/// as thread `thread` with the step offset + columns done, and stops when the hook asks: the
/// result is then 1, else 0. No argument checks; n >= 1.
template <Scalar T>
Int potrf_seq_body(Uplo uplo, Int n, T* a, Int lda, Int& info, Int thread, Int offset);
inline constexpr auto& qel_lapack_dpotrf_seq_body = potrf_seq_body<double>;
inline constexpr auto& qel_lapack_zpotrf_seq_body = potrf_seq_body<zcomplex>;

/// The body as thread 0 at offset 0.
template <Scalar T>
Int potrf_seq(Uplo uplo, Int n, T* a, Int lda, Int& info);
inline constexpr auto& qel_lapack_dpotrf_seq = potrf_seq<double>;
inline constexpr auto& qel_lapack_zpotrf_seq = potrf_seq<zcomplex>;

/// The factorization once its arguments are checked and its triangle parsed, n >= 1: what
/// `potrf` runs after its checks and the simple driver calls.
template <Scalar T>
void potrf_factor(Uplo uplo, Int n, T* a, Int lda, Int& info);

/// The factorization: the unblocked kernel below order 128, the blocked body on one thread, and
/// otherwise a team working through the tiles in dependency order. Errors as "DPOTRF".
template <Scalar T>
void potrf(char uplo, Int n, T* a, Int lda, Int& info);
inline constexpr auto& qel_lapack_dpotrf = potrf<double>;
inline constexpr auto& qel_lapack_zpotrf = potrf<zcomplex>;

/// Solves A*X = B with the factor in a: two triangular solves on all of B. Errors as "DPOTRS":
/// -1 uplo, -2 n, -3 nrhs, -5 lda, -7 ldb.
template <Scalar T>
void potrs(char uplo, Int n, Int nrhs, const T* a, Int lda, T* b, Int ldb, Int& info);
inline constexpr auto& qel_lapack_dpotrs = potrs<double>;
inline constexpr auto& qel_lapack_zpotrs = potrs<zcomplex>;

/// Factors A and, when that succeeds, solves A*X = B. Errors as "DPOSV " with potrs' positions;
/// B keeps its input when the factorization fails.
template <Scalar T>
void posv(char uplo, Int n, Int nrhs, T* a, Int lda, T* b, Int ldb, Int& info);
inline constexpr auto& qel_lapack_dposv = posv<double>;
inline constexpr auto& qel_lapack_zposv = posv<zcomplex>;

/// inv(A) from the Cholesky factor in a, in the same triangle. Errors as "DPOTRI": -1 uplo,
/// -2 n, -4 lda; j > 0 when the factor's j-th diagonal entry is zero (the triangle then as the
/// triangular inverse left it).
template <Scalar T>
void potri(char uplo, Int n, T* a, Int lda, Int& info);
inline constexpr auto& qel_lapack_dpotri = potri<double>;
inline constexpr auto& qel_lapack_zpotri = potri<zcomplex>;

/// U*U^T or L^T*L of the triangle in a, in place; blocked with blocks of 64 over the unblocked
/// lauu2. Errors as "DLAUUM" / "DLAUU2": -1 uplo, -2 n, -4 lda.
template <Scalar T>
void lauum(char uplo, Int n, T* a, Int lda, Int& info);
/// The same with uplo parsed and the arguments trusted.
template <Scalar T>
void triangle_product(Uplo uplo, Int n, T* a, Int lda);
template <Scalar T>
void lauu2(char uplo, Int n, T* a, Int lda, Int& info);
inline constexpr auto& qel_lapack_dlauum = lauum<double>;
inline constexpr auto& qel_lapack_dlauu2 = lauu2<double>;
inline constexpr auto& qel_lapack_zlauum = lauum<zcomplex>;
inline constexpr auto& qel_lapack_zlauu2 = lauu2<zcomplex>;

}  // namespace qel
