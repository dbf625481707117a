// The blocked reductions to tridiagonal form, one-thread and threaded.
//
// Both reduce panels of nb columns with `latrd` and update the trailing triangle by
// A := A - V*W^H - W*V^H. The one-thread routine makes that update one rank-2k call; the threaded
// one splits it into 2T column blocks, each thread taking blocks 2T-1-t and t: the rectangle
// beside a block by two general multiplies, the block's square diagonal part by the diagonal-block
// kernel. The part left after the panels goes to `sytd2` (one thread) or `sytd3` (threaded).
#include <algorithm>
#include <string_view>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/ilaenv.h"
#include "lapack/symmetric/block_split.h"
#include "lapack/symmetric/reduce.h"
#include "lapack/symmetric/tridiag_calls.h"
#include "service/error.h"
#include "service/threads.h"

namespace qel {

namespace {

template <Scalar T>
constexpr std::string_view name = is_complex<T> ? "ZHETRD" : "DSYTRD";

template <Scalar T>
void store_size(T* work, Int size) {
  work[0] = T{static_cast<double>(size)};
}

/// The triangle as the block size table reads it.
constexpr std::string_view option(Uplo ul) { return ul == Uplo::Upper ? "U" : "L"; }

/// The checks shared by both routines, with the triangle of a valid letter in ul; returns false
/// after reporting a bad argument.
template <Scalar T>
bool check(char uplo, Int n, Int lda, Int lwork, Uplo& ul, Int& info) {
  info = 0;
  if (!read_uplo(uplo, ul)) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (lda < std::max<Int>(1, n)) {
    info = -4;
  } else if (lwork < 1 && lwork != -1) {
    info = -9;
  }
  if (info == 0) return true;
  qel_serv_xerbla(name<T>, -info);
  return false;
}

/// The panel width nb and the order nx left to the unblocked routine, after the workspace.
struct Panels {
  Int nb, nx;
};
template <Scalar T>
Panels panels(Uplo ul, Int n, Int nb, Int lwork, Int threads) {
  const std::string_view opt = option(ul);
  if (!(nb > 1 && nb < n)) return {1, n};
  Int nx = std::max(nb, qel_lapack_ilaenv(3, name<T>, opt, n, threads, -1, -1));
  if (nx < n) {
    const Int ldwork = n;
    if (lwork < ldwork * nb) {
      nb = std::max<Int>(1, lwork / ldwork);
      if (nb < qel_lapack_ilaenv(2, name<T>, opt, n, -1, -1, -1)) nx = n;
    }
  } else {
    nx = n;
  }
  return {nb, nx};
}

/// After a panel: the off-diagonal back from e and the diagonal into d.
template <Scalar T>
void restore(const MatrixView<T>& A, bool up, Int i, Int nb, double* d, const double* e) {
  for (Int j = i; j <= i + nb - 1; ++j) {
    if (up) {
      A(j - 1, j) = trd::from_real<T>(e[j - 2]);
    } else {
      A(j + 1, j) = trd::from_real<T>(e[j - 1]);
    }
    d[j - 1] = real(A(j, j));
  }
}

/// The blocked loop; `update(i, m)` applies a panel's W to the trailing triangle of order m, and
/// `rest(uplo, order, a, d, e, tau)` reduces what the panels leave.
template <Scalar T, class Update, class Rest>
void blocked(Uplo ul, Int n, T* a, Int lda, double* d, double* e, T* tau, T* work, Panels p,
             const Update& update, const Rest& rest) {
  const MatrixView<T> A{a, lda};
  const Int nb = p.nb, ldwork = n;
  const auto panel = [&](Int order, T* ap, double* ep, T* taup) {
    latrd(ul, order, nb, ap, lda, ep, taup, work, ldwork);
  };
  if (ul == Uplo::Upper) {
    const Int kk = n - ((n - p.nx + nb - 1) / nb) * nb;
    for (Int i = n - nb + 1; i >= kk + 1; i -= nb) {
      panel(i + nb - 1, a, e, tau);
      update(i, i - 1);
      restore(A, true, i, nb, d, e);
    }
    rest(kk, a, d, e, tau);
    return;
  }
  Int i = 1;
  for (; i <= n - p.nx; i += nb) {
    panel(n - i + 1, A.at(i, i), e + (i - 1), tau + (i - 1));
    update(i, n - i - nb + 1);
    restore(A, false, i, nb, d, e);
  }
  rest(n - i + 1, A.at(i, i), d + (i - 1), e + (i - 1), tau + (i - 1));
}

/// The one-thread blocked reduction on checked arguments.
template <Scalar T>
void reduce_seq(Uplo ul, Int n, T* a, Int lda, double* d, double* e, T* tau, T* work, Int lwork) {
  const std::string_view opt = option(ul);
  const Int nb0 = qel_lapack_ilaenv(1, name<T>, opt, n, -1, -1, -1);
  const Int lwkopt = nb0 * n;
  if (lwork == -1) {
    store_size(work, lwkopt);
    return;
  }
  if (n == 0) {
    store_size(work, 1);
    return;
  }
  store_size(work, lwkopt);
  const Panels p = panels<T>(ul, n, nb0, lwork, -1);
  const MatrixView<T> A{a, lda};
  const Int nb = p.nb;
  const auto update = [&](Int i, Int m) {
    if (ul == Uplo::Upper) {
      trd::syr2k(ul, m, nb, A.at(1, i), lda, work, n, a, lda);
    } else {
      trd::syr2k(ul, m, nb, A.at(i + nb, i), lda, work + nb, n, A.at(i + nb, i + nb), lda);
    }
  };
  const auto rest = [&](Int order, T* ap, double* dp, double* ep, T* taup) {
    Int local = 0;
    sytd2(ul, order, ap, lda, dp, ep, taup, local);
  };
  blocked(ul, n, a, lda, d, e, tau, work, p, update, rest);
  store_size(work, lwkopt);
}

}  // namespace

template <Scalar T>
void sytrd_seq(char uplo, Int n, T* a, Int lda, double* d, double* e, T* tau, T* work, Int lwork, Int& info) {
  Uplo ul = Uplo::Upper;
  if (!check<T>(uplo, n, lda, lwork, ul, info)) return;
  reduce_seq(ul, n, a, lda, d, e, tau, work, lwork);
}

template <Scalar T>
void sytrd(char uplo, Int n, T* a, Int lda, double* d, double* e, T* tau, T* work, Int lwork, Int& info) {
  Uplo ul = Uplo::Upper;
  if (!check<T>(uplo, n, lda, lwork, ul, info)) return;
  reduce_tridiag(ul, n, a, lda, d, e, tau, work, lwork);
}

template <Scalar T>
void reduce_tridiag(Uplo ul, Int n, T* a, Int lda, double* d, double* e, T* tau, T* work, Int lwork) {
  const std::string_view opt = option(ul);
  if (qel_lapack_ilaenv(3, name<T>, opt, -1, -1, -1, -1) > n) {
    reduce_seq(ul, n, a, lda, d, e, tau, work, lwork);
    return;
  }
  const Int nthr = qel_serv_get_max_threads();
  if (nthr <= 1) {
    reduce_seq(ul, n, a, lda, d, e, tau, work, lwork);
    return;
  }
  const Int nb0 = qel_lapack_ilaenv(1, name<T>, opt, n, nthr, -1, -1);
  const Int lwkopt = nb0 * n;
  store_size(work, lwkopt);
  if (lwork == -1) return;
  const Panels p = panels<T>(ul, n, nb0, lwork, nthr);
  const MatrixView<T> A{a, lda}, W{work, n};
  const Int nb = p.nb;
  const auto update = [&](Int i, Int m) {
    const trd::BlockSplit split(m, nthr);
    trd::for_each_thread_number(nthr, [&](Int t) {
      for (const Int j : {2 * nthr - 1 - t, t}) {
        const Int o = split.offset(j), b = split.width(j);
        if (b <= 0) continue;
        if (ul == Uplo::Upper) {
          trd::gemm_nc(o, b, nb, A.at(1, i), lda, W.at(o + 1, 1), n, A.at(1, o + 1), lda);
          trd::gemm_nc(o, b, nb, W.at(1, 1), n, A.at(o + 1, i), lda, A.at(1, o + 1), lda);
          trd::syr2k_blk(ul, b, nb, b, A.at(o + 1, i), lda, W.at(o + 1, 1), n, A.at(o + 1, o + 1), lda);
        } else {
          const Int r = n - o - b + 1;
          trd::syr2k_blk(ul, b, nb, b, A.at(r, i), lda, W.at(r - i + 1, 1), n, A.at(r, r), lda);
          trd::gemm_nc(o, b, nb, A.at(n - o + 1, i), lda, W.at(r - i + 1, 1), n, A.at(n - o + 1, r), lda);
          trd::gemm_nc(o, b, nb, W.at(n - o - i + 2, 1), n, A.at(r, i), lda, A.at(n - o + 1, r), lda);
        }
      }
    });
  };
  const auto rest = [&](Int order, T* ap, double* dp, double* ep, T* taup) {
    Int local = 0;
    sytd3(ul, order, ap, lda, dp, ep, taup, local);
  };
  blocked(ul, n, a, lda, d, e, tau, work, p, update, rest);
  store_size(work, lwkopt);
}

template void sytrd_seq<double>(char, Int, double*, Int, double*, double*, double*, double*, Int, Int&);
template void sytrd<double>(char, Int, double*, Int, double*, double*, double*, double*, Int, Int&);
template void reduce_tridiag<double>(Uplo, Int, double*, Int, double*, double*, double*, double*, Int);
template void sytrd_seq<zcomplex>(char, Int, zcomplex*, Int, double*, double*, zcomplex*, zcomplex*, Int,
                                  Int&);
template void sytrd<zcomplex>(char, Int, zcomplex*, Int, double*, double*, zcomplex*, zcomplex*, Int, Int&);
template void reduce_tridiag<zcomplex>(Uplo, Int, zcomplex*, Int, double*, double*, zcomplex*, zcomplex*,
                                       Int);

}  // namespace qel
