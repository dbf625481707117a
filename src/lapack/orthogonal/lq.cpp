// LQ and RQ factorizations on one thread.
#include "lapack/orthogonal/lq.h"

#include <algorithm>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/blas_calls.h"
#include "lapack/orthogonal/block_reflector.h"
#include "lapack/orthogonal/factor_checks.h"
#include "lapack/orthogonal/reflector.h"
#include "service/progress.h"

namespace qel {

// Each row becomes a reflector that clears it right of the diagonal, applied from the right to the
// rows below before the next row is taken. `gelqf` uses this for each block's own rows and for the
// rows left after the blocks.
template <Scalar T>
void gelq2(Int m, Int n, T* a, Int lda, T* tau, T* work, Int& info) {
  using namespace orth;
  if (!shape_args_ok(is_complex<T> ? "ZGELQ2" : "DGELQ2", m, n, lda, info)) return;
  const Int k = std::min(m, n);
  const MatrixView<T> A{a, lda};
  for (Int i = 1; i <= k; ++i) {
    // The complex row is reflected conjugated, and conjugated back with its diagonal.
    lacgv(n - i + 1, A.at(i, i), lda);
    T alpha = A(i, i);
    // At i = n the vector part is empty; the min keeps its address in row i's last column instead
    // of one past it.
    larfg(n - i + 1, alpha, A.at(i, std::min(i + 1, n)), lda, tau[i - 1]);
    if (i < m) {
      // The row doubles as the reflector vector, so its unit entry must be in place while the rows
      // below are updated; alpha keeps the entry of L meanwhile.
      A(i, i) = one<T>;
      larf<T>(Side::Right, m - i, n - i + 1, A.at(i, i), lda, tau[i - 1], A.at(i + 1, i), lda, work);
    }
    A(i, i) = alpha;
    lacgv(n - i + 1, A.at(i, i), lda);
  }
}

template <Scalar T>
void gerq2(Int m, Int n, T* a, Int lda, T* tau, T* work, Int& info) {
  using namespace orth;
  if (!shape_args_ok(is_complex<T> ? "ZGERQ2" : "DGERQ2", m, n, lda, info)) return;
  const Int k = std::min(m, n);
  const MatrixView<T> A{a, lda};
  for (Int i = k; i >= 1; --i) {
    // With m = 3 and n = 5, i = 3 gives entry (3, 5) and i = 1 gives (1, 3). Going upwards, each
    // update touches only rows 1..r-1, so finished rows stay intact.
    const Int r = m - k + i, c = n - k + i;
    lacgv(c, A.at(r, 1), lda);
    T alpha = A(r, c);
    larfg(c, alpha, A.at(r, 1), lda, tau[i - 1]);
    A(r, c) = one<T>;
    larf<T>(Side::Right, r - 1, c, A.at(r, 1), lda, tau[i - 1], a, lda, work);
    A(r, c) = alpha;
    // The diagonal entry stays as made.
    lacgv(c - 1, A.at(r, 1), lda);
  }
}

template <Scalar T>
void gelqf(Int m, Int n, T* a, Int lda, T* tau, T* work, Int lwork, Int& info) {
  constexpr std::string_view name = is_complex<T> ? "ZGELQF" : "DGELQF";
  Int nb = qel_lapack_ilaenv(1, name, " ", m, n, -1, -1);
  const Int lwkopt = m * nb;
  if (!orth::blocked_args_ok(name, m, n, lda, lwork, m, lwkopt, work, info)) return;
  // The answer, never below the minimum of 1 that the check asks for (m * nb is 0 at m = 0).
  work[0] = orth::size_value<T>(std::max<Int>(1, lwkopt));
  if (lwork == -1) return;
  const Int k = std::min(m, n);
  if (k == 0) {
    work[0] = orth::one<T>;
    return;
  }

  Int nbmin = 2, nx = 0, iws = m;
  if (nb > 1 && nb < k) {
    nx = std::max<Int>(0, qel_lapack_ilaenv(3, name, " ", m, n, -1, -1));
    if (nx < k) {
      iws = m * nb;
      if (lwork < iws) {
        // Rounds down so that m * nb fits: m = 100 and lwork = 1000 give nb = 10. At lwork = 150
        // nb is 1, below nbmin, and the whole matrix goes unblocked.
        nb = lwork / m;
        nbmin = std::max<Int>(2, qel_lapack_ilaenv(2, name, " ", m, n, -1, -1));
      }
    }
  }

  const MatrixView<T> A{a, lda};
  Int i = 1;
  Int iinfo = 0;
  if (nb >= nbmin && nb < k && nx < k) {
    // With k = 100, nb = 32 and nx = 40, blocks start at 1 and 33, and the unblocked call takes
    // over at row 65.
    for (; i <= k - nx; i += nb) {
      const Int ib = std::min(k - i + 1, nb);
      gelq2<T>(ib, n - i + 1, A.at(i, i), lda, tau + (i - 1), work, iinfo);
      // A stop here returns before the rows below receive this block's update; info is not
      // changed.
      if (qel_serv_progress(0, static_cast<std::int32_t>(i + ib - 1), name) & 1) return;
      if (i + ib <= m) {
        // T in rows 1..ib of the workspace, the update's scratch below it.
        larft<T>(Direct::Forward, Storev::Rowwise, n - i + 1, ib, A.at(i, i), lda, tau + (i - 1), work, m);
        // The scratch has m-i-ib+1 rows below the ib rows of T, at most m together, so both share
        // leading dimension m.
        larfb<T>(Side::Right, Op::NoTrans, Direct::Forward, Storev::Rowwise, m - i - ib + 1, n - i + 1, ib,
                 A.at(i, i), lda, work, m, A.at(i + ib, i), lda, work + ib, m);
      }
    }
  }
  if (i <= k) gelq2<T>(m - i + 1, n - i + 1, A.at(i, i), lda, tau + (i - 1), work, iinfo);
  if (qel_serv_progress(0, static_cast<std::int32_t>(k), name) & 1) return;
  // iws keeps the size for the unreduced nb, even when a short lwork lowered it.
  work[0] = orth::size_value<T>(iws);
}

template void gelq2<double>(Int, Int, double*, Int, double*, double*, Int&);
template void gelq2<zcomplex>(Int, Int, zcomplex*, Int, zcomplex*, zcomplex*, Int&);
template void gerq2<double>(Int, Int, double*, Int, double*, double*, Int&);
template void gerq2<zcomplex>(Int, Int, zcomplex*, Int, zcomplex*, zcomplex*, Int&);
template void gelqf<double>(Int, Int, double*, Int, double*, double*, Int, Int&);
template void gelqf<zcomplex>(Int, Int, zcomplex*, Int, zcomplex*, zcomplex*, Int, Int&);

}  // namespace qel
