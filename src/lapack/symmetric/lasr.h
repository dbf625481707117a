// Plane-rotation sequences: one sequence applied from either side (`lasr`, and `lasr_apply` with
// the options already parsed), the side-left kernels behind it, and the multi-sweep applier
// `qel_lapack_dlasr3` with its one-thread path (and `lasr3_apply` with the options parsed).
//
// Rotation j is [[c(j), s(j)], [-s(j), c(j)]]. Pivot V rotates the pair (j, j+1), T the pair
// (1, j+1), B the pair (j, z) (z = m for side L, n for side R); direction F takes j ascending, B
// descending. No rotation is skipped, identities included. Side L goes through one of six
// kernels per element type and CPU type; side R through one vector rotation per rotation.
//
// The multi-sweep applier takes k sweeps of pivot V rotations in a store of leading dimension
// ldcs, sweep j in columns 2j-1 (cosines) and 2j (sines), and has the effect of k `lasr` calls,
// sweep 1 first. Its options are matched by their first byte against upper-case letters only.
// work holds 4k^2 + m*k doubles (side R) or 4k^2 + k*n (side L); lwork and info are not read.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "lapack/orthogonal/block_reflector.h"
#include "service/dispatch.h"

namespace qel {

/// A := P*A (side L) or A*P^T (side R). Errors 1, 2, 3, 4, 5, 9 under "DLASR " / "ZLASR ".
template <Scalar T>
void lasr(char side, char pivot, char direct, Int m, Int n, const double* c, const double* s, T* a, Int lda);
inline constexpr auto& qel_lapack_dlasr = lasr<double>;
inline constexpr auto& qel_lapack_zlasr = lasr<zcomplex>;
extern template void lasr<double>(char, char, char, Int, Int, const double*, const double*, double*, Int);
extern template void lasr<zcomplex>(char, char, char, Int, Int, const double*, const double*, zcomplex*, Int);

/// The pairs the rotations work on: pivot V, T, B. The order they are taken in (F, B) is a
/// `Direct`.
enum class RotationPivot : std::uint8_t { Variable, Top, Bottom };

/// `lasr` with its options parsed and its arguments valid, as the library's own routines call it.
template <Scalar T>
void lasr_apply(Side side, RotationPivot pivot, Direct direct, Int m, Int n, const double* c, const double* s,
                T* a, Int lda);

/// The side-left kernels: the whole sequence of m-1 rotations on the m x n matrix A.
using dlasr_left_fn = void(Int m, Int n, const double* c, const double* s, double* a, Int lda);
using zlasr_left_fn = void(Int m, Int n, const double* c, const double* s, zcomplex* a, Int lda);

extern Dispatcher<dlasr_left_fn> qel_lapack_xdlasr_lvf, qel_lapack_xdlasr_lvb, qel_lapack_xdlasr_ltf,
    qel_lapack_xdlasr_ltb, qel_lapack_xdlasr_lbf, qel_lapack_xdlasr_lbb;
extern Dispatcher<zlasr_left_fn> qel_lapack_xzlasr_lvf, qel_lapack_xzlasr_lvb, qel_lapack_xzlasr_ltf,
    qel_lapack_xzlasr_ltb, qel_lapack_xzlasr_lbf, qel_lapack_xzlasr_lbb;

dlasr_left_fn qel_lapack_dlasr_lvf_def, qel_lapack_dlasr_lvf_sse3, qel_lapack_dlasr_lvf_ssse3,
    qel_lapack_dlasr_lvf_sse42;
dlasr_left_fn qel_lapack_dlasr_lvb_def, qel_lapack_dlasr_lvb_sse3, qel_lapack_dlasr_lvb_ssse3,
    qel_lapack_dlasr_lvb_sse42;
dlasr_left_fn qel_lapack_dlasr_ltf_def, qel_lapack_dlasr_ltf_sse3, qel_lapack_dlasr_ltf_ssse3,
    qel_lapack_dlasr_ltf_sse42;
dlasr_left_fn qel_lapack_dlasr_ltb_def, qel_lapack_dlasr_ltb_sse3, qel_lapack_dlasr_ltb_ssse3,
    qel_lapack_dlasr_ltb_sse42;
dlasr_left_fn qel_lapack_dlasr_lbf_def, qel_lapack_dlasr_lbf_sse3, qel_lapack_dlasr_lbf_ssse3,
    qel_lapack_dlasr_lbf_sse42;
dlasr_left_fn qel_lapack_dlasr_lbb_def, qel_lapack_dlasr_lbb_sse3, qel_lapack_dlasr_lbb_ssse3,
    qel_lapack_dlasr_lbb_sse42;
zlasr_left_fn qel_lapack_zlasr_lvf_def, qel_lapack_zlasr_lvf_sse3, qel_lapack_zlasr_lvf_ssse3,
    qel_lapack_zlasr_lvf_sse42;
zlasr_left_fn qel_lapack_zlasr_lvb_def, qel_lapack_zlasr_lvb_sse3, qel_lapack_zlasr_lvb_ssse3,
    qel_lapack_zlasr_lvb_sse42;
zlasr_left_fn qel_lapack_zlasr_ltf_def, qel_lapack_zlasr_ltf_sse3, qel_lapack_zlasr_ltf_ssse3,
    qel_lapack_zlasr_ltf_sse42;
zlasr_left_fn qel_lapack_zlasr_ltb_def, qel_lapack_zlasr_ltb_sse3, qel_lapack_zlasr_ltb_ssse3,
    qel_lapack_zlasr_ltb_sse42;
zlasr_left_fn qel_lapack_zlasr_lbf_def, qel_lapack_zlasr_lbf_sse3, qel_lapack_zlasr_lbf_ssse3,
    qel_lapack_zlasr_lbf_sse42;
zlasr_left_fn qel_lapack_zlasr_lbb_def, qel_lapack_zlasr_lbb_sse3, qel_lapack_zlasr_lbb_ssse3,
    qel_lapack_zlasr_lbb_sse42;

/// k sweeps in one call, split over the LAPACK thread count when the rotated vectors are longer
/// than 210 elements. k < 1 or a rotated dimension of at most 1 returns at once.
void qel_lapack_dlasr3(char side, char pivot, char direct, Int m, Int n, Int k, const double* cs, Int ldcs,
                       double* a, Int lda, double* work, Int lwork, Int& info);
/// The same on the calling thread: wavefront (side R, m <= 230), column blocks (side L,
/// n <= 230) or accumulated windows applied by matrix products.
void qel_lapack_dlasr3_seq(char side, char pivot, char direct, Int m, Int n, Int k, const double* cs,
                           Int ldcs, double* a, Int lda, double* work, Int lwork, Int& info);
/// `qel_lapack_dlasr3` with pivot V and its side and direction parsed, as the library's own
/// routines call it; work as above.
void lasr3_apply(Side side, Direct direct, Int m, Int n, Int k, const double* cs, Int ldcs, double* a,
                 Int lda, double* work);

}  // namespace qel
