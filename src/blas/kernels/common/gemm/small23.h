// The small multiply of CPU types 1, 2 and 3: C := alpha*op(A)*op(B) + beta*C where the operands lie,
// without packing or work memory. It finishes what the blocked drivers leave (small products, the
// rows beyond the last whole row group) and serves the triangular routines' edges.
//
// Three forms, by the options (transb decides first, then transa):
// - N (transa N): column updates; after the beta step each C element receives its products
//   A(i,l)*(alpha*op(B)(l,j)) one by one in increasing l.
// - TN (transa T, transb N): dot products of two contiguous columns in two-lane sums (a group of
//   four rows at once, each pair of B values loaded once for the four), whose order
//   depends on the alignment of a deciding column of B and on the position of the element.
// - TT: scalar dot products.
// Type 3 (`Paired`) pairs the columns of C in the T forms: the second column of a pair takes the
// first one's peel in TN, and TT sums each group of four depth steps downwards. Types 1 and 2 take
// every column alone, as type 3 takes its odd last one.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "core/types.h"

namespace qel::gemm23 {

/// The beta step of one column: +0.0 for a beta equal to 0 (C not read), nothing for 1, else a
/// product. A NaN beta equals neither.
inline void beta_column(Int m, double beta, double* c) {
  if (beta == 0.0) {
    for (Int i = 0; i < m; ++i) c[i] = 0.0;
  } else if (beta != 1.0) {
    for (Int i = 0; i < m; ++i) c[i] *= beta;
  }
}

/// One N-form column: c[i] += a(i,l)*t(l) for l = 0..k-1 in order, t(l) = alpha*op(B)(l,j) read at
/// bj[l*bstep], the depth in groups of four with the four t values formed first.
inline void n_column(Int m, Int k, double alpha, const double* a, Int lda, const double* bj, Int bstep,
                     double* c) {
  const Int k4 = k - k % 4;
  Int l = 0;
  for (; l < k4; l += 4) {
    const double t0 = alpha * bj[l * bstep], t1 = alpha * bj[(l + 1) * bstep];
    const double t2 = alpha * bj[(l + 2) * bstep], t3 = alpha * bj[(l + 3) * bstep];
    const double *a0 = a + l * lda, *a1 = a0 + lda, *a2 = a1 + lda, *a3 = a2 + lda;
    const __m128d v0 = _mm_set1_pd(t0), v1 = _mm_set1_pd(t1), v2 = _mm_set1_pd(t2), v3 = _mm_set1_pd(t3);
    Int i = 0;
    for (; i + 2 <= m; i += 2) {
      __m128d s = _mm_loadu_pd(c + i);
      s = _mm_add_pd(s, _mm_mul_pd(_mm_loadu_pd(a0 + i), v0));
      s = _mm_add_pd(s, _mm_mul_pd(_mm_loadu_pd(a1 + i), v1));
      s = _mm_add_pd(s, _mm_mul_pd(_mm_loadu_pd(a2 + i), v2));
      s = _mm_add_pd(s, _mm_mul_pd(_mm_loadu_pd(a3 + i), v3));
      _mm_storeu_pd(c + i, s);
    }
    for (; i < m; ++i) c[i] = (((c[i] + a0[i] * t0) + a1[i] * t1) + a2[i] * t2) + a3[i] * t3;
  }
  for (; l < k; ++l) {
    const double t = alpha * bj[l * bstep];
    const double* al = a + l * lda;
    for (Int i = 0; i < m; ++i) c[i] = c[i] + al[i] * t;
  }
}

/// The two-lane dot product of x and y (k products) with q accumulators. `decider` is the column
/// of B whose address fixes the order: below 9 products, or off an 8-byte boundary, a plain
/// ascending sum; otherwise a peel of one product when it lies 8 past a 16-byte boundary, pairs
/// of products dealt to the q accumulators in turn, the accumulators folded, the two lanes
/// folded, and the (k - peel) mod 8 last products added in order.
template <class Lanes>
inline double tn_dot(Int k, const double* x, const double* y, const double* decider, int q) {
  const auto addr = reinterpret_cast<std::uintptr_t>(decider);
  if (k < 9 || (addr & 7) != 0) {
    double s = 0.0;
    for (Int l = 0; l < k; ++l) s = s + x[l] * y[l];
    return s;
  }
  const Int p = (addr & 15) == 8 ? 1 : 0;
  __m128d acc0 = _mm_setzero_pd(), acc1 = _mm_setzero_pd();
  if (p == 1) acc0 = _mm_set_sd(x[0] * y[0]);
  const Int end = p + 8 * ((k - p) / 8);
  Int l = p;
  if (q == 1) {
    for (; l < end; l += 8) {
      acc0 = _mm_add_pd(acc0, _mm_mul_pd(_mm_loadu_pd(x + l), _mm_loadu_pd(y + l)));
      acc0 = _mm_add_pd(acc0, _mm_mul_pd(_mm_loadu_pd(x + l + 2), _mm_loadu_pd(y + l + 2)));
      acc0 = _mm_add_pd(acc0, _mm_mul_pd(_mm_loadu_pd(x + l + 4), _mm_loadu_pd(y + l + 4)));
      acc0 = _mm_add_pd(acc0, _mm_mul_pd(_mm_loadu_pd(x + l + 6), _mm_loadu_pd(y + l + 6)));
    }
  } else {
    for (; l < end; l += 8) {
      acc0 = _mm_add_pd(acc0, _mm_mul_pd(_mm_loadu_pd(x + l), _mm_loadu_pd(y + l)));
      acc1 = _mm_add_pd(acc1, _mm_mul_pd(_mm_loadu_pd(x + l + 2), _mm_loadu_pd(y + l + 2)));
      acc0 = _mm_add_pd(acc0, _mm_mul_pd(_mm_loadu_pd(x + l + 4), _mm_loadu_pd(y + l + 4)));
      acc1 = _mm_add_pd(acc1, _mm_mul_pd(_mm_loadu_pd(x + l + 6), _mm_loadu_pd(y + l + 6)));
    }
    acc0 = _mm_add_pd(acc0, acc1);
  }
  double s = _mm_cvtsd_f64(Lanes::hadd(acc0, acc0));
  for (; l < k; ++l) s = s + x[l] * y[l];
  return s;
}

/// The TN sums of rows i0..i0+3 of a group against one column y of B at once, each pair of B
/// values loaded once for the four rows; `x` is column i0 of A. Rows 0 to 2 of the group keep one
/// accumulator and row 3 two, so every sum has the order tn_dot gives it with y deciding and
/// q = 1, 1, 1, 2.
template <class Lanes>
inline void tn_dot4(Int k, const double* x, Int lda, const double* y, double (&s)[4]) {
  const auto addr = reinterpret_cast<std::uintptr_t>(y);
  if (k < 9 || (addr & 7) != 0) {
    for (int r = 0; r < 4; ++r) s[r] = tn_dot<Lanes>(k, x + r * lda, y, y, r == 3 ? 2 : 1);
    return;
  }
  const double* const row[4] = {x, x + lda, x + 2 * lda, x + 3 * lda};
  const Int p = (addr & 15) == 8 ? 1 : 0;
  __m128d acc[4], odd = _mm_setzero_pd();
#pragma GCC unroll 4
  for (int r = 0; r < 4; ++r) acc[r] = p == 1 ? _mm_set_sd(row[r][0] * y[0]) : _mm_setzero_pd();
  const Int end = p + 8 * ((k - p) / 8);
  Int l = p;
  for (; l < end; l += 8) {
    const __m128d y0 = _mm_loadu_pd(y + l), y1 = _mm_loadu_pd(y + l + 2), y2 = _mm_loadu_pd(y + l + 4),
                  y3 = _mm_loadu_pd(y + l + 6);
#pragma GCC unroll 3
    for (int r = 0; r < 3; ++r) {
      const double* xr = row[r] + l;
      acc[r] = _mm_add_pd(acc[r], _mm_mul_pd(_mm_loadu_pd(xr), y0));
      acc[r] = _mm_add_pd(acc[r], _mm_mul_pd(_mm_loadu_pd(xr + 2), y1));
      acc[r] = _mm_add_pd(acc[r], _mm_mul_pd(_mm_loadu_pd(xr + 4), y2));
      acc[r] = _mm_add_pd(acc[r], _mm_mul_pd(_mm_loadu_pd(xr + 6), y3));
    }
    const double* x3 = row[3] + l;
    acc[3] = _mm_add_pd(acc[3], _mm_mul_pd(_mm_loadu_pd(x3), y0));
    odd = _mm_add_pd(odd, _mm_mul_pd(_mm_loadu_pd(x3 + 2), y1));
    acc[3] = _mm_add_pd(acc[3], _mm_mul_pd(_mm_loadu_pd(x3 + 4), y2));
    odd = _mm_add_pd(odd, _mm_mul_pd(_mm_loadu_pd(x3 + 6), y3));
  }
  acc[3] = _mm_add_pd(acc[3], odd);
#pragma GCC unroll 4
  for (int r = 0; r < 4; ++r) {
    double t = _mm_cvtsd_f64(Lanes::hadd(acc[r], acc[r]));
    for (Int i = l; i < k; ++i) t = t + row[r][i] * y[i];
    s[r] = t;
  }
}

/// The T-form update of one element: beta*C + alpha*s, or alpha*s without reading C for beta 0.
inline void t_store(double* c, double beta, double alpha, double s) {
  *c = beta == 0.0 ? alpha * s : beta * *c + alpha * s;
}

/// The whole contract on the given operands; see the file comment for the forms.
template <class Lanes, bool Paired>
void dgemm_small(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                 const double* b, Int ldb, double beta, double* c, Int ldc) {
  if (m < 1 || n < 1) return;
  // Without depth only the beta step is done, in every form.
  if (k < 1) {
    for (Int j = 0; j < n; ++j) beta_column(m, beta, c + j * ldc);
    return;
  }
  const bool bt = transb != Op::NoTrans;
  if (transa == Op::NoTrans) {
    // op(B)(l, j) lies at b[l + j*ldb], or at b[j + l*ldb] transposed.
    const Int bstep = bt ? ldb : 1, bcol = bt ? 1 : ldb;
    for (Int j = 0; j < n; ++j) {
      double* cj = c + j * ldc;
      beta_column(m, beta, cj);
      n_column(m, k, alpha, a, lda, b + j * bcol, bstep, cj);
    }
    return;
  }
  const Int ne = Paired ? n - n % 2 : 0, m4 = m - m % 4;
  if (!bt) {
    // TN: column i of A and column j of B are both contiguous.
    for (Int j = 0; j < ne; j += 2) {
      const double *b0 = b + j * ldb, *b1 = b0 + ldb;
      for (Int i = 0; i < m; ++i) {
        const double* ai = a + i * lda;
        t_store(c + i + j * ldc, beta, alpha, tn_dot<Lanes>(k, ai, b0, b0, 1));
        t_store(c + i + (j + 1) * ldc, beta, alpha, tn_dot<Lanes>(k, ai, b1, b0, 2));
      }
    }
    for (Int j = ne; j < n; ++j) {
      const double* bj = b + j * ldb;
      double* cj = c + j * ldc;
      for (Int i = 0; i < m4; i += 4) {
        double s[4];
        tn_dot4<Lanes>(k, a + i * lda, lda, bj, s);
        for (int r = 0; r < 4; ++r) t_store(cj + i + r, beta, alpha, s[r]);
      }
      for (Int i = m4; i < m; ++i) t_store(cj + i, beta, alpha, tn_dot<Lanes>(k, a + i * lda, bj, bj, 2));
    }
    return;
  }
  // TT: A(i, l) = a[l + i*lda], op(B)(l, j) = b[j + l*ldb].
  const Int k4 = k - k % 4;
  for (Int j = 0; j < ne; j += 2) {
    for (Int i = 0; i < m; ++i) {
      const double* ai = a + i * lda;
      double s0 = 0.0, s1 = 0.0;
      for (Int l0 = 0; l0 < k4; l0 += 4)
        for (Int l = l0 + 3; l >= l0; --l) {
          s0 = s0 + ai[l] * b[j + l * ldb];
          s1 = s1 + ai[l] * b[j + 1 + l * ldb];
        }
      for (Int l = k4; l < k; ++l) {
        s0 = s0 + ai[l] * b[j + l * ldb];
        s1 = s1 + ai[l] * b[j + 1 + l * ldb];
      }
      t_store(c + i + j * ldc, beta, alpha, s0);
      t_store(c + i + (j + 1) * ldc, beta, alpha, s1);
    }
  }
  for (Int j = ne; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      const double* ai = a + i * lda;
      double s = 0.0;
      for (Int l = 0; l < k; ++l) s = s + ai[l] * b[j + l * ldb];
      t_store(c + i + j * ldc, beta, alpha, s);
    }
}

}  // namespace qel::gemm23
