// The complex panel steps that build each conjugated row in a vector w of their own instead of
// conjugating it in place with stride lda: the one-thread body and the threaded path of CPU types
// 1 to 3.
//
// The threaded path also moves into its two regions per step the work that follows each long
// product (the partial sums, the products with the earlier columns, the scaling and the row or
// column update after it), split by rows or by columns. Each region runs the slice products,
// write-backs and small products, meets at a barrier, and then runs the per-share work; both
// phases loop over all nthr slices and shares, so a smaller team still covers each exactly once.
#include <algorithm>

#include "lapack/orthogonal/reflector.h"
#include "lapack/svd/labrd_panel.h"

namespace qel::brd {

namespace {

constexpr zcomplex kOne{1.0, 0.0}, kZero{0.0, 0.0};
constexpr zcomplex kMinusOne = minus_one<zcomplex>;
constexpr Op C = Op::ConjTrans, N = Op::NoTrans;

/// y(1:n) := conj(x(1:n)), x at stride incx.
void conj_copy(Int n, const zcomplex* x, Int incx, zcomplex* y) {
  for (Int j = 0; j < n; ++j) y[j] = conj(x[j * incx]);
}
/// x(1:n) at stride incx := conj(y(1:n)).
void conj_store(Int n, const zcomplex* y, zcomplex* x, Int incx) {
  for (Int j = 0; j < n; ++j) x[j * incx] = conj(y[j]);
}

/// The Y column of an upper step, as the in-place body computes it.
void upper_y_column(const Panel<zcomplex>& p, Int i) {
  const auto& [m, n, A, X, Y, D, E, TQ, TP] = p;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  gemv(C, m - i + 1, n - i, kOne, A.at(i, i + 1), lda, A.at(i, i), 1, kZero, Y.at(i + 1, i), 1);
  gemv(C, m - i + 1, i - 1, kOne, A.at(i, 1), lda, A.at(i, i), 1, kZero, Y.at(1, i), 1);
  gemv(N, n - i, i - 1, kMinusOne, Y.at(i + 1, 1), ldy, Y.at(1, i), 1, kOne, Y.at(i + 1, i), 1);
  gemv(C, m - i + 1, i - 1, kOne, X.at(i, 1), ldx, A.at(i, i), 1, kZero, Y.at(1, i), 1);
  gemv(C, i - 1, n - i, kMinusOne, A.at(1, i + 1), lda, Y.at(1, i), 1, kOne, Y.at(i + 1, i), 1);
  scal(n - i, TQ(i), Y.at(i + 1, i), 1);
}

/// The Y column of a lower step.
void lower_y_column(const Panel<zcomplex>& p, Int i) {
  const auto& [m, n, A, X, Y, D, E, TQ, TP] = p;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  gemv(C, m - i, n - i, kOne, A.at(i + 1, i + 1), lda, A.at(i + 1, i), 1, kZero, Y.at(i + 1, i), 1);
  gemv(C, m - i, i - 1, kOne, A.at(i + 1, 1), lda, A.at(i + 1, i), 1, kZero, Y.at(1, i), 1);
  gemv(N, n - i, i - 1, kMinusOne, Y.at(i + 1, 1), ldy, Y.at(1, i), 1, kOne, Y.at(i + 1, i), 1);
  gemv(C, m - i, i, kOne, X.at(i + 1, 1), ldx, A.at(i + 1, i), 1, kZero, Y.at(1, i), 1);
  gemv(C, i, n - i, kMinusOne, A.at(1, i + 1), lda, Y.at(1, i), 1, kOne, Y.at(i + 1, i), 1);
  scal(n - i, TQ(i), Y.at(i + 1, i), 1);
}

/// The column update of step i (upper: rows i..m of column i; lower: rows i+1..m) with
/// conj(Y(i, 1:i-1)) in w's head.
void column_update(const Panel<zcomplex>& p, Int i, Int r0, zcomplex* w) {
  const auto& [m, n, A, X, Y, D, E, TQ, TP] = p;
  conj_copy(i - 1, Y.at(i, 1), Y.ld, w);
  gemv(N, m - r0 + 1, i - 1, kMinusOne, A.at(r0, 1), A.ld, w, 1, kOne, A.at(r0, i), 1);
  gemv(N, m - r0 + 1, r0 == i ? i - 1 : i, kMinusOne, X.at(r0, 1), X.ld, A.at(1, i), 1, kOne, A.at(r0, i), 1);
}

void upper_step(const Panel<zcomplex>& p, Int i, zcomplex* w) {
  const auto& [m, n, A, X, Y, D, E, TQ, TP] = p;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  column_update(p, i, i, w);
  zcomplex alpha = A(i, i);
  qel_lapack_zlarfg(m - i + 1, alpha, A.at(std::min(i + 1, m), i), 1, TQ(i));
  D(i) = alpha.re;
  if (i >= n) return;
  A(i, i) = kOne;
  upper_y_column(p, i);
  conj_copy(n, A.at(i, 1), lda, w);
  gemv(N, n - i, i, kMinusOne, Y.at(i + 1, 1), ldy, w, 1, kOne, w + i, 1);
  conj_copy(i - 1, X.at(i, 1), ldx, w);
  gemv(C, i - 1, n - i, kMinusOne, A.at(1, i + 1), lda, w, 1, kOne, w + i, 1);
  alpha = w[i];
  qel_lapack_zlarfg(n - i, alpha, w + std::min(i + 1, n - 1), 1, TP(i));
  E(i) = alpha.re;
  w[i] = kOne;
  const zcomplex* const u = w + i;  // the row vector, from column i+1
  gemv(N, m - i, n - i, kOne, A.at(i + 1, i + 1), lda, u, 1, kZero, X.at(i + 1, i), 1);
  gemv(C, n - i, i, kOne, Y.at(i + 1, 1), ldy, u, 1, kZero, X.at(1, i), 1);
  gemv(N, m - i, i, kMinusOne, A.at(i + 1, 1), lda, X.at(1, i), 1, kOne, X.at(i + 1, i), 1);
  gemv(N, i - 1, n - i, kOne, A.at(1, i + 1), lda, u, 1, kZero, X.at(1, i), 1);
  gemv(N, m - i, i - 1, kMinusOne, X.at(i + 1, 1), ldx, X.at(1, i), 1, kOne, X.at(i + 1, i), 1);
  scal(m - i, TP(i), X.at(i + 1, i), 1);
  conj_store(n - i, u, A.at(i, i + 1), lda);
}

/// The conjugated row of a lower step in w, updated and turned into the reflector's vector.
void lower_row(const Panel<zcomplex>& p, Int i, zcomplex* w) {
  const auto& [m, n, A, X, Y, D, E, TQ, TP] = p;
  conj_copy(n, A.at(i, 1), A.ld, w);
  gemv(N, n - i + 1, i - 1, kMinusOne, Y.at(i, 1), Y.ld, w, 1, kOne, w + (i - 1), 1);
  conj_copy(i - 1, X.at(i, 1), X.ld, w);
  gemv(C, i - 1, n - i + 1, kMinusOne, A.at(1, i), A.ld, w, 1, kOne, w + (i - 1), 1);
  zcomplex alpha = w[i - 1];
  qel_lapack_zlarfg(n - i + 1, alpha, w + std::min(i, n - 1), 1, TP(i));
  D(i) = alpha.re;
}

void lower_step(const Panel<zcomplex>& p, Int i, zcomplex* w) {
  const auto& [m, n, A, X, Y, D, E, TQ, TP] = p;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  lower_row(p, i, w);
  if (i >= m) {
    conj_store(n - i + 1, w + (i - 1), A.at(i, i), lda);
    return;
  }
  w[i - 1] = kOne;
  const zcomplex* const u = w + (i - 1);  // the row vector, from column i
  gemv(N, m - i, n - i + 1, kOne, A.at(i + 1, i), lda, u, 1, kZero, X.at(i + 1, i), 1);
  gemv(C, n - i + 1, i - 1, kOne, Y.at(i, 1), ldy, u, 1, kZero, X.at(1, i), 1);
  gemv(N, m - i, i - 1, kMinusOne, A.at(i + 1, 1), lda, X.at(1, i), 1, kOne, X.at(i + 1, i), 1);
  gemv(N, i - 1, n - i + 1, kOne, A.at(1, i), lda, u, 1, kZero, X.at(1, i), 1);
  gemv(N, m - i, i - 1, kMinusOne, X.at(i + 1, 1), ldx, X.at(1, i), 1, kOne, X.at(i + 1, i), 1);
  scal(m - i, TP(i), X.at(i + 1, i), 1);
  conj_store(n - i + 1, u, A.at(i, i), lda);
  column_update(p, i, i + 1, w);
  zcomplex alpha = A(i + 1, i);
  qel_lapack_zlarfg(m - i, alpha, A.at(std::min(i + 2, m), i), 1, TQ(i));
  E(i) = alpha.re;
  A(i + 1, i) = kOne;
  lower_y_column(p, i);
}

/// X(r0 : r0+cnt-1, i) := the sum of the slice products of an X region: the last slice's product
/// (or zero when it holds no column) plus the partial columns of the slices before it that hold
/// columns, in slice order.
void sum_partials(const Panel<zcomplex>& p, Int i, Int nthr, const Shares& s, const zcomplex* buf, Int r0,
                  Int cnt) {
  zcomplex* const x = p.X.at(r0, i);
  if (s.width(nthr - 1) == 0)
    for (Int r = 0; r < cnt; ++r) x[r] = kZero;
  for (Int t = 0; t < nthr - 1 && s.width(t) > 0; ++t) axpy(cnt, kOne, buf + t * p.m + (r0 - 1), 1, x, 1);
}

void upper_step_omp(const Panel<zcomplex>& p, Int i, Int nthr, zcomplex* buf, zcomplex* w, zcomplex* tmp) {
  // Named one by one: the parallel regions' lambdas cannot capture structured bindings.
  const Int m = p.m, n = p.n;
  const MatrixView<zcomplex>&A = p.A, &X = p.X, &Y = p.Y;
  const VectorView<zcomplex>&TQ = p.TQ, &TP = p.TP;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  column_update(p, i, i, w);
  zcomplex alpha = A(i, i);
  qel_lapack_zlarfg(m - i + 1, alpha, A.at(std::min(i + 1, m), i), 1, TQ(i));
  p.D(i) = alpha.re;
  if (i >= n) return;
  A(i, i) = kOne;
  const Shares cols{nthr, i + 1, n - i}, row{nthr, 1, n}, rows{nthr, i + 1, m - i};
  region_then(
      nthr,
      [&](Int t) {
        const Int f = cols.first(t);
        gemv(C, m - i + 1, cols.width(t), kOne, A.at(i, f), lda, A.at(i, i), 1, kZero, Y.at(f, i), 1);
        conj_copy(row.width(t), A.at(i, row.first(t)), lda, w + (row.first(t) - 1));
      },
      [&](int k) {
        if (k == 0) {
          gemv(C, m - i + 1, i - 1, kOne, A.at(i, 1), lda, A.at(i, i), 1, kZero, buf, 1);
          conj_copy(i - 1, X.at(i, 1), ldx, tmp);
        } else {
          gemv(C, m - i + 1, i - 1, kOne, X.at(i, 1), ldx, A.at(i, i), 1, kZero, Y.at(1, i), 1);
        }
      },
      [&](Int t) {
        const Int f = cols.first(t), c = cols.width(t);
        gemv(N, c, i - 1, kMinusOne, Y.at(f, 1), ldy, buf, 1, kOne, Y.at(f, i), 1);
        gemv(C, i - 1, c, kMinusOne, A.at(1, f), lda, Y.at(1, i), 1, kOne, Y.at(f, i), 1);
        scal(c, TQ(i), Y.at(f, i), 1);
        gemv(N, c, i, kMinusOne, Y.at(f, 1), ldy, w, 1, kOne, w + (f - 1), 1);
        gemv(C, i - 1, c, kMinusOne, A.at(1, f), lda, tmp, 1, kOne, w + (f - 1), 1);
      });
  alpha = w[i];
  qel_lapack_zlarfg(n - i, alpha, w + std::min(i + 1, n - 1), 1, TP(i));
  p.E(i) = alpha.re;
  w[i] = kOne;
  region_then(
      nthr,
      [&](Int t) {
        const Int f = cols.first(t), c = cols.width(t);
        zcomplex* target = t < nthr - 1 ? buf + t * m + i : X.at(i + 1, i);
        gemv(N, m - i, c, kOne, A.at(i + 1, f), lda, w + (f - 1), 1, kZero, target, 1);
        conj_store(c, w + (f - 1), A.at(i, f), lda);
      },
      [&](int k) {
        if (k == 0) {
          gemv(C, n - i, i, kOne, Y.at(i + 1, 1), ldy, w + i, 1, kZero, buf, 1);
        } else {
          gemv(N, i - 1, n - i, kOne, A.at(1, i + 1), lda, w + i, 1, kZero, X.at(1, i), 1);
        }
      },
      [&](Int t) {
        const Int r0 = rows.first(t), c = rows.width(t);
        if (c == 0) return;
        sum_partials(p, i, nthr, cols, buf, r0, c);
        gemv(N, c, i, kMinusOne, A.at(r0, 1), lda, buf, 1, kOne, X.at(r0, i), 1);
        gemv(N, c, i - 1, kMinusOne, X.at(r0, 1), ldx, X.at(1, i), 1, kOne, X.at(r0, i), 1);
        scal(c, TP(i), X.at(r0, i), 1);
      });
}

void lower_step_omp(const Panel<zcomplex>& p, Int i, Int nthr, zcomplex* buf, zcomplex* w, zcomplex* tmp) {
  // Named one by one: the parallel regions' lambdas cannot capture structured bindings.
  const Int m = p.m, n = p.n;
  const MatrixView<zcomplex>&A = p.A, &X = p.X, &Y = p.Y;
  const VectorView<zcomplex>&TQ = p.TQ, &TP = p.TP;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  lower_row(p, i, w);
  if (i >= m) {
    conj_store(n - i + 1, w + (i - 1), A.at(i, i), lda);
    return;
  }
  w[i - 1] = kOne;
  const Shares xcols{nthr, i, n - i + 1}, rows{nthr, i + 1, m - i};
  region_then(
      nthr,
      [&](Int t) {
        const Int f = xcols.first(t), c = xcols.width(t);
        zcomplex* target = t < nthr - 1 ? buf + t * m + i : X.at(i + 1, i);
        gemv(N, m - i, c, kOne, A.at(i + 1, f), lda, w + (f - 1), 1, kZero, target, 1);
        conj_store(c, w + (f - 1), A.at(i, f), lda);
      },
      [&](int k) {
        if (k == 0) {
          gemv(C, n - i + 1, i - 1, kOne, Y.at(i, 1), ldy, w + (i - 1), 1, kZero, buf, 1);
          conj_copy(i - 1, Y.at(i, 1), ldy, tmp);
        } else {
          gemv(N, i - 1, n - i + 1, kOne, A.at(1, i), lda, w + (i - 1), 1, kZero, X.at(1, i), 1);
        }
      },
      [&](Int t) {
        const Int r0 = rows.first(t), c = rows.width(t);
        if (c == 0) return;
        sum_partials(p, i, nthr, xcols, buf, r0, c);
        gemv(N, c, i - 1, kMinusOne, A.at(r0, 1), lda, buf, 1, kOne, X.at(r0, i), 1);
        gemv(N, c, i - 1, kMinusOne, X.at(r0, 1), ldx, X.at(1, i), 1, kOne, X.at(r0, i), 1);
        scal(c, TP(i), X.at(r0, i), 1);
        gemv(N, c, i - 1, kMinusOne, A.at(r0, 1), lda, tmp, 1, kOne, A.at(r0, i), 1);
        gemv(N, c, i, kMinusOne, X.at(r0, 1), ldx, A.at(1, i), 1, kOne, A.at(r0, i), 1);
      });
  zcomplex alpha = A(i + 1, i);
  qel_lapack_zlarfg(m - i, alpha, A.at(std::min(i + 2, m), i), 1, TQ(i));
  p.E(i) = alpha.re;
  A(i + 1, i) = kOne;
  const Shares ycols{nthr, i + 1, n - i};
  region(
      nthr,
      [&](Int t) {
        const Int f = ycols.first(t);
        gemv(C, m - i, ycols.width(t), kOne, A.at(i + 1, f), lda, A.at(i + 1, i), 1, kZero, Y.at(f, i), 1);
      },
      [&](int k) {
        if (k == 0) {
          gemv(C, m - i, i - 1, kOne, A.at(i + 1, 1), lda, A.at(i + 1, i), 1, kZero, buf, 1);
        } else {
          gemv(C, m - i, i, kOne, X.at(i + 1, 1), ldx, A.at(i + 1, i), 1, kZero, Y.at(1, i), 1);
        }
      });
  gemv(N, n - i, i - 1, kMinusOne, Y.at(i + 1, 1), ldy, buf, 1, kOne, Y.at(i + 1, i), 1);
  gemv(C, i, n - i, kMinusOne, A.at(1, i + 1), lda, Y.at(1, i), 1, kOne, Y.at(i + 1, i), 1);
  scal(n - i, TQ(i), Y.at(i + 1, i), 1);
}

}  // namespace

void zlabrd_copy_seq(const Panel<zcomplex>& p, Int nb, zcomplex* w) {
  for (Int i = 1; i <= nb; ++i) {
    if (p.m >= p.n) {
      upper_step(p, i, w);
    } else {
      lower_step(p, i, w);
    }
  }
}

void zlabrd_copy_omp(const Panel<zcomplex>& p, Int nb, Int nthr, zcomplex* buf, zcomplex* w, zcomplex* tmp) {
  for (Int i = 1; i <= nb; ++i) {
    if (p.m >= p.n) {
      upper_step_omp(p, i, nthr, buf, w, tmp);
    } else {
      lower_step_omp(p, i, nthr, buf, w, tmp);
    }
  }
}

}  // namespace qel::brd
