// Generalized eigenvectors by scaled back-substitution. For each eigenvalue b/a of a diagonal
// block the system (a*S - b*P) x = 0 is solved upward (right vectors) or, transposed, downward
// (left vectors), one 1-by-1 or 2-by-2 diagonal block at a time through the perturbed small
// solver; the running vector is rescaled whenever the next update could overflow, judged by the
// column sums of S and P above each diagonal block.
#include "lapack/generalized/arguments.h"
#include "lapack/generalized/tgevc.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level2.h"
#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/base/selection.h"
#include "lapack/generalized/pencil2.h"
#include "lapack/nonsymmetric/small_solve.h"
#include "service/error.h"

namespace qel {

namespace {

// The eigenvalue of one diagonal block as a pair of coefficients: (acoef*S - (bcoefr + i*bcoefi)*P)
// is singular, each coefficient scaled so that the back-substitution neither overflows nor
// loses the vector to underflow.
struct Coefficients {
  // acoefa and bcoefa are the magnitudes |acoef| and |bcoefr| + |bcoefi|. They feed the overflow
  // tests and the pivot floor, so they have to be recomputed whenever the coefficients are
  // rescaled.
  double acoef = 0, bcoefr = 0, bcoefi = 0, acoefa = 0, bcoefa = 0;
};

// Builds the vectors of one real pair inside the caller's workspace. constants() must run before
// left() or right(), because it sets the thresholds and fills the column sums they read. Both
// solvers are const yet write through W_, so one object cannot serve two solves at the same time.
class Tgevc {
 public:
  Tgevc(Int n, const double* s, Int lds, const double* p, Int ldp, double* work)
      : n_(n), S_{const_cast<double*>(s), lds}, P_{const_cast<double*>(p), ldp}, W_{work, 1} {}

  void constants() {
    safmin_ = qel_lapack_dlamch('S');
    ulp_ = qel_lapack_dlamch('E') * qel_lapack_dlamch('B');
    // The factor n leaves room for sums over n rows: small_ is the size under which a scaled
    // coefficient counts as damaged by underflow, and bignum_ is the limit that the growth tests
    // in left() and right() compare against.
    small_ = safmin_ * static_cast<double>(n_) / ulp_;
    big_ = 1.0 / small_;
    bignum_ = 1.0 / (safmin_ * static_cast<double>(n_));
    anorm_ = std::fabs(S_(1, 1));
    // Column 1 is handled outside the loop, so the subdiagonal entry of a 2-by-2 block at the top
    // has to be added here.
    if (n_ > 1) anorm_ += std::fabs(S_(2, 1));
    bnorm_ = std::fabs(P_(1, 1));
    W_(1) = 0.0;
    W_(n_ + 1) = 0.0;
    for (Int j = 2; j <= n_; ++j) {
      double temp = 0.0, temp2 = 0.0;
      // A non-zero S(j, j-1) makes j the second column of a 2-by-2 block, and the sum then stops
      // above the whole block. With a block in rows 2 and 3, columns 2 and 3 both get iend = 1, so
      // both sums cover row 1 alone.
      const Int iend = S_(j, j - 1) == 0.0 ? j - 1 : j - 2;
      for (Int i = 1; i <= iend; ++i) {
        temp += std::fabs(S_(i, j));
        temp2 += std::fabs(P_(i, j));
      }
      W_(j) = temp;
      W_(n_ + j) = temp2;
      // The stored sums are already saved; the same accumulators now run on through the diagonal
      // and the entry below it, giving full column sums whose maxima are the 1-norms of S and P.
      for (Int i = iend + 1; i <= std::min(j + 1, n_); ++i) {
        temp += std::fabs(S_(i, j));
        temp2 += std::fabs(P_(i, j));
      }
      anorm_ = std::max(anorm_, temp);
      bnorm_ = std::max(bnorm_, temp2);
    }
    ascale_ = 1.0 / std::max(anorm_, safmin_);
    bscale_ = 1.0 / std::max(bnorm_, safmin_);
  }

  Coefficients real_coefficients(Int j) const {
    Coefficients c;
    // Crossing the two scaled diagonal entries makes acoef*S(j,j) - bcoefr*P(j,j) vanish without a
    // division by either. For S(j,j) = 2, P(j,j) = 4 and norms 2 and 4, temp is 1, salfar and
    // sbeta are both 1, acoef is 0.5 and bcoefr is 0.25, and 0.5*2 - 0.25*4 = 0. A zero P(j,j)
    // simply gives acoef = 0, an infinite eigenvalue.
    const double temp =
        1.0 / std::max({std::fabs(S_(j, j)) * ascale_, std::fabs(P_(j, j)) * bscale_, safmin_});
    const double salfar = (temp * S_(j, j)) * ascale_, sbeta = (temp * P_(j, j)) * bscale_;
    c.acoef = sbeta * ascale_;
    c.bcoefr = salfar * bscale_;
    c.bcoefi = 0.0;
    // These flags catch a coefficient that became tiny through the last multiplication by ascale_
    // or bscale_ although its factor sbeta or salfar was not tiny.
    const bool lsa = std::fabs(sbeta) >= safmin_ && std::fabs(c.acoef) < small_;
    const bool lsb = std::fabs(salfar) >= safmin_ && std::fabs(c.bcoefr) < small_;
    double scale = 1.0;
    if (lsa) scale = (small_ / std::fabs(sbeta)) * std::min(anorm_, big_);
    if (lsb) scale = std::max(scale, (small_ / std::fabs(salfar)) * std::min(bnorm_, big_));
    if (lsa || lsb) {
      // The cap keeps the enlarged coefficients from overflowing. A flagged coefficient is then
      // rebuilt from sbeta or salfar, scaling up first, because the product formed earlier may
      // already have lost digits to underflow.
      scale = std::min(scale, 1.0 / (safmin_ * std::max({1.0, std::fabs(c.acoef), std::fabs(c.bcoefr)})));
      c.acoef = lsa ? ascale_ * (scale * sbeta) : scale * c.acoef;
      c.bcoefr = lsb ? bscale_ * (scale * salfar) : scale * c.bcoefr;
    }
    c.acoefa = std::fabs(c.acoef);
    c.bcoefa = std::fabs(c.bcoefr);
    return c;
  }

  // False when the block at (k, k) has real eigenvalues.
  bool pair_coefficients(Int k, bool left, Coefficients& c) const {
    double temp, temp2;
    // The small pencil solver returns a scale and an eigenvalue numerator for the block, with a
    // zero imaginary part when the eigenvalues are real. The second eigenvalue, in temp and temp2,
    // is not needed: a complex pair is conjugate.
    qel_lapack_dlag2(S_.at(k, k), S_.ld, P_.at(k, k), P_.ld, 100.0 * safmin_, c.acoef, temp, c.bcoefr, temp2,
                     c.bcoefi);
    // left() solves with plain transposes, whereas y^H (a S - b P) = 0 calls for the conjugate
    // transpose. S, P and acoef are real, so conjugating b is all that makes up the difference.
    if (left) c.bcoefi = -c.bcoefi;
    if (c.bcoefi == 0.0) return false;
    c.acoefa = std::fabs(c.acoef);
    c.bcoefa = std::fabs(c.bcoefr) + std::fabs(c.bcoefi);
    double scale = 1.0;
    // Coefficients that are too small are raised towards safmin/ulp, and the two tests after that
    // hold back ones that are too large for the norms. A single factor multiplies acoef, bcoefr
    // and bcoefi, so the eigenvalue they stand for does not change.
    if (c.acoefa * ulp_ < safmin_ && c.acoefa >= safmin_) scale = (safmin_ / ulp_) / c.acoefa;
    if (c.bcoefa * ulp_ < safmin_ && c.bcoefa >= safmin_)
      scale = std::max(scale, (safmin_ / ulp_) / c.bcoefa);
    if (safmin_ * c.acoefa > ascale_) scale = ascale_ / (safmin_ * c.acoefa);
    if (safmin_ * c.bcoefa > bscale_) scale = std::min(scale, bscale_ / (safmin_ * c.bcoefa));
    if (scale != 1.0) {
      c.acoef *= scale;
      c.acoefa = std::fabs(c.acoef);
      c.bcoefr *= scale;
      c.bcoefi *= scale;
      c.bcoefa = std::fabs(c.bcoefr) + std::fabs(c.bcoefi);
    }
    return true;
  }

  // Pivots smaller than this are perturbed up to it by the small solver. It is the rounding level
  // of a*S - b*P, so the change is no larger than the error already present, and safmin keeps it
  // above zero.
  double dmin(const Coefficients& c) const {
    return std::max({ulp_ * c.acoefa * anorm_, ulp_ * c.bcoefa * bnorm_, safmin_});
  }

  // Part jw (0 real, 1 imaginary) of the vector being built, entry i.
  double& x(Int jw, Int i) const { return W_((2 + jw) * n_ + i); }
  // The two parts lie n entries apart, so this pointer with leading dimension n addresses rows i
  // onward as a matrix with one column per part, the shape the small solver takes.
  double* xp(Int jw, Int i) const { return W_.at((2 + jw) * n_ + i); }

  // The system is homogeneous, so scaling the entries built so far leaves the direction of the
  // vector alone. Both parts must get the same factor, or the complex vector would change.
  void scale_parts(Int nw, Int from, Int to, double f) const {
    for (Int jw = 0; jw < nw; ++jw)
      for (Int jr = from; jr <= to; ++jr) x(jw, jr) *= f;
  }

  // Scales rows from..to of the nw columns at v(.., col) to largest |re| + |im| = 1, dividing
  // each entry by that largest sum (not multiplying by its reciprocal, which rounds twice).
  void normalize(const MatrixView<double>& v, Int col, Int nw, Int from, Int to) const {
    double xmax = 0.0;
    for (Int jr = from; jr <= to; ++jr) {
      double a = std::fabs(v(jr, col));
      if (nw == 2) a += std::fabs(v(jr, col + 1));
      xmax = std::max(xmax, a);
    }
    // A vector with no entry sum above safmin is left unscaled, since there is no meaningful size
    // to divide by.
    if (xmax > safmin_)
      for (Int jw = 0; jw < nw; ++jw)
        for (Int jr = from; jr <= to; ++jr) v(jr, col + jw) /= xmax;
  }

  // With both entries negligible the eigenvalue is 0/0 and no coefficients can be formed, so the
  // callers store a unit column instead of solving.
  bool singular_real(Int je) const {
    return std::fabs(S_(je, je)) <= safmin_ && std::fabs(P_(je, je)) <= safmin_;
  }

  void unit_column(const MatrixView<double>& v, Int col) const {
    for (Int jr = 1; jr <= n_; ++jr) v(jr, col) = 0.0;
    v(col, col) = 1.0;
  }

  // Left eigenvectors: returns 0 or the row of a block with real eigenvalues.
  Int left(bool all, const Int* select, bool back, const MatrixView<double>& VL) const {
    Int ieig = 0;
    for (Int je = 1; je <= n_;) {
      const Int nw = (je < n_ && S_(je + 1, je) != 0.0) ? 2 : 1;
      // Setting the select bit of either row of a 2-by-2 block picks the whole pair, which then
      // fills two columns.
      const bool wanted = all || (select[je - 1] & 1) || (nw == 2 && (select[je] & 1));
      if (!wanted) {
        je += nw;
        continue;
      }
      if (nw == 1 && singular_real(je)) {
        ++ieig;
        unit_column(VL, ieig);
        je += 1;
        continue;
      }
      for (Int jr = 1; jr <= nw * n_; ++jr) W_(2 * n_ + jr) = 0.0;
      Coefficients c;
      double xmax;
      if (nw == 1) {
        c = real_coefficients(je);
        x(0, je) = 1.0;
        xmax = 1.0;
      } else {
        if (!pair_coefficients(je, true, c)) return je;
        // The starting values solve the block's own equations, with P's part taken as diagonal.
        // The branch keeps the quotient at most 1 in size when S(je+1, je) is the divisor. For S =
        // [0 1; -4 0], P = I, acoef = 1 and b = -2i, temp is -4 and temp2i is 2, so the vector
        // starts as (1, 0.5i).
        const double temp = c.acoef * S_(je + 1, je);
        const double temp2r = c.acoef * S_(je, je) - c.bcoefr * P_(je, je), temp2i = -c.bcoefi * P_(je, je);
        if (std::fabs(temp) > std::fabs(temp2r) + std::fabs(temp2i)) {
          x(0, je) = 1.0;
          x(1, je) = 0.0;
          x(0, je + 1) = -temp2r / temp;
          x(1, je + 1) = -temp2i / temp;
        } else {
          x(0, je + 1) = 1.0;
          x(1, je + 1) = 0.0;
          // This divisor cannot be zero: with P's part diagonal, S(je, je+1) = 0 would make the
          // block triangular and its eigenvalues real, and pair_coefficients() would have refused
          // it.
          const double t = c.acoef * S_(je, je + 1);
          x(0, je) = (c.bcoefr * P_(je + 1, je + 1) - c.acoef * S_(je + 1, je + 1)) / t;
          x(1, je) = c.bcoefi * P_(je + 1, je + 1) / t;
        }
        xmax = std::max(std::fabs(x(0, je)) + std::fabs(x(1, je)),
                        std::fabs(x(0, je + 1)) + std::fabs(x(1, je + 1)));
      }
      const double dm = dmin(c);

      for (Int j = je + nw; j <= n_;) {
        const Int na = (j < n_ && S_(j + 1, j) != 0.0) ? 2 : 1;
        const double bdiag[2] = {P_(j, j), na == 2 ? P_(j + 1, j + 1) : 0.0};
        const double xscale = 1.0 / std::max(1.0, xmax);
        // The plain column sums are tested next to the weighted ones because sums and sump below
        // are accumulated before the coefficients are applied, and so could overflow on their own.
        double temp = std::max({W_(j), W_(n_ + j), c.acoefa * W_(j) + c.bcoefa * W_(n_ + j)});
        if (na == 2)
          temp =
              std::max({temp, W_(j + 1), W_(n_ + j + 1), c.acoefa * W_(j + 1) + c.bcoefa * W_(n_ + j + 1)});
        if (temp > bignum_ * xscale) {
          // Rows from j on are still zero or about to be written, so scaling stops at j-1.
          scale_parts(nw, je, j - 1, xscale);
          xmax *= xscale;
        }
        double sums[2][2] = {}, sump[2][2] = {}, sum[4] = {};  // sum is 2 x 2, column-major
        for (Int jw = 0; jw < nw; ++jw)
          for (Int ja = 0; ja < na; ++ja) {
            double ss = 0.0, sp = 0.0;
            for (Int jr = je; jr <= j - 1; ++jr) {
              ss += S_(jr, j + ja) * x(jw, jr);
              sp += P_(jr, j + ja) * x(jw, jr);
            }
            sums[ja][jw] = ss;
            sump[ja][jw] = sp;
          }
        for (Int ja = 0; ja < na; ++ja) {
          if (nw == 2) {
            // The two lines are the real and imaginary parts of -a*(S^T x) + b*(P^T x), where b is
            // complex and a is real. Column 1 of sum holds the real parts, column 2 the imaginary
            // ones.
            sum[ja] = -c.acoef * sums[ja][0] + c.bcoefr * sump[ja][0] - c.bcoefi * sump[ja][1];
            sum[ja + 2] = -c.acoef * sums[ja][1] + c.bcoefr * sump[ja][1] + c.bcoefi * sump[ja][0];
          } else {
            sum[ja] = -c.acoef * sums[ja][0] + c.bcoefr * sump[ja][0];
          }
        }
        double scale, xnorm;
        Int iinfo;
        // Solves the transposed diagonal block straight into the vector. The solution belongs to a
        // right-hand side multiplied by scale, hence the matching scaling of the earlier rows
        // afterwards. iinfo is not tested: a pivot raised to dm is an accepted outcome here.
        qel_lapack_dlaln2(true, na, nw, dm, c.acoef, S_.at(j, j), S_.ld, bdiag[0], bdiag[1], sum, 2, c.bcoefr,
                          c.bcoefi, xp(0, j), n_, scale, xnorm, iinfo);
        if (scale < 1.0) {
          scale_parts(nw, je, j - 1, scale);
          xmax *= scale;
        }
        xmax = std::max(xmax, xnorm);
        j += na;
      }

      ++ieig;
      Int ibeg;
      // Back-transformation implies that all vectors are wanted, so ieig equals je here. Going
      // downward through je, columns je..n of VL still hold the Schur vectors this product needs.
      // Both parts are formed in the workspace first, because the copy overwrites columns that the
      // second product reads.
      if (back) {
        for (Int jw = 0; jw < nw; ++jw)
          qel_blas_xdgemv(Op::NoTrans, n_, n_ + 1 - je, 1.0, VL.at(1, je), VL.ld, xp(jw, je), 1, 0.0,
                          W_.at((jw + 4) * n_ + 1), 1);
        qel_lapack_dlacpy(Region::Full, n_, nw, W_.at(4 * n_ + 1), n_, VL.at(1, je), VL.ld);
        ibeg = 1;
      } else {
        qel_lapack_dlacpy(Region::Full, n_, nw, W_.at(2 * n_ + 1), n_, VL.at(1, ieig), VL.ld);
        ibeg = je;
      }
      normalize(VL, ieig, nw, ibeg, n_);
      // ieig stays at the last column filled, so that the next vector can start by incrementing
      // it.
      ieig += nw - 1;
      je += nw;
    }
    return 0;
  }

  // Right eigenvectors: returns 0 or the row of a block with real eigenvalues.
  Int right(bool all, const Int* select, bool back, Int im, const MatrixView<double>& VR) const {
    // Columns are filled from the last one backward, in step with je, so that they end up in the
    // order of the eigenvalues on the diagonal.
    Int ieig = im + 1;
    for (Int je = n_; je >= 1;) {
      // Coming from below, je is the second row of a 2-by-2 block, which therefore occupies rows
      // je-1 and je.
      const Int nw = (je > 1 && S_(je, je - 1) != 0.0) ? 2 : 1;
      const bool wanted = all || (select[je - 1] & 1) || (nw == 2 && (select[je - 2] & 1));
      if (!wanted) {
        je -= nw;
        continue;
      }
      if (nw == 1 && singular_real(je)) {
        --ieig;
        unit_column(VR, ieig);
        je -= 1;
        continue;
      }
      for (Int jw = 0; jw < nw; ++jw)
        for (Int jr = 1; jr <= n_; ++jr) x(jw, jr) = 0.0;
      Coefficients c;
      double xmax;
      if (nw == 1) {
        c = real_coefficients(je);
        x(0, je) = 1.0;
        xmax = 1.0;
        // With x(je) fixed at 1, column je of a*S - b*P moves to the right-hand side with its sign
        // changed.
        for (Int jr = 1; jr <= je - 1; ++jr) x(0, jr) = c.bcoefr * P_(jr, je) - c.acoef * S_(jr, je);
      } else {
        if (!pair_coefficients(je - 1, false, c)) return je - 1;
        // Row je gives x(je-1) when its subdiagonal entry is the larger one; otherwise row je-1
        // gives x(je). For S = [0 1; -4 0], P = I, acoef = 1 and b = 2i, temp is -4 and temp2i is
        // -2, so x(je) = 1 and x(je-1) = -0.5i.
        const double temp = c.acoef * S_(je, je - 1);
        const double temp2r = c.acoef * S_(je, je) - c.bcoefr * P_(je, je), temp2i = -c.bcoefi * P_(je, je);
        if (std::fabs(temp) >= std::fabs(temp2r) + std::fabs(temp2i)) {
          x(0, je) = 1.0;
          x(1, je) = 0.0;
          x(0, je - 1) = -temp2r / temp;
          x(1, je - 1) = -temp2i / temp;
        } else {
          x(0, je - 1) = 1.0;
          x(1, je - 1) = 0.0;
          const double t = c.acoef * S_(je - 1, je);
          x(0, je) = (c.bcoefr * P_(je - 1, je - 1) - c.acoef * S_(je - 1, je - 1)) / t;
          x(1, je) = c.bcoefi * P_(je - 1, je - 1) / t;
        }
        xmax = std::max(std::fabs(x(0, je)) + std::fabs(x(1, je)),
                        std::fabs(x(0, je - 1)) + std::fabs(x(1, je - 1)));
        // Right-hand side for the rows above the block.
        const double ca1 = c.acoef * x(0, je - 1), ca1i = c.acoef * x(1, je - 1);
        const double cb1r = c.bcoefr * x(0, je - 1) - c.bcoefi * x(1, je - 1);
        const double cb1i = c.bcoefi * x(0, je - 1) + c.bcoefr * x(1, je - 1);
        const double ca2 = c.acoef * x(0, je), ca2i = c.acoef * x(1, je);
        const double cb2r = c.bcoefr * x(0, je) - c.bcoefi * x(1, je);
        const double cb2i = c.bcoefi * x(0, je) + c.bcoefr * x(1, je);
        for (Int jr = 1; jr <= je - 2; ++jr) {
          x(0, jr) = -ca1 * S_(jr, je - 1) + cb1r * P_(jr, je - 1) - ca2 * S_(jr, je) + cb2r * P_(jr, je);
          x(1, jr) = -ca1i * S_(jr, je - 1) + cb1i * P_(jr, je - 1) - ca2i * S_(jr, je) + cb2i * P_(jr, je);
        }
      }
      const double dm = dmin(c);

      bool pending = false;
      for (Int j = je - nw; j >= 1; --j) {
        // A non-zero S(j, j-1) means j is the lower row of a block. The pass is skipped so that
        // the next one, with j on the upper row, solves both rows together.
        if (!pending && j > 1 && S_(j, j - 1) != 0.0) {
          pending = true;
          continue;
        }
        const Int na = pending ? 2 : 1;
        const double bdiag[2] = {P_(j, j), na == 2 ? P_(j + 1, j + 1) : 0.0};
        double sum[4] = {}, scale, xnorm;
        Int iinfo;
        // Here the right-hand side already sits in the vector itself, and the solution goes to
        // sum.
        qel_lapack_dlaln2(false, na, nw, dm, c.acoef, S_.at(j, j), S_.ld, bdiag[0], bdiag[1], xp(0, j), n_,
                          c.bcoefr, c.bcoefi, sum, 2, scale, xnorm, iinfo);
        // This must come before sum is copied in: the solution already includes the factor and
        // would otherwise be scaled twice.
        if (scale < 1.0) scale_parts(nw, 1, je, scale);
        xmax = std::max(scale * xmax, xnorm);
        for (Int jw = 0; jw < nw; ++jw)
          for (Int ja = 0; ja < na; ++ja) x(jw, j + ja) = sum[ja + 2 * jw];
        if (j > 1) {
          const double xscale = 1.0 / std::max(1.0, xmax);
          double temp = c.acoefa * W_(j) + c.bcoefa * W_(n_ + j);
          if (na == 2) temp = std::max(temp, c.acoefa * W_(j + 1) + c.bcoefa * W_(n_ + j + 1));
          // The bare coefficients take part because the products of a and b with x(col) are formed
          // before they meet any entry of S or P.
          temp = std::max({temp, c.acoefa, c.bcoefa});
          if (temp > bignum_ * xscale) {
            scale_parts(nw, 1, je, xscale);
            xmax *= xscale;
          }
          // Each solved entry is eliminated from the rows above at once, column by column, so
          // x(1..j-1) is always the current right-hand side for the next block.
          for (Int ja = 0; ja < na; ++ja) {
            const Int col = j + ja;
            if (nw == 2) {
              const double car = c.acoef * x(0, col), cai = c.acoef * x(1, col);
              const double cbr = c.bcoefr * x(0, col) - c.bcoefi * x(1, col);
              const double cbi = c.bcoefi * x(0, col) + c.bcoefr * x(1, col);
              for (Int jr = 1; jr <= j - 1; ++jr) {
                x(0, jr) = x(0, jr) - car * S_(jr, col) + cbr * P_(jr, col);
                x(1, jr) = x(1, jr) - cai * S_(jr, col) + cbi * P_(jr, col);
              }
            } else {
              const double ca = c.acoef * x(0, col), cb = c.bcoefr * x(0, col);
              for (Int jr = 1; jr <= j - 1; ++jr) x(0, jr) = x(0, jr) - ca * S_(jr, col) + cb * P_(jr, col);
            }
          }
        }
        pending = false;
      }

      ieig -= nw;
      Int iend;
      if (back) {
        for (Int jw = 0; jw < nw; ++jw) {
          // As je decreases, columns 1..je of VR still hold the Schur vectors. The products for
          // both parts are finished in the workspace before any column of VR is replaced, since a
          // pair overwrites columns je-1 and je, which both products read.
          for (Int r = 1; r <= n_; ++r) W_((jw + 4) * n_ + r) = x(jw, 1) * VR(r, 1);
          for (Int col = 2; col <= je; ++col)
            for (Int r = 1; r <= n_; ++r) W_((jw + 4) * n_ + r) += x(jw, col) * VR(r, col);
        }
        for (Int jw = 0; jw < nw; ++jw)
          for (Int r = 1; r <= n_; ++r) VR(r, ieig + jw) = W_((jw + 4) * n_ + r);
        iend = n_;
      } else {
        for (Int jw = 0; jw < nw; ++jw)
          for (Int r = 1; r <= n_; ++r) VR(r, ieig + jw) = x(jw, r);
        iend = je;
      }
      normalize(VR, ieig, nw, 1, iend);
      je -= nw;
    }
    return 0;
  }

 private:
  const Int n_;
  const MatrixView<double> S_, P_;
  // Six stretches of n entries: the column sums of S, those of P, the real and imaginary parts of
  // the vector being built, and the two parts of its back-transformed copy.
  const VectorView<double> W_;
  double safmin_ = 0, ulp_ = 0, small_ = 0, big_ = 0, bignum_ = 0, anorm_ = 0, bnorm_ = 0, ascale_ = 0,
         bscale_ = 0;
};

}  // namespace

// Orders n <= 1 pass, as there is no subdiagonal to look at. When both conditions fail, the
// adjacent blocks (-5) are reported ahead of P's part (-7).
Int schur_pair_error(Int n, const double* s, Int lds, const double* p, Int ldp) {
  const MatrixView<double> S{const_cast<double*>(s), lds}, P{const_cast<double*>(p), ldp};
  bool ilabad = false, ilbbad = false;
  for (Int j = 1; j <= n - 1; ++j)
    if (S(j + 1, j) != 0.0) {
      if (P(j, j) == 0.0 || P(j + 1, j + 1) == 0.0 || P(j, j + 1) != 0.0) ilbbad = true;
      // The bound on j keeps the look-ahead to row j+2 inside the matrix.
      if (j < n - 1 && S(j + 2, j + 1) != 0.0) ilabad = true;
    }
  if (ilabad) return -5;
  if (ilbbad) return -7;
  return 0;
}

void qel_lapack_dtgevc(char side, char howmny, const Int* select, Int n, const double* s, Int lds,
                       const double* p, Int ldp, double* vl, Int ldvl, double* vr, Int ldvr, Int mm, Int& m,
                       double* work, Int& info) {
  EigenvectorSide parsed_side = EigenvectorSide::Both;
  EigenvectorSet parsed_howmny = EigenvectorSet::All;
  const auto form_error = [&] { return schur_pair_error(n, s, lds, p, ldp); };
  const auto columns = [&](EigenvectorSet how) { return wanted_columns(how, select, n, {s, lds}); };
  info = generalized::eigenvector_error(side, howmny, n, lds, ldp, ldvl, ldvr, mm, form_error, columns,
                                        parsed_side, parsed_howmny);
  // A rejected call returns with m and the vector arrays untouched.
  if (info != 0) {
    qel_serv_xerbla("DTGEVC", -info);
    return;
  }
  pencil_eigenvectors(parsed_side, parsed_howmny, select, n, s, lds, p, ldp, vl, ldvl, vr, ldvr, m, work,
                      info);
}

void pencil_eigenvectors(EigenvectorSide side, EigenvectorSet howmny, const Int* select, Int n,
                         const double* s, Int lds, const double* p, Int ldp, double* vl, Int ldvl, double* vr,
                         Int ldvr, Int& m, double* work, Int& info) {
  const bool selected = howmny == EigenvectorSet::Selected, back = howmny == EigenvectorSet::BackTransformed;
  const Int im = wanted_columns(howmny, select, n, {s, lds});
  info = 0;
  m = im;
  // m is set before this return, and constants() must not run for an empty pair since it reads
  // S(1, 1).
  if (n == 0) return;

  Tgevc t(n, s, lds, p, ldp, work);
  t.constants();
  if (wants_left(side)) {
    const Int bad = t.left(!selected, select, back, {vl, ldvl});
    // A refused block ends the call before the right vectors are started. Left vectors of earlier
    // blocks are already stored, and m still gives the full column count.
    if (bad != 0) {
      info = bad;
      return;
    }
  }
  if (wants_right(side)) info = t.right(!selected, select, back, im, {vr, ldvr});
}

}  // namespace qel
