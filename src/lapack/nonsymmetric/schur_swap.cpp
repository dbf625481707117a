// Swaps of adjacent diagonal blocks of a real Schur form. A 1 x 1 pair is exchanged by one plane
// rotation; every other swap solves the small Sylvester equation T11 X - X T22 = scale T12,
// builds order-3 reflectors from its solution, tries them on a 4 x 4 copy of the two blocks and
// applies them to T and Q only when the copy shows the swap is numerically safe.
#include "lapack/nonsymmetric/schur_swap.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/larfx.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/nonsymmetric/arguments.h"
#include "lapack/nonsymmetric/double_shift_qr.h"
#include "lapack/orthogonal/reflector.h"

namespace qel {

namespace {

// Pivot position p (0-based, column-major in a 2 x 2): the other entry of its row, the entry
// below it in its column, the entry diagonally opposite; whether X's entries or B's rows swap.
constexpr int locu12[4] = {2, 3, 0, 1};
// With p = 1, entry (2, 1), as pivot: the rest of its row is (2, 2) = index 3, the other entry of
// its column is (1, 1) = index 0, and the opposite entry is (1, 2) = index 2.
constexpr int locl21[4] = {1, 0, 3, 2};
constexpr int locu22[4] = {3, 2, 1, 0};
// True for p = 2 and 3, pivots in column 2, where the elimination solves for the second unknown
// first.
constexpr bool xswpiv[4] = {false, false, true, true};
// True for p = 1 and 3, pivots in row 2, where the right-hand side has to follow the row exchange.
constexpr bool bswpiv[4] = {false, true, false, true};

/// The order-2 systems of the Sylvester solve (n1 = 1, n2 = 2 or n1 = 2, n2 = 1).
void sylvester_2(double smin, double smlnum, const double (&tmp)[4], double (&btmp)[4], double& x1,
                 double& x2, double& scale, Int& info) {
  // The BLAS index is 1-based, while the lookup tables count from 0.
  Int ipiv = qel_blas_xidamax(4, tmp, 1) - 1;
  double u11 = tmp[ipiv];
  // A pivot at or below smin is replaced by smin, so the divisions by u11 cannot blow up; info = 1
  // tells the caller that a perturbed system was solved.
  if (std::fabs(u11) <= smin) u11 = smin, info = 1;
  const double u12 = tmp[locu12[ipiv]];
  const double l21 = tmp[locl21[ipiv]] / u11;
  double u22 = tmp[locu22[ipiv]] - u12 * l21;
  if (std::fabs(u22) <= smin) u22 = smin, info = 1;
  // With the pivot in row 2, the right-hand side is exchanged and eliminated in one go; t keeps
  // the old btmp[1], which becomes the first entry.
  if (bswpiv[ipiv]) {
    const double t = btmp[1];
    btmp[1] = btmp[0] - l21 * t;
    btmp[0] = t;
  } else {
    btmp[1] = btmp[1] - l21 * btmp[0];
  }
  scale = 1.0;
  // Scales only when a quotient by u22 or u11 could exceed about 1 / (2 smlnum). After it the
  // larger right-hand entry is 0.5 in magnitude, and the caller gets the factor back in scale.
  if (2.0 * smlnum * std::fabs(btmp[1]) > std::fabs(u22) ||
      2.0 * smlnum * std::fabs(btmp[0]) > std::fabs(u11)) {
    scale = 0.5 / std::max(std::fabs(btmp[0]), std::fabs(btmp[1]));
    btmp[0] *= scale, btmp[1] *= scale;
  }
  x2 = btmp[1] / u22;
  x1 = btmp[0] / u11 - (u12 / u11) * x2;
  // The column exchange renamed the unknowns, so x1 and x2 go back to their own places.
  if (xswpiv[ipiv]) std::swap(x1, x2);
}

/// The order-4 system (n1 = n2 = 2).
void sylvester_4(double smin, double smlnum, double (&t16)[4][4], double (&btmp)[4], double (&tmp)[4],
                 double& scale, Int& info) {
  // t16[j][i] is entry (i, j): column-major with leading dimension 4.
  const auto T = [&](int i, int j) -> double& { return t16[j][i]; };
  // jpiv[i] records which column was exchanged with column i; the solution is put back in order
  // from it at the end.
  int jpiv[4] = {};
  for (int i = 0; i < 3; ++i) {
    double xmax = 0.0;
    int ipsv = i, jpsv = i;
    for (int ip = i; ip < 4; ++ip) {
      for (int jp = i; jp < 4; ++jp) {
        // The search covers the whole remaining submatrix, and with >= a tie goes to the entry met
        // last.
        if (std::fabs(T(ip, jp)) >= xmax) xmax = std::fabs(T(ip, jp)), ipsv = ip, jpsv = jp;
      }
    }
    if (ipsv != i) {
      // Rows lie at stride 4, columns at stride 1. The full row moves, stored multipliers
      // included, which does no harm because btmp is updated during elimination and the
      // multipliers are not read again.
      qel_blas_xdswap(4, &T(ipsv, 0), 4, &T(i, 0), 4);
      std::swap(btmp[i], btmp[ipsv]);
    }
    if (jpsv != i) qel_blas_xdswap(4, &T(0, jpsv), 1, &T(0, i), 1);
    jpiv[i] = jpsv;
    if (std::fabs(T(i, i)) < smin) T(i, i) = smin, info = 1;
    for (int j = i + 1; j < 4; ++j) {
      T(j, i) = T(j, i) / T(i, i);
      btmp[j] = btmp[j] - T(j, i) * btmp[i];
      for (int k = i + 1; k < 4; ++k) T(j, k) = T(j, k) - T(j, i) * T(i, k);
    }
  }
  if (std::fabs(T(3, 3)) < smin) T(3, 3) = smin;
  scale = 1.0;
  bool big = false;
  // The factor is 8 here, matched by 0.125 below: after scaling, the largest right-hand entry is
  // 0.125 in magnitude, leaving room for growth over the four back-substitution steps.
  for (int i = 0; i < 4; ++i) big = big || 8.0 * smlnum * std::fabs(btmp[i]) > std::fabs(T(i, i));
  if (big) {
    scale =
        0.125 / std::max({std::fabs(btmp[0]), std::fabs(btmp[1]), std::fabs(btmp[2]), std::fabs(btmp[3])});
    for (double& b : btmp) b *= scale;
  }
  // Back substitution from the last unknown up; each step uses the entries of tmp already found
  // below it.
  for (int k = 3; k >= 0; --k) {
    const double temp = 1.0 / T(k, k);
    tmp[k] = btmp[k] * temp;
    for (int j = k + 1; j < 4; ++j) tmp[k] = tmp[k] - (temp * T(k, j)) * tmp[j];
  }
  // Column exchanges are undone in reverse order, since a later one may have moved an unknown that
  // an earlier one had already moved.
  for (int k = 2; k >= 0; --k) {
    if (jpiv[k] != k) std::swap(tmp[k], tmp[jpiv[k]]);
  }
}

/// Rotates rows (stride ldt) or columns (stride 1) j and j+1 of a matrix.
void rotate(Int count, double* x, double* y, Int inc, double cs, double sn) {
  qel_blas_xdrot(count, x, inc, y, inc, cs, sn);
}

/// Brings the 2 x 2 block at row j back to standard form, with T and Q rotated to match.
void standardize(bool wantq, Int n, MatrixView<double> T, MatrixView<double> Q, Int j, bool guard_rows) {
  double wr1, wi1, wr2, wi2, cs, sn;
  // The four block entries are passed by reference and rewritten here, so the rotations below
  // touch only the parts of T outside the block.
  qel_lapack_dlanv2(T(j, j), T(j, j + 1), T(j + 1, j), T(j + 1, j + 1), wr1, wi1, wr2, wi2, cs, sn);
  // The n - j - 1 columns right of the block start at j + 2. When the block ends at row n that
  // column does not exist, and guard_rows keeps its address from being formed.
  if (!guard_rows || j + 2 <= n) rotate(n - j - 1, T.at(j, j + 2), T.at(j + 1, j + 2), T.ld, cs, sn);
  rotate(j - 1, T.at(1, j), T.at(1, j + 1), 1, cs, sn);
  if (wantq) rotate(n, Q.at(1, j), Q.at(1, j + 1), 1, cs, sn);
}

}  // namespace

// Writes the matrix equation as a linear system in the entries of X, of order n1 n2 = 1, 2 or 4,
// and solves that. Transposes are handled by choosing which off-diagonal entries go where, so TL
// and TR are not modified.
void qel_lapack_dlasy2(bool ltranl, bool ltranr, Int isgn, Int n1, Int n2, const double* tl, Int ldtl,
                       const double* tr, Int ldtr, const double* b, Int ldb, double& scale, double* x,
                       Int ldx, double& xnorm, Int& info) {
  info = 0;
  // Nothing to solve; scale, X and xnorm are left unset.
  if (n1 == 0 || n2 == 0) return;
  const double eps = qel_lapack_dlamch('P');
  const double smlnum = qel_lapack_dlamch('S') / eps;
  const double sgn = static_cast<double>(isgn);
  const MatrixView<const double> TL{tl, ldtl}, TR{tr, ldtr}, B{b, ldb};
  const MatrixView<double> X{x, ldx};
  if (n1 == 1 && n2 == 1) {
    double tau1 = TL(1, 1) + sgn * TR(1, 1);
    double bet = std::fabs(tau1);
    if (bet <= smlnum) tau1 = smlnum, bet = smlnum, info = 1;
    scale = 1.0;
    if (smlnum * std::fabs(B(1, 1)) > bet) scale = 1.0 / std::fabs(B(1, 1));
    X(1, 1) = (B(1, 1) * scale) / tau1;
    xnorm = std::fabs(X(1, 1));
    return;
  }
  if (n1 == 1 || n2 == 1) {
    double tmp[4], btmp[4] = {};
    double big = 0.0;
    for (Int j = 1; j <= n1; ++j)
      for (Int i = 1; i <= n1; ++i) big = std::max(big, std::fabs(TL(i, j)));
    for (Int j = 1; j <= n2; ++j)
      for (Int i = 1; i <= n2; ++i) big = std::max(big, std::fabs(TR(i, j)));
    // The pivot floor is relative to the largest entry of TL and TR, but not below smlnum, so zero
    // matrices still get a nonzero pivot.
    const double smin = std::max(eps * big, smlnum);
    if (n1 == 1) {
      // The unknowns are X(1, 1) and X(1, 2). Without transposes the first equation is (TL11 + sgn
      // TR11) x1 + sgn TR21 x2 = B11, so TR(2, 1) lands in tmp[2], the (1, 2) entry of the
      // column-major system.
      tmp[0] = TL(1, 1) + sgn * TR(1, 1);
      tmp[3] = TL(1, 1) + sgn * TR(2, 2);
      tmp[1] = sgn * (ltranr ? TR(2, 1) : TR(1, 2));
      tmp[2] = sgn * (ltranr ? TR(1, 2) : TR(2, 1));
      btmp[0] = B(1, 1), btmp[1] = B(1, 2);
    } else {
      tmp[0] = TL(1, 1) + sgn * TR(1, 1);
      tmp[3] = TL(2, 2) + sgn * TR(1, 1);
      tmp[1] = ltranl ? TL(1, 2) : TL(2, 1);
      tmp[2] = ltranl ? TL(2, 1) : TL(1, 2);
      btmp[0] = B(1, 1), btmp[1] = B(2, 1);
    }
    double x1, x2;
    sylvester_2(smin, smlnum, tmp, btmp, x1, x2, scale, info);
    X(1, 1) = x1;
    if (n1 == 1) {
      X(1, 2) = x2;
      // X is a single row here, so its infinity norm is the sum of both entries; for the single
      // column below it is the larger one.
      xnorm = std::fabs(X(1, 1)) + std::fabs(X(1, 2));
    } else {
      X(2, 1) = x2;
      xnorm = std::max(std::fabs(X(1, 1)), std::fabs(X(2, 1)));
    }
    return;
  }
  double big = 0.0;
  for (Int j = 1; j <= 2; ++j)
    for (Int i = 1; i <= 2; ++i) big = std::max({big, std::fabs(TL(i, j)), std::fabs(TR(i, j))});
  const double smin = std::max(eps * big, smlnum);
  double t16[4][4] = {};
  // This accessor is 1-based, unlike the 0-based one in sylvester_4 over the same array.
  const auto T = [&](int i, int j) -> double& { return t16[j - 1][i - 1]; };
  // The unknowns are ordered X11, X21, X12, X22. Equation (1, 1) reads (TL11 + sgn TR11) X11 +
  // tl12 X21 + sgn tr21 X12 = B11, which gives row 1; entries not assigned stay zero.
  T(1, 1) = TL(1, 1) + sgn * TR(1, 1);
  T(2, 2) = TL(2, 2) + sgn * TR(1, 1);
  T(3, 3) = TL(1, 1) + sgn * TR(2, 2);
  T(4, 4) = TL(2, 2) + sgn * TR(2, 2);
  const double tl12 = ltranl ? TL(2, 1) : TL(1, 2), tl21 = ltranl ? TL(1, 2) : TL(2, 1);
  const double tr12 = ltranr ? TR(2, 1) : TR(1, 2), tr21 = ltranr ? TR(1, 2) : TR(2, 1);
  T(1, 2) = T(3, 4) = tl12;
  T(2, 1) = T(4, 3) = tl21;
  T(1, 3) = T(2, 4) = sgn * tr21;
  T(3, 1) = T(4, 2) = sgn * tr12;
  double btmp[4] = {B(1, 1), B(2, 1), B(1, 2), B(2, 2)}, tmp[4];
  sylvester_4(smin, smlnum, t16, btmp, tmp, scale, info);
  X(1, 1) = tmp[0], X(2, 1) = tmp[1], X(1, 2) = tmp[2], X(2, 2) = tmp[3];
  xnorm = std::max(std::fabs(tmp[0]) + std::fabs(tmp[2]), std::fabs(tmp[1]) + std::fabs(tmp[3]));
}

void qel_lapack_dlaexc(bool wantq, Int n, double* t, Int ldt, double* q, Int ldq, Int j1, Int n1, Int n2,
                       double* work, Int& info) {
  info = 0;
  // The last test catches a first block that ends at or beyond row n and so has no neighbour to
  // swap with.
  if (n == 0 || n1 == 0 || n2 == 0 || j1 + n1 > n) return;
  const MatrixView<double> T{t, ldt}, Q{q, ldq};
  const Int j2 = j1 + 1, j3 = j1 + 2, j4 = j1 + 3;
  if (n1 == 1 && n2 == 1) {
    const double t11 = T(j1, j1), t22 = T(j2, j2);
    double cs, sn, r;
    // The vector (t12, t22 - t11) is an eigenvector for t22, and the rotation turns it onto the
    // first axis. For t11 = 1, t12 = 2, t22 = 3 it is (2, 2), and T maps (1, 1) to (3, 3).
    qel_lapack_dlartg(T(j1, j2), t22 - t11, cs, sn, r);
    if (j3 <= n) rotate(n - j1 - 1, T.at(j1, j3), T.at(j2, j3), ldt, cs, sn);
    rotate(j1 - 1, T.at(1, j1), T.at(1, j2), 1, cs, sn);
    // The diagonal is exchanged by assignment, so both eigenvalues stay exact. T(j1, j2) needs no
    // update, as this rotation leaves it unchanged.
    T(j1, j1) = t22;
    T(j2, j2) = t11;
    if (wantq) rotate(n, Q.at(1, j1), Q.at(1, j2), 1, cs, sn);
    return;
  }
  const Int nd = n1 + n2;
  double d[16] = {};
  const MatrixView<double> D{d, 4};
  qel_lapack_dlacpy(Region::Full, nd, nd, T.at(j1, j1), ldt, d, 4);
  const double dnorm = qel_lapack_dlange(Norm::Max, nd, nd, d, 4, work);
  const double eps = qel_lapack_dlamch('P');
  const double smlnum = qel_lapack_dlamch('S') / eps;
  // The tolerance is relative to the largest entry of the two blocks, with smlnum as floor for
  // tiny blocks.
  const double thresh = std::max(10.0 * eps * dnorm, smlnum);
  double x[4], scale = 1.0, xnorm = 0.0;
  Int ierr = 0;
  // With isgn = -1 this solves T11 X - X T22 = scale T12 from the copy. ierr is not examined: a
  // perturbed solution is judged by the trial swap below.
  qel_lapack_dlasy2(false, false, -1, n1, n2, d, 4, D.at(n1 + 1, n1 + 1), 4, D.at(1, n1 + 1), 4, scale, x, 2,
                    xnorm, ierr);
  const MatrixView<double> X{x, 2};
  const auto larfx = [&](Side side, Int m, Int cols, const double* v, double tau, double* c, Int ldc) {
    qel_lapack_xdlarfx(side, m, cols, v, tau, c, ldc, work);
  };
  if (n1 == 1) {  // n2 = 2
    // The row (scale, X11, X12) is a left eigenvector for t11. The reflector maps it onto the
    // third axis, which sends t11 to the last position.
    double u[3] = {scale, X(1, 1), X(1, 2)}, tau = 0.0;
    qel_lapack_dlarfg(3, u[2], u, 1, tau);
    // dlarfg leaves beta in this slot; larfx needs the full vector with its unit entry written
    // out.
    u[2] = 1.0;
    const double t11 = T(j1, j1);
    larfx(Side::Left, 3, 3, u, tau, d, 4);
    larfx(Side::Right, 3, 3, u, tau, d, 4);
    // In exact arithmetic row 3 of the trial is (0, 0, t11). T and Q have not been touched yet, so
    // a rejection can simply return.
    if (std::max({std::fabs(D(3, 1)), std::fabs(D(3, 2)), std::fabs(D(3, 3) - t11)}) > thresh) {
      info = 1;
      return;
    }
    larfx(Side::Left, 3, n - j1 + 1, u, tau, T.at(j1, j1), ldt);
    // Only rows 1 to j2 are updated from the right, because row j3 of the block is assigned on the
    // next line.
    larfx(Side::Right, j2, 3, u, tau, T.at(1, j1), ldt);
    T(j3, j1) = 0.0, T(j3, j2) = 0.0, T(j3, j3) = t11;
    if (wantq) larfx(Side::Right, n, 3, u, tau, Q.at(1, j1), ldq);
  } else if (n2 == 1) {  // n1 = 2
    // The column (-X11, -X21, scale) is an eigenvector for t33; mapping it onto the first axis
    // brings t33 to the front.
    double u[3] = {-X(1, 1), -X(2, 1), scale}, tau = 0.0;
    qel_lapack_dlarfg(3, u[0], u + 1, 1, tau);
    u[0] = 1.0;
    const double t33 = T(j3, j3);
    larfx(Side::Left, 3, 3, u, tau, d, 4);
    larfx(Side::Right, 3, 3, u, tau, d, 4);
    if (std::max({std::fabs(D(2, 1)), std::fabs(D(3, 1)), std::fabs(D(1, 1) - t33)}) > thresh) {
      info = 1;
      return;
    }
    // The right update must come first here: it needs column j1 as it was, and the left update
    // skips that column since its block part is then assigned outright.
    larfx(Side::Right, j3, 3, u, tau, T.at(1, j1), ldt);
    larfx(Side::Left, 3, n - j1, u, tau, T.at(j1, j2), ldt);
    T(j1, j1) = t33, T(j2, j1) = 0.0, T(j3, j1) = 0.0;
    if (wantq) larfx(Side::Right, n, 3, u, tau, Q.at(1, j1), ldq);
  } else {  // n1 = n2 = 2
    // The columns of (-X; scale I) span the invariant subspace of the second block. u1 reduces the
    // first column, whose fourth entry is zero, so an order-3 reflector is enough.
    double u1[3] = {-X(1, 1), -X(2, 1), scale}, tau1 = 0.0;
    qel_lapack_dlarfg(3, u1[0], u1 + 1, 1, tau1);
    u1[0] = 1.0;
    // Applies the first reflector to the second column (-X12, -X22, 0, scale); what remains in
    // rows 2 to 4 is the vector that u2 reduces.
    const double temp = -tau1 * (X(1, 2) + u1[1] * X(2, 2));
    double u2[3] = {-temp * u1[1] - X(2, 2), -temp * u1[2], scale}, tau2 = 0.0;
    qel_lapack_dlarfg(3, u2[0], u2 + 1, 1, tau2);
    u2[0] = 1.0;
    larfx(Side::Left, 3, 4, u1, tau1, d, 4);
    larfx(Side::Right, 4, 3, u1, tau1, d, 4);
    larfx(Side::Left, 3, 4, u2, tau2, D.at(2, 1), 4);
    larfx(Side::Right, 4, 3, u2, tau2, D.at(1, 2), 4);
    // These four entries form the lower left 2 x 2 block, which must vanish for the two blocks to
    // have changed places.
    if (std::max({std::fabs(D(3, 1)), std::fabs(D(3, 2)), std::fabs(D(4, 1)), std::fabs(D(4, 2))}) > thresh) {
      info = 1;
      return;
    }
    larfx(Side::Left, 3, n - j1 + 1, u1, tau1, T.at(j1, j1), ldt);
    larfx(Side::Right, j4, 3, u1, tau1, T.at(1, j1), ldt);
    larfx(Side::Left, 3, n - j1 + 1, u2, tau2, T.at(j2, j1), ldt);
    larfx(Side::Right, j4, 3, u2, tau2, T.at(1, j2), ldt);
    T(j3, j1) = 0.0, T(j3, j2) = 0.0, T(j4, j1) = 0.0, T(j4, j2) = 0.0;
    if (wantq) {
      larfx(Side::Right, n, 3, u1, tau1, Q.at(1, j1), ldq);
      larfx(Side::Right, n, 3, u2, tau2, Q.at(1, j2), ldq);
    }
  }
  // The order-n2 block now starts at j1 and the order-n1 block at j1 + n2. Standardizing may split
  // a 2 x 2 block into two real eigenvalues, which move_schur_block checks for after its swaps.
  if (n2 == 2) standardize(wantq, n, T, Q, j1, false);
  if (n1 == 2) standardize(wantq, n, T, Q, j1 + n2, true);
}

void qel_lapack_dtrexc(char compq, Int n, double* t, Int ldt, double* q, Int ldq, Int& ifst, Int& ilst,
                       double* work, Int& info) {
  VectorJob parsed = VectorJob::None;
  if (!schur::trexc_args_ok<double>(compq, n, ldt, ldq, ifst, ilst, parsed, info)) return;
  move_schur_block(parsed, n, t, ldt, q, ldq, ifst, ilst, work, info);
}

// Carries the block past one neighbour at a time, with here as its current first row. nbf is its
// order, 1 or 2, or 3 once a 2 x 2 block has split into two 1 x 1 blocks that must then travel
// together.
void move_schur_block(VectorJob compq, Int n, double* t, Int ldt, double* q, Int ldq, Int& ifst, Int& ilst,
                      double* work, Int& info) {
  const bool wantq = accumulates(compq);
  info = 0;
  if (n <= 1) return;
  const MatrixView<double> T{t, ldt};
  // Moves j back to the first row of its block when it names the second, and returns the block's
  // order; a nonzero subdiagonal entry is what marks a pair.
  const auto block_start = [&](Int& j) {
    if (j > 1 && T(j, j - 1) != 0.0) --j;
    return j < n && T(j + 1, j) != 0.0 ? Int{2} : Int{1};
  };
  Int nbf = block_start(ifst);
  const Int nbl = block_start(ilst);
  if (ifst == ilst) return;
  const auto swap = [&](Int j1, Int n1, Int n2) {
    Int ierr = 0;
    qel_lapack_dlaexc(wantq, n, t, ldt, q, ldq, j1, n1, n2, work, ierr);
    return ierr;
  };
  Int here = ifst;
  if (ifst < ilst) {
    // Going down, the target is turned into the final first row of the moving block. A pair from
    // row 1 past a single at row 3 ends at row 2; a single from row 1 past a pair at rows 2 and 3
    // ends at row 3. Going up needs no such shift.
    if (nbf == 2 && nbl == 1) --ilst;
    if (nbf == 1 && nbl == 2) ++ilst;
    while (here < ilst) {
      if (nbf == 1 || nbf == 2) {
        // The neighbour starts at here + nbf; the bound is tested first so that the entry below it
        // is read only inside T.
        const Int nbnext = here + nbf + 1 <= n && T(here + nbf + 1, here + nbf) != 0.0 ? 2 : 1;
        if (swap(here, nbf, nbnext) != 0) {
          info = 1, ilst = here;
          return;
        }
        here += nbnext;
        // The swap may have left the moving pair with a zero subdiagonal; from then on its two
        // halves are moved separately.
        if (nbf == 2 && T(here + 1, here) == 0.0) nbf = 3;
      } else {
        const Int nbnext = here + 3 <= n && T(here + 3, here + 2) != 0.0 ? 2 : 1;
        // The lower half at here + 1 goes first, since it is the one next to the neighbour; the
        // upper half follows.
        if (swap(here + 1, 1, nbnext) != 0) {
          info = 1, ilst = here;
          return;
        }
        if (nbnext == 1) {
          // The result is ignored because the 1 x 1 exchange in dlaexc has no rejection path.
          swap(here, 1, 1);
          ++here;
        } else if (T(here + 2, here + 1) == 0.0) {
          swap(here, 1, 1);
          swap(here + 1, 1, 1);
          here += 2;
        } else {
          if (swap(here, 1, 2) != 0) {
            info = 1, ilst = here;
            return;
          }
          here += 2;
        }
      }
    }
  } else {
    while (here > ilst) {
      if (nbf == 1 || nbf == 2) {
        // Going up, the neighbour ends at here - 1, so it starts at here - nbnext, and that is the
        // row the swap is given.
        const Int nbnext = here >= 3 && T(here - 1, here - 2) != 0.0 ? 2 : 1;
        if (swap(here - nbnext, nbnext, nbf) != 0) {
          info = 1, ilst = here;
          return;
        }
        here -= nbnext;
        if (nbf == 2 && T(here + 1, here) == 0.0) nbf = 3;
      } else {
        const Int nbnext = here >= 3 && T(here - 1, here - 2) != 0.0 ? 2 : 1;
        // Mirror of the downward case: the upper half at here moves first, leaving the neighbour
        // between the two halves until the lower half follows.
        if (swap(here - nbnext, nbnext, 1) != 0) {
          info = 1, ilst = here;
          return;
        }
        if (nbnext == 1) {
          swap(here, 1, 1);
          --here;
        } else if (T(here, here - 1) == 0.0) {
          swap(here, 1, 1);
          swap(here - 1, 1, 1);
          here -= 2;
        } else {
          if (swap(here - 1, 2, 1) != 0) {
            info = 1, ilst = here;
            return;
          }
          here -= 2;
        }
      }
    }
  }
  // Reports the row reached, which can differ from the one requested when that named the second
  // row of a pair or was shifted above.
  ilst = here;
}

}  // namespace qel
