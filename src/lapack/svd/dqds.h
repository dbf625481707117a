// Singular values of a bidiagonal matrix to high relative accuracy by dqds: the differential
// quotient-difference algorithm with shifts on the squares of the entries.
//
// `qel_lapack_dlasq1` squares and scales the bidiagonal into the qd array; `qel_lapack_dlasq2`
// checks the array, splits it into unreduced blocks and runs dqds steps on the bottom block until
// all has deflated. One step (`qel_lapack_dlasq3`) deflates, may reverse the block, picks a shift
// (`qel_lapack_dlasq4`) and runs the shifted (`qel_lapack_dlasq5`) or the unshifted
// (`qel_lapack_dlasq6`) sweep. The qd array holds four entries per row: q, its ping-pong copy, e,
// its copy; pp says which copies are current.
#pragma once

#include "core/types.h"

namespace qel {

/// What one run of the driver carries from step to step.
struct DqdsState {
  Int pp = 0;
  double dmin = 0, sigma = 0, desig = 0, qmax = 0;
  Int nfail = 0, iter = 0, ndiv = 0;
  Int ttype = 0;
  double dmin1 = 0, dmin2 = 0, dn = 0, dn1 = 0, dn2 = 0, tau = 0, g = 0;
};

/// Singular values of the n x n bidiagonal (d diagonal, e superdiagonal, e read only) into d,
/// decreasing; work holds 4n. info: 0; -2 for n < 0; else that of `qel_lapack_dlasq2`, d then
/// holding the absolute values of the diagonal.
void qel_lapack_dlasq1(Int n, double* d, const double* e, double* work, Int& info);

/// The eigenvalues of the qd array z(1..2n-1) = q1, e1, ..., qn (4n entries) into z(1..n),
/// decreasing, with run figures in z(2n+1..2n+5). info: 0; -1 for n < 0; -(200+k) for a negative
/// or NaN entry k (-201 and -2 for n = 1, 2); 1 an inconsistent split, 2 a block not finished in
/// 100 steps per row, 3 more than n + 1 passes.
void qel_lapack_dlasq2(Int n, double* z, Int& info);

/// One dqds step on the block i0..n0 (n0 shrinks as values deflate).
void qel_lapack_dlasq3(Int i0, Int& n0, double* z, DqdsState& s);

/// The shift s.tau and its type s.ttype for the next step; n0in is n0 before this step's
/// deflation. Some paths leave tau unchanged.
void qel_lapack_dlasq4(Int i0, Int n0, const double* z, Int pp, Int n0in, DqdsState& s);

/// One shifted dqds sweep from the current copy into the other; returns early, leaving the
/// current copy untouched, when a d turns negative.
void qel_lapack_dlasq5(Int i0, Int n0, double* z, Int pp, double tau, DqdsState& s);

/// One unshifted dqd sweep, guarded against underflow.
void qel_lapack_dlasq6(Int i0, Int n0, double* z, Int pp, DqdsState& s);

}  // namespace qel
