// The blocked walks of the complex triangular solve of CPU type 2, one template for each, over
// the case of op(A) (ztrsm/kernels23.h):
//
// - `case_driver`, the left side on a B already scaled by alpha: chunks of 1000 columns; the
//   diagonal block of at most 128 rows where the substitution starts is solved first (split by
//   the same rule down to leaves of 8 rows), the rest updated by one multiply and solved next.
// - `right_step`, the right side on one diagonal block of at most 192 x 128: strips of 4 columns
//   in solve order, each solved by the narrow kernel, packed times -1 into the caller's area and
//   used by one multiply on the packed panel for every later strip's update (left-looking).
// - `right_panels`, the right side from n = 9: panels of 128 columns in solve order, row blocks of
//   192; each block's step is followed by one packing of the solved block and its updates of all
//   later panels. alpha reaches the first panel through its step and every later panel once, as
//   the beta of its first update.
#pragma once

#include <algorithm>

#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/ztrmm/packed_multiply.h"
#include "blas/kernels/common/ztrsm/kernels23.h"
#include "core/types.h"

namespace qel::ztrsm {

/// The block height of the left case drivers for a triangle of order m > 8.
inline Int case_block(Int m) { return m > 128 ? 128 : m > 16 ? m / 2 / 8 * 8 : 8; }

/// op(A)*X = B for the m x n chunk (n <= 1000), with the leaf kernel `leaf` of the case.
template <class C, class Leaf>
void case_chunk(Leaf* leaf, Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  constexpr zcomplex one{1.0, 0.0}, minus_one{-1.0, 0.0};
  const auto A = [&](Int r, Int c) { return a + r + c * lda; };
  // The remainder is solved last, so it is the loop; the first block is the recursion.
  while (m > 8) {
    const Int mb = case_block(m), m2 = m - mb;
    if constexpr (C::left_forward) {
      case_chunk<C>(leaf, diag, mb, n, a, lda, b, ldb);
      qel_blas_zgemm_ssse3(C::trans, Op::NoTrans, m2, n, mb, minus_one, C::notrans ? A(mb, 0) : A(0, mb), lda,
                           b, ldb, one, b + mb, ldb);
      a = A(mb, mb);
      b += mb;
    } else {
      case_chunk<C>(leaf, diag, mb, n, A(m2, m2), lda, b + m2, ldb);
      qel_blas_zgemm_ssse3(C::trans, Op::NoTrans, m2, n, mb, minus_one, C::notrans ? A(0, m2) : A(m2, 0), lda,
                           b + m2, ldb, one, b, ldb);
    }
    m = m2;
  }
  leaf(diag, m, n, a, lda, b, ldb);
}

/// The left case driver: chunks of 1000 columns, each solved completely in turn.
template <class C, class Leaf>
void case_driver(Leaf* leaf, Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  for (Int j = 0; j < n; j += 1000)
    case_chunk<C>(leaf, diag, m, std::min<Int>(1000, n - j), a, lda, b + j * ldb, ldb);
}

/// Twice n rounded up to even: the pair stride of a packed panel of n columns.
inline Int pair_stride(Int n) { return 2 * ((n + 1) / 2 * 2); }

/// Calls f(start, width) over n columns in strips or panels of `blk`, in the solve order of the
/// right side: from the left, or from the right with the short one at column 0 last.
template <class F>
void walk_columns(bool forward, Int n, Int blk, F&& f) {
  if (forward) {
    for (Int j = 0; j < n; j += blk) f(j, std::min(blk, n - j));
  } else {
    for (Int end = n; end > 0; end -= blk) f(std::max<Int>(end - blk, 0), std::min(blk, end));
  }
}

/// The diagonal step of the case: X*op(A) = alpha*B on an m x n block, `kernel` the narrow kernel,
/// abuf the packing area (16-byte aligned, floor(min(m, 192)/2) * pair_stride(n) elements).
template <class C, class Kernel>
void right_step(Kernel* kernel, Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                zcomplex* b, Int ldb, zcomplex* abuf) {
  constexpr zcomplex one{1.0, 0.0}, minus_one{-1.0, 0.0};
  if (n <= 4) return kernel(diag, m, n, alpha, a, lda, b, ldb);
  const Int ps = pair_stride(n);
  const auto A = [&](Int r, Int c) { return a + r + c * lda; };
  for (Int i = 0; i < m; i += 192) {
    const Int mb = std::min<Int>(192, m - i);
    zcomplex* bi = b + i;
    Int solved = 0, last = 0;  // columns solved in this row block; first column of the latest strip
    walk_columns(C::right_forward, n, 4, [&](Int js, Int w) {
      if (solved > 0) {
        qel_blas_ssse3_zgemm_copya_n(mb, 4, bi + last * ldb, ldb, abuf + 2 * last, ps, minus_one);
        const Int c0 = C::right_forward ? 0 : js + w;
        qel_blas_ssse3_zgemm_packed_a(Op::NoTrans, C::trans, mb, w, solved, minus_one, bi + c0 * ldb, ldb,
                                      abuf + 2 * c0, ps, C::notrans ? A(c0, js) : A(js, c0), lda, alpha,
                                      bi + js * ldb, ldb);
      }
      kernel(diag, mb, w, solved > 0 ? one : alpha, A(js, js), lda, bi + js * ldb, ldb);
      solved += w;
      last = js;
    });
  }
}

/// X*op(A) = alpha*B for n >= 9 with the case's narrow step `step`, `apanel` the A panel of the
/// type 2 multiply buffers (room for 192 rows by 128 columns packed).
template <class C, class Step>
void right_panels(Step* step, Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                  zcomplex* b, Int ldb, zcomplex* apanel) {
  constexpr zcomplex one{1.0, 0.0}, minus_one{-1.0, 0.0};
  const auto A = [&](Int r, Int c) { return a + r + c * lda; };
  zcomplex alpha_cur = alpha;
  walk_columns(C::right_forward, n, 128, [&](Int j, Int w) {
    const Int ps = pair_stride(w);
    // The columns that the walk takes after this panel, as one span.
    const Int k0 = C::right_forward ? j + w : 0, k1 = C::right_forward ? n : j;
    for (Int i = 0; i < m; i += 192) {
      const Int mb = std::min<Int>(192, m - i);
      zcomplex* bj = b + i + j * ldb;
      step(diag, mb, w, alpha_cur, A(j, j), lda, bj, ldb, apanel);
      if (k0 == k1) continue;
      qel_blas_ssse3_zgemm_copya_n(mb, w, bj, ldb, apanel, ps, minus_one);
      walk_columns(C::right_forward, k1 - k0, 128, [&](Int kk, Int kw) {
        const Int k = k0 + kk;
        qel_blas_ssse3_zgemm_packed_a(Op::NoTrans, C::trans, mb, kw, w, minus_one, bj, ldb, apanel, ps,
                                      C::notrans ? A(j, k) : A(k, j), lda, alpha_cur, b + i + k * ldb, ldb);
      });
    }
    alpha_cur = one;
  });
}

}  // namespace qel::ztrsm
