// The 2 x 2 kernels of the generalized SVD iteration. With C = A*adj(B) (upper: [a b; 0 d],
// lower: [a 0; c d]) and its SVD from the real 2 x 2 routine, the left singular rotations are
// the candidates for U and V. Of the two rows whose off-diagonal entry is to be zeroed, the one
// that is larger relative to its own entries fixes Q, which keeps the other zeroing accurate.
// The real and the complex kernels differ in their zero tests and in the unitary diagonal that
// makes the complex C real.
#include "lapack/generalized/lags2.h"

#include <cmath>

#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/base/svd2.h"

namespace qel {

namespace {

// The rotation that zeroes the chosen row's entry: from the U side when its relative size is at
// most the V side's. A zero U-side sum takes the V side; the real kernel divides by a zero V-side
// sum and compares with the quotient.
bool take_u_side(double u_off, double u_sum, double v_off, double v_sum) {
  return u_sum != 0.0 && u_off / u_sum <= v_off / v_sum;
}

// The complex kernel's choice: a zero sum on either side selects the other one outright.
bool take_u_side_z(double u_off, double u_sum, double v_off, double v_sum) {
  if (u_sum == 0.0) return false;
  if (v_sum == 0.0) return true;
  return u_off / u_sum <= v_off / v_sum;
}

zcomplex unit_phase(zcomplex z, double mod) {
  if (mod == 0.0) return {1.0, 0.0};
  return {z.re / mod, z.im / mod};
}

zcomplex real_value(double x) { return {x, 0.0}; }

}  // namespace

void qel_lapack_dlags2(bool upper, double a1, double a2, double a3, double b1, double b2, double b3,
                       double& csu, double& snu, double& csv, double& snv, double& csq, double& snq) {
  double s1, s2, snr, csr, snl, csl, r;
  if (upper) {
    const double a = a1 * b3, d = a3 * b1, b = a2 * b1 - a1 * b2;
    qel_lapack_dlasv2(a, b, d, s1, s2, snr, csr, snl, csl);
    if (std::fabs(csl) >= std::fabs(snl) || std::fabs(csr) >= std::fabs(snr)) {
      // Zero the (1,2) entries of U^T*A and V^T*B through their first rows.
      const double ua11r = csl * a1, ua12 = csl * a2 + snl * a3;
      const double vb11r = csr * b1, vb12 = csr * b2 + snr * b3;
      const double aua12 = std::fabs(csl) * std::fabs(a2) + std::fabs(snl) * std::fabs(a3);
      const double avb12 = std::fabs(csr) * std::fabs(b2) + std::fabs(snr) * std::fabs(b3);
      if (take_u_side(aua12, std::fabs(ua11r) + std::fabs(ua12), avb12, std::fabs(vb11r) + std::fabs(vb12)))
        qel_lapack_dlartg(-ua11r, ua12, csq, snq, r);
      else
        qel_lapack_dlartg(-vb11r, vb12, csq, snq, r);
      csu = csl;
      snu = -snl;
      csv = csr;
      snv = -snr;
    } else {
      // Through their second rows.
      const double ua21 = -snl * a1, ua22 = -snl * a2 + csl * a3;
      const double vb21 = -snr * b1, vb22 = -snr * b2 + csr * b3;
      const double aua22 = std::fabs(snl) * std::fabs(a2) + std::fabs(csl) * std::fabs(a3);
      const double avb22 = std::fabs(snr) * std::fabs(b2) + std::fabs(csr) * std::fabs(b3);
      if (take_u_side(aua22, std::fabs(ua21) + std::fabs(ua22), avb22, std::fabs(vb21) + std::fabs(vb22)))
        qel_lapack_dlartg(-ua21, ua22, csq, snq, r);
      else
        qel_lapack_dlartg(-vb21, vb22, csq, snq, r);
      csu = snl;
      snu = csl;
      csv = snr;
      snv = csr;
    }
    return;
  }
  const double a = a1 * b3, d = a3 * b1, c = a2 * b3 - a3 * b2;
  qel_lapack_dlasv2(a, c, d, s1, s2, snr, csr, snl, csl);
  if (std::fabs(csr) >= std::fabs(snr) || std::fabs(csl) >= std::fabs(snl)) {
    // Zero the (2,1) entries of U^T*A and V^T*B through their second rows.
    const double ua21 = -snr * a1 + csr * a2, ua22r = csr * a3;
    const double vb21 = -snl * b1 + csl * b2, vb22r = csl * b3;
    const double aua21 = std::fabs(snr) * std::fabs(a1) + std::fabs(csr) * std::fabs(a2);
    const double avb21 = std::fabs(snl) * std::fabs(b1) + std::fabs(csl) * std::fabs(b2);
    if (take_u_side(aua21, std::fabs(ua21) + std::fabs(ua22r), avb21, std::fabs(vb21) + std::fabs(vb22r)))
      qel_lapack_dlartg(ua22r, ua21, csq, snq, r);
    else
      qel_lapack_dlartg(vb22r, vb21, csq, snq, r);
    csu = csr;
    snu = -snr;
    csv = csl;
    snv = -snl;
  } else {
    // Through their first rows.
    const double ua11 = csr * a1 + snr * a2, ua12 = snr * a3;
    const double vb11 = csl * b1 + snl * b2, vb12 = snl * b3;
    const double aua11 = std::fabs(csr) * std::fabs(a1) + std::fabs(snr) * std::fabs(a2);
    const double avb11 = std::fabs(csl) * std::fabs(b1) + std::fabs(snl) * std::fabs(b2);
    if (take_u_side(aua11, std::fabs(ua11) + std::fabs(ua12), avb11, std::fabs(vb11) + std::fabs(vb12)))
      qel_lapack_dlartg(ua12, ua11, csq, snq, r);
    else
      qel_lapack_dlartg(vb12, vb11, csq, snq, r);
    csu = snr;
    snu = csr;
    csv = snl;
    snv = csl;
  }
}

void qel_lapack_zlags2(bool upper, double a1, zcomplex a2, double a3, double b1, zcomplex b2, double b3,
                       double& csu, zcomplex& snu, double& csv, zcomplex& snv, double& csq, zcomplex& snq) {
  double s1, s2, snr, csr, snl, csl;
  zcomplex r;
  if (upper) {
    // C = [a b; 0 d] = diag(1, d1) * (real triangular matrix) with |d1| = 1.
    const double a = a1 * b3, d = a3 * b1;
    const zcomplex b = a2 * b1 - a1 * b2;
    const double fb = modulus(b);
    const zcomplex d1 = unit_phase(b, fb), d1c = conj(d1);
    qel_lapack_dlasv2(a, fb, d, s1, s2, snr, csr, snl, csl);
    if (std::fabs(csl) >= std::fabs(snl) || std::fabs(csr) >= std::fabs(snr)) {
      const double ua11r = csl * a1, vb11r = csr * b1;
      const zcomplex ua12 = csl * a2 + d1 * snl * a3, vb12 = csr * b2 + d1 * snr * b3;
      const double aua12 = std::fabs(csl) * abs1(a2) + std::fabs(snl) * std::fabs(a3);
      const double avb12 = std::fabs(csr) * abs1(b2) + std::fabs(snr) * std::fabs(b3);
      if (take_u_side_z(aua12, std::fabs(ua11r) + abs1(ua12), avb12, std::fabs(vb11r) + abs1(vb12)))
        qel_lapack_zlartg(-real_value(ua11r), conj(ua12), csq, snq, r);
      else
        qel_lapack_zlartg(-real_value(vb11r), conj(vb12), csq, snq, r);
      csu = csl;
      snu = -(d1 * snl);
      csv = csr;
      snv = -(d1 * snr);
    } else {
      const zcomplex ua21 = -(d1c * snl * a1), ua22 = -(d1c * snl * a2) + real_value(csl * a3);
      const zcomplex vb21 = -(d1c * snr * b1), vb22 = -(d1c * snr * b2) + real_value(csr * b3);
      const double aua22 = std::fabs(snl) * abs1(a2) + std::fabs(csl) * std::fabs(a3);
      const double avb22 = std::fabs(snr) * abs1(b2) + std::fabs(csr) * std::fabs(b3);
      if (take_u_side_z(aua22, abs1(ua21) + abs1(ua22), avb22, abs1(vb21) + abs1(vb22)))
        qel_lapack_zlartg(-conj(ua21), conj(ua22), csq, snq, r);
      else
        qel_lapack_zlartg(-conj(vb21), conj(vb22), csq, snq, r);
      csu = snl;
      snu = d1 * csl;
      csv = snr;
      snv = d1 * csr;
    }
    return;
  }
  const double a = a1 * b3, d = a3 * b1;
  const zcomplex c = a2 * b3 - a3 * b2;
  const double fc = modulus(c);
  const zcomplex d1 = unit_phase(c, fc), d1c = conj(d1);
  qel_lapack_dlasv2(a, fc, d, s1, s2, snr, csr, snl, csl);
  if (std::fabs(csr) >= std::fabs(snr) || std::fabs(csl) >= std::fabs(snl)) {
    const zcomplex ua21 = -(d1 * snr * a1) + csr * a2, vb21 = -(d1 * snl * b1) + csl * b2;
    const double ua22r = csr * a3, vb22r = csl * b3;
    const double aua21 = std::fabs(snr) * std::fabs(a1) + std::fabs(csr) * abs1(a2);
    const double avb21 = std::fabs(snl) * std::fabs(b1) + std::fabs(csl) * abs1(b2);
    if (take_u_side_z(aua21, abs1(ua21) + std::fabs(ua22r), avb21, abs1(vb21) + std::fabs(vb22r)))
      qel_lapack_zlartg(real_value(ua22r), ua21, csq, snq, r);
    else
      qel_lapack_zlartg(real_value(vb22r), vb21, csq, snq, r);
    csu = csr;
    snu = -(d1c * snr);
    csv = csl;
    snv = -(d1c * snl);
  } else {
    const zcomplex ua11 = real_value(csr * a1) + d1c * snr * a2, ua12 = d1c * snr * a3;
    const zcomplex vb11 = real_value(csl * b1) + d1c * snl * b2, vb12 = d1c * snl * b3;
    const double aua11 = std::fabs(csr) * std::fabs(a1) + std::fabs(snr) * abs1(a2);
    const double avb11 = std::fabs(csl) * std::fabs(b1) + std::fabs(snl) * abs1(b2);
    if (take_u_side_z(aua11, abs1(ua11) + abs1(ua12), avb11, abs1(vb11) + abs1(vb12)))
      qel_lapack_zlartg(ua12, ua11, csq, snq, r);
    else
      qel_lapack_zlartg(vb12, vb11, csq, snq, r);
    csu = snr;
    snu = d1c * csr;
    csv = snl;
    snv = d1c * csl;
  }
}

}  // namespace qel
