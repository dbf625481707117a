// The sequential LU: the recursive blocked body, the unblocked Crout factorization and the row
// interchanges.
//
// The body factors a panel of nb columns by calling itself, applies the panel's interchanges and
// its triangular solve to the columns on the right and updates the trailing matrix with one
// multiply. The interchanges of later panels reach the columns left of them only once, at the end.
// The block width comes from the block-size query with option "S": it halves the matrix at every
// level, so the unblocked work stays in narrow leaves.
#include <algorithm>
#include <cmath>
#include <limits>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/dispatch/zlevel2.h"
#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/base/pivot.h"
#include "lapack/linear/getrf.h"
#include "service/progress.h"

namespace qel {

Int qel_lapack_dgetrf_seq(Int m, Int n, double* a, Int lda, Int* ipiv, Int& info) {
  return qel_lapack_dgetrf_seq_body(m, n, a, lda, ipiv, info, 0, 0);
}

Int qel_lapack_dgetrf_seq_body(Int m, Int n, double* a, Int lda, Int* ipiv, Int& info, Int thread,
                               Int offset) {
  const MatrixView<double> A{a, lda};
  const VectorView<Int> piv{ipiv};
  const Int nb = qel_lapack_ilaenv(1, "DGETRF", "S", m, n, -1, -1);
  const Int k = std::min(m, n);
  if (nb <= 1 || nb >= k) {
    return getf2_leaf<double>(m, n, a, lda, ipiv, info, thread, offset);
  }
  for (Int j = 1; j <= k; j += nb) {
    const Int jb = std::min(k - j + 1, nb);
    Int iinfo = 0;
    if (qel_lapack_dgetrf_seq_body(m - j + 1, jb, A.at(j, j), lda, piv.at(j), iinfo, thread,
                                   offset + j - 1) != 0)
      return 1;
    if (info == 0 && iinfo > 0) info = iinfo + j - 1;
    for (Int i = j; i <= std::min(m, j + jb - 1); ++i) piv(i) += j - 1;
    if (j + jb <= n) {
      const Int nr = n - j - jb + 1;
      qel_lapack_dlaswp(nr, A.at(1, j + jb), lda, j, j + jb - 1, ipiv, 1);
      qel_blas_dtrsm(Side::Left, Uplo::Lower, Op::NoTrans, Diag::Unit, jb, nr, 1.0, A.at(j, j), lda,
                     A.at(j, j + jb), lda);
      if (j + jb <= m)
        qel_blas_dgemm(Op::NoTrans, Op::NoTrans, m - j - jb + 1, nr, jb, -1.0, A.at(j + jb, j), lda,
                       A.at(j, j + jb), lda, 1.0, A.at(j + jb, j + jb), lda);
    }
  }
  // The late interchanges: every later panel's rows, once per block on the left.
  for (Int b = 0, j = 1; b < (k - 1) / nb; ++b, j += nb)
    qel_lapack_dlaswp(nb, A.at(1, j), lda, j + nb, k, ipiv, 1);
  return 0;
}

namespace {

static_assert(std::numeric_limits<long double>::max_exponent >= 16384,
              "the complex pivot's reciprocal needs an exponent range wider than double's");

/// The operations of the unblocked factorization that differ between real and complex.
template <Scalar T>
struct Getf2Ops;

template <>
struct Getf2Ops<double> {
  static Int pivot(Int n, const double* x) { return qel_blas_xidamax(n, x, 1); }
  static bool zero(double p) { return zero_or_nan(p); }
  static void swap(Int n, double* x, Int incx, double* y, Int incy) { qel_blas_xdswap(n, x, incx, y, incy); }
  static void gemv(Op op, Int m, Int n, const double* a, Int lda, const double* x, Int incx, double* y,
                   Int incy) {
    qel_blas_xdgemv(op, m, n, -1.0, a, lda, x, incx, 1.0, y, incy);
  }
  /// x := x / d for the n entries below the pivot d.
  static void divide(Int n, double d, double* x, double sfmin) {
    if (std::fabs(d) >= sfmin) {
      qel_blas_xdscal(n, 1.0 / d, x, 1);
    } else {
      divide_each(n, d, x);
    }
  }
};

template <>
struct Getf2Ops<zcomplex> {
  static Int pivot(Int n, const zcomplex* x) { return qel_blas_xizamax(n, x, 1); }
  static bool zero(zcomplex p) { return zero_or_nan(p); }
  static void swap(Int n, zcomplex* x, Int incx, zcomplex* y, Int incy) {
    qel_blas_xzswap(n, x, incx, y, incy);
  }
  static void gemv(Op op, Int m, Int n, const zcomplex* a, Int lda, const zcomplex* x, Int incx, zcomplex* y,
                   Int incy) {
    qel_blas_xzgemv(op, m, n, {-1.0, 0.0}, a, lda, x, incx, {1.0, 0.0}, y, incy);
  }
  /// The modulus, the reciprocal and each quotient in extended precision, so that re^2 + im^2
  /// neither overflows nor underflows.
  static void divide(Int n, zcomplex d, zcomplex* x, double sfmin) {
    const long double re = d.re, im = d.im, d2 = re * re + im * im;
    const long double modulus = std::sqrt(d2);
    if (modulus >= sfmin) {
      const zcomplex r{static_cast<double>(re / d2), static_cast<double>(-im / d2)};
      qel_blas_xzscal(n, r, x, 1);
    } else {
      divide_each(n, d, x);
    }
  }
};

}  // namespace

template <Scalar T>
void getf2(Int m, Int n, T* a, Int lda, Int* ipiv, Int& info) {
  using Ops = Getf2Ops<T>;
  const MatrixView<T> A{a, lda};
  const VectorView<Int> piv{ipiv};
  info = 0;
  const double sfmin = qel_lapack_dlamch('S');
  const Int k = std::min(m, n);
  for (Int j = 1; j <= k; ++j) {
    // Column j of L and U from the finished columns on its left.
    if (j >= 2) Ops::gemv(Op::NoTrans, m - j + 1, j - 1, A.at(j, 1), lda, A.at(1, j), 1, A.at(j, j), 1);
    const Int jp = j - 1 + Ops::pivot(m - j + 1, A.at(j, j));
    piv(j) = jp;
    if (Ops::zero(A(jp, j))) {
      if (info == 0) info = j;
    } else {
      if (jp != j) Ops::swap(n, A.at(j, 1), lda, A.at(jp, 1), lda);
      if (j < m) Ops::divide(m - j, A(j, j), A.at(j + 1, j), sfmin);
    }
    // Row j of U right of the diagonal (a transpose, never conjugated).
    if (j >= 2) Ops::gemv(Op::Trans, j - 1, n - j, A.at(1, j + 1), lda, A.at(j, 1), lda, A.at(j, j + 1), lda);
  }
}

template void getf2<double>(Int, Int, double*, Int, Int*, Int&);
template void getf2<zcomplex>(Int, Int, zcomplex*, Int, Int*, Int&);

template <Scalar T>
Int getf2_leaf(Int m, Int n, T* a, Int lda, Int* ipiv, Int& info, Int thread, Int offset) {
  getf2<T>(m, n, a, lda, ipiv, info);
  const auto hook =
      qel_serv_progress(static_cast<std::int32_t>(thread), static_cast<std::int32_t>(n + offset),
                        is_complex<T> ? "ZGETRF" : "DGETRF");
  if constexpr (is_complex<T>) {
    return hook != 0 ? 1 : 0;
  } else {
    return (hook & 1) != 0 ? 1 : 0;
  }
}

template Int getf2_leaf<double>(Int, Int, double*, Int, Int*, Int&, Int, Int);
template Int getf2_leaf<zcomplex>(Int, Int, zcomplex*, Int, Int*, Int&, Int, Int);

void qel_lapack_dlaswp(Int n, double* a, Int lda, Int k1, Int k2, const Int* ipiv, Int incx) {
  if (incx == 0 || n <= 0 || k2 < k1) return;
  const VectorView<const Int> piv{ipiv};
  const Int step = incx > 0 ? 1 : -1, first = incx > 0 ? k1 : k2, count = k2 - k1 + 1;
  const Int stride = incx > 0 ? incx : -incx;
  // Pivot index of the interchange of row i.
  const auto pivot_of = [&](Int i) {
    return incx > 0 ? piv(k1 + (i - k1) * incx) : piv(1 + (i - 1) * stride);
  };
  for (Int j = 0; j < n; ++j) {
    double* col = a + j * lda - 1;  // col[i] is row i
    Int i = first;
    // All interchanges of this column in order, four to a step; a row may be swapped with itself.
    Int left = count;
    for (; left >= 4; left -= 4) {
#pragma GCC unroll 4
      for (int u = 0; u < 4; ++u, i += step) {
        const Int ip = pivot_of(i);
        const double t = col[i];
        col[i] = col[ip];
        col[ip] = t;
      }
    }
    for (; left > 0; --left, i += step) {
      const Int ip = pivot_of(i);
      const double t = col[i];
      col[i] = col[ip];
      col[ip] = t;
    }
  }
}

void qel_lapack_zlaswp(Int n, zcomplex* a, Int lda, Int k1, Int k2, const Int* ipiv, Int incx) {
  if (incx == 0 || n <= 0 || k2 < k1) return;
  const MatrixView<zcomplex> A{a, lda};
  const VectorView<const Int> piv{ipiv};
  const Int stride = incx > 0 ? incx : -incx;
  constexpr Int group = 16;
  for (Int j0 = 1; j0 <= n; j0 += group) {
    const Int w = std::min(group, n - j0 + 1);
    for (Int t = 0; t <= k2 - k1; ++t) {
      const Int i = incx > 0 ? k1 + t : k2 - t;
      const Int ip = incx > 0 ? piv(k1 + t * incx) : piv(1 + (i - 1) * stride);
      if (ip != i) qel_blas_xzswap(w, A.at(i, j0), lda, A.at(ip, j0), lda);
    }
  }
}

}  // namespace qel
