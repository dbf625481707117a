// The panel step of the blocked reduction: nb columns reduced, W returned for the trailing update.
//
// Both routines share the column loops; they differ in the symmetric product of each column with
// its reflector. The one-thread routine makes it one kernel call over the whole matrix still to be
// reduced; the threaded one cuts that matrix into 2T column blocks, each thread adding its two
// blocks' share into a zeroed partial vector of its own, and the calling thread sums the partials
// in thread order after the join.
#include <algorithm>

#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/symmetric/block_split.h"
#include "lapack/symmetric/reduce.h"
#include "lapack/symmetric/tridiag_calls.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {

namespace {

/// The product y := A(trailing)*v of one column: the block product into y, or the partials.
template <Scalar T>
struct Product {
  Uplo uplo;
  Int nthr = 1;
  T* partial = nullptr;  // n x nthr, indexed by global row; null: one kernel call

  /// Lower: the trailing matrix is A(i+1:n, i+1:n); upper: A(1:i-1, 1:i-1). y and v are
  /// indexed by global row from row `first`.
  void operator()(const MatrixView<T>& A, Int n, Int first, Int order, const T* v, T* y, bool lower) const {
    if (partial == nullptr) {
      trd::symv_blk(uplo, order, order, trd::one<T>, lower ? A.at(first, first) : A.at(1, 1), A.ld, v, T{0.0},
                    y);
      return;
    }
    const trd::BlockSplit split(order, nthr);
    T* const part = partial;
    const Int nt = nthr;
    trd::for_each_thread_number(nthr, [&](Int t) {
      T* mine = part + t * n;
      for (Int r = first; r < first + order; ++r) mine[r - 1] = T{0.0};
      for (const Int q : {2 * nt - 1 - t, t}) {
        const Int wd = split.width(q);
        if (lower) {
          // Blocks counted from the bottom-right corner.
          const Int c = q < 2 * nt - 1 ? n - (q + 1) * split.b + 1 : first;
          trd::symv_blk(uplo, n - c + 1, wd, trd::one<T>, A.at(c, c), A.ld, v + (c - first), trd::one<T>,
                        mine + (c - 1));
        } else {
          const Int c = split.offset(q) + wd;  // the block's last column
          trd::symv_blk(uplo, c, wd, trd::one<T>, A.at(1, 1), A.ld, v, trd::one<T>, mine);
        }
      }
    });
    for (Int r = first; r < first + order; ++r) {
      T s = part[r - 1];
      for (Int t = 1; t < nthr; ++t) s += part[t * n + r - 1];
      y[r - first] = s;
    }
  }
};

/// y := y - (tau/2)(y^H v) v after y := tau*y.
template <Scalar T>
void finish_w(Int m, T tau, const T* v, T* y) {
  trd::scal(m, tau, y);
  const T alpha = -((0.5 * tau) * trd::dotc(m, y, v));
  trd::axpy(m, alpha, v, y);
}

template <Scalar T>
void panel(const Product<T>& product, Int n, Int nb, T* ap, Int lda, double* e, T* tau, T* wp, Int ldw) {
  const MatrixView<T> A{ap, lda}, W{wp, ldw};
  const T m1 = trd::minus_one<T>, p1 = trd::one<T>, zero{0.0};
  if (product.uplo == Uplo::Upper) {
    for (Int i = n; i >= n - nb + 1; --i) {
      const Int iw = i - n + nb;
      if (i < n) {
        trd::make_real(A(i, i));
        trd::lacgv(n - i, W.at(i, iw + 1), ldw);
        trd::gemv(Op::NoTrans, i, n - i, m1, A.at(1, i + 1), lda, W.at(i, iw + 1), ldw, p1, A.at(1, i));
        trd::lacgv(n - i, W.at(i, iw + 1), ldw);
        trd::lacgv(n - i, A.at(i, i + 1), lda);
        trd::gemv(Op::NoTrans, i, n - i, m1, W.at(1, iw + 1), ldw, A.at(i, i + 1), lda, p1, A.at(1, i));
        trd::lacgv(n - i, A.at(i, i + 1), lda);
        trd::make_real(A(i, i));
      }
      if (i <= 1) continue;
      trd::larfg(i - 1, A(i - 1, i), A.at(1, i), 1, tau[i - 2]);
      e[i - 2] = real(A(i - 1, i));
      A(i - 1, i) = p1;
      const T* v = A.at(1, i);
      product(A, n, 1, i - 1, v, W.at(1, iw), false);
      if (i < n) {
        trd::gemv(trd::op_c, i - 1, n - i, p1, W.at(1, iw + 1), ldw, v, 1, zero, W.at(i + 1, iw));
        trd::gemv(Op::NoTrans, i - 1, n - i, m1, A.at(1, i + 1), lda, W.at(i + 1, iw), 1, p1, W.at(1, iw));
        trd::gemv(trd::op_c, i - 1, n - i, p1, A.at(1, i + 1), lda, v, 1, zero, W.at(i + 1, iw));
        trd::gemv(Op::NoTrans, i - 1, n - i, m1, W.at(1, iw + 1), ldw, W.at(i + 1, iw), 1, p1, W.at(1, iw));
      }
      finish_w(i - 1, tau[i - 2], v, W.at(1, iw));
    }
    return;
  }
  for (Int i = 1; i <= nb; ++i) {
    trd::make_real(A(i, i));
    trd::lacgv(i - 1, W.at(i, 1), ldw);
    trd::gemv(Op::NoTrans, n - i + 1, i - 1, m1, A.at(i, 1), lda, W.at(i, 1), ldw, p1, A.at(i, i));
    trd::lacgv(i - 1, W.at(i, 1), ldw);
    trd::lacgv(i - 1, A.at(i, 1), lda);
    trd::gemv(Op::NoTrans, n - i + 1, i - 1, m1, W.at(i, 1), ldw, A.at(i, 1), lda, p1, A.at(i, i));
    trd::lacgv(i - 1, A.at(i, 1), lda);
    trd::make_real(A(i, i));
    if (i >= n) continue;
    trd::larfg(n - i, A(i + 1, i), A.at(std::min(i + 2, n), i), 1, tau[i - 1]);
    e[i - 1] = real(A(i + 1, i));
    A(i + 1, i) = p1;
    const T* v = A.at(i + 1, i);
    product(A, n, i + 1, n - i, v, W.at(i + 1, i), true);
    trd::gemv(trd::op_c, n - i, i - 1, p1, W.at(i + 1, 1), ldw, v, 1, zero, W.at(1, i));
    trd::gemv(Op::NoTrans, n - i, i - 1, m1, A.at(i + 1, 1), lda, W.at(1, i), 1, p1, W.at(i + 1, i));
    trd::gemv(trd::op_c, n - i, i - 1, p1, A.at(i + 1, 1), lda, v, 1, zero, W.at(1, i));
    trd::gemv(Op::NoTrans, n - i, i - 1, m1, W.at(i + 1, 1), ldw, W.at(1, i), 1, p1, W.at(i + 1, i));
    finish_w(n - i, tau[i - 1], v, W.at(i + 1, i));
  }
}

}  // namespace

template <Scalar T>
void latrd_seq(Uplo uplo, Int n, Int nb, T* a, Int lda, double* e, T* tau, T* w, Int ldw) {
  if (n < 1) return;
  panel(Product<T>{uplo}, n, nb, a, lda, e, tau, w, ldw);
}

template <Scalar T>
void latrd(Uplo uplo, Int n, Int nb, T* a, Int lda, double* e, T* tau, T* w, Int ldw) {
  if (n < 1) return;
  const Int nthr = qel_serv_get_max_threads();
  const Int nx = qel_lapack_ilaenv(3, is_complex<T> ? "ZLATRD" : "DLATRD", uplo == Uplo::Upper ? "U" : "L", n,
                                   -1, -1, -1);
  if (nthr <= 1 || n > nx) {
    latrd_seq(uplo, n, nb, a, lda, e, tau, w, ldw);
    return;
  }
  const WorkBlock block(static_cast<std::size_t>(n) * static_cast<std::size_t>(nthr) * sizeof(T));
  if (!block) {
    latrd_seq(uplo, n, nb, a, lda, e, tau, w, ldw);
    return;
  }
  panel(Product<T>{uplo, nthr, block.as<T>()}, n, nb, a, lda, e, tau, w, ldw);
}

template void latrd_seq<double>(Uplo, Int, Int, double*, Int, double*, double*, double*, Int);
template void latrd<double>(Uplo, Int, Int, double*, Int, double*, double*, double*, Int);
template void latrd_seq<zcomplex>(Uplo, Int, Int, zcomplex*, Int, double*, zcomplex*, zcomplex*, Int);
template void latrd<zcomplex>(Uplo, Int, Int, zcomplex*, Int, double*, zcomplex*, zcomplex*, Int);

}  // namespace qel
