// The bidiagonal reduction drivers: the unblocked one-reflector-pair loop and the blocked loop of
// panels with their two trailing multiplies.
#include "lapack/svd/gebrd.h"

#include <algorithm>

#include "blas/drivers/dgemm_omp.h"
#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/reflector.h"
#include "service/error.h"

namespace qel {

void qel_lapack_dgebd2(Int m, Int n, double* a, Int lda, double* d, double* e, double* tauq, double* taup,
                       double* work, Int& info) {
  info = 0;
  if (m < 0) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (lda < std::max<Int>(1, m)) {
    info = -4;
  }
  if (info != 0) {
    qel_serv_xerbla("DGEBD2", -info);
    return;
  }
  const MatrixView<double> A{a, lda};
  const VectorView<double> D{d}, E{e}, TQ{tauq}, TP{taup};
  if (m >= n) {
    for (Int i = 1; i <= n; ++i) {
      qel_lapack_dlarfg(m - i + 1, A(i, i), A.at(std::min(i + 1, m), i), 1, TQ(i));
      D(i) = A(i, i);
      A(i, i) = 1.0;
      if (i < n)
        qel_lapack_dlarf(Side::Left, m - i + 1, n - i, A.at(i, i), 1, TQ(i), A.at(i, i + 1), lda, work);
      A(i, i) = D(i);
      if (i < n) {
        qel_lapack_dlarfg(n - i, A(i, i + 1), A.at(i, std::min(i + 2, n)), lda, TP(i));
        E(i) = A(i, i + 1);
        A(i, i + 1) = 1.0;
        qel_lapack_dlarf(Side::Right, m - i, n - i, A.at(i, i + 1), lda, TP(i), A.at(i + 1, i + 1), lda,
                         work);
        A(i, i + 1) = E(i);
      } else {
        TP(i) = 0.0;
      }
    }
  } else {
    for (Int i = 1; i <= m; ++i) {
      qel_lapack_dlarfg(n - i + 1, A(i, i), A.at(i, std::min(i + 1, n)), lda, TP(i));
      D(i) = A(i, i);
      A(i, i) = 1.0;
      if (i < m)
        qel_lapack_dlarf(Side::Right, m - i, n - i + 1, A.at(i, i), lda, TP(i), A.at(i + 1, i), lda, work);
      A(i, i) = D(i);
      if (i < m) {
        qel_lapack_dlarfg(m - i, A(i + 1, i), A.at(std::min(i + 2, m), i), 1, TQ(i));
        E(i) = A(i + 1, i);
        A(i + 1, i) = 1.0;
        qel_lapack_dlarf(Side::Left, m - i, n - i, A.at(i + 1, i), 1, TQ(i), A.at(i + 1, i + 1), lda, work);
        A(i + 1, i) = E(i);
      } else {
        TQ(i) = 0.0;
      }
    }
  }
}

void qel_lapack_dgebrd(Int m, Int n, double* a, Int lda, double* d, double* e, double* tauq, double* taup,
                       double* work, Int lwork, Int& info) {
  info = 0;
  Int nb = std::max<Int>(1, qel_lapack_ilaenv(1, "DGEBRD", " ", m, n, -1, -1));
  const Int lwkopt = (m + n) * nb;
  work[0] = static_cast<double>(lwkopt);
  if (m < 0) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (lda < std::max<Int>(1, m)) {
    info = -4;
  } else if (lwork < std::max<Int>({1, m, n}) && lwork != -1) {
    info = -10;
  }
  if (info != 0) {
    qel_serv_xerbla("DGEBRD", -info);
    return;
  }
  if (lwork == -1) return;
  const Int minmn = std::min(m, n);
  if (minmn == 0) {
    work[0] = 1.0;
    return;
  }

  // Panel width and crossover: a short workspace narrows the panels or drops them.
  double ws = static_cast<double>(std::max(m, n));
  const Int ldwrkx = m, ldwrky = n;
  Int nx = minmn;
  if (nb > 1 && nb < minmn) {
    nx = std::max(nb, qel_lapack_ilaenv(3, "DGEBRD", " ", m, n, -1, -1));
    if (nx < minmn) {
      ws = static_cast<double>((m + n) * nb);
      if (static_cast<double>(lwork) < ws) {
        const Int nbmin = qel_lapack_ilaenv(2, "DGEBRD", " ", m, n, -1, -1);
        if (lwork >= (m + n) * nbmin) {
          nb = lwork / (m + n);
        } else {
          nb = 1;
          nx = minmn;
        }
      }
    }
  }

  const MatrixView<double> A{a, lda};
  double* const x = work;
  double* const y = work + ldwrkx * nb;
  Int i = 1;
  for (; i <= minmn - nx; i += nb) {
    qel_lapack_dlabrd(m - i + 1, n - i + 1, nb, A.at(i, i), lda, d + (i - 1), e + (i - 1), tauq + (i - 1),
                      taup + (i - 1), x, ldwrkx, y, ldwrky);
    const Int mr = m - i - nb + 1, nr = n - i - nb + 1;
    qel_blas_dgemm(Op::NoTrans, Op::Trans, mr, nr, nb, -1.0, A.at(i + nb, i), lda, y + nb, ldwrky, 1.0,
                   A.at(i + nb, i + nb), lda);
    qel_blas_dgemm(Op::NoTrans, Op::NoTrans, mr, nr, nb, -1.0, x + nb, ldwrkx, A.at(i, i + nb), lda, 1.0,
                   A.at(i + nb, i + nb), lda);
    for (Int j = i; j <= i + nb - 1; ++j) {
      A(j, j) = d[j - 1];
      if (m >= n) {
        A(j, j + 1) = e[j - 1];
      } else {
        A(j + 1, j) = e[j - 1];
      }
    }
  }
  Int iinfo = 0;
  qel_lapack_dgebd2(m - i + 1, n - i + 1, A.at(i, i), lda, d + (i - 1), e + (i - 1), tauq + (i - 1),
                    taup + (i - 1), work, iinfo);
  work[0] = ws;
}

}  // namespace qel
