// The right-side diagonal-block solvers of the complex triangular solve, CPU types 0 and 1:
// X*op(A) = B on m rows and one diagonal block of n <= 32 columns, no alpha.
//
// The non-unit diagonal's reciprocals are formed once per call into a table of 32; the
// substitution then only multiplies, except by a diagonal whose reciprocal overflows, which
// divides. For row i and column j in the case's order,
// X(i,j) = (B(i,j) - sum over the solved columns k, ascending, of X(i,k)*op(A)(k,j)) * inv[j];
// X(i,j) is stored at once and read back by the later columns of the row. Rows are independent:
// four go together, sharing every element of A they load, the m mod 4 others one by one.
#pragma once

#include "blas/kernels/common/ztrsm/reciprocal.h"
#include "core/types.h"

namespace qel::ztrsm {

/// The solver of `Trans` (false: op(A) = A; true: A^T, or A^H when transa is C).
template <bool Trans>
void right_solve(Uplo uplo, Op transa, Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b,
                 Int ldb) {
  if (m < 1 || n < 1) return;
  const bool unit = diag != Diag::NonUnit, conjugate = Trans && transa == Op::ConjTrans;
  const bool upper = uplo == Uplo::Upper;
  // op(A) upper runs the columns forward, each using the columns before it.
  const bool forward = Trans ? !upper : upper;
  const auto coef = [&](Int k, Int j) {
    const zcomplex e = Trans ? a[j + k * lda] : a[k + j * lda];
    return conjugate ? conj(e) : e;
  };
  zcomplex inv[32];
  bool divides = false;
  if (!unit)
    for (Int j = 0; j < n; ++j) {
      const zcomplex d = a[j + j * lda];
      inv[j] = reciprocal(d.re, conjugate ? -d.im : d.im);
      divides = divides || overflowed(inv[j]);
    }
  const auto finish = [&](Int j, zcomplex t) {
    if (unit) return t;
    if (divides && overflowed(inv[j])) {
      const zcomplex d = a[j + j * lda];
      return quotient(t, d.re, conjugate ? -d.im : d.im);
    }
    return inv[j] * t;
  };
  const auto rows = [&]<int R>(Int i0) {
    for (Int s = 0; s < n; ++s) {
      const Int j = forward ? s : n - 1 - s;
      const Int k0 = forward ? 0 : j + 1, k1 = forward ? j : n;
      zcomplex r[R];
      for (int q = 0; q < R; ++q) r[q] = b[i0 + q + j * ldb];
      if (k0 < k1) {
        zcomplex acc[R];
        const zcomplex c0 = coef(k0, j);
        for (int q = 0; q < R; ++q) acc[q] = b[i0 + q + k0 * ldb] * c0;
        for (Int k = k0 + 1; k < k1; ++k) {
          const zcomplex c = coef(k, j);
          for (int q = 0; q < R; ++q) acc[q] += b[i0 + q + k * ldb] * c;
        }
        for (int q = 0; q < R; ++q) r[q] = r[q] - acc[q];
      }
      for (int q = 0; q < R; ++q) b[i0 + q + j * ldb] = finish(j, r[q]);
    }
  };
  const Int groups = m / 4 * 4;
  for (Int i = 0; i < groups; i += 4) rows.template operator()<4>(i);
  for (Int i = groups; i < m; ++i) rows.template operator()<1>(i);
}

}  // namespace qel::ztrsm
