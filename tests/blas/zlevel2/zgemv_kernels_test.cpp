// The zgemv kernels of every CPU type against the scalar models, bit for bit, over the shapes
// that enter every column group and row pass and over both 16-byte phases of A, x and y.
#include <gtest/gtest.h>

#include <cstring>

#include "blas/dispatch/zlevel2.h"
#include "blas/kernels/common/zlevel2/zgemv_t.h"
#include "support/guarded.h"
#include "zgemv_model.h"

namespace qel::test {
namespace {

bool same_bits(zcomplex a, zcomplex b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Case {
  Int m, n, lda;
  int pa, px, py;  // 16-byte phases of A, x and y
};

std::vector<Case> cases() {
  std::vector<Case> out;
  // Seven columns split into groups of 4, 2 and 1, and 17 rows give four passes of four and one
  // left over. The bits of ph set the phases: ph = 5 gives lda = m + 1 with A at 8, x at 0 and y
  // at 8. An element is 16 bytes, so lda never changes the phase from one column to the next.
  for (Int m = 1; m <= 17; ++m)
    for (Int n = 1; n <= 7; ++n)
      for (int ph = 0; ph < 8; ++ph)
        out.push_back({m, n, m + (ph & 1), (ph & 1) * 8, (ph >> 1 & 1) * 8, (ph >> 2) * 8});
  return out;
}

// Both parts are nonzero, so each of the four real products in a multiplication by alpha affects
// the result.
const zcomplex kAlpha{0.7, -1.3};

/// Runs a contiguous kernel and its model on the same data and compares every element of y.
template <class Kernel, class Model>
void check_contiguous(bool trans, Kernel kernel, Model model, const Case& c) {
  GuardedMatrix<zcomplex> a(c.m, c.n, c.lda, c.pa);
  a.fill_random(static_cast<std::uint64_t>(c.m * 100 + c.n));
  const Int lx = trans ? c.m : c.n, ly = trans ? c.n : c.m;
  GuardedVector<zcomplex> x(lx, 1, c.px), y(ly, 1, c.py);
  x.fill_random(7);
  y.fill_random(9);
  std::vector<zcomplex> expect(static_cast<std::size_t>(ly));
  // The copy must be taken before the kernel runs, because the kernel updates y in place and the
  // model needs the same starting values.
  for (Int i = 0; i < ly; ++i) expect[static_cast<std::size_t>(i)] = y[i];
  model(a.data(), x.data(), expect.data());
  kernel(c.m, c.n, kAlpha, a.data(), a.ld(), x.data(), y.data());
  for (Int i = 0; i < ly; ++i)
    ASSERT_TRUE(same_bits(y[i], expect[static_cast<std::size_t>(i)]))
        << "m " << c.m << " n " << c.n << " phases " << c.pa << c.px << c.py << " element " << i;
  // The element comparison cannot see a write that lands outside the m by n matrix or between and
  // around the elements of y; these checks look there.
  EXPECT_TRUE(a.padding_intact());
  EXPECT_TRUE(y.padding_intact());
}

TEST(ZgemvKernels, NoTransposeOfTypes2And3FollowsThePathOfTheAlignment) {
  for (const Case& c : cases()) {
    // Maps the phases to the model's path numbers, for example A at 8 with y at 0 to path 2. The
    // phase of x takes no part, so the kernels must give the same bits for both values of px.
    const int path = c.py == 0 ? (c.pa == 0 ? 1 : 2) : (c.pa == 0 ? 4 : 3);
    for (auto* k : {&qel_blas_zgemv_n_sse42, &qel_blas_zgemv_n_ssse3})
      check_contiguous(
          false, k,
          [&](const zcomplex* a, const zcomplex* x, zcomplex* y) {
            model_n_sse42(path, c.m, c.n, kAlpha, a, c.lda, x, y);
          },
          c);
  }
}

TEST(ZgemvKernels, NoTransposeOfType1FollowsTheAlignmentOfY) {
  for (const Case& c : cases())
    check_contiguous(
        false, &qel_blas_zgemv_n_sse3,
        [&](const zcomplex* a, const zcomplex* x, zcomplex* y) {
          model_n_sse3(c.py == 0, c.m, c.n, kAlpha, a, c.lda, x, y);
        },
        c);
}

TEST(ZgemvKernels, TransposedFormsOfTypes1To3AgreeWithTheModelAtEveryAlignment) {
  for (const Case& c : cases())
    for (bool conj : {false, true}) {
      // The model is given no alignment at all, so one expected result holds for all eight phase
      // combinations and all three kernels.
      const auto model = [&](const zcomplex* a, const zcomplex* x, zcomplex* y) {
        model_t(conj, c.m, c.n, kAlpha, a, c.lda, x, 1, y, 1);
      };
      if (conj) {
        for (auto* k : {&qel_blas_zgemv_c_sse3, &qel_blas_zgemv_c_ssse3, &qel_blas_zgemv_c_sse42})
          check_contiguous(true, k, model, c);
      } else {
        for (auto* k : {&qel_blas_zgemv_t_sse3, &qel_blas_zgemv_t_ssse3, &qel_blas_zgemv_t_sse42})
          check_contiguous(true, k, model, c);
      }
    }
}

TEST(ZgemvKernels, TransposedFormsReadWholeWhatTheyFindAligned) {
  // The results above are the same on every path; which operand is read whole is the decision.
  using zl2::TLayout;
  using zl2::TPath;
  // One row of the decision table. In the expected path the first flag is true only where A is
  // aligned, and the second exactly where x is aligned.
  struct Pick {
    bool types23, x_aligned, a_aligned;
    TPath path;
  };
  // The eight rows cover every combination of the three inputs. Type 1 and types 2 and 3 part ways
  // only when both operands are aligned.
  const Pick picks[] = {
      // Type 1: an aligned x whole with A splatted, whatever A's alignment.
      {false, true, true, {TLayout::ElementSplat, false, true}},
      {false, true, false, {TLayout::ElementSplat, false, true}},
      {false, false, true, {TLayout::ColumnPairs, true, false}},
      {false, false, false, {TLayout::ElementSplat, false, false}},
      // Types 2 and 3: both whole when both are aligned.
      {true, true, true, {TLayout::XVector, true, true}},
      {true, true, false, {TLayout::ElementSplat, false, true}},
      {true, false, true, {TLayout::ColumnPairs, true, false}},
      {true, false, false, {TLayout::ElementSplat, false, false}},
  };
  for (const Pick& p : picks)
    EXPECT_TRUE(zl2::contiguous_t_path(p.types23, p.x_aligned, p.a_aligned) == p.path)
        << "types23 " << p.types23 << " x aligned " << p.x_aligned << " a aligned " << p.a_aligned;
}

TEST(ZgemvKernels, Type0KernelsWalkStridedVectorsFromTheirFirstElement) {
  for (Int m = 0; m <= 9; ++m)
    for (Int n = 0; n <= 7; ++n)
      for (Int incx : {1, -1, 3})
        for (Int incy : {1, -2})
          for (int op = 0; op < 3; ++op) {
            // The transposed model seeds its sums from the product of row 0, so these forms run
            // with at least one row; op 0 also runs with m = 0, where y is empty.
            if (op > 0 && m == 0) continue;
            const Int lx = op == 0 ? n : m, ly = op == 0 ? m : n;
            GuardedMatrix<zcomplex> a(m, n, m + 1, (m & 1) * 8);
            a.fill_random(static_cast<std::uint64_t>(m * 10 + n));
            GuardedVector<zcomplex> x(lx, incx), y(ly, incy, 8);
            x.fill_random(3);
            y.fill_random(4);
            // The kernels take the first logical element; the model indexes from it too.
            zcomplex* x0 = &x[0];
            // With a negative increment this is the highest address used: for incy = -2 and three
            // elements the kernel visits offsets 0, -2 and -4 from here.
            zcomplex* y0 = &y[0];
            std::vector<zcomplex> ybuf(static_cast<std::size_t>(ly));
            for (Int i = 0; i < ly; ++i) ybuf[static_cast<std::size_t>(i)] = y[i];
            std::vector<zcomplex> xbuf(static_cast<std::size_t>(lx));
            for (Int i = 0; i < lx; ++i) xbuf[static_cast<std::size_t>(i)] = x[i];
            // The unit kernels require both increments to be 1; incx = 1 with incy = -2 still goes
            // to the strided kernel.
            const bool unit = incx == 1 && incy == 1;
            if (op == 0) {
              model_n_def(m, n, kAlpha, a.data(), a.ld(), xbuf.data(), 1, ybuf.data(), 1);
              (unit ? qel_blas_zgemv_n_unit_def : qel_blas_zgemv_n_def)(m, n, kAlpha, a.data(), a.ld(), x0,
                                                                        incx, y0, incy);
            } else {
              model_t(op == 2, m, n, kAlpha, a.data(), a.ld(), xbuf.data(), 1, ybuf.data(), 1);
              auto* k = op == 1 ? (unit ? qel_blas_zgemv_t_unit_def : qel_blas_zgemv_t_def)
                                : (unit ? qel_blas_zgemv_c_unit_def : qel_blas_zgemv_c_def);
              k(m, n, kAlpha, a.data(), a.ld(), x0, incx, y0, incy);
            }
            for (Int i = 0; i < ly; ++i)
              ASSERT_TRUE(same_bits(y[i], ybuf[static_cast<std::size_t>(i)]))
                  << "op " << op << " m " << m << " n " << n << " incx " << incx << " incy " << incy;
            EXPECT_TRUE(y.padding_intact());
          }
}

}  // namespace
}  // namespace qel::test
