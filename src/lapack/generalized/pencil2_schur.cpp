// The 2-by-2 generalized Schur form: the pencil scaled to unit norm, then, unless it is already
// triangular or B is singular at one end, the eigenvalue from the 2-by-2 eigenvalue kernel
// chooses a right rotation that zeroes one entry of s*A - w*B and a left rotation from the better
// conditioned of A and B; a complex pair instead makes B diagonal by B's own SVD.
#include "lapack/generalized/pencil2_schur.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/base/svd2.h"
#include "lapack/generalized/pencil2.h"

namespace qel {

void qel_lapack_dlagv2(double* a, Int lda, double* b, Int ldb, double* alphar, double* alphai, double* beta,
                       double& csl, double& snl, double& csr, double& snr) {
  const auto A = [&](Int i, Int j) -> double& { return a[(i - 1) + (j - 1) * lda]; };
  const auto B = [&](Int i, Int j) -> double& { return b[(i - 1) + (j - 1) * ldb]; };
  const auto rows = [&](double c, double s) {
    qel_blas_xdrot(2, &A(1, 1), lda, &A(2, 1), lda, c, s);
    qel_blas_xdrot(2, &B(1, 1), ldb, &B(2, 1), ldb, c, s);
  };
  const auto cols = [&](double c, double s) {
    qel_blas_xdrot(2, &A(1, 1), 1, &A(1, 2), 1, c, s);
    qel_blas_xdrot(2, &B(1, 1), 1, &B(1, 2), 1, c, s);
  };
  const double safmin = qel_lapack_dlamch('S'), ulp = qel_lapack_dlamch('P');

  const double anorm =
      std::max({std::fabs(A(1, 1)) + std::fabs(A(2, 1)), std::fabs(A(1, 2)) + std::fabs(A(2, 2)), safmin});
  const double ascale = 1.0 / anorm;
  A(1, 1) *= ascale;
  A(1, 2) *= ascale;
  A(2, 1) *= ascale;
  A(2, 2) *= ascale;
  const double bnorm = std::max({std::fabs(B(1, 1)), std::fabs(B(1, 2)) + std::fabs(B(2, 2)), safmin});
  const double bscale = 1.0 / bnorm;
  B(1, 1) *= bscale;
  B(1, 2) *= bscale;
  B(2, 2) *= bscale;

  double wi = 0.0, scale1 = 0.0, wr1 = 0.0;
  double r;
  if (std::fabs(A(2, 1)) <= ulp) {
    csl = 1.0;
    snl = 0.0;
    csr = 1.0;
    snr = 0.0;
    A(2, 1) = 0.0;
    B(2, 1) = 0.0;
  } else if (std::fabs(B(1, 1)) <= ulp) {
    qel_lapack_dlartg(A(1, 1), A(2, 1), csl, snl, r);
    csr = 1.0;
    snr = 0.0;
    rows(csl, snl);
    A(2, 1) = 0.0;
    B(1, 1) = 0.0;
    B(2, 1) = 0.0;
  } else if (std::fabs(B(2, 2)) <= ulp) {
    qel_lapack_dlartg(A(2, 2), A(2, 1), csr, snr, r);
    snr = -snr;
    cols(csr, snr);
    csl = 1.0;
    snl = 0.0;
    A(2, 1) = 0.0;
    B(2, 1) = 0.0;
    B(2, 2) = 0.0;
  } else {
    double scale2, wr2;
    qel_lapack_dlag2(a, lda, b, ldb, safmin, scale1, scale2, wr1, wr2, wi);
    if (wi == 0.0) {
      // Real eigenvalues: a right rotation zeroing one entry of scale1*A - wr1*B.
      double h1 = scale1 * A(1, 1) - wr1 * B(1, 1), h2 = scale1 * A(1, 2) - wr1 * B(1, 2);
      const double h3 = scale1 * A(2, 2) - wr1 * B(2, 2);
      const double rr = qel_lapack_dlapy2(h1, h2), qq = qel_lapack_dlapy2(scale1 * A(2, 1), h3);
      if (rr > qq)
        qel_lapack_dlartg(h2, h1, csr, snr, r);
      else
        qel_lapack_dlartg(h3, scale1 * A(2, 1), csr, snr, r);
      snr = -snr;
      cols(csr, snr);
      // A left rotation from the better conditioned of the two.
      h1 = std::max(std::fabs(A(1, 1)) + std::fabs(A(1, 2)), std::fabs(A(2, 1)) + std::fabs(A(2, 2)));
      h2 = std::max(std::fabs(B(1, 1)) + std::fabs(B(1, 2)), std::fabs(B(2, 1)) + std::fabs(B(2, 2)));
      if (scale1 * h1 >= std::fabs(wr1) * h2)
        qel_lapack_dlartg(B(1, 1), B(2, 1), csl, snl, r);
      else
        qel_lapack_dlartg(A(1, 1), A(2, 1), csl, snl, r);
      rows(csl, snl);
      A(2, 1) = 0.0;
      B(2, 1) = 0.0;
    } else {
      // A complex pair: B's SVD makes it diagonal, A stays full.
      double t;
      qel_lapack_dlasv2(B(1, 1), B(1, 2), B(2, 2), r, t, snr, csr, snl, csl);
      rows(csl, snl);
      cols(csr, snr);
      B(2, 1) = 0.0;
      B(1, 2) = 0.0;
    }
  }

  for (Int j = 1; j <= 2; ++j)
    for (Int i = 1; i <= 2; ++i) {
      A(i, j) *= anorm;
      B(i, j) *= bnorm;
    }
  if (wi == 0.0) {
    alphar[0] = A(1, 1);
    alphar[1] = A(2, 2);
    alphai[0] = 0.0;
    alphai[1] = 0.0;
    beta[0] = B(1, 1);
    beta[1] = B(2, 2);
  } else {
    alphar[0] = anorm * wr1 / scale1 / bnorm;
    alphai[0] = anorm * wi / scale1 / bnorm;
    alphar[1] = alphar[0];
    alphai[1] = -alphai[0];
    beta[0] = 1.0;
    beta[1] = 1.0;
  }
}

}  // namespace qel
