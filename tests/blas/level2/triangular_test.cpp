// dtrmv, dtrsv, dtpmv, dtpsv: the product or solution against long double, the other triangle and a
// unit diagonal never read, the same bits on every CPU type, the path rules that fix the bits, the
// lane order of the transposed block solvers, and the block cuts of the blocked routines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "blas/dispatch/level2.h"
#include "blas/level2/model.h"
#include "support/guarded.h"

namespace qel {
namespace {

using test::GuardedMatrix;
using test::GuardedVector;
using test::lane_order;
using test::same;

struct Case {
  Uplo uplo;
  Op trans;
  Diag diag;
};
std::vector<Case> all_cases() {
  // Eight cases in all: two triangles, two forms of op(A) and two kinds of diagonal.
  std::vector<Case> c;
  for (Uplo u : {Uplo::Upper, Uplo::Lower})
    for (Op t : {Op::NoTrans, Op::Trans})
      for (Diag d : {Diag::NonUnit, Diag::Unit}) c.push_back({u, t, d});
  return c;
}
bool in_triangle(Uplo u, Int i, Int j) { return u == Uplo::Upper ? i <= j : i >= j; }

/// A well-conditioned triangle: diagonal near 2, small entries elsewhere; the other triangle (and a
/// unit diagonal) left as canaries.
void fill_triangle(Case c, GuardedMatrix<double>& a) {
  const Int n = a.rows();
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      if (!in_triangle(c.uplo, i, j)) continue;
      if (i == j) {
        // Stored diagonal entries lie between 1.5 and 2.5. A unit diagonal is skipped, so its
        // canaries stay in place and would show up in a result that used them.
        if (c.diag == Diag::NonUnit) a(i, j) = 2.0 + 0.5 * std::sin(1.0 * i);
      } else {
        // Each entry is at most 1/n in size, so the n - 1 others in a row add up to less than 1.
        // The diagonal outweighs them even when it is the implied 1, which keeps the solves
        // stable.
        a(i, j) = std::sin(0.7 * i + 1.3 * j) / static_cast<double>(n);
      }
    }
}
double elem(Case c, const GuardedMatrix<double>& a, Int i, Int j) {
  // The implied 1 must be returned before the matrix is looked at, because the stored place holds
  // a canary.
  if (i == j && c.diag == Diag::Unit) return 1.0;
  return in_triangle(c.uplo, i, j) ? a(i, j) : 0.0;
}
double op_elem(Case c, const GuardedMatrix<double>& a, Int i, Int j) {
  // Transposition swaps the indices after the case is chosen, so uplo keeps describing the stored
  // triangle and not op(A).
  return c.trans == Op::NoTrans ? elem(c, a, i, j) : elem(c, a, j, i);
}
/// The packed copy of the triangle.
void pack(Case c, const GuardedMatrix<double>& a, GuardedVector<double>& ap) {
  const Int n = a.rows();
  Int k = 0;
  // Walking down the columns and advancing k only inside the triangle yields the packed layout for
  // both values of uplo. A unit diagonal still takes up its slot, filled with NaN, so that the
  // following elements keep their positions.
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i)
      if (in_triangle(c.uplo, i, j)) ap[k++] = (i == j && c.diag == Diag::Unit) ? test::quiet_nan() : a(i, j);
}

enum class Routine { trmv, trsv, tpmv, tpsv };

void run(Routine r, int type, Case c, Int n, const GuardedMatrix<double>& a, const GuardedVector<double>& ap,
         GuardedVector<double>& x) {
  // The position in each table is the CPU type: 0 def, 1 sse3, 2 ssse3, 3 sse42. All four tables
  // must keep this order, since the tests compare results by that number.
  static dtrmv_fn* const trmv[] = {qel_blas_dtrmv_def, qel_blas_dtrmv_sse3, qel_blas_dtrmv_ssse3,
                                   qel_blas_dtrmv_sse42};
  static dtrsv_fn* const trsv[] = {qel_blas_dtrsv_def, qel_blas_dtrsv_sse3, qel_blas_dtrsv_ssse3,
                                   qel_blas_dtrsv_sse42};
  static dtpmv_fn* const tpmv[] = {qel_blas_dtpmv_def, qel_blas_dtpmv_sse3, qel_blas_dtpmv_ssse3,
                                   qel_blas_dtpmv_sse42};
  static dtpsv_fn* const tpsv[] = {qel_blas_dtpsv_def, qel_blas_dtpsv_sse3, qel_blas_dtpsv_ssse3,
                                   qel_blas_dtpsv_sse42};
  switch (r) {
    case Routine::trmv:
      return trmv[type](c.uplo, c.trans, c.diag, n, a.data(), a.ld(), x.data(), x.inc());
    case Routine::trsv:
      return trsv[type](c.uplo, c.trans, c.diag, n, a.data(), a.ld(), x.data(), x.inc());
    case Routine::tpmv:
      return tpmv[type](c.uplo, c.trans, c.diag, n, ap.data(), x.data(), x.inc());
    case Routine::tpsv:
      return tpsv[type](c.uplo, c.trans, c.diag, n, ap.data(), x.data(), x.inc());
  }
}

TEST(Triangular, EveryCaseComputesItsProductOrSolutionOnEveryType) {
  const Routine routines[] = {Routine::trmv, Routine::trsv, Routine::tpmv, Routine::tpsv};
  for (Routine r : routines)
    for (Case c : all_cases())
      for (Int n : {1, 2, 3, 4, 5, 12, 13, 16, 33, 65, 100})
        for (Int inc : {1, -1, 2, -3})
          for (int phase : {0, 8}) {
            // The phase also changes the leading dimension. When it is odd, neighbouring columns
            // lie on different halves of the 16-byte grid, so both alignments occur within one
            // matrix.
            GuardedMatrix<double> a(n, n, n + (phase ? 1 : 0), phase);
            fill_triangle(c, a);
            // The packed copy gets the phase opposite to x, so the two are not both aligned in the
            // same run.
            GuardedVector<double> ap(n * (n + 1) / 2, 1, 8 - phase);
            pack(c, a, ap);
            GuardedVector<double> b(n, inc, phase);
            b.fill_random(n + inc);
            std::vector<double> ref;
            for (int type = 0; type < 4; ++type) {
              GuardedVector<double> x(n, inc, phase);
              // Every type starts from the same right-hand side at the same phase, without which
              // equal bits could not be demanded.
              for (Int i = 0; i < n; ++i) x[i] = b[i];
              run(r, type, c, n, a, ap, x);
              ASSERT_TRUE(x.padding_intact());
              ASSERT_TRUE(a.padding_intact());
              std::vector<double> got(n);
              for (Int i = 0; i < n; ++i) got[i] = x[i];
              // Only type 0 is measured against long double. The other types are held to its bits,
              // which carries the accuracy over to them.
              if (type == 0) {
                ref = got;
                const bool solve = r == Routine::trsv || r == Routine::tpsv;
                for (Int i = 0; i < n; ++i) {
                  // Product: op(A)*b; solve: the residual op(A)*x - b. The bound is the rounding
                  // error of a sum of n products: 2n*eps times the sum of their magnitudes.
                  long double s = 0, mag = 0;
                  for (Int k = 0; k < n; ++k) {
                    // For a solve the computed x is put back into the product, so the check bounds
                    // the residual and needs no separately computed solution.
                    const long double t =
                        static_cast<long double>(op_elem(c, a, i, k)) * (solve ? got[k] : b[k]);
                    s += t;
                    mag += std::fabs(t);
                  }
                  const long double want = solve ? static_cast<long double>(b[i]) : s;
                  ASSERT_NEAR(static_cast<double>(solve ? s : static_cast<long double>(got[i])),
                              static_cast<double>(want), static_cast<double>(2 * (n + 1) * mag) * test::eps)
                      << "routine " << static_cast<int>(r) << " case " << static_cast<int>(c.uplo)
                      << static_cast<int>(c.trans) << static_cast<int>(c.diag) << " n " << n << " inc " << inc
                      << " element " << i;
                }
              }
              for (Int i = 0; i < n; ++i)
                ASSERT_TRUE(same(got[i], ref[i])) << "type " << type << " routine " << static_cast<int>(r)
                                                  << " n " << n << " element " << i;
            }
          }
}

TEST(Triangular, NegativeIncrementsOfTwoOrMoreKeepThePositiveBits) {
  const Routine routines[] = {Routine::trmv, Routine::trsv, Routine::tpmv, Routine::tpsv};
  for (Routine r : routines)
    for (Case c : all_cases()) {
      const Int n = 41;
      GuardedMatrix<double> a(n, n, n);
      fill_triangle(c, a);
      GuardedVector<double> ap(n * (n + 1) / 2, 1);
      pack(c, a, ap);
      // Both vectors hold the same logical elements, one stored upwards and one downwards. The
      // indexing hides the direction, so the two results can be compared element by element.
      GuardedVector<double> xp(n, 2), xn(n, -2);
      xp.fill_random(1);
      for (Int i = 0; i < n; ++i) xn[i] = xp[i];
      run(r, 3, c, n, a, ap, xp);
      run(r, 3, c, n, a, ap, xn);
      for (Int i = 0; i < n; ++i) ASSERT_TRUE(same(xp[i], xn[i])) << static_cast<int>(r) << " " << i;
    }
}

/// x := op(A)*x by one block kernel call, for the path rules.
std::vector<double> trmv_diag(Case c, Int n, const GuardedMatrix<double>& a, Int inc, int phase,
                              const std::vector<double>& b) {
  GuardedVector<double> x(n, inc, phase);
  for (Int i = 0; i < n; ++i) x[i] = b[i];
  // The block kernel is called directly, without the blocked driver, so its choice of path depends
  // on the arguments given here alone.
  qel_blas_dtrmv_diag_sse42(c.uplo, c.trans, c.diag, n, a.data(), a.ld(), x.data(), inc);
  std::vector<double> out(n);
  for (Int i = 0; i < n; ++i) out[i] = x[i];
  return out;
}

TEST(TrmvBlockKernel, NoTransposeBitsHoldOnEveryPathTransposedLowerUntilThirteen) {
  for (Case c : all_cases())
    for (Int n : {5, 12, 20, 31}) {
      GuardedMatrix<double> a(n, n, n + 1, 8);
      fill_triangle(c, a);
      std::vector<double> b(n);
      for (Int i = 0; i < n; ++i) b[i] = std::cos(3.0 * i);
      // The unit-stride result at phase 8 is the yardstick for all other strides and phases.
      const std::vector<double> unit = trmv_diag(c, n, a, 1, 8, b);
      // A lower transposed group at column 0 has n - 4 outer rows. Up to n = 12 that is at most 8,
      // too few for the lanes, so the strides agree; from 13 on the summation order may differ.
      // The upper transposed kernel is not held to equal bits even for small n.
      const bool must_match = c.trans == Op::NoTrans || (c.uplo == Uplo::Lower && n <= 12);
      if (!must_match) continue;
      for (Int inc : {2, -1, -2})
        for (int phase : {0, 8}) {
          const std::vector<double> other = trmv_diag(c, n, a, inc, phase, b);
          for (Int i = 0; i < n; ++i) ASSERT_TRUE(same(unit[i], other[i])) << n << " inc " << inc << " " << i;
        }
    }
}

using Solver = dtrsv_diag_fn*;
// One row for each combination of triangle, op and diagonal; f is indexed by CPU type as in run.
struct SolverCase {
  const char* name;
  bool upper, trans, unit;
  Solver f[4];
};
// The order of the rows is relied on: the block cut test computes the index as 4 for transposed,
// plus 2 for lower, plus 1 for unit. "ltu" is therefore row 7.
const SolverCase solvers[] = {
    {"unn",
     true,
     false,
     false,
     {qel_blas_dtrsv_diag_unn_def, qel_blas_dtrsv_diag_unn_sse3, qel_blas_dtrsv_diag_unn_ssse3,
      qel_blas_dtrsv_diag_unn_sse42}},
    {"unu",
     true,
     false,
     true,
     {qel_blas_dtrsv_diag_unu_def, qel_blas_dtrsv_diag_unu_sse3, qel_blas_dtrsv_diag_unu_ssse3,
      qel_blas_dtrsv_diag_unu_sse42}},
    {"lnn",
     false,
     false,
     false,
     {qel_blas_dtrsv_diag_lnn_def, qel_blas_dtrsv_diag_lnn_sse3, qel_blas_dtrsv_diag_lnn_ssse3,
      qel_blas_dtrsv_diag_lnn_sse42}},
    {"lnu",
     false,
     false,
     true,
     {qel_blas_dtrsv_diag_lnu_def, qel_blas_dtrsv_diag_lnu_sse3, qel_blas_dtrsv_diag_lnu_ssse3,
      qel_blas_dtrsv_diag_lnu_sse42}},
    {"utn",
     true,
     true,
     false,
     {qel_blas_dtrsv_diag_utn_def, qel_blas_dtrsv_diag_utn_sse3, qel_blas_dtrsv_diag_utn_ssse3,
      qel_blas_dtrsv_diag_utn_sse42}},
    {"utu",
     true,
     true,
     true,
     {qel_blas_dtrsv_diag_utu_def, qel_blas_dtrsv_diag_utu_sse3, qel_blas_dtrsv_diag_utu_ssse3,
      qel_blas_dtrsv_diag_utu_sse42}},
    {"ltn",
     false,
     true,
     false,
     {qel_blas_dtrsv_diag_ltn_def, qel_blas_dtrsv_diag_ltn_sse3, qel_blas_dtrsv_diag_ltn_ssse3,
      qel_blas_dtrsv_diag_ltn_sse42}},
    {"ltu",
     false,
     true,
     true,
     {qel_blas_dtrsv_diag_ltu_def, qel_blas_dtrsv_diag_ltu_sse3, qel_blas_dtrsv_diag_ltu_ssse3,
      qel_blas_dtrsv_diag_ltu_sse42}},
};

/// The transposed solvers' lane order on unit stride: two elements per step, the run of solved
/// elements summed ascending, column f in one accumulator and column g (or a lone element) split.
std::vector<double> model_trsv_t(const SolverCase& s, Int nb, const GuardedMatrix<double>& a,
                                 const double* x0, std::vector<double> x) {
  auto A = [&](Int i, Int j) { return a(i, j); };
  auto fin = [&](Int j, double v) { return s.unit ? v : v / A(j, j); };
  // Subtracts from start the products of column col with k solved elements from row r0 on. The
  // address of the first solved element in x decides the peel, and a run under nine elements stays
  // scalar.
  auto dot = [&](double start, Int col, Int r0, Int k, bool split) {
    std::vector<double> p;
    for (Int i = r0; i < r0 + k; ++i) p.push_back(A(i, col) * x[i]);
    const bool vec = k >= 9 && test::on8(x0 + r0);
    return lane_order(start, p, vec, vec && !test::on16(x0 + r0) ? 1 : 0, split, true);
  };
  if (s.upper) {
    Int j = 0;
    // Both columns of a pair first subtract the same run, rows 0 to j - 1. With nb = 10 the last
    // pair starts at j = 8, so no run reaches nine; with nb = 11 the lone column 10 has a run of
    // ten.
    for (; nb - j >= 2; j += 2) {
      const double sf = dot(x[j], j, 0, j, false);
      double sg = dot(x[j + 1], j + 1, 0, j, true);
      x[j] = fin(j, sf);
      // The second column still lacks the element just solved. It is subtracted after the run, so
      // x[j] has to be finished first.
      sg = sg - A(j, j + 1) * x[j];
      x[j + 1] = fin(j + 1, sg);
    }
    // An odd nb leaves one column, which is summed like the second column of a pair, with the
    // split accumulators.
    if (j < nb) x[j] = fin(j, dot(x[j], j, 0, j, true));
  } else {
    Int p = nb - 1;
    // The lower solve moves backwards, and its runs start at p + 1. That start moves by two
    // elements, 16 bytes, per step, so the peel is the same for each pair and depends on whether
    // nb is odd.
    for (; p >= 1; p -= 2) {
      const double sf = dot(x[p], p, p + 1, nb - 1 - p, false);
      double sg = dot(x[p - 1], p - 1, p + 1, nb - 1 - p, true);
      x[p] = fin(p, sf);
      sg = sg - A(p, p - 1) * x[p];
      x[p - 1] = fin(p - 1, sg);
    }
    // The index ends at 0 for an odd nb and at -1 for an even one, where nothing is left to solve.
    if (p == 0) x[0] = fin(0, dot(x[0], 0, 1, nb - 1, true));
  }
  return x;
}

TEST(TrsvBlockSolvers, LaneOrderPathsAndTypes) {
  for (const SolverCase& s : solvers)
    for (Int nb : {1, 2, 3, 9, 10, 11, 12, 17, 32, 40})
      for (int phase : {0, 8}) {
        const Case c{s.upper ? Uplo::Upper : Uplo::Lower, s.trans ? Op::Trans : Op::NoTrans,
                     s.unit ? Diag::Unit : Diag::NonUnit};
        GuardedMatrix<double> a(nb, nb, nb + 1, 8 - phase);
        fill_triangle(c, a);
        GuardedVector<double> b(nb, 1, phase);
        b.fill_random(nb);
        std::vector<double> bv(b.data(), b.data() + nb);
        std::vector<double> ref;
        for (int t = 0; t < 4; ++t) {
          GuardedVector<double> x(nb, 1, phase);
          for (Int i = 0; i < nb; ++i) x[i] = bv[i];
          s.f[t](nb, a.data(), a.ld(), x.data(), 1);
          std::vector<double> got(x.data(), x.data() + nb);
          // Type 0 gives the reference, which the model and the strided runs below are then
          // compared with.
          if (t == 0) ref = got;
          for (Int i = 0; i < nb; ++i) ASSERT_TRUE(same(got[i], ref[i])) << s.name << " type " << t;
        }
        if (s.trans) {
          // The vector b has the same phase as the x that was solved, so its address leads the
          // model to the same vector decisions although it is another buffer.
          const std::vector<double> want = model_trsv_t(s, nb, a, b.data(), bv);
          for (Int i = 0; i < nb; ++i)
            ASSERT_TRUE(same(ref[i], want[i])) << s.name << " nb " << nb << " " << i;
        }
        // The general path: the no-transpose solvers keep the unit-stride bits; the upper transposed
        // ones too while every run stays scalar (nb <= 10).
        for (Int inc : {-1, 2, -2}) {
          GuardedVector<double> x(nb, inc);
          // The solvers take x_0 at the pointer, except the upper transposed with inc < 0 (lowest address).
          const bool lowest = s.upper && s.trans;
          for (Int i = 0; i < nb; ++i) x[i] = bv[i];
          // For a negative stride x_0 lies at the highest address: nb = 3 with inc = -2 gives
          // data() + 4.
          double* p = (lowest || inc > 0) ? x.data() : x.data() + (nb - 1) * -inc;
          s.f[3](nb, a.data(), a.ld(), p, inc);
          // The transposed lower solvers are run with these strides too, but their bits are not
          // compared.
          if (!s.trans || (s.upper && nb <= 10)) {
            for (Int i = 0; i < nb; ++i) ASSERT_TRUE(same(x[i], ref[i])) << s.name << " inc " << inc;
          }
        }
      }
}

TEST(Triangular, BlocksAreCutFromTheEndWhereTheSweepStarts) {
  // dtrmv at 65: blocks of 64 and 1; dtrsv at 33: blocks of 32 and 1, in the order the sweep gives.
  for (Case c : all_cases()) {
    for (Int n : {65, 33}) {
      const bool mv = n == 65;
      // Each order is one more than the full block, so there is exactly one full block and one of
      // a single element, and the position of the single one shows where the cut was made.
      const Int w = mv ? 64 : 32;
      GuardedMatrix<double> a(n, n, n);
      fill_triangle(c, a);
      GuardedVector<double> x(n, 1), want(n, 1);
      x.fill_random(7);
      for (Int i = 0; i < n; ++i) want[i] = x[i];
      double* v = want.data();
      const double* A = a.data();
      const Int lda = a.ld();
      const bool up = c.uplo == Uplo::Upper, nt = c.trans == Op::NoTrans;
      // Applies the kernel to the diagonal block of order nb that starts at row and column s, on
      // the matching part of the vector.
      auto block = [&](Int s, Int nb) {
        if (mv) return qel_blas_dtrmv_diag_sse42(c.uplo, c.trans, c.diag, nb, A + s + s * lda, lda, v + s, 1);
        // The index follows the order of the solvers table; changing one requires changing the
        // other.
        const SolverCase& sc = solvers[(nt ? 0 : 4) + (up ? 0 : 2) + (c.diag == Diag::Unit ? 1 : 0)];
        sc.f[3](nb, A + s + s * lda, lda, v + s, 1);
      };
      // Here m and nc are the stored shape of the off-diagonal part. With op transposed, the
      // source has m elements and the destination nc. A product adds this part and a solve
      // subtracts it.
      auto gemv = [&](Int m, Int nc, Int r, Int col, Int src, Int dst) {
        qel_blas_dgemv(c.trans, m, nc, mv ? 1.0 : -1.0, A + r + col * lda, lda, v + src, 1, 1.0, v + dst, 1);
      };
      if (mv && up && nt) {
        // In a product the off-diagonal part must read its source before that block is
        // overwritten. Here elements 0 to 63 are finished, including the term from x[64], and only
        // then is x[64] itself multiplied.
        block(0, w), gemv(w, 1, 0, w, w, 0), block(w, 1);
      } else if (mv && !up && nt) {
        block(1, w), gemv(w, 1, 1, 0, 0, 1), block(0, 1);
      } else if (mv && up) {
        // The transposed upper product starts at the high end: elements 1 to 64 first, then the
        // share of the still unchanged x[0], then x[0].
        block(1, w), gemv(1, w, 0, 1, 0, 1), block(0, 1);
      } else if (mv) {
        block(0, w), gemv(1, w, w, 0, w, 0), block(w, 1);
      } else if (up && nt) {
        // In a solve the source must already be solved, the reverse of the product. Elements 1 to
        // 32 are solved, their share is taken from x[0], and x[0] is solved last.
        block(1, w), gemv(1, w, 0, 1, 1, 0), block(0, 1);
      } else if (nt) {
        block(0, w), gemv(1, w, w, 0, 0, w), block(w, 1);
      } else if (up) {
        // Transposing turns the upper solve into a forward one, so the full block sits at 0 and
        // the single element at 32.
        block(0, w), gemv(w, 1, 0, w, 0, w), block(w, 1);
      } else {
        block(1, w), gemv(w, 1, 1, 0, 1, 0), block(0, 1);
      }
      (mv ? qel_blas_dtrmv_sse42 : qel_blas_dtrsv_sse42)(c.uplo, c.trans, c.diag, n, A, lda, x.data(), 1);
      // Equal bits show that the driver used the same cuts and order, because other cuts would
      // group the additions differently.
      for (Int i = 0; i < n; ++i)
        ASSERT_TRUE(same(x[i], want[i])) << (mv ? "dtrmv" : "dtrsv") << " case " << up << nt << " " << i;
    }
  }
}

TEST(Triangular, ZeroOrderAndSingularDiagonal) {
  for (Case c : all_cases()) {
    // With order zero even null pointers and a stride of 0 are accepted, so the return has to come
    // before any use of them.
    qel_blas_xdtrmv(c.uplo, c.trans, c.diag, 0, nullptr, 1, nullptr, 0);
    qel_blas_xdtrsv(c.uplo, c.trans, c.diag, 0, nullptr, 1, nullptr, 0);
    qel_blas_xdtpmv(c.uplo, c.trans, c.diag, 0, nullptr, nullptr, 0);
    qel_blas_xdtpsv(c.uplo, c.trans, c.diag, 0, nullptr, nullptr, 0);
  }
  // A zero on the diagonal is divided by: infinities flow on, nothing is reported.
  const double a[4] = {0.0, 1.0, 0.0, 1.0};
  double x[2] = {1.0, 1.0};
  // A(0,0) is 0, so x[0] becomes 1 / 0, an infinity.
  qel_blas_xdtrsv(Uplo::Lower, Op::NoTrans, Diag::NonUnit, 2, a, 2, x, 1);
  EXPECT_TRUE(std::isinf(x[0]));
  double ap[3] = {0.0, 1.0, 1.0};
  double y[2] = {1.0, 1.0};
  // In the packed lower form the first element is A(0,0), so the same division by zero takes
  // place.
  qel_blas_xdtpsv(Uplo::Lower, Op::NoTrans, Diag::NonUnit, 2, ap, y, 1);
  EXPECT_TRUE(std::isinf(y[0]));
  // No term is skipped for a zero element of x: an infinity of A meets it and gives NaN.
  const double b[4] = {1.0, std::numeric_limits<double>::infinity(), 0.0, 1.0};
  double z[2] = {0.0, 1.0};
  // A(1,0) is infinite and z[0] is 0, so z[1] receives infinity * 0, which is NaN. A shortcut for
  // zero elements of x would leave z[1] at 1.
  qel_blas_xdtrmv(Uplo::Lower, Op::NoTrans, Diag::NonUnit, 2, b, 2, z, 1);
  EXPECT_TRUE(std::isnan(z[1]));
}

}  // namespace
}  // namespace qel
