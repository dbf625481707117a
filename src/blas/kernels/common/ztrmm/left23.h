// The left-side kernels of the complex triangular multiply of CPU types 2 and 3: B := op(A)*B in
// place for a block of at most a few rows (the leaf of the type 3 plan, the diagonal blocks of the
// type 2 case drivers); B already holds alpha*B. Both types compute the same sums.
//
// Columns of B are independent: the first 4*floor(n/4) take the group arithmetic, the others the
// one-column arithmetic, which differ only where stated. Transposed forms (T, C) are dot products
// over row pairs: upper from the bottom (a lone row 0 last), lower from the top (a lone row m-1
// last). No-transpose forms sweep pairs of A's columns: upper ascending, rows above updated
// top-down; lower descending, rows below bottom-up; the one-column path takes A's columns singly.
// Conjugation flips the sign bit of the element of A, the diagonal included.
#pragma once

#include "blas/kernels/common/trxm/zarith.h"
#include "core/types.h"

namespace qel::ztrmm {

enum class Left { UN, LN, UT, LT, UC, LC };

template <class Z, Left C>
inline typename Z::V left_elem(const zcomplex* a, Int lda, Int i, Int j) {
  const typename Z::V e = Z::load(a + i + j * lda);
  if constexpr (C == Left::UC || C == Left::LC) {
    return Z::conj(e);
  } else {
    return e;
  }
}

/// Upper T/C on one column x (rows 0..m-1): new x(r) = sum over k <= r of op-element a(k,r)*x(k).
template <class Z, Left C, bool Group>
void left_dot_upper(bool unit, Int m, const zcomplex* a, Int lda, zcomplex* x) {
  using V = typename Z::V;
  const V zero = Z::make({0.0, 0.0});
  const auto b = [&](Int k) { return Z::load(x + k); };
  const auto e = [&](Int i, Int j) { return left_elem<Z, C>(a, lda, i, j); };
  Int r = m - 2;
  for (; r >= 0; r -= 2) {
    V s0 = unit ? b(r) : zero, s1 = unit ? b(r + 1) : zero;
    for (Int k = 0; k < r; ++k) {
      const V bk = b(k);
      s0 = Z::add(s0, Z::mul(bk, e(k, r)));
      s1 = Z::add(s1, Z::mul(bk, e(k, r + 1)));
    }
    s1 = Z::add(s1, Z::mul(b(r), e(r, r + 1)));
    if (!unit) {
      s0 = Z::add(s0, Z::mul(b(r), e(r, r)));
      s1 = Z::add(s1, Z::mul(b(r + 1), e(r + 1, r + 1)));
    }
    Z::store(x + r, s0);
    Z::store(x + r + 1, s1);
  }
  if (r == -1 && !unit) {  // m odd: row 0 alone, last
    const V p = Z::mul(b(0), e(0, 0));
    Z::store(x, Group ? Z::add(zero, p) : p);
  }
}

/// Lower T/C on one column: new x(r) = sum over k >= r of op-element a(k,r)*x(k), diagonal first.
template <class Z, Left C>
void left_dot_lower(bool unit, Int m, const zcomplex* a, Int lda, zcomplex* x) {
  using V = typename Z::V;
  const auto b = [&](Int k) { return Z::load(x + k); };
  const auto e = [&](Int i, Int j) { return left_elem<Z, C>(a, lda, i, j); };
  Int r = 0;
  for (; r + 1 < m; r += 2) {
    V s0 = unit ? b(r) : Z::mul(b(r), e(r, r));
    s0 = Z::add(s0, Z::mul(b(r + 1), e(r + 1, r)));
    V s1 = unit ? b(r + 1) : Z::mul(b(r + 1), e(r + 1, r + 1));
    for (Int k = r + 2; k < m; ++k) {
      const V bk = b(k);
      s0 = Z::add(s0, Z::mul(bk, e(k, r)));
      s1 = Z::add(s1, Z::mul(bk, e(k, r + 1)));
    }
    Z::store(x + r, s0);
    Z::store(x + r + 1, s1);
  }
  if (r == m - 1 && !unit) Z::store(x + r, Z::mul(b(r), e(r, r)));
}

/// Upper N on one column: new x(r) = sum over k >= r of a(r,k)*x(k), by a sweep of A's columns.
template <class Z, bool Group>
void left_sweep_upper(bool unit, Int m, const zcomplex* a, Int lda, zcomplex* x) {
  using V = typename Z::V;
  const auto b = [&](Int k) { return Z::load(x + k); };
  const auto e = [&](Int i, Int j) { return Z::load(a + i + j * lda); };
  Int k = 0;
  if constexpr (Group) {
    for (; k + 1 < m; k += 2) {
      const V bk = b(k), bk1 = b(k + 1);
      for (Int r = 0; r < k; ++r) {
        const V t = Z::add(Z::mul(e(r, k), bk), Z::mul(e(r, k + 1), bk1));
        Z::store(x + r, Z::add(t, b(r)));
      }
      const V d = unit ? bk : Z::mul(e(k, k), bk);
      Z::store(x + k, Z::add(d, Z::mul(e(k, k + 1), bk1)));
      if (!unit) Z::store(x + k + 1, Z::mul(e(k + 1, k + 1), bk1));
    }
  }
  for (; k < m; ++k) {  // the lone last column of a group, or every column of the one-column path
    const V bk = b(k);
    for (Int r = 0; r < k; ++r) {
      const V p = Z::mul(e(r, k), bk);
      Z::store(x + r, Group ? Z::add(p, b(r)) : Z::add(b(r), p));
    }
    if (!unit) Z::store(x + k, Z::mul(e(k, k), bk));
  }
}

/// Lower N on one column: new x(r) = sum over k <= r of a(r,k)*x(k), by a descending sweep.
template <class Z, bool Group>
void left_sweep_lower(bool unit, Int m, const zcomplex* a, Int lda, zcomplex* x) {
  using V = typename Z::V;
  const auto b = [&](Int k) { return Z::load(x + k); };
  const auto e = [&](Int i, Int j) { return Z::load(a + i + j * lda); };
  Int k = m - 1;
  if constexpr (Group) {
    for (; k >= 1; k -= 2) {  // the pair (k-1, k)
      const Int p = k - 1;
      const V bp = b(p), bk = b(k);
      for (Int r = m - 1; r > k; --r) {
        const V t = Z::add(Z::mul(e(r, p), bp), Z::mul(e(r, k), bk));
        Z::store(x + r, Z::add(t, b(r)));
      }
      const V d = unit ? bk : Z::mul(e(k, k), bk);
      Z::store(x + k, Z::add(d, Z::mul(e(k, p), bp)));
      if (!unit) Z::store(x + p, Z::mul(e(p, p), bp));
    }
  }
  for (; k >= 0; --k) {
    const V bk = b(k);
    for (Int r = m - 1; r > k; --r) {
      const V q = Z::mul(e(r, k), bk);
      Z::store(x + r, Group ? Z::add(q, b(r)) : Z::add(b(r), q));
    }
    if (!unit) Z::store(x + k, Z::mul(e(k, k), bk));
  }
}

/// One column of the case, with the group or the one-column arithmetic.
template <class Z, Left C, bool Group>
void left_column(bool unit, Int m, const zcomplex* a, Int lda, zcomplex* x) {
  if constexpr (C == Left::UN) {
    left_sweep_upper<Z, Group>(unit, m, a, lda, x);
  } else if constexpr (C == Left::LN) {
    left_sweep_lower<Z, Group>(unit, m, a, lda, x);
  } else if constexpr (C == Left::UT || C == Left::UC) {
    left_dot_upper<Z, C, Group>(unit, m, a, lda, x);
  } else {
    left_dot_lower<Z, C>(unit, m, a, lda, x);
  }
}

/// B := op(A)*B for the m x n block.
template <class Z, Left C>
void left_kernel(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  if (n < 1 || m < 1) return;
  const bool unit = diag == Diag::Unit;
  const Int grouped = n / 4 * 4;
  for (Int j = 0; j < grouped; ++j) left_column<Z, C, true>(unit, m, a, lda, b + j * ldb);
  for (Int j = grouped; j < n; ++j) left_column<Z, C, false>(unit, m, a, lda, b + j * ldb);
}

/// The list of the type 2 left kernels and case drivers: no alpha.
using ztrmm_left_fn = void(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb);

}  // namespace qel::ztrmm
