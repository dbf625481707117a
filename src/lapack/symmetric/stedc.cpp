// The divide-and-conquer driver: splits the tridiagonal matrix at negligible off-diagonal
// entries, solves blocks of up to SMLSIZ rows by QL/QR and larger ones by the tree, each scaled
// to a largest entry of 1, and sorts the eigenpairs at the end. The complex driver solves its
// "I" problem in real arithmetic and copies the eigenvectors into Z.
#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/drivers/dgemm_omp.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/base/mixed_product.h"
#include "lapack/base/scale.h"
#include "lapack/base/sort.h"
#include "lapack/base/work_size.h"
#include "lapack/symmetric/divide.h"
#include "lapack/symmetric/norms.h"
#include "lapack/symmetric/tridiag_qr.h"
#include "service/error.h"

namespace qel {

namespace {

/// The integer part of log2(n), raised until 2^lgn >= n (at most twice).
Int workspace_lgn(Int n) {
  Int lgn = static_cast<Int>(std::log(static_cast<double>(n)) / 0.6931471805599453);
  if ((Int{1} << lgn) < n) ++lgn;
  if ((Int{1} << lgn) < n) ++lgn;
  return lgn;
}

/// The real driver's minimum lwork and liwork for order n.
void real_minimum(VectorJob compz, Int n, Int& lwmin, Int& liwmin) {
  lwmin = 1, liwmin = 1;
  if (n <= 1 || compz == VectorJob::None) return;
  const Int lgn = workspace_lgn(n);
  const WorkSize order = n;  // the sizes stop at the end of the range for the largest orders
  if (compz == VectorJob::Update) {
    // The last merge needs up to n^2 doubles behind the tree's other work: 4n^2 in all.
    lwmin = (1 + 3 * order + 2 * order * lgn + 4 * order * order).value();
    liwmin = (6 + 6 * order + 5 * order * lgn).value();
  } else {
    lwmin = (1 + 4 * order + order * order).value();
    liwmin = (3 + 5 * order).value();
  }
}

/// The complex driver's minimum lwork, lrwork and liwork for order n.
void complex_minimum(VectorJob compz, Int n, Int& lwmin, Int& lrwmin, Int& liwmin) {
  lwmin = 1, lrwmin = 1, liwmin = 1;
  if (n <= 1 || compz == VectorJob::None) return;
  const WorkSize order = n;  // the sizes stop at the end of the range for the largest orders
  if (compz == VectorJob::Update) {
    const Int lgn = workspace_lgn(n);
    lwmin = (order * order).value();
    lrwmin = (1 + 3 * order + 2 * order * lgn + 3 * order * order).value();
    liwmin = (6 + 6 * order + 5 * order * lgn).value();
  } else {
    lrwmin = (1 + 4 * order + 2 * order * order).value();
    liwmin = (3 + 5 * order).value();
  }
}

/// The end of the unreduced block that starts at start (1-based).
Int block_end(Int start, Int n, const double* D, const double* E, double eps) {
  Int finish = start;
  while (finish < n) {
    const double tiny = (std::sqrt(std::fabs(D[finish])) * eps) * std::sqrt(std::fabs(D[finish + 1]));
    if (!(std::fabs(E[finish]) > tiny)) break;
    ++finish;
  }
  return finish;
}

/// Whether the eigenpairs still need the final sort: always after a split (m, the order of the
/// last block, is below n), and also for an unsplit matrix whose tree left d out of order. The
/// merges order their deflated eigenvalues only up to rounding, so an unsplit result can stand a
/// few units apart in the wrong order; d already ascending exchanges nothing, and the check
/// spares the quadratic scan of the sort there.
bool needs_sort(Int m, Int n, const double* d) { return m != n || !std::is_sorted(d, d + n); }

}  // namespace

void qel_lapack_dstedc(char compz, Int n, double* d, double* e, double* z, Int ldz, double* work, Int lwork,
                       Int* iwork, Int liwork, Int& info) {
  info = 0;
  VectorJob job = VectorJob::None;
  const bool query = lwork == -1 || liwork == -1;
  if (!read_vector_job(compz, job)) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else {
    Int lwmin = 1, liwmin = 1;
    real_minimum(job, n, lwmin, liwmin);
    if (ldz < 1 || (accumulates(job) && ldz < std::max<Int>(1, n))) {
      info = -6;
    } else if (!query && lwork < lwmin) {
      info = -8;
    } else if (!query && liwork < liwmin) {
      info = -10;
    }
  }
  if (info != 0) {
    qel_serv_xerbla("DSTEDC", -info);
    return;
  }
  tridiag_divide_conquer(job, n, d, e, z, ldz, work, lwork, iwork, liwork, info);
}

void tridiag_divide_conquer(VectorJob compz, Int n, double* d, double* e, double* z, Int ldz, double* work,
                            Int lwork, Int* iwork, Int liwork, Int& info) {
  info = 0;
  const Int icompz = icompz_of(compz);
  const bool query = lwork == -1 || liwork == -1;
  Int lwmin = 1, liwmin = 1;
  real_minimum(compz, n, lwmin, liwmin);
  work[0] = static_cast<double>(lwmin);
  iwork[0] = liwmin;
  if (query || n == 0) return;
  if (n == 1) {
    if (icompz != 0) z[0] = 1.0;
    return;
  }
  const Int smlsiz = qel_lapack_ilaenv(9, "DSTEDC", " ", 0, 0, 0, 0);
  if (icompz == 0) {
    qel_lapack_dsterf(n, d, e, info);
    return;
  }
  if (n <= smlsiz) {
    tridiag_qr<double>(compz, n, d, e, z, ldz, work, info);
    return;
  }
  const Int storez = icompz == 1 ? n * n : 0;  // 0-based offset of the tree's own work
  if (icompz == 2) qel_lapack_dlaset(Region::Full, n, n, 0.0, 1.0, z, ldz);
  const double orgnrm = qel_lapack_dlanst(Norm::Max, n, d, e);
  if (orgnrm == 0.0 || orgnrm != orgnrm) return;
  const double eps = qel_lapack_dlamch('E');
  double* const D = d - 1;
  double* const E = e - 1;
  const auto Z = [&](Int i, Int j) { return z + (i - 1) + (j - 1) * ldz; };
  Int start = 1;
  Int m = 0;
  while (start <= n) {
    const Int finish = block_end(start, n, D, E, eps);
    m = finish - start + 1;
    if (m > smlsiz) {
      const double nrm = qel_lapack_dlanst(Norm::Max, m, &D[start], &E[start]);
      lascl<double>(MatrixKind::General, 0, 0, nrm, 1.0, m, 1, &D[start], m, info);
      lascl<double>(MatrixKind::General, 0, 0, nrm, 1.0, m - 1, 1, &E[start], m - 1, info);
      const Int r = icompz == 1 ? 1 : start;
      qel_lapack_dlaed0(icompz, n, m, &D[start], &E[start], Z(r, start), ldz, work, n, work + storez, iwork,
                        info);
      if (info != 0) {
        info = (info / (m + 1) + start - 1) * (n + 1) + (info % (m + 1)) + start - 1;
        return;
      }
      lascl<double>(MatrixKind::General, 0, 0, 1.0, nrm, m, 1, &D[start], m, info);
    } else if (m > 1) {
      if (icompz == 2) {
        tridiag_qr<double>(VectorJob::FromIdentity, m, &D[start], &E[start], Z(start, start), ldz, work,
                           info);
      } else {
        tridiag_qr<double>(VectorJob::FromIdentity, m, &D[start], &E[start], work, m, work + m * m, info);
        qel_lapack_dlacpy(Region::Full, n, m, Z(1, start), ldz, work + storez, n);
        qel_blas_dgemm(Op::NoTrans, Op::NoTrans, n, m, m, 1.0, work + storez, n, work, m, 0.0, Z(1, start),
                       ldz);
      }
      if (info != 0) {
        info = start * (n + 1) + finish;
        return;
      }
    }
    start = finish + 1;
  }
  if (needs_sort(m, n, d))
    sort_pairs(n, d, [&](Int i, Int k) { qel_blas_xdswap(n, Z(1, i), 1, Z(1, k), 1); });
  work[0] = static_cast<double>(lwmin);
  iwork[0] = liwmin;
}

void qel_lapack_zstedc(char compz, Int n, double* d, double* e, zcomplex* z, Int ldz, zcomplex* work,
                       Int lwork, double* rwork, Int lrwork, Int* iwork, Int liwork, Int& info) {
  info = 0;
  VectorJob job = VectorJob::None;
  const bool query = lwork == -1 || lrwork == -1 || liwork == -1;
  if (!read_vector_job(compz, job)) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else {
    Int lwmin = 1, lrwmin = 1, liwmin = 1;
    complex_minimum(job, n, lwmin, lrwmin, liwmin);
    if (ldz < 1 || (accumulates(job) && ldz < std::max<Int>(1, n))) {
      info = -6;
    } else if (!query && lwork < lwmin) {
      info = -8;
    } else if (!query && lrwork < lrwmin) {
      info = -10;
    } else if (!query && liwork < liwmin) {
      info = -12;
    }
  }
  if (info != 0) {
    qel_serv_xerbla("ZSTEDC", -info);
    return;
  }
  tridiag_divide_conquer(job, n, d, e, z, ldz, work, lwork, rwork, lrwork, iwork, liwork, info);
}

void tridiag_divide_conquer(VectorJob compz, Int n, double* d, double* e, zcomplex* z, Int ldz,
                            zcomplex* work, Int lwork, double* rwork, Int lrwork, Int* iwork, Int liwork,
                            Int& info) {
  info = 0;
  const Int icompz = icompz_of(compz);
  const bool query = lwork == -1 || lrwork == -1 || liwork == -1;
  Int lwmin = 1, lrwmin = 1, liwmin = 1;
  complex_minimum(compz, n, lwmin, lrwmin, liwmin);
  work[0] = zcomplex{static_cast<double>(lwmin), 0.0};
  rwork[0] = static_cast<double>(lrwmin);
  iwork[0] = liwmin;
  if (query || n == 0) return;
  if (n == 1) {
    if (icompz != 0) z[0] = zcomplex{1.0, 0.0};
    return;
  }
  const Int smlsiz = qel_lapack_ilaenv(9, "ZSTEDC", " ", 0, 0, 0, 0);
  if (icompz == 0) {
    qel_lapack_dsterf(n, d, e, info);
    return;
  }
  if (n <= smlsiz) {
    tridiag_qr<zcomplex>(compz, n, d, e, z, ldz, rwork, info);
    return;
  }
  const auto Z = [&](Int i, Int j) { return z + (i - 1) + (j - 1) * ldz; };
  if (icompz == 2) {
    qel_lapack_dlaset(Region::Full, n, n, 0.0, 1.0, rwork, n);
    const Int ll = n * n + 1;
    tridiag_divide_conquer(VectorJob::FromIdentity, n, d, e, rwork, n, rwork + (ll - 1), lrwork - ll + 1,
                           iwork, liwork, info);
    for (Int j = 1; j <= n; ++j)
      for (Int i = 1; i <= n; ++i) *Z(i, j) = zcomplex{rwork[(j - 1) * n + i - 1], 0.0};
    return;
  }
  const double orgnrm = qel_lapack_dlanst(Norm::Max, n, d, e);
  if (orgnrm == 0.0 || orgnrm != orgnrm) return;
  const double eps = qel_lapack_dlamch('E');
  double* const D = d - 1;
  double* const E = e - 1;
  Int start = 1;
  Int m = 0;
  while (start <= n) {
    const Int finish = block_end(start, n, D, E, eps);
    m = finish - start + 1;
    if (m > smlsiz) {
      const double nrm = qel_lapack_dlanst(Norm::Max, m, &D[start], &E[start]);
      lascl<double>(MatrixKind::General, 0, 0, nrm, 1.0, m, 1, &D[start], m, info);
      lascl<double>(MatrixKind::General, 0, 0, nrm, 1.0, m - 1, 1, &E[start], m - 1, info);
      qel_lapack_zlaed0(n, m, &D[start], &E[start], Z(1, start), ldz, work, n, rwork, iwork, info);
      if (info > 0) {
        info = (info / (m + 1) + start - 1) * (n + 1) + (info % (m + 1)) + start - 1;
        return;
      }
      lascl<double>(MatrixKind::General, 0, 0, 1.0, nrm, m, 1, &D[start], m, info);
    } else if (m > 1) {
      tridiag_qr<double>(VectorJob::FromIdentity, m, &D[start], &E[start], rwork, m, rwork + m * m, info);
      qel_lapack_zlacrm(n, m, Z(1, start), ldz, rwork, m, work, n, rwork + m * m);
      qel_lapack_zlacpy(Region::Full, n, m, work, n, Z(1, start), ldz);
      if (info > 0) {
        info = start * (n + 1) + finish;
        return;
      }
    }
    start = finish + 1;
  }
  if (needs_sort(m, n, d))
    sort_pairs(n, d, [&](Int i, Int k) { qel_blas_xzswap(n, Z(1, i), 1, Z(1, k), 1); });
  work[0] = zcomplex{static_cast<double>(lwmin), 0.0};
  rwork[0] = static_cast<double>(lrwmin);
  iwork[0] = liwmin;
}

}  // namespace qel
