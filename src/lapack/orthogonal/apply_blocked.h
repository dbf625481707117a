// Blocked multiplication of a matrix C by the Q of a QR, LQ or QL factorization: the one-thread
// bodies and the threaded routines that cut C into one slab per thread.
//
// The triangular factors of all blocks of nb reflectors are built first and kept; C is then
// worked in sub-blocks of at most 256 columns (side L) or rows (side R), every block reflector
// reaching one sub-block before the next is touched. A workspace shorter than the optimum is
// replaced by a block of the allocator; without that block the unblocked applier does the job.
#pragma once

#include "core/types.h"
#include "lapack/orthogonal/apply_unblocked.h"

namespace qel {

/// C := op(Q)*C (side "L") or C*op(Q) (side "R") on one thread, op(Q) = Q ("N") or Q^T ("T";
/// complex: Q^H for "C").
/// lwork >= max(1, nw) (nw = n for side L, m for side R), or -1 for a query answered
/// nb*(k + nw). work(1) is that size after every computation and 1 on the quick return.
/// info: 0, or -p for a bad argument p (1, 2, 3, 4, 5, 7, 10, 12).
template <Scalar T, ReflectorLayout L>
void ormxx_seq(char side, char trans, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc,
               T* work, Int lwork, Int& info);
inline constexpr auto& qel_lapack_dormqr_seq = ormxx_seq<double, ReflectorLayout::QR>;
inline constexpr auto& qel_lapack_dormlq_seq = ormxx_seq<double, ReflectorLayout::LQ>;
inline constexpr auto& qel_lapack_dormql_seq = ormxx_seq<double, ReflectorLayout::QL>;
inline constexpr auto& qel_lapack_zunmqr_seq = ormxx_seq<zcomplex, ReflectorLayout::QR>;
inline constexpr auto& qel_lapack_zunmlq_seq = ormxx_seq<zcomplex, ReflectorLayout::LQ>;
inline constexpr auto& qel_lapack_zunmql_seq = ormxx_seq<zcomplex, ReflectorLayout::QL>;

/// The same on the LAPACK thread count: with fewer than two threads the one-thread body, else one
/// slab of C per thread (the optimal workspace grows to nb*(k + nw*threads)).
template <Scalar T, ReflectorLayout L>
void ormxx(char side, char trans, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc, T* work,
           Int lwork, Int& info);
inline constexpr auto& qel_lapack_dormqr = ormxx<double, ReflectorLayout::QR>;
inline constexpr auto& qel_lapack_dormlq = ormxx<double, ReflectorLayout::LQ>;
inline constexpr auto& qel_lapack_dormql = ormxx<double, ReflectorLayout::QL>;
inline constexpr auto& qel_lapack_zunmqr = ormxx<zcomplex, ReflectorLayout::QR>;
inline constexpr auto& qel_lapack_zunmlq = ormxx<zcomplex, ReflectorLayout::LQ>;
inline constexpr auto& qel_lapack_zunmql = ormxx<zcomplex, ReflectorLayout::QL>;

}  // namespace qel
