// LU factorization with partial pivoting, A = P*L*U, of a general m x n matrix.
//
// `getrf` (`qel_lapack_dgetrf`, `qel_lapack_zgetrf`) is the front: by size and thread count it runs
// the sequential factorization, the recursive threaded one, the unblocked one, or its own
// task-scheduled scheme over the LU task table. The real sequential body is right-looking with
// block widths from the block-size query, the complex one left-looking with widths from a fixed
// table; the complex recursive threaded factorization has a fixed table of its own. The bodies
// carry a progress context (the thread number handed to the progress hook and the number of
// columns left of the sub-matrix) and return 1 when the hook asked them to stop, leaving the
// matrix unfinished; the callers have checked the arguments.
//
// Pivots are 1-based: row i was interchanged with row ipiv(i), counted within the matrix handed to
// the call. info is the first column with a zero (or NaN) pivot; the bodies write it only while it
// is 0, so their callers store 0 first.
#pragma once

#include "core/types.h"

namespace qel {

/// The threaded front. info: 0, -1/-2/-4 for a bad m, n or lda (reported as "DGETRF" or
/// "ZGETRF"), or the first zero pivot's column; the factorization is complete in that case too.
/// Real and complex run the same steps; only their sequential and recursive bodies differ.
template <Scalar T>
void getrf(Int m, Int n, T* a, Int lda, Int* ipiv, Int& info);
inline constexpr auto& qel_lapack_dgetrf = getrf<double>;
inline constexpr auto& qel_lapack_zgetrf = getrf<zcomplex>;

/// The recursive threaded factorization: one region per block step that updates the columns to
/// its right in slabs while slot 0 factors the next panel. Checks its arguments like the front.
Int qel_lapack_dgetrf_ib(Int m, Int n, double* a, Int lda, Int* ipiv, Int& info, Int thread, Int offset);

/// The sequential factorization: the body with thread 0 and offset 0.
Int qel_lapack_dgetrf_seq(Int m, Int n, double* a, Int lda, Int* ipiv, Int& info);
/// The right-looking recursive blocked body; reports to the progress hook after each leaf.
Int qel_lapack_dgetrf_seq_body(Int m, Int n, double* a, Int lda, Int* ipiv, Int& info, Int thread,
                               Int offset);

/// The complex recursive threaded factorization: checks like the front, then the worker below on
/// the library's thread count, or the sequential factorization on one thread.
Int qel_lapack_zgetrf_ib(Int m, Int n, zcomplex* a, Int lda, Int* ipiv, Int& info, Int thread, Int offset);
/// Its worker for nthr >= 2 slots: block widths from a fixed table by n, the first block by
/// recursion, then one region per block step. Checks nothing.
Int qel_lapack_zgetrf_ib_omp(Int nthr, Int m, Int n, zcomplex* a, Int lda, Int* ipiv, Int& info, Int thread,
                             Int offset);

/// The complex sequential factorization: the body with thread 0 and offset 0.
Int qel_lapack_zgetrf_seq(Int m, Int n, zcomplex* a, Int lda, Int* ipiv, Int& info);
/// The left-looking (Crout) recursive blocked body, block widths from a fixed table by n; stops
/// when the progress hook answers anything but 0. Needs m >= 1 and n >= 1.
Int qel_lapack_zgetrf_seq_body(Int m, Int n, zcomplex* a, Int lda, Int* ipiv, Int& info, Int thread,
                               Int offset);

/// The unblocked factorization in Crout order: two matrix-vector products per column. Stores 0 in
/// info first. A complex pivot is zero when each part is zero or NaN; its reciprocal is formed in
/// extended precision.
template <Scalar T>
void getf2(Int m, Int n, T* a, Int lda, Int* ipiv, Int& info);
inline constexpr auto& qel_lapack_dgetf2 = getf2<double>;
inline constexpr auto& qel_lapack_zgetf2 = getf2<zcomplex>;

/// A block too narrow to split: `getf2`, then the progress hook for the columns up to offset + n.
/// Answers 1 when the hook asks to stop: the real bodies read the lowest bit of its answer, the
/// complex ones any answer but 0.
template <Scalar T>
Int getf2_leaf(Int m, Int n, T* a, Int lda, Int* ipiv, Int& info, Int thread, Int offset);

/// The row interchanges of `qel_lapack_dlaswp` and `qel_lapack_zlaswp` below.
template <Scalar T>
using Laswp = void(Int n, T* a, Int lda, Int k1, Int k2, const Int* ipiv, Int incx);

/// The last region of the recursive threaded factorizations: every block of nb columns that a
/// later block follows (b*nb + 1 .. (b + 1)*nb with (b + 1)*nb < k) gets the interchanges of rows
/// (b + 1)*nb + 1 .. k. One region of nthr threads over nthr slots: slot s takes nb/nthr columns
/// of every block from s*(nb/nthr) on, the last slot the rest of nb. The routines pass their laswp
/// as swap; a test passes one that watches the slots.
template <Scalar T>
void late_interchanges(Int nthr, Int k, Int nb, T* a, Int lda, const Int* ipiv, Laswp<T>* swap);

/// Interchanges, in each of the n columns, row i with row ipiv(i) for i = k1..k2 (incx > 0) or
/// k2 down to k1 (incx < 0, undoing them); incx = 0, n <= 0 or k2 < k1 do nothing.
void qel_lapack_dlaswp(Int n, double* a, Int lda, Int k1, Int k2, const Int* ipiv, Int incx);
/// The same for complex columns, in groups of 16 columns swapped row segment by row segment.
void qel_lapack_zlaswp(Int n, zcomplex* a, Int lda, Int k1, Int k2, const Int* ipiv, Int incx);

}  // namespace qel
