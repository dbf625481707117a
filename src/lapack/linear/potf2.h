// The unblocked Cholesky factorization: the checking front and the kernel dispatchers it calls.
//
// `qel_lapack_dpotf2` checks its arguments and hands the named triangle to the kernel of the CPU
// type, through `qel_lapack_xdpotf2_upper` or `qel_lapack_xdpotf2_lower`. The blocked, threaded
// and packed factorizations, whose arguments are already checked, call the kernel of their
// triangle through `potf2_kernel`.
#pragma once

#include "core/types.h"
#include "service/dispatch.h"

namespace qel {

/// A = U^T*U (upper kernels) or L*L^T (lower) in place, column by column. info = j when the j-th
/// pivot is not positive (a NaN included); a(j, j) then holds that pivot and info is written only
/// then. Nothing for n < 1; lda >= max(1, n) is the caller's.
using dpotf2_kernel_fn = void(Int n, double* a, Int lda, Int& info);

extern Dispatcher<dpotf2_kernel_fn> qel_lapack_xdpotf2_upper;
extern Dispatcher<dpotf2_kernel_fn> qel_lapack_xdpotf2_lower;

// Types 0 and 1: standard form; types 2 and 3: merged form, inline below order 50 (upper) or 40
// (lower).
dpotf2_kernel_fn qel_lapack_dpotf2_upper_def, qel_lapack_dpotf2_upper_sse3, qel_lapack_dpotf2_upper_ssse3,
    qel_lapack_dpotf2_upper_sse42;
dpotf2_kernel_fn qel_lapack_dpotf2_lower_def, qel_lapack_dpotf2_lower_sse3, qel_lapack_dpotf2_lower_ssse3,
    qel_lapack_dpotf2_lower_sse42;

/// The complex kernels: A = U^H*U or L*L^H, only real parts of the diagonal read, every finished
/// or failed diagonal entry with a zero imaginary part. Types 2 and 3: merged upper form and
/// right-looking lower form, inline below order 40.
using zpotf2_kernel_fn = void(Int n, zcomplex* a, Int lda, Int& info);

extern Dispatcher<zpotf2_kernel_fn> qel_lapack_xzpotf2_upper;
extern Dispatcher<zpotf2_kernel_fn> qel_lapack_xzpotf2_lower;

zpotf2_kernel_fn qel_lapack_zpotf2_upper_def, qel_lapack_zpotf2_upper_sse3, qel_lapack_zpotf2_upper_ssse3,
    qel_lapack_zpotf2_upper_sse42;
zpotf2_kernel_fn qel_lapack_zpotf2_lower_def, qel_lapack_zpotf2_lower_sse3, qel_lapack_zpotf2_lower_ssse3,
    qel_lapack_zpotf2_lower_sse42;

/// The kernel of the running CPU type for the uplo triangle: as the kernels, it trusts its
/// arguments and writes info only when a pivot fails.
inline void potf2_kernel(Uplo uplo, Int n, double* a, Int lda, Int& info) {
  if (uplo == Uplo::Upper) {
    qel_lapack_xdpotf2_upper(n, a, lda, info);
  } else {
    qel_lapack_xdpotf2_lower(n, a, lda, info);
  }
}
inline void potf2_kernel(Uplo uplo, Int n, zcomplex* a, Int lda, Int& info) {
  if (uplo == Uplo::Upper) {
    qel_lapack_xzpotf2_upper(n, a, lda, info);
  } else {
    qel_lapack_xzpotf2_lower(n, a, lda, info);
  }
}

/// The checking front: info -1 (uplo neither U nor L), -2 (n < 0) or -4 (lda < max(1, n)),
/// reported as "DPOTF2"; else the kernel's info (0 on success).
void qel_lapack_dpotf2(char uplo, Int n, double* a, Int lda, Int& info);
/// The same for a complex matrix, reported as "ZPOTF2".
void qel_lapack_zpotf2(char uplo, Int n, zcomplex* a, Int lda, Int& info);

}  // namespace qel
