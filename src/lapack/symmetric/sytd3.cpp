// The threaded unblocked reduction with fused passes.
//
// Step i's rank-2 update is deferred: step i+1 applies it to the first column of its trailing
// matrix (from which its reflector is built), and then, block by block inside its own product
// pass, to the rest of the trailing matrix just before multiplying the same block. Each step makes
// one pass over the trailing matrix. The pass is split into the 2T column blocks of the threaded
// reductions, each thread adding its products into a zeroed partial vector of its own; the calling
// thread sums the partials in thread order. The last nx columns go to the unblocked `sytd2`.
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

template <Scalar T>
void store_diagonal(T& akk, double& dk) {
  trd::make_real(akk);
  dk = real(akk);
}

/// The shared state of one reduction: the matrix, the work columns and the thread count.
template <Scalar T>
struct Fused {
  Uplo uplo;
  Int n;
  MatrixView<T> A;
  T* work;  // n x (nthr + 1): the partials, then (lower) the vector w of the latest step
  Int nthr;

  T* partial(Int t) const { return work + t * n; }

  /// One pass over the trailing matrix of order m (lower: from row/column first; upper: the
  /// leading m x m): optionally the deferred update with x = the previous reflector column xcol
  /// and y = the previous w (both indexed by global row), then optionally the product with the
  /// new reflector v scaled by taui into the partials.
  void pass(Int first, Int m, const T* xcol, const T* wprev, bool pending, const T* v, T taui,
            bool product) const {
    const trd::BlockSplit split(m, nthr);
    const Int nt = nthr;
    const bool lower = uplo != Uplo::Upper;
    trd::for_each_thread_number(nthr, [&](Int t) {
      T* mine = partial(t);
      if (product) {
        const Int r0 = lower ? first : 1;
        for (Int r = r0; r < r0 + m; ++r) mine[r - 1] = T{0.0};
      }
      for (const Int q : {2 * nt - 1 - t, t}) {
        const Int wd = split.width(q);
        if (wd <= 0) continue;
        if (lower) {
          const Int c = q < 2 * nt - 1 ? n - (q + 1) * split.b + 1 : first;
          if (pending)
            trd::syr2_blk(uplo, n - c + 1, wd, trd::minus_one<T>, xcol + (c - 1), wprev + (c - 1), A.at(c, c),
                          A.ld);
          if (product)
            trd::symv_blk(uplo, n - c + 1, wd, taui, A.at(c, c), A.ld, v + (c - 1), trd::one<T>,
                          mine + (c - 1));
        } else {
          const Int c = split.offset(q) + wd;
          if (pending) trd::syr2_blk(uplo, c, wd, trd::minus_one<T>, xcol, wprev, A.at(1, 1), A.ld);
          if (product) trd::symv_blk(uplo, c, wd, taui, A.at(1, 1), A.ld, v, trd::one<T>, mine);
        }
      }
    });
  }

  /// w(r0..r0+m-1) := the sum of the partials in thread order, then w -= (taui/2)(w^H v) v.
  void gather(Int r0, Int m, const T* v, T taui, T* w) const {
    for (Int r = r0; r < r0 + m; ++r) {
      T s = partial(0)[r - 1];
      for (Int t = 1; t < nthr; ++t) s += partial(t)[r - 1];
      w[r - 1] = s;
    }
    const T alpha = -((0.5 * taui) * trd::dotc(m, w + (r0 - 1), v + (r0 - 1)));
    trd::axpy(m, alpha, v + (r0 - 1), w + (r0 - 1));
  }
};

template <Scalar T>
void lower(const Fused<T>& f, Int last, double* d, double* e, T* tau, Int& info) {
  const MatrixView<T>& A = f.A;
  const Int n = f.n;
  T* w = f.partial(f.nthr);
  T taup{0.0};
  for (Int i = 1; i <= last; ++i) {
    bool pending = false;
    if (i >= 2 && !is_zero(taup)) {
      trd::syr2_blk(f.uplo, n - i + 1, 1, trd::minus_one<T>, A.at(i, i - 1), w + (i - 1), A.at(i, i), A.ld);
      A(i, i - 1) = trd::from_real<T>(e[i - 2]);
      pending = true;
    }
    if (i >= 2) {
      tau[i - 2] = taup;
      store_diagonal(A(i - 1, i - 1), d[i - 2]);
    }
    T taui;
    trd::larfg(n - i, A(i + 1, i), A.at(std::min(i + 2, n), i), 1, taui);
    e[i - 1] = real(A(i + 1, i));
    const bool reflect = !is_zero(taui);
    if (reflect) A(i + 1, i) = trd::one<T>;
    // Column views indexed by global row: the previous and the new reflector columns.
    const T* xprev = A.at(1, i - 1 >= 1 ? i - 1 : 1);
    const T* v = A.at(1, i);
    f.pass(i + 1, n - i, xprev, w, pending, v, taui, reflect);
    if (reflect) f.gather(i + 1, n - i, v, taui, w);
    taup = taui;
  }
  const Int i = last + 1;
  if (!is_zero(taup)) {
    f.pass(i, n - i + 1, A.at(1, i - 1), w, true, nullptr, T{0.0}, false);
    A(i, i - 1) = trd::from_real<T>(e[i - 2]);
  }
  store_diagonal(A(i - 1, i - 1), d[i - 2]);
  tau[i - 2] = taup;
  sytd2(f.uplo, n - i + 1, A.at(i, i), A.ld, d + (i - 1), e + (i - 1), tau + (i - 1), info);
}

template <Scalar T>
void upper(const Fused<T>& f, Int nx, double* d, double* e, T* tau, Int& info) {
  const MatrixView<T>& A = f.A;
  const Int n = f.n;
  T taup{0.0};
  for (Int i = n - 1; i >= nx; --i) {
    bool pending = false;
    if (i < n - 1 && !is_zero(taup)) {
      trd::syr2_blk(f.uplo, i + 1, 1, trd::minus_one<T>, A.at(1, i + 2), tau, A.at(1, 1), A.ld);
      A(i + 1, i + 2) = trd::from_real<T>(e[i]);
      pending = true;
    }
    if (i < n - 1) {
      store_diagonal(A(i + 2, i + 2), d[i + 1]);
      tau[i] = taup;
    }
    T taui;
    trd::larfg(i, A(i, i + 1), A.at(1, i + 1), 1, taui);
    e[i - 1] = real(A(i, i + 1));
    const bool reflect = !is_zero(taui);
    if (reflect) A(i, i + 1) = trd::one<T>;
    const T* xprev = A.at(1, i + 2 <= n ? i + 2 : n);
    f.pass(1, i, xprev, tau, pending, A.at(1, i + 1), taui, reflect);
    if (reflect) f.gather(1, i, A.at(1, i + 1), taui, tau);
    taup = taui;
  }
  const Int i = nx - 1;
  if (!is_zero(taup)) {
    f.pass(1, i + 1, A.at(1, i + 2), tau, true, nullptr, T{0.0}, false);
    A(i + 1, i + 2) = trd::from_real<T>(e[i]);
  }
  tau[i] = taup;
  store_diagonal(A(i + 2, i + 2), d[i + 1]);
  sytd2(f.uplo, i + 1, A.at(1, 1), A.ld, d, e, tau, info);
}

}  // namespace

template <Scalar T>
void sytd3(Uplo uplo, Int n, T* a, Int lda, double* d, double* e, T* tau, Int& info) {
  info = 0;
  if (n < 1) return;
  const Int nthr = qel_serv_get_max_threads();
  if (nthr < 2) {
    sytd2(uplo, n, a, lda, d, e, tau, info);
    return;
  }
  const WorkBlock block(static_cast<std::size_t>(n) * static_cast<std::size_t>(nthr + 1) * sizeof(T));
  if (!block) {
    sytd2(uplo, n, a, lda, d, e, tau, info);
    return;
  }
  const Int nx = std::max<Int>(qel_lapack_ilaenv(3, is_complex<T> ? "ZHETD2" : "DSYTD2",
                                                 uplo == Uplo::Upper ? "U" : "L", n, -1, -1, -1),
                               1);
  const Fused<T> f{uplo, n, MatrixView<T>{a, lda}, block.as<T>(), nthr};
  if (uplo == Uplo::Upper) {
    if (nx > n - 1) {
      sytd2(uplo, n, a, lda, d, e, tau, info);
      return;
    }
    upper(f, nx, d, e, tau, info);
    return;
  }
  const Int last = n - nx;
  if (last < 1) {
    sytd2(uplo, n, a, lda, d, e, tau, info);
    return;
  }
  lower(f, last, d, e, tau, info);
}

template void sytd3<double>(Uplo, Int, double*, Int, double*, double*, double*, Int&);
template void sytd3<zcomplex>(Uplo, Int, zcomplex*, Int, double*, double*, zcomplex*, Int&);

}  // namespace qel
