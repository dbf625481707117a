// The steps that the real and the complex divide-and-conquer trees share: the split of a block
// into leaves, the layout of the merge log in the caller's workspace, the per-thread scratch of
// the threaded tree, and the threaded level of logged merges, whose log bookkeeping runs in level
// order while the rest of each merge runs concurrently. The trees differ in their leaf limits,
// their leaves and their eigenvector products; those stay with each tree.
//
// Counts follow the trees: IW(j) = iwork[j - 1] is the last row of leaf j, rows count from 1.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

#include <omp.h>

#include "core/types.h"
#include "lapack/base/sort.h"
#include "lapack/symmetric/divide.h"
#include "service/memory.h"

namespace qel::dc {

/// The smallest k with 2^k >= n.
inline Int ceil_log2(Int n) {
  Int k = 0;
  while ((Int{1} << k) < n) ++k;
  return k;
}

/// The first log entry of the merges of level curlvl.
inline Int level_start(Int tlvls, Int curlvl) {
  Int ptr = 1 + (Int{1} << tlvls);
  for (Int i = 1; i < curlvl; ++i) ptr += Int{1} << (tlvls - i);
  return ptr;
}

/// Halves the block of order n until every leaf has at most smlsiz rows, leaving in iwork the
/// last row of each leaf, and tears the diagonal at each cut by |e| of the cut. subpbs is the
/// number of leaves, tlvls the number of levels.
inline void split_leaves(Int n, Int smlsiz, double* d, const double* e, Int* iwork, Int& subpbs, Int& tlvls) {
  double* const D = d - 1;
  const double* const E = e - 1;
  Int* const IW = iwork - 1;
  IW[1] = n;
  subpbs = 1;
  tlvls = 0;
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
}

/// The first row and the order of leaf i (from 0), or of the merge of leaves i and i + 1 (i even)
/// once the leaves' ends have been folded level by level into iwork.
inline void leaf_rows(const Int* iwork, Int i, Int& submat, Int& matsiz) {
  const Int* const IW = iwork - 1;
  submat = i == 0 ? 1 : IW[i] + 1;
  matsiz = i == 0 ? IW[1] : IW[i + 1] - IW[i];
}
inline void merge_rows(const Int* iwork, Int i, Int& submat, Int& matsiz, Int& msd2) {
  const Int* const IW = iwork - 1;
  if (i == 0) {
    submat = 1;
    matsiz = IW[2];
    msd2 = IW[1];
  } else {
    submat = IW[i] + 1;
    matsiz = IW[i + 2] - IW[i];
    msd2 = matsiz / 2;
  }
}

/// The position (from 1) of the eigenvectors of leaf i in the Q store: the leaves before it
/// stored square, one after the other.
inline Int leaf_store(const Int* iwork, Int i) {
  Int pos = 1;
  for (Int j = 0; j < i; ++j) {
    Int first, size;
    leaf_rows(iwork, j, first, size);
    pos += size * size;
  }
  return pos;
}

/// The status a failing subproblem of rows submat..submat + matsiz - 1 reports.
inline Int fail_code(Int n, Int submat, Int matsiz) { return submat * (n + 1) + submat + matsiz - 1; }

/// The merge log and the Q store of the logged tree, cut from the caller's workspace: the
/// integers from iwork after the tree's 4n + 3, the reals from the start of the real work.
struct Log {
  Int *indxq, *prmptr, *perm, *qptr, *givptr, *givcol;
  double *givnum, *qs, *wrem;

  Log(Int n, Int* iwork, double* work) {
    const Int lgn = ceil_log2(n);
    indxq = iwork + 4 * n + 3;   // indxq[j - 1] is the entry of row j
    prmptr = iwork + 5 * n + 3;  // 0-based arrays of the log
    perm = prmptr + n * lgn;
    qptr = perm + n * lgn;
    givptr = qptr + n + 2;
    givcol = givptr + n * lgn;
    givnum = work;
    qs = work + 2 * n * lgn;
    wrem = qs + n * n + 1;
  }
  /// Every permutation and rotation list of the leaves empty, the Q store at its start.
  void start(Int subpbs) const {
    for (Int i = 0; i <= subpbs; ++i) {
      prmptr[i] = 1;
      givptr[i] = 1;
    }
    qptr[0] = 1;
  }
};

/// The per-thread scratch of the threaded tree: reals, integers and a status entry for each
/// thread; empty when any allocation failed.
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
  /// The status of the highest-numbered thread that failed, or 0.
  Int last_nonzero(Int threads) const {
    Int info = 0;
    for (Int t = 0; t < threads; ++t)
      if (st(t) != 0) info = st(t);
    return info;
  }
};

/// One merge of a threaded level, as its tree's deflation and eigenvector update see it.
struct Site {
  Int submat, matsiz, msd2, curr;
  double rho;
  double *z, *dlamda, *w, *rest;  // rest: the thread's reals after z, dlamda and w
  Int *indx, *indxp;
};

/// The logged merges of level curlvl (of tlvls) over the subpbs blocks of the order-n tree, on
/// `threads` threads with one slab each. The bookkeeping of the log runs in level order, the rest
/// of each merge concurrently. deflate(site, k, status) deflates the merge into its k secular
/// roots (site.rho becoming the deflated rho) and logs its permutation and rotations; the first
/// q2_rows x matsiz reals of the slab's rest hold what it compresses. update(site, k, s, block) multiplies
/// the eigenvector columns by the k x k block of the Q store, with the slab from s free. Returns the status
/// of the level.
template <class Deflate, class Update>
Int logged_level(Int n, Int tlvls, Int curlvl, Int spm2, double* d, const double* e, const Int* iwork,
                 const Log& log, const Slabs& slabs, Int threads, Int q2_rows, Deflate&& deflate,
                 Update&& update) {
  std::atomic<bool> failed{false};
  const Int ptr = level_start(tlvls, curlvl);
  Int* const prmptr = log.prmptr;
  Int* const givptr = log.givptr;
  Int* const qptr = log.qptr;
  Int* const indxq = log.indxq;
#pragma omp parallel num_threads(static_cast <int>(threads))
  {
    const Int t = omp_get_thread_num();
#pragma omp for schedule(dynamic, 1) ordered
    for (Int i = 0; i <= spm2; i += 2) {
      Site site{};
      merge_rows(iwork, i, site.submat, site.matsiz, site.msd2);
      const Int submat = site.submat, matsiz = site.matsiz;
      site.rho = e[submat + site.msd2 - 2];
      const Int curprb = i / 2, curr = ptr + curprb;
      site.curr = curr;
      site.z = slabs.w(t);
      site.dlamda = site.z + matsiz;
      site.w = site.dlamda + matsiz;
      site.rest = site.w + matsiz;
      site.indx = slabs.iw(t);
      site.indxp = site.indx + 3 * matsiz;
      Int& status = slabs.st(t);
      Int k = 0;
      const bool skip = status != 0 || failed.load();
#pragma omp ordered
      {
        if (!skip && !failed.load()) {
          qel_lapack_dlaeda(matsiz, tlvls, curlvl, curprb, prmptr, log.perm, givptr, log.givcol, log.givnum,
                            log.qs, qptr, site.z, site.dlamda, status);
          if (curlvl == tlvls) {
            qptr[curr - 1] = 1;
            prmptr[curr - 1] = 1;
            givptr[curr - 1] = 1;
          }
          if (status == 0) deflate(site, k, status);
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
          double* const s = site.rest + q2_rows * matsiz;
          double* const block = log.qs + (qptr[curr - 1] - 1);
          qel_lapack_dlaed9(k, 1, k, matsiz, d + (submat - 1), s, k, site.rho, site.dlamda, site.w, block, k,
                            status);
          if (status != 0) {
            failed.store(true);
          } else {
            qel_lapack_dlamrg(k, matsiz - k, d + (submat - 1), 1, -1, &indxq[submat - 1]);
            update(site, k, s, block);
          }
        }
        if (status > 0) status = fail_code(n, submat, matsiz);
      }
    }
  }
  return slabs.last_nonzero(threads);
}

}  // namespace qel::dc
