// The panel step of the bidiagonal reduction: nb column and nb row reflectors, and the update
// blocks X and Y.
//
// The one-thread body follows each step's matrix-vector products in order. The threaded front
// runs the same steps but computes the two products of each step that span the whole trailing
// panel in a parallel region, cut into column slices: a transposed product gives every slice its
// own rows of the Y column, a plain one gives every slice but the last a partial column in a
// scratch block, which the calling thread adds in slice order after the region.
#include <algorithm>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/reflector.h"
#include "lapack/svd/gebrd.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {

namespace {

void gemv(Op trans, Int m, Int n, double alpha, const double* a, Int lda, const double* x, Int incx,
          double beta, double* y, Int incy) {
  qel_blas_xdgemv(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

/// The views of one panel call.
struct Panel {
  Int m, n;
  MatrixView<double> A, X, Y;
  VectorView<double> D, E, TQ, TP;
};

void upper_step(const Panel& p, Int i) {
  const auto& [m, n, A, X, Y, D, E, TQ, TP] = p;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  gemv(Op::NoTrans, m - i + 1, i - 1, -1.0, A.at(i, 1), lda, Y.at(i, 1), ldy, 1.0, A.at(i, i), 1);
  gemv(Op::NoTrans, m - i + 1, i - 1, -1.0, X.at(i, 1), ldx, A.at(1, i), 1, 1.0, A.at(i, i), 1);
  qel_lapack_dlarfg(m - i + 1, A(i, i), A.at(std::min(i + 1, m), i), 1, TQ(i));
  D(i) = A(i, i);
  if (i >= n) return;
  A(i, i) = 1.0;
  gemv(Op::Trans, m - i + 1, n - i, 1.0, A.at(i, i + 1), lda, A.at(i, i), 1, 0.0, Y.at(i + 1, i), 1);
  gemv(Op::Trans, m - i + 1, i - 1, 1.0, A.at(i, 1), lda, A.at(i, i), 1, 0.0, Y.at(1, i), 1);
  gemv(Op::NoTrans, n - i, i - 1, -1.0, Y.at(i + 1, 1), ldy, Y.at(1, i), 1, 1.0, Y.at(i + 1, i), 1);
  gemv(Op::Trans, m - i + 1, i - 1, 1.0, X.at(i, 1), ldx, A.at(i, i), 1, 0.0, Y.at(1, i), 1);
  gemv(Op::Trans, i - 1, n - i, -1.0, A.at(1, i + 1), lda, Y.at(1, i), 1, 1.0, Y.at(i + 1, i), 1);
  qel_blas_xdscal(n - i, TQ(i), Y.at(i + 1, i), 1);

  gemv(Op::NoTrans, n - i, i, -1.0, Y.at(i + 1, 1), ldy, A.at(i, 1), lda, 1.0, A.at(i, i + 1), lda);
  gemv(Op::Trans, i - 1, n - i, -1.0, A.at(1, i + 1), lda, X.at(i, 1), ldx, 1.0, A.at(i, i + 1), lda);
  qel_lapack_dlarfg(n - i, A(i, i + 1), A.at(i, std::min(i + 2, n)), lda, TP(i));
  E(i) = A(i, i + 1);
  A(i, i + 1) = 1.0;
  gemv(Op::NoTrans, m - i, n - i, 1.0, A.at(i + 1, i + 1), lda, A.at(i, i + 1), lda, 0.0, X.at(i + 1, i), 1);
  gemv(Op::Trans, n - i, i, 1.0, Y.at(i + 1, 1), ldy, A.at(i, i + 1), lda, 0.0, X.at(1, i), 1);
  gemv(Op::NoTrans, m - i, i, -1.0, A.at(i + 1, 1), lda, X.at(1, i), 1, 1.0, X.at(i + 1, i), 1);
  gemv(Op::NoTrans, i - 1, n - i, 1.0, A.at(1, i + 1), lda, A.at(i, i + 1), lda, 0.0, X.at(1, i), 1);
  gemv(Op::NoTrans, m - i, i - 1, -1.0, X.at(i + 1, 1), ldx, X.at(1, i), 1, 1.0, X.at(i + 1, i), 1);
  qel_blas_xdscal(m - i, TP(i), X.at(i + 1, i), 1);
}

void lower_step(const Panel& p, Int i) {
  const auto& [m, n, A, X, Y, D, E, TQ, TP] = p;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  gemv(Op::NoTrans, n - i + 1, i - 1, -1.0, Y.at(i, 1), ldy, A.at(i, 1), lda, 1.0, A.at(i, i), lda);
  gemv(Op::Trans, i - 1, n - i + 1, -1.0, A.at(1, i), lda, X.at(i, 1), ldx, 1.0, A.at(i, i), lda);
  qel_lapack_dlarfg(n - i + 1, A(i, i), A.at(i, std::min(i + 1, n)), lda, TP(i));
  D(i) = A(i, i);
  if (i >= m) return;
  A(i, i) = 1.0;
  gemv(Op::NoTrans, m - i, n - i + 1, 1.0, A.at(i + 1, i), lda, A.at(i, i), lda, 0.0, X.at(i + 1, i), 1);
  gemv(Op::Trans, n - i + 1, i - 1, 1.0, Y.at(i, 1), ldy, A.at(i, i), lda, 0.0, X.at(1, i), 1);
  gemv(Op::NoTrans, m - i, i - 1, -1.0, A.at(i + 1, 1), lda, X.at(1, i), 1, 1.0, X.at(i + 1, i), 1);
  gemv(Op::NoTrans, i - 1, n - i + 1, 1.0, A.at(1, i), lda, A.at(i, i), lda, 0.0, X.at(1, i), 1);
  gemv(Op::NoTrans, m - i, i - 1, -1.0, X.at(i + 1, 1), ldx, X.at(1, i), 1, 1.0, X.at(i + 1, i), 1);
  qel_blas_xdscal(m - i, TP(i), X.at(i + 1, i), 1);

  gemv(Op::NoTrans, m - i, i - 1, -1.0, A.at(i + 1, 1), lda, Y.at(i, 1), ldy, 1.0, A.at(i + 1, i), 1);
  gemv(Op::NoTrans, m - i, i, -1.0, X.at(i + 1, 1), ldx, A.at(1, i), 1, 1.0, A.at(i + 1, i), 1);
  qel_lapack_dlarfg(m - i, A(i + 1, i), A.at(std::min(i + 2, m), i), 1, TQ(i));
  E(i) = A(i + 1, i);
  A(i + 1, i) = 1.0;
  gemv(Op::Trans, m - i, n - i, 1.0, A.at(i + 1, i + 1), lda, A.at(i + 1, i), 1, 0.0, Y.at(i + 1, i), 1);
  gemv(Op::Trans, m - i, i - 1, 1.0, A.at(i + 1, 1), lda, A.at(i + 1, i), 1, 0.0, Y.at(1, i), 1);
  gemv(Op::NoTrans, n - i, i - 1, -1.0, Y.at(i + 1, 1), ldy, Y.at(1, i), 1, 1.0, Y.at(i + 1, i), 1);
  gemv(Op::Trans, m - i, i, 1.0, X.at(i + 1, 1), ldx, A.at(i + 1, i), 1, 0.0, Y.at(1, i), 1);
  gemv(Op::Trans, i, n - i, -1.0, A.at(1, i + 1), lda, Y.at(1, i), 1, 1.0, Y.at(i + 1, i), 1);
  qel_blas_xdscal(n - i, TQ(i), Y.at(i + 1, i), 1);
}

/// One column-sliced product and the two small products that run beside it. Slice t covers
/// columns j0 + t*blk ... of the nc columns; the last slice takes the rest.
struct Slices {
  Int nthr, j0, nc;
  Int blk() const { return nc / nthr; }
  Int first(Int t) const { return j0 + t * blk(); }
  Int width(Int t) const { return t < nthr - 1 ? blk() : nc - (nthr - 1) * blk(); }
};

/// Runs slice(t) for every slice and small(0), small(1) in one region; a team smaller than
/// nthr still covers every slice and both small products.
template <class Slice, class Small>
void region(Int nthr, const Slice& slice, const Small& small) {
#pragma omp parallel num_threads(static_cast <int>(nthr))
  {
#pragma omp for schedule(static) nowait
    for (Int t = 0; t < nthr; ++t) slice(t);
#pragma omp for schedule(static) nowait
    for (int k = 0; k < 2; ++k) small(k);
  }
}

/// X(i+1:m, i) += the partial columns of the slices before the last, in slice order.
void add_partials(const Panel& p, Int i, Int nthr, Int blk, const double* buf) {
  if (blk <= 0) return;
  for (Int t = 0; t < nthr - 1; ++t) qel_blas_xdaxpy(p.m - i, 1.0, buf + t * p.m + i, 1, p.X.at(i + 1, i), 1);
}

void upper_step_omp(const Panel& p, Int i, Int nthr, double* buf) {
  // Named one by one: the parallel regions' lambdas cannot capture structured bindings.
  const Int m = p.m, n = p.n;
  const MatrixView<double>&A = p.A, &X = p.X, &Y = p.Y;
  const VectorView<double>&D = p.D, &E = p.E, &TQ = p.TQ, &TP = p.TP;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  gemv(Op::NoTrans, m - i + 1, i - 1, -1.0, A.at(i, 1), lda, Y.at(i, 1), ldy, 1.0, A.at(i, i), 1);
  gemv(Op::NoTrans, m - i + 1, i - 1, -1.0, X.at(i, 1), ldx, A.at(1, i), 1, 1.0, A.at(i, i), 1);
  double alpha = A(i, i);
  qel_lapack_dlarfg(m - i + 1, alpha, A.at(std::min(i + 1, m), i), 1, TQ(i));
  D(i) = alpha;
  if (i >= n) return;
  A(i, i) = 1.0;
  const Slices s{nthr, i + 1, n - i};
  region(
      nthr,
      [&](Int t) {
        gemv(Op::Trans, m - i + 1, s.width(t), 1.0, A.at(i, s.first(t)), lda, A.at(i, i), 1, 0.0,
             Y.at(s.first(t), i), 1);
      },
      [&](int k) {
        if (k == 0) {
          gemv(Op::Trans, m - i + 1, i - 1, 1.0, A.at(i, 1), lda, A.at(i, i), 1, 0.0, buf, 1);
        } else {
          gemv(Op::Trans, m - i + 1, i - 1, 1.0, X.at(i, 1), ldx, A.at(i, i), 1, 0.0, Y.at(1, i), 1);
        }
      });
  gemv(Op::NoTrans, n - i, i - 1, -1.0, Y.at(i + 1, 1), ldy, buf, 1, 1.0, Y.at(i + 1, i), 1);
  gemv(Op::Trans, i - 1, n - i, -1.0, A.at(1, i + 1), lda, Y.at(1, i), 1, 1.0, Y.at(i + 1, i), 1);
  qel_blas_xdscal(n - i, TQ(i), Y.at(i + 1, i), 1);

  gemv(Op::NoTrans, n - i, i, -1.0, Y.at(i + 1, 1), ldy, A.at(i, 1), lda, 1.0, A.at(i, i + 1), lda);
  gemv(Op::Trans, i - 1, n - i, -1.0, A.at(1, i + 1), lda, X.at(i, 1), ldx, 1.0, A.at(i, i + 1), lda);
  alpha = A(i, i + 1);
  qel_lapack_dlarfg(n - i, alpha, A.at(i, std::min(i + 2, n)), lda, TP(i));
  E(i) = alpha;
  A(i, i + 1) = 1.0;
  region(
      nthr,
      [&](Int t) {
        double* target = t < nthr - 1 ? buf + t * m + i : X.at(i + 1, i);
        gemv(Op::NoTrans, m - i, s.width(t), 1.0, A.at(i + 1, s.first(t)), lda, A.at(i, s.first(t)), lda, 0.0,
             target, 1);
      },
      [&](int k) {
        if (k == 0) {
          gemv(Op::Trans, n - i, i, 1.0, Y.at(i + 1, 1), ldy, A.at(i, i + 1), lda, 0.0, buf, 1);
        } else {
          gemv(Op::NoTrans, i - 1, n - i, 1.0, A.at(1, i + 1), lda, A.at(i, i + 1), lda, 0.0, X.at(1, i), 1);
        }
      });
  add_partials(p, i, nthr, s.blk(), buf);
  gemv(Op::NoTrans, m - i, i, -1.0, A.at(i + 1, 1), lda, buf, 1, 1.0, X.at(i + 1, i), 1);
  gemv(Op::NoTrans, m - i, i - 1, -1.0, X.at(i + 1, 1), ldx, X.at(1, i), 1, 1.0, X.at(i + 1, i), 1);
  qel_blas_xdscal(m - i, TP(i), X.at(i + 1, i), 1);
}

void lower_step_omp(const Panel& p, Int i, Int nthr, double* buf) {
  // Named one by one: the parallel regions' lambdas cannot capture structured bindings.
  const Int m = p.m, n = p.n;
  const MatrixView<double>&A = p.A, &X = p.X, &Y = p.Y;
  const VectorView<double>&D = p.D, &E = p.E, &TQ = p.TQ, &TP = p.TP;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  gemv(Op::NoTrans, n - i + 1, i - 1, -1.0, Y.at(i, 1), ldy, A.at(i, 1), lda, 1.0, A.at(i, i), lda);
  gemv(Op::Trans, i - 1, n - i + 1, -1.0, A.at(1, i), lda, X.at(i, 1), ldx, 1.0, A.at(i, i), lda);
  double alpha = A(i, i);
  qel_lapack_dlarfg(n - i + 1, alpha, A.at(i, std::min(i + 1, n)), lda, TP(i));
  D(i) = alpha;
  if (i >= m) return;
  A(i, i) = 1.0;
  const Slices sx{nthr, i, n - i + 1};
  region(
      nthr,
      [&](Int t) {
        double* target = t < nthr - 1 ? buf + t * m + i : X.at(i + 1, i);
        gemv(Op::NoTrans, m - i, sx.width(t), 1.0, A.at(i + 1, sx.first(t)), lda, A.at(i, sx.first(t)), lda,
             0.0, target, 1);
      },
      [&](int k) {
        if (k == 0) {
          gemv(Op::Trans, n - i + 1, i - 1, 1.0, Y.at(i, 1), ldy, A.at(i, i), lda, 0.0, buf, 1);
        } else {
          gemv(Op::NoTrans, i - 1, n - i + 1, 1.0, A.at(1, i), lda, A.at(i, i), lda, 0.0, X.at(1, i), 1);
        }
      });
  add_partials(p, i, nthr, sx.blk(), buf);
  gemv(Op::NoTrans, m - i, i - 1, -1.0, A.at(i + 1, 1), lda, buf, 1, 1.0, X.at(i + 1, i), 1);
  gemv(Op::NoTrans, m - i, i - 1, -1.0, X.at(i + 1, 1), ldx, X.at(1, i), 1, 1.0, X.at(i + 1, i), 1);
  qel_blas_xdscal(m - i, TP(i), X.at(i + 1, i), 1);

  gemv(Op::NoTrans, m - i, i - 1, -1.0, A.at(i + 1, 1), lda, Y.at(i, 1), ldy, 1.0, A.at(i + 1, i), 1);
  gemv(Op::NoTrans, m - i, i, -1.0, X.at(i + 1, 1), ldx, A.at(1, i), 1, 1.0, A.at(i + 1, i), 1);
  alpha = A(i + 1, i);
  qel_lapack_dlarfg(m - i, alpha, A.at(std::min(i + 2, m), i), 1, TQ(i));
  E(i) = alpha;
  A(i + 1, i) = 1.0;
  const Slices sy{nthr, i + 1, n - i};
  region(
      nthr,
      [&](Int t) {
        gemv(Op::Trans, m - i, sy.width(t), 1.0, A.at(i + 1, sy.first(t)), lda, A.at(i + 1, i), 1, 0.0,
             Y.at(sy.first(t), i), 1);
      },
      [&](int k) {
        if (k == 0) {
          gemv(Op::Trans, m - i, i - 1, 1.0, A.at(i + 1, 1), lda, A.at(i + 1, i), 1, 0.0, buf, 1);
        } else {
          gemv(Op::Trans, m - i, i, 1.0, X.at(i + 1, 1), ldx, A.at(i + 1, i), 1, 0.0, Y.at(1, i), 1);
        }
      });
  gemv(Op::NoTrans, n - i, i - 1, -1.0, Y.at(i + 1, 1), ldy, buf, 1, 1.0, Y.at(i + 1, i), 1);
  gemv(Op::Trans, i, n - i, -1.0, A.at(1, i + 1), lda, Y.at(1, i), 1, 1.0, Y.at(i + 1, i), 1);
  qel_blas_xdscal(n - i, TQ(i), Y.at(i + 1, i), 1);
}

}  // namespace

void qel_lapack_dlabrd_seq(Int m, Int n, Int nb, double* a, Int lda, double* d, double* e, double* tauq,
                           double* taup, double* x, Int ldx, double* y, Int ldy) {
  if (m < 1 || n < 1) return;
  const Panel p{m, n, {a, lda}, {x, ldx}, {y, ldy}, {d}, {e}, {tauq}, {taup}};
  for (Int i = 1; i <= nb; ++i) {
    if (m >= n) {
      upper_step(p, i);
    } else {
      lower_step(p, i);
    }
  }
}

void qel_lapack_dlabrd(Int m, Int n, Int nb, double* a, Int lda, double* d, double* e, double* tauq,
                       double* taup, double* x, Int ldx, double* y, Int ldy) {
  if (m < 1 || n < 1) return;
  const Int nthr = std::max<Int>(1, qel_serv_get_max_threads());
  const Int nx = qel_lapack_ilaenv(3, "DLABRD", " ", m, n, nthr, -1);
  if (n < nx || nthr < 2) {
    qel_lapack_dlabrd_seq(m, n, nb, a, lda, d, e, tauq, taup, x, ldx, y, ldy);
    return;
  }
  auto* buf = static_cast<double*>(qel_serv_mm_alloc(static_cast<std::uint64_t>((nthr - 1) * m) * 8, 128));
  if (buf == nullptr) {
    qel_lapack_dlabrd_seq(m, n, nb, a, lda, d, e, tauq, taup, x, ldx, y, ldy);
    return;
  }
  const Panel p{m, n, {a, lda}, {x, ldx}, {y, ldy}, {d}, {e}, {tauq}, {taup}};
  for (Int i = 1; i <= nb; ++i) {
    if (m >= n) {
      upper_step_omp(p, i, nthr, buf);
    } else {
      lower_step_omp(p, i, nthr, buf);
    }
  }
  qel_serv_mm_free(buf);
}

}  // namespace qel
