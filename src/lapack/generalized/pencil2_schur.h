// Generalized Schur factorization of a real 2-by-2 pencil (A, B), B upper triangular, by one
// rotation from each side: both triangular for real eigenvalues, B diagonal for a complex pair.
// The adjacent-block swap standardizes a 2-by-2 block with it.
#pragma once

#include "core/types.h"

namespace qel {

/// (A, B) := L (A, B) R with L = [csl snl; -snl csl] on the rows and R = [csr -snr; snr csr] on
/// the columns; eigenvalues (alphar(k) + i*alphai(k))/beta(k), k = 1, 2. b(2,1) must be 0.
void qel_lapack_dlagv2(double* a, Int lda, double* b, Int ldb, double* alphar, double* alphai, double* beta,
                       double& csl, double& snl, double& csr, double& snr);

}  // namespace qel
