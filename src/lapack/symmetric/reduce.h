// Reduction of a symmetric (Hermitian) matrix to real symmetric tridiagonal form T = Q^H A Q, and
// the back-transformation by Q.
//
// Q is a product of n-1 reflectors as in the standard routines: with uplo U, Q = H(n-1)...H(1),
// v(i+1..n) = 0, v(i) = 1, v(1..i-1) in a(1..i-1, i+1); with uplo L, Q = H(1)...H(n-1), v(i+1) = 1,
// v(i+2..n) in a(i+2..n, i). d and e take T; the complex off-diagonal left in a is real.
//
// `sytrd` chooses the path: below order 32 or on one thread the one-thread blocked `sytrd_seq`;
// otherwise panels reduced by `latrd` and trailing updates split over a team in column blocks,
// the last block of order about nx by the fused threaded `sytd3`, whose tail is `sytd2`.
#pragma once

#include "core/types.h"

namespace qel {

/// The unblocked reduction. No checks; info = 0.
template <Scalar T>
void sytd2(Uplo uplo, Int n, T* a, Int lda, double* d, double* e, T* tau, Int& info);
inline constexpr auto& qel_lapack_dsytd2 = sytd2<double>;
inline constexpr auto& qel_lapack_zhetd2 = sytd2<zcomplex>;

/// Reduces nb columns (upper: the last nb, lower: the first nb) and returns W (n x nb) so that the
/// caller can update the rest by A := A - V*W^H - W*V^H. The implied unit elements hold 1 on exit.
template <Scalar T>
void latrd_seq(Uplo uplo, Int n, Int nb, T* a, Int lda, double* e, T* tau, T* w, Int ldw);
inline constexpr auto& qel_lapack_dlatrd_seq = latrd_seq<double>;
inline constexpr auto& qel_lapack_zlatrd_seq = latrd_seq<zcomplex>;

/// The same with the symmetric product of each column split over the LAPACK thread count.
template <Scalar T>
void latrd(Uplo uplo, Int n, Int nb, T* a, Int lda, double* e, T* tau, T* w, Int ldw);
inline constexpr auto& qel_lapack_dlatrd = latrd<double>;
inline constexpr auto& qel_lapack_zlatrd = latrd<zcomplex>;

/// The unblocked reduction with each step's rank-2 update deferred into the next step's product
/// pass, the pass split over the LAPACK thread count; the last 80 (complex 60 or 80) columns by
/// `sytd2`. info = 0.
template <Scalar T>
void sytd3(Uplo uplo, Int n, T* a, Int lda, double* d, double* e, T* tau, Int& info);
inline constexpr auto& qel_lapack_dsytd3 = sytd3<double>;
inline constexpr auto& qel_lapack_zhetd3 = sytd3<zcomplex>;

/// The one-thread blocked reduction. lwork >= 1, or -1 for a query answered nb*n; work(1) holds
/// that optimum (1 for n = 0). info -1, -2, -4, -9 for a bad uplo, n, lda, lwork.
template <Scalar T>
void sytrd_seq(char uplo, Int n, T* a, Int lda, double* d, double* e, T* tau, T* work, Int lwork, Int& info);
inline constexpr auto& qel_lapack_dsytrd_seq = sytrd_seq<double>;
inline constexpr auto& qel_lapack_zhetrd_seq = sytrd_seq<zcomplex>;

/// The threaded reduction, with the arguments and answers of `sytrd_seq`.
template <Scalar T>
void sytrd(char uplo, Int n, T* a, Int lda, double* d, double* e, T* tau, T* work, Int lwork, Int& info);
/// The same with uplo parsed and the arguments trusted, lwork included; work(1) answers as above.
template <Scalar T>
void reduce_tridiag(Uplo uplo, Int n, T* a, Int lda, double* d, double* e, T* tau, T* work, Int lwork);
inline constexpr auto& qel_lapack_dsytrd = sytrd<double>;
inline constexpr auto& qel_lapack_zhetrd = sytrd<zcomplex>;

/// c := Q*c, Q^H*c ("T" real, "C" complex), c*Q or c*Q^H with the Q of a reduction; lwork >=
/// max(1, nw) (nw = n for side L, m for R) or -1. info -1, -2, -3, -4, -5, -7, -10, -12.
template <Scalar T>
void ormtr(char side, char uplo, char trans, Int m, Int n, T* a, Int lda, const T* tau, T* c, Int ldc,
           T* work, Int lwork, Int& info);
/// The same with side, uplo and trans parsed (trans Op::NoTrans or the transposing form of the
/// element type) and the arguments trusted, lwork included; work(1) answers as above.
template <Scalar T>
void apply_tridiag_q(Side side, Uplo uplo, Op trans, Int m, Int n, T* a, Int lda, const T* tau, T* c, Int ldc,
                     T* work, Int lwork);
inline constexpr auto& qel_lapack_dormtr = ormtr<double>;
inline constexpr auto& qel_lapack_zunmtr = ormtr<zcomplex>;

// Instantiated in the routines' own files.
extern template void sytd2<double>(Uplo, Int, double*, Int, double*, double*, double*, Int&);
extern template void sytd2<zcomplex>(Uplo, Int, zcomplex*, Int, double*, double*, zcomplex*, Int&);
extern template void latrd_seq<double>(Uplo, Int, Int, double*, Int, double*, double*, double*, Int);
extern template void latrd_seq<zcomplex>(Uplo, Int, Int, zcomplex*, Int, double*, zcomplex*, zcomplex*, Int);
extern template void latrd<double>(Uplo, Int, Int, double*, Int, double*, double*, double*, Int);
extern template void latrd<zcomplex>(Uplo, Int, Int, zcomplex*, Int, double*, zcomplex*, zcomplex*, Int);
extern template void sytd3<double>(Uplo, Int, double*, Int, double*, double*, double*, Int&);
extern template void sytd3<zcomplex>(Uplo, Int, zcomplex*, Int, double*, double*, zcomplex*, Int&);
extern template void sytrd_seq<double>(char, Int, double*, Int, double*, double*, double*, double*, Int,
                                       Int&);
extern template void sytrd_seq<zcomplex>(char, Int, zcomplex*, Int, double*, double*, zcomplex*, zcomplex*,
                                         Int, Int&);
extern template void sytrd<double>(char, Int, double*, Int, double*, double*, double*, double*, Int, Int&);
extern template void sytrd<zcomplex>(char, Int, zcomplex*, Int, double*, double*, zcomplex*, zcomplex*, Int,
                                     Int&);
extern template void reduce_tridiag<double>(Uplo, Int, double*, Int, double*, double*, double*, double*, Int);
extern template void reduce_tridiag<zcomplex>(Uplo, Int, zcomplex*, Int, double*, double*, zcomplex*,
                                              zcomplex*, Int);
extern template void ormtr<double>(char, char, char, Int, Int, double*, Int, const double*, double*, Int,
                                   double*, Int, Int&);
extern template void ormtr<zcomplex>(char, char, char, Int, Int, zcomplex*, Int, const zcomplex*, zcomplex*,
                                     Int, zcomplex*, Int, Int&);
extern template void apply_tridiag_q<double>(Side, Uplo, Op, Int, Int, double*, Int, const double*, double*,
                                             Int, double*, Int);
extern template void apply_tridiag_q<zcomplex>(Side, Uplo, Op, Int, Int, zcomplex*, Int, const zcomplex*,
                                               zcomplex*, Int, zcomplex*, Int);

}  // namespace qel
