// BLAS results recorded bit for bit, by processor profile: paths whose order of sums is fixed by
// a block width or a grouping that no tolerance test can see, fed fixed inputs at sizes on both
// sides of each boundary, with a hash of every output compared against the one recorded from the
// same calls. Each routine is called through its single-thread dispatcher, so every profile
// records its own CPU type's path.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level3r.h"
#include "blas/dispatch/ztrxm.h"
#include "core/types.h"
#include "service/threads.h"
#include "support/recorded.h"

namespace qel {
namespace {

using test::Hash;
using test::Stream;

class BlasRecordedResults : public testing::Test {
 protected:
  void SetUp() override { qel_serv_set_num_threads(1); }
};

const test::RecordedTable& recorded();

void expect(const std::string& name, const Hash& got) { test::expect_recorded(recorded(), name, got); }

// The real rank-k update of types 0 and 1 walks C in diagonal blocks of 128 rows of A without
// transpose and 64 columns with it: a block's entries take the product through a square and one
// addition, the rest straight from the multiply, so each width decides the last bits of C. The
// orders cross one and both widths. C starts full, so that the untouched triangle is hashed too.
TEST_F(BlasRecordedResults, RealRankKUpdate) {
  for (Int n : {64, 65, 128, 129, 300}) {
    Hash h;
    for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
      for (Op trans : {Op::NoTrans, Op::Trans}) {
        constexpr Int k = 70;
        Stream r{41u + static_cast<std::uint64_t>(n)};
        const bool notrans = trans == Op::NoTrans;
        const Int lda = (notrans ? n : k) + 3, ldc = n + 2;
        std::vector<double> a(lda * (notrans ? k : n)), c(ldc * n);
        for (auto& v : a) v = r.next();
        for (auto& v : c) v = r.next();
        qel_blas_xdsyrk(uplo, trans, n, k, 0.75, a.data(), lda, -1.25, c.data(), ldc);
        h.add(c);
      }
    expect("dsyrk n" + std::to_string(n), h);
  }
}

// Type 2's right-side complex triangular multiply sweeps B in panels of 128 columns and feeds
// the finished panels in row blocks of 192; the sizes cross both, for every case.
TEST_F(BlasRecordedResults, ComplexRightTriangularMultiply) {
  for (Int n : {9, 64, 65, 128, 129, 300}) {
    Hash h;
    for (Int m : {5, 200})
      for (Uplo uplo : {Uplo::Upper, Uplo::Lower})
        for (Op op : {Op::NoTrans, Op::Trans, Op::ConjTrans})
          for (Diag diag : {Diag::NonUnit, Diag::Unit}) {
            Stream r{83u + static_cast<std::uint64_t>(n * 7 + m)};
            const Int lda = n + 1, ldb = m + 3;
            std::vector<zcomplex> a(lda * n), b(ldb * n);
            for (auto& v : a) v = r.value<zcomplex>();
            for (auto& v : b) v = r.value<zcomplex>();
            qel_blas_xztrmm(Side::Right, uplo, op, diag, m, n, zcomplex{0.75, -0.5}, a.data(), lda, b.data(),
                            ldb);
            h.add(b);
          }
    expect("ztrmm right n" + std::to_string(n), h);
  }
}

// Givens rotations of huge pairs: one value in the upper half of the range and the other anywhere
// below the largest double, so that |a| + |b| overflows for most of them and not for the rest.
// One value is drawn a statement, so that every compiler draws them in the same order.
TEST_F(BlasRecordedResults, GivensRotationsOfHugePairs) {
  Stream r{97u};
  const auto huge = [&](double low) {
    const double u = r.next();
    return (u < 0 ? -DBL_MAX : DBL_MAX) * (low + (1 - low) * std::fabs(u));
  };
  Hash real, complex;
  for (int i = 0; i < 4000; ++i) {
    const double upper = huge(0.5);
    const double any = huge(0.0);
    double a = i % 2 == 0 ? upper : any, b = i % 2 == 0 ? any : upper, c = 0, s = 0;
    qel_blas_xdrotg(a, b, c, s);
    real.add(a);
    real.add(b);
    real.add(c);
    real.add(s);
    zcomplex first, second, sz{};
    first.re = huge(0.5);
    first.im = huge(0.0);
    second.re = huge(0.0);
    second.im = huge(0.0);
    zcomplex ca = i % 2 == 0 ? first : second;
    const zcomplex cb = i % 2 == 0 ? second : first;
    double cz = 0;
    qel_blas_xzrotg(ca, cb, cz, sz);
    complex.add(ca);
    complex.add(cz);
    complex.add(sz);
  }
  expect("drotg huge", real);
  expect("zrotg huge", complex);
}

const test::RecordedTable& recorded() {
  static const test::RecordedTable all = {
#include "recorded_results.inc"
  };
  return all;
}

}  // namespace
}  // namespace qel
