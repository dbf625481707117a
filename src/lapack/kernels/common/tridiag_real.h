// The real kernels of the tridiagonal reduction, one template each for all CPU types.
//
// `dsymv_blk` sums each column's dot product in a schedule that depends on the alignment class of
// the call (lda even and a, x, y all at 16-byte phase 0, or all at phase 8, or neither) and on
// where the sweep starts: an optional peeled first row, passes of eight rows as four two-lane
// pairs with fixed partial sums, then single rows. `dsyr2_blk` gives each element one of three
// update forms, chosen by its place and the class. `dsyr2k_blk` subtracts the 2k products of each
// element one by one in l order; only CPU type 1 takes some diagonals in its doubled form. The
// lane policy changes instructions, never a result.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "core/types.h"

namespace qel::tridiag {

enum class Class : std::uint8_t { Aligned0, Aligned8, General };

inline unsigned phase(const void* p) {
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) % 16);
}

/// The alignment class of a call: every leading dimension even and every address at phase 0 (or
/// every one at phase 8); anything else is the general class.
template <class... P>
Class class_of(bool even, const P*... p) {
  if (!even) return Class::General;
  const unsigned ph[] = {phase(p)...};
  bool all0 = true, all8 = true;
  for (unsigned v : ph) {
    all0 = all0 && v == 0;
    all8 = all8 && v == 8;
  }
  return all0 ? Class::Aligned0 : all8 ? Class::Aligned8 : Class::General;
}

/// What a sweep over a run of rows does: peel its first row, and make passes of eight.
struct Plan {
  bool peel = false;
  bool passes = false;
};

/// The run-time rule: from nine rows on, the phase of the first y element decides.
inline Plan runtime_plan(Int rows, const double* y_first) {
  if (rows <= 8) return {};
  const unsigned ph = phase(y_first);
  if (ph == 0) return {false, true};
  if (ph == 8) return {true, true};
  return {};
}

/// Sweeps rows [i0, i0 + rows) of NC columns: adds col[k][i]*x[i] to the dot sum s[k] and
/// y[i] := (((y[i] + col[0][i]*t[0]) + col[1][i]*t[1]) + ...). In the passes every column but the
/// last has one two-lane partial sum fed by pairs 1 to 4; the last has two, fed by pairs 1 and 3
/// and by pairs 2 and 4, joined lane by lane after the passes. A peeled row seeds lane 0.
template <class Lanes, int NC>
[[gnu::always_inline]] inline void sweep(Int i0, Int rows, Plan plan, const double* const (&col)[NC],
                                         const double* x, double* y, const double (&t)[NC], double (&s)[NC]) {
  Int i = i0;
  const Int end = i0 + rows;
  __m128d part[NC], last2 = _mm_setzero_pd();
  for (int k = 0; k < NC; ++k) part[k] = _mm_setzero_pd();
  if (plan.peel && rows > 0) {
    double yi = y[i];
    for (int k = 0; k < NC; ++k) {
      part[k] = _mm_set_sd(col[k][i] * x[i]);
      yi = yi + col[k][i] * t[k];
    }
    y[i] = yi;
    ++i;
  }
  if (plan.passes && end - i >= 8) {
    __m128d tv[NC];
    for (int k = 0; k < NC; ++k) tv[k] = Lanes::splat(&t[k]);
    for (; end - i >= 8; i += 8) {
#pragma GCC unroll 4
      for (int p = 0; p < 4; ++p) {
        const Int r = i + 2 * p;
        const __m128d xv = _mm_loadu_pd(x + r);
        __m128d yv = _mm_loadu_pd(y + r);
#pragma GCC unroll 4
        for (int k = 0; k < NC; ++k) {
          const __m128d av = _mm_loadu_pd(col[k] + r);
          const __m128d prod = _mm_mul_pd(av, xv);
          if (k < NC - 1 || p % 2 == 0) {
            part[k] = _mm_add_pd(part[k], prod);
          } else {
            last2 = _mm_add_pd(last2, prod);
          }
          yv = _mm_add_pd(yv, _mm_mul_pd(av, tv[k]));
        }
        _mm_storeu_pd(y + r, yv);
      }
    }
    part[NC - 1] = _mm_add_pd(part[NC - 1], last2);
    for (int k = 0; k < NC; ++k) s[k] = _mm_cvtsd_f64(Lanes::hadd(part[k], part[k]));
  } else {
    for (int k = 0; k < NC; ++k) s[k] = _mm_cvtsd_f64(part[k]);
  }
  for (; i < end; ++i) {
    double yi = y[i];
    for (int k = 0; k < NC; ++k) {
      s[k] = s[k] + col[k][i] * x[i];
      yi = yi + col[k][i] * t[k];
    }
    y[i] = yi;
  }
}

/// y(1..m) := beta*y: nothing for beta = 1, stored zeros for beta = 0 (NaN takes the product).
inline void scale_by_beta(Int m, double beta, double* y) {
  if (beta == 1.0) return;
  if (beta == 0.0) {
    for (Int i = 0; i < m; ++i) y[i] = 0.0;
    return;
  }
  for (Int i = 0; i < m; ++i) y[i] = y[i] * beta;
}

template <class Lanes>
void dsymv_lower(Class cls, Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                 double* y) {
  const auto A = [=](Int i, Int j) { return a[(i - 1) + (j - 1) * lda]; };
  const auto Asym = [&](Int u, Int v) { return u >= v ? A(u, v) : A(v, u); };
  const Int q = n / 4;
  for (Int c = 1; c <= 4 * q - 3; c += 4) {
    const double t[4] = {x[c - 1] * alpha, x[c] * alpha, x[c + 1] * alpha, x[c + 2] * alpha};
    for (Int r = c; r <= c + 3; ++r) {
      double yr = y[r - 1];
      for (int k = 0; k < 4; ++k) yr = yr + Asym(r, c + k) * t[k];
      y[r - 1] = yr;
    }
    const Int rows = m - c - 3;
    Plan plan;
    if (cls == Class::Aligned8) {
      plan = {rows >= 1, rows - 1 >= 8};
    } else {
      plan = runtime_plan(rows, y + c + 3);
    }
    const double* col[4] = {a + (c - 1) * lda, a + c * lda, a + (c + 1) * lda, a + (c + 2) * lda};
    double s[4];
    sweep<Lanes, 4>(c + 3, rows, plan, col, x, y, t, s);
    if (rows > 0 || cls != Class::Aligned8)
      for (int k = 0; k < 4; ++k) y[c - 1 + k] = y[c - 1 + k] + s[k] * alpha;
  }
  for (Int j = 4 * q + 1; j <= n; ++j) {
    const double t[1] = {x[j - 1] * alpha};
    y[j - 1] = y[j - 1] + A(j, j) * t[0];
    const Int rows = m - j;
    if (rows == 0) {
      if (cls == Class::General) y[j - 1] = y[j - 1] + 0.0 * alpha;
      continue;
    }
    Plan plan;
    if (cls == Class::General) {
      plan = runtime_plan(rows, y + j);
    } else {
      const bool peel = (cls == Class::Aligned0) == (j % 2 == 1);
      plan = {peel, rows - (peel ? 1 : 0) >= 8};
    }
    const double* col[1] = {a + (j - 1) * lda};
    double s[1];
    sweep<Lanes, 1>(j, rows, plan, col, x, y, t, s);
    y[j - 1] = y[j - 1] + s[0] * alpha;
  }
}

/// The plan of an upper sweep over rows 1..rows: the peel is always row 1.
inline Plan upper_plan(Class cls, Int rows, const double* y) {
  switch (cls) {
    case Class::Aligned0:
      return {false, rows >= 8};
    case Class::Aligned8:
      return {rows >= 1, rows >= 9};
    case Class::General:
      break;
  }
  return runtime_plan(rows, y);
}

template <class Lanes>
void dsymv_upper(Class cls, Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                 double* y) {
  const auto A = [=](Int i, Int j) { return a[(i - 1) + (j - 1) * lda]; };
  const auto Asym = [&](Int u, Int v) { return u <= v ? A(u, v) : A(v, u); };
  const Int q = n / 4;
  for (Int c = m - 3; c >= m - 4 * q + 1; c -= 4) {
    const double t[4] = {x[c - 1] * alpha, x[c] * alpha, x[c + 1] * alpha, x[c + 2] * alpha};
    const Int rows = c - 1;
    const double* col[4] = {a + (c - 1) * lda, a + c * lda, a + (c + 1) * lda, a + (c + 2) * lda};
    double s[4];
    sweep<Lanes, 4>(0, rows, upper_plan(cls, rows, y), col, x, y, t, s);
    if (rows > 0 || cls != Class::Aligned8)
      for (int k = 0; k < 4; ++k) y[c - 1 + k] = y[c - 1 + k] + s[k] * alpha;
    for (Int r = c; r <= c + 3; ++r) {
      double yr = y[r - 1];
      for (int k = 0; k < 4; ++k) yr = yr + Asym(c + k, r) * t[k];
      y[r - 1] = yr;
    }
  }
  for (Int j = m - 4 * q; j >= m - n + 1; --j) {
    const double t[1] = {x[j - 1] * alpha};
    const Int rows = j - 1;
    const double* col[1] = {a + (j - 1) * lda};
    double s[1];
    sweep<Lanes, 1>(0, rows, upper_plan(cls, rows, y), col, x, y, t, s);
    if (rows > 0 || cls != Class::Aligned8) y[j - 1] = y[j - 1] + s[0] * alpha;
    y[j - 1] = y[j - 1] + A(j, j) * t[0];
  }
}

/// The column-block symmetric matrix-vector product.
template <class Lanes>
void dsymv_blk(Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda, const double* x, double beta,
               double* y) {
  if (m < 1 || n < 1) return;
  scale_by_beta(m, beta, y);
  const Class cls = class_of(lda % 2 == 0, a, x, y);
  if (uplo == Uplo::Upper) {
    dsymv_upper<Lanes>(cls, m, n, alpha, a, lda, x, y);
  } else {
    dsymv_lower<Lanes>(cls, m, n, alpha, a, lda, x, y);
  }
}

/// The three update forms of one element, X = x_i*ay_j and Y = y_i*ax_j.
inline double x_first(double a, double X, double Y) { return (a + X) + Y; }
inline double y_first(double a, double X, double Y) { return (a + Y) + X; }
inline double products_first(double a, double X, double Y) { return (X + Y) + a; }

/// Rows [i0, i1) of NC columns in the x-first form, two rows a step.
template <class Lanes, int NC>
[[gnu::always_inline]] inline void x_first_rows(Int i0, Int i1, double* const (&col)[NC], const double* x,
                                                const double* y, const double (&ax)[NC],
                                                const double (&ay)[NC]) {
  Int i = i0;
  if (i1 - i0 >= 2) {
    __m128d axv[NC], ayv[NC];
    for (int k = 0; k < NC; ++k) {
      axv[k] = Lanes::splat(&ax[k]);
      ayv[k] = Lanes::splat(&ay[k]);
    }
    for (; i + 2 <= i1; i += 2) {
      const __m128d xv = _mm_loadu_pd(x + i), yv = _mm_loadu_pd(y + i);
#pragma GCC unroll 2
      for (int k = 0; k < NC; ++k) {
        __m128d av = _mm_loadu_pd(col[k] + i);
        av = _mm_add_pd(_mm_add_pd(av, _mm_mul_pd(xv, ayv[k])), _mm_mul_pd(yv, axv[k]));
        _mm_storeu_pd(col[k] + i, av);
      }
    }
  }
  for (; i < i1; ++i)
    for (int k = 0; k < NC; ++k) col[k][i] = x_first(col[k][i], x[i] * ay[k], y[i] * ax[k]);
}

/// The column-block symmetric rank-2 update.
template <class Lanes>
void dsyr2_blk(Uplo uplo, Int m, Int n, double alpha, const double* x, const double* y, double* a, Int lda) {
  if (m < 1 || n < 1) return;
  const Class cls = class_of(lda % 2 == 0, a, x, y);
  const bool general = cls == Class::General;
  const Int ne = n / 2 * 2;
  const auto col = [=](Int j) { return a + (j - 1) * lda; };
  // A general-class segment of at least nine rows peels its first row when the left column's
  // element there is 8 bytes past a 16-byte boundary.
  const auto peels = [=](Int rows, const double* first) { return general && rows >= 9 && phase(first) == 8; };
  if (uplo != Uplo::Upper) {
    for (Int j = 1; j <= ne - 1; j += 2) {
      double* c[2] = {col(j), col(j + 1)};
      const double ax[2] = {alpha * x[j - 1], alpha * x[j]}, ay[2] = {alpha * y[j - 1], alpha * y[j]};
      c[0][j - 1] = y_first(c[0][j - 1], x[j - 1] * ay[0], y[j - 1] * ax[0]);
      Int i0 = j;  // 0-based first row of the segment, row j+1
      if (peels(m - j, c[0] + j)) {
        for (int k = 0; k < 2; ++k) c[k][j] = y_first(c[k][j], x[j] * ay[k], y[j] * ax[k]);
        ++i0;
      }
      x_first_rows<Lanes, 2>(i0, m, c, x, y, ax, ay);
    }
    if (n % 2 == 1) {
      double* c[1] = {col(n)};
      const double ax[1] = {alpha * x[n - 1]}, ay[1] = {alpha * y[n - 1]};
      x_first_rows<Lanes, 1>(n - 1, m, c, x, y, ax, ay);
    }
    return;
  }
  for (Int cc = m; cc >= m - ne + 2; cc -= 2) {
    double* c[2] = {col(cc - 1), col(cc)};
    const double ax[2] = {alpha * x[cc - 2], alpha * x[cc - 1]},
                 ay[2] = {alpha * y[cc - 2], alpha * y[cc - 1]};
    Int i0 = 0;
    if (peels(cc - 1, c[0])) {
      for (int k = 0; k < 2; ++k) c[k][0] = products_first(c[k][0], x[0] * ay[k], y[0] * ax[k]);
      i0 = 1;
    }
    x_first_rows<Lanes, 2>(i0, cc - 1, c, x, y, ax, ay);
    c[1][cc - 1] = y_first(c[1][cc - 1], x[cc - 1] * ay[1], y[cc - 1] * ax[1]);
  }
  if (n % 2 == 1) {
    const Int cc = m - n + 1;
    double* c[1] = {col(cc)};
    const double ax[1] = {alpha * x[cc - 1]}, ay[1] = {alpha * y[cc - 1]};
    Int i0 = 0;
    if (peels(cc, c[0])) {
      c[0][0] = products_first(c[0][0], x[0] * ay[0], y[0] * ax[0]);
      i0 = 1;
    }
    x_first_rows<Lanes, 1>(i0, cc, c, x, y, ax, ay);
  }
}

/// Rows [i0, i1) of column j of C in the sequential form: for each k-step (four columns of A
/// and B, then single ones) one sweep, each element losing A(i,l)*B(j,l) then B(i,l)*A(j,l).
template <class Lanes>
void r2k_column(Int i0, Int i1, Int j, Int k, const double* a, Int lda, const double* b, Int ldb,
                double* cj) {
  if (i1 <= i0) return;
  const Int k4 = k / 4 * 4;
  for (Int l = 0; l < k; l += (l < k4 ? 4 : 1)) {
    const int w = l < k4 ? 4 : 1;
    double bj[4], aj[4];
    const double* ac[4];
    const double* bc[4];
    for (int q = 0; q < w; ++q) {
      ac[q] = a + (l + q) * lda;
      bc[q] = b + (l + q) * ldb;
      bj[q] = bc[q][j];
      aj[q] = ac[q][j];
    }
    Int i = i0;
    if (w == 4) {
      __m128d bv[4], av[4];
      for (int q = 0; q < 4; ++q) {
        bv[q] = Lanes::splat(&bj[q]);
        av[q] = Lanes::splat(&aj[q]);
      }
      for (; i + 2 <= i1; i += 2) {
        __m128d c = _mm_loadu_pd(cj + i);
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q) {
          c = _mm_sub_pd(c, _mm_mul_pd(_mm_loadu_pd(ac[q] + i), bv[q]));
          c = _mm_sub_pd(c, _mm_mul_pd(_mm_loadu_pd(bc[q] + i), av[q]));
        }
        _mm_storeu_pd(cj + i, c);
      }
    }
    for (; i < i1; ++i) {
      double c = cj[i];
      for (int q = 0; q < w; ++q) {
        c = c - ac[q][i] * bj[q];
        c = c - bc[q][i] * aj[q];
      }
      cj[i] = c;
    }
  }
}

/// The doubled form of one diagonal element: per column q, t = ((0 - B(j,q)) - B(j,q))*A(j,q),
/// added innermost first over the four columns of a step.
inline void r2k_doubled(Int j, Int k, const double* a, Int lda, const double* b, Int ldb, double& c) {
  const Int k4 = k / 4 * 4;
  const auto t = [&](Int q) { return ((0.0 - b[j + q * ldb]) - b[j + q * ldb]) * a[j + q * lda]; };
  for (Int l = 0; l < k4; l += 4) c = t(l) + (t(l + 1) + (t(l + 2) + (t(l + 3) + c)));
  for (Int l = k4; l < k; ++l) c = t(l) + c;
}

/// The diagonal-block rank-2k update. Doubled: the CPU type 1 rounding of the diagonals that it
/// takes alone (lower: the first column of each pair in the aligned classes, the peeled diagonals
/// of the general class; upper: the right column of each pair in the aligned classes).
template <class Lanes, bool Doubled>
void dsyr2k_blk(Uplo uplo, Int m, Int k, Int n, const double* a, Int lda, const double* b, Int ldb, double* c,
                Int ldc) {
  if (m < 1 || k < 1 || n < 1) return;
  const Class cls = class_of(lda % 2 == 0 && ldb % 2 == 0 && ldc % 2 == 0, a, b, c);
  const bool aligned = cls != Class::General;
  const auto col = [=](Int j) { return c + (j - 1) * ldc; };
  if (uplo != Uplo::Upper) {
    const Int last = n < m ? n : m;
    for (Int j = 1; j <= last; ++j) {
      double* cj = col(j);
      bool doubled = false;
      if constexpr (Doubled) {
        doubled = aligned ? (j % 2 == 1 && j + 1 <= n / 2 * 2) : (m - j + 1 >= 9 && phase(cj + (j - 1)) == 8);
      }
      if (doubled) r2k_doubled(j - 1, k, a, lda, b, ldb, cj[j - 1]);
      r2k_column<Lanes>(doubled ? j : j - 1, m, j - 1, k, a, lda, b, ldb, cj);
    }
    return;
  }
  const Int first = m - n + 1 > 1 ? m - n + 1 : 1;
  for (Int j = m; j >= first; --j) {
    double* cj = col(j);
    // The right column of pair p is m - 2p, p = 0 .. n/2 - 1.
    const bool doubled = Doubled && aligned && (m - j) % 2 == 0 && (m - j) / 2 < n / 2;
    if (doubled) r2k_doubled(j - 1, k, a, lda, b, ldb, cj[j - 1]);
    r2k_column<Lanes>(0, doubled ? j - 1 : j, j - 1, k, a, lda, b, ldb, cj);
  }
}

}  // namespace qel::tridiag
