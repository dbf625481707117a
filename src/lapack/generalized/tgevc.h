// Right and left eigenvectors of a real or complex generalized Schur pair (S, P), all, selected,
// or all multiplied by the Schur vectors; the eigenvalue drivers' last numerical step.
#pragma once

#include "core/types.h"
#include "lapack/base/arguments.h"

namespace qel {

/// side 'R', 'L' or 'B'; howmny 'A' (all), 'S' (those with bit 0 of select set) or 'B' / 'T'
/// (all, multiplied by the given vl / vr). A complex pair fills two columns, real then imaginary
/// part; each vector is scaled to largest |re| + |im| = 1. m: the columns used. work: 6n
/// doubles. info: 0; -k for a bad argument k; j > 0 when the 2-by-2 block at j has real
/// eigenvalues.
void qel_lapack_dtgevc(char side, char howmny, const Int* select, Int n, const double* s, Int lds,
                       const double* p, Int ldp, double* vl, Int ldvl, double* vr, Int ldvr, Int mm, Int& m,
                       double* work, Int& info);
/// The same with side and howmny parsed and the arguments trusted, mm and the block structure
/// included; info 0 or j > 0 as above.
void pencil_eigenvectors(EigenvectorSide side, EigenvectorSet howmny, const Int* select, Int n,
                         const double* s, Int lds, const double* p, Int ldp, double* vl, Int ldvl, double* vr,
                         Int ldvr, Int& m, double* work, Int& info);
/// The block structure that the real routine asks of (S, P): no two 2-by-2 blocks of S adjacent
/// (else -5), and P's part of each block diagonal with a non-zero diagonal (else -7); 0 when it
/// holds.
Int schur_pair_error(Int n, const double* s, Int lds, const double* p, Int ldp);

/// The complex twin for an upper triangular pair (S, P) with a real diagonal in P: one column per
/// eigenvalue; 'B' and 'T' alike. work: 2n complex entries, rwork: 2n doubles. info: 0, or -k for
/// a bad argument k (-7 when a diagonal entry of P has a non-zero imaginary part).
void qel_lapack_ztgevc(char side, char howmny, const Int* select, Int n, const zcomplex* s, Int lds,
                       const zcomplex* p, Int ldp, zcomplex* vl, Int ldvl, zcomplex* vr, Int ldvr, Int mm,
                       Int& m, zcomplex* work, double* rwork, Int& info);
/// The complex routine with side and howmny parsed and the arguments trusted; info 0.
void pencil_eigenvectors(EigenvectorSide side, EigenvectorSet howmny, const Int* select, Int n,
                         const zcomplex* s, Int lds, const zcomplex* p, Int ldp, zcomplex* vl, Int ldvl,
                         zcomplex* vr, Int ldvr, Int& m, zcomplex* work, double* rwork, Int& info);
/// What the complex routine asks of (S, P): a real diagonal in P (else -7); 0 when it holds.
Int schur_pair_error(Int n, const zcomplex* s, Int lds, const zcomplex* p, Int ldp);

}  // namespace qel
