// The single-thread rank-k update of CPU types 2 and 3: the routing front, the column-block
// drivers and block splitters that cut the triangle, the blocked update of small diagonal
// blocks (a 32 x 72 panel copy and 4 x 2 dot-product tiles) and the update of order 4.
//
// The drivers cut the triangle five ways (four blocks of a multiple of 4, the widest last), the
// splitters each diagonal block three ways; rectangles go to the multiply of the CPU type with the
// caller's alpha and beta, blocks of order exactly 4 at a level's entry to the order-4 update.
// Every piece applies beta to its own elements once, so the pieces' order leaves the result.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "blas/kernels/common/syrk/triangle.h"
#include "blas/kernels/common/trxm/lane_sums.h"
#include "core/lanes.h"
#include "core/types.h"

namespace qel::syrk {

/// The update of order 4: ten sums in registers over one pass of A, each entry written once.
inline void rank_k_order4(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda,
                          double beta, double* c, Int ldc) {
  if (n == 0) return;
  const bool upper = uplo == Uplo::Upper;
  const auto at = [&](int i, int j) -> double& {
    return upper ? c[std::min(i, j) + std::max(i, j) * ldc] : c[std::max(i, j) + std::min(i, j) * ldc];
  };
  if ((alpha == 0.0 || k == 0) && beta == 1.0) return;
  if (alpha == 0.0 || k == 0) {
    for (int j = 0; j < 4; ++j)
      for (int i = j; i < 4; ++i) at(i, j) = beta == 0.0 ? 0.0 : beta * at(i, j);
    return;
  }
  double s[4][4];
  if (trans == Op::NoTrans) {
    for (int i = 0; i < 4; ++i)
      for (int j = i; j < 4; ++j) s[i][j] = a[i] * a[j];
    for (Int l = 1; l < k; ++l) {
      const double* col = a + l * lda;
      for (int i = 0; i < 4; ++i)
        for (int j = i; j < 4; ++j) s[i][j] = s[i][j] + col[i] * col[j];
    }
  } else {
    const auto p = [&](int i, int j, Int l) { return a[l + i * lda] * a[l + j * lda]; };
    const auto addr = reinterpret_cast<std::uintptr_t>(a);
    for (int i = 0; i < 4; ++i)
      for (int j = i; j < 4; ++j) {
        double v = p(i, j, 0);
        Int l = 1;
        if (k >= 4 && addr % 8 == 0) {
          if (addr % 16 == 0) v = v + p(i, j, l++);
          double second = 0.0;
          for (; l + 1 < k; l += 2) {
            v = v + p(i, j, l);
            second = second + p(i, j, l + 1);
          }
          v = v + second;
        }
        for (; l < k; ++l) v = v + p(i, j, l);
        s[i][j] = v;
      }
  }
  for (int j = 0; j < 4; ++j)
    for (int i = j; i < 4; ++i) {
      const double sum = s[j][i];
      double& x = at(i, j);
      if (beta == 0.0) {
        x = alpha * sum;
      } else if (beta == 1.0 && alpha == -1.0) {
        x = x - sum;
      } else if (beta == 1.0) {
        x = alpha * sum + x;
      } else {
        x = beta * x + alpha * sum;
      }
    }
}

inline constexpr Int kPanelRows = 32, kPanelDepth = 72;

/// The blocked update of small orders: rectangles beside each 32-wide diagonal block go to the
/// multiply; each diagonal block's triangle is formed from a packed panel, chunk by chunk of k.
template <auto& Gemm>
void rank_k_panel(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda, double beta,
                  double* c, Int ldc) {
  if (n <= 0) return;
  if ((alpha == 0.0 || k == 0) && beta == 1.0) return;
  const bool upper = uplo == Uplo::Upper, notrans = trans == Op::NoTrans;
  if (alpha == 0.0 || k <= 0) {
    scale_triangle<Sse3>(uplo, n, beta, c, ldc);
    return;
  }
  const Op ta = notrans ? Op::NoTrans : Op::Trans, tb = notrans ? Op::Trans : Op::NoTrans;
  const auto panel = [&](Int j) { return notrans ? a + j : a + j * lda; };
  alignas(16) double q[kPanelRows * kPanelDepth];
  const auto C = [&](Int r, Int col) -> double& { return c[r + col * ldc]; };

  const auto diagonal = [&](Int s, Int mb) {
    for (Int l0 = 0; l0 < k; l0 += kPanelDepth) {
      const Int kb = std::min(kPanelDepth, k - l0);
      const double f = l0 == 0 ? beta : 1.0;
      for (Int i = 0; i < mb; ++i)
        for (Int t = 0; t < kb; ++t)
          q[i * kPanelDepth + t] = notrans ? a[(s + i) + (l0 + t) * lda] : a[(l0 + t) + (s + i) * lda];
      const auto row = [&](Int x) { return q + (x - s) * kPanelDepth; };
      const auto store = [&](Int r, Int col, double d) {
        double& x = C(r, col);
        x = f == 0.0 ? alpha * d : f * x + alpha * d;
      };
      // R rows from r0 by the column pair (c0, c0 + 1): 4 x 2 tiles, or 1 x 2 tiles.
      const auto tiles = [&]<int Rows>(Int r0, Int c0) {
        double d[Rows][2] = {};
        const double* x[Rows];
        for (int i = 0; i < Rows; ++i) x[i] = row(r0 + i);
        const double* const y[2] = {row(c0), row(c0 + 1)};
        const double* const(&xr)[Rows] = x;
        trxm::tile_sums<Sse3, false, Rows, 2>(kb, 0, 2, xr, y, d);
        for (int i = 0; i < Rows; ++i) {
          store(r0 + i, c0, d[i][0]);
          store(r0 + i, c0 + 1, d[i][1]);
        }
      };
      const auto square = [&](Int x0) {
        double d[1][1] = {};
        const double* const xr[1] = {row(x0)};
        trxm::tile_sums<Sse3, false, 1, 1>(kb, 0, 2, xr, xr, d);
        store(x0, x0, d[0][0]);
      };
      const Int e = s + mb - 1;
      if (upper) {
        Int cc = e;
        for (; cc - 1 >= s; cc -= 2) {
          const Int above = cc - 1 - s, full = above / 4 * 4;
          for (Int r = s; r < s + full; r += 4) tiles.template operator()<4>(r, cc - 1);
          for (Int r = s + full; r <= cc - 1; ++r) {
            // Row cc - 1 meets the diagonal: only its element in column cc - 1 and cc.
            tiles.template operator()<1>(r, cc - 1);
          }
          square(cc);
        }
        if (cc == s) square(s);
      } else {
        Int cc = s;
        for (; cc + 1 <= e; cc += 2) {
          square(cc);
          const Int below = e - cc, lead = below % 4;
          for (Int r = cc + 1; r <= cc + lead; ++r) tiles.template operator()<1>(r, cc);
          for (Int r = cc + lead + 1; r <= e; r += 4) tiles.template operator()<4>(r, cc);
        }
        if (cc == e) square(e);
      }
    }
  };

  if (upper) {
    for (Int j = 0; j < n; j += kPanelRows) {
      const Int mb = std::min(kPanelRows, n - j);
      if (j > 0) Gemm(ta, tb, j, mb, k, alpha, panel(0), lda, panel(j), lda, beta, c + j * ldc, ldc);
      diagonal(j, mb);
    }
  } else {
    for (Int e = n - 1; e >= 0; e -= kPanelRows) {
      const Int s = std::max<Int>(e - (kPanelRows - 1), 0), mb = e - s + 1;
      diagonal(s, mb);
      if (e < n - 1)
        Gemm(ta, tb, n - 1 - e, mb, k, alpha, panel(e + 1), lda, panel(s), lda, beta, c + (e + 1) + s * ldc,
             ldc);
    }
  }
}

/// The two levels of the cut, the drivers (Level 0: five ways above order 19) and the splitters
/// (Level 1: three ways above order 11), for the triangle of `Upper`. `P` gives `gemm`, `order4`
/// and `panel` of the CPU type.
template <class P, bool Upper, int Level>
void rank_k_cut(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda, double beta,
                double* c, Int ldc) {
  if (n == 4) return P::order4(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
  constexpr Int parts = Level == 0 ? 5 : 3, smallest = Level == 0 ? 20 : 12;
  const auto inner = [&](Int order, const double* ab, double* cb) {
    if constexpr (Level == 0) {
      rank_k_cut<P, Upper, 1>(uplo, trans, order, k, alpha, ab, lda, beta, cb, ldc);
    } else {
      P::panel(uplo, trans, order, k, alpha, ab, lda, beta, cb, ldc);
    }
  };
  if (n < smallest) {
    if constexpr (Level == 0) {
      rank_k_cut<P, Upper, 1>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    } else {
      P::panel(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    }
    return;
  }
  const Int nb = n / parts / 4 * 4;
  const bool transposed = trans != Op::NoTrans;
  const Op ta = transposed ? Op::Trans : Op::NoTrans, tb = transposed ? Op::NoTrans : Op::Trans;
  const Int step = transposed ? nb * lda : nb;
  const auto A = [&](Int j) { return a + j * step; };
  const auto C = [&](Int r, Int q) { return c + r + q * ldc; };
  const Int last = n - (parts - 1) * nb;
  for (Int j = 0; j < parts - 1; ++j) {
    inner(nb, A(j), C(j * nb, j * nb));
    if constexpr (!Upper) {
      P::gemm(ta, tb, n - (j + 1) * nb, nb, k, alpha, A(j + 1), lda, A(j), lda, beta, C((j + 1) * nb, j * nb),
              ldc);
    } else if constexpr (Level == 0) {
      // The column rectangle above the next diagonal block.
      const Int cols = j + 1 < parts - 1 ? nb : last;
      P::gemm(ta, tb, (j + 1) * nb, cols, k, alpha, A(0), lda, A(j + 1), lda, beta, C(0, (j + 1) * nb), ldc);
    } else {
      // The row rectangle right of this diagonal block.
      P::gemm(ta, tb, nb, n - (j + 1) * nb, k, alpha, A(j), lda, A(j + 1), lda, beta, C(j * nb, (j + 1) * nb),
              ldc);
    }
  }
  inner(last, A(parts - 1), C((parts - 1) * nb, (parts - 1) * nb));
}

/// The routing front: the beta-only update for k = 0, nothing for k < 0, else the driver of the
/// triangle on the whole problem.
template <class P>
void rank_k_route(Uplo uplo, Op trans, Int n, Int k, double alpha, const double* a, Int lda, double beta,
                  double* c, Int ldc) {
  if (k == 0) return P::panel(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
  if (k < 0) return;
  if (uplo == Uplo::Upper) {
    rank_k_cut<P, true, 0>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
  } else {
    rank_k_cut<P, false, 0>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
  }
}

}  // namespace qel::syrk
