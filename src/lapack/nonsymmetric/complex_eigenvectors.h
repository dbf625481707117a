// Right and left eigenvectors of a complex upper triangular matrix (a complex Schur form),
// optionally multiplied by the Schur vectors so that they become eigenvectors of the original
// matrix. Each vector comes from one scaled triangular solve of the shifted leading (right) or
// trailing (left) block.
#pragma once

#include "core/types.h"
#include "lapack/base/arguments.h"

namespace qel {

/// side "R", "L" or "B"; howmny "A" (all vectors of T), "B" (all, times the Q held in vl/vr) or
/// "S" (those flagged in select, packed in increasing order). m: the columns used, set before
/// any check. The diagonal of t is shifted during the call and restored bit for bit. work: 2n
/// complex, rwork: n doubles. Each vector is scaled so that its largest |re| + |im| is 1.
/// info: 0, or -1, -2, -4, -6, -8, -10, -11 (reported as "ZTREVC").
void qel_lapack_ztrevc(char side, char howmny, const Int* select, Int n, zcomplex* t, Int ldt, zcomplex* vl,
                       Int ldvl, zcomplex* vr, Int ldvr, Int mm, Int& m, zcomplex* work, double* rwork,
                       Int& info);
/// The same with side and howmny parsed and the arguments trusted, mm included.
void schur_eigenvectors(EigenvectorSide side, EigenvectorSet howmny, const Int* select, Int n, zcomplex* t,
                        Int ldt, zcomplex* vl, Int ldvl, zcomplex* vr, Int ldvr, Int& m, zcomplex* work,
                        double* rwork);

}  // namespace qel
