// Balancing and its inverse, one body for real and complex matrices. The complex routines size
// entries by |Re| + |Im| in the sums and by the modulus for the largest entries of a row and a
// column; the scale record stays real.
#include "lapack/nonsymmetric/balance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/blas_calls.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "service/error.h"

namespace qel {

namespace {

using typed::iamax;
using typed::rscal;
using typed::swap;

/// The row that an entry of a permutation record names: the entry truncated to an integer. The
/// record comes from the caller, so an entry that truncates to no row in 1..n (NaN and the
/// infinities included) names none and exchanges nothing. The bound 2^63, the first double above
/// every Int, keeps the conversion defined; the row is then compared as an integer.
bool recorded_row(double entry, Int n, Int& k) {
  constexpr double above_every_int = static_cast<double>(std::numeric_limits<Int>::max());
  static_assert(above_every_int == 0x1p63);
  if (!(entry >= 1.0 && entry < above_every_int)) return false;
  k = static_cast<Int>(entry);
  return k <= n;
}

/// The active window k..l of the permutation search and the matrix it works on.
template <Scalar T>
struct Search {
  Int n;
  MatrixView<T> A;
  double* scale;
  Int k = 1, l = 0;

  /// Records that j went to position m and exchanges the two, columns in rows 1..l and rows in
  /// columns k..n.
  void exchange(Int j, Int m) {
    scale[m - 1] = static_cast<double>(j);
    if (j == m) return;
    swap(l, A.at(1, j), 1, A.at(1, m), 1);
    swap(n - k + 1, A.at(j, k), A.ld, A.at(m, k), A.ld);
  }

  /// The largest j in 1..l whose row is zero off the diagonal within columns 1..l, or 0.
  Int isolated_row() const {
    for (Int j = l; j >= 1; --j) {
      bool zero = true;
      for (Int i = 1; i <= l && zero; ++i) zero = i == j || is_zero(A(j, i));
      if (zero) return j;
    }
    return 0;
  }

  /// The smallest j in k..l whose column is zero off the diagonal within rows k..l, or 0.
  Int isolated_column() const {
    for (Int j = k; j <= l; ++j) {
      bool zero = true;
      for (Int i = k; i <= l && zero; ++i) zero = i == j || is_zero(A(i, j));
      if (zero) return j;
    }
    return 0;
  }
};

/// Sweeps of power-of-2 scalings over rows and columns k..l until one sweep changes nothing.
template <Scalar T>
void scale_block(Int n, MatrixView<T> A, Int k, Int l, double* scale) {
  constexpr double factor = 0.95;
  const double sfmin1 = qel_lapack_dlamch('S') / qel_lapack_dlamch('P');
  const double sfmax1 = 1.0 / sfmin1;
  const double sfmin2 = sfmin1 * 2.0;
  const double sfmax2 = 1.0 / sfmin2;
  bool scaled = true;
  while (scaled) {
    scaled = false;
    for (Int i = k; i <= l; ++i) {
      double c = 0.0, r = 0.0;
      for (Int j = k; j <= l; ++j) {
        if (j == i) continue;
        c += abs1(A(j, i));
        r += abs1(A(i, j));
      }
      const Int ica = iamax(l, A.at(1, i), 1);
      double ca = magnitude(A(ica, i));
      const Int ira = iamax(n - k + 1, A.at(i, k), A.ld);
      double ra = magnitude(A(i, ira + k - 1));
      if (c == 0.0 || r == 0.0) continue;
      double g = r / 2.0, f = 1.0;
      const double s = c + r;
      while (c < g && std::max({f, c, ca}) < sfmax2 && std::min({r, g, ra}) > sfmin2) {
        f *= 2.0, c *= 2.0, ca *= 2.0, r /= 2.0, g /= 2.0, ra /= 2.0;
      }
      g = c / 2.0;
      while (g >= r && std::max(r, ra) < sfmax2 && std::min({f, c, g, ca}) > sfmin2) {
        f /= 2.0, c /= 2.0, g /= 2.0, ca /= 2.0, r *= 2.0, ra *= 2.0;
      }
      // Written as "scale only when it pays" so that a NaN in c or r never scales, and the
      // sweeps end (a NaN compares false both ways).
      if (!(c + r < factor * s)) continue;
      if (f < 1.0 && scale[i - 1] < 1.0 && f * scale[i - 1] <= sfmin1) continue;
      if (f > 1.0 && scale[i - 1] > 1.0 && scale[i - 1] >= sfmax1 / f) continue;
      scale[i - 1] *= f;
      scaled = true;
      rscal(n - k + 1, 1.0 / f, A.at(i, k), A.ld);
      rscal(l, f, A.at(1, i), 1);
    }
  }
}

}  // namespace

template <Scalar T>
void gebal(char job, Int n, T* a, Int lda, Int& ilo, Int& ihi, double* scale, Int& info) {
  BalanceJob parsed = BalanceJob::None;
  info = 0;
  if (!read_balance_job(job, parsed)) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (lda < std::max<Int>(1, n)) {
    info = -4;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZGEBAL" : "DGEBAL", -info);
    return;
  }
  balance_matrix(parsed, n, a, lda, ilo, ihi, scale);
}

template <Scalar T>
void balance_matrix(BalanceJob job, Int n, T* a, Int lda, Int& ilo, Int& ihi, double* scale) {
  if (n == 0) {
    ilo = 1, ihi = 0;
    return;
  }
  if (job == BalanceJob::None) {
    std::fill(scale, scale + n, 1.0);
    ilo = 1, ihi = n;
    return;
  }
  Search<T> s{n, {a, lda}, scale};
  s.l = n;
  if (permutes(job)) {
    for (Int j = s.isolated_row(); j != 0; j = s.isolated_row()) {
      s.exchange(j, s.l);
      if (s.l == 1) {
        ilo = s.k, ihi = s.l;
        return;
      }
      --s.l;
    }
    for (Int j = s.isolated_column(); j != 0; j = s.isolated_column()) {
      s.exchange(j, s.k);
      ++s.k;
    }
  }
  std::fill(scale + s.k - 1, scale + s.l, 1.0);
  if (scales(job)) scale_block<T>(n, s.A, s.k, s.l, scale);
  ilo = s.k, ihi = s.l;
}

template <Scalar T>
void gebak(char job, char side, Int n, Int ilo, Int ihi, const double* scale, Int m, T* v, Int ldv,
           Int& info) {
  BalanceJob parsed = BalanceJob::None;
  Side parsed_side = Side::Left;
  info = 0;
  if (!read_balance_job(job, parsed)) {
    info = -1;
  } else if (!read_side(side, parsed_side)) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (ilo < 1 || ilo > std::max<Int>(1, n)) {
    info = -4;
  } else if (ihi < std::min(ilo, n) || ihi > n) {
    info = -5;
  } else if (m < 0) {
    info = -7;
  } else if (ldv < std::max<Int>(1, n)) {
    info = -9;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZGEBAK" : "DGEBAK", -info);
    return;
  }
  undo_matrix_balance(parsed, parsed_side, n, ilo, ihi, scale, m, v, ldv);
}

template <Scalar T>
void undo_matrix_balance(BalanceJob job, Side side, Int n, Int ilo, Int ihi, const double* scale, Int m, T* v,
                         Int ldv) {
  if (n == 0 || m == 0 || job == BalanceJob::None) return;
  const MatrixView<T> V{v, ldv};
  const bool rightv = side == Side::Right;
  if (ilo != ihi && scales(job)) {
    for (Int i = ilo; i <= ihi; ++i) rscal(m, rightv ? scale[i - 1] : 1.0 / scale[i - 1], V.at(i, 1), ldv);
  }
  if (permutes(job)) {
    for (Int ii = 1; ii <= n; ++ii) {
      if (ii >= ilo && ii <= ihi) continue;
      const Int i = ii < ilo ? ilo - ii : ii;
      Int k = i;
      if (recorded_row(scale[i - 1], n, k) && k != i) swap(m, V.at(i, 1), ldv, V.at(k, 1), ldv);
    }
  }
}

template void gebal<double>(char, Int, double*, Int, Int&, Int&, double*, Int&);
template void gebal<zcomplex>(char, Int, zcomplex*, Int, Int&, Int&, double*, Int&);
template void gebak<double>(char, char, Int, Int, Int, const double*, Int, double*, Int, Int&);
template void gebak<zcomplex>(char, char, Int, Int, Int, const double*, Int, zcomplex*, Int, Int&);
template void balance_matrix<double>(BalanceJob, Int, double*, Int, Int&, Int&, double*);
template void balance_matrix<zcomplex>(BalanceJob, Int, zcomplex*, Int, Int&, Int&, double*);
template void undo_matrix_balance<double>(BalanceJob, Side, Int, Int, Int, const double*, Int, double*, Int);
template void undo_matrix_balance<zcomplex>(BalanceJob, Side, Int, Int, Int, const double*, Int, zcomplex*,
                                            Int);

}  // namespace qel
