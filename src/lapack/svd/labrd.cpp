// The panel step of the bidiagonal reduction: nb column and nb row reflectors, and the update
// blocks X and Y, for real and complex data.
//
// The one-thread body follows each step's matrix-vector products in order; a complex row is
// conjugated in place around the products that read it (a no-op for real data). The threaded
// front runs the same steps but computes the two products of each step that span the whole
// trailing panel in a parallel region, cut into column slices: a transposed product gives every
// slice its own rows of the Y column, a plain one gives every slice but the last a partial column
// in a scratch block, which the calling thread adds in slice order after the region. On CPU
// types 1 to 3 the complex front takes the path that builds the conjugated row in a vector of its
// own (zlabrd_copy.cpp).
#include <algorithm>

#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/reflector.h"
#include "lapack/svd/gebrd.h"
#include "lapack/svd/labrd_panel.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {

namespace {

using brd::Panel;
using brd::Slices;

template <Scalar T>
void upper_step(const Panel<T>& p, Int i) {
  const auto& [m, n, A, X, Y, D, E, TQ, TP] = p;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  constexpr Op C = orth::op_c<T>;
  const T one{1.0}, zero{}, mone = brd::minus_one<T>;
  brd::lacgv(i - 1, Y.at(i, 1), ldy);
  brd::gemv(Op::NoTrans, m - i + 1, i - 1, mone, A.at(i, 1), lda, Y.at(i, 1), ldy, one, A.at(i, i), 1);
  brd::lacgv(i - 1, Y.at(i, 1), ldy);
  brd::gemv(Op::NoTrans, m - i + 1, i - 1, mone, X.at(i, 1), ldx, A.at(1, i), 1, one, A.at(i, i), 1);
  T alpha = A(i, i);
  larfg(m - i + 1, alpha, A.at(std::min(i + 1, m), i), 1, TQ(i));
  D(i) = real(alpha);
  // The real body leaves beta in place; the complex one keeps the entry it was given.
  if constexpr (!is_complex<T>) A(i, i) = alpha;
  if (i >= n) return;
  A(i, i) = one;
  brd::gemv(C, m - i + 1, n - i, one, A.at(i, i + 1), lda, A.at(i, i), 1, zero, Y.at(i + 1, i), 1);
  brd::gemv(C, m - i + 1, i - 1, one, A.at(i, 1), lda, A.at(i, i), 1, zero, Y.at(1, i), 1);
  brd::gemv(Op::NoTrans, n - i, i - 1, mone, Y.at(i + 1, 1), ldy, Y.at(1, i), 1, one, Y.at(i + 1, i), 1);
  brd::gemv(C, m - i + 1, i - 1, one, X.at(i, 1), ldx, A.at(i, i), 1, zero, Y.at(1, i), 1);
  brd::gemv(C, i - 1, n - i, mone, A.at(1, i + 1), lda, Y.at(1, i), 1, one, Y.at(i + 1, i), 1);
  brd::scal(n - i, TQ(i), Y.at(i + 1, i), 1);

  brd::lacgv(n - i, A.at(i, i + 1), lda);
  brd::lacgv(i, A.at(i, 1), lda);
  brd::gemv(Op::NoTrans, n - i, i, mone, Y.at(i + 1, 1), ldy, A.at(i, 1), lda, one, A.at(i, i + 1), lda);
  brd::lacgv(i, A.at(i, 1), lda);
  brd::lacgv(i - 1, X.at(i, 1), ldx);
  brd::gemv(C, i - 1, n - i, mone, A.at(1, i + 1), lda, X.at(i, 1), ldx, one, A.at(i, i + 1), lda);
  brd::lacgv(i - 1, X.at(i, 1), ldx);
  alpha = A(i, i + 1);
  larfg(n - i, alpha, A.at(i, std::min(i + 2, n)), lda, TP(i));
  E(i) = real(alpha);
  A(i, i + 1) = one;
  brd::gemv(Op::NoTrans, m - i, n - i, one, A.at(i + 1, i + 1), lda, A.at(i, i + 1), lda, zero,
            X.at(i + 1, i), 1);
  brd::gemv(C, n - i, i, one, Y.at(i + 1, 1), ldy, A.at(i, i + 1), lda, zero, X.at(1, i), 1);
  brd::gemv(Op::NoTrans, m - i, i, mone, A.at(i + 1, 1), lda, X.at(1, i), 1, one, X.at(i + 1, i), 1);
  brd::gemv(Op::NoTrans, i - 1, n - i, one, A.at(1, i + 1), lda, A.at(i, i + 1), lda, zero, X.at(1, i), 1);
  brd::gemv(Op::NoTrans, m - i, i - 1, mone, X.at(i + 1, 1), ldx, X.at(1, i), 1, one, X.at(i + 1, i), 1);
  brd::scal(m - i, TP(i), X.at(i + 1, i), 1);
  brd::lacgv(n - i, A.at(i, i + 1), lda);
}

/// The row update and reflector of a lower step: A(i, i:n) conjugated in place (the complex body
/// leaves it so until its X column is done). The real one-thread body leaves beta in A(i, i)
/// (store_beta); the threaded body and the complex ones keep the entry the reflector came from.
template <Scalar T>
void lower_row(const Panel<T>& p, Int i, bool store_beta) {
  const auto& [m, n, A, X, Y, D, E, TQ, TP] = p;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  const T one{1.0}, mone = brd::minus_one<T>;
  brd::lacgv(n - i + 1, A.at(i, i), lda);
  brd::lacgv(i - 1, A.at(i, 1), lda);
  brd::gemv(Op::NoTrans, n - i + 1, i - 1, mone, Y.at(i, 1), ldy, A.at(i, 1), lda, one, A.at(i, i), lda);
  brd::lacgv(i - 1, A.at(i, 1), lda);
  brd::lacgv(i - 1, X.at(i, 1), ldx);
  brd::gemv(orth::op_c<T>, i - 1, n - i + 1, mone, A.at(1, i), lda, X.at(i, 1), ldx, one, A.at(i, i), lda);
  brd::lacgv(i - 1, X.at(i, 1), ldx);
  T alpha = A(i, i);
  larfg(n - i + 1, alpha, A.at(i, std::min(i + 1, n)), lda, TP(i));
  D(i) = real(alpha);
  if constexpr (!is_complex<T>) {
    if (store_beta) A(i, i) = alpha;
  }
}

/// The column update and reflector of a lower step.
template <Scalar T>
void lower_column(const Panel<T>& p, Int i) {
  const auto& [m, n, A, X, Y, D, E, TQ, TP] = p;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  const T one{1.0}, mone = brd::minus_one<T>;
  brd::lacgv(i - 1, Y.at(i, 1), ldy);
  brd::gemv(Op::NoTrans, m - i, i - 1, mone, A.at(i + 1, 1), lda, Y.at(i, 1), ldy, one, A.at(i + 1, i), 1);
  brd::lacgv(i - 1, Y.at(i, 1), ldy);
  brd::gemv(Op::NoTrans, m - i, i, mone, X.at(i + 1, 1), ldx, A.at(1, i), 1, one, A.at(i + 1, i), 1);
  T alpha = A(i + 1, i);
  larfg(m - i, alpha, A.at(std::min(i + 2, m), i), 1, TQ(i));
  E(i) = real(alpha);
  A(i + 1, i) = one;
}

template <Scalar T>
void lower_step(const Panel<T>& p, Int i) {
  const auto& [m, n, A, X, Y, D, E, TQ, TP] = p;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  constexpr Op C = orth::op_c<T>;
  const T one{1.0}, zero{}, mone = brd::minus_one<T>;
  lower_row(p, i, true);
  if (i >= m) {
    brd::lacgv(n - i + 1, A.at(i, i), lda);
    return;
  }
  A(i, i) = one;
  brd::gemv(Op::NoTrans, m - i, n - i + 1, one, A.at(i + 1, i), lda, A.at(i, i), lda, zero, X.at(i + 1, i),
            1);
  brd::gemv(C, n - i + 1, i - 1, one, Y.at(i, 1), ldy, A.at(i, i), lda, zero, X.at(1, i), 1);
  brd::gemv(Op::NoTrans, m - i, i - 1, mone, A.at(i + 1, 1), lda, X.at(1, i), 1, one, X.at(i + 1, i), 1);
  brd::gemv(Op::NoTrans, i - 1, n - i + 1, one, A.at(1, i), lda, A.at(i, i), lda, zero, X.at(1, i), 1);
  brd::gemv(Op::NoTrans, m - i, i - 1, mone, X.at(i + 1, 1), ldx, X.at(1, i), 1, one, X.at(i + 1, i), 1);
  brd::scal(m - i, TP(i), X.at(i + 1, i), 1);
  brd::lacgv(n - i + 1, A.at(i, i), lda);

  lower_column(p, i);
  brd::gemv(C, m - i, n - i, one, A.at(i + 1, i + 1), lda, A.at(i + 1, i), 1, zero, Y.at(i + 1, i), 1);
  brd::gemv(C, m - i, i - 1, one, A.at(i + 1, 1), lda, A.at(i + 1, i), 1, zero, Y.at(1, i), 1);
  brd::gemv(Op::NoTrans, n - i, i - 1, mone, Y.at(i + 1, 1), ldy, Y.at(1, i), 1, one, Y.at(i + 1, i), 1);
  brd::gemv(C, m - i, i, one, X.at(i + 1, 1), ldx, A.at(i + 1, i), 1, zero, Y.at(1, i), 1);
  brd::gemv(C, i, n - i, mone, A.at(1, i + 1), lda, Y.at(1, i), 1, one, Y.at(i + 1, i), 1);
  brd::scal(n - i, TQ(i), Y.at(i + 1, i), 1);
}

/// X(i+1:m, i) += the partial columns of the slices before the last, in slice order.
template <Scalar T>
void add_partials(const Panel<T>& p, Int i, Int nthr, Int blk, const T* buf) {
  if (blk <= 0) return;
  for (Int t = 0; t < nthr - 1; ++t) brd::axpy(p.m - i, T{1.0}, buf + t * p.m + i, 1, p.X.at(i + 1, i), 1);
}

template <Scalar T>
void upper_step_omp(const Panel<T>& p, Int i, Int nthr, T* buf) {
  // Named one by one: the parallel regions' lambdas cannot capture structured bindings.
  const Int m = p.m, n = p.n;
  const MatrixView<T>&A = p.A, &X = p.X, &Y = p.Y;
  const VectorView<double>&D = p.D, &E = p.E;
  const VectorView<T>&TQ = p.TQ, &TP = p.TP;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  constexpr Op C = orth::op_c<T>;
  const T one{1.0}, zero{}, mone = brd::minus_one<T>;
  brd::lacgv(i - 1, Y.at(i, 1), ldy);
  brd::gemv(Op::NoTrans, m - i + 1, i - 1, mone, A.at(i, 1), lda, Y.at(i, 1), ldy, one, A.at(i, i), 1);
  brd::lacgv(i - 1, Y.at(i, 1), ldy);
  brd::gemv(Op::NoTrans, m - i + 1, i - 1, mone, X.at(i, 1), ldx, A.at(1, i), 1, one, A.at(i, i), 1);
  T alpha = A(i, i);
  larfg(m - i + 1, alpha, A.at(std::min(i + 1, m), i), 1, TQ(i));
  D(i) = real(alpha);
  if (i >= n) return;
  A(i, i) = one;
  const Slices s{nthr, i + 1, n - i};
  brd::region(
      nthr,
      [&](Int t) {
        brd::gemv(C, m - i + 1, s.width(t), one, A.at(i, s.first(t)), lda, A.at(i, i), 1, zero,
                  Y.at(s.first(t), i), 1);
      },
      [&](int k) {
        if (k == 0) {
          brd::gemv(C, m - i + 1, i - 1, one, A.at(i, 1), lda, A.at(i, i), 1, zero, buf, 1);
        } else {
          brd::gemv(C, m - i + 1, i - 1, one, X.at(i, 1), ldx, A.at(i, i), 1, zero, Y.at(1, i), 1);
        }
      });
  brd::gemv(Op::NoTrans, n - i, i - 1, mone, Y.at(i + 1, 1), ldy, buf, 1, one, Y.at(i + 1, i), 1);
  brd::gemv(C, i - 1, n - i, mone, A.at(1, i + 1), lda, Y.at(1, i), 1, one, Y.at(i + 1, i), 1);
  brd::scal(n - i, TQ(i), Y.at(i + 1, i), 1);

  brd::lacgv(n - i, A.at(i, i + 1), lda);
  brd::lacgv(i, A.at(i, 1), lda);
  brd::gemv(Op::NoTrans, n - i, i, mone, Y.at(i + 1, 1), ldy, A.at(i, 1), lda, one, A.at(i, i + 1), lda);
  brd::lacgv(i, A.at(i, 1), lda);
  brd::lacgv(i - 1, X.at(i, 1), ldx);
  brd::gemv(C, i - 1, n - i, mone, A.at(1, i + 1), lda, X.at(i, 1), ldx, one, A.at(i, i + 1), lda);
  brd::lacgv(i - 1, X.at(i, 1), ldx);
  alpha = A(i, i + 1);
  larfg(n - i, alpha, A.at(i, std::min(i + 2, n)), lda, TP(i));
  E(i) = real(alpha);
  A(i, i + 1) = one;
  brd::region(
      nthr,
      [&](Int t) {
        T* target = t < nthr - 1 ? buf + t * m + i : X.at(i + 1, i);
        brd::gemv(Op::NoTrans, m - i, s.width(t), one, A.at(i + 1, s.first(t)), lda, A.at(i, s.first(t)), lda,
                  zero, target, 1);
      },
      [&](int k) {
        if (k == 0) {
          brd::gemv(C, n - i, i, one, Y.at(i + 1, 1), ldy, A.at(i, i + 1), lda, zero, buf, 1);
        } else {
          brd::gemv(Op::NoTrans, i - 1, n - i, one, A.at(1, i + 1), lda, A.at(i, i + 1), lda, zero,
                    X.at(1, i), 1);
        }
      });
  add_partials(p, i, nthr, s.blk(), buf);
  brd::gemv(Op::NoTrans, m - i, i, mone, A.at(i + 1, 1), lda, buf, 1, one, X.at(i + 1, i), 1);
  brd::gemv(Op::NoTrans, m - i, i - 1, mone, X.at(i + 1, 1), ldx, X.at(1, i), 1, one, X.at(i + 1, i), 1);
  brd::scal(m - i, TP(i), X.at(i + 1, i), 1);
  brd::lacgv(n - i, A.at(i, i + 1), lda);
}

template <Scalar T>
void lower_step_omp(const Panel<T>& p, Int i, Int nthr, T* buf) {
  // Named one by one: the parallel regions' lambdas cannot capture structured bindings.
  const Int m = p.m, n = p.n;
  const MatrixView<T>&A = p.A, &X = p.X, &Y = p.Y;
  const Int lda = A.ld, ldx = X.ld, ldy = Y.ld;
  constexpr Op C = orth::op_c<T>;
  const T one{1.0}, zero{}, mone = brd::minus_one<T>;
  lower_row(p, i, false);
  if (i >= m) {
    brd::lacgv(n - i + 1, A.at(i, i), lda);
    return;
  }
  A(i, i) = one;
  const Slices sx{nthr, i, n - i + 1};
  brd::region(
      nthr,
      [&](Int t) {
        T* target = t < nthr - 1 ? buf + t * m + i : X.at(i + 1, i);
        brd::gemv(Op::NoTrans, m - i, sx.width(t), one, A.at(i + 1, sx.first(t)), lda, A.at(i, sx.first(t)),
                  lda, zero, target, 1);
      },
      [&](int k) {
        if (k == 0) {
          brd::gemv(C, n - i + 1, i - 1, one, Y.at(i, 1), ldy, A.at(i, i), lda, zero, buf, 1);
        } else {
          brd::gemv(Op::NoTrans, i - 1, n - i + 1, one, A.at(1, i), lda, A.at(i, i), lda, zero, X.at(1, i),
                    1);
        }
      });
  add_partials(p, i, nthr, sx.blk(), buf);
  brd::gemv(Op::NoTrans, m - i, i - 1, mone, A.at(i + 1, 1), lda, buf, 1, one, X.at(i + 1, i), 1);
  brd::gemv(Op::NoTrans, m - i, i - 1, mone, X.at(i + 1, 1), ldx, X.at(1, i), 1, one, X.at(i + 1, i), 1);
  brd::scal(m - i, p.TP(i), X.at(i + 1, i), 1);
  brd::lacgv(n - i + 1, A.at(i, i), lda);

  lower_column(p, i);
  const Slices sy{nthr, i + 1, n - i};
  brd::region(
      nthr,
      [&](Int t) {
        brd::gemv(C, m - i, sy.width(t), one, A.at(i + 1, sy.first(t)), lda, A.at(i + 1, i), 1, zero,
                  Y.at(sy.first(t), i), 1);
      },
      [&](int k) {
        if (k == 0) {
          brd::gemv(C, m - i, i - 1, one, A.at(i + 1, 1), lda, A.at(i + 1, i), 1, zero, buf, 1);
        } else {
          brd::gemv(C, m - i, i, one, X.at(i + 1, 1), ldx, A.at(i + 1, i), 1, zero, Y.at(1, i), 1);
        }
      });
  brd::gemv(Op::NoTrans, n - i, i - 1, mone, Y.at(i + 1, 1), ldy, buf, 1, one, Y.at(i + 1, i), 1);
  brd::gemv(C, i, n - i, mone, A.at(1, i + 1), lda, Y.at(1, i), 1, one, Y.at(i + 1, i), 1);
  brd::scal(n - i, p.TQ(i), Y.at(i + 1, i), 1);
}

template <Scalar T>
Panel<T> panel(Int m, Int n, T* a, Int lda, double* d, double* e, T* tauq, T* taup, T* x, Int ldx, T* y,
               Int ldy) {
  return {m, n, {a, lda}, {x, ldx}, {y, ldy}, {d}, {e}, {tauq}, {taup}};
}

template <Scalar T>
void in_place(const Panel<T>& p, Int nb) {
  for (Int i = 1; i <= nb; ++i) {
    if (p.m >= p.n) {
      upper_step(p, i);
    } else {
      lower_step(p, i);
    }
  }
}

}  // namespace

template <Scalar T>
void labrd_seq(Int m, Int n, Int nb, T* a, Int lda, double* d, double* e, T* tauq, T* taup, T* x, Int ldx,
               T* y, Int ldy) {
  if (m < 1 || n < 1) return;
  const Panel<T> p = panel(m, n, a, lda, d, e, tauq, taup, x, ldx, y, ldy);
  if constexpr (is_complex<T>) {
    if (qel_lapack_ilaenv(19, "ZLABRD", " ", m, n, -1, -1) != 0) {
      const WorkBlock w(static_cast<std::size_t>(n) * sizeof(zcomplex));
      if (w) {
        brd::zlabrd_copy_seq(p, nb, w.as<zcomplex>());
        return;
      }
    }
  }
  in_place(p, nb);
}

template <Scalar T>
void labrd(Int m, Int n, Int nb, T* a, Int lda, double* d, double* e, T* tauq, T* taup, T* x, Int ldx, T* y,
           Int ldy) {
  if (m < 1 || n < 1) return;
  constexpr std::string_view name = is_complex<T> ? "ZLABRD" : "DLABRD";
  const Int nthr = std::max<Int>(1, qel_serv_get_max_threads());
  const Int nx = qel_lapack_ilaenv(3, name, " ", m, n, nthr, -1);
  if (n < nx || nthr < 2) {
    labrd_seq(m, n, nb, a, lda, d, e, tauq, taup, x, ldx, y, ldy);
    return;
  }
  // Partial columns; the complex path adds the conjugated row w and nb elements of scratch.
  const Int partials = (nthr - 1) * m;
  const Int elements = is_complex<T> ? partials + n + std::max<Int>(nb, 0) : partials;
  const WorkBlock block(static_cast<std::size_t>(elements) * sizeof(T));
  if (!block) {
    labrd_seq(m, n, nb, a, lda, d, e, tauq, taup, x, ldx, y, ldy);
    return;
  }
  T* const buf = block.as<T>();
  const Panel<T> p = panel(m, n, a, lda, d, e, tauq, taup, x, ldx, y, ldy);
  if constexpr (is_complex<T>) {
    if (qel_lapack_ilaenv(19, name, " ", m, n, -1, -1) != 0) {
      brd::zlabrd_copy_omp(p, nb, nthr, buf, buf + partials, buf + partials + n);
      return;
    }
  }
  for (Int i = 1; i <= nb; ++i) {
    if (m >= n) {
      upper_step_omp(p, i, nthr, buf);
    } else {
      lower_step_omp(p, i, nthr, buf);
    }
  }
}

template void labrd_seq<double>(Int, Int, Int, double*, Int, double*, double*, double*, double*, double*, Int,
                                double*, Int);
template void labrd_seq<zcomplex>(Int, Int, Int, zcomplex*, Int, double*, double*, zcomplex*, zcomplex*,
                                  zcomplex*, Int, zcomplex*, Int);
template void labrd<double>(Int, Int, Int, double*, Int, double*, double*, double*, double*, double*, Int,
                            double*, Int);
template void labrd<zcomplex>(Int, Int, Int, zcomplex*, Int, double*, double*, zcomplex*, zcomplex*,
                              zcomplex*, Int, zcomplex*, Int);

}  // namespace qel
