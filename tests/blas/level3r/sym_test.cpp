// The single-thread symmetric multiply and rank-k and rank-2k updates of every CPU type, through
// their dispatchers (one run per processor profile) and by name: sizes that enter each cut and
// block, NaN where A may not be read, canaries where C may not be written, the alpha and beta
// steps, the order-4 update's sums, and the symmetric multiply without its work buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "blas/dispatch/level3r.h"
#include "blas/kernels/common/symm/sym_names.h"
#include "blas/level3r/sym_check.h"
#include "support/heap.h"
#include "support/profiles.h"

namespace qel::test {
namespace {

void syrk_dispatched(Uplo u, Op t, Int n, Int k, double al, const double* a, Int lda, const double*, Int,
                     double be, double* c, Int ldc) {
  qel_blas_xdsyrk(u, t, n, k, al, a, lda, be, c, ldc);
}
void syr2k_dispatched(Uplo u, Op t, Int n, Int k, double al, const double* a, Int lda, const double* b,
                      Int ldb, double be, double* c, Int ldc) {
  qel_blas_xdsyr2k(u, t, n, k, al, a, lda, b, ldb, be, c, ldc);
}
void symm_dispatched(Side s, Uplo u, Int m, Int n, double al, const double* a, Int lda, const double* b,
                     Int ldb, double be, double* c, Int ldc) {
  qel_blas_xdsymm(s, u, m, n, al, a, lda, b, ldb, be, c, ldc);
}

struct Scalars {
  double alpha, beta;
  bool nan_c;
};
const Scalars kScalars[] = {{1.5, 0.5, false}, {-1.0, 1.0, false}, {0.75, 0.0, true}};

// Orders that enter the five-way and three-way cuts (4, 12, 19, 20, 24, 40, 100), the 32-wide
// diagonal blocks and their odd sizes (33, 7), and the 128- and 64-wide blocks of types 0 and 1.
TEST(Syrk, EveryCutAndBlockMatchesTheOracle) {
  std::uint64_t seed = 1;
  for (Int n : {1, 2, 4, 7, 12, 19, 20, 24, 33, 40, 65, 100, 129, 260})
    for (Int k : {1, 6, 73})
      for (Uplo u : {Uplo::Upper, Uplo::Lower})
        for (Op t : {Op::NoTrans, Op::Trans}) {
          const Scalars& s = kScalars[seed % 3];
          check_update(syrk_dispatched, false, u, t, n, k, s.alpha, s.beta, s.nan_c,
                       static_cast<int>(seed % 2) * 8, seed);
          ++seed;
        }
}

TEST(Syr2k, EveryBlockMatchesTheOracle) {
  std::uint64_t seed = 50;
  for (Int n : {1, 17, 128, 129, 300})
    for (Int k : {1, 40})
      for (Uplo u : {Uplo::Upper, Uplo::Lower})
        for (Op t : {Op::NoTrans, Op::Trans}) {
          const Scalars& s = kScalars[seed % 3];
          check_update(syr2k_dispatched, true, u, t, n, k, s.alpha, s.beta, s.nan_c,
                       static_cast<int>(seed % 2) * 8, seed);
          ++seed;
        }
}

// Orders past 128 (type 1), 256, 512 (type 0 halves the right side from 513) and the chunks of
// the free dimension (1000 for the left upper case).
TEST(Symm, EveryBlockAndChunkMatchesTheOracle) {
  std::uint64_t seed = 90;
  for (const auto& [ka, f] :
       {std::pair<Int, Int>{1, 1}, {17, 16}, {129, 7}, {257, 5}, {513, 3}, {300, 40}, {3, 1001}})
    for (Side s : {Side::Left, Side::Right})
      for (Uplo u : {Uplo::Upper, Uplo::Lower}) {
        const Int m = s == Side::Left ? ka : f, n = s == Side::Left ? f : ka;
        const Scalars& sc = kScalars[seed % 3];
        check_symm(symm_dispatched, s, u, m, n, sc.alpha, sc.beta, sc.nan_c, static_cast<int>(seed % 2) * 8,
                   seed);
        ++seed;
      }
}

// Without its work buffer the symmetric multiply still computes the product, with a small square.
TEST(Symm, WithoutWorkMemory) {
  const HeapFailure fail(0);
  check_symm(symm_dispatched, Side::Left, Uplo::Upper, 70, 9, 1.25, 0.5, false, 0, 7);
  check_symm(symm_dispatched, Side::Right, Uplo::Lower, 11, 600, -1.0, 0.0, true, 8, 8);
}

// The named bodies run on the caller's work square with their own block size (256, or 128 on
// CPU type 1) and take no block of their own: with the heap refusing every request the product is
// still right and the square comes back holding alpha*sym(A) of the last diagonal block, which at
// order 300 is the block of the last 44 rows and columns on every CPU type.
TEST(Symm, NamedBodiesRunOnTheCallersSquare) {
  dsymm_body_fn* const bodies[] = {qel_blas_def_dsymm_recursive, qel_blas_sse3_dsymm_blocked,
                                   qel_blas_ssse3_dsymm_blocked, qel_blas_sse42_dsymm_blocked};
  const HeapFailure fail(0);
  std::uint64_t seed = 300;
  for (dsymm_body_fn* body : bodies)
    for (Side s : {Side::Left, Side::Right})
      for (Uplo u : {Uplo::Upper, Uplo::Lower}) {
        std::vector<double> work(256 * 256, quiet_nan());
        const double alpha = -0.75;
        const auto run = [&](Side side, Uplo uplo, Int m, Int n, double al, const double* a, Int lda,
                             const double* b, Int ldb, double be, double* c, Int ldc) {
          body(side, uplo, m, n, al, a, lda, work.data(), b, ldb, be, c, ldc);
          const Int o = 256, kb = 44;
          for (Int k = 0; k < kb; ++k)
            for (Int i = 0; i < kb; ++i) {
              const Int lo = std::min(i, k) + o, hi = std::max(i, k) + o;
              const double want = alpha * (uplo == Uplo::Upper ? a[lo + hi * lda] : a[hi + lo * lda]);
              ASSERT_EQ(work[i + k * kb], want) << i << " " << k;
            }
        };
        const Int m = s == Side::Left ? 300 : 9, n = s == Side::Left ? 9 : 300;
        check_symm(run, s, u, m, n, alpha, 0.5, false, static_cast<int>(seed % 2) * 8, seed);
        ++seed;
      }
}

// The diagonal-block copies of every CPU type by name: W is alpha*sym(A) bit for bit and exactly
// symmetric, the triangle that is not named (NaN here) is never read, and nothing past W's n*n
// doubles is written. The orders enter the group passes (from column 12 on), the single-column
// passes (from column 9 on) and, on odd orders or a W 8 bytes off its 16-byte boundary, the
// one-row peel; odd lda and both phases of A give A columns off the 16-byte boundary.
TEST(SymmCopies, ExpandTheStoredTriangleExactly) {
  struct Copies {
    dsymm_copya_fn *upper, *lower;
  };
  const Copies types[] = {{qel_blas_dsymm_copya_upper_def, qel_blas_dsymm_copya_lower_def},
                          {qel_blas_dsymm_copya_upper_sse3, qel_blas_dsymm_copya_lower_sse3},
                          {qel_blas_dsymm_copya_upper_ssse3, qel_blas_dsymm_copya_lower_ssse3},
                          {qel_blas_dsymm_copya_upper_sse42, qel_blas_dsymm_copya_lower_sse42}};
  const double alpha = -1.5;
  std::uint64_t seed = 900;
  for (const Copies& t : types)
    for (Int n : {1, 3, 4, 7, 9, 10, 13, 16, 21, 34})
      for (Int extra : {0, 1})
        for (int phase : {0, 8})
          for (Uplo u : {Uplo::Upper, Uplo::Lower}) {
            const Int lda = n + extra;
            GuardedMatrix<double> a(n, n, lda, phase);
            a.fill_random(seed++);
            for (Int c = 0; c < n; ++c)
              for (Int r = 0; r < n; ++r)
                if (u == Uplo::Upper ? r > c : r < c) a(r, c) = quiet_nan();
            // W on a 64-byte boundary, or 8 bytes past one.
            std::vector<double> buf(n * n + 24, canary());
            auto base = reinterpret_cast<std::uintptr_t>(buf.data());
            double* w = reinterpret_cast<double*>((base + 63) / 64 * 64) + phase / 8;
            (u == Uplo::Upper ? t.upper : t.lower)(n, a.data(), lda, w, alpha);
            for (Int c = 0; c < n; ++c)
              for (Int r = 0; r < n; ++r) {
                const Int lo = std::min(r, c), hi = std::max(r, c);
                const double want = alpha * (u == Uplo::Upper ? a(lo, hi) : a(hi, lo));
                ASSERT_EQ(w[r + c * n], want) << n << " " << lda << " " << phase << " " << r << " " << c;
              }
            for (double* x = w + n * n; x < buf.data() + buf.size(); ++x) ASSERT_TRUE(is_canary(*x)) << n;
            for (double* x = buf.data(); x < w; ++x) ASSERT_TRUE(is_canary(*x)) << n;
            ASSERT_TRUE(a.padding_intact());
          }
}

// The beta step of every CPU type by name: beta 1 leaves C as it was, beta 0 and -0.0 store +0.0
// over NaN and infinity, any other beta (NaN included) multiplies; rows m to ldc-1 keep their
// canaries. m = 8 goes element by element, m = 9 and 17 through the peel or the aligned passes.
TEST(SymmCopies, ScaleCOnEveryPhase) {
  dsymm_scalec_fn* const types[] = {qel_blas_dsymm_scalec_def, qel_blas_dsymm_scalec_sse3,
                                    qel_blas_dsymm_scalec_ssse3, qel_blas_dsymm_scalec_sse42};
  const double inf = INFINITY;
  for (dsymm_scalec_fn* scale : types)
    for (Int m : {1, 8, 9, 17})
      for (Int ldc : {m, m + 1})
        for (int phase : {0, 8})
          for (double beta : {1.0, 0.0, -0.0, 2.5, quiet_nan()}) {
            const Int n = 3;
            GuardedMatrix<double> c(m, n, ldc, phase);
            c.fill_random(static_cast<std::uint64_t>(m * 10 + ldc));
            c(0, 0) = quiet_nan();
            c(m - 1, n - 1) = -inf;
            const std::vector<double> before = c.copy();
            scale(m, n, beta, c.data(), ldc);
            for (Int j = 0; j < n; ++j)
              for (Int i = 0; i < m; ++i) {
                const double old = before[i + j * ldc], got = c(i, j);
                if (beta == 1.0) {
                  ASSERT_EQ(std::memcmp(&got, &old, sizeof got), 0) << m << " " << i << " " << j;
                } else if (beta == 0.0) {
                  ASSERT_TRUE(got == 0.0 && !std::signbit(got)) << m << " " << i << " " << j;
                } else {
                  const double want = old * beta;
                  ASSERT_TRUE(got == want || (std::isnan(got) && std::isnan(want)))
                      << m << " " << i << " " << j;
                }
              }
            ASSERT_TRUE(c.padding_intact());
          }
}

// alpha = 0: only beta reaches C (zeros stored over NaN for beta = 0, A of NaN never read);
// k = 0 scales only; n = 0 touches nothing; a NaN alpha reaches the triangle.
TEST(SymmetricUpdates, AlphaAndBetaSteps) {
  const Int n = 37, k = 5;
  GuardedMatrix<double> a(n, n, n), c(n, n, n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      a(i, j) = quiet_nan();
      c(i, j) = i <= j ? INFINITY : 2.0;
    }
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) c(i, j) = quiet_nan();
  qel_blas_xdsyrk(Uplo::Upper, Op::NoTrans, n, k, 0.0, a.data(), n, 0.0, c.data(), n);
  qel_blas_xdsyr2k(Uplo::Lower, Op::Trans, n, k, 0.0, a.data(), n, a.data(), n, 0.0, c.data(), n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) ASSERT_EQ(c(i, j), 0.0) << i << " " << j;
  qel_blas_xdsymm(Side::Left, Uplo::Upper, n, n, 0.0, a.data(), n, a.data(), n, 2.0, c.data(), n);
  qel_blas_xdsyrk(Uplo::Lower, Op::Trans, n, 0, 1.0, a.data(), n, 3.0, c.data(), n);
  qel_blas_xdsyrk(Uplo::Lower, Op::Trans, 0, k, 1.0, a.data(), n, 0.0, c.data(), n);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) ASSERT_EQ(c(i, j), 0.0);
  c(5, 5) = 1.0;
  qel_blas_xdsyrk(Uplo::Lower, Op::Trans, n, 0, 1.0, a.data(), n, 3.0, c.data(), n);
  EXPECT_EQ(c(5, 5), 3.0);
  GuardedMatrix<double> x(n, k, n);
  x.fill_random(3);
  qel_blas_xdsyrk(Uplo::Lower, Op::NoTrans, n, k, NAN, x.data(), n, 1.0, c.data(), n);
  for (Int j = 0; j < n; ++j)
    for (Int i = j; i < n; ++i) ASSERT_TRUE(std::isnan(c(i, j)));
  for (Int j = 1; j < n; ++j) ASSERT_EQ(c(0, j), 0.0);
}

// k = 0 with alpha not 0 on CPU types 0 and 1 (rank k) and every type (rank 2k): the triangle is
// scaled by beta and nothing more, so the -0 that beta = -1 makes of a +0 stays -0; A and B (a
// NaN) are not read and the other strict triangle keeps its canaries.
TEST(SymmetricUpdates, EmptyProductAddsNothingAfterTheBetaStep) {
  const Int n = 5;
  dsyrk_fn* const rank_k[] = {qel_blas_dsyrk_def, qel_blas_dsyrk_sse3};
  dsyr2k_fn* const rank_2k[] = {qel_blas_dsyr2k_def, qel_blas_dsyr2k_sse3, qel_blas_dsyr2k_ssse3,
                                qel_blas_dsyr2k_sse42};
  const double none[1] = {quiet_nan()};
  for (Uplo u : {Uplo::Upper, Uplo::Lower})
    for (int f = 0; f < 6; ++f) {
      GuardedMatrix<double> c(n, n, n + 1);
      const auto stored = [&](Int i, Int j) { return u == Uplo::Upper ? i <= j : i >= j; };
      for (Int j = 0; j < n; ++j)
        for (Int i = 0; i < n; ++i) c(i, j) = stored(i, j) ? (i == j ? 0.0 : 3.0) : canary();
      if (f < 2) {
        rank_k[f](u, Op::NoTrans, n, 0, 2.0, none, n, -1.0, c.data(), c.ld());
      } else {
        rank_2k[f - 2](u, Op::Trans, n, 0, 2.0, none, 1, none, 1, -1.0, c.data(), c.ld());
      }
      for (Int j = 0; j < n; ++j)
        for (Int i = 0; i < n; ++i) {
          if (!stored(i, j)) {
            ASSERT_TRUE(is_canary(c(i, j)));
          } else if (i == j) {
            ASSERT_TRUE(c(i, j) == 0.0 && std::signbit(c(i, j))) << f << " " << i;
          } else {
            ASSERT_EQ(c(i, j), -3.0);
          }
        }
      ASSERT_TRUE(c.padding_intact());
    }
}

// The column-block drivers and block splitters of types 2 and 3 by name: each updates its own
// triangle on the orders that enter its cut (4 goes to the order-4 update).
TEST(Syrk, NamedDriversAndSplittersMatchTheOracle) {
  struct Named {
    dsyrk_fn* f;
    Uplo uplo;
  };
  const Named named[] = {
      {qel_blas_dsyrk_lower_ssse3, Uplo::Lower},       {qel_blas_dsyrk_upper_ssse3, Uplo::Upper},
      {qel_blas_dsyrk_split_lower_ssse3, Uplo::Lower}, {qel_blas_dsyrk_split_upper_ssse3, Uplo::Upper},
      {qel_blas_dsyrk_lower_sse42, Uplo::Lower},       {qel_blas_dsyrk_upper_sse42, Uplo::Upper},
      {qel_blas_dsyrk_split_lower_sse42, Uplo::Lower}, {qel_blas_dsyrk_split_upper_sse42, Uplo::Upper},
  };
  std::uint64_t seed = 90;
  for (const Named& d : named)
    for (Int n : {4, 11, 12, 20, 41})
      for (Op t : {Op::NoTrans, Op::Trans}) {
        const Scalars& s = kScalars[seed % 3];
        const auto f = [&](Uplo u, Op tr, Int nn, Int k, double al, const double* a, Int lda, const double*,
                           Int, double be, double* c, Int ldc) { d.f(u, tr, nn, k, al, a, lda, be, c, ldc); };
        check_update(f, false, d.uplo, t, n, 9, s.alpha, s.beta, s.nan_c, static_cast<int>(seed % 2) * 8,
                     seed);
        ++seed;
      }
}

// The diagonal-block copies of the symmetric multiply: W = alpha*sym(A) from one triangle, the
// other triangle of A (NaN) unread.
TEST(Symm, DiagonalBlockCopiesByName) {
  struct Copy {
    dsymm_copya_fn* f;
    Uplo uplo;
  };
  const Copy copies[] = {
      {qel_blas_dsymm_copya_upper_def, Uplo::Upper},   {qel_blas_dsymm_copya_lower_def, Uplo::Lower},
      {qel_blas_dsymm_copya_upper_sse3, Uplo::Upper},  {qel_blas_dsymm_copya_lower_sse3, Uplo::Lower},
      {qel_blas_dsymm_copya_upper_ssse3, Uplo::Upper}, {qel_blas_dsymm_copya_lower_ssse3, Uplo::Lower},
      {qel_blas_dsymm_copya_upper_sse42, Uplo::Upper}, {qel_blas_dsymm_copya_lower_sse42, Uplo::Lower},
  };
  const Int n = 5, lda = 7;
  for (const Copy& c : copies) {
    GuardedMatrix<double> a(n, n, lda);
    a.fill_random(31);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i)
        if (c.uplo == Uplo::Upper ? i > j : i < j) a(i, j) = quiet_nan();
    GuardedMatrix<double> w(n, n, n);
    c.f(n, a.data(), lda, w.data(), -2.0);
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i) {
        const bool stored = c.uplo == Uplo::Upper ? i <= j : i >= j;
        ASSERT_EQ(w(i, j), -2.0 * (stored ? a(i, j) : a(j, i))) << i << " " << j;
      }
    ASSERT_TRUE(w.padding_intact());
  }
}

// The update of order 4, transposed form: the sums follow the pairing that the address of A
// decides (here k = 6 on both 16-byte phases), and both triangles receive the same bits.
TEST(SyrkOrder4, TransposedSumsFollowThePairing) {
  if (current_cpu_type() < 2) GTEST_SKIP() << "types 2 and 3 only";
  const Int k = 6;
  for (int phase : {0, 8}) {
    GuardedMatrix<double> a(k, 4, k, phase);
    a.fill_random(21);
    double up[16] = {}, lo[16] = {};
    qel_blas_xdsyrk_n4(Uplo::Upper, Op::Trans, 4, k, 1.0, a.data(), k, 0.0, up, 4);
    qel_blas_xdsyrk_n4(Uplo::Lower, Op::Trans, 4, k, 1.0, a.data(), k, 0.0, lo, 4);
    for (Int i = 0; i < 4; ++i)
      for (Int j = i; j < 4; ++j) {
        const auto p = [&](Int l) { return a(l, i) * a(l, j); };
        const double want = phase == 8 ? (((p(0) + p(1)) + p(3)) + ((0.0 + p(2)) + p(4))) + p(5)
                                       : ((((p(0) + p(1)) + p(2)) + p(4)) + ((0.0 + p(3)) + p(5)));
        EXPECT_EQ(up[i + j * 4], want) << phase << " " << i << " " << j;
        EXPECT_EQ(lo[j + i * 4], want);
      }
  }
}

}  // namespace
}  // namespace qel::test
