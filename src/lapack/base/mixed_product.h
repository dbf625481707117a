// Products of a complex matrix and a real one, by two real multiplies.
//
// The complex operand is split into its real and imaginary parts in rwork, each part is
// multiplied by the real matrix with the real general multiply, and the two results are joined
// into C. C must not overlap the complex operand: its real part is stored before the operand's
// imaginary part is read.
#pragma once

#include "core/types.h"

namespace qel {

/// C := A*B, A real m x m, B and C complex m x n; rwork holds 2*m*n doubles.
void qel_lapack_zlarcm(Int m, Int n, const double* a, Int lda, const zcomplex* b, Int ldb, zcomplex* c,
                       Int ldc, double* rwork);
/// C := A*B, A and C complex m x n, B real n x n; rwork holds 2*m*n doubles.
void qel_lapack_zlacrm(Int m, Int n, const zcomplex* a, Int lda, const double* b, Int ldb, zcomplex* c,
                       Int ldc, double* rwork);

}  // namespace qel
