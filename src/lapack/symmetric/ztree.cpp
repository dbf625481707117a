// The divide-and-conquer tree with complex eigenvectors: the logged tree of the real solver,
// whose leaves multiply the complex columns of the reduction by their real eigenvectors and whose
// merges update complex columns by real matrices.
#include <algorithm>

#include <omp.h>

#include "blas/dispatch/level1.h"
#include "lapack/base/mixed_product.h"
#include "lapack/symmetric/divide.h"
#include "lapack/symmetric/tree_steps.h"
#include "lapack/symmetric/tridiag_qr.h"
#include "service/error.h"
#include "service/threads.h"

namespace qel {

namespace {

// Gives the largest size a leaf may have. At n = 800 exactly it stays at 100, while 799 (with more
// than one thread) and 801 give 200.
Int leaf_limit(Int n, Int threads) {
  if (n == 400 || n == 800) return 100;
  if (n < 200) return 50;
  if (n < 700) return 100;
  if (n < 800) return threads == 1 ? 100 : 200;
  if (n < 7000) return 200;
  return 250;
}

// Goes to the next multiple strictly above x: 255 gives 256, but 256 gives 512.
Int round_up_256(Int x) { return 256 * (x / 256 + 1); }

using dc::Log;
using dc::Slabs;

// Solves the leaves, then merges neighbours pairwise until one block is left. From the leaf
// products on, the current eigenvectors live in qstore and q is only scratch; the last step copies
// them back to q in the order of indxq. An early return on failure skips that copy.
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
  // The sequential entry passes 2, so for n from 700 to 799 it splits with the same limit of 200
  // as a threaded run.
  const Int smlsiz = leaf_limit(n, may_thread ? threads : 2);
  const bool want_threads = threads >= 2 && n >= 100;
  Slabs slabs(want_threads ? threads : 0, round_up_256(3 * n / 2 + qsiz * n + 2 * qsiz + 3),
              round_up_256(2 * n + 4));
  // Without the slabs the tree runs serially in the caller's rwork.
  const bool threaded = want_threads && slabs.ok();

  // One-based views: D[1] is d[0], and Q(1) is q itself.
  double* const D = d - 1;
  double* const E = e - 1;
  Int* const IW = iwork - 1;
  const auto Q = [&](Int j) { return q + (j - 1) * ldq; };
  const auto QS = [&](Int j) { return qstore + (j - 1) * ldqs; };

  Int subpbs = 0, tlvls = 0;
  dc::split_leaves(n, smlsiz, d, e, iwork, subpbs, tlvls);
  const Log log(n, iwork, rwork);
  log.start(subpbs);
  const auto leaf = [&](Int i, double* scratch, double* scratch2, Int& status) {
    Int submat, matsiz;
    dc::leaf_rows(iwork, i, submat, matsiz);
    double* block = log.qs + (dc::leaf_store(iwork, i) - 1);
    tridiag_qr<double>(VectorJob::FromIdentity, matsiz, &D[submat], &E[submat], block, matsiz, scratch,
                       status);
    // The real block stays in log.qs for the merges; only its product with the complex columns
    // goes to QS.
    qel_lapack_zlacrm(qsiz, matsiz, Q(submat), ldq, block, matsiz, QS(submat), ldqs, scratch2);
    if (status > 0) status = dc::fail_code(n, submat, matsiz);
  };
  if (threaded) {
#pragma omp parallel num_threads(static_cast <int>(threads))
    {
      const Int t = omp_get_thread_num();
#pragma omp for schedule(static)
      for (Int i = 0; i < subpbs; ++i) {
        // An omp for cannot be left early, so a thread that has failed skips its remaining leaves.
        if (slabs.st(t) != 0) continue;
        if (t == 0) {
          leaf(i, rwork, log.wrem, slabs.st(t));
        } else {
          // One slab serves as both scratch areas, since the solve is done with it before the
          // product starts.
          leaf(i, slabs.w(t - 1), slabs.w(t - 1), slabs.st(t));
        }
      }
    }
    info = slabs.last_nonzero(threads);
    if (info != 0) return;
  } else {
    for (Int i = 0; i < subpbs; ++i) {
      leaf(i, rwork, log.wrem, info);
      if (info != 0) return;
    }
  }
  for (Int i = 0; i < subpbs; ++i) {
    Int submat, matsiz;
    dc::leaf_rows(iwork, i, submat, matsiz);
    // A running sum, so this loop must go in order: leaves of 50 and 51 rows advance it by 2500,
    // then 2601.
    log.qptr[i + 1] = log.qptr[i] + matsiz * matsiz;
    for (Int j = 0; j < matsiz; ++j) log.indxq[submat - 1 + j] = j + 1;
  }

  Int curlvl = 1;
  while (subpbs > 1) {
    const Int spm2 = subpbs - 2;
    // The last merge of the tree has no other pair beside it and takes this branch even when
    // threaded.
    if (!threaded || spm2 == 0) {
      for (Int i = 0; i <= spm2; i += 2) {
        Int submat, matsiz, msd2;
        dc::merge_rows(iwork, i, submat, matsiz, msd2);
        // The off-diagonal element that joins the halves: with submat 1 and msd2 50 it is e[49],
        // between rows 50 and 51.
        double rho = E[submat + msd2 - 1];
        qel_lapack_zlaed7(matsiz, msd2, qsiz, tlvls, curlvl, i / 2, &D[submat], QS(submat), ldqs, rho,
                          &log.indxq[submat - 1], log.qs, log.qptr, log.prmptr, log.perm, log.givptr,
                          log.givcol, log.givnum, Q(submat), log.wrem, &IW[subpbs + 1], info);
        if (info > 0) info = dc::fail_code(n, submat, matsiz);
        if (info != 0) return;
        // The pair's end becomes the end of one block: boundaries a, b, c, d shrink to b, d.
        IW[i / 2 + 1] = IW[i + 2];
      }
    } else {
      const auto deflate = [&](dc::Site& m, Int& k, Int& status) {
        // Q takes the columns packed with leading dimension qsiz, not ldq, and update must read
        // them back the same way. The log pointers count from 1, hence the - 1.
        qel_lapack_zlaed8(k, m.matsiz, qsiz, QS(m.submat), ldqs, &D[m.submat], m.rho, m.msd2, m.z, m.dlamda,
                          Q(m.submat), qsiz, m.w, m.indxp, m.indx, &log.indxq[m.submat - 1],
                          log.perm + (log.prmptr[m.curr - 1] - 1), log.givptr[m.curr],
                          log.givcol + 2 * (log.givptr[m.curr - 1] - 1),
                          log.givnum + 2 * (log.givptr[m.curr - 1] - 1), status);
      };
      const auto update = [&](const dc::Site& m, Int k, double* area, const double* block) {
        qel_lapack_zlacrm(qsiz, k, Q(m.submat), qsiz, block, k, QS(m.submat), ldqs, area);
      };
      info = dc::logged_level(n, tlvls, curlvl, spm2, d, e, iwork, log, slabs, threads, 0, deflate, update);
      // The boundaries are compacted only after the whole level, because its merges are given
      // iwork.
      for (Int i = 0; i <= spm2; i += 2) IW[i / 2 + 1] = IW[i + 2];
      if (info != 0) return;
    }
    subpbs /= 2;
    ++curlvl;
  }
#pragma omp parallel for schedule(static) if (threads > 1) num_threads(static_cast <int>(threads))
  for (Int i = 1; i <= n; ++i) {
    const Int j = log.indxq[i - 1];
    // Goes through rwork because writing d in place would overwrite values still to be read: with
    // indxq 2, 1, d[0] is needed after its slot is filled.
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
