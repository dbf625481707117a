// The divide-and-conquer tree over one unreduced tridiagonal block, threaded and on one thread.
//
// The block is halved by rank-one tears until every piece has at most SMLSIZ rows; the pieces
// are solved by QL/QR and merged level by level. With full eigenvectors (icompq 2) a merge works
// on its diagonal block of q; otherwise (icompq 0, 1) through the log of the logged merges.
// Threaded, the leaves run in one region and the merges of each level but the last in another,
// every thread on its own scratch slab with its own status entry; the logged merges of a level
// run their deflations in level order (they share the log) and the rest concurrently.
#include <algorithm>
#include <atomic>
#include <cmath>

#include <omp.h>

#include "blas/dispatch/level1.h"
#include "blas/drivers/dgemm_omp.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/sort.h"
#include "lapack/symmetric/divide.h"
#include "lapack/symmetric/tridiag_qr.h"
#include "service/error.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {

namespace {

/// The smallest k with 2^k >= n.
Int ceil_log2(Int n) {
  Int k = 0;
  while ((Int{1} << k) < n) ++k;
  return k;
}

Int leaf_limit(Int icompq, Int n) {
  if (icompq == 2) return std::max<Int>(qel_lapack_ilaenv(9, "DLAED0", " ", 0, 0, 0, 0), 25);
  Int s = 25;
  if (n == 400 || n <= 50) {
    s = 25;
  } else if (n <= 500) {
    s = 50;
  } else if (n <= 2499) {
    s = 100;
  } else {
    s = 150;
  }
  return std::max<Int>(s, 25);
}

/// The per-thread scratch of the threaded path; empty when any allocation failed.
struct Slabs {
  WorkBlock work, ints, status;
  Int wsize, isize;
  Slabs(Int threads, Int wsize_, Int isize_)
      : work(sizeof(double) * static_cast<std::size_t>(threads * wsize_)),
        ints(sizeof(Int) * static_cast<std::size_t>(threads * isize_)),
        status(sizeof(Int) * static_cast<std::size_t>(threads)),
        wsize(wsize_),
        isize(isize_) {
    if (ok()) std::fill_n(status.as<Int>(), threads, Int{0});
  }
  bool ok() const { return work && ints && status; }
  double* w(Int t) const { return work.as<double>() + t * wsize; }
  Int* iw(Int t) const { return ints.as<Int>() + t * isize; }
  Int& st(Int t) const { return status.as<Int>()[t]; }
};

/// The thread number of the caller inside a region (0 outside one).
Int thread_number() { return omp_get_thread_num(); }

Int last_nonzero(const Slabs& s, Int threads) {
  Int info = 0;
  for (Int t = 0; t < threads; ++t)
    if (s.st(t) != 0) info = s.st(t);
  return info;
}

void solve_tree(Int icompq, Int qsiz, Int n, double* d, double* e, double* q, Int ldq, double* qstore,
                Int ldqs, double* work, Int* iwork, Int& info, bool may_thread) {
  info = 0;
  if (icompq < 0 || icompq > 2) {
    info = -1;
  } else if (icompq == 1 && qsiz < std::max<Int>(0, n)) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (ldq < std::max<Int>(1, n)) {
    info = -7;
  } else if (ldqs < std::max<Int>(1, n)) {
    info = -9;
  }
  if (info != 0) {
    qel_serv_xerbla("DLAED0", -info);
    return;
  }
  if (n == 0) return;
  const Int smlsiz = leaf_limit(icompq, n);

  const Int threads = may_thread ? qel_serv_get_max_threads() : 1;
  const bool leaves_threaded = threads > 1 && n >= 50;
  const bool merges_threaded = leaves_threaded && (icompq == 2 || (icompq == 1 && n <= 10000));
  const Int width = std::max(qsiz, n);
  Slabs slabs(leaves_threaded ? threads : 0, merges_threaded ? (width + 4) * n : 2 * smlsiz - 2,
              merges_threaded ? 4 * n : 1);
  const bool threaded = leaves_threaded && slabs.ok();
  const bool merge_region = threaded && merges_threaded;

  // 1-based views.
  double* const D = d - 1;
  double* const E = e - 1;
  Int* const IW = iwork - 1;
  const auto Q = [&](Int i, Int j) { return q + (i - 1) + (j - 1) * ldq; };
  const auto QS = [&](Int i, Int j) { return qstore + (i - 1) + (j - 1) * ldqs; };

  // The tree: IW(j) the last row of leaf j.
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

  Int* const indxq = iwork + 4 * n + 3;  // indxq[j - 1] is the entry of row j
  const Int lgn = ceil_log2(n);
  Int* const prmptr = iwork + 5 * n + 3;  // 0-based arrays of the log
  Int* const perm = prmptr + n * lgn;
  Int* const qptr = perm + n * lgn;
  Int* const givptr = qptr + n + 2;
  Int* const givcol = givptr + n * lgn;
  double* const givnum = work;
  double* const qs = work + 2 * n * lgn;  // the Q store
  double* const wrem = qs + n * n + 1;
  if (icompq != 2) {
    for (Int i = 0; i <= subpbs; ++i) {
      prmptr[i] = 1;
      givptr[i] = 1;
    }
    qptr[0] = 1;
  }

  const auto leaf = [&](Int i, double* scratch, Int& status) {
    const Int submat = i == 0 ? 1 : IW[i] + 1;
    const Int matsiz = i == 0 ? IW[1] : IW[i + 1] - IW[i];
    if (icompq == 2) {
      qel_lapack_dsteqr('I', matsiz, &D[submat], &E[submat], Q(submat, submat), ldq, scratch, status);
    } else {
      Int pos = 1;
      for (Int j = 0; j < i; ++j) {
        const Int size = j == 0 ? IW[1] : IW[j + 1] - IW[j];
        pos += size * size;
      }
      double* block = qs + (pos - 1);
      qel_lapack_dsteqr('I', matsiz, &D[submat], &E[submat], block, matsiz, scratch, status);
      if (status == 0 && icompq == 1) {
        qel_blas_dgemm(Op::NoTrans, Op::NoTrans, qsiz, matsiz, matsiz, 1.0, Q(1, submat), ldq, block, matsiz,
                       0.0, QS(1, submat), ldqs);
      }
    }
    if (status > 0) status = submat * (n + 1) + submat + matsiz - 1;
  };

  if (threaded) {
#pragma omp parallel num_threads(static_cast <int>(threads))
    {
      const Int t = thread_number();
#pragma omp for schedule(static)
      for (Int i = 0; i < subpbs; ++i) {
        if (slabs.st(t) == 0) leaf(i, slabs.w(t), slabs.st(t));
      }
    }
    info = last_nonzero(slabs, threads);
    if (info != 0) return;
  } else {
    for (Int i = 0; i < subpbs; ++i) {
      leaf(i, work, info);
      if (info != 0) return;
    }
  }
  for (Int i = 0; i < subpbs; ++i) {
    const Int submat = i == 0 ? 1 : IW[i] + 1;
    const Int matsiz = i == 0 ? IW[1] : IW[i + 1] - IW[i];
    if (icompq != 2) qptr[i + 1] = qptr[i] + matsiz * matsiz;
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
    const auto fail_code = [&](Int submat, Int matsiz) { return submat * (n + 1) + submat + matsiz - 1; };
    if (!merge_region || spm2 == 0) {
      for (Int i = 0; i <= spm2; i += 2) {
        Int submat, matsiz, msd2;
        shape(i, submat, matsiz, msd2);
        double rho = E[submat + msd2 - 1];
        if (icompq == 2) {
          qel_lapack_dlaed1(matsiz, &D[submat], Q(submat, submat), ldq, &indxq[submat - 1], rho, msd2, work,
                            &IW[subpbs + 1], info);
        } else {
          qel_lapack_dlaed7(icompq, matsiz, qsiz, tlvls, curlvl, i / 2, &D[submat], QS(1, submat), ldqs,
                            &indxq[submat - 1], rho, msd2, qs, qptr, prmptr, perm, givptr, givcol, givnum,
                            wrem, &IW[subpbs + 1], info);
        }
        if (info > 0) info = fail_code(submat, matsiz);
        if (info != 0) return;
        IW[i / 2 + 1] = IW[i + 2];
      }
    } else if (icompq == 2) {
#pragma omp parallel num_threads(static_cast <int>(threads))
      {
        const Int t = thread_number();
#pragma omp for schedule(static)
        for (Int i = 0; i <= spm2; i += 2) {
          if (slabs.st(t) != 0) continue;
          Int submat, matsiz, msd2;
          shape(i, submat, matsiz, msd2);
          double rho = E[submat + msd2 - 1];
          qel_lapack_dlaed1(matsiz, &D[submat], Q(submat, submat), ldq, &indxq[submat - 1], rho, msd2,
                            slabs.w(t), slabs.iw(t), slabs.st(t));
          if (slabs.st(t) > 0) slabs.st(t) = fail_code(submat, matsiz);
        }
      }
      for (Int i = 0; i <= spm2; i += 2) IW[i / 2 + 1] = IW[i + 2];
      info = last_nonzero(slabs, threads);
      if (info != 0) return;
    } else {
      // Logged merges: the log's bookkeeping in level order, the rest concurrently.
      std::atomic<bool> failed{false};
      Int ptr = 1 + (Int{1} << tlvls);
      for (Int l = 1; l < curlvl; ++l) ptr += Int{1} << (tlvls - l);
#pragma omp parallel num_threads(static_cast <int>(threads))
      {
        const Int t = thread_number();
#pragma omp for schedule(dynamic, 1) ordered
        for (Int i = 0; i <= spm2; i += 2) {
          Int submat, matsiz, msd2;
          shape(i, submat, matsiz, msd2);
          double rho = E[submat + msd2 - 1];
          const Int curprb = i / 2, curr = ptr + curprb;
          double* z = slabs.w(t);
          double* dlamda = z + matsiz;
          double* w = dlamda + matsiz;
          double* q2 = w + matsiz;
          double* s = q2 + matsiz * qsiz;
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
                qel_lapack_dlaed8(1, k, matsiz, qsiz, &D[submat], QS(1, submat), ldqs, &indxq[submat - 1],
                                  rho, msd2, z, dlamda, q2, qsiz, w, perm + (prmptr[curr - 1] - 1),
                                  givptr[curr], givcol + 2 * (givptr[curr - 1] - 1),
                                  givnum + 2 * (givptr[curr - 1] - 1), indxp, indx, status);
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
              qel_lapack_dlaed9(k, 1, k, matsiz, &D[submat], s, k, rho, dlamda, w, qs + (qptr[curr - 1] - 1),
                                k, status);
              if (status != 0) {
                failed.store(true);
              } else {
                qel_lapack_dlamrg(k, matsiz - k, &D[submat], 1, -1, &indxq[submat - 1]);
                qel_blas_dgemm(Op::NoTrans, Op::NoTrans, qsiz, k, k, 1.0, q2, qsiz, qs + (qptr[curr - 1] - 1),
                               k, 0.0, QS(1, submat), ldqs);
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

  // Reorder by indxq, now the sorting permutation of the block.
  if (icompq == 1) {
#pragma omp parallel for schedule(static) if (may_thread)
    for (Int i = 1; i <= n; ++i) {
      const Int j = indxq[i - 1];
      work[i - 1] = D[j];
      qel_blas_xdcopy(qsiz, QS(1, j), 1, Q(1, i), 1);
    }
    qel_blas_xdcopy(n, work, 1, d, 1);
  } else if (icompq == 2) {
#pragma omp parallel for schedule(static) if (may_thread)
    for (Int i = 1; i <= n; ++i) {
      const Int j = indxq[i - 1];
      work[i - 1] = D[j];
      qel_blas_xdcopy(n, Q(1, j), 1, work + n * i, 1);
    }
    qel_blas_xdcopy(n, work, 1, d, 1);
#pragma omp parallel for schedule(static) if (may_thread)
    for (Int j = 1; j <= n; ++j) qel_blas_xdcopy(n, work + n * j, 1, Q(1, j), 1);
  } else {
    for (Int i = 1; i <= n; ++i) work[i - 1] = D[indxq[i - 1]];
    qel_blas_xdcopy(n, work, 1, d, 1);
  }
}

}  // namespace

void qel_lapack_dlaed0(Int icompq, Int qsiz, Int n, double* d, double* e, double* q, Int ldq, double* qstore,
                       Int ldqs, double* work, Int* iwork, Int& info) {
  if (qel_serv_get_max_threads() <= 1) {
    qel_lapack_dlaed0_seq(icompq, qsiz, n, d, e, q, ldq, qstore, ldqs, work, iwork, info);
    return;
  }
  solve_tree(icompq, qsiz, n, d, e, q, ldq, qstore, ldqs, work, iwork, info, true);
}

void qel_lapack_dlaed0_seq(Int icompq, Int qsiz, Int n, double* d, double* e, double* q, Int ldq,
                           double* qstore, Int ldqs, double* work, Int* iwork, Int& info) {
  solve_tree(icompq, qsiz, n, d, e, q, ldq, qstore, ldqs, work, iwork, info, false);
}

}  // namespace qel
