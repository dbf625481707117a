// The divide-and-conquer tree with complex eigenvectors: the logged tree of the real solver,
// whose leaves multiply the complex columns of the reduction by their real eigenvectors and whose
// merges update complex columns by real matrices.
#include <algorithm>
#include <atomic>
#include <cmath>

#include <omp.h>

#include "blas/dispatch/level1.h"
#include "lapack/base/mixed_product.h"
#include "lapack/base/sort.h"
#include "lapack/symmetric/divide.h"
#include "lapack/symmetric/tridiag_qr.h"
#include "service/error.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {

namespace {

Int ceil_log2(Int n) {
  Int k = 0;
  while ((Int{1} << k) < n) ++k;
  return k;
}

Int leaf_limit(Int n, Int threads) {
  if (n == 400 || n == 800) return 100;
  if (n < 200) return 50;
  if (n < 700) return 100;
  if (n < 800) return threads == 1 ? 100 : 200;
  if (n < 7000) return 200;
  return 250;
}

Int round_up_256(Int x) { return 256 * (x / 256 + 1); }

struct Slabs {
  WorkBlock real, ints, status;
  Int rsize, isize;
  Slabs(Int threads, Int rsize_, Int isize_)
      : real(sizeof(double) * static_cast<std::size_t>(threads * rsize_)),
        ints(sizeof(Int) * static_cast<std::size_t>(threads * isize_)),
        status(sizeof(Int) * static_cast<std::size_t>(threads)),
        rsize(rsize_),
        isize(isize_) {
    if (ok()) std::fill_n(status.as<Int>(), threads, Int{0});
  }
  bool ok() const { return real && ints && status; }
  double* r(Int t) const { return real.as<double>() + t * rsize; }
  Int* iw(Int t) const { return ints.as<Int>() + t * isize; }
  Int& st(Int t) const { return status.as<Int>()[t]; }
};

Int last_nonzero(const Slabs& s, Int threads) {
  Int info = 0;
  for (Int t = 0; t < threads; ++t)
    if (s.st(t) != 0) info = s.st(t);
  return info;
}

void solve_complex_tree(Int qsiz, Int n, double* d, double* e, zcomplex* q, Int ldq, zcomplex* qstore,
                        Int ldqs, double* rwork, Int* iwork, Int& info, bool may_thread) {
  info = 0;
  if (qsiz < std::max<Int>(0, n)) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (ldq < std::max<Int>(1, n)) {
    info = -6;
  } else if (ldqs < std::max<Int>(1, n)) {
    info = -8;
  }
  if (info != 0) {
    qel_serv_xerbla("ZLAED0", -info);
    return;
  }
  if (n == 0) return;
  const Int threads = may_thread && n >= 100 ? qel_serv_get_max_threads() : 1;
  const Int smlsiz = leaf_limit(n, may_thread ? threads : 2);
  const bool want_threads = threads >= 2 && n >= 100;
  Slabs slabs(want_threads ? threads : 0, round_up_256(3 * n / 2 + qsiz * n + 2 * qsiz + 3),
              round_up_256(2 * n + 4));
  const bool threaded = want_threads && slabs.ok();

  double* const D = d - 1;
  double* const E = e - 1;
  Int* const IW = iwork - 1;
  const auto Q = [&](Int j) { return q + (j - 1) * ldq; };
  const auto QS = [&](Int j) { return qstore + (j - 1) * ldqs; };

  IW[1] = n;
  Int subpbs = 1, tlvls = 0;
  while (IW[subpbs] > smlsiz) {
    for (Int j = subpbs; j >= 1; --j) {
      IW[2 * j] = (IW[j] + 1) / 2;
      IW[2 * j - 1] = IW[j] / 2;
    }
    ++tlvls;
    subpbs *= 2;
  }
  for (Int j = 2; j <= subpbs; ++j) IW[j] += IW[j - 1];
  for (Int i = 1; i <= subpbs - 1; ++i) {
    const Int r = IW[i];
    D[r] -= std::fabs(E[r]);
    D[r + 1] -= std::fabs(E[r]);
  }
  Int* const indxq = iwork + 4 * n + 3;
  const Int lgn = ceil_log2(n);
  Int* const prmptr = iwork + 5 * n + 3;
  Int* const perm = prmptr + n * lgn;
  Int* const qptr = perm + n * lgn;
  Int* const givptr = qptr + n + 2;
  Int* const givcol = givptr + n * lgn;
  double* const givnum = rwork;
  double* const qs = rwork + 2 * n * lgn;
  double* const wrem = qs + n * n + 1;
  for (Int i = 0; i <= subpbs; ++i) {
    prmptr[i] = 1;
    givptr[i] = 1;
  }
  qptr[0] = 1;
  const auto fail_code = [&](Int submat, Int matsiz) { return submat * (n + 1) + submat + matsiz - 1; };
  const auto leaf = [&](Int i, double* scratch, double* scratch2, Int& status) {
    const Int submat = i == 0 ? 1 : IW[i] + 1;
    const Int matsiz = i == 0 ? IW[1] : IW[i + 1] - IW[i];
    Int pos = 1;
    for (Int j = 0; j < i; ++j) {
      const Int size = j == 0 ? IW[1] : IW[j + 1] - IW[j];
      pos += size * size;
    }
    double* block = qs + (pos - 1);
    qel_lapack_dsteqr('I', matsiz, &D[submat], &E[submat], block, matsiz, scratch, status);
    qel_lapack_zlacrm(qsiz, matsiz, Q(submat), ldq, block, matsiz, QS(submat), ldqs, scratch2);
    if (status > 0) status = fail_code(submat, matsiz);
  };
  if (threaded) {
#pragma omp parallel num_threads(static_cast <int>(threads))
    {
      const Int t = omp_get_thread_num();
#pragma omp for schedule(static)
      for (Int i = 0; i < subpbs; ++i) {
        if (slabs.st(t) != 0) continue;
        if (t == 0) {
          leaf(i, rwork, wrem, slabs.st(t));
        } else {
          leaf(i, slabs.r(t - 1), slabs.r(t - 1), slabs.st(t));
        }
      }
    }
    info = last_nonzero(slabs, threads);
    if (info != 0) return;
  } else {
    for (Int i = 0; i < subpbs; ++i) {
      leaf(i, rwork, wrem, info);
      if (info != 0) return;
    }
  }
  for (Int i = 0; i < subpbs; ++i) {
    const Int submat = i == 0 ? 1 : IW[i] + 1;
    const Int matsiz = i == 0 ? IW[1] : IW[i + 1] - IW[i];
    qptr[i + 1] = qptr[i] + matsiz * matsiz;
    for (Int j = 0; j < matsiz; ++j) indxq[submat - 1 + j] = j + 1;
  }

  Int curlvl = 1;
  while (subpbs > 1) {
    const Int spm2 = subpbs - 2;
    const auto shape = [&](Int i, Int& submat, Int& matsiz, Int& msd2) {
      if (i == 0) {
        submat = 1;
        matsiz = IW[2];
        msd2 = IW[1];
      } else {
        submat = IW[i] + 1;
        matsiz = IW[i + 2] - IW[i];
        msd2 = matsiz / 2;
      }
    };
    if (!threaded || spm2 == 0) {
      for (Int i = 0; i <= spm2; i += 2) {
        Int submat, matsiz, msd2;
        shape(i, submat, matsiz, msd2);
        double rho = E[submat + msd2 - 1];
        qel_lapack_zlaed7(matsiz, msd2, qsiz, tlvls, curlvl, i / 2, &D[submat], QS(submat), ldqs, rho,
                          &indxq[submat - 1], qs, qptr, prmptr, perm, givptr, givcol, givnum, Q(submat), wrem,
                          &IW[subpbs + 1], info);
        if (info > 0) info = fail_code(submat, matsiz);
        if (info != 0) return;
        IW[i / 2 + 1] = IW[i + 2];
      }
    } else {
      std::atomic<bool> failed{false};
      Int ptr = 1 + (Int{1} << tlvls);
      for (Int l = 1; l < curlvl; ++l) ptr += Int{1} << (tlvls - l);
#pragma omp parallel num_threads(static_cast <int>(threads))
      {
        const Int t = omp_get_thread_num();
#pragma omp for schedule(dynamic, 1) ordered
        for (Int i = 0; i <= spm2; i += 2) {
          Int submat, matsiz, msd2;
          shape(i, submat, matsiz, msd2);
          double rho = E[submat + msd2 - 1];
          const Int curprb = i / 2, curr = ptr + curprb;
          double* z = slabs.r(t);
          double* dlamda = z + matsiz;
          double* w = dlamda + matsiz;
          double* area = w + matsiz;
          Int* indx = slabs.iw(t);
          Int* indxp = indx + 3 * matsiz;
          Int& status = slabs.st(t);
          Int k = 0;
          const bool skip = status != 0 || failed.load();
#pragma omp ordered
          {
            if (!skip && !failed.load()) {
              qel_lapack_dlaeda(matsiz, tlvls, curlvl, curprb, prmptr, perm, givptr, givcol, givnum, qs, qptr,
                                z, dlamda, status);
              if (curlvl == tlvls) {
                qptr[curr - 1] = 1;
                prmptr[curr - 1] = 1;
                givptr[curr - 1] = 1;
              }
              if (status == 0) {
                qel_lapack_zlaed8(
                    k, matsiz, qsiz, QS(submat), ldqs, &D[submat], rho, msd2, z, dlamda, Q(submat), qsiz, w,
                    indxp, indx, &indxq[submat - 1], perm + (prmptr[curr - 1] - 1), givptr[curr],
                    givcol + 2 * (givptr[curr - 1] - 1), givnum + 2 * (givptr[curr - 1] - 1), status);
              }
              if (status != 0) {
                failed.store(true);
              } else {
                prmptr[curr] = prmptr[curr - 1] + matsiz;
                givptr[curr] += givptr[curr - 1];
                qptr[curr] = qptr[curr - 1] + k * k;
              }
            }
          }
          if (!skip && status == 0) {
            if (k == 0 || failed.load()) {
              for (Int j = 0; j < matsiz; ++j) indxq[submat - 1 + j] = j + 1;
            } else {
              double* block = qs + (qptr[curr - 1] - 1);
              qel_lapack_dlaed9(k, 1, k, matsiz, &D[submat], area, k, rho, dlamda, w, block, k, status);
              if (status != 0) {
                failed.store(true);
              } else {
                qel_lapack_zlacrm(qsiz, k, Q(submat), qsiz, block, k, QS(submat), ldqs, area);
                qel_lapack_dlamrg(k, matsiz - k, &D[submat], 1, -1, &indxq[submat - 1]);
              }
            }
            if (status > 0) status = fail_code(submat, matsiz);
          }
        }
      }
      for (Int i = 0; i <= spm2; i += 2) IW[i / 2 + 1] = IW[i + 2];
      info = last_nonzero(slabs, threads);
      if (info != 0) return;
    }
    subpbs /= 2;
    ++curlvl;
  }
#pragma omp parallel for schedule(static) if (may_thread)
  for (Int i = 1; i <= n; ++i) {
    const Int j = indxq[i - 1];
    rwork[i - 1] = D[j];
    qel_blas_xzcopy(qsiz, QS(j), 1, Q(i), 1);
  }
  qel_blas_xdcopy(n, rwork, 1, d, 1);
}

}  // namespace

void qel_lapack_zlaed0(Int qsiz, Int n, double* d, double* e, zcomplex* q, Int ldq, zcomplex* qstore,
                       Int ldqs, double* rwork, Int* iwork, Int& info) {
  if (qel_serv_get_max_threads() <= 1) {
    qel_lapack_zlaed0_seq(qsiz, n, d, e, q, ldq, qstore, ldqs, rwork, iwork, info);
    return;
  }
  solve_complex_tree(qsiz, n, d, e, q, ldq, qstore, ldqs, rwork, iwork, info, true);
}

void qel_lapack_zlaed0_seq(Int qsiz, Int n, double* d, double* e, zcomplex* q, Int ldq, zcomplex* qstore,
                           Int ldqs, double* rwork, Int* iwork, Int& info) {
  solve_complex_tree(qsiz, n, d, e, q, ldq, qstore, ldqs, rwork, iwork, info, false);
}

}  // namespace qel
