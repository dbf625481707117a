// Reduction of a pair (A, B), B upper triangular, to Hessenberg-triangular form by plane
// rotations: Q^H A Z = H, Q^H B Z = T. The first step of the generalized eigenvalue and Schur
// drivers, and an export of its own.
#pragma once

#include "core/types.h"
#include "lapack/generalized/arguments.h"

namespace qel {

/// Reduces rows and columns ilo..ihi of (a, b); compq and compz are 'N' (Q or Z untouched), 'V'
/// (the rotations multiply the given matrix from the right) or 'I' (start from the identity).
/// info: 0, or -k for a bad argument k.
template <Scalar T>
void gghrd(char compq, char compz, Int n, Int ilo, Int ihi, T* a, Int lda, T* b, Int ldb, T* q, Int ldq, T* z,
           Int ldz, Int& info);
/// The same with compq and compz parsed and the arguments trusted.
template <Scalar T>
void reduce_hessenberg_triangular(VectorJob jobq, VectorJob jobz, Int n, Int ilo, Int ihi, T* a, Int lda,
                                  T* b, Int ldb, T* q, Int ldq, T* z, Int ldz);
inline constexpr auto& qel_lapack_dgghrd = gghrd<double>;
inline constexpr auto& qel_lapack_zgghrd = gghrd<zcomplex>;

}  // namespace qel
