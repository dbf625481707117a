// The transposed triangular kernels (the full-storage block kernel of dtrmv, dtpmv, dtpsv) against
// a scalar model of their shared lane order: four columns per group, the group's outer rows summed
// in two lanes once there are at least 9 of them and the deciding address is on the 8-byte grid
// (one row peeled when it is 8 past the 16-byte grid), the fourth column split over two
// accumulators.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "blas/dispatch/level2.h"
#include "blas/level2/model.h"
#include "support/guarded.h"

namespace qel {
namespace {

using test::GuardedVector;
using test::lane_order;
using test::same;

/// The sums of a group: s[k] plus or minus A(i, col[k])*x_i over `rows`, in the lane order decided by
/// `deciding`.
template <class Elem>
void group_sums(double (&s)[4], const Int (&col)[4], Int r0, Int r1, const std::vector<double>& x, Elem A,
                const void* deciding, bool sub) {
  const Int m = r1 - r0;
  // The address matters only through its place on the 8- and 16-byte grids; nothing is read
  // through it. A group with eight outer rows stays scalar wherever it lies.
  const bool vec = m >= 9 && test::on8(deciding);
  const int peel = vec && !test::on16(deciding) ? 1 : 0;
  for (int k = 0; k < 4; ++k) {
    std::vector<double> p;
    for (Int i = r0; i < r1; ++i) p.push_back(A(i, col[k]) * x[i]);
    // The sum continues from what s[k] already holds, so the caller decides whether terms of the
    // diagonal block come before the outer rows. The x values used here are those from before the
    // group is written back.
    s[k] = lane_order(s[k], p, vec, peel, k == 3, sub);
  }
}

Int pidx(bool upper, Int n, Int i, Int j) {
  // Upper column j starts after 1 + 2 + ... + j elements, lower column j after n + (n - 1) + ...
  // for j columns. With n = 5, upper (1, 3) is 1 + 6 = 7, and lower (3, 1) is 2 + 1 * 10 / 2 = 7.
  return upper ? i + j * (j + 1) / 2 : (i - j) + j * (2 * n - j + 1) / 2;
}

/// dtpmv and dtpsv, transposed, unit stride, stored diagonal.
std::vector<double> model_packed(bool solve, bool upper, Int n, const double* ap, const double* xaddr,
                                 std::vector<double> x) {
  auto A = [&](Int i, Int j) { return ap[pidx(upper, n, i, j)]; };
  const Int r = n % 4, q = n / 4;
  if (!solve) {
    if (!upper) {
      // Element j of the result needs x from j downwards in the column, so the groups ascend and
      // overwrite only what no later group reads. For n = 13 the groups start at 0, 4 and 8, and
      // column 12 comes last.
      for (Int c = 0; c < 4 * q; c += 4) {
        double s[4] = {
            ((A(c, c) * x[c] + A(c + 1, c) * x[c + 1]) + A(c + 2, c) * x[c + 2]) + A(c + 3, c) * x[c + 3],
            (A(c + 1, c + 1) * x[c + 1] + A(c + 2, c + 1) * x[c + 2]) + A(c + 3, c + 1) * x[c + 3],
            A(c + 2, c + 2) * x[c + 2] + A(c + 3, c + 2) * x[c + 3], A(c + 3, c + 3) * x[c + 3]};
        const Int col[4] = {c, c + 1, c + 2, c + 3};
        // Here the matrix decides the peel, by the address of the first outer element of the
        // group's first column. The last group may have no outer rows; then the length is zero and
        // the address has no effect.
        group_sums(s, col, c + 4, n, x, A, c + 4 < n ? ap + pidx(false, n, c + 4, c) : ap, false);
        for (int k = 0; k < 4; ++k) x[c + k] = s[k];
      }
      for (Int j = 4 * q; j < n; ++j) {
        double s = A(j, j) * x[j];
        for (Int i = j + 1; i < n; ++i) s = s + A(i, j) * x[i];
        x[j] = s;
      }
    } else {
      // The upper product reads x from 0 to j, so it runs from the end. The leftover columns are
      // the lowest ones: n = 13 takes groups at 9, 5 and 1, then column 0. The first group has
      // nine outer rows and can be vectorized.
      for (Int c = n - 4; c >= r; c -= 4) {
        double s[4] = {A(c, c) * x[c], A(c, c + 1) * x[c] + A(c + 1, c + 1) * x[c + 1],
                       (A(c, c + 2) * x[c] + A(c + 1, c + 2) * x[c + 1]) + A(c + 2, c + 2) * x[c + 2],
                       ((A(c, c + 3) * x[c] + A(c + 1, c + 3) * x[c + 1]) + A(c + 2, c + 3) * x[c + 2]) +
                           A(c + 3, c + 3) * x[c + 3]};
        const Int col[4] = {c, c + 1, c + 2, c + 3};
        group_sums(s, col, 0, c, x, A, xaddr, false);
        for (int k = 0; k < 4; ++k) x[c + k] = s[k];
      }
      for (Int j = r - 1; j >= 0; --j) {
        // A single column starts with its diagonal term, while in the groups above the diagonal
        // term closes the block's part of the sum.
        double s = A(j, j) * x[j];
        for (Int i = 0; i < j; ++i) s = s + A(i, j) * x[i];
        x[j] = s;
      }
    }
    return x;
  }
  if (upper) {
    // The solve needs every x below index j first, so the leftover columns are solved before the
    // groups: for n = 13 column 0, then groups at 1, 5 and 9.
    for (Int j = 0; j < r; ++j) {
      double s = x[j];
      for (Int i = 0; i < j; ++i) s = s - A(i, j) * x[i];
      x[j] = s / A(j, j);
    }
    for (Int c = r; c < n; c += 4) {
      double s[4] = {x[c], x[c + 1], x[c + 2], x[c + 3]};
      const Int col[4] = {c, c + 1, c + 2, c + 3};
      // The outer rows hold finished solutions and are subtracted from all four right-hand sides
      // before any element of the block is solved.
      group_sums(s, col, 0, c, x, A, xaddr, true);
      x[c] = s[0] / A(c, c);
      x[c + 1] = (s[1] - A(c, c + 1) * x[c]) / A(c + 1, c + 1);
      x[c + 2] = ((s[2] - A(c, c + 2) * x[c]) - A(c + 1, c + 2) * x[c + 1]) / A(c + 2, c + 2);
      x[c + 3] = (((s[3] - A(c, c + 3) * x[c]) - A(c + 1, c + 3) * x[c + 1]) - A(c + 2, c + 3) * x[c + 2]) /
                 A(c + 3, c + 3);
    }
  } else {
    // The lower solve runs backwards, so the leftovers are the highest columns, 4q to n - 1, and
    // go first.
    for (Int j = n - 1; j >= 4 * q; --j) {
      double s = x[j];
      for (Int i = j + 1; i < n; ++i) s = s - A(i, j) * x[i];
      x[j] = s / A(j, j);
    }
    for (Int c = 4 * q - 4; c >= 0; c -= 4) {
      double s[4] = {x[c], x[c + 1], x[c + 2], x[c + 3]};
      const Int col[4] = {c, c + 1, c + 2, c + 3};
      // The solve takes the peel from x at the first outer row, whereas the lower product above
      // takes it from the packed matrix.
      group_sums(s, col, c + 4, n, x, A, xaddr + c + 4, true);
      x[c + 3] = s[3] / A(c + 3, c + 3);
      x[c + 2] = (s[2] - A(c + 3, c + 2) * x[c + 3]) / A(c + 2, c + 2);
      x[c + 1] = ((s[1] - A(c + 3, c + 1) * x[c + 3]) - A(c + 2, c + 1) * x[c + 2]) / A(c + 1, c + 1);
      // Terms within the block are subtracted from the highest row down, then the result is
      // divided. Another order would give the same solution with other last bits.
      x[c] = (((s[0] - A(c + 3, c) * x[c + 3]) - A(c + 2, c) * x[c + 2]) - A(c + 1, c) * x[c + 1]) / A(c, c);
    }
  }
  return x;
}

/// The dtrmv block kernel, transposed, unit stride, stored diagonal, column-major with lda.
std::vector<double> model_trmv_t(bool upper, Int n, const double* a, Int lda, const double* xaddr,
                                 std::vector<double> x) {
  auto A = [&](Int i, Int j) { return a[i + j * lda]; };
  const Int r = n % 4, g = n / 4;
  auto single = [&](Int j) {
    double s = A(j, j) * x[j];
    // The outer rows are added upwards for both triangles, after the diagonal term.
    const Int i0 = upper ? 0 : j + 1, i1 = upper ? j : n;
    for (Int i = i0; i < i1; ++i) s = s + A(i, j) * x[i];
    x[j] = s;
  };
  if (upper) {
    for (Int j = n - 1; j >= r + 3; j -= 4) {
      double s[4] = {
          ((A(j, j) * x[j] + A(j - 1, j) * x[j - 1]) + A(j - 2, j) * x[j - 2]) + A(j - 3, j) * x[j - 3],
          (A(j - 1, j - 1) * x[j - 1] + A(j - 2, j - 1) * x[j - 2]) + A(j - 3, j - 1) * x[j - 3],
          A(j - 2, j - 2) * x[j - 2] + A(j - 3, j - 2) * x[j - 3], A(j - 3, j - 3) * x[j - 3]};
      // The columns are listed from right to left, so the split accumulator falls to the leftmost,
      // j - 3. In the packed upper product it falls to the rightmost column of the group.
      const Int col[4] = {j, j - 1, j - 2, j - 3};
      group_sums(s, col, 0, j - 3, x, A, xaddr, false);
      for (int k = 0; k < 4; ++k) x[col[k]] = s[k];
    }
    for (Int j = r - 1; j >= 0; --j) single(j);
  } else {
    for (Int c = 0; c < 4 * g; c += 4) {
      double s[4] = {
          ((A(c, c) * x[c] + A(c + 1, c) * x[c + 1]) + A(c + 2, c) * x[c + 2]) + A(c + 3, c) * x[c + 3],
          (A(c + 1, c + 1) * x[c + 1] + A(c + 2, c + 1) * x[c + 2]) + A(c + 3, c + 1) * x[c + 3],
          A(c + 2, c + 2) * x[c + 2] + A(c + 3, c + 2) * x[c + 3], A(c + 3, c + 3) * x[c + 3]};
      const Int col[4] = {c, c + 1, c + 2, c + 3};
      // The in-block sums equal those of the packed lower product, but x decides the peel here and
      // not the matrix. The two agree on the bits when both addresses lead to the same choice.
      group_sums(s, col, c + 4, n, x, A, xaddr + c + 4, false);
      for (int k = 0; k < 4; ++k) x[col[k]] = s[k];
    }
    for (Int j = 4 * g; j < n; ++j) single(j);
  }
  return x;
}

TEST(TransposedSums, PackedAndFullStorageKernelsFollowTheLaneModel) {
  for (bool upper : {false, true})
    for (Int n : {5, 12, 13, 16, 17, 29, 40})
      for (int pa : {0, 8})
        for (int px : {0, 8}) {
          GuardedVector<double> ap(n * (n + 1) / 2, 1, pa), x(n, 1, px);
          for (Int k = 0; k < ap.size(); ++k) ap[k] = 0.25 * std::sin(1.0 + 0.37 * k);
          // The diagonal lies between 1 and 3 and the other entries stay within 0.25, so the
          // solves never divide by something near zero.
          for (Int j = 0; j < n; ++j) ap[pidx(upper, n, j, j)] = 2.0 + std::cos(1.0 * j);
          std::vector<double> a(static_cast<std::size_t>(n * n + 2));
          // The full copy is moved by one element for the second matrix phase, for which the
          // vector has two elements to spare. Its unused triangle is NaN, so a read from there
          // would spoil the result.
          double* full = a.data() + (pa ? 1 : 0);
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < n; ++i)
              full[i + j * n] = (upper ? i <= j : i >= j) ? ap[pidx(upper, n, i, j)] : test::quiet_nan();
          x.fill_random(n + px);
          const std::vector<double> b(x.data(), x.data() + n);
          for (int routine = 0; routine < 3; ++routine) {
            // Each routine works in place, so x is refilled from b. The buffer stays the same,
            // which keeps the alignment the model was told about.
            for (Int i = 0; i < n; ++i) x[i] = b[i];
            const Uplo u = upper ? Uplo::Upper : Uplo::Lower;
            std::vector<double> want;
            if (routine == 0) {
              // The model takes its values from b and uses x.data() as an address only.
              want = model_packed(false, upper, n, ap.data(), x.data(), b);
              qel_blas_xdtpmv(u, Op::Trans, Diag::NonUnit, n, ap.data(), x.data(), 1);
            } else if (routine == 1) {
              want = model_packed(true, upper, n, ap.data(), x.data(), b);
              qel_blas_xdtpsv(u, Op::Trans, Diag::NonUnit, n, ap.data(), x.data(), 1);
            } else {
              want = model_trmv_t(upper, n, full, n, x.data(), b);
              qel_blas_xdtrmv(u, Op::Trans, Diag::NonUnit, n, full, n, x.data(), 1);
            }
            for (Int i = 0; i < n; ++i)
              ASSERT_TRUE(same(x[i], want[i])) << "routine " << routine << " upper " << upper << " n " << n
                                               << " phases " << pa << "," << px << " element " << i;
          }
        }
}

}  // namespace
}  // namespace qel
