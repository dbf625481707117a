// The blocked ztrmv and ztrsv: the triangle is cut into diagonal blocks of 32; each block goes to a
// diagonal-block kernel of the caller's CPU type and the rest of its columns (the panel between the
// block and the edge of the stored triangle) to the threaded zgemv front.
//
// ztrmv, no transpose: the panel adds the block's input values into the part of x outside it
// before the kernel overwrites the block (column form); transposed: the kernel runs first and the
// panel then adds the contributions of the part of x that the walk has not reached yet (dot form).
// ztrsv, no transpose: each solved block is removed from the rows not yet solved (alpha = -1);
// transposed: every block first takes the contributions of the rows already solved. A panel of no
// rows is skipped before any of its addresses is formed.
//
// Vectors are handed on by base address (the lowest address of the run), the convention of zgemv
// and of the multiply kernel; the solvers take theirs by first element, except the upper
// transposed ones, which take theirs by base address too (see ztrsv_diag.h). The caller's
// increment, sign included, goes with every vector.
#pragma once

#include "blas/dispatch/zlevel2.h"
#include "blas/drivers/zgemv_omp.h"
#include "core/types.h"

namespace qel::zl2 {

inline constexpr Int trxv_block = 32;

/// Addresses into a vector of n elements with increment inc, elements counted from 0.
struct VecRuns {
  zcomplex* x;
  Int n, inc;
  /// The lowest address of elements p..q.
  zcomplex* base(Int p, Int q) const { return inc > 0 ? x + p * inc : x + (n - 1 - q) * -inc; }
  /// The address of element p.
  zcomplex* first(Int p) const { return inc > 0 ? x + p * inc : x + (n - 1 - p) * -inc; }
};

inline void ztrmv_blocked(ztrmv_fn* kernel, Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* a, Int lda,
                          zcomplex* x, Int incx) {
  if (n <= 0) return;
  constexpr zcomplex one{1.0, 0.0};
  const VecRuns v{x, n, incx};
  auto A = [&](Int i, Int j) { return a + i + j * lda; };
  auto block = [&](Int j1, Int j2) {
    kernel(uplo, trans, diag, j2 - j1 + 1, A(j1, j1), lda, v.base(j1, j2), incx);
  };
  // Panel rows [r1, r2] of columns [j1, j2]: column form reads the block and updates the rows, dot
  // form the other way round.
  auto panel = [&](Int r1, Int r2, Int j1, Int j2) {
    if (r2 < r1) return;
    const Int m = r2 - r1 + 1, nb = j2 - j1 + 1;
    if (trans == Op::NoTrans) {
      qel_blas_zgemv(trans, m, nb, one, A(r1, j1), lda, v.base(j1, j2), incx, one, v.base(r1, r2), incx);
    } else {
      qel_blas_zgemv(trans, m, nb, one, A(r1, j1), lda, v.base(r1, r2), incx, one, v.base(j1, j2), incx);
    }
  };
  const bool upper = uplo == Uplo::Upper;
  // Top-down for upper N and lower T/C, bottom-up otherwise; the short block comes last.
  const bool top_down = upper == (trans == Op::NoTrans);
  for (Int done = 0; done < n; done += trxv_block) {
    const Int len = n - done < trxv_block ? n - done : trxv_block;
    const Int j1 = top_down ? done : n - done - len, j2 = j1 + len - 1;
    if (trans == Op::NoTrans) {
      if (upper) {
        panel(0, j1 - 1, j1, j2);
      } else {
        panel(j2 + 1, n - 1, j1, j2);
      }
      block(j1, j2);
    } else {
      block(j1, j2);
      if (upper) {
        panel(0, j1 - 1, j1, j2);
      } else {
        panel(j2 + 1, n - 1, j1, j2);
      }
    }
  }
}

/// The twelve diagonal-block solvers of one CPU type.
struct TrsvSolvers {
  ztrsv_diag_fn *unn, *unu, *lnn, *lnu, *utn, *utu, *ltn, *ltu, *ucn, *ucu, *lcn, *lcu;
};

inline void ztrsv_blocked(const TrsvSolvers& sv, Uplo uplo, Op trans, Diag diag, Int n, const zcomplex* a,
                          Int lda, zcomplex* x, Int incx) {
  if (n <= 0) return;
  constexpr zcomplex minus_one{-1.0, 0.0}, one{1.0, 0.0};
  const bool upper = uplo == Uplo::Upper, unit = diag == Diag::Unit;
  ztrsv_diag_fn* solve = nullptr;
  switch (trans) {
    case Op::NoTrans:
      solve = upper ? (unit ? sv.unu : sv.unn) : (unit ? sv.lnu : sv.lnn);
      break;
    case Op::Trans:
      solve = upper ? (unit ? sv.utu : sv.utn) : (unit ? sv.ltu : sv.ltn);
      break;
    case Op::ConjTrans:
      solve = upper ? (unit ? sv.ucu : sv.ucn) : (unit ? sv.lcu : sv.lcn);
      break;
  }
  const VecRuns v{x, n, incx};
  auto A = [&](Int i, Int j) { return a + i + j * lda; };
  auto block = [&](Int j1, Int j2) {
    zcomplex* xb = (upper && trans != Op::NoTrans) ? v.base(j1, j2) : v.first(j1);
    solve(j2 - j1 + 1, A(j1, j1), lda, xb, incx);
  };
  auto panel = [&](Int r1, Int r2, Int j1, Int j2) {
    if (r2 < r1) return;
    const Int m = r2 - r1 + 1, nb = j2 - j1 + 1;
    if (trans == Op::NoTrans) {
      qel_blas_zgemv(trans, m, nb, minus_one, A(r1, j1), lda, v.base(j1, j2), incx, one, v.base(r1, r2),
                     incx);
    } else {
      qel_blas_zgemv(trans, m, nb, minus_one, A(r1, j1), lda, v.base(r1, r2), incx, one, v.base(j1, j2),
                     incx);
    }
  };
  if (trans == Op::NoTrans) {
    // Full blocks in the order of substitution, then the rows left over.
    const Int nfull = n / trxv_block, rem = n - trxv_block * nfull;
    for (Int b = 0; b < nfull; ++b) {
      if (upper) {
        const Int j2 = n - 1 - trxv_block * b, j1 = j2 - trxv_block + 1;
        block(j1, j2);
        panel(0, j1 - 1, j1, j2);
      } else {
        const Int j1 = trxv_block * b, j2 = j1 + trxv_block - 1;
        block(j1, j2);
        panel(j2 + 1, n - 1, j1, j2);
      }
    }
    if (rem > 0) {
      if (upper) {
        block(0, rem - 1);
      } else {
        block(n - rem, n - 1);
      }
    }
    return;
  }
  // Transposed: from the end where substitution starts, the panel before the solve, the short block last.
  for (Int done = 0; done < n; done += trxv_block) {
    const Int len = n - done < trxv_block ? n - done : trxv_block;
    const Int j1 = upper ? done : n - done - len, j2 = j1 + len - 1;
    if (upper) {
      panel(0, j1 - 1, j1, j2);
    } else {
      panel(j2 + 1, n - 1, j1, j2);
    }
    block(j1, j2);
  }
}

}  // namespace qel::zl2
