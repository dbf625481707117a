// The packed family without the factorization: block copies, the triangular and Cholesky
// inverses, the triangular solve and the Cholesky solve in each of their modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "lapack/linear/packed.h"
#include "lapack/linear/potf2.h"
#include "spd.h"
#include "support/guarded.h"
#include "support/heap.h"

namespace qel {
namespace {

using test::GuardedMatrix;

/// A well-conditioned triangle in full storage: diagonal in [2, 3), the rest in [-1, 1)/n.
std::vector<double> triangle(bool upper, Int n, std::uint64_t seed) {
  // The generator starts from the given seed, so the same arguments give the same triangle. The
  // off-diagonal entries of a row or column sum to less than (n-1)/n in size against a diagonal of
  // at least 2, which keeps the triangle well-conditioned at the larger orders too, so one
  // residual bound can serve them.
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> t(static_cast<std::size_t>(n * n), 0.0);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      if (i == j)
        t[i + j * n] = 2.5 + 0.5 * u(gen);
      else if (upper ? i < j : i > j)
        t[i + j * n] = u(gen) / static_cast<double>(n);
    }
  return t;
}

/// The Cholesky factor of a, packed, by the unblocked front.
std::vector<double> packed_factor(bool upper, Int n, const std::vector<double>& a) {
  std::vector<double> f = a;
  Int info = -1;
  // The front factors f in place and info starts at -1, so a call that does not set it fails the
  // check below. pack then takes the chosen triangle; the other one still holds entries of a.
  qel_lapack_dpotf2(upper ? 'U' : 'L', n, f.data(), n, info);
  // An EXPECT, because the ASSERT macros return without a value and cannot stand in a function
  // that returns a vector.
  EXPECT_EQ(info, 0);
  return test::pack(upper, n, f);
}

// A plain copy, taken as the "before" picture that same_bits compares with later.
std::vector<double> bits_of(const std::vector<double>& v) { return v; }
// Comparing bytes lets a NaN match itself and tells -0.0 from 0.0; comparing the vectors with ==
// would do neither. The sizes are compared first, so memcmp does not run past the shorter vector.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(PackedCopy, MovesExactlyTheStoredEntriesOfTheBlock) {
  const Int n = 9;
  for (bool upper : {true, false}) {
    std::vector<double> full(n * n);
    // Each position gets its own value, 1 to 81, exact in double. An entry copied from the wrong
    // place therefore shows up as a wrong number, and the comparisons need no tolerance.
    for (Int k = 0; k < n * n; ++k) full[k] = static_cast<double>(k + 1);
    const std::vector<double> ap = test::pack(upper, n, full);
    struct Block {
      Int i1, j1, m, nc;
    };
    // The origins i1, j1 count from 1. The blocks are the whole matrix, a square on the diagonal,
    // a rectangle the diagonal crosses (rows 2-7, columns 5-7), one strictly below the diagonal
    // (rows 6-8, columns 2-4), which has no stored entry when upper, and two empty ones, without
    // rows and without columns.
    for (const Block& bl : {Block{1, 1, 9, 9}, Block{3, 3, 4, 4}, Block{2, 5, 6, 3}, Block{6, 2, 3, 3},
                            Block{1, 4, 0, 2}, Block{4, 4, 3, 0}}) {
      // The leading dimension m + 1 leaves one padding row under each column, and keeps it at 1
      // for the block without rows.
      GuardedMatrix<double> w(bl.m, bl.nc, bl.m + 1);
      qel_lapack_dpp_unpack(upper ? 'u' : 'L', ap.data(), n, bl.i1, bl.j1, bl.m, bl.nc, w.data(), w.ld());
      for (Int c = 0; c < bl.nc; ++c)
        for (Int r = 0; r < bl.m; ++r) {
          // Back to 0-based positions in the full matrix: in Block{2, 5, 6, 3} the entry r = 4, c
          // = 1 is i = 5, j = 5, on the diagonal and so stored in both forms, with the value
          // full[50] = 51.
          const Int i = bl.i1 - 1 + r, j = bl.j1 - 1 + c;
          if (upper ? i <= j : i >= j) {
            EXPECT_EQ(w(r, c), full[i + j * n]) << upper << " " << i << " " << j;
          } else {
            // A position outside the stored triangle must be left as it was, not set to zero.
            EXPECT_TRUE(test::is_canary(w(r, c))) << upper << " " << i << " " << j;
          }
        }
      EXPECT_TRUE(w.padding_intact());
      // Packing the block back leaves the packed matrix as it was; a changed copy changes only it.
      std::vector<double> back = ap;
      // Outside the triangle w still holds canaries, so a pack that copied such an entry over a
      // stored one would change back. The lower case passes 'x' and expects the same round trip as
      // with a proper letter.
      qel_lapack_dpp_pack(upper ? 'U' : 'x', back.data(), n, bl.i1, bl.j1, bl.m, bl.nc, w.data(), w.ld());
      EXPECT_TRUE(same_bits(back, ap));
    }
  }
}

/// max |T*X - I| / (n*eps*|T|*|X|), T and X full (ld n).
double inverse_residual(Int n, const std::vector<double>& t, const std::vector<double>& x) {
  // The products are summed in long double so that, where that type is wider than double, the
  // rounding of the check stays below the error it measures.
  long double worst = 0;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      long double s = 0;
      // The sum takes in every k, so t and x must hold proper values in both triangles: zeros for
      // a triangular matrix, mirrored entries for a symmetric one.
      for (Int k = 0; k < n; ++k) s += static_cast<long double>(t[i + k * n]) * x[k + j * n];
      worst = std::max(worst, std::fabs(s - (i == j ? 1.0L : 0.0L)));
    }
  // The scale divides by n and by the largest entries, so n must be at least 1 and neither matrix
  // may be zero.
  return static_cast<double>(worst / (n * test::eps * test::max_abs(t) * test::max_abs(x)));
}

TEST(PackedInverse, InvertsTrianglesUnitOrNot) {
  for (bool upper : {true, false})
    for (bool unit : {false, true})
      for (Int n : {1, 2, 7, 30}) {
        std::vector<double> t = triangle(upper, n, 5 + n);
        std::vector<double> ap = test::pack(upper, n, t);
        if (unit) {
          // From here t is the matrix the routine is meant to invert, with ones on the diagonal,
          // and it serves as the reference for the residual.
          for (Int j = 0; j < n; ++j) t[j + j * n] = 1.0;
          // The stored diagonal of a unit triangle is never read.
          const std::vector<double> full_nan = [&] {
            // The NaN diagonal goes into a copy that is then packed; t keeps its ones for the
            // residual.
            std::vector<double> f = t;
            for (Int j = 0; j < n; ++j) f[j + j * n] = test::quiet_nan();
            return f;
          }();
          ap = test::pack(upper, n, full_nan);
        }
        // A start value that no outcome here should leave behind, so success has to write the 0.
        Int info = -5;
        qel_lapack_dtptri(upper ? 'U' : 'l', unit ? 'u' : 'N', n, ap.data(), info);
        EXPECT_EQ(info, 0);
        std::vector<double> x = test::unpack(upper, n, ap);
        // The diagonal of a unit triangle is not part of the packed result. Its inverse has ones
        // there too, so they are filled in before the product is formed.
        if (unit)
          for (Int j = 0; j < n; ++j) x[j + j * n] = 1.0;
        EXPECT_TRUE(test::residual_ok(inverse_residual(n, t, x), 30.0)) << upper << unit << n;
      }
}

TEST(PackedInverse, ReportsAZeroOrNanDiagonalAndLeavesTheMatrix) {
  for (bool upper : {true, false})
    for (double bad : {0.0, -0.0, test::quiet_nan()}) {
      const Int n = 5;
      std::vector<double> t = triangle(upper, n, 3);
      // Index 1 counted from 0 is the second diagonal entry, hence info = 2 below. A NaN compares
      // unequal to zero, so a plain test against zero would let it through, while -0.0 equals 0.0
      // and would be caught.
      t[1 + 1 * n] = bad;
      std::vector<double> ap = test::pack(upper, n, t);
      const std::vector<double> before = bits_of(ap);
      Int info = 0;
      qel_lapack_dtptri(upper ? 'U' : 'L', 'N', n, ap.data(), info);
      EXPECT_EQ(info, 2);
      // The diagonal has to be scanned before the first column is overwritten, otherwise column 1
      // would already hold its inverse.
      EXPECT_TRUE(same_bits(ap, before));
      Int pinfo = 0;
      // The refused call left ap as it was, so the same triangle serves again; the inverse from a
      // Cholesky factor must report the same position.
      qel_lapack_dpptri(upper ? 'U' : 'L', n, ap.data(), pinfo);
      EXPECT_EQ(pinfo, 2);
    }
}

TEST(PackedInverse, InvertsFromTheCholeskyFactor) {
  for (bool upper : {true, false})
    for (Int n : {1, 3, 25}) {
      const std::vector<double> a = test::spd(n, 11 + n);
      std::vector<double> ap = packed_factor(upper, n, a);
      Int info = -3;
      qel_lapack_dpptri(upper ? 'u' : 'L', n, ap.data(), info);
      EXPECT_EQ(info, 0);
      std::vector<double> x = test::unpack(upper, n, ap);
      // The result is one triangle of a symmetric inverse. The other is mirrored from it, for
      // upper (3, 1) from (1, 3), because the residual multiplies full matrices.
      for (Int j = 0; j < n; ++j)
        for (Int i = 0; i < n; ++i)
          if (upper ? i > j : i < j) x[i + j * n] = x[j + i * n];
      // Measured against a itself and not against the factor, so an error in the factorization
      // would count as well.
      EXPECT_TRUE(test::residual_ok(inverse_residual(n, a, x), 30.0)) << upper << n;
    }
}

TEST(PackedInverse, ChecksItsArguments) {
  struct Case {
    char uplo, diag;
    Int n, info;
  };
  double ap[1] = {2.0};
  // A refused argument gives minus its position in the call: uplo is the first, diag the second
  // and n the third.
  for (const Case& c : {Case{'X', 'N', 1, -1}, Case{'U', 'Q', 1, -2}, Case{'L', 'U', -1, -3}}) {
    Int info = 0;
    // The error message goes to standard output. Each capture is closed by one GetCapturedStdout,
    // which also keeps the message out of the test log.
    testing::internal::CaptureStdout();
    qel_lapack_dtptri(c.uplo, c.diag, c.n, ap, info);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("DTPTRI"), std::string::npos);
    EXPECT_EQ(info, c.info);
  }
  // dpptri takes no diag, so n moves up to second place and gives -2; the diag field of these
  // cases is not used.
  for (const Case& c : {Case{'X', 'N', 1, -1}, Case{'U', 'N', -1, -2}}) {
    Int info = 0;
    testing::internal::CaptureStdout();
    qel_lapack_dpptri(c.uplo, c.n, ap, info);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("DPPTRI"), std::string::npos);
    EXPECT_EQ(info, c.info);
  }
  EXPECT_EQ(ap[0], 2.0);
}

/// Right-hand sides in a guarded n x nrhs array and their copy.
struct Rhs {
  GuardedMatrix<double> b;
  std::vector<double> b0;
  // The leading dimension n + 3 leaves three padding rows per column. The solves overwrite b in
  // place, so the copy is taken right after the fill and kept for the residual.
  Rhs(Int n, Int nrhs, std::uint64_t seed) : b(n, nrhs, n + 3) {
    b.fill_random(seed);
    b0 = b.copy();
  }
};

/// op(T) in full storage (ld n): the transpose for trans "T"/"C", ones on a unit diagonal.
std::vector<double> op_of(const std::vector<double>& t, Int n, bool trans, bool unit) {
  std::vector<double> o(t.size());
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) o[i + j * n] = trans ? t[j + i * n] : t[i + j * n];
  // The stored diagonal lies in [2, 3) in the unit cases too. A solver that divided by it would
  // solve a different system from the one formed here.
  if (unit)
    for (Int j = 0; j < n; ++j) o[j + j * n] = 1.0;
  return o;
}

TEST(PackedTriangularSolve, SolvesInEveryModeAndCase) {
  // n <= 50 or few right-hand sides: column by column; n > 50 with 12 or more: blocked, in row
  // blocks of min(n, 256) counted from the bottom for the backward sweeps (upper "N", lower "T"),
  // so 257 leaves a top block one row high.
  struct Shape {
    Int n, nrhs;
  };
  // The first two shapes go column by column, the second because 5 columns are too few. The others
  // go blocked: 80 rows fit one block, 300 split into 256 and 44, 257 into 256 and 1.
  for (const Shape& s : {Shape{7, 3}, Shape{60, 5}, Shape{80, 13}, Shape{300, 12}, Shape{257, 12}})
    for (bool upper : {true, false})
      for (char trans : {'N', 't', 'C'})
        for (bool unit : {false, true})
          for (bool threaded : {true, false}) {
            const std::vector<double> t = triangle(upper, s.n, 9);
            const std::vector<double> ap = test::pack(upper, s.n, t);
            Rhs r(s.n, s.nrhs, 21);
            Int info = -9;
            (threaded ? qel_lapack_dtptrs : qel_lapack_dtptrs_seq)(upper ? 'U' : 'L', trans, unit ? 'U' : 'n',
                                                                   s.n, s.nrhs, ap.data(), r.b.data(),
                                                                   r.b.ld(), info);
            SCOPED_TRACE(testing::Message()
                         << s.n << " " << s.nrhs << " " << upper << trans << unit << threaded);
            EXPECT_EQ(info, 0);
            // For a real matrix 't' and 'C' mean the same transpose, so anything but 'N' is
            // checked against it.
            const double res = test::solve_residual(s.n, s.nrhs, op_of(t, s.n, trans != 'N', unit),
                                                    r.b.data(), r.b0.data(), r.b.ld());
            EXPECT_TRUE(test::residual_ok(res, 30.0)) << res;
            EXPECT_TRUE(r.b.padding_intact());
          }
}

TEST(PackedTriangularSolve, WithoutWorkMemorySolvesColumnByColumn) {
  for (bool upper : {true, false}) {
    // Both sizes are past the limits for the blocked path, so the solver does ask for work memory
    // before it falls back.
    const Int n = 90, nrhs = 20;
    const std::vector<double> t = triangle(upper, n, 4);
    const std::vector<double> ap = test::pack(upper, n, t);
    Rhs r(n, nrhs, 8);
    Int info = -9;
    {
      // The scope ends the forced failure before the residual is computed, whose vectors need the
      // heap. What the call itself uses is allocated above.
      const test::HeapFailure fail(0);
      qel_lapack_dtptrs_seq(upper ? 'U' : 'L', 'T', 'N', n, nrhs, ap.data(), r.b.data(), r.b.ld(), info);
      EXPECT_EQ(fail.requests(), 2);  // the block, then a quarter of it
    }
    // Lack of memory is not an error for the caller: info is 0 and the solution meets the same
    // bound.
    EXPECT_EQ(info, 0);
    EXPECT_TRUE(test::residual_ok(
        test::solve_residual(n, nrhs, op_of(t, n, true, false), r.b.data(), r.b0.data(), r.b.ld()), 30.0));
  }
}

TEST(PackedTriangularSolve, ReportsASingularTriangleFirst) {
  const Int n = 60;
  for (bool threaded : {true, false})
    for (double bad : {0.0, test::quiet_nan()}) {
      std::vector<double> t = triangle(false, n, 2);
      // Position 40 counted from 0 gives info = 41. The order 60 with 16 columns would go blocked,
      // so the scan is tested ahead of that path.
      t[40 + 40 * n] = bad;
      const std::vector<double> ap = test::pack(false, n, t);
      Rhs r(n, 16, 1);
      Int info = 0;
      (threaded ? qel_lapack_dtptrs : qel_lapack_dtptrs_seq)('L', 'N', 'N', n, 16, ap.data(), r.b.data(),
                                                             r.b.ld(), info);
      EXPECT_EQ(info, 41);
      // The right-hand sides must be untouched bit for bit, which requires the scan to finish
      // before the first update.
      EXPECT_TRUE(same_bits(r.b.copy(), r.b0));
      // nrhs = 0 is no quick return: the scan still runs.
      info = 0;
      qel_lapack_dtptrs('L', 'N', 'N', n, 0, ap.data(), r.b.data(), r.b.ld(), info);
      EXPECT_EQ(info, 41);
    }
}

TEST(PackedTriangularSolve, ChecksItsArgumentsInOrder) {
  struct Case {
    char uplo, trans, diag;
    Int n, nrhs, ldb, info;
  };
  double ap[3] = {1, 1, 1}, b[4] = {1, 1, 1, 1};
  // The first case has four bad arguments and must report the first one. ldb is the eighth
  // argument and must be at least max(1, n): 1 is too small for n = 2, and 0 is refused even for
  // an empty system.
  for (const Case& c : {Case{'X', 'N', 'N', -1, -1, 0, -1}, Case{'U', 'Q', 'N', 2, 1, 2, -2},
                        Case{'U', 'N', 'Q', 2, 1, 2, -3}, Case{'L', 'N', 'N', -1, 1, 2, -4},
                        Case{'L', 'T', 'U', 2, -1, 2, -5}, Case{'L', 'C', 'U', 2, 1, 1, -8},
                        Case{'U', 'N', 'N', 0, 0, 0, -8}}) {
    for (bool threaded : {true, false}) {
      Int info = 0;
      testing::internal::CaptureStdout();
      (threaded ? qel_lapack_dtptrs : qel_lapack_dtptrs_seq)(c.uplo, c.trans, c.diag, c.n, c.nrhs, ap, b,
                                                             c.ldb, info);
      EXPECT_NE(testing::internal::GetCapturedStdout().find("DTPTRS"), std::string::npos);
      EXPECT_EQ(info, c.info);
    }
  }
}

TEST(PackedCholeskySolve, SolvesInEveryMode) {
  // With memory, n > 50 and 12 or more right-hand sides go blocked. 12 columns make the row block
  // its floor of 16 at any thread count, and the backward sweep counts blocks from the bottom, so
  // 65 = 4*16 + 1 leaves a top block one row high.
  struct Shape {
    Int n, nrhs;
  };
  // The shapes 55, 120 and 65 meet both limits for the blocked path; 6 x 2 meets neither, and 70 x
  // 7 fails on the columns alone.
  for (const Shape& s : {Shape{6, 2}, Shape{55, 13}, Shape{120, 40}, Shape{70, 7}, Shape{65, 12}})
    for (bool upper : {true, false})
      for (bool threaded : {true, false})
        for (bool memory : {true, false}) {
          const std::vector<double> a = test::spd(s.n, 31);
          const std::vector<double> ap = packed_factor(upper, s.n, a);
          Rhs r(s.n, s.nrhs, 3);
          Int info = -9;
          {
            // An argument of -1 lets the requests through and 0 makes them fail, so both settings
            // share this code. The scope closes before the checks allocate.
            const test::HeapFailure fail(memory ? -1 : 0);
            (threaded ? qel_lapack_dpptrs : qel_lapack_dpptrs_seq)(upper ? 'U' : 'l', s.n, s.nrhs, ap.data(),
                                                                   r.b.data(), r.b.ld(), info);
          }
          SCOPED_TRACE(testing::Message() << s.n << " " << s.nrhs << " " << upper << threaded << memory);
          EXPECT_EQ(info, 0);
          const double res = test::solve_residual(s.n, s.nrhs, a, r.b.data(), r.b0.data(), r.b.ld());
          EXPECT_TRUE(test::residual_ok(res, 30.0)) << "solve residual " << res;
          EXPECT_TRUE(r.b.padding_intact());
        }
}

TEST(PackedCholeskySolve, ZeroColumnsStayZeroAndNanReachesTheSolution) {
  // Without work memory the vector updates skip exact zeros; a NaN is not skipped.
  const Int n = 80, nrhs = 12;
  for (bool upper : {true, false}) {
    const std::vector<double> ap = packed_factor(upper, n, test::spd(n, 5));
    Rhs r(n, nrhs, 2);
    for (Int i = 0; i < n; ++i) r.b(i, 0) = 0.0;
    // The forward sweep carries the NaN from row 40 down to the last row, and the backward sweep
    // from there up to the first, so the whole column must end as NaN. Column 0 beside it must
    // stay free of it.
    r.b(n / 2, 1) = test::quiet_nan();
    Int info = -1;
    {
      const test::HeapFailure fail(0);
      qel_lapack_dpptrs_seq(upper ? 'U' : 'L', n, nrhs, ap.data(), r.b.data(), r.b.ld(), info);
    }
    EXPECT_EQ(info, 0);
    for (Int i = 0; i < n; ++i) EXPECT_EQ(r.b(i, 0), 0.0);
    for (Int i = 0; i < n; ++i) EXPECT_TRUE(std::isnan(r.b(i, 1))) << i;
  }
}

TEST(PackedCholeskySolve, ChecksItsArgumentsInOrder) {
  struct Case {
    char uplo;
    Int n, nrhs, ldb, info;
  };
  double ap[3] = {1, 1, 1}, b[4] = {1, 1, 1, 1};
  // Without trans and diag in the call, n is the second argument, nrhs the third and ldb the
  // sixth, hence -6.
  for (const Case& c : {Case{'X', -1, -1, 0, -1}, Case{'U', -1, 1, 1, -2}, Case{'L', 2, -1, 2, -3},
                        Case{'L', 2, 1, 1, -6}, Case{'U', 0, 0, 0, -6}})
    for (bool threaded : {true, false}) {
      Int info = 0;
      testing::internal::CaptureStdout();
      (threaded ? qel_lapack_dpptrs : qel_lapack_dpptrs_seq)(c.uplo, c.n, c.nrhs, ap, b, c.ldb, info);
      EXPECT_NE(testing::internal::GetCapturedStdout().find("DPPTRS"), std::string::npos);
      EXPECT_EQ(info, c.info);
    }
  Int info = -1;
  // An empty system with a valid ldb is a success: info starts at -1 and must be set to 0.
  qel_lapack_dpptrs('U', 0, 3, ap, b, 1, info);
  EXPECT_EQ(info, 0);
}

}  // namespace
}  // namespace qel
