// The real multiply of CPU types 2 (ssse3, with its sse41 sub-path) and 3 (sse42): the
// families of routines that the single-thread drivers and the per-thread tile workers are built from, and
// every member of them.
//
// A product is assembled the same way on both types: C is scaled once by beta, small products go
// to the small multiply, and otherwise op(A) is packed (times alpha) into row groups and op(B) into
// column groups, both on 16-byte units with the depth padded by zero steps to a multiple of 4, and
// a kernel adds the panel product into C. The packed layouts, the block sizes and the buffer sizes
// are fixed per variant; the kernels of the three variants really differ (2 x 8 on a half-swapped
// A, 4 x 4 on a broadcast copy of B, 4 x 4 on a half-swapped B).
#pragma once

#include "blas/dispatch/dgemm.h"
#include "core/types.h"

namespace qel {

/// Rounds x up to a multiple of 4 (the padded depth of every panel).
constexpr Int round_up4(Int x) { return (x + 3) & ~Int{3}; }

/// Adds (A panel) * (block of op(B)) into the m x n tile at c. The packed members read a B panel
/// (`b`, stride `ldb` between column groups) over the padded depth `k` and ignore `transb`; the
/// fused members read op(B) where it lies (`b` its first element, `ldb` its leading dimension),
/// take the real depth `k` and pack each column group into `work` themselves. m is even (sse42)
/// or a multiple of 4 (type 2); no beta.
using dgemm_kernel_fn = void(Op transb, Int m, Int n, Int k, const double* pa, Int ldpa, const double* b,
                             Int ldb, double* c, Int ldc, double* work);

/// Takes one work block whose size depends only on which of mb, nb, kb are 0 and places the A
/// panel, the work area and the B panel in it. A null block leaves raw and work null and derives
/// no area; panel pointers outside the layout are left as they were.
using dgemm_getbufs_fn = void(Int mb, Int nb, Int kb, void*& raw, double*& apanel, double*& bpanel,
                              double*& work);
/// Gives the block of a getbufs member back.
using dgemm_freebufs_fn = void(void* raw);
/// The whole contract without packing or work memory.
using dgemm_small_fn = dgemm_fn;

// Small multiplies. The type 2 routine answers to three names.
dgemm_small_fn qel_blas_sse42_dgemm_small, qel_blas_ssse3_dgemm_small;
inline constexpr auto& qel_blas_ssse3_dgemm_small_entry2 = qel_blas_ssse3_dgemm_small;
inline constexpr auto& qel_blas_ssse3_dgemm_small_entry3 = qel_blas_ssse3_dgemm_small;

// C scaling (declared with the dispatched families); the type 2 routine's other names.
inline constexpr auto& qel_blas_dgemm_scalec_ssse3_entry2 = qel_blas_dgemm_scalec_ssse3;
inline constexpr auto& qel_blas_dgemm_scalec_ssse3_entry3 = qel_blas_dgemm_scalec_ssse3;

// Block sizes (the type 2 queries are declared with the dispatched families).
dgemm_blksz_fn qel_blas_sse42_dgemm_blksz;

// Work-buffer pairs.
dgemm_getbufs_fn qel_blas_sse42_dgemm_getbufs, qel_blas_ssse3_dgemm_getbufs, qel_blas_sse41_dgemm_getbufs;
dgemm_freebufs_fn qel_blas_sse42_dgemm_freebufs, qel_blas_ssse3_dgemm_freebufs, qel_blas_sse41_dgemm_freebufs;

// Panel copies. The type 2 B copies are defined under their _entry2 names, which the dispatch
// tables use; the plain and _entry3 names are the same routines.
dgemm_copya_fn qel_blas_sse42_dgemm_copya_n, qel_blas_ssse3_dgemm_copya_n;
inline constexpr auto& qel_blas_ssse3_dgemm_copya_n_2 = qel_blas_ssse3_dgemm_copya_n;
inline constexpr auto& qel_blas_dgemm_copyat_ssse3_entry2 = qel_blas_dgemm_copyat_ssse3;
inline constexpr auto& qel_blas_dgemm_copyat_ssse3_entry3 = qel_blas_dgemm_copyat_ssse3;
dgemm_copyb_fn qel_blas_sse42_dgemm_copyb_n, qel_blas_sse42_dgemm_copyb_t;
inline constexpr auto& qel_blas_dgemm_copybn_ssse3 = qel_blas_dgemm_copybn_ssse3_entry2;
inline constexpr auto& qel_blas_dgemm_copybn_ssse3_entry3 = qel_blas_dgemm_copybn_ssse3_entry2;
inline constexpr auto& qel_blas_dgemm_copybt_ssse3 = qel_blas_dgemm_copybt_ssse3_entry2;
inline constexpr auto& qel_blas_dgemm_copybt_ssse3_entry3 = qel_blas_dgemm_copybt_ssse3_entry2;

// Kernels: packed members, then the fused members that pack B themselves.
dgemm_kernel_fn qel_blas_sse42_dgemm_kernel_aligned, qel_blas_sse42_dgemm_kernel;
dgemm_kernel_fn qel_blas_sse42_dgemm_kernel_copyb_aligned, qel_blas_sse42_dgemm_kernel_copyb;
dgemm_kernel_fn qel_blas_ssse3_dgemm_kernel, qel_blas_ssse3_dgemm_kernel_copyb;
dgemm_kernel_fn qel_blas_sse41_dgemm_kernel_aligned, qel_blas_sse41_dgemm_kernel;
dgemm_kernel_fn qel_blas_sse41_dgemm_kernel_copyb_aligned, qel_blas_sse41_dgemm_kernel_copyb;

// Blocked single-thread drivers behind the entries qel_blas_dgemm_sse42 and qel_blas_dgemm_ssse3.
dgemm_fn qel_blas_sse42_dgemm_drv, qel_blas_sse41_dgemm_drv, qel_blas_ssse3_dgemm_drv,
    qel_blas_sse41_dgemm_drv_fused;

/// Buffer sizes and placements of the three work-buffer pairs, in bytes.
struct Gemm23Buffers {
  Int both, a_only, b_only, neither;  // block sizes by the panels asked for
  Int a_area;                         // bytes of the A panel
  Int b_offset;                       // the B panel starts at r + b_offset rounded up to 4096
};
inline constexpr Gemm23Buffers sse42_buffers{11'588'864, 1'340'160, 10'269'952, 21'248, 1'310'720, 17'152};
inline constexpr Gemm23Buffers ssse3_buffers{21'566'720, 1'078'016, 20'509'952, 21'248, 1'048'576, 17'152};
inline constexpr Gemm23Buffers sse41_buffers{22'557'952, 2'069'248, 20'501'760, 13'056, 2'048'000, 8'960};
/// The work area starts this many bytes past the end of the A panel rounded up to 128.
inline constexpr Int gemm23_work_offset = 256;

}  // namespace qel
