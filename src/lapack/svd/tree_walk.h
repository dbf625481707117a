// The walk over the divide-and-conquer tree that the explicit and the compact solvers share: build
// the tree, solve every leaf part, then merge the nodes level by level from the bottom up. What a
// leaf and a merge compute is the caller's; the walk owns the order, the parts' sizes and extra
// columns, the leaves' sorting permutations and the merge numbering.
#pragma once

#include "core/types.h"
#include "core/view.h"
#include "lapack/svd/merge.h"

namespace qel::svd {

/// One node to merge: its left part (nl rows from row nlf), the centre row ic and its right part
/// (nr rows, one extra column unless sqrei is 0).
struct TreeNode {
  Int lvl;    ///< level of the node, 1 the root
  Int j;      ///< merge number: 2^nlvl - 1 for the first merge, one less for each next, 1 the root
  Int ic;     ///< centre row
  Int nl;     ///< rows of the left part
  Int nr;     ///< rows of the right part
  Int nlf;    ///< first row of the node
  Int sqrei;  ///< 1, or the problem's sqre for the last node of each level
  Int* idxq;  ///< the node's sorting permutation, from its first row
  Int* iwk;   ///< scratch of the merge, behind the tree's arrays
};

/// Walks the tree of an n x (n + sqre) upper bidiagonal with leaves of at most smlsiz rows. iwork
/// holds the tree (3n), the sorting permutations (n) and the merges' scratch behind them.
/// leaf(first, rows, sqrei) solves the leaf part of `rows` rows from row `first` with sqrei extra
/// columns; merge(node) merges one node. Each sets info; a non-zero info ends the walk at once.
template <class Leaf, class Merge>
void walk_tree(Int n, Int sqre, Int smlsiz, Int* iwork, const Leaf& leaf, const Merge& merge, Int& info) {
  const Int inode = 1, ndiml = inode + n, ndimr = ndiml + n, idxq = ndimr + n, iwk = idxq + n;
  const VectorView<Int> iw{iwork};
  const VectorView<Int> INODE{iw.at(inode)}, NDIML{iw.at(ndiml)}, NDIMR{iw.at(ndimr)}, IDXQ{iw.at(idxq)};
  Int nlvl = 0, nd = 0;
  qel_lapack_dlasdt(n, nlvl, nd, INODE.at(1), NDIML.at(1), NDIMR.at(1), smlsiz);

  // A leaf's values come out increasing, so its permutation is the identity.
  const auto solve_leaf = [&](Int first, Int rows, Int sqrei) {
    leaf(first, rows, sqrei);
    if (info != 0) return false;
    for (Int j = 1; j <= rows; ++j) IDXQ(first - 1 + j) = j;
    return true;
  };
  for (Int i = (nd + 1) / 2; i <= nd; ++i) {
    const Int ic = INODE(i), nl = NDIML(i), nr = NDIMR(i);
    if (!solve_leaf(ic - nl, nl, 1)) return;
    if (!solve_leaf(ic + 1, nr, i == nd ? sqre : 1)) return;
  }

  Int j = Int{1} << nlvl;
  for (Int lvl = nlvl; lvl >= 1; --lvl) {
    const Int lf = Int{1} << (lvl - 1);
    const Int ll = 2 * lf - 1;
    for (Int i = lf; i <= ll; ++i) {
      const Int ic = INODE(i), nl = NDIML(i), nr = NDIMR(i);
      const Int nlf = ic - nl;
      j -= 1;
      merge(TreeNode{lvl, j, ic, nl, nr, nlf, i == ll ? sqre : 1, IDXQ.at(nlf), iw.at(iwk)});
      if (info != 0) return;
    }
  }
}

}  // namespace qel::svd
