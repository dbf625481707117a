// The complex QZ iteration. Each step looks at the bottom of the active block (the search it
// shares with the real iteration): a negligible subdiagonal entry of H deflates the bottom
// entry, a negligible diagonal entry of T is chased to the bottom or split off at the top and
// deflates an infinite eigenvalue, and otherwise the unreduced bottom block gets one implicit
// single-shift sweep. Each deflated entry of T is made real and non-negative by a unit factor on
// its column, so that beta comes out real.
#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/base/zrot.h"
#include "lapack/generalized/arguments.h"
#include "lapack/generalized/hgeqz.h"
#include "lapack/generalized/qz_deflation.h"
#include "service/error.h"

namespace qel {

namespace {

using generalized::QzNext;

// x / y formed as x * conj(y) * r with r = 1 / |y|^2, the reciprocal shared by one denominator.
zcomplex times_conj(zcomplex x, zcomplex y, double r) { return (x * conj(y)) * r; }
double inverse_square(zcomplex y) { return 1.0 / (y.re * y.re + y.im * y.im); }

class ComplexQz : public generalized::QzDeflation<zcomplex> {
 public:
  ComplexQz(bool schur, bool ilq, bool ilz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh, zcomplex* t,
            Int ldt, zcomplex* q, Int ldq, zcomplex* z, Int ldz, zcomplex* alpha, zcomplex* beta)
      : QzDeflation(schur, ilq, ilz, n, ilo, ihi, h, ldh, t, ldt, q, ldq, z, ldz),
        alpha_(alpha),
        beta_(beta) {}

  using QzDeflation::tolerances;

  /// The entries j = from..to outside ilo..ihi: each normalized, then stored as an eigenvalue.
  void normalize_outside(Int from, Int to) {
    for (Int j = from; j <= to; ++j) {
      normalize(j, 1);
      alpha_[j - 1] = H_(j, j);
      beta_[j - 1] = T_(j, j);
    }
  }

  /// Runs the iteration on ilo..ihi; returns 0 or the row ilast where the limit was reached.
  Int iterate() {
    start(30 * (ihi_ - ilo_ + 1));
    for (Int jiter = 1; jiter <= maxit_; ++jiter) {
      Int ifirst = 0;
      QzNext next = bottom_tests();
      if (next == QzNext::qz_step) next = search(ifirst);
      if (next == QzNext::zero_t_bottom) zero_t_bottom();
      if (next == QzNext::qz_step) {
        sweep(ifirst, shift());
        continue;
      }
      if (deflate_one()) return 0;
    }
    return ilast_;
  }

 private:
  // Makes T(j, j) real and non-negative by the unit factor conj(T(j, j))/|T(j, j)| on column j of
  // H and T (rows `from`..j-1 above the diagonal when the Schur form is wanted) and of Z; an
  // entry of modulus at most safmin becomes an exact zero instead, and a NaN stays.
  void normalize(Int j, Int from) {
    const double absb = modulus(T_(j, j));
    if (absb <= safmin_) T_(j, j) = zcomplex{};
    if (!(absb > safmin_)) return;
    const zcomplex signbc{T_(j, j).re / absb, -(T_(j, j).im / absb)};
    T_(j, j) = zcomplex{absb, 0.0};
    H_(j, j) = H_(j, j) * signbc;
    if (schur_) {
      qel_blas_xzscal(j - from, signbc, T_.at(from, j), 1);
      qel_blas_xzscal(j - from, signbc, H_.at(from, j), 1);
    }
    if (ilz_) qel_blas_xzscal(n_, signbc, Z_.at(1, j), 1);
  }

  // Deflates the entry at ilast; true when all have deflated.
  bool deflate_one() {
    const Int l = ilast_;
    normalize(l, ifrstm_);
    alpha_[l - 1] = H_(l, l);
    beta_[l - 1] = T_(l, l);
    next_block(l - 1);
    return ilast_ < ilo_;
  }

  // The shift of the next step on ifirst..ilast: every tenth step the fixed value 1; otherwise
  // the eigenvalue of the scaled bottom 2-by-2 pencil nearer to the bottom entry of H T^-1.
  zcomplex shift() {
    ++iiter_;
    if (iiter_ % 10 == 0) return zcomplex{1.0, 0.0};
    const Int l = ilast_;
    const zcomplex t11 = bscale_ * T_(l - 1, l - 1), t22 = bscale_ * T_(l, l);
    const double r11 = inverse_square(t11), r22 = inverse_square(t22);
    const zcomplex u12 = times_conj(bscale_ * T_(l - 1, l), t22, r22);
    const zcomplex ad11 = times_conj(ascale_ * H_(l - 1, l - 1), t11, r11);
    const zcomplex ad21 = times_conj(ascale_ * H_(l, l - 1), t11, r11);
    const zcomplex ad12 = times_conj(ascale_ * H_(l - 1, l), t22, r22);
    const zcomplex ad22 = times_conj(ascale_ * H_(l, l), t22, r22);
    const zcomplex abi22 = ad22 - u12 * ad21;
    const zcomplex t1 = 0.5 * (ad11 + abi22);
    const zcomplex rtdisc = principal_sqrt(t1 * t1 + ad12 * ad21 - ad11 * ad22);
    const zcomplex d = t1 - abi22;
    const double temp = d.re * rtdisc.re + d.im * rtdisc.im;
    return temp <= 0.0 ? t1 + rtdisc : t1 - rtdisc;
  }

  // One implicit single-shift sweep on ifirst..ilast, started low when two consecutive
  // subdiagonal entries are small.
  void sweep(Int ifirst, zcomplex shift) {
    if (!schur_) ifrstm_ = ifirst;
    const Int l = ilast_;
    const auto start_value = [&](Int j) { return ascale_ * H_(j, j) - shift * (bscale_ * T_(j, j)); };
    Int istart = ifirst;
    zcomplex ctemp{};
    bool found = false;
    for (Int j = l - 1; j >= ifirst + 1; --j) {
      ctemp = start_value(j);
      double temp = abs1(ctemp), temp2 = ascale_ * abs1(H_(j + 1, j));
      const double tempr = std::max(temp, temp2);
      if (tempr < 1.0 && tempr != 0.0) {
        temp /= tempr;
        temp2 /= tempr;
      }
      if (abs1(H_(j, j - 1)) * temp2 <= temp * atol_) {
        istart = j;
        found = true;
        break;
      }
    }
    if (!found) ctemp = start_value(ifirst);
    const zcomplex ctemp2 = ascale_ * H_(istart + 1, istart);
    double c;
    zcomplex s, r;
    qel_lapack_zlartg(ctemp, ctemp2, c, s, r);

    for (Int j = istart; j <= l - 1; ++j) {
      if (j > istart) {
        qel_lapack_zlartg(H_(j, j - 1), H_(j + 1, j - 1), c, s, r);
        H_(j, j - 1) = r;
        H_(j + 1, j - 1) = zcomplex{};
      }
      const zcomplex sc = conj(s);
      for (Int jc = j; jc <= ilastm_; ++jc) {
        zcomplex x = H_(j, jc), y = H_(j + 1, jc);
        H_(j, jc) = c * x + s * y;
        H_(j + 1, jc) = -sc * x + c * y;
        x = T_(j, jc);
        y = T_(j + 1, jc);
        T_(j, jc) = c * x + s * y;
        T_(j + 1, jc) = -sc * x + c * y;
      }
      if (ilq_) qel_lapack_xzrot(n_, Q_.at(1, j), 1, Q_.at(1, j + 1), 1, c, sc);

      qel_lapack_zlartg(T_(j + 1, j + 1), T_(j + 1, j), c, s, r);
      T_(j + 1, j + 1) = r;
      T_(j + 1, j) = zcomplex{};
      qel_lapack_xzrot(std::min(j + 2, l) + 1 - ifrstm_, H_.at(ifrstm_, j + 1), 1, H_.at(ifrstm_, j), 1, c,
                       s);
      qel_lapack_xzrot(j + 1 - ifrstm_, T_.at(ifrstm_, j + 1), 1, T_.at(ifrstm_, j), 1, c, s);
      if (ilz_) qel_lapack_xzrot(n_, Z_.at(1, j + 1), 1, Z_.at(1, j), 1, c, s);
    }
  }

  zcomplex* const alpha_;
  zcomplex* const beta_;
};

}  // namespace

void qel_lapack_zhgeqz(char job, char compq, char compz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh,
                       zcomplex* t, Int ldt, zcomplex* alpha, zcomplex* beta, zcomplex* q, Int ldq,
                       zcomplex* z, Int ldz, zcomplex* work, Int lwork, double* rwork, Int& info) {
  SchurJob parsed_job = SchurJob::Eigenvalues;
  VectorJob jobq = VectorJob::None, jobz = VectorJob::None;
  work[0] = zcomplex{static_cast<double>(std::max<Int>(1, n)), 0.0};
  info = generalized::qz_argument_error(job, compq, compz, n, ilo, ihi, ldh, ldt, ldq, ldz, lwork, 14,
                                        parsed_job, jobq, jobz);
  if (info != 0) {
    qel_serv_xerbla("ZHGEQZ", -info);
    return;
  }
  qz_iteration(parsed_job, jobq, jobz, n, ilo, ihi, h, ldh, t, ldt, alpha, beta, q, ldq, z, ldz, work, lwork,
               rwork, info);
}

void qz_iteration(SchurJob job, VectorJob jobq, VectorJob jobz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh,
                  zcomplex* t, Int ldt, zcomplex* alpha, zcomplex* beta, zcomplex* q, Int ldq, zcomplex* z,
                  Int ldz, zcomplex* work, Int lwork, double* rwork, Int& info) {
  info = 0;
  work[0] = zcomplex{static_cast<double>(std::max<Int>(1, n)), 0.0};
  if (lwork == -1) return;
  if (n == 0) {
    work[0] = zcomplex{1.0, 0.0};
    return;
  }
  const zcomplex zero{}, one{1.0, 0.0};
  const bool ilq = accumulates(jobq), ilz = accumulates(jobz);
  if (jobq == VectorJob::FromIdentity) qel_lapack_zlaset(Region::Full, n, n, zero, one, q, ldq);
  if (jobz == VectorJob::FromIdentity) qel_lapack_zlaset(Region::Full, n, n, zero, one, z, ldz);

  ComplexQz qz(job == SchurJob::Schur, ilq, ilz, n, ilo, ihi, h, ldh, t, ldt, q, ldq, z, ldz, alpha, beta);
  qz.tolerances(rwork);
  qz.normalize_outside(ihi + 1, n);
  if (ihi >= ilo) {
    const Int last = qz.iterate();
    if (last != 0) {
      info = last;
      work[0] = zcomplex{static_cast<double>(n), 0.0};
      return;
    }
  }
  qz.normalize_outside(1, ilo - 1);
  work[0] = zcomplex{static_cast<double>(n), 0.0};
}

}  // namespace qel
