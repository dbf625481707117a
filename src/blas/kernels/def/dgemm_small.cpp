// The CPU type 0 small multiply: C := alpha*op(A)*op(B) + beta*C with plain loops.
//
// The edge routine of the type 0 multiply: the single-thread driver sends it products too small
// to block, the odd last row of each (column chunk, k block), and the whole product when its work
// block cannot be had. Columns of C are the outer loop (four together below 9 rows, so that the
// single rows' chains of additions overlap). With A not transposed C is updated one element of B
// at a time, four depth steps per pass, 8 rows per pass in two-lane SSE2 from m = 9 on; with A
// transposed each element of C is one dot product, summed in two-lane pairs on the T,N case. The
// order of sums below is the routine's result: every lane rounds exactly as the scalar rows do,
// so the vector passes change no value.
#include "blas/kernels/def/dgemm_def.h"

#include <emmintrin.h>

#include <cstdint>

#include "core/lanes.h"

namespace qel {
namespace {

/// Rows i, i+1 of a column: one aligned load, or two halves.
__m128d load_pair(const double* p, bool aligned) {
  return aligned ? _mm_load_pd(p) : _mm_loadh_pd(_mm_load_sd(p), p + 1);
}

/// How the m rows of a column of C are worked: from m = 9 on, one row alone when C(1, j) is 8
/// bytes past a 16-byte boundary, then passes of 8 rows in aligned pairs, then the rest alone.
struct Rows {
  Int peel = 0, vec_end = 0;  // rows [peel, vec_end) go 8 per pass
};
Rows plan_rows(Int m, const double* cj) {
  if (m < 9 || !aligned8(cj)) return {};
  const Int peel = aligned16(cj) ? 0 : 1;
  return {peel, peel + (m - peel) / 8 * 8};
}

/// The beta step of one column: zeros without reading for 0, nothing for 1, else a product.
void scale_column(Int m, double beta, double* c) {
  if (beta == 1.0) return;
  const Rows r = plan_rows(m, c);
  const auto one = [&](Int i) { c[i] = beta == 0.0 ? 0.0 : beta * c[i]; };
  for (Int i = 0; i < r.peel; ++i) one(i);
  const __m128d b = _mm_set1_pd(beta);
  for (Int i = r.peel; i < r.vec_end; i += 8) {
#pragma GCC unroll 4
    for (Int q = 0; q < 8; q += 2)
      _mm_store_pd(c + i + q, beta == 0.0 ? _mm_setzero_pd() : _mm_mul_pd(b, _mm_load_pd(c + i + q)));
  }
  for (Int i = r.vec_end > 0 ? r.vec_end : r.peel; i < m; ++i) one(i);
}

/// C(:, j) += op(B)(:, j) applied to A, A not transposed; `bstep` walks op(B)(l, j) over l. Each
/// element gets (((C + t0*A(i,l)) + t1*A(i,l+1)) + t2*A(i,l+2)) + t3*A(i,l+3) per group of four l,
/// then the single steps; the two-lane passes round every lane exactly so.
void update_column(Int m, Int k, double alpha, const double* a, Int lda, const double* bj, Int bstep,
                   double* cj) {
  const Rows r = plan_rows(m, cj);
  const Int tail = r.vec_end > 0 ? r.vec_end : r.peel;
  Int l = 0;
  for (; l + 4 <= k; l += 4) {
    const double t0 = alpha * bj[l * bstep], t1 = alpha * bj[(l + 1) * bstep];
    const double t2 = alpha * bj[(l + 2) * bstep], t3 = alpha * bj[(l + 3) * bstep];
    const double* a0 = a + l * lda;
    const double* a1 = a0 + lda;
    const double* a2 = a1 + lda;
    const double* a3 = a2 + lda;
    const auto one = [&](Int i) { cj[i] = (((cj[i] + t0 * a0[i]) + t1 * a1[i]) + t2 * a2[i]) + t3 * a3[i]; };
    for (Int i = 0; i < r.peel; ++i) one(i);
    if (r.vec_end > 0) {
      const __m128d v0 = _mm_set1_pd(t0), v1 = _mm_set1_pd(t1), v2 = _mm_set1_pd(t2), v3 = _mm_set1_pd(t3);
      const Int i0 = r.peel;
      const bool al0 = aligned16(a0 + i0), al1 = aligned16(a1 + i0), al2 = aligned16(a2 + i0),
                 al3 = aligned16(a3 + i0);
      for (Int i = i0; i < r.vec_end; i += 2) {
        __m128d v = _mm_load_pd(cj + i);
        v = _mm_add_pd(v, _mm_mul_pd(v0, load_pair(a0 + i, al0)));
        v = _mm_add_pd(v, _mm_mul_pd(v1, load_pair(a1 + i, al1)));
        v = _mm_add_pd(v, _mm_mul_pd(v2, load_pair(a2 + i, al2)));
        v = _mm_add_pd(v, _mm_mul_pd(v3, load_pair(a3 + i, al3)));
        _mm_store_pd(cj + i, v);
      }
    }
    for (Int i = tail; i < m; ++i) one(i);
  }
  for (; l < k; ++l) {
    const double t = alpha * bj[l * bstep];
    const double* al = a + l * lda;
    for (Int i = 0; i < r.peel; ++i) cj[i] = cj[i] + t * al[i];
    if (r.vec_end > 0) {
      const __m128d v = _mm_set1_pd(t);
      const bool aligned = aligned16(al + r.peel);
      for (Int i = r.peel; i < r.vec_end; i += 2)
        _mm_store_pd(cj + i, _mm_add_pd(_mm_load_pd(cj + i), _mm_mul_pd(v, load_pair(al + i, aligned))));
    }
    for (Int i = tail; i < m; ++i) cj[i] = cj[i] + t * al[i];
  }
}

/// `update_column` on G columns of C at once when m < 9, where every row is done alone: each
/// column's beta step, then the same sums per element, the columns' chains of additions
/// interleaved. The odd last row of every block of the driver comes here.
template <int G>
void update_short_columns(Int m, Int k, double alpha, const double* a, Int lda, const double* b, Int ldb,
                          bool bn, Int j0, double beta, double* c, Int ldc) {
  double* cj[G];
  const double* bj[G];
  const Int bstep = bn ? 1 : ldb;
  for (int q = 0; q < G; ++q) {
    cj[q] = c + (j0 + q) * ldc;
    bj[q] = bn ? b + (j0 + q) * ldb : b + (j0 + q);
    scale_column(m, beta, cj[q]);
  }
  Int l = 0;
  for (; l + 4 <= k; l += 4) {
    const double* a0 = a + l * lda;
    const double* a1 = a0 + lda;
    const double* a2 = a1 + lda;
    const double* a3 = a2 + lda;
    double t[G][4];
    for (int q = 0; q < G; ++q)
      for (int s = 0; s < 4; ++s) t[q][s] = alpha * bj[q][(l + s) * bstep];
    for (Int i = 0; i < m; ++i) {
#pragma GCC unroll 4
      for (int q = 0; q < G; ++q)
        cj[q][i] = (((cj[q][i] + t[q][0] * a0[i]) + t[q][1] * a1[i]) + t[q][2] * a2[i]) + t[q][3] * a3[i];
    }
  }
  for (; l < k; ++l) {
    const double* al = a + l * lda;
    for (int q = 0; q < G; ++q) {
      const double t = alpha * bj[q][l * bstep];
      for (Int i = 0; i < m; ++i) cj[q][i] = cj[q][i] + t * al[i];
    }
  }
}

/// The dot product of column `ai` of A and the column `bj` of B (T,N case) in its fixed order;
/// `split` selects the two accumulators (X for pairs 1 and 3, Y for pairs 2 and 4). Each lane of
/// a two-lane accumulator is one running sum: lane 0 takes the first element of every pair.
double dot_tn(Int k, const double* ai, const double* bj, bool split) {
  if (k < 9 || !aligned8(bj)) {
    double s = 0.0;
    for (Int l = 0; l < k; ++l) s = s + ai[l] * bj[l];
    return s;
  }
  __m128d x = _mm_setzero_pd(), y = _mm_setzero_pd();
  Int l = 0;
  if (!aligned16(bj)) {
    x = _mm_set_sd(ai[0] * bj[0]);
    l = 1;
  }
  const bool aa = aligned16(ai + l);
  for (; l + 8 <= k; l += 8) {
    const double* p = ai + l;
    const double* q = bj + l;
    const __m128d p0 = _mm_mul_pd(load_pair(p, aa), _mm_load_pd(q));
    const __m128d p1 = _mm_mul_pd(load_pair(p + 2, aa), _mm_load_pd(q + 2));
    const __m128d p2 = _mm_mul_pd(load_pair(p + 4, aa), _mm_load_pd(q + 4));
    const __m128d p3 = _mm_mul_pd(load_pair(p + 6, aa), _mm_load_pd(q + 6));
    x = _mm_add_pd(x, p0);
    if (split) {
      y = _mm_add_pd(y, p1);
      x = _mm_add_pd(x, p2);
      y = _mm_add_pd(y, p3);
    } else {
      x = _mm_add_pd(x, p1);
      x = _mm_add_pd(x, p2);
      x = _mm_add_pd(x, p3);
    }
  }
  if (split) x = _mm_add_pd(x, y);
  double s = _mm_cvtsd_f64(x) + _mm_cvtsd_f64(_mm_unpackhi_pd(x, x));
  for (; l < k; ++l) s = s + ai[l] * bj[l];
  return s;
}

/// C(i, j) from its dot product: beta*C + alpha*s, or alpha*s without reading C for beta 0.
void store_dot(double alpha, double s, double beta, double& cij) {
  cij = (beta == 0.0) ? alpha * s : beta * cij + alpha * s;
}

}  // namespace

void qel_blas_def_dgemm_small(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                              Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  if (n < 1 || m < 1) return;
  // Without depth only the beta step is done, in every form: the empty product adds nothing, so
  // an infinite or NaN alpha does not reach C.
  if (k < 1) {
    for (Int j = 0; j < n; ++j) scale_column(m, beta, c + j * ldc);
    return;
  }
  const bool an = transa == Op::NoTrans, bn = transb == Op::NoTrans;
  if (an && m < 9) {
    Int j = 0;
    for (; j + 4 <= n; j += 4) update_short_columns<4>(m, k, alpha, a, lda, b, ldb, bn, j, beta, c, ldc);
    for (; j < n; ++j) update_short_columns<1>(m, k, alpha, a, lda, b, ldb, bn, j, beta, c, ldc);
    return;
  }
  for (Int j = 0; j < n; ++j) {
    double* cj = c + j * ldc;
    if (an) {
      scale_column(m, beta, cj);
      if (bn) {
        update_column(m, k, alpha, a, lda, b + j * ldb, 1, cj);
      } else {
        update_column(m, k, alpha, a, lda, b + j, ldb, cj);
      }
    } else if (bn) {
      const double* bj = b + j * ldb;
      const Int m4 = m - m % 4;
      for (Int i = 0; i < m; ++i) {
        // Rows 1 to 3 of a group of four use one accumulator; row 4 and the rows taken alone two.
        const bool split = i >= m4 || i % 4 == 3;
        store_dot(alpha, dot_tn(k, a + i * lda, bj, split), beta, cj[i]);
      }
    } else {
      for (Int i = 0; i < m; ++i) {
        const double* ai = a + i * lda;
        double s = 0.0;
        for (Int l = 0; l < k; ++l) s = s + ai[l] * b[j + l * ldb];
        store_dot(alpha, s, beta, cj[i]);
      }
    }
  }
}

}  // namespace qel
