// LQ and RQ factorizations on one thread.
#include "lapack/orthogonal/lq.h"

#include <algorithm>

#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/block_reflector.h"
#include "lapack/orthogonal/reflector.h"
#include "service/error.h"
#include "service/progress.h"

namespace qel {

namespace {

/// The checks shared by the unblocked factorizations; reports under `name`.
bool unblocked_args_ok(std::string_view name, Int m, Int n, Int lda, Int& info) {
  info = 0;
  if (m < 0) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (lda < std::max<Int>(1, m)) {
    info = -4;
  }
  if (info != 0) qel_serv_xerbla(name, -info);
  return info == 0;
}

}  // namespace

void qel_lapack_dgelq2(Int m, Int n, double* a, Int lda, double* tau, double* work, Int& info) {
  if (!unblocked_args_ok("DGELQ2", m, n, lda, info)) return;
  const Int k = std::min(m, n);
  const MatrixView<double> A{a, lda};
  for (Int i = 1; i <= k; ++i) {
    qel_lapack_dlarfg(n - i + 1, A(i, i), A.at(i, std::min(i + 1, n)), lda, tau[i - 1]);
    if (i < m) {
      const double aii = A(i, i);
      A(i, i) = 1.0;
      qel_lapack_dlarf(Side::Right, m - i, n - i + 1, A.at(i, i), lda, tau[i - 1], A.at(i + 1, i), lda, work);
      A(i, i) = aii;
    }
  }
}

void qel_lapack_dgerq2(Int m, Int n, double* a, Int lda, double* tau, double* work, Int& info) {
  if (!unblocked_args_ok("DGERQ2", m, n, lda, info)) return;
  const Int k = std::min(m, n);
  const MatrixView<double> A{a, lda};
  for (Int i = k; i >= 1; --i) {
    const Int r = m - k + i, c = n - k + i;
    qel_lapack_dlarfg(c, A(r, c), A.at(r, 1), lda, tau[i - 1]);
    const double arc = A(r, c);
    A(r, c) = 1.0;
    qel_lapack_dlarf(Side::Right, r - 1, c, A.at(r, 1), lda, tau[i - 1], a, lda, work);
    A(r, c) = arc;
  }
}

void qel_lapack_dgelqf(Int m, Int n, double* a, Int lda, double* tau, double* work, Int lwork, Int& info) {
  info = 0;
  Int nb = qel_lapack_ilaenv(1, "DGELQF", " ", m, n, -1, -1);
  const Int lwkopt = m * nb;
  if (m < 0) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (lda < std::max<Int>(1, m)) {
    info = -4;
  } else if (lwork < std::max<Int>(1, m) && lwork != -1) {
    info = -7;
  }
  if (info != 0) {
    work[0] = static_cast<double>(lwkopt);
    qel_serv_xerbla("DGELQF", -info);
    return;
  }
  work[0] = static_cast<double>(lwkopt);
  if (lwork == -1) return;
  const Int k = std::min(m, n);
  if (k == 0) {
    work[0] = 1.0;
    return;
  }

  Int nbmin = 2, nx = 0, iws = m;
  if (nb > 1 && nb < k) {
    nx = std::max<Int>(0, qel_lapack_ilaenv(3, "DGELQF", " ", m, n, -1, -1));
    if (nx < k) {
      iws = m * nb;
      if (lwork < iws) {
        nb = lwork / m;
        nbmin = std::max<Int>(2, qel_lapack_ilaenv(2, "DGELQF", " ", m, n, -1, -1));
      }
    }
  }

  const MatrixView<double> A{a, lda};
  Int i = 1;
  Int iinfo = 0;
  if (nb >= nbmin && nb < k && nx < k) {
    for (; i <= k - nx; i += nb) {
      const Int ib = std::min(k - i + 1, nb);
      qel_lapack_dgelq2(ib, n - i + 1, A.at(i, i), lda, tau + (i - 1), work, iinfo);
      if (qel_serv_progress(0, static_cast<std::int32_t>(i + ib - 1), "DGELQF") & 1) return;
      if (i + ib <= m) {
        // T in rows 1..ib of the workspace, the update's scratch below it.
        qel_lapack_dlarft(Direct::Forward, Storev::Rowwise, n - i + 1, ib, A.at(i, i), lda, tau + (i - 1),
                          work, m);
        qel_lapack_dlarfb(Side::Right, Op::NoTrans, Direct::Forward, Storev::Rowwise, m - i - ib + 1,
                          n - i + 1, ib, A.at(i, i), lda, work, m, A.at(i + ib, i), lda, work + ib, m);
      }
    }
  }
  if (i <= k) qel_lapack_dgelq2(m - i + 1, n - i + 1, A.at(i, i), lda, tau + (i - 1), work, iinfo);
  if (qel_serv_progress(0, static_cast<std::int32_t>(k), "DGELQF") & 1) return;
  work[0] = static_cast<double>(iws);
}

}  // namespace qel
