// The SVD drivers: A = U*SIGMA*V^T (complex: V^H) by divide and conquer.
//
// By shape and job one of the paths: a tall (wide) matrix far from square is first cut to its
// triangular factor by QR (LQ); the triangle, or A itself, is reduced to bidiagonal form, the
// bidiagonal SVD is found by divide and conquer in real arithmetic, and the factors of the
// reduction are applied. The complex driver brings the real singular vectors into the complex
// result by copying them and applying the reflectors, or (for shapes in between) by forming the
// unitary factors and multiplying them by the real vectors with complex-by-real products.
#pragma once

#include "core/types.h"

namespace qel {

/// jobz "A", "S", "O" or "N". s: min(m, n) values, decreasing. work(1) returns the optimal
/// lwork; lwork = -1 is a query. iwork holds 8*min(m, n). info: 0; -1, -2, -3, -5, -8, -10, -12
/// for bad arguments; -4 when A holds an infinity or NaN; > 0 when the bidiagonal SVD failed.
void qel_lapack_dgesdd(char jobz, Int m, Int n, double* a, Int lda, double* s, double* u, Int ldu, double* vt,
                       Int ldvt, double* work, Int lwork, Int* iwork, Int& info);

/// The minimum and the optimal lwork of dgesdd for an m x n matrix and that job (both >= 1).
struct SvdWork {
  Int minwrk, maxwrk;
};
SvdWork qel_lapack_dgesdd_sizes(char jobz, Int m, Int n);

/// The complex driver, arguments as dgesdd's with complex a, u, vt and work (counted in complex
/// elements) and the real rwork: 5*min(m, n) doubles for jobz "N", else
/// 5*min(m, n)^2 + 5*min(m, n) (not checked). info as dgesdd's.
void qel_lapack_zgesdd(char jobz, Int m, Int n, zcomplex* a, Int lda, double* s, zcomplex* u, Int ldu,
                       zcomplex* vt, Int ldvt, zcomplex* work, Int lwork, double* rwork, Int* iwork,
                       Int& info);
SvdWork qel_lapack_zgesdd_sizes(char jobz, Int m, Int n);

}  // namespace qel
