// Right and left eigenvectors of a real upper quasi-triangular matrix in Schur form, optionally
// multiplied by the Schur vectors so that they become eigenvectors of the original matrix.
#pragma once

#include "core/types.h"
#include "lapack/base/arguments.h"

namespace qel {

/// side "R", "L" or "B"; howmny "A" (all vectors of T), "B" (all, times the Q held in vl/vr) or
/// "S" (those flagged in select, packed; select is standardized: a pair is marked on its first
/// row only). A complex pair takes two columns, real then imaginary part of the vector of the
/// eigenvalue with positive imaginary part. m: columns used. work: 3n doubles.
/// info: 0, or -1, -2, -4, -6, -8, -10, -11 (reported as "DTREVC").
void qel_lapack_dtrevc(char side, char howmny, Int* select, Int n, const double* t, Int ldt, double* vl,
                       Int ldvl, double* vr, Int ldvr, Int mm, Int& m, double* work, Int& info);
/// The same with side and howmny parsed and the arguments trusted, mm included; select is
/// standardized again when howmny selects.
void schur_eigenvectors(EigenvectorSide side, EigenvectorSet howmny, Int* select, Int n, const double* t,
                        Int ldt, double* vl, Int ldvl, double* vr, Int ldvr, Int& m, double* work);

}  // namespace qel
