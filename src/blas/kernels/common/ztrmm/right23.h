// The narrow right-side kernels of the complex triangular multiply of CPU types 2 and 3:
// B := alpha*B*op(A) in place for a triangle of order n, op(A) = A, A^T or A^H. The two types
// differ only in the column scaling that n = 1 hands on.
//
// n = 2 to 8: one body per width, diagonal kind and alpha kind. The factors c(k,j) (the element
// of op(A) that links source column k to result column j, times alpha unless alpha is exactly
// (1, 0)) are formed once per call, then every row is read whole and its outputs formed in
// column order, each summed left to right and stored once. When op(A) is upper (upper N, lower T)
// column j adds k = 0..j-1 ascending and the diagonal term last; otherwise the diagonal term
// first, then k = j+1..n-1 ascending. A unit diagonal with alpha (1, 0) never writes the column
// whose only term is itself. n = 1, and a unit n = 2 with alpha (1, 0), go to zscal and zaxpy.
//
// Any other n takes the general path: whole-column passes with factors alpha*op(A)(k,j) formed
// one at a time, the diagonal term first. Its order differs from the bodies' for upper N (k
// ascending) and lower T and C (k descending), so the two paths may differ in the last bits there.
// Conjugation flips the sign bit of the element of A before any product.
#pragma once

#include "blas/dispatch/level1.h"
#include "blas/kernels/common/trxm/zarith.h"
#include "core/types.h"

namespace qel::ztrmm {

/// The six right-side cases: upper and lower with N, T and C.
enum class Right { UN, LN, UT, LT, UC, LC };

/// The list of the narrow right-side kernels.
using ztrmm_right_fn = void(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b,
                            Int ldb);

template <Right C>
inline constexpr bool right_upper = C == Right::UN || C == Right::LT || C == Right::LC;

/// Whether op(A) takes A's rows (T and C) rather than its columns.
template <Right C>
inline constexpr bool right_trans = C == Right::UT || C == Right::LT || C == Right::UC || C == Right::LC;

/// Where the element of A lies that links source column k to result column j.
template <Right C>
inline const zcomplex* link(const zcomplex* a, Int lda, Int k, Int j) {
  if constexpr (right_trans<C>) {
    return a + j + k * lda;
  } else {
    return a + k + j * lda;
  }
}

/// The element of op(A) that links source column k to result column j, conjugated for C.
template <class Z, Right C>
inline typename Z::V op_elem(const zcomplex* a, Int lda, Int k, Int j) {
  const typename Z::V e = Z::load(link<C>(a, lda, k, j));
  if constexpr (C == Right::UC || C == Right::LC) {
    return Z::conj(e);
  } else {
    return e;
  }
}

/// One unrolled body: n = N (2..8), the diagonal kind and alpha kind fixed.
template <class Z, Right C, int N, bool Unit, bool One>
void right_body(Int m, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  using V = typename Z::V;
  const V al = Z::make(alpha);
  V c[N][N] = {};
#pragma GCC unroll 8
  for (int j = 0; j < N; ++j) {
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) {
      const bool inside = right_upper<C> ? k <= j : k >= j;
      if (!inside || (Unit && k == j)) continue;
      const V e = op_elem<Z, C>(a, lda, k, j);
      c[k][j] = One ? e : Z::mul(e, al);
    }
  }
  if (m < 1) return;
  const auto diag = [&](const V(&x)[N], int j) {
    if constexpr (!Unit) {
      return Z::mul(x[j], c[j][j]);
    } else if constexpr (One) {
      return x[j];
    } else {
      return Z::mul(x[j], al);
    }
  };
  constexpr int skipped = !(Unit && One) ? -1 : (right_upper<C> ? 0 : N - 1);
  for (Int i = 0; i < m; ++i) {
    zcomplex* row = b + i;
    V x[N];
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) x[k] = Z::load(row + k * ldb);
#pragma GCC unroll 8
    for (int j = 0; j < N; ++j) {
      if (j == skipped) continue;
      V s;
      if constexpr (right_upper<C>) {
        if (j == 0) {
          s = diag(x, 0);
        } else {
          s = Z::mul(x[0], c[0][j]);
#pragma GCC unroll 8
          for (int k = 1; k < j; ++k) s = Z::add(s, Z::mul(x[k], c[k][j]));
          s = Z::add(s, diag(x, j));
        }
      } else {
        s = diag(x, j);
#pragma GCC unroll 8
        for (int k = j + 1; k < N; ++k) s = Z::add(s, Z::mul(x[k], c[k][j]));
      }
      Z::store(row + j * ldb, s);
    }
  }
}

/// Column y := y*t over the m rows (the scaling of a whole column).
template <class Z>
inline void column_scale(Int m, zcomplex* y, typename Z::V t) {
  for (Int i = 0; i < m; ++i) Z::store(y + i, Z::mul(Z::load(y + i), t));
}

/// Column y := y + x*t over the m rows.
template <class Z>
inline void column_add(Int m, const zcomplex* x, zcomplex* y, typename Z::V t) {
  for (Int i = 0; i < m; ++i) Z::store(y + i, Z::add(Z::load(y + i), Z::mul(Z::load(x + i), t)));
}

/// The general path, for any n (n < 1 returns at once): whole-column passes, diagonal term first.
template <class Z, Right C>
void right_general(bool unit, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b,
                   Int ldb) {
  if (n < 1) return;
  using V = typename Z::V;
  const V al = Z::make(alpha);
  // The factor of source column k in result column j.
  const auto factor = [&](Int k, Int j) { return Z::mul(op_elem<Z, C>(a, lda, k, j), al); };
  const auto col = [&](Int j) { return b + j * ldb; };
  if constexpr (C == Right::UN || C == Right::LN) {
    // Each column is scaled, then gathers from the columns it depends on (still old).
    for (Int step = 0; step < n; ++step) {
      const Int j = C == Right::UN ? n - 1 - step : step;
      if (!unit) {
        column_scale<Z>(m, col(j), factor(j, j));
      } else if (C == Right::LN || !is_one(alpha)) {
        column_scale<Z>(m, col(j), al);
      }
      const Int k0 = C == Right::UN ? 0 : j + 1, k1 = C == Right::UN ? j : n;
      for (Int k = k0; k < k1; ++k) column_add<Z>(m, col(k), col(j), factor(k, j));
    }
  } else {
    // Each old source column j is first added into the columns k that depend on it, then scaled.
    constexpr bool up = C == Right::UT || C == Right::UC;
    for (Int step = 0; step < n; ++step) {
      const Int j = up ? step : n - 1 - step;
      const Int k0 = up ? 0 : j + 1, k1 = up ? j : n;
      for (Int k = k0; k < k1; ++k) column_add<Z>(m, col(j), col(k), factor(j, k));
      if (!unit) {
        const V d = factor(j, j);
        if (!is_one(Z::value(d))) column_scale<Z>(m, col(j), d);
      } else if (!is_one(alpha)) {
        column_scale<Z>(m, col(j), al);
      }
    }
  }
}

/// The unrolled bodies of one width, chosen by the test alpha = (1, 0).
template <class Z, Right C, int N>
void right_width(bool unit, Int m, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  const bool one = is_one(alpha);
  if (unit) {
    one ? right_body<Z, C, N, true, true>(m, alpha, a, lda, b, ldb)
        : right_body<Z, C, N, true, false>(m, alpha, a, lda, b, ldb);
  } else {
    one ? right_body<Z, C, N, false, true>(m, alpha, a, lda, b, ldb)
        : right_body<Z, C, N, false, false>(m, alpha, a, lda, b, ldb);
  }
}

/// B := alpha*B*op(A) for the case C; `zscal` is the CPU type's column scaling.
template <class Z, Right C>
void right_kernel(zscal_fn* zscal, Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                  zcomplex* b, Int ldb) {
  const bool unit = diag != Diag::NonUnit;
  switch (n) {
    case 1:
      if (unit) {
        if (!is_one(alpha)) zscal(m, alpha, b, 1);
      } else {
        const zcomplex d = Z::value(op_elem<Z, C>(a, lda, 0, 0));
        zscal(m, is_one(alpha) ? d : d * alpha, b, 1);
      }
      return;
    case 2:
      if (unit && is_one(alpha)) {
        const zcomplex t = Z::value(op_elem<Z, C>(a, lda, right_upper<C> ? 0 : 1, right_upper<C> ? 1 : 0));
        if constexpr (right_upper<C>) {
          qel_blas_zaxpy(m, t, b, 1, b + ldb, 1);
        } else {
          qel_blas_zaxpy(m, t, b + ldb, 1, b, 1);
        }
        return;
      }
      return right_width<Z, C, 2>(unit, m, alpha, a, lda, b, ldb);
    case 3:
      return right_width<Z, C, 3>(unit, m, alpha, a, lda, b, ldb);
    case 4:
      return right_width<Z, C, 4>(unit, m, alpha, a, lda, b, ldb);
    case 5:
      return right_width<Z, C, 5>(unit, m, alpha, a, lda, b, ldb);
    case 6:
      return right_width<Z, C, 6>(unit, m, alpha, a, lda, b, ldb);
    case 7:
      return right_width<Z, C, 7>(unit, m, alpha, a, lda, b, ldb);
    case 8:
      return right_width<Z, C, 8>(unit, m, alpha, a, lda, b, ldb);
    default:
      return right_general<Z, C>(unit, m, n, alpha, a, lda, b, ldb);
  }
}

}  // namespace qel::ztrmm

namespace qel {

ztrmm::ztrmm_right_fn qel_blas_sse42_ztrmm_kernel_run, qel_blas_sse42_ztrmm_kernel_rln,
    qel_blas_sse42_ztrmm_kernel_rut, qel_blas_sse42_ztrmm_kernel_rlt, qel_blas_sse42_ztrmm_kernel_ruc,
    qel_blas_sse42_ztrmm_kernel_rlc;
ztrmm::ztrmm_right_fn qel_blas_ssse3_ztrmm_kernel_run, qel_blas_ssse3_ztrmm_kernel_rln,
    qel_blas_ssse3_ztrmm_kernel_rut, qel_blas_ssse3_ztrmm_kernel_rlt, qel_blas_ssse3_ztrmm_kernel_ruc,
    qel_blas_ssse3_ztrmm_kernel_rlc;

}  // namespace qel
