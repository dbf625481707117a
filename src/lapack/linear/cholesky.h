// The Cholesky family on full storage: the blocked sequential factorization, the threaded tile
// factorization, the solve and simple driver, and the inverse from the factor.
//
// A = U^T*U or L*L^T in place, in the triangle that uplo names ("U" or "L", either case); the
// other strict triangle is never touched. info: 0; -i for a bad argument i, reported first
// through the error handler; j > 0 when the leading minor of order j is not positive definite.
// Options arrive as the caller's letters because these routines check them.
#pragma once

#include "core/types.h"

namespace qel {

/// The blocked left-looking factorization, which reports each unblocked leaf to the progress hook
/// as thread `thread` with the step offset + columns done, and stops when the hook asks: the
/// result is then 1, else 0. No argument checks; n >= 1.
template <Scalar T>
Int potrf_seq_body(char uplo, Int n, T* a, Int lda, Int& info, Int thread, Int offset);
inline constexpr auto& qel_lapack_dpotrf_seq_body = potrf_seq_body<double>;

/// The body as thread 0 at offset 0.
template <Scalar T>
Int potrf_seq(char uplo, Int n, T* a, Int lda, Int& info);
inline constexpr auto& qel_lapack_dpotrf_seq = potrf_seq<double>;

/// The factorization: the unblocked kernel below order 128, the blocked body on one thread, and
/// otherwise a team working through the tiles in dependency order. Errors as "DPOTRF".
template <Scalar T>
void potrf(char uplo, Int n, T* a, Int lda, Int& info);
inline constexpr auto& qel_lapack_dpotrf = potrf<double>;

/// Solves A*X = B with the factor in a: two triangular solves on all of B. Errors as "DPOTRS":
/// -1 uplo, -2 n, -3 nrhs, -5 lda, -7 ldb.
template <Scalar T>
void potrs(char uplo, Int n, Int nrhs, const T* a, Int lda, T* b, Int ldb, Int& info);
inline constexpr auto& qel_lapack_dpotrs = potrs<double>;

/// Factors A and, when that succeeds, solves A*X = B. Errors as "DPOSV " with potrs' positions;
/// B keeps its input when the factorization fails.
template <Scalar T>
void posv(char uplo, Int n, Int nrhs, T* a, Int lda, T* b, Int ldb, Int& info);
inline constexpr auto& qel_lapack_dposv = posv<double>;

}  // namespace qel
