// Copying, filling and conjugating whole matrices, triangles and vectors.
//
// A `Region` selects the upper triangle, the lower one or the whole matrix. Copies move elements
// bit for bit.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace qel {

/// The part of a matrix that a copy or a fill touches: the upper or the lower triangle, or all of it.
enum class Region : std::uint8_t { Upper, Lower, Full };

/// B := A on the selected part of the m x n matrices.
template <Scalar T>
void lacpy(Region part, Int m, Int n, const T* a, Int lda, T* b, Int ldb);
inline constexpr auto& qel_lapack_dlacpy = lacpy<double>;
inline constexpr auto& qel_lapack_zlacpy = lacpy<zcomplex>;

/// B := A with +0.0 imaginary parts on the selected part.
void qel_lapack_zlacp2(Region part, Int m, Int n, const double* a, Int lda, zcomplex* b, Int ldb);

/// The selected off-diagonal part := alpha, the leading min(m, n) diagonal := beta.
template <Scalar T>
void laset(Region part, Int m, Int n, T alpha, T beta, T* a, Int lda);
inline constexpr auto& qel_lapack_dlaset = laset<double>;
inline constexpr auto& qel_lapack_zlaset = laset<zcomplex>;

/// x := conj(x) over n elements at increment incx (a negative one starts at the far end); the new
/// imaginary part is 0.0 - im, so -0.0 becomes +0.0.
void qel_lapack_zlacgv(Int n, zcomplex* x, Int incx);
/// The same by element type, so that one template body serves both; nothing for real data.
inline void lacgv(Int, double*, Int) {}
inline void lacgv(Int n, zcomplex* x, Int incx) { qel_lapack_zlacgv(n, x, incx); }

}  // namespace qel
