// The orthogonal (unitary) factors Q and P^H of the bidiagonal reduction: applied to a matrix
// without being formed (`ormbr`) or formed in the storage of the reduced matrix (`orgbr`).
//
// Both decide whether the reflectors are those of a QR-type (columnwise, Q) or an LQ-type
// (rowwise, P) product and of which shape, and hand the work to the QR and LQ routines. When the
// reduced matrix had fewer rows than columns (for Q) or at most as many columns as rows (for P),
// the reflectors start one row lower or one column further right.
#pragma once

#include "core/types.h"

namespace qel {

/// Which factor of the reduction: Q, from the columns' reflectors, or P, from the rows'.
enum class BidiagFactor : std::uint8_t { Q, P };

/// C := op(Q)*C, C*op(Q), op(P)*C or C*op(P), vect "Q" or "P", side "L" or "R", trans "N" or
/// "T" (complex: "N" or "C"); k is the number of columns (Q) or rows (P) of the matrix that was
/// reduced. lwork >= max(1, nw), or -1 for a query answered max(1, nw)*nb. info: 0, or -1 .. -6,
/// -8, -11, -13.
template <Scalar T>
void ormbr(char vect, char side, char trans, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc,
           T* work, Int lwork, Int& info);
/// The same with vect, side and trans parsed (trans Op::NoTrans or the transposing form of the
/// element type) and the arguments trusted, lwork included; work(1) answers as above.
template <Scalar T>
void apply_bidiag_factor(BidiagFactor vect, Side side, Op trans, Int m, Int n, Int k, T* a, Int lda,
                         const T* tau, T* c, Int ldc, T* work, Int lwork);
inline constexpr auto& qel_lapack_dormbr = ormbr<double>;
inline constexpr auto& qel_lapack_zunmbr = ormbr<zcomplex>;

/// Overwrites A with Q (vect "Q", m x n) or P^H (vect "P", m x n) of a reduction of a matrix with
/// k columns (Q) or k rows (P). lwork >= max(1, min(m, n)), or -1 for a query answered
/// max(1, min(m, n))*nb. info: 0, or -1 .. -4, -6, -9.
template <Scalar T>
void orgbr(char vect, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* work, Int lwork, Int& info);
/// The same with vect parsed and the arguments trusted, lwork included; work(1) answers as above.
template <Scalar T>
void form_bidiag_factor(BidiagFactor vect, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* work,
                        Int lwork);
inline constexpr auto& qel_lapack_dorgbr = orgbr<double>;
inline constexpr auto& qel_lapack_zungbr = orgbr<zcomplex>;

}  // namespace qel
