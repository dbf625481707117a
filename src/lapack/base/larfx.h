// Application of one elementary reflector H = I - tau*v*v^T to a small matrix, with the orders 1
// to 10 written out (no call, no workspace) and every other order through a matrix-vector product
// and a rank-1 update. One variant per CPU type behind `qel_lapack_xdlarfx`; the orders 1 to 10
// give the same bits on all four.
#pragma once

#include "core/types.h"
#include "service/dispatch.h"

namespace qel {

/// C := H*C (left side, order m) or C*H (right side, order n). v holds all k
/// entries (none is taken to be 1). work: n (left) or m (right) doubles, used by orders outside
/// 1..10 only. tau = 0 returns at once.
using dlarfx_fn = void(Side side, Int m, Int n, const double* v, double tau, double* c, Int ldc,
                       double* work);

extern Dispatcher<dlarfx_fn> qel_lapack_xdlarfx;

dlarfx_fn qel_lapack_dlarfx_def, qel_lapack_dlarfx_sse3, qel_lapack_dlarfx_ssse3, qel_lapack_dlarfx_sse42;

}  // namespace qel
