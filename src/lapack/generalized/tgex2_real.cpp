// The swap of two adjacent diagonal blocks of a real generalized Schur pair. The swap is worked
// out on a copy of the m-by-m window (m = n1 + n2 <= 4): two 1-by-1 blocks by one rotation from
// each side, otherwise from the solution of a generalized Sylvester equation, whose
// orthogonal bases reorder the window, retriangularized by an RQ or a QR factorization,
// whichever leaves the smaller lower-left block. It is applied to the pair only when the
// window's new lower-left part is negligible (the weak test) and the window is recovered from
// the result to working accuracy (the strong test); a new 2-by-2 block is then standardized.
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "blas/dispatch/level1.h"
#include "blas/drivers/dgemm_omp.h"
#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/generalized/pencil2_schur.h"
#include "lapack/generalized/reorder_real.h"
#include "lapack/generalized/tgsyl.h"
#include "lapack/orthogonal/apply_unblocked.h"
#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/lq.h"
#include "lapack/orthogonal/qr.h"

namespace qel {

namespace {

constexpr Int ldst = 4;

// Adds the squares of a rows x cols block to scale^2 * sumsq. A NaN entry, which the sum of
// squares alone would skip, makes sumsq NaN, so that every test on the sum rejects the swap.
void add_squares(Int rows, Int cols, const double* x, Int ldx, double& scale, double& sumsq) {
  bool nan = false;
  for (Int j = 0; j < cols; ++j) {
    qel_lapack_dlassq(rows, x + j * ldx, 1, scale, sumsq);
    for (Int i = 0; i < rows; ++i) nan = nan || std::isnan(x[i + j * ldx]);
  }
  if (nan) sumsq = std::numeric_limits<double>::quiet_NaN();
}

// C := alpha*op(A)*op(B) on m x m blocks, or with beta 1 added to C.
void product(Op ta, Op tb, Int m, Int n, Int k, double alpha, const double* a, Int lda, const double* b,
             Int ldb, double beta, double* c, Int ldc) {
  qel_blas_dgemm(ta, tb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

class Swap {
 public:
  Swap(bool wantq, bool wantz, Int n, double* a, Int lda, double* b, Int ldb, double* q, Int ldq, double* z,
       Int ldz, Int j1, Int n1, Int n2, double* work)
      : wantq_(wantq),
        wantz_(wantz),
        n_(n),
        A_{a, lda},
        B_{b, ldb},
        Q_{q, ldq},
        Z_{z, ldz},
        j1_(j1),
        n1_(n1),
        n2_(n2),
        m_(n1 + n2),
        work_(work) {}

  /// Copies the window and sets the thresholds of the tests: one from the norm of the window
  /// pair, and one for each of its two matrices, in proportion to its norm.
  void start() {
    std::fill(li_, li_ + 16, 0.0);
    std::fill(ir_, ir_ + 16, 0.0);
    qel_lapack_dlacpy(Region::Full, m_, m_, A_.at(j1_, j1_), A_.ld, s_, ldst);
    qel_lapack_dlacpy(Region::Full, m_, m_, B_.at(j1_, j1_), B_.ld, t_, ldst);
    const double eps = qel_lapack_dlamch('P');
    const double smlnum = qel_lapack_dlamch('S') / eps;
    double dscale = 0.0, dsum = 1.0, ascale = 0.0, asum = 1.0, bscale = 0.0, bsum = 1.0;
    qel_lapack_dlacpy(Region::Full, m_, m_, s_, ldst, work_, m_);
    add_squares(m_ * m_, 1, work_, m_ * m_, dscale, dsum);
    add_squares(m_ * m_, 1, work_, m_ * m_, ascale, asum);
    qel_lapack_dlacpy(Region::Full, m_, m_, t_, ldst, work_, m_);
    add_squares(m_ * m_, 1, work_, m_ * m_, dscale, dsum);
    add_squares(m_ * m_, 1, work_, m_ * m_, bscale, bsum);
    const double dnorm = dscale * std::sqrt(dsum);
    thresh_ = std::max(10.0 * eps * dnorm, smlnum);
    // A pair whose A is far smaller than its B (or the reverse) would otherwise take errors of
    // the size of the larger into the smaller: the smaller must also pass on its own scale, with
    // the relative accuracy the pair's threshold grants the larger. The larger one's own test is
    // then the pair's, so a pair of two matrices of equal norm is judged by the pair's alone.
    const double norms[2] = {ascale * std::sqrt(asum), bscale * std::sqrt(bsum)};
    const double larger = std::max(norms[0], norms[1]);
    for (int k = 0; k < 2; ++k)
      thresh_part_[k] = larger > 0.0 ? std::max(thresh_ * (norms[k] / larger), smlnum) : thresh_;
  }

  /// Two 1-by-1 blocks: a right rotation that zeroes the (1,1) entry of S(2,2)*T - T(2,2)*S, a left
  /// rotation that zeroes the (2,1) entry of the larger of S and T; true when accepted and applied.
  bool singles() {
    const MatrixView<double> S{s_, ldst}, T{t_, ldst}, LI{li_, ldst}, IR{ir_, ldst};
    const double f = S(2, 2) * T(1, 1) - T(2, 2) * S(1, 1);
    const double g = S(2, 2) * T(1, 2) - T(2, 2) * S(1, 2);
    const double sa = std::fabs(S(2, 2)), sb = std::fabs(T(2, 2));
    double r;
    qel_lapack_dlartg(f, g, IR(1, 2), IR(1, 1), r);
    IR(2, 1) = -IR(1, 2);
    IR(2, 2) = IR(1, 1);
    qel_blas_xdrot(2, S.at(1, 1), 1, S.at(1, 2), 1, IR(1, 1), IR(2, 1));
    qel_blas_xdrot(2, T.at(1, 1), 1, T.at(1, 2), 1, IR(1, 1), IR(2, 1));
    if (sa >= sb)
      qel_lapack_dlartg(S(1, 1), S(2, 1), LI(1, 1), LI(2, 1), r);
    else
      qel_lapack_dlartg(T(1, 1), T(2, 1), LI(1, 1), LI(2, 1), r);
    qel_blas_xdrot(2, S.at(1, 1), ldst, S.at(2, 1), ldst, LI(1, 1), LI(2, 1));
    qel_blas_xdrot(2, T.at(1, 1), ldst, T.at(2, 1), ldst, LI(1, 1), LI(2, 1));
    LI(2, 2) = LI(1, 1);
    LI(1, 2) = -LI(2, 1);

    // The weak test, on the pair and on each part; written so that a NaN fails it.
    if (!(std::fabs(S(2, 1)) + std::fabs(T(2, 1)) <= thresh_)) return false;
    if (!(std::fabs(S(2, 1)) <= thresh_part_[0] && std::fabs(T(2, 1)) <= thresh_part_[1])) return false;
    if (!recovers(Op::Trans)) return false;

    const Int j1 = j1_;
    qel_blas_xdrot(j1 + 1, A_.at(1, j1), 1, A_.at(1, j1 + 1), 1, IR(1, 1), IR(2, 1));
    qel_blas_xdrot(j1 + 1, B_.at(1, j1), 1, B_.at(1, j1 + 1), 1, IR(1, 1), IR(2, 1));
    qel_blas_xdrot(n_ - j1 + 1, A_.at(j1, j1), A_.ld, A_.at(j1 + 1, j1), A_.ld, LI(1, 1), LI(2, 1));
    qel_blas_xdrot(n_ - j1 + 1, B_.at(j1, j1), B_.ld, B_.at(j1 + 1, j1), B_.ld, LI(1, 1), LI(2, 1));
    A_(j1 + 1, j1) = 0.0;
    B_(j1 + 1, j1) = 0.0;
    if (wantz_) qel_blas_xdrot(n_, Z_.at(1, j1), 1, Z_.at(1, j1 + 1), 1, IR(1, 1), IR(2, 1));
    if (wantq_) qel_blas_xdrot(n_, Q_.at(1, j1), 1, Q_.at(1, j1 + 1), 1, LI(1, 1), LI(2, 1));
    return true;
  }

  /// A 2-by-2 block on either side: true when accepted and applied.
  bool with_pair() {
    if (!reorder_window()) return false;
    if (!retriangularize()) return false;
    if (!recovers(Op::NoTrans)) return false;
    apply();
    return true;
  }

 private:
  /// The strong test: the window comes back from LI*S*op(IR) and LI*T*op(IR) to within thresh,
  /// and each of the two to within its own threshold. The residuals are formed in
  /// work(m*m+1..), the products in work(1..).
  bool recovers(Op ir_op) {
    const Int mm = m_ * m_;
    double* const diff = work_ + mm;
    double dscale = 0.0, dsum = 1.0;
    bool parts = true;
    int part = 0;
    for (const auto& [window, ld, local] :
         {std::tuple{A_.at(j1_, j1_), A_.ld, s_}, std::tuple{B_.at(j1_, j1_), B_.ld, t_}}) {
      qel_lapack_dlacpy(Region::Full, m_, m_, window, ld, diff, m_);
      product(Op::NoTrans, Op::NoTrans, m_, m_, m_, 1.0, li_, ldst, local, ldst, 0.0, work_, m_);
      product(Op::NoTrans, ir_op, m_, m_, m_, -1.0, work_, m_, ir_, ldst, 1.0, diff, m_);
      add_squares(mm, 1, diff, mm, dscale, dsum);
      double pscale = 0.0, psum = 1.0;
      add_squares(mm, 1, diff, mm, pscale, psum);
      parts = parts && pscale * std::sqrt(psum) <= thresh_part_[part++];
    }
    return dscale * std::sqrt(dsum) <= thresh_ && parts;
  }

  /// Solves S11*R - L*S22 = scale*S12, T11*R - L*T22 = scale*T12 and forms the orthogonal LI, IR
  /// whose columns span [-L; scale*I] and the rows [scale*I, R]; then (S, T) := LI^T (S, T) IR^T.
  bool reorder_window() {
    const Int n1 = n1_, n2 = n2_, m = m_;
    const MatrixView<double> S{s_, ldst}, T{t_, ldst}, LI{li_, ldst}, IR{ir_, ldst};
    qel_lapack_dlacpy(Region::Full, n1, n2, T.at(1, n1 + 1), ldst, li_, ldst);
    qel_lapack_dlacpy(Region::Full, n1, n2, S.at(1, n1 + 1), ldst, IR.at(n2 + 1, n1 + 1), ldst);
    // The solver's status does not matter: a nearly singular system only scales the solution.
    double scale = 1.0, dsum = 1.0, dscale = 0.0;
    Int iwork[10], pq = 0, linfo = 0;
    generalized_sylvester_unblocked(Op::NoTrans, 0, n1, n2, s_, ldst, S.at(n1 + 1, n1 + 1), ldst,
                                    IR.at(n2 + 1, n1 + 1), ldst, t_, ldst, T.at(n1 + 1, n1 + 1), ldst, li_,
                                    ldst, scale, dsum, dscale, iwork, pq, linfo);
    for (Int i = 1; i <= n2; ++i) {
      qel_blas_xdscal(n1, -1.0, LI.at(1, i), 1);
      LI(n1 + i, i) = scale;
    }
    qel_lapack_dgeqr2(m, n2, li_, ldst, taul_, work_, linfo);
    if (linfo != 0) return false;
    qel_lapack_dorg2r(m, m, n2, li_, ldst, taul_, work_, linfo);
    if (linfo != 0) return false;
    for (Int i = 1; i <= n1; ++i) IR(n2 + i, i) = scale;
    qel_lapack_dgerq2(n1, m, IR.at(n2 + 1, 1), ldst, taur_, work_, linfo);
    if (linfo != 0) return false;
    qel_lapack_dorgr2(m, m, n1, ir_, ldst, taur_, work_, linfo);
    if (linfo != 0) return false;
    product(Op::Trans, Op::NoTrans, m, m, m, 1.0, li_, ldst, s_, ldst, 0.0, work_, m);
    product(Op::NoTrans, Op::Trans, m, m, m, 1.0, work_, m, ir_, ldst, 0.0, s_, ldst);
    product(Op::Trans, Op::NoTrans, m, m, m, 1.0, li_, ldst, t_, ldst, 0.0, work_, m);
    product(Op::NoTrans, Op::Trans, m, m, m, 1.0, work_, m, ir_, ldst, 0.0, t_, ldst);
    return true;
  }

  /// Makes T triangular again by RQ (from the right) or QR (from the left), keeping the variant
  /// with the smaller lower-left block of S; the weak test on that block. A NaN fails it.
  bool retriangularize() {
    const Int n1 = n1_, n2 = n2_, m = m_;
    const MatrixView<double> S{s_, ldst}, T{t_, ldst}, SC{scpy_, ldst};
    double scpy_t[16], ircop[16], licop[16];
    std::copy(s_, s_ + 16, scpy_);
    std::copy(t_, t_ + 16, scpy_t);
    std::copy(ir_, ir_ + 16, ircop);
    std::copy(li_, li_ + 16, licop);
    Int linfo = 0;
    qel_lapack_dgerq2(m, m, t_, ldst, taur_, work_, linfo);
    if (linfo != 0) return false;
    apply_reflectors<double, ReflectorLayout::RQ>(Side::Right, Op::Trans, m, m, m, t_, ldst, taur_, s_, ldst,
                                                  work_);
    apply_reflectors<double, ReflectorLayout::RQ>(Side::Left, Op::NoTrans, m, m, m, t_, ldst, taur_, ir_,
                                                  ldst, work_);
    double dscale = 0.0, dsum = 1.0;
    add_squares(n1, n2, S.at(n2 + 1, 1), ldst, dscale, dsum);
    const double brqa21 = dscale * std::sqrt(dsum);

    qel_lapack_dgeqr2(m, m, scpy_t, ldst, taul_, work_, linfo);
    if (linfo != 0) return false;
    apply_reflectors<double, ReflectorLayout::QR>(Side::Left, Op::Trans, m, m, m, scpy_t, ldst, taul_, scpy_,
                                                  ldst, work_);
    apply_reflectors<double, ReflectorLayout::QR>(Side::Right, Op::NoTrans, m, m, m, scpy_t, ldst, taul_,
                                                  licop, ldst, work_);
    dscale = 0.0;
    dsum = 1.0;
    add_squares(n1, n2, SC.at(n2 + 1, 1), ldst, dscale, dsum);
    const double bqra21 = dscale * std::sqrt(dsum);

    // The block is dropped from S after the strong test, so it is held to S's own threshold.
    const double thresh = std::min(thresh_, thresh_part_[0]);
    if (bqra21 <= brqa21 && bqra21 <= thresh) {
      std::copy(scpy_, scpy_ + 16, s_);
      std::copy(scpy_t, scpy_t + 16, t_);
      std::copy(ircop, ircop + 16, ir_);
      std::copy(licop, licop + 16, li_);
    } else if (!(brqa21 < thresh)) {
      return false;
    }
    for (Int i = 2; i <= m; ++i) std::fill(T.at(i, i - 1), T.at(m + 1, i - 1), 0.0);
    return true;
  }

  /// Writes the swapped window into the pair, standardizes the new diagonal blocks and carries
  /// all transformations to the rest of A and B and to Q and Z.
  void apply() {
    const Int n1 = n1_, n2 = n2_, m = m_, j1 = j1_, mm = m * m;
    const MatrixView<double> S{s_, ldst}, T{t_, ldst}, W{work_, m};
    qel_lapack_dlaset(Region::Full, n1, n2, 0.0, 0.0, S.at(n2 + 1, 1), ldst);
    qel_lapack_dlacpy(Region::Full, m, m, s_, ldst, A_.at(j1, j1), A_.ld);
    qel_lapack_dlacpy(Region::Full, m, m, t_, ldst, B_.at(j1, j1), B_.ld);

    // Left rotations of the standardization in work (leading dimension m), right ones in T.
    std::fill(t_, t_ + 16, 0.0);
    qel_lapack_dlaset(Region::Full, m, m, 0.0, 0.0, work_, m);
    W(1, 1) = 1.0;
    T(1, 1) = 1.0;
    double ar[2], ai[2], be[2];
    if (n2 > 1) {
      qel_lapack_dlagv2(A_.at(j1, j1), A_.ld, B_.at(j1, j1), B_.ld, ar, ai, be, W(1, 1), W(2, 1), T(1, 1),
                        T(2, 1));
      W(1, 2) = -W(2, 1);
      W(2, 2) = W(1, 1);
      T(n2, n2) = T(1, 1);
      T(1, 2) = -T(2, 1);
    }
    W(m, m) = 1.0;
    T(m, m) = 1.0;
    if (n1 > 1) {
      qel_lapack_dlagv2(A_.at(j1 + n2, j1 + n2), A_.ld, B_.at(j1 + n2, j1 + n2), B_.ld, ar, ai, work_ + mm,
                        W(n2 + 1, n2 + 1), W(n2 + 2, n2 + 1), T(n2 + 1, n2 + 1), T(m, m - 1));
      W(m, m) = W(n2 + 1, n2 + 1);
      W(m - 1, m) = -W(n2 + 2, n2 + 1);
      T(m, m) = T(n2 + 1, n2 + 1);
      T(m - 1, m) = -T(m, m - 1);
    }

    // The off-diagonal block of the window, LI and IR.
    double* const scratch = work_ + mm;
    for (const auto& M : {A_, B_}) {
      product(Op::Trans, Op::NoTrans, n2, n1, n2, 1.0, work_, m, M.at(j1, j1 + n2), M.ld, 0.0, scratch, n2);
      qel_lapack_dlacpy(Region::Full, n2, n1, scratch, n2, M.at(j1, j1 + n2), M.ld);
    }
    product(Op::NoTrans, Op::NoTrans, m, m, m, 1.0, li_, ldst, work_, m, 0.0, scratch, m);
    qel_lapack_dlacpy(Region::Full, m, m, scratch, m, li_, ldst);
    for (const auto& M : {A_, B_}) {
      product(Op::NoTrans, Op::NoTrans, n2, n1, n1, 1.0, M.at(j1, j1 + n2), M.ld, T.at(n2 + 1, n2 + 1), ldst,
              0.0, work_, n2);
      qel_lapack_dlacpy(Region::Full, n2, n1, work_, n2, M.at(j1, j1 + n2), M.ld);
    }
    product(Op::Trans, Op::NoTrans, m, m, m, 1.0, ir_, ldst, t_, ldst, 0.0, work_, m);
    qel_lapack_dlacpy(Region::Full, m, m, work_, m, ir_, ldst);

    // Q, Z and the rest of the pair.
    if (wantq_) {
      product(Op::NoTrans, Op::NoTrans, n_, m, m, 1.0, Q_.at(1, j1), Q_.ld, li_, ldst, 0.0, work_, n_);
      qel_lapack_dlacpy(Region::Full, n_, m, work_, n_, Q_.at(1, j1), Q_.ld);
    }
    if (wantz_) {
      product(Op::NoTrans, Op::NoTrans, n_, m, m, 1.0, Z_.at(1, j1), Z_.ld, ir_, ldst, 0.0, work_, n_);
      qel_lapack_dlacpy(Region::Full, n_, m, work_, n_, Z_.at(1, j1), Z_.ld);
    }
    const Int right = j1 + m;
    if (right <= n_) {
      for (const auto& M : {A_, B_}) {
        product(Op::Trans, Op::NoTrans, m, n_ - right + 1, m, 1.0, li_, ldst, M.at(j1, right), M.ld, 0.0,
                work_, m);
        qel_lapack_dlacpy(Region::Full, m, n_ - right + 1, work_, m, M.at(j1, right), M.ld);
      }
    }
    const Int above = j1 - 1;
    if (above > 0) {
      for (const auto& M : {A_, B_}) {
        product(Op::NoTrans, Op::NoTrans, above, m, m, 1.0, M.at(1, j1), M.ld, ir_, ldst, 0.0, work_, above);
        qel_lapack_dlacpy(Region::Full, above, m, work_, above, M.at(1, j1), M.ld);
      }
    }
  }

  bool wantq_, wantz_;
  Int n_;
  MatrixView<double> A_, B_, Q_, Z_;
  Int j1_, n1_, n2_, m_;
  double* work_;
  double thresh_ = 0.0, thresh_part_[2] = {0.0, 0.0};
  // The window (S, T), the left and right transformations LI and IR, the QR variant's copy of S,
  // and the reflector factors; all 4-by-4 with leading dimension 4.
  double s_[16], t_[16], li_[16], ir_[16], scpy_[16];
  double taul_[4], taur_[4];
};

}  // namespace

void qel_lapack_dtgex2(bool wantq, bool wantz, Int n, double* a, Int lda, double* b, Int ldb, double* q,
                       Int ldq, double* z, Int ldz, Int j1, Int n1, Int n2, double* work, Int lwork,
                       Int& info) {
  info = 0;
  if (n <= 1 || n1 <= 0 || n2 <= 0) return;
  if (n1 > n || j1 + n1 > n) return;
  const Int m = n1 + n2;
  const Int lwmin = std::max(n * m, 2 * m * m);
  if (lwork == -1) {
    work[0] = static_cast<double>(lwmin);
    return;
  }
  if (lwork < lwmin) {
    info = -16;
    return;
  }
  Swap swap(wantq, wantz, n, a, lda, b, ldb, q, ldq, z, ldz, j1, n1, n2, work);
  swap.start();
  const bool done = m == 2 ? swap.singles() : swap.with_pair();
  if (!done) info = 1;
  work[0] = static_cast<double>(lwmin);
}

}  // namespace qel
