// Singular values and vectors of the 2 x 2 upper triangular matrix [f g; 0 h].
//
// The formulas work with ratios of the magnitudes, so no entry is squared and nothing overflows
// or underflows needlessly. Used by the bidiagonal QR iteration (its shift and its 2 x 2 blocks),
// the dqds solver and the QZ iteration. No checks, no state.
#pragma once

namespace qel {

/// ssmin and ssmax: the smaller and the larger singular value, both >= 0.
void qel_lapack_dlas2(double f, double g, double h, double& ssmin, double& ssmax);

/// The full decomposition [csl snl; -snl csl] [f g; 0 h] [csr -snr; snr csr] = [ssmax 0; 0 ssmin]
/// with |ssmax| >= |ssmin|; the two values carry signs.
void qel_lapack_dlasv2(double f, double g, double h, double& ssmin, double& ssmax, double& snr, double& csr,
                       double& snl, double& csl);

}  // namespace qel
