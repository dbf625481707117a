// One implicit QR sweep on an unreduced upper bidiagonal block, with a shift or the zero shift,
// chasing from the top or from the bottom.
//
// Each kernel updates the block's d and e in place and writes its two rotation sequences into w:
// rotation i (from the top of the block) of the first sequence at w(i) (cosine) and w(ldw + i)
// (sine), of the second at w(2*p*ldw + i) and w((2*p + 1)*ldw + i); p may be negative. The
// sequences are those a rotation applier with pivot "V" expects, forward for the top-down kernels,
// backward for the bottom-up ones. Top-down: first sequence for VT, second for U and C; bottom-up
// the other way round. No checks; the bidiagonal QR iteration passes blocks of three rows or more.
#pragma once

#include "core/types.h"

namespace qel {

/// k rotations over rows 1 .. k+1 of the block at d, e.
void qel_lapack_dbdsqr_shift_topdown(Int k, double* d, double* e, double shift, double* w, Int ldw, Int p);
/// l rows.
void qel_lapack_dbdsqr_shift_bottomup(Int l, double* d, double* e, double shift, double* w, Int ldw, Int p);
void qel_lapack_dbdsqr_zero_topdown(Int k, double* d, double* e, double* w, Int ldw, Int p);
void qel_lapack_dbdsqr_zero_bottomup(Int l, double* d, double* e, double* w, Int ldw, Int p);

}  // namespace qel
