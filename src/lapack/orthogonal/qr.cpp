// One-thread QR: unblocked, recursive panel, blocked.
#include "lapack/orthogonal/qr.h"

#include <algorithm>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/blas_calls.h"
#include "lapack/orthogonal/block_reflector.h"
#include "lapack/orthogonal/reflector.h"
#include "service/progress.h"

namespace qel {

// Reduces column by column: larfg turns column i into a reflector, and larf applies it at once to
// the columns on its right. With m < n, the columns beyond m are only updated.
template <Scalar T>
void geqr2(Int m, Int n, T* a, Int lda, T* tau, T* work, Int& info) {
  if (!shape_args_ok(is_complex<T> ? "ZGEQR2" : "DGEQR2", m, n, lda, info)) return;
  const Int k = std::min(m, n);
  const MatrixView<T> A{a, lda};
  for (Int i = 1; i <= k; ++i) {
    // At i = m the vector has no tail, so min keeps the address inside the column. The complex
    // generator may still return a non-zero tau there.
    larfg(m - i + 1, A(i, i), A.at(std::min(i + 1, m), i), 1, tau[i - 1]);
    if (i < n) {
      // H(i)^T (complex: H(i)^H) to the columns on the right.
      const T aii = A(i, i);
      // larf reads the whole vector from memory, so the unit entry must stand where R's diagonal
      // element lives until the update is done.
      A(i, i) = orth::one<T>;
      larf<T>(Side::Left, m - i + 1, n - i, A.at(i, i), 1, conj(tau[i - 1]), A.at(i, i + 1), lda, work);
      A(i, i) = aii;
    }
  }
}

namespace {

/// The base case's work vector: the panel width is capped so that it always suffices.
constexpr Int panel_cap = 256;

/// T12 := -T11 * (V1^H * V2) * T22 for the block of jb reflectors at column j of the panel.
template <Scalar S>
void merge_factors(Int m, Int j, Int jb, const MatrixView<S>& A, const MatrixView<S>& T) {
  using namespace orth;
  // W starts as V1^H restricted to rows j..j+jb-1, where V2 is unit lower triangular. For j = 17,
  // jb = 16, it fills rows 1..16 of T's columns 17..32.
  for (Int r = 0; r < jb; ++r) {
    for (Int c = 1; c <= j - 1; ++c) T(c, j + r) = conj(A(j + r, c));
  }
  // Diag::Unit matters: the diagonal of this block of A holds R, not V2.
  trmm(Side::Right, Uplo::Lower, Op::NoTrans, Diag::Unit, j - 1, jb, one<S>, A.at(j, j), A.ld, T.at(1, j),
       T.ld);
  // Adds the product of the rows below the triangle, where both V1 and V2 are full.
  gemm(op_c<S>, Op::NoTrans, j - 1, jb, m - j - jb + 1, one<S>, A.at(j + jb, 1), A.ld, A.at(j + jb, j), A.ld,
       one<S>, T.at(1, j), T.ld);
  trmm(Side::Left, Uplo::Upper, Op::NoTrans, Diag::NonUnit, j - 1, jb, one<S>, T.data, T.ld, T.at(1, j),
       T.ld);
  trmm(Side::Right, Uplo::Upper, Op::NoTrans, Diag::NonUnit, j - 1, jb, minus_one<S>, T.at(j, j), T.ld,
       T.at(1, j), T.ld);
}

}  // namespace

// With nb = 16 and k = 40 the blocks start at columns 1, 17 and 33, with widths 16, 16 and 8. Each
// one leaves its own triangular factor on T's diagonal, and merge_factors fills in the part above
// it.
template <Scalar S>
void laqrf(Int m, Int n, S* a, Int lda, S* tau, S* t, Int ldt) {
  const Int nb =
      std::min(qel_lapack_ilaenv(1, is_complex<S> ? "ZLAQRF" : "DLAQRF", " ", m, n, -1, -1), panel_cap);
  const MatrixView<S> A{a, lda};
  const MatrixView<S> T{t, ldt};
  const Int k = std::min(m, n);
  if (n <= nb) {
    S work[panel_cap];
    Int info = 0;
    geqr2<S>(m, n, a, lda, tau, work, info);
    if constexpr (is_complex<S>) {
      larft<S>(Direct::Forward, Storev::Columnwise, m, k, a, lda, tau, t, ldt);
    } else {
      qel_lapack_dlarft_unb(Direct::Forward, Storev::Columnwise, m, k, a, lda, tau, t, ldt);
    }
    return;
  }
  for (Int j = 1; j <= k; j += nb) {
    const Int jb = std::min(nb, k - j + 1);
    laqrf<S>(m - j + 1, jb, A.at(j, j), lda, tau + (j - 1), T.at(j, j), ldt);
    // The rows of T below the new diagonal block serve as the update's scratch.
    larfb<S>(Side::Left, orth::op_c<S>, Direct::Forward, Storev::Columnwise, m - j + 1, n - j - jb + 1, jb,
             A.at(j, j), lda, T.at(j, j), ldt, A.at(j, j + jb), lda, T.at(j + jb, j), ldt);
    if (j > 1) merge_factors(m, j, jb, A, T);
  }
}

template <Scalar S>
void geqrf_seq(Int m, Int n, S* a, Int lda, S* tau, S* work, Int lwork, Int& info) {
  constexpr std::string_view name = is_complex<S> ? "ZGEQRF" : "DGEQRF";
  info = 0;
  const Int k = std::min(m, n);
  Int nb = qel_lapack_ilaenv(1, name, " ", m, k, -1, -1);
  Int lwkopt = n;
  Int nx = 0;
  // The optimum is fixed before a short lwork lowers nb, so work[0] still reports the full size.
  // For n = 100 and lwork = 1600, nb becomes at most 16. The caller's lwork >= n keeps nb at least
  // 1, without which the loop would not advance.
  if (nb < k) {
    nx = std::max(qel_lapack_ilaenv(3, name, " ", m, k, -1, -1), nb);
    if (nx < k) {
      lwkopt = n * nb;
      if (lwork >= 0 && lwork < n * nb) nb = lwork / n;
    }
  }
  if (lwork == -1) {
    work[0] = orth::size_value<S>(lwkopt);
    return;
  }
  const MatrixView<S> A{a, lda};
  Int i = 1;
  if (nb < k && nx < k) {
    while (nx < k - i + 1) {
      const Int ib = std::min(nb, k - i + 1);
      // work is used as an array with n rows: the factor takes the top ib rows, and the update's
      // scratch takes the rows below, which suffice for the n - i - ib + 1 trailing columns.
      laqrf<S>(m - i + 1, ib, A.at(i, i), lda, tau + (i - 1), work, n);
      // A set low bit in the hook's answer ends the call here, with the trailing columns not yet
      // updated by this panel and work[0] unset.
      if (qel_serv_progress(0, static_cast<std::int32_t>(i + ib - 1), name) & 1) return;
      larfb<S>(Side::Left, orth::op_c<S>, Direct::Forward, Storev::Columnwise, m - i + 1, n - i - ib + 1, ib,
               A.at(i, i), lda, work, n, A.at(i, i + ib), lda, work + ib, n);
      i += ib;
      nx = qel_lapack_ilaenv(3, name, " ", m - i + 1, k - i + 1, -1, -1);
      if (nx >= k - i + 1) break;
      // nb may only shrink, since a wider panel could overrun the caller's work.
      nb = std::min(nb, qel_lapack_ilaenv(1, name, " ", m - i + 1, k - i + 1, -1, -1));
    }
  }
  if (i <= k) {
    Int iinfo = 0;
    // Takes all columns from i to n, not just those up to k, so a wide matrix gets its right part
    // updated too.
    geqr2<S>(m - i + 1, n - i + 1, A.at(i, i), lda, tau + (i - 1), work, iinfo);
  }
  if (qel_serv_progress(0, static_cast<std::int32_t>(k), name) & 1) return;
  work[0] = orth::size_value<S>(lwkopt);
}

// The template bodies live in this file, so other files can link only to the types instantiated
// here.
template void geqr2<double>(Int, Int, double*, Int, double*, double*, Int&);
template void geqr2<zcomplex>(Int, Int, zcomplex*, Int, zcomplex*, zcomplex*, Int&);
template void laqrf<double>(Int, Int, double*, Int, double*, double*, Int);
template void geqrf_seq<double>(Int, Int, double*, Int, double*, double*, Int, Int&);
template void laqrf<zcomplex>(Int, Int, zcomplex*, Int, zcomplex*, zcomplex*, Int);
template void geqrf_seq<zcomplex>(Int, Int, zcomplex*, Int, zcomplex*, zcomplex*, Int, Int&);

}  // namespace qel
