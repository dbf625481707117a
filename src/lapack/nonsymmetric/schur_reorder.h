// Reordering of a real or complex Schur factorization so that selected eigenvalues lead, with
// condition estimates of their mean and of the invariant subspace they span.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "lapack/base/arguments.h"

namespace qel {

/// Which condition estimates the reordering computes: none, s (of the selected eigenvalues'
/// mean), sep (of their invariant subspace), or both.
enum class ConditionJob : std::uint8_t { None, Eigenvalues, Subspace, Both };

/// job "N" (reorder), "E" (and s), "V" (and sep), "B" (both); compq "V" updates Q. A pair is
/// selected by either flag. m: the dimension of the selected subspace. wr, wi: the eigenvalues of
/// the reordered T. lwork >= max(1, n) for "N", max(1, nn) for "E", max(1, 2 nn) for "V" and "B"
/// (nn = m (n - m)); liwork >= max(1, nn) for "V" and "B", else 1; -1 in either is a query.
/// info: 0, 1 when a swap was rejected (s = sep = 0), or -1, -2, -4, -6, -8, -15, -17 (reported
/// as "DTRSEN").
void qel_lapack_dtrsen(char job, char compq, const Int* select, Int n, double* t, Int ldt, double* q, Int ldq,
                       double* wr, double* wi, Int& m, double& s, double& sep, double* work, Int lwork,
                       Int* iwork, Int liwork, Int& info);
/// The same with job and compq parsed (compq VectorJob::None or VectorJob::Update) and the
/// arguments trusted, the workspace sizes included; info 0 or 1.
void reorder_schur(ConditionJob job, VectorJob compq, const Int* select, Int n, double* t, Int ldt, double* q,
                   Int ldq, double* wr, double* wi, Int& m, double& s, double& sep, double* work, Int lwork,
                   Int* iwork, Int liwork, Int& info);

/// The complex twin: every diagonal entry has its own flag; w: the diagonal of the reordered T.
/// lwork >= 1 for "N", max(1, nn) for "E", max(1, 2 nn) for "V" and "B"; -1 is a query. m is
/// counted before any check. info: 0, or -1, -2, -4, -6, -8, -14 (reported as "ZTRSEN").
void qel_lapack_ztrsen(char job, char compq, const Int* select, Int n, zcomplex* t, Int ldt, zcomplex* q,
                       Int ldq, zcomplex* w, Int& m, double& s, double& sep, zcomplex* work, Int lwork,
                       Int& info);
/// The complex routine with job and compq parsed and the arguments trusted; info 0.
void reorder_schur(ConditionJob job, VectorJob compq, const Int* select, Int n, zcomplex* t, Int ldt,
                   zcomplex* q, Int ldq, zcomplex* w, Int& m, double& s, double& sep, zcomplex* work,
                   Int lwork, Int& info);

}  // namespace qel
