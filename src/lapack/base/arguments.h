// The option letters and the argument checks that the LAPACK families share: the parsers of the
// uplo, side, diag and trans letters into the enums of core, the options of what a routine does
// with an orthogonal factor, of what an eigenvalue iteration computes, of a balancing and of
// which eigenvectors of a Schur form it computes, and the shape of a general m x n matrix A with
// which the LU, QR, LQ, RQ and bidiagonal factorizations all start. A routine parses its letters
// once, where it checks them, and works on the parsed form.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/types.h"
#include "lapack/base/machine.h"
#include "service/error.h"

namespace qel {

/// uplo "U" or "L", any case; false for any other letter.
inline bool read_uplo(char letter, Uplo& uplo) {
  uplo = qel_serv_lsame(letter, 'U') ? Uplo::Upper : Uplo::Lower;
  return uplo == Uplo::Upper || qel_serv_lsame(letter, 'L');
}

/// side "L" or "R", any case; false for any other letter.
inline bool read_side(char letter, Side& side) {
  side = qel_serv_lsame(letter, 'L') ? Side::Left : Side::Right;
  return side == Side::Left || qel_serv_lsame(letter, 'R');
}

/// diag "N" (non-unit) or "U" (unit), any case; false for any other letter.
inline bool read_diag(char letter, Diag& diag) {
  diag = qel_serv_lsame(letter, 'N') ? Diag::NonUnit : Diag::Unit;
  return diag == Diag::NonUnit || qel_serv_lsame(letter, 'U');
}

/// trans "N", "T" or "C", any case. "C" is the conjugate transpose of complex data and the plain
/// transpose of real data; false for any other letter.
template <Scalar T>
bool read_trans(char letter, Op& op) {
  if (qel_serv_lsame(letter, 'N')) {
    op = Op::NoTrans;
    return true;
  }
  op = is_complex<T> && qel_serv_lsame(letter, 'C') ? Op::ConjTrans : Op::Trans;
  return qel_serv_lsame(letter, 'T') || qel_serv_lsame(letter, 'C');
}

/// trans "N" or the element type's own transposing letter, "T" for real and "C" for complex data,
/// any case: the stricter form of the routines that apply an orthogonal or unitary Q, which refuse
/// the other letter. op is Op::NoTrans, Op::Trans (real) or Op::ConjTrans (complex); false for any
/// other letter.
template <Scalar T>
bool read_typed_trans(char letter, Op& op) {
  return read_trans<T>(letter, op) &&
         (op == Op::NoTrans || qel_serv_lsame(letter, is_complex<T> ? 'C' : 'T'));
}

/// What a routine does with an orthogonal (unitary) factor that it may accumulate: nothing,
/// update the matrix that the caller gives, or start that matrix from the identity.
enum class VectorJob : std::uint8_t { None, Update, FromIdentity };

/// Whether the factor is accumulated at all.
constexpr bool accumulates(VectorJob job) { return job != VectorJob::None; }

/// A vector option: "N" none, `update` (usually "V") update, "I" from the identity, any case;
/// false for any other letter.
inline bool read_vector_job(char letter, VectorJob& job, char update = 'V') {
  job = qel_serv_lsame(letter, 'N')      ? VectorJob::None
        : qel_serv_lsame(letter, update) ? VectorJob::Update
                                         : VectorJob::FromIdentity;
  return job != VectorJob::FromIdentity || qel_serv_lsame(letter, 'I');
}

/// What a QR or QZ iteration computes: the eigenvalues alone, or the (generalized) Schur form
/// too.
enum class SchurJob : std::uint8_t { Eigenvalues, Schur };

/// The iteration's job: "E" the eigenvalues, "S" the Schur form, any case; false for any other
/// letter.
inline bool read_schur_job(char letter, SchurJob& job) {
  job = qel_serv_lsame(letter, 'S') ? SchurJob::Schur : SchurJob::Eigenvalues;
  return job == SchurJob::Schur || qel_serv_lsame(letter, 'E');
}

/// What a balancing did, and so what its undoing does: nothing, the permutations, the scalings,
/// or both.
enum class BalanceJob : std::uint8_t { None, Permute, Scale, Both };

/// Whether the balancing permutes, and whether it scales.
constexpr bool permutes(BalanceJob job) { return job == BalanceJob::Permute || job == BalanceJob::Both; }
constexpr bool scales(BalanceJob job) { return job == BalanceJob::Scale || job == BalanceJob::Both; }

/// The balancing job: "N", "P", "S" or "B", any case; false for any other letter.
inline bool read_balance_job(char letter, BalanceJob& job) {
  job = qel_serv_lsame(letter, 'P')   ? BalanceJob::Permute
        : qel_serv_lsame(letter, 'S') ? BalanceJob::Scale
        : qel_serv_lsame(letter, 'B') ? BalanceJob::Both
                                      : BalanceJob::None;
  return job != BalanceJob::None || qel_serv_lsame(letter, 'N');
}

/// Which eigenvectors a routine computes: the right ones, the left ones, or both.
enum class EigenvectorSide : std::uint8_t { Right, Left, Both };

/// Whether the side includes the right vectors, and whether the left ones.
constexpr bool wants_right(EigenvectorSide side) { return side != EigenvectorSide::Left; }
constexpr bool wants_left(EigenvectorSide side) { return side != EigenvectorSide::Right; }

/// The side of a driver that wants the left vectors, the right ones or both (one at least).
constexpr EigenvectorSide eigenvector_side(bool left, bool right) {
  return !left ? EigenvectorSide::Right : right ? EigenvectorSide::Both : EigenvectorSide::Left;
}

/// The eigenvectors' side: "R", "L" or "B" (both), any case; false for any other letter.
inline bool read_eigenvector_side(char letter, EigenvectorSide& side) {
  side = qel_serv_lsame(letter, 'R')   ? EigenvectorSide::Right
         : qel_serv_lsame(letter, 'L') ? EigenvectorSide::Left
                                       : EigenvectorSide::Both;
  return side != EigenvectorSide::Both || qel_serv_lsame(letter, 'B');
}

/// Which eigenvectors of a Schur form a routine computes: all of them, all multiplied by the
/// Schur vectors that the caller gives in the output arrays, or those selected.
enum class EigenvectorSet : std::uint8_t { All, BackTransformed, Selected };

/// howmny: "A" all, "B" back-transformed, "S" selected, any case, and "T" for "B" too where
/// `t_for_back` (the routines on a pencil); false for any other letter (the set is then All).
inline bool read_eigenvector_set(char letter, EigenvectorSet& howmny, bool t_for_back = false) {
  howmny = qel_serv_lsame(letter, 'B') || (t_for_back && qel_serv_lsame(letter, 'T'))
               ? EigenvectorSet::BackTransformed
           : qel_serv_lsame(letter, 'S') ? EigenvectorSet::Selected
                                         : EigenvectorSet::All;
  return howmny != EigenvectorSet::All || qel_serv_lsame(letter, 'A');
}

/// Parses side and howmny, both before either is judged, and answers -1 for a bad side, else -2
/// for a bad howmny, else 0.
inline Int eigenvector_option_error(char side, char howmny, EigenvectorSide& parsed_side,
                                    EigenvectorSet& parsed_howmny, bool t_for_back = false) {
  const bool side_ok = read_eigenvector_side(side, parsed_side);
  const bool howmny_ok = read_eigenvector_set(howmny, parsed_howmny, t_for_back);
  if (!side_ok) return -1;
  return howmny_ok ? 0 : -2;
}

/// The first bad one of m (-1), n (-2) and lda >= max(1, m) (-4) as -position, or 0.
inline Int shape_error(Int m, Int n, Int lda) {
  if (m < 0) return -1;
  if (n < 0) return -2;
  if (lda < std::max<Int>(1, m)) return -4;
  return 0;
}

/// Checks the shape of A into info, reporting the first bad argument under `name`; answers
/// whether all are good.
inline bool shape_args_ok(std::string_view name, Int m, Int n, Int lda, Int& info) {
  info = shape_error(m, n, lda);
  if (info != 0) qel_serv_xerbla(name, -info);
  return info == 0;
}

}  // namespace qel
