// The complex multiply without packing, and the scaling and zeroing of C.
//
// The small multiply serves products too small to pack and the rows and columns that the packed
// kernels leave over. Two bodies: the SSE3 body (CPU types 1 to 3) and the SSE2 body (CPU type 0).
// They take the same nine cases in the same two evaluation orders and differ only in the
// association of the final inner-product value and of each column update, and in how a part is
// negated (sign flip, or 0.0 - x). Sums over k run strictly in increasing l. The column updates
// take four columns of C a pass, so that A is read once for them.
#pragma once

#include <emmintrin.h>

#include "core/types.h"

namespace qel::zgemm {

/// The conjugate of the SSE2 body: the imaginary part as 0.0 - x (+0.0 stays +0.0).
inline zcomplex conj_sub(zcomplex z) { return {z.re, 0.0 - z.im}; }

template <bool Sse2Body>
inline zcomplex conj_of(zcomplex z) {
  if constexpr (Sse2Body) {
    return conj_sub(z);
  } else {
    return conj(z);
  }
}

/// The final inner-product value with beta not zero: beta*C + alpha*s.
template <bool Sse2Body>
inline zcomplex finish(zcomplex alpha, zcomplex s, zcomplex beta, zcomplex c) {
  if constexpr (Sse2Body) {
    return {((alpha.re * s.re - alpha.im * s.im) + beta.re * c.re) - beta.im * c.im,
            ((alpha.im * s.re + alpha.re * s.im) + beta.im * c.re) + beta.re * c.im};
  } else {
    return beta * c + alpha * s;
  }
}

/// One column update C + a*t.
template <bool Sse2Body>
inline zcomplex update(zcomplex c, zcomplex a, zcomplex t) {
  if constexpr (Sse2Body) {
    return {(c.re + a.re * t.re) - a.im * t.im, (c.im + a.re * t.im) + a.im * t.re};
  } else {
    return c + a * t;
  }
}

/// `update` on registers: c, a's parts duplicated (ar, ai), t = (t.re, t.im) and ts = (t.im, t.re).
/// The lane that subtracts takes a real subtraction (the low lane of a - b, joined to the high lane
/// of a + b), so every bit, a NaN's sign included, is that of the scalar form.
template <bool Sse2Body>
[[gnu::always_inline]] inline __m128d update_lanes(__m128d c, __m128d ar, __m128d ai, __m128d t, __m128d ts) {
  const __m128d p = _mm_mul_pd(ar, t), q = _mm_mul_pd(ai, ts);
  if constexpr (Sse2Body) {
    const __m128d v = _mm_add_pd(c, p);
    return _mm_move_sd(_mm_add_pd(v, q), _mm_sub_pd(v, q));
  } else {
    return _mm_add_pd(c, _mm_move_sd(_mm_add_pd(p, q), _mm_sub_pd(p, q)));
  }
}

/// The column-update order on G columns of C at once: each column's beta step, then for every l
/// the G updates of each row, so that A is read once for the group and the columns' chains of
/// additions interleave. Every element still takes its beta step and then its k updates in
/// increasing l, exactly as column by column.
template <bool Sse2Body, int G, class OpB>
inline void update_columns(Op transa, Int m, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                           const OpB& opb, Int j0, bool beta0, bool beta1, zcomplex beta, zcomplex* c,
                           Int ldc) {
  zcomplex* cj[G];
  for (int q = 0; q < G; ++q) {
    cj[q] = c + (j0 + q) * ldc;
    if (beta0) {
      for (Int i = 0; i < m; ++i) cj[q][i] = zcomplex{0.0, 0.0};
    } else if (!beta1) {
      for (Int i = 0; i < m; ++i) cj[q][i] = cj[q][i] * beta;
    }
  }
  for (Int l = 0; l < k; ++l) {
    __m128d t[G], ts[G];
    for (int q = 0; q < G; ++q) {
      const zcomplex tq = alpha * opb(l, j0 + q);
      t[q] = _mm_set_pd(tq.im, tq.re);
      ts[q] = _mm_set_pd(tq.re, tq.im);
    }
    const auto row = [&](Int i, const zcomplex* ai) {
      const __m128d av = _mm_loadu_pd(&ai->re);
      const __m128d ar = _mm_unpacklo_pd(av, av), aim = _mm_unpackhi_pd(av, av);
#pragma GCC unroll 4
      for (int q = 0; q < G; ++q) {
        double* ci = &cj[q][i].re;
        _mm_storeu_pd(ci, update_lanes<Sse2Body>(_mm_loadu_pd(ci), ar, aim, t[q], ts[q]));
      }
    };
    if (transa == Op::NoTrans) {
      const zcomplex* al = a + l * lda;
      for (Int i = 0; i < m; ++i) row(i, al + i);
    } else {
      for (Int i = 0; i < m; ++i) row(i, a + l + i * lda);
    }
  }
}

template <bool Sse2Body>
void small(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
           const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  if (n < 1) return;
  const bool beta0 = is_zero(beta), beta1 = is_one(beta);
  const auto opb = [&](Int l, Int j) {
    if (transb == Op::NoTrans) return b[l + j * ldb];
    if (transb == Op::Trans) return b[j + l * ldb];
    return conj_of<Sse2Body>(b[j + l * ldb]);
  };
  // Column-update order: A not transposed, or (T, C).
  const bool column_update = transa == Op::NoTrans || (transa == Op::Trans && transb == Op::ConjTrans);
  if (k >= 1 && column_update) {
    // Four columns a pass, then the last 3, 2 or 1.
    Int j = 0;
    for (; j + 4 <= n; j += 4)
      update_columns<Sse2Body, 4>(transa, m, k, alpha, a, lda, opb, j, beta0, beta1, beta, c, ldc);
    switch (n - j) {
      case 3:
        return update_columns<Sse2Body, 3>(transa, m, k, alpha, a, lda, opb, j, beta0, beta1, beta, c, ldc);
      case 2:
        return update_columns<Sse2Body, 2>(transa, m, k, alpha, a, lda, opb, j, beta0, beta1, beta, c, ldc);
      case 1:
        return update_columns<Sse2Body, 1>(transa, m, k, alpha, a, lda, opb, j, beta0, beta1, beta, c, ldc);
      default:
        return;
    }
  }
  for (Int j = 0; j < n; ++j) {
    zcomplex* cj = c + j * ldc;
    if (k < 1) {
      // No product to form: only the beta step, so that a NaN or infinite alpha leaves C alone.
      if (beta0) {
        for (Int i = 0; i < m; ++i) cj[i] = zcomplex{0.0, 0.0};
      } else if (!beta1) {
        for (Int i = 0; i < m; ++i) cj[i] = cj[i] * beta;
      }
    } else {
      // Inner-product order: row i of op(A) runs down column i of A.
      for (Int i = 0; i < m; ++i) {
        const zcomplex* ai = a + i * lda;
        zcomplex s{0.0, 0.0};
        if (transa == Op::Trans) {
          for (Int l = 0; l < k; ++l) s += ai[l] * opb(l, j);
        } else {
          for (Int l = 0; l < k; ++l) s += conj_of<Sse2Body>(ai[l]) * opb(l, j);
        }
        cj[i] = beta0 ? alpha * s : finish<Sse2Body>(alpha, s, beta, cj[i]);
      }
    }
  }
}

/// C := beta*C of CPU types 2 and 3: beta (0, 0) stores zeros without reading C.
inline void scalec23(Int m, Int n, zcomplex beta, zcomplex* c, Int ldc) {
  if (m < 1 || n < 1) return;
  const bool zero = is_zero(beta);
  const Int q = n / 4 * 4;
  const auto one = [&](zcomplex& x) { x = zero ? zcomplex{0.0, 0.0} : x * beta; };
  // Four columns a pass over the rows, then the remaining columns alone.
  for (Int j = 0; j < q; j += 4)
    for (Int i = 0; i < m; ++i)
      for (Int jj = j; jj < j + 4; ++jj) one(c[i + jj * ldc]);
  for (Int j = q; j < n; ++j)
    for (Int i = 0; i < m; ++i) one(c[i + j * ldc]);
}

/// C := beta*C of CPU types 0 and 1: beta is not tested (the drivers call it only for a beta that
/// is neither 0 nor 1).
inline void scalec01(Int m, Int n, zcomplex beta, zcomplex* c, Int ldc) {
  if (m < 1 || n < 1) return;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) c[i + j * ldc] = c[i + j * ldc] * beta;
}

inline void zeroc(Int m, Int n, zcomplex* c, Int ldc) {
  if (m < 1 || n < 1) return;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) c[i + j * ldc] = zcomplex{0.0, 0.0};
}

}  // namespace qel::zgemm
