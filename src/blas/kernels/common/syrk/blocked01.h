// The single-thread rank-k and rank-2k updates of CPU types 0 and 1: the triangle is scaled by
// beta once, then walked in diagonal blocks whose full product the multiply forms in a square on
// the stack and which is folded into the triangle; everything off the diagonal blocks goes to the
// multiply with beta 1. The square is raw storage: every element used is first written by the
// multiply with beta 0. With k = 0 the update returns after the beta step: the empty product
// adds nothing (a -0 that beta leaves stays -0).
#pragma once

#include <algorithm>

#include "blas/kernels/common/syrk/triangle.h"
#include "core/types.h"

namespace qel::syrk {

inline constexpr Int kSquare = 128;

/// The `uplo` triangle of C := alpha*op(A)*op(A)' + beta*C; `Gemm` is the CPU type's multiply.
template <class Lanes, auto& Gemm>
void rank_k_blocked(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda, double beta,
                    double* c, Int ldc) {
  if (n <= 0) return;
  if ((alpha == 0.0 || k == 0) && beta == 1.0) return;
  scale_triangle<Lanes>(uplo, n, beta, c, ldc);
  if (alpha == 0.0 || k <= 0) return;
  const bool notrans = trans == Op::NoTrans, lower = uplo == Uplo::Lower;
  const Op ta = notrans ? Op::NoTrans : Op::Trans, tb = notrans ? Op::Trans : Op::NoTrans;
  const auto panel = [&](Int j) { return notrans ? a + j : a + j * lda; };
  double w[kSquare * kSquare];
  const Int width = notrans ? 128 : 64;
  for (Int j = 0; j < n; j += width) {
    const Int mb = std::min(width, n - j);
    Gemm(ta, tb, mb, mb, k, alpha, panel(j), lda, panel(j), lda, 0.0, w, kSquare);
    for (Int s = 0; s < mb; ++s) {
      if (lower) {
        for (Int r = s; r < mb; ++r) c[(j + r) + (j + s) * ldc] += w[r + s * kSquare];
      } else {
        for (Int r = 0; r <= s; ++r) c[(j + r) + (j + s) * ldc] += w[s + r * kSquare];
      }
    }
    const Int m2 = n - j - mb;
    if (m2 <= 0) continue;
    if (lower) {
      Gemm(ta, tb, m2, mb, k, alpha, panel(j + mb), lda, panel(j), lda, 1.0, c + (j + mb) + j * ldc, ldc);
    } else {
      Gemm(ta, tb, mb, m2, k, alpha, panel(j), lda, panel(j + mb), lda, 1.0, c + j + (j + mb) * ldc, ldc);
    }
  }
}

/// The `uplo` triangle of C := alpha*(op(A)*op(B)' + op(B)*op(A)') + beta*C, the same routine for
/// every CPU type with its own multiply.
template <class Lanes, auto& Gemm>
void rank_2k(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda, const double* b,
             Int ldb, double beta, double* c, Int ldc) {
  if (n <= 0) return;
  if ((alpha == 0.0 || k == 0) && beta == 1.0) return;
  scale_triangle<Lanes>(uplo, n, beta, c, ldc);
  if (alpha == 0.0 || k <= 0) return;
  const bool notrans = trans == Op::NoTrans, lower = uplo == Uplo::Lower;
  const Op ta = notrans ? Op::NoTrans : Op::Trans, tb = notrans ? Op::Trans : Op::NoTrans;
  const auto pa = [&](Int j) { return notrans ? a + j : a + j * lda; };
  const auto pb = [&](Int j) { return notrans ? b + j : b + j * ldb; };
  double w[kSquare * kSquare];
  for (Int o = 0; o < n; o += kSquare) {
    const Int nb = std::min(kSquare, n - o);
    Gemm(ta, tb, nb, nb, k, alpha, pa(o), lda, pb(o), ldb, 0.0, w, kSquare);
    for (Int j = 0; j < nb; ++j) {
      const Int lo = lower ? j : 0, hi = lower ? nb : j + 1;
      for (Int i = lo; i < hi; ++i) {
        double& x = c[(o + i) + (o + j) * ldc];
        x = (x + w[i + j * kSquare]) + w[j + i * kSquare];
      }
    }
    const Int r = o + nb, rest = n - r;
    if (rest <= 0) continue;
    if (lower) {
      Gemm(ta, tb, rest, nb, k, alpha, pa(r), lda, pb(o), ldb, 1.0, c + r + o * ldc, ldc);
      Gemm(ta, tb, rest, nb, k, alpha, pb(r), ldb, pa(o), lda, 1.0, c + r + o * ldc, ldc);
    } else {
      Gemm(ta, tb, nb, rest, k, alpha, pa(o), lda, pb(r), ldb, 1.0, c + o + r * ldc, ldc);
      Gemm(ta, tb, nb, rest, k, alpha, pb(o), ldb, pa(r), lda, 1.0, c + o + r * ldc, ldc);
    }
  }
}

}  // namespace qel::syrk
