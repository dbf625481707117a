// Tridiagonal LU and solve.
//
// The solve kernel keeps two paths with the same formulas: one divides by the pivots column by
// column; the other, from four right-hand sides on and when its reciprocal array can be had,
// multiplies by reciprocals (dividing only by a pivot whose reciprocal overflows) and moves four
// columns together through every loop, so that each factor element is loaded once for four
// columns. The two can differ in the last bit.
#include "lapack/band/tridiagonal.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/pivot.h"
#include "service/error.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {
namespace {

/// The factors, read through 1-based views.
struct Factors {
  VectorView<const double> dl, d, du, du2;
  VectorView<const Int> ipiv;
};

/// How a row's pivot is applied: dividing by d(i), multiplying by its reciprocal r(i), or
/// multiplying except where r(i) is infinite (0 < |d(i)| <= 2^-1024), where it divides, so that a
/// tiny pivot gives a finite quotient and not inf or 0 * inf (for d(i) = 0 either way gives the
/// same infinities and NaNs). The last is taken only when some reciprocal overflows, so the
/// common case keeps its plain product.
enum class Way { divide, multiply, multiply_or_divide };

template <Way How>
struct Pivot {
  VectorView<const double> d, r;
  double apply(double v, Int i) const {
    if constexpr (How == Way::divide) {
      return v / d(i);
    } else if constexpr (How == Way::multiply) {
      return v * r(i);
    } else {
      return std::isinf(r(i)) ? v / d(i) : v * r(i);
    }
  }
};

/// Solves Cols columns at once; b[c] is column c, counted from 1 through the view.
template <int Cols, Way How>
void solve(Int itrans, Int n, const Factors& f, const Pivot<How>& piv, VectorView<double> (&b)[Cols]) {
  const auto& dl = f.dl;
  const auto& du = f.du;
  const auto& du2 = f.du2;
  const auto& ipiv = f.ipiv;
  if (itrans == 0) {
    for (Int i = 1; i <= n - 1; ++i)
      for (int c = 0; c < Cols; ++c) {
        if (ipiv(i) == i) {
          b[c](i + 1) = b[c](i + 1) - dl(i) * b[c](i);
        } else {
          const double temp = b[c](i) - dl(i) * b[c](i + 1);
          b[c](i) = b[c](i + 1);
          b[c](i + 1) = temp;
        }
      }
    for (int c = 0; c < Cols; ++c) {
      b[c](n) = piv.apply(b[c](n), n);
      if (n > 1) b[c](n - 1) = piv.apply(b[c](n - 1) - du(n - 1) * b[c](n), n - 1);
    }
    for (Int i = n - 2; i >= 1; --i)
      for (int c = 0; c < Cols; ++c)
        b[c](i) = piv.apply(b[c](i) - du(i) * b[c](i + 1) - du2(i) * b[c](i + 2), i);
  } else {
    for (int c = 0; c < Cols; ++c) {
      b[c](1) = piv.apply(b[c](1), 1);
      if (n > 1) b[c](2) = piv.apply(b[c](2) - du(1) * b[c](1), 2);
    }
    for (Int i = 3; i <= n; ++i)
      for (int c = 0; c < Cols; ++c)
        b[c](i) = piv.apply(b[c](i) - du(i - 1) * b[c](i - 1) - du2(i - 2) * b[c](i - 2), i);
    for (Int i = n - 1; i >= 1; --i)
      for (int c = 0; c < Cols; ++c) {
        if (ipiv(i) == i) {
          b[c](i) = b[c](i) - dl(i) * b[c](i + 1);
        } else {
          const double temp = b[c](i + 1);
          b[c](i + 1) = b[c](i) - dl(i) * temp;
          b[c](i) = temp;
        }
      }
  }
}

/// The position of the first bad argument of the solve, or 0; op receives the parsed trans.
Int check_solve(char trans, Int n, Int nrhs, Int ldb, Op& op) {
  if (!read_trans<double>(trans, op)) return 1;
  if (n < 0) return 2;
  if (nrhs < 0) return 3;
  if (ldb < std::max<Int>(1, n)) return 10;
  return 0;
}

bool bad_solve_arguments(char trans, Int n, Int nrhs, Int ldb, Op& op, Int& info) {
  info = -check_solve(trans, n, nrhs, ldb, op);
  if (info != 0) qel_serv_xerbla("DGTTRS", -info);
  return info != 0;
}

}  // namespace

void qel_lapack_dgttrf(Int n, double* dl_, double* d_, double* du_, double* du2_, Int* ipiv_, Int& info) {
  if (n < 0) {
    info = -1;
    qel_serv_xerbla("DGTTRF", 1);
    return;
  }
  info = 0;
  if (n == 0) return;
  const VectorView<double> dl{dl_}, d{d_}, du{du_}, du2{du2_};
  const VectorView<Int> ipiv{ipiv_};
  for (Int i = 1; i <= n; ++i) ipiv(i) = i;
  for (Int i = 1; i <= n - 2; ++i) du2(i) = 0.0;
  // Step i eliminates dl(i); the last step has no du2(i) or du(i+1) to fill.
  for (Int i = 1; i <= n - 1; ++i) {
    if (std::fabs(d(i)) >= std::fabs(dl(i))) {
      if (d(i) != 0.0) {
        const double fact = dl(i) / d(i);
        dl(i) = fact;
        d(i + 1) = d(i + 1) - fact * du(i);
      }
    } else {
      const double fact = d(i) / dl(i);
      d(i) = dl(i);
      dl(i) = fact;
      const double temp = du(i);
      du(i) = d(i + 1);
      d(i + 1) = temp - fact * d(i + 1);
      if (i < n - 1) {
        du2(i) = du(i + 1);
        du(i + 1) = -fact * du(i + 1);
      }
      ipiv(i) = i + 1;
    }
  }
  for (Int i = 1; i <= n; ++i)
    if (zero_or_nan(d(i))) {
      info = i;
      return;
    }
}

void qel_lapack_dgtts2(Int itrans, Int n, Int nrhs, const double* dl, const double* d, const double* du,
                       const double* du2, const Int* ipiv, double* b, Int ldb) {
  if (n == 0 || nrhs == 0) return;
  const Factors f{{dl}, {d}, {du}, {du2}, {ipiv}};
  const auto column = [&](Int j) { return VectorView<double>{b + (j - 1) * ldb}; };
  WorkBlock recip(nrhs >= 4 ? static_cast<std::size_t>(n) * sizeof(double) : 0);
  if (!recip) {
    const Pivot<Way::divide> piv{{d}, {nullptr}};
    for (Int j = 1; j <= nrhs; ++j) {
      VectorView<double> cols[1] = {column(j)};
      solve<1>(itrans, n, f, piv, cols);
    }
    return;
  }
  double* r = recip.as<double>();
  bool overflow = false;
  for (Int i = 0; i < n; ++i) {
    r[i] = 1.0 / d[i];
    overflow |= reciprocal_overflows(d[i]);
  }
  const auto by_groups = [&](const auto& piv) {
    const Int nrhs4 = nrhs / 4 * 4;
    for (Int j = nrhs4 + 1; j <= nrhs; ++j) {
      VectorView<double> cols[1] = {column(j)};
      solve<1>(itrans, n, f, piv, cols);
    }
    for (Int j = 1; j <= nrhs4; j += 4) {
      VectorView<double> cols[4] = {column(j), column(j + 1), column(j + 2), column(j + 3)};
      solve<4>(itrans, n, f, piv, cols);
    }
  };
  if (overflow) {
    by_groups(Pivot<Way::multiply_or_divide>{{d}, {r}});
  } else {
    by_groups(Pivot<Way::multiply>{{d}, {r}});
  }
}

void qel_lapack_dgttrs_seq(char trans, Int n, Int nrhs, const double* dl, const double* d, const double* du,
                           const double* du2, const Int* ipiv, double* b, Int ldb, Int& info) {
  Op op = Op::NoTrans;
  if (bad_solve_arguments(trans, n, nrhs, ldb, op, info)) return;
  if (n == 0 || nrhs == 0) return;
  const Int itrans = op == Op::NoTrans ? 0 : 1;
  const Int nb =
      nrhs == 1
          ? 1
          : std::max<Int>(1, qel_lapack_ilaenv(1, "DGTTRS", std::string_view(&trans, 1), n, nrhs, -1, -1));
  if (nb >= nrhs) {
    qel_lapack_dgtts2(itrans, n, nrhs, dl, d, du, du2, ipiv, b, ldb);
    return;
  }
  for (Int j = 1; j <= nrhs; j += nb)
    qel_lapack_dgtts2(itrans, n, std::min(nb, nrhs - j + 1), dl, d, du, du2, ipiv, b + (j - 1) * ldb, ldb);
}

void qel_lapack_dgttrs(char trans, Int n, Int nrhs, const double* dl, const double* d, const double* du,
                       const double* du2, const Int* ipiv, double* b, Int ldb, Int& info) {
  Op op = Op::NoTrans;
  if (bad_solve_arguments(trans, n, nrhs, ldb, op, info)) return;
  if (n == 0 || nrhs == 0) return;
  const Int nx = qel_lapack_ilaenv(3, "DGTTRS", " ", n, nrhs, -1, -1);
  const Int nthr = qel_serv_get_max_threads();
  if (nthr < 2 || nrhs < nx) {
    qel_lapack_dgttrs_seq(trans, n, nrhs, dl, d, du, du2, ipiv, b, ldb, info);
    return;
  }
  const Int nt = std::max<Int>(1, std::min(nrhs / nx, nthr));
  const Int chunk = nrhs / nt + (nrhs % nt > 0 ? 1 : 0);
  // Chunks are numbered, not taken from the thread number: a short team still does them all.
#pragma omp parallel for schedule(static) num_threads(static_cast <int>(nt))
  for (Int t = 0; t < nt; ++t) {
    const Int first = t * chunk, last = t == nt - 1 ? nrhs : std::min(nrhs, (t + 1) * chunk);
    if (first < last) {
      Int status = 0;
      qel_lapack_dgttrs_seq(trans, n, last - first, dl, d, du, du2, ipiv, b + first * ldb, ldb, status);
    }
  }
}

}  // namespace qel
