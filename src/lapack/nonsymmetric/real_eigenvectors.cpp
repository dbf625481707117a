// Eigenvectors of a real quasi-triangular matrix by back substitution (right vectors, from the
// bottom) and forward substitution (left vectors, from the top) over its diagonal blocks. The
// diagonal blocks are solved by the perturbed small solver; overflow is kept away by its scale
// factors, by the column norms of T (right vectors) and by a running maximum (left vectors).
#include "lapack/nonsymmetric/real_eigenvectors.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "core/view.h"
#include "lapack/base/machine.h"
#include "lapack/nonsymmetric/arguments.h"
#include "lapack/nonsymmetric/small_solve.h"
#include "service/error.h"

namespace qel {

namespace {

struct Constants {
  double ulp, smlnum, bignum;
};

/// What every vector needs: T, the column norms, the two work vectors, the constants.
struct Substitution {
  Int n;
  MatrixView<const double> T;
  // Sums of |T(i, j)| over i < j. They bound how much an update with column j can add to a vector.
  double* cnorm;  // work(1..n)
  double* xr;     // work(n+1..2n): the real vector, or the real part
  // Must start exactly n entries after xr: the small solver reads a complex right-hand side as two
  // columns with leading dimension n.
  double* xi;     // work(2n+1..3n): the imaginary part
  Constants c;

  // A nonzero subdiagonal entry marks a 2 x 2 block. This test is for walking down, where j is the
  // block's first row; pair_above is for walking up, where j is its second. The bound is checked
  // first so that T is not read outside the matrix.
  bool pair_below(Int j) const { return j < n && T(j + 1, j) != 0.0; }
  bool pair_above(Int j) const { return j > 1 && T(j, j - 1) != 0.0; }

  /// The right vector of the real eigenvalue T(ki, ki), unnormalized, in xr(1..ki).
  void right_real(Int ki, double wr, double smin) {
    // Fixing entry ki at 1 turns (T - wr I) x = 0 into a triangular system whose right-hand side
    // is minus column ki.
    xr[ki - 1] = 1.0;
    for (Int k = 1; k <= ki - 1; ++k) xr[k - 1] = -T(k, ki);
    double x[4];
    for (Int j = ki - 1; j >= 1; --j) {
      double scale = 1.0, xnorm = 0.0;
      Int ierr = 0;
      if (pair_above(j)) {
        qel_lapack_dlaln2(false, 2, 1, smin, 1.0, T.at(j - 1, j - 1), T.ld, 1.0, 1.0, xr + j - 2, n, wr, 0.0,
                          x, 2, scale, xnorm, ierr);
        // The update below adds multiples of x times columns j-1 and j. If that could pass bignum,
        // x is first divided by its norm, and scale with it so that the rest of the vector
        // follows.
        if (xnorm > 1.0 && std::max(cnorm[j - 2], cnorm[j - 1]) > c.bignum / xnorm) {
          x[0] /= xnorm, x[1] /= xnorm, scale /= xnorm;
        }
        // Solved entries and remaining right-hand sides are scaled together; otherwise the parts
        // of the vector would no longer belong to one solution.
        if (scale != 1.0) qel_blas_xdscal(ki, scale, xr, 1);
        xr[j - 2] = x[0], xr[j - 1] = x[1];
        // Moves the solved entries to the right-hand side of the rows above the block. At the top
        // of T the length is zero.
        qel_blas_xdaxpy(j - 2, -x[0], T.at(1, j - 1), 1, xr, 1);
        qel_blas_xdaxpy(j - 2, -x[1], T.at(1, j), 1, xr, 1);
        --j;
      } else {
        // smin keeps the divisor away from zero when T(j, j) equals or nearly equals wr, so
        // repeated eigenvalues still give a finite vector. For T = (1 2; 0 3) and ki = 2, the
        // right-hand side -2 divided by 1 - 3 gives 1, and the vector is (1, 1).
        qel_lapack_dlaln2(false, 1, 1, smin, 1.0, T.at(j, j), T.ld, 1.0, 1.0, xr + j - 1, n, wr, 0.0, x, 2,
                          scale, xnorm, ierr);
        if (xnorm > 1.0 && cnorm[j - 1] > c.bignum / xnorm) x[0] /= xnorm, scale /= xnorm;
        if (scale != 1.0) qel_blas_xdscal(ki, scale, xr, 1);
        xr[j - 1] = x[0];
        qel_blas_xdaxpy(j - 1, -x[0], T.at(1, j), 1, xr, 1);
      }
    }
  }

  /// The right vector of the pair at rows ki-1, ki, unnormalized, in xr, xi (1..ki).
  void right_pair(Int ki, double wr, double wi, double smin) {
    // The block has equal diagonal entries and off-diagonal entries b, c of opposite sign, with wi
    // = sqrt(|b| |c|). Dividing by the larger one keeps the starting entries at most 1 in size.
    // For b = 4 and c = -1, wi is 2 and the start is (1, 0.5i).
    if (std::fabs(T(ki - 1, ki)) >= std::fabs(T(ki, ki - 1))) {
      xr[ki - 2] = 1.0;
      xi[ki - 1] = wi / T(ki - 1, ki);
    } else {
      xr[ki - 2] = -wi / T(ki, ki - 1);
      xi[ki - 1] = 1.0;
    }
    xr[ki - 1] = 0.0;
    xi[ki - 2] = 0.0;
    for (Int k = 1; k <= ki - 2; ++k) {
      // Entry ki-1 is purely real and entry ki purely imaginary, so each part of the right-hand
      // side needs just one column of T.
      xr[k - 1] = -xr[ki - 2] * T(k, ki - 1);
      xi[k - 1] = -xi[ki - 1] * T(k, ki);
    }
    double x[4];
    for (Int j = ki - 2; j >= 1; --j) {
      double scale = 1.0, xnorm = 0.0;
      Int ierr = 0;
      if (pair_above(j)) {
        // x comes back by columns: x[0], x[1] are the real parts of rows j-1 and j, x[2], x[3] the
        // imaginary parts.
        qel_lapack_dlaln2(false, 2, 2, smin, 1.0, T.at(j - 1, j - 1), T.ld, 1.0, 1.0, xr + j - 2, n, wr, wi,
                          x, 2, scale, xnorm, ierr);
        if (xnorm > 1.0 && std::max(cnorm[j - 2], cnorm[j - 1]) > c.bignum / xnorm) {
          const double rec = 1.0 / xnorm;
          for (double& v : x) v *= rec;
          scale *= rec;
        }
        if (scale != 1.0) {
          qel_blas_xdscal(ki, scale, xr, 1);
          qel_blas_xdscal(ki, scale, xi, 1);
        }
        xr[j - 2] = x[0], xr[j - 1] = x[1], xi[j - 2] = x[2], xi[j - 1] = x[3];
        qel_blas_xdaxpy(j - 2, -x[0], T.at(1, j - 1), 1, xr, 1);
        qel_blas_xdaxpy(j - 2, -x[1], T.at(1, j), 1, xr, 1);
        qel_blas_xdaxpy(j - 2, -x[2], T.at(1, j - 1), 1, xi, 1);
        qel_blas_xdaxpy(j - 2, -x[3], T.at(1, j), 1, xi, 1);
        --j;
      } else {
        qel_lapack_dlaln2(false, 1, 2, smin, 1.0, T.at(j, j), T.ld, 1.0, 1.0, xr + j - 1, n, wr, wi, x, 2,
                          scale, xnorm, ierr);
        if (xnorm > 1.0 && cnorm[j - 1] > c.bignum / xnorm) {
          // x keeps leading dimension 2 for a single row too, so the imaginary part is x[2], not
          // x[1].
          x[0] /= xnorm, x[2] /= xnorm, scale /= xnorm;
        }
        if (scale != 1.0) {
          qel_blas_xdscal(ki, scale, xr, 1);
          qel_blas_xdscal(ki, scale, xi, 1);
        }
        xr[j - 1] = x[0], xi[j - 1] = x[2];
        qel_blas_xdaxpy(j - 1, -x[0], T.at(1, j), 1, xr, 1);
        qel_blas_xdaxpy(j - 1, -x[2], T.at(1, j), 1, xi, 1);
      }
    }
  }

  /// Keeps the left vector's entries below overflow: vmax is the largest entry so far.
  struct Growth {
    // vcrit is bignum / vmax, the largest column norm for which a dot product with the solved
    // entries cannot pass bignum.
    double vmax = 1.0, vcrit;
  };
  // Runs before the dot products with a column of the given norm. If they could overflow, rows
  // ki..n, including right-hand sides not yet used, are divided by vmax. With bignum 1e290 and
  // vmax 1e10, vcrit is 1e280, so a column norm of 1e285 triggers it.
  void guard_left(Growth& g, double norm, Int ki, bool pair) {
    if (norm > g.vcrit) {
      const double rec = 1.0 / g.vmax;
      qel_blas_xdscal(n - ki + 1, rec, xr + ki - 1, 1);
      if (pair) qel_blas_xdscal(n - ki + 1, rec, xi + ki - 1, 1);
      g.vmax = 1.0;
      g.vcrit = c.bignum;
    }
  }
  // vmax is not lowered when the solver's scale shrinks the vector. It then overestimates the
  // entries, which merely makes the guard act earlier.
  void grow(Growth& g, double v) {
    g.vmax = std::max(g.vmax, std::fabs(v));
    g.vcrit = c.bignum / g.vmax;
  }

  /// The left vector of the real eigenvalue T(ki, ki), unnormalized, in xr(ki..n).
  void left_real(Int ki, double wr, double smin) {
    // The left vector solves the transposed system, so the right-hand side is minus row ki and the
    // solution proceeds downward.
    xr[ki - 1] = 1.0;
    for (Int k = ki + 1; k <= n; ++k) xr[k - 1] = -T(ki, k);
    Growth g{1.0, c.bignum};
    double x[4];
    for (Int j = ki + 1; j <= n; ++j) {
      double scale = 1.0, xnorm = 0.0;
      Int ierr = 0;
      if (pair_below(j)) {
        guard_left(g, std::max(cnorm[j - 1], cnorm[j]), ki, false);
        // Unlike the right vectors, the solved entries are folded in when row j is reached. The
        // dot product starts at ki+1 because the share of entry ki is already in the right-hand
        // side; for j = ki+1 it is empty.
        xr[j - 1] -= qel_blas_xddot(j - ki - 1, T.at(ki + 1, j), 1, xr + ki, 1);
        xr[j] -= qel_blas_xddot(j - ki - 1, T.at(ki + 1, j + 1), 1, xr + ki, 1);
        // The block is solved transposed (first argument true). A 1 x 1 block needs no
        // transposing.
        qel_lapack_dlaln2(true, 2, 1, smin, 1.0, T.at(j, j), T.ld, 1.0, 1.0, xr + j - 1, n, wr, 0.0, x, 2,
                          scale, xnorm, ierr);
        if (scale != 1.0) qel_blas_xdscal(n - ki + 1, scale, xr + ki - 1, 1);
        xr[j - 1] = x[0], xr[j] = x[1];
        grow(g, std::max(std::fabs(x[0]), std::fabs(x[1])));
        ++j;
      } else {
        guard_left(g, cnorm[j - 1], ki, false);
        xr[j - 1] -= qel_blas_xddot(j - ki - 1, T.at(ki + 1, j), 1, xr + ki, 1);
        qel_lapack_dlaln2(false, 1, 1, smin, 1.0, T.at(j, j), T.ld, 1.0, 1.0, xr + j - 1, n, wr, 0.0, x, 2,
                          scale, xnorm, ierr);
        if (scale != 1.0) qel_blas_xdscal(n - ki + 1, scale, xr + ki - 1, 1);
        // For T = (1 2; 0 3) and ki = 1, the right-hand side -2 divided by 3 - 1 gives -1, and the
        // left vector is (1, -1).
        xr[j - 1] = x[0];
        grow(g, x[0]);
      }
    }
  }

  /// The left vector of the pair at rows ki, ki+1, unnormalized, in xr, xi (ki..n).
  void left_pair(Int ki, double wr, double wi, double smin) {
    // The same scaling by the larger off-diagonal entry as in right_pair, with the roles of the
    // two rows exchanged: b = 4, c = -1 and wi = 2 start with (0.5, i).
    if (std::fabs(T(ki, ki + 1)) >= std::fabs(T(ki + 1, ki))) {
      xr[ki - 1] = wi / T(ki, ki + 1);
      xi[ki] = 1.0;
    } else {
      xr[ki - 1] = 1.0;
      xi[ki] = -wi / T(ki + 1, ki);
    }
    xr[ki] = 0.0;
    xi[ki - 1] = 0.0;
    for (Int k = ki + 2; k <= n; ++k) {
      xr[k - 1] = -xr[ki - 1] * T(ki, k);
      xi[k - 1] = -xi[ki] * T(ki + 1, k);
    }
    Growth g{1.0, c.bignum};
    double x[4];
    for (Int j = ki + 2; j <= n; ++j) {
      double scale = 1.0, xnorm = 0.0;
      Int ierr = 0;
      // Rows ki and ki+1 went into the right-hand side at the start, so the dot products cover
      // ki+2..j-1.
      const Int len = j - ki - 2;
      if (pair_below(j)) {
        guard_left(g, std::max(cnorm[j - 1], cnorm[j]), ki, true);
        xr[j - 1] -= qel_blas_xddot(len, T.at(ki + 2, j), 1, xr + ki + 1, 1);
        xi[j - 1] -= qel_blas_xddot(len, T.at(ki + 2, j), 1, xi + ki + 1, 1);
        xr[j] -= qel_blas_xddot(len, T.at(ki + 2, j + 1), 1, xr + ki + 1, 1);
        xi[j] -= qel_blas_xddot(len, T.at(ki + 2, j + 1), 1, xi + ki + 1, 1);
        // The left vector y satisfies y^H T = lambda y^H, that is T^T y = conj(lambda) y, hence
        // the shift with -wi.
        qel_lapack_dlaln2(true, 2, 2, smin, 1.0, T.at(j, j), T.ld, 1.0, 1.0, xr + j - 1, n, wr, -wi, x, 2,
                          scale, xnorm, ierr);
        if (scale != 1.0) {
          qel_blas_xdscal(n - ki + 1, scale, xr + ki - 1, 1);
          qel_blas_xdscal(n - ki + 1, scale, xi + ki - 1, 1);
        }
        xr[j - 1] = x[0], xi[j - 1] = x[2], xr[j] = x[1], xi[j] = x[3];
        grow(g, std::max({std::fabs(x[0]), std::fabs(x[2]), std::fabs(x[1]), std::fabs(x[3])}));
        ++j;
      } else {
        guard_left(g, cnorm[j - 1], ki, true);
        xr[j - 1] -= qel_blas_xddot(len, T.at(ki + 2, j), 1, xr + ki + 1, 1);
        xi[j - 1] -= qel_blas_xddot(len, T.at(ki + 2, j), 1, xi + ki + 1, 1);
        qel_lapack_dlaln2(false, 1, 2, smin, 1.0, T.at(j, j), T.ld, 1.0, 1.0, xr + j - 1, n, wr, -wi, x, 2,
                          scale, xnorm, ierr);
        if (scale != 1.0) {
          qel_blas_xdscal(n - ki + 1, scale, xr + ki - 1, 1);
          qel_blas_xdscal(n - ki + 1, scale, xi + ki - 1, 1);
        }
        xr[j - 1] = x[0], xi[j - 1] = x[2];
        grow(g, std::max(std::fabs(x[0]), std::fabs(x[2])));
      }
    }
  }
};

/// Scales a column so that its largest |entry| becomes 1.
void normalize_real(Int len, double* v) {
  // Dividing by the absolute value keeps the signs: (2, -4) becomes (0.5, -1).
  const Int ii = qel_blas_xidamax(len, v, 1);
  qel_blas_xdscal(len, 1.0 / std::fabs(v[ii - 1]), v, 1);
}

/// Scales two columns so that the largest |re| + |im| over their rows becomes 1.
void normalize_pair(Int len, double* re, double* im) {
  double emax = 0.0;
  for (Int k = 0; k < len; ++k) emax = std::max(emax, std::fabs(re[k]) + std::fabs(im[k]));
  // One factor for both columns, since separate factors would change the direction of the complex
  // vector. An entry 3 - 4i counts as 7.
  const double remax = 1.0 / emax;
  qel_blas_xdscal(len, remax, re, 1);
  qel_blas_xdscal(len, remax, im, 1);
}

/// The columns that the selection takes, a pair counting two. Standardizes select on the way:
/// a selected pair is marked on its first row (-1) and the second row of every pair is 0, so
/// that a second count finds the same.
Int selected_columns(Int* select, Int n, const MatrixView<const double>& T) {
  Int m = 0;
  bool pair = false;
  for (Int j = 1; j <= n; ++j) {
    if (pair) {
      pair = false;
      select[j - 1] = 0;
    } else if (j < n && T(j + 1, j) != 0.0) {
      pair = true;
      // Selecting either row selects the pair. With a pair in rows 2 and 3, select = (1, 0, 1)
      // becomes (1, -1, 0) and the count is 3. Bit 0 of -1 is set, so later tests of that bit
      // still see the pair as selected.
      if ((select[j - 1] & 1) || (select[j] & 1)) {
        select[j - 1] = -1;
        m += 2;
      }
    } else if (select[j - 1] & 1) {
      ++m;
    }
  }
  return m;
}

}  // namespace

void qel_lapack_dtrevc(char side, char howmny, Int* select, Int n, const double* t, Int ldt, double* vl,
                       Int ldvl, double* vr, Int ldvr, Int mm, Int& m, double* work, Int& info) {
  EigenvectorSide parsed_side = EigenvectorSide::Both;
  EigenvectorSet parsed_howmny = EigenvectorSet::All;
  info = schur::eigenvector_error(side, howmny, n, ldt, ldvl, ldvr, parsed_side, parsed_howmny);
  if (info == 0) {
    // m is set before mm is compared with it, so a caller with too few columns learns how many are
    // needed. The count also rewrites select, which schur_eigenvectors can count again with the
    // same result.
    m = parsed_howmny == EigenvectorSet::Selected ? selected_columns(select, n, {t, ldt}) : n;
    if (mm < m) info = -11;
  }
  if (info != 0) {
    qel_serv_xerbla("DTREVC", -info);
    return;
  }
  schur_eigenvectors(parsed_side, parsed_howmny, select, n, t, ldt, vl, ldvl, vr, ldvr, m, work);
}

void schur_eigenvectors(EigenvectorSide side, EigenvectorSet howmny, Int* select, Int n, const double* t,
                        Int ldt, double* vl, Int ldvl, double* vr, Int ldvr, Int& m, double* work) {
  const bool rightv = wants_right(side), leftv = wants_left(side);
  const bool over = howmny == EigenvectorSet::BackTransformed, somev = howmny == EigenvectorSet::Selected;
  const MatrixView<const double> T{t, ldt};
  m = somev ? selected_columns(select, n, T) : n;
  if (n == 0) return;

  double unfl = qel_lapack_dlamch('S'), ovfl = 1.0 / unfl;
  qel_lapack_dlabad(unfl, ovfl);
  const double ulp = qel_lapack_dlamch('P');
  // smlnum grows with n, and bignum is just below its reciprocal.
  const double smlnum = unfl * (static_cast<double>(n) / ulp);
  // work must hold 3n entries: column norms, real part, imaginary part, in that order and without
  // gaps.
  Substitution s{n, T, work, work + n, work + 2 * n, {ulp, smlnum, (1.0 - ulp) / smlnum}};
  work[0] = 0.0;
  for (Int j = 2; j <= n; ++j) {
    double sum = 0.0;
    for (Int i = 1; i <= j - 1; ++i) sum += std::fabs(T(i, j));
    work[j - 1] = sum;
  }
  const auto pair_value = [&](Int j) {
    // Taking the roots separately keeps the product in range: two entries of size 1e200 give
    // 1e200, while their product would overflow.
    return std::sqrt(std::fabs(T(j, j + 1))) * std::sqrt(std::fabs(T(j + 1, j)));
  };
  const auto smin_of = [&](double wr, double wi) {
    // The smallest divisor the solver may use: rounding level relative to the eigenvalue, but not
    // below smlnum.
    return std::max(ulp * (std::fabs(wr) + std::fabs(wi)), smlnum);
  };

  if (rightv) {
    const MatrixView<double> VR{vr, ldvr};
    // Columns are filled from the last one backward, because ki runs down and the vectors are to
    // stand in the order of their eigenvalues on the diagonal.
    Int is = m;
    for (Int ki = n; ki >= 1; --ki) {
      const bool pair = ki > 1 && T(ki, ki - 1) != 0.0;
      // Going up, a pair is met at its second row, while its selection mark stands on the first,
      // ki-1.
      if (somev && !(select[(pair ? ki - 1 : ki) - 1] & 1)) {
        if (pair) --ki;
        continue;
      }
      const double wr = T(ki, ki), wi = pair ? pair_value(ki - 1) : 0.0;
      const double smin = smin_of(wr, wi);
      if (!pair) {
        s.right_real(ki, wr, smin);
        if (!over) {
          qel_blas_xdcopy(ki, s.xr, 1, VR.at(1, is), 1);
          normalize_real(ki, VR.at(1, is));
          // The vector ends at row ki, so the rows below are cleared rather than left with old
          // contents.
          for (Int k = ki + 1; k <= n; ++k) VR(k, is) = 0.0;
        } else {
          // Forms VR x in place. This works because ki runs down: columns 1..ki-1 still hold the
          // input matrix when column ki is overwritten. For ki = 1 the vector is just the first
          // column, as xr(1) is 1.
          if (ki > 1)
            qel_blas_xdgemv(Op::NoTrans, n, ki - 1, 1.0, vr, ldvr, s.xr, 1, s.xr[ki - 1], VR.at(1, ki), 1);
          normalize_real(n, VR.at(1, ki));
        }
        --is;
      } else {
        s.right_pair(ki, wr, wi, smin);
        if (!over) {
          qel_blas_xdcopy(ki, s.xr, 1, VR.at(1, is - 1), 1);
          qel_blas_xdcopy(ki, s.xi, 1, VR.at(1, is), 1);
          normalize_pair(ki, VR.at(1, is - 1), VR.at(1, is));
          for (Int k = ki + 1; k <= n; ++k) VR(k, is - 1) = 0.0, VR(k, is) = 0.0;
        } else {
          if (ki > 2) {
            // xr(ki) and xi(ki-1) are zero, so column ki-1 enters just the real part and column ki
            // just the imaginary part, and both can be updated in place.
            qel_blas_xdgemv(Op::NoTrans, n, ki - 2, 1.0, vr, ldvr, s.xr, 1, s.xr[ki - 2], VR.at(1, ki - 1),
                            1);
            qel_blas_xdgemv(Op::NoTrans, n, ki - 2, 1.0, vr, ldvr, s.xi, 1, s.xi[ki - 1], VR.at(1, ki), 1);
          } else {
            // With no columns to the left, the products reduce to scaling. A BLAS multiply with
            // zero columns returns without applying its beta, so it could not do this.
            qel_blas_xdscal(n, s.xr[ki - 2], VR.at(1, ki - 1), 1);
            qel_blas_xdscal(n, s.xi[ki - 1], VR.at(1, ki), 1);
          }
          normalize_pair(n, VR.at(1, ki - 1), VR.at(1, ki));
        }
        is -= 2;
        // The pair took two rows; the loop's own step accounts for the other one.
        --ki;
      }
    }
  }

  if (leftv) {
    const MatrixView<double> VL{vl, ldvl};
    // Left vectors are built from the top, so their columns fill forward.
    Int is = 1;
    for (Int ki = 1; ki <= n; ++ki) {
      const bool pair = ki < n && T(ki + 1, ki) != 0.0;
      // Going down, ki is already the first row of a pair, where the selection mark stands.
      if (somev && !(select[ki - 1] & 1)) {
        if (pair) ++ki;
        continue;
      }
      const double wr = T(ki, ki), wi = pair ? pair_value(ki) : 0.0;
      const double smin = smin_of(wr, wi);
      if (!pair) {
        s.left_real(ki, wr, smin);
        if (!over) {
          qel_blas_xdcopy(n - ki + 1, s.xr + ki - 1, 1, VL.at(ki, is), 1);
          normalize_real(n - ki + 1, VL.at(ki, is));
          // A left vector starts at row ki, so here the rows above are cleared.
          for (Int k = 1; k <= ki - 1; ++k) VL(k, is) = 0.0;
        } else {
          if (ki < n) {
            // The mirror image of the right-hand case: ki runs up, so columns ki+1..n still hold
            // the input matrix.
            qel_blas_xdgemv(Op::NoTrans, n, n - ki, 1.0, VL.at(1, ki + 1), ldvl, s.xr + ki, 1, s.xr[ki - 1],
                            VL.at(1, ki), 1);
          }
          normalize_real(n, VL.at(1, ki));
        }
        ++is;
      } else {
        s.left_pair(ki, wr, wi, smin);
        if (!over) {
          qel_blas_xdcopy(n - ki + 1, s.xr + ki - 1, 1, VL.at(ki, is), 1);
          qel_blas_xdcopy(n - ki + 1, s.xi + ki - 1, 1, VL.at(ki, is + 1), 1);
          normalize_pair(n - ki + 1, VL.at(ki, is), VL.at(ki, is + 1));
          for (Int k = 1; k <= ki - 1; ++k) VL(k, is) = 0.0, VL(k, is + 1) = 0.0;
        } else {
          if (ki < n - 1) {
            // Column ki feeds just the real part and column ki+1 the imaginary part, because
            // xr(ki+1) and xi(ki) are zero.
            qel_blas_xdgemv(Op::NoTrans, n, n - ki - 1, 1.0, VL.at(1, ki + 2), ldvl, s.xr + ki + 1, 1,
                            s.xr[ki - 1], VL.at(1, ki), 1);
            qel_blas_xdgemv(Op::NoTrans, n, n - ki - 1, 1.0, VL.at(1, ki + 2), ldvl, s.xi + ki + 1, 1,
                            s.xi[ki], VL.at(1, ki + 1), 1);
          } else {
            // The pair is in the last two rows, so no columns follow and scaling is enough.
            qel_blas_xdscal(n, s.xr[ki - 1], VL.at(1, ki), 1);
            qel_blas_xdscal(n, s.xi[ki], VL.at(1, ki + 1), 1);
          }
          normalize_pair(n, VL.at(1, ki), VL.at(1, ki + 1));
        }
        is += 2;
        ++ki;
      }
    }
  }
}

}  // namespace qel
