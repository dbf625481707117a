// Generation of Q, blocked and unblocked. The blocked QR and LQ generators are one body: the LQ
// case is the QR case with rows and columns exchanged, which `Orientation` expresses.
#include "lapack/orthogonal/generate.h"

#include <algorithm>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/blas_calls.h"
#include "lapack/orthogonal/block_reflector.h"
#include "lapack/orthogonal/reflector.h"
#include "service/error.h"

namespace qel {

namespace {

/// The checks every generator starts with; `wide` for LQ and RQ (k <= m <= n), else QR (k <= n <=
/// m): m (-1), n (-2), k (-3) and lda (-5). The first failure as -position, or 0.
Int generator_error(bool wide, Int m, Int n, Int k, Int lda) {
  if (m < 0) return -1;
  if (wide ? n < m : (n < 0 || n > m)) return -2;
  if (k < 0 || k > (wide ? m : n)) return -3;
  if (lda < std::max<Int>(1, m)) return -5;
  return 0;
}

/// The checks of the unblocked generators into info, the first failure reported under `name`.
bool generator_args_ok(std::string_view name, bool wide, Int m, Int n, Int k, Int lda, Int& info) {
  info = generator_error(wide, m, n, k, lda);
  if (info != 0) qel_serv_xerbla(name, -info);
  return info == 0;
}

}  // namespace

template <Scalar T>
void org2r(Int m, Int n, Int k, T* a, Int lda, const T* tau, T* work, Int& info) {
  using namespace orth;
  if (!generator_args_ok(is_complex<T> ? "ZUNG2R" : "DORG2R", false, m, n, k, lda, info)) return;
  if (n <= 0) return;
  const MatrixView<T> A{a, lda};
  for (Int j = k + 1; j <= n; ++j) {
    for (Int l = 1; l <= m; ++l) A(l, j) = zero<T>;
    A(j, j) = one<T>;
  }
  for (Int i = k; i >= 1; --i) {
    if (i < n) {
      A(i, i) = one<T>;
      larf<T>(Side::Left, m - i + 1, n - i, A.at(i, i), 1, tau[i - 1], A.at(i, i + 1), lda, work);
    }
    if (i < m) scal(m - i, -tau[i - 1], A.at(i + 1, i), 1);
    A(i, i) = one_minus(tau[i - 1]);
    for (Int l = 1; l <= i - 1; ++l) A(l, i) = zero<T>;
  }
}

template <Scalar T>
void orgl2(Int m, Int n, Int k, T* a, Int lda, const T* tau, T* work, Int& info) {
  using namespace orth;
  if (!generator_args_ok(is_complex<T> ? "ZUNGL2" : "DORGL2", true, m, n, k, lda, info)) return;
  if (m <= 0) return;
  const MatrixView<T> A{a, lda};
  if (k < m) {
    for (Int j = 1; j <= n; ++j) {
      for (Int l = k + 1; l <= m; ++l) A(l, j) = zero<T>;
      if (j > k && j <= m) A(j, j) = one<T>;
    }
  }
  for (Int i = k; i >= 1; --i) {
    if (i < n) {
      // The complex row holds the conjugated vector: reflect with it conjugated back.
      lacgv(n - i, A.at(i, i + 1), lda);
      if (i < m) {
        A(i, i) = one<T>;
        larf<T>(Side::Right, m - i, n - i + 1, A.at(i, i), lda, conj(tau[i - 1]), A.at(i + 1, i), lda, work);
      }
      scal(n - i, -tau[i - 1], A.at(i, i + 1), lda);
      lacgv(n - i, A.at(i, i + 1), lda);
    }
    A(i, i) = one_minus(conj(tau[i - 1]));
    for (Int l = 1; l <= i - 1; ++l) A(i, l) = zero<T>;
  }
}

void qel_lapack_dorgr2(Int m, Int n, Int k, double* a, Int lda, const double* tau, double* work, Int& info) {
  if (!generator_args_ok("DORGR2", true, m, n, k, lda, info)) return;
  if (m <= 0) return;
  const MatrixView<double> A{a, lda};
  if (k < m) {
    for (Int j = 1; j <= n; ++j) {
      for (Int l = 1; l <= m - k; ++l) A(l, j) = 0.0;
      if (j > n - m && j <= n - k) A(m - n + j, j) = 1.0;
    }
  }
  for (Int i = 1; i <= k; ++i) {
    const Int ii = m - k + i, c = n - m + ii;
    A(ii, c) = 1.0;
    qel_lapack_dlarf(Side::Right, ii - 1, c, A.at(ii, 1), lda, tau[i - 1], a, lda, work);
    qel_blas_xdscal(c - 1, -tau[i - 1], A.at(ii, 1), lda);
    A(ii, c) = 1.0 - tau[i - 1];
    for (Int l = c + 1; l <= n; ++l) A(ii, l) = 0.0;
  }
}

namespace {

/// QR: reflectors in columns, Q built column-wise; LQ: the transpose of that picture.
enum class Orientation : bool { QR, LQ };

template <Scalar T, Orientation O>
void orgxx(Int m, Int n, Int k, T* a, Int lda, const T* tau, T* work, Int lwork, Int& info) {
  constexpr bool lq = O == Orientation::LQ;
  constexpr bool z = is_complex<T>;
  constexpr std::string_view name = lq ? (z ? "ZUNGLQ" : "DORGLQ") : (z ? "ZUNGQR" : "DORGQR");
  // `len` counts along the reflectors (m for QR, n for LQ), `wid` across them (n, m).
  const Int len = lq ? n : m, wid = lq ? m : n;
  Int nb = qel_lapack_ilaenv(1, name, " ", m, n, k, -1);
  const Int lwkopt = std::max<Int>(1, wid) * nb;
  work[0] = orth::size_value<T>(lwkopt);
  info = generator_error(lq, m, n, k, lda);
  if (info == 0 && lwork < std::max<Int>(1, wid) && lwork != -1) info = -8;
  if (info != 0) {
    qel_serv_xerbla(name, -info);
    return;
  }
  if (lwork == -1) return;
  if (wid <= 0) {
    work[0] = orth::one<T>;
    return;
  }

  Int nbmin = 2, nx = 0, iws = wid, ldwork = wid;
  if (nb > 1 && nb < k) {
    nx = std::max<Int>(0, qel_lapack_ilaenv(3, name, " ", m, n, k, -1));
    if (nx < k) {
      iws = ldwork * nb;
      if (lwork < iws) {
        nb = lwork / ldwork;
        nbmin = std::max<Int>(2, qel_lapack_ilaenv(2, name, " ", m, n, k, -1));
      }
    }
  }

  const MatrixView<T> A{a, lda};
  // Entry (p, q) with p along the reflectors and q across them.
  const auto at = [&](Int p, Int q) { return lq ? A.at(q, p) : A.at(p, q); };
  const auto zero = [&](Int p0, Int p1, Int q0, Int q1) {
    for (Int q = q0; q <= q1; ++q) {
      for (Int p = p0; p <= p1; ++p) *at(p, q) = orth::zero<T>;
    }
  };
  const auto unblocked = [&](Int rows, Int cols, Int kk, T* sub, const T* t) {
    Int iinfo = 0;
    if (lq) {
      orgl2<T>(rows, cols, kk, sub, lda, t, work, iinfo);
    } else {
      org2r<T>(rows, cols, kk, sub, lda, t, work, iinfo);
    }
  };

  Int ki = 0, kk = 0;
  if (nb >= nbmin && nb < k && nx < k) {
    ki = ((k - nx - 1) / nb) * nb;
    kk = std::min(k, ki + nb);
    // Across-rows 1..kk of the trailing reflector-free part start as zeros.
    zero(1, kk, kk + 1, wid);
  }
  // The last k - kk reflectors form the trailing corner first (all of Q when kk = 0).
  if (kk < wid) unblocked(m - kk, n - kk, k - kk, A.at(kk + 1, kk + 1), tau + kk);
  if (kk > 0) {
    for (Int i = ki + 1; i >= 1; i -= nb) {
      const Int ib = std::min(nb, k - i + 1);
      if (i + ib <= wid) {
        const Storev sv = lq ? Storev::Rowwise : Storev::Columnwise;
        larft<T>(Direct::Forward, sv, len - i + 1, ib, A.at(i, i), lda, tau + (i - 1), work, ldwork);
        if (lq) {
          larfb<T>(Side::Right, orth::op_c<T>, Direct::Forward, sv, m - i - ib + 1, n - i + 1, ib, A.at(i, i),
                   lda, work, ldwork, A.at(i + ib, i), lda, work + ib, ldwork);
        } else {
          larfb<T>(Side::Left, Op::NoTrans, Direct::Forward, sv, m - i + 1, n - i - ib + 1, ib, A.at(i, i),
                   lda, work, ldwork, A.at(i, i + ib), lda, work + ib, ldwork);
        }
      }
      if (lq) {
        unblocked(ib, n - i + 1, ib, A.at(i, i), tau + (i - 1));
      } else {
        unblocked(m - i + 1, ib, ib, A.at(i, i), tau + (i - 1));
      }
      zero(1, i - 1, i, i + ib - 1);
    }
  }
  work[0] = orth::size_value<T>(iws);
}

}  // namespace

template <Scalar T>
void orgqr(Int m, Int n, Int k, T* a, Int lda, const T* tau, T* work, Int lwork, Int& info) {
  orgxx<T, Orientation::QR>(m, n, k, a, lda, tau, work, lwork, info);
}

template <Scalar T>
void orglq(Int m, Int n, Int k, T* a, Int lda, const T* tau, T* work, Int lwork, Int& info) {
  orgxx<T, Orientation::LQ>(m, n, k, a, lda, tau, work, lwork, info);
}

template void org2r<double>(Int, Int, Int, double*, Int, const double*, double*, Int&);
template void org2r<zcomplex>(Int, Int, Int, zcomplex*, Int, const zcomplex*, zcomplex*, Int&);
template void orgl2<double>(Int, Int, Int, double*, Int, const double*, double*, Int&);
template void orgl2<zcomplex>(Int, Int, Int, zcomplex*, Int, const zcomplex*, zcomplex*, Int&);
template void orgqr<double>(Int, Int, Int, double*, Int, const double*, double*, Int, Int&);
template void orglq<double>(Int, Int, Int, double*, Int, const double*, double*, Int, Int&);
template void orgqr<zcomplex>(Int, Int, Int, zcomplex*, Int, const zcomplex*, zcomplex*, Int, Int&);
template void orglq<zcomplex>(Int, Int, Int, zcomplex*, Int, const zcomplex*, zcomplex*, Int, Int&);

}  // namespace qel
