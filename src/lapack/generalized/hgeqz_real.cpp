// The real QZ iteration. Each step looks at the bottom of the active block: a negligible
// subdiagonal entry of H deflates a 1-by-1 block, a negligible diagonal entry of T is chased to
// the bottom (or split off at the top) and deflates an infinite eigenvalue, and otherwise the
// bottom unreduced block gets a QZ sweep: the single-shift sweep for a real shift, the Francis
// double-shift sweep for a complex pair, or, for a 2-by-2 block with a complex pair, the
// standardization that makes its T part diagonal and deflates it. The tests and the search are
// those of the complex iteration too (qz_deflation.h).
#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/bulge_reflectors.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/base/svd2.h"
#include "lapack/generalized/arguments.h"
#include "lapack/generalized/hgeqz.h"
#include "lapack/generalized/pencil2.h"
#include "lapack/generalized/qz_deflation.h"
#include "lapack/orthogonal/reflector.h"
#include "service/error.h"

namespace qel {

namespace {

using generalized::QzNext;

// Drives a real Hessenberg-triangular pair down from the bottom until every row of ilo..ihi has
// deflated. Each pass of iterate tests the block that ends at ilast_, then deflates one entry or
// runs qz_step, which picks a sweep by the kind of shift. The rows and columns updated are bounded
// by ifrstm_ and ilastm_, so an eigenvalue-only run can leave the rest of H and T stale. Each
// rotation or reflector goes to H and T alike, and to Q_ or Z_ when wanted. qz_iteration calls
// tolerances before any other step.
class RealQz : public generalized::QzDeflation<double> {
 public:
  RealQz(bool schur, bool ilq, bool ilz, Int n, Int ilo, Int ihi, double* h, Int ldh, double* t, Int ldt,
         double* q, Int ldq, double* z, Int ldz, double* alphar, double* alphai, double* beta)
      : QzDeflation(schur, ilq, ilz, n, ilo, ihi, h, ldh, t, ldt, q, ldq, z, ldz),
        alphar_(alphar),
        alphai_(alphai),
        beta_(beta) {}

  using QzDeflation::tolerances;

  /// The 1-by-1 blocks outside ilo..ihi: B(j,j) >= 0 by negating column j.
  void standardize_outside(Int from, Int to) {
    for (Int j = from; j <= to; ++j) {
      // Negating column j of both matrices keeps the ratio: H(j,j) = 6 and T(j,j) = -2 become -6
      // and 2, still the eigenvalue -3. With the Schur form the whole column down to the diagonal
      // must flip, and column j of Z with it, or the factorization would no longer hold. Without
      // it only the diagonal entries are read.
      if (T_(j, j) < 0.0) {
        if (schur_) {
          for (Int jr = 1; jr <= j; ++jr) {
            H_(jr, j) = -H_(jr, j);
            T_(jr, j) = -T_(jr, j);
          }
        } else {
          H_(j, j) = -H_(j, j);
          T_(j, j) = -T_(j, j);
        }
        if (ilz_)
          for (Int jr = 1; jr <= n_; ++jr) Z_(jr, j) = -Z_(jr, j);
      }
      alphar_[j - 1] = H_(j, j);
      alphai_[j - 1] = 0.0;
      beta_[j - 1] = T_(j, j);
    }
  }

  /// Runs the iteration on ilo..ihi; returns 0 or the row ilast where the limit was reached.
  Int iterate() {
    // The budget is shared by the whole range, not granted per eigenvalue: ilo = 1 and ihi = 4
    // give 180 passes. Passes that only deflate count against it too.
    start(45 * (ihi_ - ilo_ + 1));
    eshift_ = 0.0;
    for (Int jiter = 1; jiter <= maxit_; ++jiter) {
      Int ifirst = 0;
      QzNext next = bottom_tests();
      if (next == QzNext::qz_step) next = search(ifirst);
      // This case does not end the pass. Once the zero of T has been brought to the bottom,
      // control falls through to deflate_one, which stores the entry with a zero beta as an
      // infinite eigenvalue.
      if (next == QzNext::zero_t_bottom) zero_t_bottom();
      if (next == QzNext::qz_step) {
        // A true result means a 2-by-2 block went and ilast_ has already moved up, so only the
        // range is left to check. After a plain sweep nothing is stored, and the next pass repeats
        // the bottom tests.
        if (qz_step(ifirst) && ilast_ < ilo_) return 0;
        continue;
      }
      if (deflate_one()) return 0;
    }
    return ilast_;
  }

 private:
  // Row rotation of rows j, j+1 of H and T over columns jc0..ilastm, both in one loop.
  void rotate_rows(Int j, Int jc0, double c, double s) {
    // Both new values need the old row j, so row j is written last, through a temporary. The
    // sweeps pass jc0 = j because they have already set column j-1 of H by hand to the rotation's
    // result and an exact zero.
    for (Int jc = jc0; jc <= ilastm_; ++jc) {
      double temp = c * H_(j, jc) + s * H_(j + 1, jc);
      H_(j + 1, jc) = -s * H_(j, jc) + c * H_(j + 1, jc);
      H_(j, jc) = temp;
      const double temp2 = c * T_(j, jc) + s * T_(j + 1, jc);
      T_(j + 1, jc) = -s * T_(j, jc) + c * T_(j + 1, jc);
      T_(j, jc) = temp2;
    }
  }

  static void col_rot(Int n, double* x, double* y, double c, double s) {
    qel_blas_xdrot(n, x, 1, y, 1, c, s);
  }

  // Moves the bottom of the active part up past a deflated block, with a fresh shift.
  void next_block(Int new_last) {
    // Hides the base method so that each deflation in this class also clears the exceptional
    // shift. Calling the base version directly would carry a shift built for the old block into
    // the next one.
    QzDeflation::next_block(new_last);
    eshift_ = 0.0;
  }

  // Deflates the 1-by-1 block at ilast with T(ilast, ilast) >= 0; true when all have deflated.
  bool deflate_one() {
    const Int l = ilast_;
    // Same sign rule as for the outside blocks, but the column is flipped only from ifrstm_ down,
    // the first row that is still kept up to date.
    if (T_(l, l) < 0.0) {
      if (schur_) {
        for (Int jr = ifrstm_; jr <= l; ++jr) {
          H_(jr, l) = -H_(jr, l);
          T_(jr, l) = -T_(jr, l);
        }
      } else {
        H_(l, l) = -H_(l, l);
        T_(l, l) = -T_(l, l);
      }
      if (ilz_)
        for (Int jr = 1; jr <= n_; ++jr) Z_(jr, l) = -Z_(jr, l);
    }
    alphar_[l - 1] = H_(l, l);
    alphai_[l - 1] = 0.0;
    beta_[l - 1] = T_(l, l);
    next_block(l - 1);
    return ilast_ < ilo_;
  }

  // One QZ step on ifirst..ilast; true when it deflated a 2-by-2 block.
  bool qz_step(Int ifirst) {
    ++iiter_;
    // Without the Schur form nothing above the active block is read again, so the column updates
    // can start at its first row.
    if (!schur_) ifrstm_ = ifirst;
    const Int l = ilast_;
    if (iiter_ % 10 == 0) {
      // Exceptional shift, from the subdiagonal entry at the bottom.
      if (static_cast<double>(maxit_) * safmin_ * std::fabs(H_(l, l - 1)) < std::fabs(T_(l - 1, l - 1)))
        eshift_ += H_(l, l - 1) / T_(l - 1, l - 1);
      else
        eshift_ += 1.0 / (safmin_ * static_cast<double>(maxit_));
      single_shift(ifirst, 1.0, eshift_);
      return false;
    }
    double s1, s2, wr, wr2, wi;
    // Returns the eigenvalues of the bottom 2-by-2 pencil as (wr + i*wi)/s1, with the scale kept
    // apart so that a tiny T does not overflow the quotient. For real eigenvalues, wr/s1 is the
    // one nearer to the bottom entry of H T^-1, which makes it the better shift.
    qel_lapack_dlag2(H_.at(l - 1, l - 1), H_.ld, T_.at(l - 1, l - 1), T_.ld, safmin_ * 100.0, s1, s2, wr, wr2,
                     wi);
    if (wi == 0.0) {
      single_shift(ifirst, s1, wr);
      return false;
    }
    // The double shift reads H(ifirst+2, ifirst+1), so it needs at least three rows. A block of
    // order 2 with a complex pair cannot be split by real rotations and is finished here instead.
    if (ifirst + 1 == l) return standardize_pair(ifirst);
    double_shift(ifirst);
    return false;
  }

  // The 2-by-2 block ifirst..ilast with a complex pair: T's block made diagonal and non-negative,
  // then the eigenvalues from the rotations that would triangularize the pencil.
  bool standardize_pair(Int ifirst) {
    const Int l = ilast_;
    double b22, b11, sr, cr, sl, cl;
    // The singular value decomposition of T's 2-by-2 block gives the left rotation (cl, sl) and
    // the right one (cr, sr) that make it diagonal. The value of larger magnitude lands in b11, at
    // the top.
    qel_lapack_dlasv2(T_(l - 1, l - 1), T_(l - 1, l), T_(l, l), b22, b11, sr, cr, sl, cl);
    // Negating the right rotation flips both columns, hence both diagonal values: b11 = -5 and b22
    // = 2 become 5 and -2. Any negative b22 left over is cured further down by negating column l
    // alone.
    if (b11 < 0.0) {
      cr = -cr;
      sr = -sr;
      b11 = -b11;
      b22 = -b22;
    }
    qel_blas_xdrot(ilastm_ + 1 - ifirst, H_.at(l - 1, l - 1), H_.ld, H_.at(l, l - 1), H_.ld, cl, sl);
    col_rot(l + 1 - ifrstm_, H_.at(ifrstm_, l - 1), H_.at(ifrstm_, l), cr, sr);
    // T is rotated only right of and above the block. The block itself is then stored from the
    // computed values, which makes its off-diagonal entries exact zeros.
    if (l < ilastm_) qel_blas_xdrot(ilastm_ - l, T_.at(l - 1, l + 1), T_.ld, T_.at(l, l + 1), T_.ld, cl, sl);
    if (ifrstm_ < l - 1) col_rot(ifirst - ifrstm_, T_.at(ifrstm_, l - 1), T_.at(ifrstm_, l), cr, sr);
    if (ilq_) col_rot(n_, Q_.at(1, l - 1), Q_.at(1, l), cl, sl);
    if (ilz_) col_rot(n_, Z_.at(1, l - 1), Z_.at(1, l), cr, sr);
    T_(l - 1, l - 1) = b11;
    T_(l - 1, l) = 0.0;
    T_(l, l - 1) = 0.0;
    T_(l, l) = b22;
    if (b22 < 0.0) {
      for (Int j = ifrstm_; j <= l; ++j) {
        H_(j, l) = -H_(j, l);
        T_(j, l) = -T_(j, l);
      }
      if (ilz_)
        for (Int j = 1; j <= n_; ++j) Z_(j, l) = -Z_(j, l);
      b22 = -b22;
    }

    double s1, s2, wr, wr2, wi;
    qel_lapack_dlag2(H_.at(l - 1, l - 1), H_.ld, T_.at(l - 1, l - 1), T_.ld, safmin_ * 100.0, s1, s2, wr, wr2,
                     wi);
    // Rounding in the rotations can turn a barely complex pair into a real one. The rotated block
    // is still a valid equivalent pencil, so the caller simply continues, and a later step can use
    // a real shift.
    if (wi == 0.0) return false;  // moved onto the real axis: iterate on the block again
    const double s1inv = 1.0 / s1;
    const double a11 = H_(l - 1, l - 1), a21 = H_(l, l - 1), a12 = H_(l - 1, l), a22 = H_(l, l);

    // Right rotation.
    const double c11r = s1 * a11 - wr * b11, c11i = -wi * b11, c12 = s1 * a12, c21 = s1 * a21;
    const double c22r = s1 * a22 - wr * b22, c22i = -wi * b22;
    double cz, szr, szi;
    // The right rotation comes from a null vector z of the singular matrix s1*A - w*B, where A and
    // B are the blocks of H and T and w = wr + i*wi. One row determines z, and the row with the
    // larger entries is less spoiled by rounding: for the first row (c11, c12), z is proportional
    // to (c12, -c11). cz is kept real.
    if (std::fabs(c11r) + std::fabs(c11i) + std::fabs(c12) >
        std::fabs(c21) + std::fabs(c22r) + std::fabs(c22i)) {
      const double t1 = qel_lapack_dlapy3(c12, c11r, c11i);
      cz = c12 / t1;
      szr = -c11r / t1;
      szi = -c11i / t1;
    } else {
      cz = qel_lapack_dlapy2(c22r, c22i);
      // Here the row gives no usable direction for dividing by its length, so z falls back to the
      // second unit vector.
      if (cz <= safmin_) {
        cz = 0.0;
        szr = 1.0;
        szi = 0.0;
      } else {
        const double tempr = c22r / cz, tempi = c22i / cz;
        const double t1 = qel_lapack_dlapy2(cz, c21);
        cz = cz / t1;
        szr = -c21 * tempr / t1;
        szi = c21 * tempi / t1;
      }
    }

    // Left rotation.
    const double an = std::fabs(a11) + std::fabs(a12) + std::fabs(a21) + std::fabs(a22);
    const double bn = std::fabs(b11) + std::fabs(b22);
    const double wabs = std::fabs(wr) + std::fabs(wi);
    double cq, sqr, sqi;
    // Since s1*A*z = w*B*z, both products point the same way and either one can define the left
    // rotation. When s1*A is the larger side, forming A*z could cancel, while B is diagonal and
    // B*z involves no sums. Otherwise A*z is used.
    if (s1 * an > wabs * bn) {
      cq = cz * b11;
      sqr = szr * b22;
      sqi = -szi * b22;
    } else {
      const double a1r = cz * a11 + szr * a12, a1i = szi * a12;
      const double a2r = cz * a21 + szr * a22, a2i = szi * a22;
      cq = qel_lapack_dlapy2(a1r, a1i);
      if (cq <= safmin_) {
        cq = 0.0;
        sqr = 1.0;
        sqi = 0.0;
      } else {
        const double tempr = a1r / cq, tempi = a1i / cq;
        sqr = tempr * a2r + tempi * a2i;
        sqi = tempi * a2r - tempr * a2i;
      }
    }
    const double t1 = qel_lapack_dlapy3(cq, sqr, sqi);
    cq = cq / t1;
    sqr = sqr / t1;
    sqi = sqi / t1;

    // The complex rotations are never applied to H or T, which keep their real 2-by-2 block. They
    // only serve to find the moduli b1a and b2a of the diagonal that T would have in complex
    // triangular form.
    const double tempr = sqr * szr - sqi * szi, tempi = sqr * szi + sqi * szr;
    const double b1r = cq * cz * b11 + tempr * b22, b1i = tempi * b22;
    const double b1a = qel_lapack_dlapy2(b1r, b1i);
    const double b2r = cq * cz * b22 + tempr * b11, b2i = -tempi * b11;
    const double b2a = qel_lapack_dlapy2(b2r, b2i);
    beta_[l - 2] = b1a;
    beta_[l - 1] = b2a;
    // Multiplying by beta and dividing by s1 keeps the quotient exact in form: wr = 3, s1 = 2 and
    // b1a = 4 give alphar = 6, and 6/4 = 3/2 = wr/s1. The member with the positive imaginary part
    // comes first.
    alphar_[l - 2] = wr * b1a * s1inv;
    alphai_[l - 2] = wi * b1a * s1inv;
    alphar_[l - 1] = wr * b2a * s1inv;
    alphai_[l - 1] = -wi * b2a * s1inv;
    // Both rows of the block are finished, so the active part now ends just above ifirst.
    next_block(ifirst - 1);
    return true;
  }

  // The implicit single-shift sweep with the real shift wr/s1.
  void single_shift(Int ifirst, double s1, double wr) {
    const Int l = ilast_;
    const double safmax = 1.0 / safmin_;
    // s1 and wr shrink by one common factor, which leaves the shift wr/s1 unchanged while keeping
    // s1*H and wr*T in range. The factor 0.5 leaves room for their difference.
    double temp = std::min(ascale_, 1.0) * (0.5 * safmax);
    double scale = s1 > temp ? temp / s1 : 1.0;
    temp = std::min(bscale_, 1.0) * (0.5 * safmax);
    if (std::fabs(wr) > temp) scale = std::min(scale, temp / std::fabs(wr));
    s1 = scale * s1;
    wr = scale * wr;

    // Start lower when two consecutive subdiagonal entries are small.
    Int istart = ifirst;
    // Starting at row j skips the fill-in the first rotation would put in H(j+1, j-1), about H(j,
    // j-1) times its sine. The test accepts j only if that product is negligible. Scanning upward
    // from the bottom finds the shortest sweep.
    for (Int j = l - 1; j >= ifirst + 1; --j) {
      double t1 = std::fabs(s1 * H_(j, j - 1));
      double t2 = std::fabs(s1 * H_(j, j) - wr * T_(j, j));
      const double tempr = std::max(t1, t2);
      // Dividing both values by the larger leaves the comparison unchanged but keeps small
      // products from underflowing to a false zero. The test for zero avoids 0/0.
      if (tempr < 1.0 && tempr != 0.0) {
        t1 /= tempr;
        t2 /= tempr;
      }
      if (std::fabs(ascale_ * H_(j + 1, j) * t1) <= t2 * (ascale_ * atol_)) {
        istart = j;
        break;
      }
    }

    double c, s, r;
    // The first rotation is taken from the first column of s1*H - wr*T, which is how the shift
    // enters without ever being subtracted from H. The later rotations only chase the bulge.
    qel_lapack_dlartg(s1 * H_(istart, istart) - wr * T_(istart, istart), s1 * H_(istart + 1, istart), c, s,
                      r);
    for (Int j = istart; j <= l - 1; ++j) {
      if (j > istart) {
        qel_lapack_dlartg(H_(j, j - 1), H_(j + 1, j - 1), c, s, r);
        H_(j, j - 1) = r;
        H_(j + 1, j - 1) = 0.0;
      }
      rotate_rows(j, j, c, s);
      if (ilq_) col_rot(n_, Q_.at(1, j), Q_.at(1, j + 1), c, s);
      // The row rotation filled T(j+1, j). The arguments run from column j+1 to column j, so the
      // zero lands in column j: T(j+1, j) = 3 and T(j+1, j+1) = 4 give c = 0.8, s = 0.6 and r = 5.
      // The column calls must use the same reversed order.
      qel_lapack_dlartg(T_(j + 1, j + 1), T_(j + 1, j), c, s, r);
      T_(j + 1, j + 1) = r;
      T_(j + 1, j) = 0.0;
      // H is updated one row further than its triangle needs, because H(j+2, j+1) mixes into
      // column j. That creates the bulge at H(j+2, j), which the next pass removes. At the bottom
      // the row count is cut at l.
      col_rot(std::min(j + 2, l) + 1 - ifrstm_, H_.at(ifrstm_, j + 1), H_.at(ifrstm_, j), c, s);
      col_rot(j + 1 - ifrstm_, T_.at(ifrstm_, j + 1), T_.at(ifrstm_, j), c, s);
      if (ilz_) col_rot(n_, Z_.at(1, j + 1), Z_.at(1, j), c, s);
    }
  }

  // Left order-3 reflector on rows j..j+2 of H and T over columns j..ilastm, both in one loop.
  void reflect_rows(Int j, double tau, double v2, double v3) {
    // Applies I - tau*v*v^T with v = (1, v2, v3). Column j-1 is left out because the caller has
    // already stored its reduced entries.
    for (Int jc = j; jc <= ilastm_; ++jc) {
      const double temp = tau * (H_(j, jc) + v2 * H_(j + 1, jc) + v3 * H_(j + 2, jc));
      H_(j, jc) -= temp;
      H_(j + 1, jc) -= v2 * temp;
      H_(j + 2, jc) -= v3 * temp;
      const double temp2 = tau * (T_(j, jc) + v2 * T_(j + 1, jc) + v3 * T_(j + 2, jc));
      T_(j, jc) -= temp2;
      T_(j + 1, jc) -= v2 * temp2;
      T_(j + 2, jc) -= v3 * temp2;
    }
  }

  static void refl3(Int n, const MatrixView<double>& m, Int i, Int j, double tau, double v2, double v3) {
    qel_lapack_xdrefl3(n, m.at(i, j), 1, m.at(i, j + 1), 1, m.at(i, j + 2), 1, tau, v2, v3);
  }

  // The reflector from the right that zeroes T(j+1, j) and T(j+2, j): from the pivoted solve of
  // T(j+1:j+2, j+1:j+2) u = T(j+1:j+2, j), scaled against overflow.
  void right_reflector(Int j, double& tau, double (&v)[3]) const {
    // The reflector sends the first unit vector to a multiple of (scale, -u1, -u2), a null vector
    // of rows j+1 and j+2 of T. The starting values serve when the whole 2-by-2 block is below
    // safmin_: they give tau = 1 and v = (1, -1, 0), a swap of columns j and j+1.
    double scale = 0.0, u1 = 1.0, u2 = 0.0;
    bool ilpivt = false;
    const double temp = std::max(std::fabs(T_(j + 1, j + 1)), std::fabs(T_(j + 1, j + 2)));
    const double temp2 = std::max(std::fabs(T_(j + 2, j + 1)), std::fabs(T_(j + 2, j + 2)));
    if (std::max(temp, temp2) >= safmin_) {
      double w11, w21, w12, w22;
      // Row choice and column swap together bring the largest of the four entries to w11, so the
      // division by it is sound and the elimination ratio is at most 1 in size. A row swap needs
      // no undoing, but the column swap reorders u1 and u2.
      if (temp >= temp2) {
        w11 = T_(j + 1, j + 1);
        w21 = T_(j + 2, j + 1);
        w12 = T_(j + 1, j + 2);
        w22 = T_(j + 2, j + 2);
        u1 = T_(j + 1, j);
        u2 = T_(j + 2, j);
      } else {
        w11 = T_(j + 2, j + 1);
        w21 = T_(j + 1, j + 1);
        w12 = T_(j + 2, j + 2);
        w22 = T_(j + 1, j + 2);
        u1 = T_(j + 2, j);
        u2 = T_(j + 1, j);
      }
      if (std::fabs(w12) > std::fabs(w11)) {
        ilpivt = true;
        std::swap(w11, w12);
        std::swap(w21, w22);
      }
      const double ratio = w21 / w11;
      u2 = u2 - ratio * u1;
      w22 = w22 - ratio * w12;
      scale = 1.0;
      // A singular block has a null vector of its own, so scale becomes 0 and the right-hand side
      // drops out.
      if (std::fabs(w22) < safmin_) {
        scale = 0.0;
        u2 = 1.0;
        u1 = -w12 / w11;
      } else {
        // Scale shrinks the right-hand side when a pivot is smaller than the value it divides, so
        // the back substitution cannot overflow. The reflector depends only on the ratio of scale,
        // u1 and u2.
        if (std::fabs(w22) < std::fabs(u2)) scale = std::fabs(w22 / u2);
        if (std::fabs(w11) < std::fabs(u1)) scale = std::min(scale, std::fabs(w11 / u1));
        u2 = (scale * u2) / w22;
        u1 = (scale * u1 - w12 * u2) / w11;
      }
    }
    if (ilpivt) std::swap(u1, u2);
    // For T(j+1, j:j+2) = (3, 4, 0) and T(j+2, j:j+2) = (0, 0, 4), scale = 1 and u = (0.75, 0), so
    // t1 = 1.25, tau = 1.8 and v = (1, -1/3, 0). Row j+1 then becomes (0, 5, 0).
    const double t1 = std::sqrt(scale * scale + u1 * u1 + u2 * u2);
    tau = 1.0 + scale / t1;
    const double vs = -1.0 / (scale + t1);
    v[0] = 1.0;
    v[1] = vs * u1;
    v[2] = vs * u2;
  }

  // The Francis implicit double-shift sweep on ifirst..ilast (order at least 3).
  void double_shift(Int ifirst) {
    const Int l = ilast_;
    const double as = ascale_, bs = bscale_;
    // The ad and u12 values build the bottom 2-by-2 of H T^-1 without inverting T; those ending in
    // l do the same for its top. The divisions rely on the earlier tests having ruled out
    // negligible diagonal entries of T in this block.
    const double ad11 = (as * H_(l - 1, l - 1)) / (bs * T_(l - 1, l - 1));
    const double ad21 = (as * H_(l, l - 1)) / (bs * T_(l - 1, l - 1));
    const double ad12 = (as * H_(l - 1, l)) / (bs * T_(l, l));
    const double ad22 = (as * H_(l, l)) / (bs * T_(l, l));
    const double u12 = T_(l - 1, l) / T_(l, l);
    const Int f = ifirst;
    const double ad11l = (as * H_(f, f)) / (bs * T_(f, f));
    const double ad21l = (as * H_(f + 1, f)) / (bs * T_(f, f));
    const double ad12l = (as * H_(f, f + 1)) / (bs * T_(f + 1, f + 1));
    const double ad22l = (as * H_(f + 1, f + 1)) / (bs * T_(f + 1, f + 1));
    const double ad32l = (as * H_(f + 2, f + 1)) / (bs * T_(f + 1, f + 1));
    const double u12l = T_(f, f + 1) / T_(f + 1, f + 1);

    double v[3];
    // This is the first column of M^2 - t*M + d*I, where M = H T^-1 and t and d are the trace and
    // determinant of the bottom 2-by-2. Both are real even for a complex pair, so two conjugate
    // shifts are applied in real arithmetic. Only three entries are nonzero because M is
    // Hessenberg.
    v[0] =
        (ad11 - ad11l) * (ad22 - ad11l) - ad12 * ad21 + ad21 * u12 * ad11l + (ad12l - ad11l * u12l) * ad21l;
    v[1] = ((ad22l - ad11l) - ad21l * u12l - (ad11 - ad11l) - (ad22 - ad11l) + ad21 * u12) * ad21l;
    v[2] = ad32l * ad21l;

    const Int istart = ifirst;
    double tau;
    qel_lapack_dlarfg(3, v[0], v + 1, 1, tau);
    v[0] = 1.0;

    for (Int j = istart; j <= l - 2; ++j) {
      if (j > istart) {
        v[0] = H_(j, j - 1);
        v[1] = H_(j + 1, j - 1);
        v[2] = H_(j + 2, j - 1);
        // H(j, j-1) is passed in place and receives the reduced value, so the two entries below it
        // only need to be cleared.
        qel_lapack_dlarfg(3, H_(j, j - 1), v + 1, 1, tau);
        v[0] = 1.0;
        H_(j + 1, j - 1) = 0.0;
        H_(j + 2, j - 1) = 0.0;
      }
      reflect_rows(j, tau, v[1], v[2]);
      if (ilq_) refl3(n_, Q_, 1, j, tau, v[1], v[2]);

      right_reflector(j, tau, v);
      // Column j+2 of H reaches down to row j+3, which is why H takes one row more than T in the
      // next call. At the last step row j+3 lies past the block, and the count is cut at l.
      refl3(std::min(j + 3, l) - ifrstm_ + 1, H_, ifrstm_, j, tau, v[1], v[2]);
      refl3(j + 3 - ifrstm_, T_, ifrstm_, j, tau, v[1], v[2]);
      if (ilz_) refl3(n_, Z_, 1, j, tau, v[1], v[2]);
      // The reflector has already reduced these entries to rounding error; storing exact zeros
      // keeps T triangular for the next steps.
      T_(j + 1, j) = 0.0;
      T_(j + 2, j) = 0.0;
    }

    // Closing rotations at j = ilast-1.
    const Int j = l - 1;
    double c, s, r;
    // The last reflector leaves a bulge of one entry at H(l, l-2), too small for an order-3
    // reflector. One row rotation removes it and one column rotation restores T, as in the
    // single-shift sweep.
    qel_lapack_dlartg(H_(j, j - 1), H_(j + 1, j - 1), c, s, r);
    H_(j, j - 1) = r;
    H_(j + 1, j - 1) = 0.0;
    rotate_rows(j, j, c, s);
    if (ilq_) col_rot(n_, Q_.at(1, j), Q_.at(1, j + 1), c, s);
    qel_lapack_dlartg(T_(j + 1, j + 1), T_(j + 1, j), c, s, r);
    T_(j + 1, j + 1) = r;
    T_(j + 1, j) = 0.0;
    col_rot(l + 1 - ifrstm_, H_.at(ifrstm_, j + 1), H_.at(ifrstm_, j), c, s);
    col_rot(l - ifrstm_, T_.at(ifrstm_, j + 1), T_.at(ifrstm_, j), c, s);
    if (ilz_) col_rot(n_, Z_.at(1, j + 1), Z_.at(1, j), c, s);
  }

  double* const alphar_;
  double* const alphai_;
  double* const beta_;
  double eshift_ = 0;  // the accumulated exceptional shift of the bottom block
};

}  // namespace

void qel_lapack_dhgeqz(char job, char compq, char compz, Int n, Int ilo, Int ihi, double* h, Int ldh,
                       double* t, Int ldt, double* alphar, double* alphai, double* beta, double* q, Int ldq,
                       double* z, Int ldz, double* work, Int lwork, Int& info) {
  SchurJob parsed_job = SchurJob::Eigenvalues;
  VectorJob jobq = VectorJob::None, jobz = VectorJob::None;
  work[0] = static_cast<double>(std::max<Int>(1, n));
  // 15 is the position of ldq in this argument list; the complex routine passes 14 because it has
  // one eigenvalue array fewer. work(1) is set before the check, so it holds the size even when an
  // argument is rejected.
  info = generalized::qz_argument_error(job, compq, compz, n, ilo, ihi, ldh, ldt, ldq, ldz, lwork, 15,
                                        parsed_job, jobq, jobz);
  if (info != 0) {
    qel_serv_xerbla("DHGEQZ", -info);
    return;
  }
  qz_iteration(parsed_job, jobq, jobz, n, ilo, ihi, h, ldh, t, ldt, alphar, alphai, beta, q, ldq, z, ldz,
               work, lwork, info);
}

void qz_iteration(SchurJob job, VectorJob jobq, VectorJob jobz, Int n, Int ilo, Int ihi, double* h, Int ldh,
                  double* t, Int ldt, double* alphar, double* alphai, double* beta, double* q, Int ldq,
                  double* z, Int ldz, double* work, Int lwork, Int& info) {
  info = 0;
  work[0] = static_cast<double>(std::max<Int>(1, n));
  // A size query leaves before H, T, Q or Z is touched, so this must stay ahead of the identity
  // initialization.
  if (lwork == -1) return;
  if (n == 0) {
    work[0] = 1.0;
    return;
  }
  const bool ilq = accumulates(jobq), ilz = accumulates(jobz);
  if (jobq == VectorJob::FromIdentity) qel_lapack_dlaset(Region::Full, n, n, 0.0, 1.0, q, ldq);
  if (jobz == VectorJob::FromIdentity) qel_lapack_dlaset(Region::Full, n, n, 0.0, 1.0, z, ldz);

  RealQz qz(job == SchurJob::Schur, ilq, ilz, n, ilo, ihi, h, ldh, t, ldt, q, ldq, z, ldz, alphar, alphai,
            beta);
  // work is handed over as an array here, which is why work(1) is written again on each later
  // exit.
  qz.tolerances(work);
  qz.standardize_outside(ihi + 1, n);
  if (ihi >= ilo) {
    const Int last = qz.iterate();
    // Leaving here skips rows 1..ilo-1, so only the eigenvalues ilast+1..n are set, as info =
    // ilast promises.
    if (last != 0) {
      info = last;
      work[0] = static_cast<double>(n);
      return;
    }
  }
  qz.standardize_outside(1, ilo - 1);
  work[0] = static_cast<double>(n);
}

}  // namespace qel
