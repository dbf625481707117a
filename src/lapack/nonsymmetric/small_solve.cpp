// The perturbed 1 x 1 and 2 x 2 solves. The 2 x 2 systems eliminate with complete pivoting; the
// tables say, for each pivot position of the column-major 2 x 2 matrix, which entries play the
// other three roles and whether rows of B or entries of X change places.
#include "lapack/nonsymmetric/small_solve.h"

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/machine.h"
#include "lapack/base/rotation.h"

namespace qel {

namespace {

// Column p (0-based pivot position): pivot, the entry below it, the entry beside it, the rest.
constexpr int ipivot[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}};
// Positions 1 and 3 lie in row 2 and swap the entries of B, while positions 2 and 3 lie in column
// 2 and swap the unknowns. With p = 2 the pivot is entry (1,2), so B stays in order and the
// eliminated system yields x2 before x1.
constexpr bool rswap[4] = {false, true, false, true};
constexpr bool zswap[4] = {false, false, true, true};

// bignum is the reciprocal of smlnum, and smini, never below smlnum, is the least size a pivot may
// have.
struct Limits {
  double smlnum, bignum, smini;
};

/// The scale that keeps b / smini (or b / c) from overflowing: 1, or 1/bnorm.
double guard(double denom, double bnorm, double bignum) {
  // The product bignum * denom is formed only after denom < 1 is known, so the test itself cannot
  // overflow. For denom = 2^-1000, bnorm = 2^100 and bignum = 2^1021 the bound is 2^21, so the
  // scale becomes 2^-100.
  return denom < 1.0 && bnorm > 1.0 && bnorm > bignum * denom ? 1.0 / bnorm : 1.0;
}

void solve_1x1(const Limits& k, Int nw, double ca, double a11, double d1, const double* b, Int ldb, double wr,
               double wi, double* x, Int ldx, double& scale, double& xnorm, Int& info) {
  if (nw == 1) {
    double c = ca * a11 - wr * d1;
    double cnorm = std::fabs(c);
    info = 0;
    // The pivot and its size are replaced together, so guard judges the divisor really used; the
    // sign of the tiny pivot is lost.
    if (cnorm < k.smini) c = cnorm = k.smini, info = 1;
    scale = guard(cnorm, std::fabs(b[0]), k.bignum);
    x[0] = (b[0] * scale) / c;
    xnorm = std::fabs(x[0]);
    return;
  }
  // Complex case: the coefficient is ca*a11 - (wr + i*wi)*d1, and the imaginary parts of B and X
  // sit one leading dimension further on.
  double cr = ca * a11 - wr * d1, ci = -(wi * d1);
  double cnorm = std::fabs(cr) + std::fabs(ci);
  info = 0;
  if (cnorm < k.smini) cr = k.smini, ci = 0.0, cnorm = k.smini, info = 1;
  scale = guard(cnorm, std::fabs(b[0]) + std::fabs(b[ldb]), k.bignum);
  qel_lapack_dladiv(scale * b[0], scale * b[ldb], cr, ci, x[0], x[ldx]);
  xnorm = std::fabs(x[0]) + std::fabs(x[ldx]);
}

// Needs scale = 1 on entry, because outside the tiny-matrix branch it is written only when scaling
// is required, yet it always enters the divisions.
void solve_2x2_real(const Limits& k, const double (&cr)[4], double cmax, Int p, const double* b, double* x,
                    double& scale, double& xnorm, Int& info) {
  // The largest entry is below the floor, so the whole matrix is replaced by smini times the
  // identity and X is just B scaled.
  if (cmax < k.smini) {
    const double bnorm = std::max(std::fabs(b[0]), std::fabs(b[1]));
    scale = guard(k.smini, bnorm, k.bignum);
    const double t = scale / k.smini;
    x[0] = t * b[0], x[1] = t * b[1], xnorm = t * bnorm, info = 1;
    return;
  }
  // Traced for rows (1 4), (2 3) and b = (6, 7): p = 2 gives u11 = 4, c21 = 3, u12 = 1, c22 = 2,
  // then l21 = 0.75 and u22 = 1.25. The right-hand side becomes 6 and 2.5, so xr2 = 2 and xr1 = 1,
  // which zswap stores as x = (2, 1).
  const double u11 = cr[p], c21 = cr[ipivot[p][1]], u12 = cr[ipivot[p][2]], c22 = cr[ipivot[p][3]];
  const double u11r = 1.0 / u11, l21 = u11r * c21;
  double u22 = c22 - u12 * l21;
  info = 0;
  if (std::fabs(u22) < k.smini) u22 = k.smini, info = 1;
  double br1 = rswap[p] ? b[1] : b[0], br2 = rswap[p] ? b[0] : b[1];
  br2 = br2 - l21 * br1;
  // bbnd / |u22| bounds both |br1 / u11| and |br2 / u22|, so comparing bbnd with bignum * |u22|
  // detects an overflow before any division by u22.
  const double bbnd = std::max(std::fabs(br1 * (u22 * u11r)), std::fabs(br2));
  if (bbnd > 1.0 && std::fabs(u22) < 1.0 && bbnd >= k.bignum * std::fabs(u22)) scale = 1.0 / bbnd;
  const double xr2 = (br2 * scale) / u22;
  const double xr1 = (scale * br1) * u11r - xr2 * (u11r * u12);
  x[0] = zswap[p] ? xr2 : xr1, x[1] = zswap[p] ? xr1 : xr2;
  xnorm = std::max(std::fabs(xr1), std::fabs(xr2));
  // A second scaling for when cmax * xnorm would pass bignum; the test divides so that the product
  // is never formed. X, xnorm and scale shrink by the same t, which keeps the equation true.
  if (xnorm > 1.0 && cmax > 1.0 && xnorm > k.bignum / cmax) {
    const double t = cmax / k.bignum;
    x[0] *= t, x[1] *= t, xnorm *= t, scale *= t;
  }
}

void solve_2x2_complex(const Limits& k, const double (&cr)[4], const double (&ci)[4], double cmax, Int p,
                       const double* b, Int ldb, double* x, Int ldx, double& scale, double& xnorm,
                       Int& info) {
  if (cmax < k.smini) {
    const double bnorm =
        std::max(std::fabs(b[0]) + std::fabs(b[ldb]), std::fabs(b[1]) + std::fabs(b[1 + ldb]));
    scale = guard(k.smini, bnorm, k.bignum);
    const double t = scale / k.smini;
    x[0] = t * b[0], x[1] = t * b[1], x[ldx] = t * b[ldb], x[1 + ldx] = t * b[1 + ldb];
    xnorm = t * bnorm, info = 1;
    return;
  }
  // ur and ui hold the real and imaginary parts of the eliminated matrix, its entries taken in
  // pivot order through the same table as in the real solve.
  const double ur11 = cr[p], ui11 = ci[p];
  const double cr21 = cr[ipivot[p][1]], ci21 = ci[ipivot[p][1]];
  const double ur12 = cr[ipivot[p][2]], ui12 = ci[ipivot[p][2]];
  const double cr22 = cr[ipivot[p][3]], ci22 = ci[ipivot[p][3]];
  double ur11r, ui11r, lr21, li21, ur12s, ui12s, ur22, ui22;
  if (p == 0 || p == 3) {
    // A complex pivot on the diagonal; the off-diagonal entries are real.
    if (std::fabs(ur11) > std::fabs(ui11)) {
      // The reciprocal of the pivot is formed by dividing through its larger part, so neither part
      // is squared on its own. For 4 + 2i, t = 0.5, giving 1 / (4 * 1.25) = 0.2 and -0.1, that is
      // 0.2 - 0.1i.
      const double t = ui11 / ur11;
      ur11r = 1.0 / (ur11 * (1.0 + t * t));
      ui11r = -t * ur11r;
    } else {
      const double t = ur11 / ui11;
      ui11r = -1.0 / (ui11 * (1.0 + t * t));
      ur11r = -t * ui11r;
    }
    lr21 = cr21 * ur11r, li21 = cr21 * ui11r;
    ur12s = ur12 * ur11r, ui12s = ur12 * ui11r;
    ur22 = cr22 - ur12 * lr21, ui22 = ci22 - ur12 * li21;
  } else {
    // An off-diagonal pivot is real, since w*D touches only the diagonal. Now the entries below
    // and beside it are the complex ones and the remaining entry is real, so ui22 starts from
    // zero.
    ur11r = 1.0 / ur11, ui11r = 0.0;
    lr21 = cr21 * ur11r, li21 = ci21 * ur11r;
    ur12s = ur12 * ur11r, ui12s = ui12 * ur11r;
    ur22 = cr22 - ur12 * lr21 + ui12 * li21;
    ui22 = -ur12 * li21 - ui12 * lr21;
  }
  const double u22abs = std::fabs(ur22) + std::fabs(ui22);
  info = 0;
  if (u22abs < k.smini) ur22 = k.smini, ui22 = 0.0, info = 1;
  double br1, bi1, br2, bi2;
  if (rswap[p]) {
    br1 = b[1], bi1 = b[1 + ldb], br2 = b[0], bi2 = b[ldb];
  } else {
    br1 = b[0], bi1 = b[ldb], br2 = b[1], bi2 = b[1 + ldb];
  }
  // Complex br2 - l21 * br1 written out in parts; both lines read the unchanged br1 and bi1.
  br2 = br2 - lr21 * br1 + li21 * bi1;
  bi2 = bi2 - li21 * br1 - lr21 * bi1;
  const double bbnd =
      std::max((std::fabs(br1) + std::fabs(bi1)) * (u22abs * (std::fabs(ur11r) + std::fabs(ui11r))),
               std::fabs(br2) + std::fabs(bi2));
  // Unlike the real solve, the right-hand side is scaled in place here, so the later formulas do
  // not mention scale.
  if (bbnd > 1.0 && u22abs < 1.0 && bbnd >= k.bignum * u22abs) {
    scale = 1.0 / bbnd;
    br1 *= scale, bi1 *= scale, br2 *= scale, bi2 *= scale;
  }
  double xr2, xi2;
  qel_lapack_dladiv(br2, bi2, ur22, ui22, xr2, xi2);
  const double xr1 = ur11r * br1 - ui11r * bi1 - ur12s * xr2 + ui12s * xi2;
  const double xi1 = ui11r * br1 + ur11r * bi1 - ui12s * xr2 - ur12s * xi2;
  if (zswap[p]) {
    x[0] = xr2, x[1] = xr1, x[ldx] = xi2, x[1 + ldx] = xi1;
  } else {
    x[0] = xr1, x[1] = xr2, x[ldx] = xi1, x[1 + ldx] = xi2;
  }
  xnorm = std::max(std::fabs(xr1) + std::fabs(xi1), std::fabs(xr2) + std::fabs(xi2));
  if (xnorm > 1.0 && cmax > 1.0 && xnorm > k.bignum / cmax) {
    const double t = cmax / k.bignum;
    x[0] *= t, x[1] *= t, x[ldx] *= t, x[1 + ldx] *= t;
    xnorm *= t, scale *= t;
  }
}

}  // namespace

void qel_lapack_dlaln2(bool ltrans, Int na, Int nw, double smin, double ca, const double* a, Int lda,
                       double d1, double d2, const double* b, Int ldb, double wr, double wi, double* x,
                       Int ldx, double& scale, double& xnorm, Int& info) {
  Limits k{};
  // Twice the safe minimum, so that its reciprocal bignum is finite with room to spare.
  k.smlnum = 2.0 * qel_lapack_dlamch('S');
  k.bignum = 1.0 / k.smlnum;
  k.smini = smin > k.smlnum ? smin : k.smlnum;  // a NaN smin gives smlnum
  scale = 1.0;
  const MatrixView<const double> A{a, lda};
  if (na == 1) {
    solve_1x1(k, nw, ca, A(1, 1), d1, b, ldb, wr, wi, x, ldx, scale, xnorm, info);
    return;
  }
  double cr[4];
  cr[0] = ca * A(1, 1) - wr * d1;
  cr[3] = ca * A(2, 2) - wr * d2;
  // The transpose is settled here by choosing the off-diagonal entries; the solvers see op(A) in
  // column-major order and need no ltrans.
  cr[1] = ca * (ltrans ? A(1, 2) : A(2, 1));
  cr[2] = ca * (ltrans ? A(2, 1) : A(1, 2));
  double cmax = 0.0;
  Int p = 0;
  if (nw == 1) {
    // The strict comparison keeps the first of equal entries, and an all-zero matrix leaves cmax =
    // 0 and p = 0, which the solver's tiny-matrix branch handles.
    for (Int j = 0; j < 4; ++j) {
      if (std::fabs(cr[j]) > cmax) cmax = std::fabs(cr[j]), p = j;
    }
    solve_2x2_real(k, cr, cmax, p, b, x, scale, xnorm, info);
    return;
  }
  const double ci[4] = {-(wi * d1), 0.0, 0.0, -(wi * d2)};
  for (Int j = 0; j < 4; ++j) {
    const double size = std::fabs(cr[j]) + std::fabs(ci[j]);
    if (size > cmax) cmax = size, p = j;
  }
  solve_2x2_complex(k, cr, ci, cmax, p, b, ldb, x, ldx, scale, xnorm, info);
}

}  // namespace qel
