// The left-side kernels of the complex triangular multiply of CPU types 2 and 3: B := op(A)*B in
// place for a block of at most a few rows (the leaf of the type 3 plan, the diagonal blocks of the
// type 2 case drivers); B already holds alpha*B. Both types compute the same sums.
//
// Columns of B are independent: the first 4*floor(n/4) go four at a time, side by side, with the
// group arithmetic (each element of A loaded once for the four), the others one at a time with
// the one-column arithmetic; the two differ only where stated. Transposed forms (T, C) are dot
// products over row pairs: upper from the bottom (a lone row 0 last), lower from the top (a lone
// row m-1 last). No-transpose forms sweep pairs of A's columns, holding the pair's rows of B:
// upper ascending, rows above updated top-down; lower descending, rows below bottom-up; the
// one-column path takes A's columns singly. Conjugation flips the sign bit of the element of A,
// the diagonal included. Products put B (dot products) or A (sweeps) in the broadcast place.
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

/// W columns of B side by side, column c at x + c*ldb.
template <class Z, int W>
struct LeftColumns {
  using V = typename Z::V;
  zcomplex* x;
  Int ldb;
  V get(Int k, int c) const { return Z::load(x + k + c * ldb); }
  void put(Int k, int c, V v) const { Z::store(x + k + c * ldb, v); }
};

/// Upper T/C: new x(r) = sum over k <= r of op-element a(k,r)*x(k).
template <class Z, Left C, int W>
void left_dot_upper(bool unit, Int m, const zcomplex* a, Int lda, LeftColumns<Z, W> x) {
  using V = typename Z::V;
  const V zero = Z::make({0.0, 0.0});
  const auto e = [&](Int i, Int j) { return left_elem<Z, C>(a, lda, i, j); };
  Int r = m - 2;
  for (; r >= 0; r -= 2) {
    V s0[W], s1[W];
#pragma GCC unroll 4
    for (int c = 0; c < W; ++c) {
      s0[c] = unit ? x.get(r, c) : zero;
      s1[c] = unit ? x.get(r + 1, c) : zero;
    }
    for (Int k = 0; k < r; ++k) {
      const V e0 = e(k, r), e1 = e(k, r + 1);
#pragma GCC unroll 4
      for (int c = 0; c < W; ++c) {
        const V bk = x.get(k, c);
        s0[c] = Z::add(s0[c], Z::mul(bk, e0));
        s1[c] = Z::add(s1[c], Z::mul(bk, e1));
      }
    }
    const V e01 = e(r, r + 1);
#pragma GCC unroll 4
    for (int c = 0; c < W; ++c) s1[c] = Z::add(s1[c], Z::mul(x.get(r, c), e01));
    if (!unit) {
      const V d0 = e(r, r), d1 = e(r + 1, r + 1);
#pragma GCC unroll 4
      for (int c = 0; c < W; ++c) {
        s0[c] = Z::add(s0[c], Z::mul(x.get(r, c), d0));
        s1[c] = Z::add(s1[c], Z::mul(x.get(r + 1, c), d1));
      }
    }
#pragma GCC unroll 4
    for (int c = 0; c < W; ++c) {
      x.put(r, c, s0[c]);
      x.put(r + 1, c, s1[c]);
    }
  }
  if (r == -1 && !unit) {  // m odd: row 0 alone, last
    const V d = e(0, 0);
#pragma GCC unroll 4
    for (int c = 0; c < W; ++c) {
      const V p = Z::mul(x.get(0, c), d);
      x.put(0, c, W == 4 ? Z::add(zero, p) : p);
    }
  }
}

/// Lower T/C: new x(r) = sum over k >= r of op-element a(k,r)*x(k), the diagonal first.
template <class Z, Left C, int W>
void left_dot_lower(bool unit, Int m, const zcomplex* a, Int lda, LeftColumns<Z, W> x) {
  using V = typename Z::V;
  const auto e = [&](Int i, Int j) { return left_elem<Z, C>(a, lda, i, j); };
  Int r = 0;
  for (; r + 1 < m; r += 2) {
    V s0[W], s1[W];
    if (unit) {
#pragma GCC unroll 4
      for (int c = 0; c < W; ++c) {
        s0[c] = x.get(r, c);
        s1[c] = x.get(r + 1, c);
      }
    } else {
      const V d0 = e(r, r), d1 = e(r + 1, r + 1);
#pragma GCC unroll 4
      for (int c = 0; c < W; ++c) {
        s0[c] = Z::mul(x.get(r, c), d0);
        s1[c] = Z::mul(x.get(r + 1, c), d1);
      }
    }
    const V e10 = e(r + 1, r);
#pragma GCC unroll 4
    for (int c = 0; c < W; ++c) s0[c] = Z::add(s0[c], Z::mul(x.get(r + 1, c), e10));
    for (Int k = r + 2; k < m; ++k) {
      const V e0 = e(k, r), e1 = e(k, r + 1);
#pragma GCC unroll 4
      for (int c = 0; c < W; ++c) {
        const V bk = x.get(k, c);
        s0[c] = Z::add(s0[c], Z::mul(bk, e0));
        s1[c] = Z::add(s1[c], Z::mul(bk, e1));
      }
    }
#pragma GCC unroll 4
    for (int c = 0; c < W; ++c) {
      x.put(r, c, s0[c]);
      x.put(r + 1, c, s1[c]);
    }
  }
  if (r == m - 1 && !unit) {  // m odd: row m-1 alone, last
    const V d = e(r, r);
#pragma GCC unroll 4
    for (int c = 0; c < W; ++c) x.put(r, c, Z::mul(x.get(r, c), d));
  }
}

/// Upper N: new x(r) = sum over k >= r of a(r,k)*x(k), by a sweep of A's columns.
template <class Z, int W>
void left_sweep_upper(bool unit, Int m, const zcomplex* a, Int lda, LeftColumns<Z, W> x) {
  using V = typename Z::V;
  constexpr bool group = W == 4;
  const auto e = [&](Int i, Int j) { return Z::load(a + i + j * lda); };
  Int k = 0;
  if constexpr (group) {
    for (; k + 1 < m; k += 2) {
      V p0[W], p1[W];
#pragma GCC unroll 4
      for (int c = 0; c < W; ++c) {
        p0[c] = x.get(k, c);
        p1[c] = x.get(k + 1, c);
      }
      for (Int r = 0; r < k; ++r) {
        const V a0 = e(r, k), a1 = e(r, k + 1);
#pragma GCC unroll 4
        for (int c = 0; c < W; ++c) {
          const V t = Z::add(Z::mul(a0, p0[c]), Z::mul(a1, p1[c]));
          x.put(r, c, Z::add(t, x.get(r, c)));
        }
      }
      const V a01 = e(k, k + 1);
      if (unit) {
#pragma GCC unroll 4
        for (int c = 0; c < W; ++c) x.put(k, c, Z::add(p0[c], Z::mul(a01, p1[c])));
      } else {
        const V a00 = e(k, k), a11 = e(k + 1, k + 1);
#pragma GCC unroll 4
        for (int c = 0; c < W; ++c) {
          x.put(k, c, Z::add(Z::mul(a00, p0[c]), Z::mul(a01, p1[c])));
          x.put(k + 1, c, Z::mul(a11, p1[c]));
        }
      }
    }
  }
  for (; k < m; ++k) {  // the lone last column of a group, or every column of the one-column path
    V p[W];
#pragma GCC unroll 4
    for (int c = 0; c < W; ++c) p[c] = x.get(k, c);
    for (Int r = 0; r < k; ++r) {
      const V ar = e(r, k);
#pragma GCC unroll 4
      for (int c = 0; c < W; ++c) {
        const V q = Z::mul(ar, p[c]);
        x.put(r, c, group ? Z::add(q, x.get(r, c)) : Z::add(x.get(r, c), q));
      }
    }
    if (!unit) {
      const V d = e(k, k);
#pragma GCC unroll 4
      for (int c = 0; c < W; ++c) x.put(k, c, Z::mul(d, p[c]));
    }
  }
}

/// Lower N: new x(r) = sum over k <= r of a(r,k)*x(k), by a descending sweep.
template <class Z, int W>
void left_sweep_lower(bool unit, Int m, const zcomplex* a, Int lda, LeftColumns<Z, W> x) {
  using V = typename Z::V;
  constexpr bool group = W == 4;
  const auto e = [&](Int i, Int j) { return Z::load(a + i + j * lda); };
  Int k = m - 1;
  if constexpr (group) {
    for (; k >= 1; k -= 2) {  // the pair (k-1, k)
      const Int pk = k - 1;
      V p0[W], p1[W];
#pragma GCC unroll 4
      for (int c = 0; c < W; ++c) {
        p0[c] = x.get(pk, c);
        p1[c] = x.get(k, c);
      }
      for (Int r = m - 1; r > k; --r) {
        const V a0 = e(r, pk), a1 = e(r, k);
#pragma GCC unroll 4
        for (int c = 0; c < W; ++c) {
          const V t = Z::add(Z::mul(a0, p0[c]), Z::mul(a1, p1[c]));
          x.put(r, c, Z::add(t, x.get(r, c)));
        }
      }
      const V a10 = e(k, pk);
      if (unit) {
#pragma GCC unroll 4
        for (int c = 0; c < W; ++c) x.put(k, c, Z::add(p1[c], Z::mul(a10, p0[c])));
      } else {
        const V a00 = e(pk, pk), a11 = e(k, k);
#pragma GCC unroll 4
        for (int c = 0; c < W; ++c) {
          x.put(k, c, Z::add(Z::mul(a11, p1[c]), Z::mul(a10, p0[c])));
          x.put(pk, c, Z::mul(a00, p0[c]));
        }
      }
    }
  }
  for (; k >= 0; --k) {
    V p[W];
#pragma GCC unroll 4
    for (int c = 0; c < W; ++c) p[c] = x.get(k, c);
    for (Int r = m - 1; r > k; --r) {
      const V ar = e(r, k);
#pragma GCC unroll 4
      for (int c = 0; c < W; ++c) {
        const V q = Z::mul(ar, p[c]);
        x.put(r, c, group ? Z::add(q, x.get(r, c)) : Z::add(x.get(r, c), q));
      }
    }
    if (!unit) {
      const V d = e(k, k);
#pragma GCC unroll 4
      for (int c = 0; c < W; ++c) x.put(k, c, Z::mul(d, p[c]));
    }
  }
}

/// W columns of the case: four with the group arithmetic, or one with the one-column arithmetic.
template <class Z, Left C, int W>
void left_columns(bool unit, Int m, const zcomplex* a, Int lda, LeftColumns<Z, W> x) {
  if constexpr (C == Left::UN) {
    left_sweep_upper<Z, W>(unit, m, a, lda, x);
  } else if constexpr (C == Left::LN) {
    left_sweep_lower<Z, W>(unit, m, a, lda, x);
  } else if constexpr (C == Left::UT || C == Left::UC) {
    left_dot_upper<Z, C, W>(unit, m, a, lda, x);
  } else {
    left_dot_lower<Z, C, W>(unit, m, a, lda, x);
  }
}

/// B := op(A)*B for the m x n block.
template <class Z, Left C>
void left_kernel(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  if (n < 1 || m < 1) return;
  const bool unit = diag == Diag::Unit;
  const Int grouped = n / 4 * 4;
  for (Int j = 0; j < grouped; j += 4) left_columns<Z, C, 4>(unit, m, a, lda, {b + j * ldb, ldb});
  for (Int j = grouped; j < n; ++j) left_columns<Z, C, 1>(unit, m, a, lda, {b + j * ldb, ldb});
}

/// The list of the type 2 left kernels and case drivers: no alpha.
using ztrmm_left_fn = void(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb);

}  // namespace qel::ztrmm
