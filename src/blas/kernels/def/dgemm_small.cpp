// The CPU type 0 small multiply: C := alpha*op(A)*op(B) + beta*C with plain loops.
//
// The edge routine of the type 0 multiply: the single-thread driver sends it products too small
// to block, the odd last row of each (column chunk, k block), and the whole product when its work
// block cannot be had. Columns of C are the outer loop. With A not transposed C is updated one
// element of B at a time, four depth steps per pass; with A transposed each element of C is one
// dot product, summed in two-lane pairs on the T,N case. The order of sums below is the routine's
// result: vector code would have to round exactly as these scalar lanes do.
#include "blas/kernels/def/dgemm_def.h"

#include <cstdint>

namespace qel {
namespace {

/// The beta step of one column: zeros without reading for 0, nothing for 1, else a product.
void scale_column(Int m, double beta, double* c) {
  if (beta == 0.0) {
    for (Int i = 0; i < m; ++i) c[i] = 0.0;
  } else if (!(beta == 1.0)) {
    for (Int i = 0; i < m; ++i) c[i] = beta * c[i];
  }
}

/// C(:, j) += op(B)(:, j) applied to A, A not transposed; `bstep` walks op(B)(l, j) over l.
void update_column(Int m, Int k, double alpha, const double* a, Int lda, const double* bj, Int bstep,
                   double* cj) {
  Int l = 0;
  for (; l + 4 <= k; l += 4) {
    const double t0 = alpha * bj[l * bstep], t1 = alpha * bj[(l + 1) * bstep];
    const double t2 = alpha * bj[(l + 2) * bstep], t3 = alpha * bj[(l + 3) * bstep];
    const double* a0 = a + l * lda;
    const double* a1 = a0 + lda;
    const double* a2 = a1 + lda;
    const double* a3 = a2 + lda;
    for (Int i = 0; i < m; ++i) cj[i] = (((cj[i] + t0 * a0[i]) + t1 * a1[i]) + t2 * a2[i]) + t3 * a3[i];
  }
  for (; l < k; ++l) {
    const double t = alpha * bj[l * bstep];
    const double* al = a + l * lda;
    for (Int i = 0; i < m; ++i) cj[i] = cj[i] + t * al[i];
  }
}

/// Two lanes of a 16-byte accumulator.
struct Pair {
  double lo = 0.0, hi = 0.0;
  void add(double x0, double x1) {
    lo = lo + x0;
    hi = hi + x1;
  }
};

/// The dot product of column `ai` of A and the column `bj` of B (T,N case) in its fixed order;
/// `split` selects the two accumulators (X for pairs 1 and 3, Y for pairs 2 and 4).
double dot_tn(Int k, const double* ai, const double* bj, bool split) {
  const auto addr = reinterpret_cast<std::uintptr_t>(bj);
  if (k < 9 || addr % 8 != 0) {
    double s = 0.0;
    for (Int l = 0; l < k; ++l) s = s + ai[l] * bj[l];
    return s;
  }
  Pair x, y;
  Int l = 0;
  if (addr % 16 == 8) {
    x.lo = ai[0] * bj[0];
    l = 1;
  }
  for (; l + 8 <= k; l += 8) {
    const double* p = ai + l;
    const double* q = bj + l;
    if (split) {
      x.add(p[0] * q[0], p[1] * q[1]);
      y.add(p[2] * q[2], p[3] * q[3]);
      x.add(p[4] * q[4], p[5] * q[5]);
      y.add(p[6] * q[6], p[7] * q[7]);
    } else {
      x.add(p[0] * q[0], p[1] * q[1]);
      x.add(p[2] * q[2], p[3] * q[3]);
      x.add(p[4] * q[4], p[5] * q[5]);
      x.add(p[6] * q[6], p[7] * q[7]);
    }
  }
  if (split) x.add(y.lo, y.hi);
  double s = x.lo + x.hi;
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
  // No short cut for k < 1 either: with A not transposed only the beta step runs, with A transposed
  // every element is still beta*C + alpha*0 (alpha*0 alone for beta 0), so an infinite or NaN
  // alpha reaches C and a negative alpha leaves -0.0 where beta is 0.
  const bool an = transa == Op::NoTrans, bn = transb == Op::NoTrans;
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
