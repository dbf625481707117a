// Blocked multiplication of a matrix C by the Q of a QR, LQ or QL factorization: the one-thread
// bodies and the threaded routines that cut C into one slab per thread. Each comes as a letter
// entry that checks its arguments and as a body on parsed options that the library's own callers,
// having checked theirs, reach directly.
//
// The triangular factors of all blocks of nb reflectors are built first and kept; C is then
// worked in sub-blocks of at most 256 columns (side L) or rows (side R), every block reflector
// reaching one sub-block before the next is touched. A workspace shorter than the optimum is
// replaced by a block of the allocator; without that block the unblocked applier does the job.
#pragma once

#include <string_view>

#include "core/types.h"
#include "lapack/base/ilaenv.h"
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
/// The same with side and trans parsed (trans Op::NoTrans or the transposing form of the element
/// type) and the arguments trusted, lwork included; work(1) answers as above.
template <Scalar T, ReflectorLayout L>
void apply_blocked_seq(Side side, Op trans, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc,
                       T* work, Int lwork);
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
/// The threaded application with side and trans parsed and the arguments trusted, as
/// `apply_blocked_seq` is to `ormxx_seq`.
template <Scalar T, ReflectorLayout L>
void apply_blocked(Side side, Op trans, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc,
                   T* work, Int lwork);
inline constexpr auto& qel_lapack_dormqr = ormxx<double, ReflectorLayout::QR>;
inline constexpr auto& qel_lapack_dormlq = ormxx<double, ReflectorLayout::LQ>;
inline constexpr auto& qel_lapack_dormql = ormxx<double, ReflectorLayout::QL>;
inline constexpr auto& qel_lapack_zunmqr = ormxx<zcomplex, ReflectorLayout::QR>;
inline constexpr auto& qel_lapack_zunmlq = ormxx<zcomplex, ReflectorLayout::LQ>;
inline constexpr auto& qel_lapack_zunmql = ormxx<zcomplex, ReflectorLayout::QL>;

/// The option string that the appliers of Q give the block-size query, formed from the parsed
/// options: "L" or "R", then "N" or the element type's transposing letter ("T" real, "C" complex).
template <Scalar T>
struct ApplyLetters {
  char letters[2];
  constexpr ApplyLetters(Side side, Op trans)
      : letters{side == Side::Left ? 'L' : 'R', trans == Op::NoTrans ? 'N' : (is_complex<T> ? 'C' : 'T')} {}
  constexpr std::string_view view() const { return {letters, 2}; }
};

/// The block size that `routine` is asked for when its reflectors act on C (m x n) shifted by one
/// row (side L: orders m-1, n, m-1) or one column (side R: m, n-1, n-1), as the appliers of the
/// tridiagonal and bidiagonal reductions' factors use them.
template <Scalar T>
Int shifted_block_size(std::string_view routine, Side side, Op trans, Int m, Int n) {
  const ApplyLetters<T> opts(side, trans);
  return side == Side::Left ? qel_lapack_ilaenv(1, routine, opts.view(), m - 1, n, m - 1, -1)
                            : qel_lapack_ilaenv(1, routine, opts.view(), m, n - 1, n - 1, -1);
}

}  // namespace qel
