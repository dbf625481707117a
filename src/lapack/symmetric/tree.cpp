// The divide-and-conquer tree over one unreduced tridiagonal block, threaded and on one thread.
//
// The block is halved by rank-one tears until every piece has at most SMLSIZ rows; the pieces
// are solved by QL/QR and merged level by level. With full eigenvectors (icompq 2) a merge works
// on its diagonal block of q; otherwise (icompq 0, 1) through the log of the logged merges.
// Threaded, the leaves run in one region and the merges of each level but the last in another,
// every thread on its own scratch slab with its own status entry; the logged merges of a level
// run their deflations in level order (they share the log) and the rest concurrently.
#include <algorithm>

#include <omp.h>

#include "blas/dispatch/level1.h"
#include "blas/drivers/dgemm_omp.h"
#include "lapack/base/ilaenv.h"
#include "lapack/symmetric/divide.h"
#include "lapack/symmetric/tree_steps.h"
#include "lapack/symmetric/tridiag_qr.h"
#include "service/error.h"
#include "service/threads.h"

namespace qel {

namespace {

// Picks the largest leaf the tree may keep, never below 25 rows. With icompq 2 the block size
// table decides; otherwise only n does: 300 gives 50, 2000 gives 100 and 3000 gives 150, while 400
// is singled out for 25 although 399 and 401 both give 50.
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

using dc::Log;
using dc::Slabs;

// Solves one block in place: leaves first, then pairwise merges, then a sort of d. With icompq 2
// the vectors stay in q throughout. With icompq 1 q supplies a basis of qsiz rows, the products
// build up in qstore, and the sorted columns return to q. With icompq 0 only d is a result. A bad
// argument is reported and leaves the data untouched; a positive info comes from a failed leaf or
// merge and returns before the final sort, so d is then unordered and partly merged.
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
  // Merges are shared out only for icompq 2, or for icompq 1 up to n = 10000, since each thread
  // then needs about width * n doubles of its own: n = qsiz = 1000 asks for 1004 * 1000. In the
  // other cases a slab holds just the 2 * smlsiz - 2 doubles a leaf solve uses.
  const bool merges_threaded = leaves_threaded && (icompq == 2 || (icompq == 1 && n <= 10000));
  const Int width = std::max(qsiz, n);
  Slabs slabs(leaves_threaded ? threads : 0, merges_threaded ? (width + 4) * n : 2 * smlsiz - 2,
              merges_threaded ? 4 * n : 1);
  // Without usable slabs the leaves and merges fall back to the calling thread, which takes its
  // scratch from work and iwork.
  const bool threaded = leaves_threaded && slabs.ok();
  const bool merge_region = threaded && merges_threaded;

  // 1-based views.
  double* const D = d - 1;
  double* const E = e - 1;
  Int* const IW = iwork - 1;
  const auto Q = [&](Int i, Int j) { return q + (i - 1) + (j - 1) * ldq; };
  const auto QS = [&](Int i, Int j) { return qstore + (i - 1) + (j - 1) * ldqs; };

  // The tree: IW(j) the last row of leaf j.
  Int subpbs = 0, tlvls = 0;
  dc::split_leaves(n, smlsiz, d, e, iwork, subpbs, tlvls);

  const Log log(n, iwork, work);
  if (icompq != 2) log.start(subpbs);

  const auto leaf = [&](Int i, double* scratch, Int& status) {
    Int submat, matsiz;
    dc::leaf_rows(iwork, i, submat, matsiz);
    if (icompq == 2) {
      tridiag_qr<double>(VectorJob::FromIdentity, matsiz, &D[submat], &E[submat], Q(submat, submat), ldq,
                         scratch, status);
    } else {
      // The place of the leaf's square block is worked out from iwork alone, because log.qptr is
      // filled only after all leaves are done. This lets the leaves run in any order.
      double* block = log.qs + (dc::leaf_store(iwork, i) - 1);
      tridiag_qr<double>(VectorJob::FromIdentity, matsiz, &D[submat], &E[submat], block, matsiz, scratch,
                         status);
      if (status == 0 && icompq == 1) {
        // The leaf's vectors are carried into the full basis here, so later merges need to combine
        // only columns of qstore.
        qel_blas_dgemm(Op::NoTrans, Op::NoTrans, qsiz, matsiz, matsiz, 1.0, Q(1, submat), ldq, block, matsiz,
                       0.0, QS(1, submat), ldqs);
      }
    }
    if (status > 0) status = dc::fail_code(n, submat, matsiz);
  };

  if (threaded) {
#pragma omp parallel num_threads(static_cast <int>(threads))
    {
      const Int t = omp_get_thread_num();
#pragma omp for schedule(static)
      for (Int i = 0; i < subpbs; ++i) {
        // A worksharing loop cannot be left early, so a thread that has failed skips its remaining
        // leaves and keeps its status; the other threads carry on until the region ends.
        if (slabs.st(t) == 0) leaf(i, slabs.w(t), slabs.st(t));
      }
    }
    info = slabs.last_nonzero(threads);
    if (info != 0) return;
  } else {
    for (Int i = 0; i < subpbs; ++i) {
      leaf(i, work, info);
      if (info != 0) return;
    }
  }
  for (Int i = 0; i < subpbs; ++i) {
    Int submat, matsiz;
    dc::leaf_rows(iwork, i, submat, matsiz);
    // A running sum, so it must go in leaf order: leaves of 25 and 26 rows advance the pointer by
    // 625 and then 676. The identity permutation below counts from 1 within each leaf and tells
    // the merges that its eigenvalues are already ascending.
    if (icompq != 2) log.qptr[i + 1] = log.qptr[i] + matsiz * matsiz;
    for (Int j = 0; j < matsiz; ++j) log.indxq[submat - 1 + j] = j + 1;
  }

  Int curlvl = 1;
  // Each round merges neighbours and halves subpbs: four leaves give merges at i = 0 and 2, then a
  // single one with spm2 = 0. That last merge covers the whole block, so there is nothing to share
  // out and it runs on the calling thread.
  while (subpbs > 1) {
    const Int spm2 = subpbs - 2;
    if (!merge_region || spm2 == 0) {
      for (Int i = 0; i <= spm2; i += 2) {
        Int submat, matsiz, msd2;
        dc::merge_rows(iwork, i, submat, matsiz, msd2);
        // The off-diagonal entry that joins the two halves: with submat 1 and msd2 25 it is E[25],
        // between rows 25 and 26.
        double rho = E[submat + msd2 - 1];
        if (icompq == 2) {
          qel_lapack_dlaed1(matsiz, &D[submat], Q(submat, submat), ldq, &log.indxq[submat - 1], rho, msd2,
                            work, &IW[subpbs + 1], info);
        } else {
          qel_lapack_dlaed7(icompq, matsiz, qsiz, tlvls, curlvl, i / 2, &D[submat], QS(1, submat), ldqs,
                            &log.indxq[submat - 1], rho, msd2, log.qs, log.qptr, log.prmptr, log.perm,
                            log.givptr, log.givcol, log.givnum, log.wrem, &IW[subpbs + 1], info);
        }
        if (info > 0) info = dc::fail_code(n, submat, matsiz);
        if (info != 0) return;
        // The merged pair keeps the end row of its second half, so ends 25, 50, 75, 100 become 50,
        // 100. Going upwards in place is sound because the slot written is never one that a later
        // pair still has to read.
        IW[i / 2 + 1] = IW[i + 2];
      }
    } else if (icompq == 2) {
#pragma omp parallel num_threads(static_cast <int>(threads))
      {
        const Int t = omp_get_thread_num();
#pragma omp for schedule(static)
        for (Int i = 0; i <= spm2; i += 2) {
          if (slabs.st(t) != 0) continue;
          Int submat, matsiz, msd2;
          dc::merge_rows(iwork, i, submat, matsiz, msd2);
          double rho = E[submat + msd2 - 1];
          qel_lapack_dlaed1(matsiz, &D[submat], Q(submat, submat), ldq, &log.indxq[submat - 1], rho, msd2,
                            slabs.w(t), slabs.iw(t), slabs.st(t));
          if (slabs.st(t) > 0) slabs.st(t) = dc::fail_code(n, submat, matsiz);
        }
      }
      // This waits until the region is over: the pair at i = 2 overwrites IW[2], which the pair at
      // i = 0 still needs as its own end row.
      for (Int i = 0; i <= spm2; i += 2) IW[i / 2 + 1] = IW[i + 2];
      info = slabs.last_nonzero(threads);
      if (info != 0) return;
    } else {
      // Logged merges: the log's bookkeeping in level order, the rest concurrently.
      const auto deflate = [&](dc::Site& m, Int& k, Int& status) {
        qel_lapack_dlaed8(1, k, m.matsiz, qsiz, &D[m.submat], QS(1, m.submat), ldqs, &log.indxq[m.submat - 1],
                          m.rho, m.msd2, m.z, m.dlamda, m.rest, qsiz, m.w,
                          log.perm + (log.prmptr[m.curr - 1] - 1), log.givptr[m.curr],
                          log.givcol + 2 * (log.givptr[m.curr - 1] - 1),
                          log.givnum + 2 * (log.givptr[m.curr - 1] - 1), m.indxp, m.indx, status);
      };
      // Only the k columns that survived deflation are multiplied; the others already have their
      // final values for this level.
      const auto update = [&](const dc::Site& m, Int k, double*, const double* block) {
        qel_blas_dgemm(Op::NoTrans, Op::NoTrans, qsiz, k, k, 1.0, m.rest, qsiz, block, k, 0.0,
                       QS(1, m.submat), ldqs);
      };
      info =
          dc::logged_level(n, tlvls, curlvl, spm2, d, e, iwork, log, slabs, threads, qsiz, deflate, update);
      for (Int i = 0; i <= spm2; i += 2) IW[i / 2 + 1] = IW[i + 2];
      if (info != 0) return;
    }
    subpbs /= 2;
    ++curlvl;
  }

  // Reorder by log.indxq, now the sorting permutation of the block.
  if (icompq == 1) {
#pragma omp parallel for schedule(static) if (threads > 1) num_threads(static_cast <int>(threads))
    // The eigenvalues go through work because d is both source and target. The vectors need no
    // such detour, as they move from qstore to q.
    for (Int i = 1; i <= n; ++i) {
      const Int j = log.indxq[i - 1];
      work[i - 1] = D[j];
      qel_blas_xdcopy(qsiz, QS(1, j), 1, Q(1, i), 1);
    }
    qel_blas_xdcopy(n, work, 1, d, 1);
  } else if (icompq == 2) {
#pragma omp parallel for schedule(static) if (threads > 1) num_threads(static_cast <int>(threads))
    for (Int i = 1; i <= n; ++i) {
      const Int j = log.indxq[i - 1];
      work[i - 1] = D[j];
      // Here q is source and target, so every column is parked first and copied back in a second
      // loop. Column i starts at work + n * i, leaving the first n entries to the eigenvalues, so
      // work must hold at least n * (n + 1) doubles.
      qel_blas_xdcopy(n, Q(1, j), 1, work + n * i, 1);
    }
    qel_blas_xdcopy(n, work, 1, d, 1);
#pragma omp parallel for schedule(static) if (threads > 1) num_threads(static_cast <int>(threads))
    for (Int j = 1; j <= n; ++j) qel_blas_xdcopy(n, work + n * j, 1, Q(1, j), 1);
  } else {
    for (Int i = 1; i <= n; ++i) work[i - 1] = D[log.indxq[i - 1]];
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

// Same steps and results layout as above, but the thread count is pinned to 1, so the tree opens
// no team of its own however many threads are available.
void qel_lapack_dlaed0_seq(Int icompq, Int qsiz, Int n, double* d, double* e, double* q, Int ldq,
                           double* qstore, Int ldqs, double* work, Int* iwork, Int& info) {
  solve_tree(icompq, qsiz, n, d, e, q, ldq, qstore, ldqs, work, iwork, info, false);
}

}  // namespace qel
