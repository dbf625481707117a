// Implicit QL/QR iteration on a real symmetric tridiagonal matrix: the 2 x 2 eigenproblems, one
// shifted sweep in either direction, the root-free eigenvalue solver and the solver that carries
// the eigenvector matrix along.
//
// A sweep records its rotations in the form that the rotation-sequence applier takes with side
// R and pivot V: cosines at cs, sines ldcs doubles further on; QL sweeps store the negated sine
// and are applied backwards, QR sweeps store the sine and are applied forwards. With eigenvectors
// `steqr` saves up to nb sweeps and folds them into Z with one multi-sweep call.
#pragma once

#include "core/types.h"
#include "lapack/base/arguments.h"

namespace qel {

/// The eigenvalues of [[a, b], [b, c]]: rt1 the one of larger magnitude, rt2 the other.
void qel_lapack_dlae2(double a, double b, double c, double& rt1, double& rt2);
/// The same and the unit right eigenvector (cs1, sn1) of rt1.
void qel_lapack_dlaev2(double a, double b, double c, double& rt1, double& rt2, double& cs1, double& sn1);

/// One QL sweep over rows l..l+cnt (d at d(l), e at e(l)); records when icompz > 0.
void qel_lapack_dsteqr_qlsweep(Int icompz, Int cnt, double* d, double* e, double* cs, Int ldcs);
/// One QR sweep over rows m..m+cnt (d at d(m), e at e(m)); records when icompz > 0.
void qel_lapack_dsteqr_qrsweep(Int icompz, Int cnt, double* d, double* e, double* cs, Int ldcs);

/// The vector job as the sweeps and the tridiagonal solvers count it, icompz: 0 eigenvalues only,
/// 1 update Z, 2 Z from the identity.
constexpr Int icompz_of(VectorJob compz) {
  if (compz == VectorJob::None) return 0;
  return compz == VectorJob::Update ? 1 : 2;
}

/// All eigenvalues by the root-free iteration, ascending. info -1 for n < 0; > 0 the number of
/// nonzero off-diagonal entries left after 30n sweeps (d then unsorted).
void qel_lapack_dsterf(Int n, double* d, double* e, Int& info);

/// Eigenvalues and, for compz "V" or "I", eigenvectors into Z (real or complex). work holds
/// max(1, 2n-2) doubles unless compz is "N". info -1, -2, -6 for compz, n, ldz; > 0 as dsterf.
template <Scalar T>
void steqr(char compz, Int n, double* d, double* e, T* z, Int ldz, double* work, Int& info);
/// The same with compz parsed and the arguments trusted; info 0 or the count as dsterf.
template <Scalar T>
void tridiag_qr(VectorJob compz, Int n, double* d, double* e, T* z, Int ldz, double* work, Int& info);
inline constexpr auto& qel_lapack_dsteqr = steqr<double>;
inline constexpr auto& qel_lapack_zsteqr = steqr<zcomplex>;

extern template void steqr<double>(char, Int, double*, double*, double*, Int, double*, Int&);
extern template void steqr<zcomplex>(char, Int, double*, double*, zcomplex*, Int, double*, Int&);
extern template void tridiag_qr<double>(VectorJob, Int, double*, double*, double*, Int, double*, Int&);
extern template void tridiag_qr<zcomplex>(VectorJob, Int, double*, double*, zcomplex*, Int, double*, Int&);

}  // namespace qel
