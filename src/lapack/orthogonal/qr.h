// QR factorization A = Q*R on one thread: the unblocked factorization, the recursive panel
// factorization that also returns the panel's triangular factor, and the blocked driver; and the
// threaded QR built on them.
//
// Result: R on and above the diagonal, reflector i below the diagonal of column i (unit entry
// implied), tau its factor; Q = H(1)...H(k), k = min(m, n). Complex data: H(i) = I - tau v v^H.
#pragma once

#include "core/types.h"

namespace qel {

/// Unblocked QR, one reflector per column; work holds n elements. info: 0, or -1, -2, -4.
template <Scalar T>
void geqr2(Int m, Int n, T* a, Int lda, T* tau, T* work, Int& info);
inline constexpr auto& qel_lapack_dgeqr2 = geqr2<double>;
inline constexpr auto& qel_lapack_zgeqr2 = geqr2<zcomplex>;

/// Factors the m x n panel and forms its k x k upper triangular factor T (k = min(m, n)); T's
/// strictly lower part is scratch, so ldt must be at least n. Panels of more than 350 rows go in
/// column blocks of 16 whose factors are merged. Arguments are trusted.
template <Scalar T>
void laqrf(Int m, Int n, T* a, Int lda, T* tau, T* t, Int ldt);
inline constexpr auto& qel_lapack_dlaqrf = laqrf<double>;
inline constexpr auto& qel_lapack_zlaqrf = laqrf<zcomplex>;

/// Blocked QR: panels by `laqrf`, trailing updates by block reflectors, crossover and block size
/// asked again after every panel. lwork = -1 or lwork >= max(1, n) (the caller checks); a shorter
/// lwork than n*nb lowers nb. Calls the progress hook after every panel.
template <Scalar T>
void geqrf_seq(Int m, Int n, T* a, Int lda, T* tau, T* work, Int lwork, Int& info);
inline constexpr auto& qel_lapack_dgeqrf_seq = geqrf_seq<double>;
inline constexpr auto& qel_lapack_zgeqrf_seq = geqrf_seq<zcomplex>;

/// The library's QR: checks its arguments, then on two or more threads factors the first panel
/// and runs the look-ahead task scheduler over the column blocks, else hands the call to
/// `geqrf_seq`. lwork >= max(1, n), or -1 for a query answered nb*(k + 2*nb*threads); a shorter
/// lwork makes it allocate. info: 0, or -1, -2, -4, -7.
template <Scalar T>
void geqrf(Int m, Int n, T* a, Int lda, T* tau, T* work, Int lwork, Int& info);
inline constexpr auto& qel_lapack_dgeqrf = geqrf<double>;
inline constexpr auto& qel_lapack_zgeqrf = geqrf<zcomplex>;

}  // namespace qel
