// Generalized balancing. The permutation moves a row with a single nonzero position (in A or B)
// to the bottom and a column with a single one to the left, repeatedly; the scaling solves, by a
// conjugate-gradient iteration, for the powers of 10 that minimise the sum of squares of the
// logarithms of the scaled entries, then rounds and clamps them so nothing overflows.
#include "lapack/generalized/ggbal.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/blas_calls.h"
#include "lapack/base/fsign.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "service/error.h"

namespace qel {

namespace {

using typed::iamax;
using typed::rscal;
using typed::swap;

// 10^k by repeated squaring, from 10 (or 1/10 for a negative k).
double power_of_ten(Int k) {
  // A negative k starts from 0.1 and uses the magnitude of k as the exponent; k = 0 skips the loop
  // and gives exactly 1.
  double base = k < 0 ? 0.1 : 10.0, result = 1.0;
  for (Int e = k < 0 ? -k : k; e > 0; e >>= 1) {
    // Each set bit of e multiplies in the current square. For k = 5 (binary 101) the factors taken
    // are 10 and 10^4.
    if (e & 1) result *= base;
    base *= base;
  }
  return result;
}

// Views the two matrices without owning them. Both must undergo identical exchanges, so a position
// counts as nonzero when either matrix has an entry there.
template <Scalar T>
struct Pair {
  MatrixView<T> A, B;
  bool nz(Int i, Int j) const { return !is_zero(A(i, j)) || !is_zero(B(i, j)); }
  // Exchanges rows i, m over columns k..n and columns j, m over rows 1..l.
  void exchange(Int n, Int k, Int l, Int i, Int j, Int m) const {
    // The shortened ranges suffice because earlier steps left zeros to the left of column k in
    // rows k..n and below row l in columns 1..l.
    if (i != m) {
      swap(n - k + 1, A.at(i, k), A.ld, A.at(m, k), A.ld);
      swap(n - k + 1, B.at(i, k), B.ld, B.at(m, k), B.ld);
    }
    if (j != m) {
      swap(l, A.at(1, j), 1, A.at(1, m), 1);
      swap(l, B.at(1, j), 1, B.at(1, m), 1);
    }
  }
};

// Permutes; returns false when the block shrank to one entry at the top (ilo = ihi = 1 set).
template <Scalar T>
void permute(const Pair<T>& p, Int n, Int& k, Int& l, double* lscale, double* rscale) {
  // Rows with one nonzero position in columns 1..l go to the bottom.
  for (bool found = true; found;) {
    // Removing a row and a column can leave another row with a single nonzero, so the scan
    // restarts from the new bottom after each exchange.
    found = false;
    for (Int i = l; i >= 1; --i) {
      Int j = 0;
      for (Int c = 1; c <= l - 1; ++c)
        if (p.nz(i, c)) {
          j = c;
          break;
        }
      // Nothing in columns 1..l-1 means the row is empty or has its only entry in column l. Either
      // way it qualifies, with column l as its pivot.
      if (j == 0) {
        j = l;
      } else {
        bool second = false;
        for (Int c = j + 1; c <= l; ++c)
          if (p.nz(i, c)) {
            second = true;
            break;
          }
        if (second) continue;
      }
      // The indices are stored as doubles in the slot that leaves the block, and must be written
      // before l shrinks. The undo step reads them back as exchange partners.
      lscale[l - 1] = static_cast<double>(i);
      rscale[l - 1] = static_cast<double>(j);
      p.exchange(n, k, l, i, j, l);
      --l;
      // A single entry is left, already isolated. Slot 1 records an exchange with itself, and the
      // column search is not needed.
      if (l == 1) {
        lscale[0] = 1.0;
        rscale[0] = 1.0;
        return;
      }
      found = true;
      break;
    }
  }
  // Columns with one nonzero position in rows k..l go to the left.
  for (bool found = true; found;) {
    // Each row still in the block now has at least two nonzero positions. Removing a column whose
    // only entry lies in the removed row keeps that true for the others, so k stays below l.
    found = false;
    for (Int j = k; j <= l; ++j) {
      Int i = 0;
      for (Int r = k; r <= l - 1; ++r)
        if (p.nz(r, j)) {
          i = r;
          break;
        }
      if (i == 0) {
        i = l;
      } else {
        bool second = false;
        for (Int r = i + 1; r <= l; ++r)
          if (p.nz(r, j)) {
            second = true;
            break;
          }
        if (second) continue;
      }
      // Slot k holds the partners of the k-th exchange, again written before the bound moves.
      lscale[k - 1] = static_cast<double>(i);
      rscale[k - 1] = static_cast<double>(j);
      p.exchange(n, k, l, i, j, k);
      ++k;
      found = true;
      break;
    }
  }
}

// lscale and rscale accumulate the real-valued exponents until they are rounded. In work, w[0] and
// w[1] are the search directions for columns and rows, w[2] and w[3] the system applied to them,
// w[4] and w[5] the row and column residuals.
template <Scalar T>
void scale_block(const Pair<T>& p, Int n, Int ilo, Int ihi, double* lscale, double* rscale, double* work) {
  const Int nr = ihi - ilo + 1;
  VectorView<double> w[6];
  for (int v = 0; v < 6; ++v) w[v] = {work + v * n, 1};
  for (Int i = ilo; i <= ihi; ++i) {
    lscale[i - 1] = 0.0;
    rscale[i - 1] = 0.0;
    for (auto& wv : w) wv(i) = 0.0;
  }
  // Zero entries contribute nothing, since no scaling can change them; this also keeps log10 away
  // from zero.
  const auto log_of = [](T x) { return !is_zero(x) ? std::log10(abs1(x)) : 0.0; };
  for (Int i = ilo; i <= ihi; ++i)
    for (Int j = ilo; j <= ihi; ++j) {
      const double ta = log_of(p.A(i, j)), tb = log_of(p.B(i, j));
      // With all exponents starting at zero, the initial residual is minus the sum of the
      // logarithms along each row and column.
      w[4](i) = (w[4](i) - ta) - tb;
      w[5](j) = (w[5](j) - ta) - tb;
    }

  const double coef = 1.0 / static_cast<double>(2 * nr), coef2 = coef * coef, coef5 = 0.5 * coef2;
  double beta = 0.0, pgamma = 0.0;
  for (Int it = 1; it <= nr + 2; ++it) {
    double gamma = qel_blas_xddot(nr, w[4].at(ilo), 1, w[4].at(ilo), 1) +
                   qel_blas_xddot(nr, w[5].at(ilo), 1, w[5].at(ilo), 1);
    double ew = 0.0, ewc = 0.0;
    for (Int i = ilo; i <= ihi; ++i) {
      ew += w[4](i);
      ewc += w[5](i);
    }
    gamma = coef * gamma - coef2 * (ew * ew + ewc * ewc) - coef5 * ((ew - ewc) * (ew - ewc));
    // No residual is left to reduce, and going on would divide zero by zero in alpha. A block
    // whose nonzero entries all measure 1 stops here on the first pass and gets factors of 1.
    if (gamma == 0.0) break;
    // beta stays 0 on the first pass, so the first directions come from the residuals alone.
    if (it != 1) beta = gamma / pgamma;
    const double t = coef5 * (ewc - 3.0 * ew), tc = coef5 * (ew - 3.0 * ewc);
    qel_blas_xdscal(nr, beta, w[0].at(ilo), 1);
    qel_blas_xdscal(nr, beta, w[1].at(ilo), 1);
    qel_blas_xdaxpy(nr, coef, w[4].at(ilo), 1, w[1].at(ilo), 1);
    qel_blas_xdaxpy(nr, coef, w[5].at(ilo), 1, w[0].at(ilo), 1);
    for (Int i = ilo; i <= ihi; ++i) {
      w[0](i) += tc;
      w[1](i) += t;
    }
    // Multiplies the system matrix by the direction without storing it. A position nonzero in both
    // matrices counts twice, just as its two logarithms entered the residual: three entries in A
    // and two in B give kount = 5.
    for (Int i = ilo; i <= ihi; ++i) {
      Int kount = 0;
      double sum = 0.0;
      for (Int j = ilo; j <= ihi; ++j) {
        if (!is_zero(p.A(i, j))) {
          ++kount;
          sum += w[0](j);
        }
        if (!is_zero(p.B(i, j))) {
          ++kount;
          sum += w[0](j);
        }
      }
      w[2](i) = static_cast<double>(kount) * w[1](i) + sum;
    }
    for (Int j = ilo; j <= ihi; ++j) {
      Int kount = 0;
      double sum = 0.0;
      for (Int i = ilo; i <= ihi; ++i) {
        if (!is_zero(p.A(i, j))) {
          ++kount;
          sum += w[1](i);
        }
        if (!is_zero(p.B(i, j))) {
          ++kount;
          sum += w[1](i);
        }
      }
      w[3](j) = static_cast<double>(kount) * w[0](j) + sum;
    }
    const double alpha = gamma / (qel_blas_xddot(nr, w[1].at(ilo), 1, w[2].at(ilo), 1) +
                                  qel_blas_xddot(nr, w[0].at(ilo), 1, w[3].at(ilo), 1));
    double cmax = 0.0;
    for (Int i = ilo; i <= ihi; ++i) {
      double cor = alpha * w[1](i);
      cmax = std::max(cmax, std::fabs(cor));
      lscale[i - 1] += cor;
      cor = alpha * w[0](i);
      cmax = std::max(cmax, std::fabs(cor));
      rscale[i - 1] += cor;
    }
    // The exponents will be rounded to integers, so a largest change below one half ends the
    // iteration. That last change has already been added.
    if (cmax < 0.5) break;
    qel_blas_xdaxpy(nr, -alpha, w[2].at(ilo), 1, w[4].at(ilo), 1);
    qel_blas_xdaxpy(nr, -alpha, w[3].at(ilo), 1, w[5].at(ilo), 1);
    pgamma = gamma;
  }

  // Round to powers of 10, clamped so that no scaled entry overflows.
  const double sfmin = qel_lapack_dlamch('S');
  // The casts drop the fraction toward zero: with sfmin near 2.2e-308 the limits become -306 and
  // 307.
  const Int lsfmin = static_cast<Int>(std::log10(sfmin) + 1.0);
  const Int lsfmax = static_cast<Int>(std::log10(1.0 / sfmin));
  // Rounds halves away from zero: 2.6 becomes 3.1 and then 3, -2.6 becomes -3.
  const auto rounded = [](double x) { return static_cast<Int>(x + fsign(0.5, x)); };
  for (Int i = ilo; i <= ihi; ++i) {
    // The search runs to column n, not ihi, because the row factor is applied that far. iamax
    // counts from ilo, hence the shift when its result is used.
    const Int irab = iamax(n - ilo + 1, p.A.at(i, ilo), p.A.ld);
    const Int jrab = iamax(n - ilo + 1, p.B.at(i, ilo), p.B.ld);
    const double rab = std::max(magnitude(p.A(i, irab + ilo - 1)), magnitude(p.B(i, jrab + ilo - 1)));
    const Int lrab = static_cast<Int>(std::log10(rab + sfmin) + 1.0);
    // The lower limit is applied first, so the upper ones win. For a largest entry of 500, lrab is
    // 3 and the exponent may not exceed 307 - 3 = 304.
    const Int ir = std::min({std::max(rounded(lscale[i - 1]), lsfmin), lsfmax, lsfmax - lrab});
    lscale[i - 1] = power_of_ten(ir);
    // Columns are measured over rows 1..ihi, the range their factor scales, and before the row
    // scaling below changes any entry.
    const Int icab = iamax(ihi, p.A.at(1, i), 1), jcab = iamax(ihi, p.B.at(1, i), 1);
    const double cab = std::max(magnitude(p.A(icab, i)), magnitude(p.B(jcab, i)));
    const Int lcab = static_cast<Int>(std::log10(cab + sfmin) + 1.0);
    const Int jc = std::min({std::max(rounded(rscale[i - 1]), lsfmin), lsfmax, lsfmax - lcab});
    rscale[i - 1] = power_of_ten(jc);
  }
  for (Int i = ilo; i <= ihi; ++i) {
    rscal(n - ilo + 1, lscale[i - 1], p.A.at(i, ilo), p.A.ld);
    rscal(n - ilo + 1, lscale[i - 1], p.B.at(i, ilo), p.B.ld);
  }
  for (Int j = ilo; j <= ihi; ++j) {
    rscal(ihi, rscale[j - 1], p.A.at(1, j), 1);
    rscal(ihi, rscale[j - 1], p.B.at(1, j), 1);
  }
}

}  // namespace

// Validates the arguments, reports the first bad one by its position and leaves the matrices
// untouched in that case; the work is done by balance_pencil.
template <Scalar T>
void ggbal(char job, Int n, T* a, Int lda, T* b, Int ldb, Int& ilo, Int& ihi, double* lscale, double* rscale,
           double* work, Int& info) {
  info = 0;
  BalanceJob parsed = BalanceJob::None;
  if (!read_balance_job(job, parsed)) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (lda < std::max<Int>(1, n)) {
    info = -4;
  } else if (ldb < std::max<Int>(1, n)) {
    info = -6;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZGGBAL" : "DGGBAL", -info);
    return;
  }
  balance_pencil(parsed, n, a, lda, b, ldb, ilo, ihi, lscale, rscale, work);
}

template <Scalar T>
void balance_pencil(BalanceJob job, Int n, T* a, Int lda, T* b, Int ldb, Int& ilo, Int& ihi, double* lscale,
                    double* rscale, double* work) {
  if (n == 0) return;
  if (job == BalanceJob::None) {
    ilo = 1;
    ihi = n;
    for (Int j = 0; j < n; ++j) lscale[j] = rscale[j] = 1.0;
    return;
  }
  if (n == 1) {
    ilo = ihi = 1;
    lscale[0] = rscale[0] = 1.0;
    return;
  }
  const Pair<T> p{{a, lda}, {b, ldb}};
  Int k = 1, l = n;
  // Scaling alone keeps the full range 1..n; otherwise permute narrows it, and the scaling then
  // works only on the block left.
  if (job != BalanceJob::Scale) permute<T>(p, n, k, l, lscale, rscale);
  ilo = k;
  ihi = l;
  if (ilo == ihi || job == BalanceJob::Permute) return;
  scale_block<T>(p, n, ilo, ihi, lscale, rscale, work);
}

template <Scalar T>
void ggbak(char job, char side, Int n, Int ilo, Int ihi, const double* lscale, const double* rscale, Int m,
           T* v, Int ldv, Int& info) {
  info = 0;
  BalanceJob parsed = BalanceJob::None;
  const bool right = qel_serv_lsame(side, 'R'), left = qel_serv_lsame(side, 'L');
  if (!read_balance_job(job, parsed)) {
    info = -1;
  } else if (!right && !left) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (ilo < 1) {
    info = -4;
  } else if (ihi < ilo || ihi > std::max<Int>(1, n)) {
    info = -5;
  } else if (m < 0) {
    info = -8;
  } else if (ldv < std::max<Int>(1, n)) {
    info = -10;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZGGBAK" : "DGGBAK", -info);
    return;
  }
  undo_pencil_balance(parsed, right ? Side::Right : Side::Left, n, ilo, ihi, lscale, rscale, m, v, ldv);
}

template <Scalar T>
void undo_pencil_balance(BalanceJob job, Side side, Int n, Int ilo, Int ihi, const double* lscale,
                         const double* rscale, Int m, T* v, Int ldv) {
  const bool perm = job == BalanceJob::Permute, scal = job == BalanceJob::Scale,
             both = job == BalanceJob::Both;
  if (n == 0 || m == 0 || job == BalanceJob::None) return;
  const MatrixView<T> V{v, ldv};
  // Row operations act on left eigenvectors and column operations on right ones, so each side
  // needs its own array.
  const double* s = side == Side::Right ? rscale : lscale;
  // Balancing permutes first and scales second, so the scaling has to be undone first. Multiplying
  // by the same factors maps the vectors back.
  if (ilo != ihi && (scal || both))
    for (Int i = ilo; i <= ihi; ++i) rscal(m, s[i - 1], V.at(i, 1), ldv);
  if (perm || both) {
    const auto undo = [&](Int i) {
      const Int k = static_cast<Int>(s[i - 1]);
      if (k != i) swap(m, V.at(i, 1), ldv, V.at(k, 1), ldv);
    };
    // Exchanges are undone last to first. The left end was filled from 1 up to ilo - 1, so it
    // unwinds downward; the right end was filled from n down to ihi + 1, so it unwinds upward.
    for (Int i = ilo - 1; i >= 1; --i) undo(i);
    for (Int i = ihi + 1; i <= n; ++i) undo(i);
  }
}

// The template bodies live in this source file, so both element types are instantiated here for
// callers that see only the header.
template void ggbal<double>(char, Int, double*, Int, double*, Int, Int&, Int&, double*, double*, double*,
                            Int&);
template void ggbal<zcomplex>(char, Int, zcomplex*, Int, zcomplex*, Int, Int&, Int&, double*, double*,
                              double*, Int&);
template void balance_pencil<double>(BalanceJob, Int, double*, Int, double*, Int, Int&, Int&, double*,
                                     double*, double*);
template void balance_pencil<zcomplex>(BalanceJob, Int, zcomplex*, Int, zcomplex*, Int, Int&, Int&, double*,
                                       double*, double*);
template void undo_pencil_balance<double>(BalanceJob, Side, Int, Int, Int, const double*, const double*, Int,
                                          double*, Int);
template void undo_pencil_balance<zcomplex>(BalanceJob, Side, Int, Int, Int, const double*, const double*,
                                            Int, zcomplex*, Int);
template void ggbak<double>(char, char, Int, Int, Int, const double*, const double*, Int, double*, Int, Int&);
template void ggbak<zcomplex>(char, char, Int, Int, Int, const double*, const double*, Int, zcomplex*, Int,
                              Int&);

}  // namespace qel
