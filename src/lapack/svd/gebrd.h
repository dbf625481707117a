// Reduction of a general matrix to real bidiagonal form, B = Q^H * A * P.
//
// B is upper bidiagonal for m >= n and lower bidiagonal for m < n. Q and P stay in A as products
// of elementary reflectors (columnwise below the bidiagonal for Q, rowwise right of it for P),
// their factors in tauq and taup; complex rows hold the conjugates of the vectors of P. `gebrd`
// reduces panels of nb rows and columns with `labrd` and updates the rest with two threaded
// multiplies; `gebd2` reduces one row and column at a time and finishes what the panels leave.
// The diagonal d and off-diagonal e are real for real and complex data alike.
#pragma once

#include "core/types.h"

namespace qel {

/// Unblocked reduction; work holds max(m, n) elements (not checked). The last reflector factor
/// (taup(n) for m >= n, tauq(m) for m < n) is set to zero. info: 0, or -1, -2, -4.
template <Scalar T>
void gebd2(Int m, Int n, T* a, Int lda, double* d, double* e, T* tauq, T* taup, T* work, Int& info);
inline constexpr auto& qel_lapack_dgebd2 = gebd2<double>;
inline constexpr auto& qel_lapack_zgebd2 = gebd2<zcomplex>;

/// Blocked reduction. lwork >= max(1, m, n), or -1 for a query answered (m + n)*nb; a shorter
/// lwork than (m + n)*nb narrows the panels or reduces everything unblocked. work(1) holds the
/// answer before any argument check. info: 0, or -1, -2, -4, -10.
template <Scalar T>
void gebrd(Int m, Int n, T* a, Int lda, double* d, double* e, T* tauq, T* taup, T* work, Int lwork,
           Int& info);
inline constexpr auto& qel_lapack_dgebrd = gebrd<double>;
inline constexpr auto& qel_lapack_zgebrd = gebrd<zcomplex>;

/// Reduces the first nb rows and columns of the m x n matrix A and returns X (ldx x nb) and Y
/// (ldy x nb) for the update A := A - V*Y^H - X*U^H of the rest; the unit entries of the
/// reflector vectors are left stored in A. Arguments are trusted. The threaded front splits the
/// two long products of each step by columns over the LAPACK threads for panels of at least 250
/// (real) or 32 (complex) columns, else (and without its scratch block) runs the one-thread body.
template <Scalar T>
void labrd(Int m, Int n, Int nb, T* a, Int lda, double* d, double* e, T* tauq, T* taup, T* x, Int ldx, T* y,
           Int ldy);
inline constexpr auto& qel_lapack_dlabrd = labrd<double>;
inline constexpr auto& qel_lapack_zlabrd = labrd<zcomplex>;

/// The one-thread body. Complex rows are conjugated in place around the products that need
/// them; on CPU types 1 to 3 the complex body builds the conjugated row in a vector of its own
/// instead, when it can get one.
template <Scalar T>
void labrd_seq(Int m, Int n, Int nb, T* a, Int lda, double* d, double* e, T* tauq, T* taup, T* x, Int ldx,
               T* y, Int ldy);
inline constexpr auto& qel_lapack_dlabrd_seq = labrd_seq<double>;
inline constexpr auto& qel_lapack_zlabrd_seq = labrd_seq<zcomplex>;

}  // namespace qel
