// The blocked multiplies of CPU types 2 and 3 (single-thread drivers, their entries, the tile
// workers) against a long double triple loop, over shapes that enter each path and block edge.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

#include "blas/kernels/common/gemm/kernel23.h"
#include "blas/kernels/gemm23_support.h"
#include "service/cpu.h"
#include "support/guarded.h"
#include "support/heap.h"
#include "support/oracle.h"

namespace qel {
namespace {

using test::GuardedMatrix;

/// Runs `work` on a new thread while the heap refuses (or, with `refuse` false, only counts), so
/// that no block cached by an earlier call of this thread can stand in. Returns the requests
/// that reached the heap.
template <class Work>
long on_refusing_heap(bool refuse, Work work) {
  long requests = 0;
  std::thread([&] {
    test::HeapFailure heap(refuse ? 0 : -1);
    work();
    requests = heap.requests();
  }).join();
  return requests;
}

struct Shape {
  Int m, n, k;
};

struct Operands {
  Op ta, tb;
  Int m, n, k;
  GuardedMatrix<double> a, b, c;
  std::vector<double> c0;
  Operands(Op ta_, Op tb_, Int m_, Int n_, Int k_, int phase, Int ldc_extra)
      : ta(ta_),
        tb(tb_),
        m(m_),
        n(n_),
        k(k_),
        a(ta_ == Op::NoTrans ? m_ : k_, ta_ == Op::NoTrans ? k_ : m_, (ta_ == Op::NoTrans ? m_ : k_) + 1,
          8 - phase),
        b(tb_ == Op::NoTrans ? k_ : n_, tb_ == Op::NoTrans ? n_ : k_, (tb_ == Op::NoTrans ? k_ : n_) + 2,
          phase),
        c(m_, n_, m_ + ldc_extra, phase) {
    a.fill_random(static_cast<std::uint64_t>(m + 3 * n + 7 * k));
    b.fill_random(static_cast<std::uint64_t>(m + 3 * n + 7 * k + 1));
    c.fill_random(static_cast<std::uint64_t>(m + 3 * n + 7 * k + 2));
    c0 = c.copy();
  }
  double op_a(Int i, Int l) const { return ta == Op::NoTrans ? a(i, l) : a(l, i); }
  double op_b(Int l, Int j) const { return tb == Op::NoTrans ? b(l, j) : b(j, l); }
  double old_c(Int i, Int j) const { return c0[static_cast<std::size_t>(i + j * c.ld())]; }
};

/// Every element within (k + 4) eps of the exact product, relative to |alpha| sum |a||b| + |beta c|,
/// and the padding of C untouched. A NaN result fails.
::testing::AssertionResult residual(const Operands& x, double alpha, double beta) {
  const double eps = test::eps;
  for (Int j = 0; j < x.n; ++j)
    for (Int i = 0; i < x.m; ++i) {
      long double s = 0, mag = 0;
      for (Int l = 0; l < x.k; ++l) {
        const long double p = static_cast<long double>(x.op_a(i, l)) * x.op_b(l, j);
        s += p;
        mag += std::fabs(p);
      }
      long double want = alpha * s, bound = std::fabs(alpha) * mag;
      if (beta != 0.0) {
        want += static_cast<long double>(beta) * x.old_c(i, j);
        bound += std::fabs(beta * x.old_c(i, j));
      }
      const double got = x.c(i, j);
      const long double err = std::fabs(got - want);
      if (!(err <= (x.k + 4) * eps * bound + std::numeric_limits<double>::min()))
        return ::testing::AssertionFailure()
               << "C(" << i << "," << j << ") = " << got << ", want " << static_cast<double>(want)
               << ", error " << static_cast<double>(err);
    }
  if (!x.c.padding_intact()) return ::testing::AssertionFailure() << "padding of C changed";
  return ::testing::AssertionSuccess();
}

struct Entry {
  const char* name;
  dgemm_fn* f;
};

const Entry entries[] = {
    {"dgemm_sse42", &qel_blas_dgemm_sse42},     {"dgemm_ssse3", &qel_blas_dgemm_ssse3},
    {"sse42_drv", &qel_blas_sse42_dgemm_drv},   {"tile_sse42", &qel_blas_dgemm_tile_sse42},
    {"ssse3_drv", &qel_blas_ssse3_dgemm_drv},   {"tile_ssse3", &qel_blas_dgemm_tile_ssse3},
    {"sse41_drv", &qel_blas_sse41_dgemm_drv},   {"sse41_drv_fused", &qel_blas_sse41_dgemm_drv_fused},
    {"tile_sse41", &qel_blas_dgemm_tile_sse41},
};

constexpr Op ops[] = {Op::NoTrans, Op::Trans};

std::string label(const Entry& e, Op ta, Op tb, const Shape& s, int phase, Int ldc_extra) {
  return std::string(e.name) + " " + (ta == Op::NoTrans ? "N" : "T") + (tb == Op::NoTrans ? "N" : "T") + " " +
         std::to_string(s.m) + "x" + std::to_string(s.n) + "x" + std::to_string(s.k) + " phase " +
         std::to_string(phase) + " ldc+" + std::to_string(ldc_extra);
}

TEST(Gemm23Drivers, ResidualsOverTheBlockEdges) {
  const Shape shapes[] = {
      {1, 1, 1},     {2, 7, 5},    {3, 5, 5},     {4, 4, 4},     {7, 9, 65},
      {13, 17, 127}, {6, 12, 224}, {9, 10, 256},  {10, 11, 257}, {12, 13, 300},
      {5, 6, 600},   {641, 9, 20}, {1003, 6, 12}, {515, 7, 9},   {645, 10, 300},
  };
  for (const Entry& e : entries)
    for (const Shape& s : shapes)
      for (Op ta : ops)
        for (Op tb : ops)
          for (int variant = 0; variant < 2; ++variant) {
            // Aligned C with even ldc, then C 8 bytes off with odd ldc.
            const int phase = variant == 0 ? 0 : 8;
            const Int ldc_extra = variant == 0 ? (s.m % 2 == 0 ? 2 : 1) : (s.m % 2 == 0 ? 1 : 2);
            Operands x(ta, tb, s.m, s.n, s.k, phase, ldc_extra);
            const double alpha = -0.75, beta = 1.5;
            e.f(ta, tb, s.m, s.n, s.k, alpha, x.a.data(), x.a.ld(), x.b.data(), x.b.ld(), beta, x.c.data(),
                x.c.ld());
            ASSERT_TRUE(residual(x, alpha, beta)) << label(e, ta, tb, s, phase, ldc_extra);
          }
}

TEST(Gemm23Drivers, WideColumnBlocksAndTheType2PanelChoice) {
  // n past the type 3 column block (5000), past the type 2 one (10000), and the 2 MiB B panel test
  // of the type 2 entry on both sides (k = 256 with n = 1024 and 1025).
  const Shape shapes[] = {{5, 5001, 8}, {6, 10001, 6}, {6, 1024, 256}, {7, 1025, 256}};
  for (const Entry& e : entries)
    for (const Shape& s : shapes)
      for (Op ta : ops)
        for (Op tb : ops) {
          Operands x(ta, tb, s.m, s.n, s.k, 8, 1);
          e.f(ta, tb, s.m, s.n, s.k, 2.0, x.a.data(), x.a.ld(), x.b.data(), x.b.ld(), -1.0, x.c.data(),
              x.c.ld());
          ASSERT_TRUE(residual(x, 2.0, -1.0)) << label(e, ta, tb, s, 8, 1);
        }
}

// Records the largest block that reaches the heap.
std::atomic<std::size_t> g_largest{0};
void* recording_malloc(std::size_t n) {
  if (n > g_largest.load()) g_largest.store(n);
  return std::malloc(n);
}

TEST(Gemm23Drivers, Type2EntryChoosesByTheSizeOfOneBPanel) {
  // k = 256: n = 1024 makes a 2 MiB panel (the fused drivers, A panel only), n = 1025 more (the
  // packed drivers, both panels). The buffer taken shows which driver ran.
  const bool sse41 = qel_serv_has_sse41() != 0;
  const std::size_t fused = sse41 ? 2'069'248 : 1'078'016, packed = sse41 ? 22'557'952 : 21'566'720;
  for (const auto& [n_case, bytes] : {std::pair<Int, std::size_t>{1024, fused}, {1025, packed}}) {
    const Int n = n_case;
    Operands x(Op::NoTrans, Op::NoTrans, 8, n, 256, 0, 2);
    std::size_t largest = 0;
    std::thread([&] {
      const HeapTable saved = qel_serv_heap();
      g_largest.store(0);
      qel_serv_heap().malloc = &recording_malloc;
      qel_blas_dgemm_ssse3(x.ta, x.tb, 8, n, 256, 1.0, x.a.data(), x.a.ld(), x.b.data(), x.b.ld(), 1.0,
                           x.c.data(), x.c.ld());
      qel_serv_heap() = saved;
      largest = g_largest.load();
    }).join();
    EXPECT_GE(largest, bytes) << n;
    EXPECT_LT(largest, bytes + 8192) << n;
    ASSERT_TRUE(residual(x, 1.0, 1.0));
  }
}

TEST(Gemm23Drivers, EdgeRulesOfTheContract) {
  const double nan = test::quiet_nan();
  for (const Entry& e : entries) {
    // m or n below 1: nothing read or written, even with beta 0.
    {
      GuardedMatrix<double> c(4, 4, 4);
      e.f(Op::NoTrans, Op::NoTrans, 0, 4, 4, 1.0, nullptr, 1, nullptr, 4, 0.0, c.data(), 4);
      e.f(Op::NoTrans, Op::NoTrans, 4, 0, 4, 1.0, nullptr, 4, nullptr, 4, 0.0, c.data(), 4);
      for (Int j = 0; j < 4; ++j)
        for (Int i = 0; i < 4; ++i) ASSERT_TRUE(test::is_canary(c(i, j))) << e.name;
    }
    for (const Shape& s : {Shape{20, 30, 0}, Shape{40, 50, 70}}) {
      // beta 0 clears NaN in C; alpha 0 leaves only the beta step and reads neither A nor B.
      Operands x(Op::NoTrans, Op::Trans, s.m, s.n, s.k, 0, 0);
      x.c(3, 4) = nan;
      e.f(x.ta, x.tb, s.m, s.n, s.k, 1.0, x.a.data(), x.a.ld(), x.b.data(), x.b.ld(), 0.0, x.c.data(),
          x.c.ld());
      ASSERT_TRUE(residual(x, 1.0, 0.0)) << e.name << " beta 0, k " << s.k;
      GuardedMatrix<double> poisoned(s.m, s.k, s.m);
      for (Int l = 0; l < s.k; ++l)
        for (Int i = 0; i < s.m; ++i) poisoned(i, l) = nan;
      Operands y(Op::NoTrans, Op::NoTrans, s.m, s.n, s.k, 8, 1);
      e.f(y.ta, y.tb, s.m, s.n, s.k, 0.0, poisoned.data(), s.m, y.b.data(), y.b.ld(), -2.0, y.c.data(),
          y.c.ld());
      for (Int j = 0; j < s.n; ++j)
        for (Int i = 0; i < s.m; ++i) ASSERT_EQ(y.c(i, j), -2.0 * y.old_c(i, j)) << e.name;
    }
    // A NaN alpha or beta takes the ordinary path and reaches every element.
    for (const auto& [alpha, beta] : {std::pair{nan, 1.0}, std::pair{1.0, nan}}) {
      Operands x(Op::Trans, Op::NoTrans, 30, 20, 40, 0, 2);
      e.f(x.ta, x.tb, 30, 20, 40, alpha, x.a.data(), x.a.ld(), x.b.data(), x.b.ld(), beta, x.c.data(),
          x.c.ld());
      for (Int j = 0; j < 20; ++j)
        for (Int i = 0; i < 30; ++i) ASSERT_TRUE(std::isnan(x.c(i, j))) << e.name;
    }
  }
}

TEST(Gemm23Drivers, WithoutTheWorkBlockTheSmallMultiplyDoesTheProduct) {
  // The heap refuses: beta is applied exactly once and the product is still right.
  for (const Entry& e : entries)
    for (Op ta : ops)
      for (Op tb : ops) {
        Operands x(ta, tb, 37, 29, 300, 8, 1);
        const long requests = on_refusing_heap(true, [&] {
          e.f(ta, tb, 37, 29, 300, 1.25, x.a.data(), x.a.ld(), x.b.data(), x.b.ld(), 3.0, x.c.data(),
              x.c.ld());
        });
        EXPECT_GT(requests, 0) << e.name;
        ASSERT_TRUE(residual(x, 1.25, 3.0)) << e.name;
      }
}

TEST(Gemm23Drivers, TileWorkersRunConcurrentlyOnDisjointTiles) {
  // Each thread takes its own buffers and writes only its own columns; A and B are shared.
  for (dgemm_fn* tile :
       {&qel_blas_dgemm_tile_sse42, &qel_blas_dgemm_tile_ssse3, &qel_blas_dgemm_tile_sse41}) {
    const Int m = 67, n = 4 * 23, k = 150, part = n / 4;
    Operands x(Op::NoTrans, Op::NoTrans, m, n, k, 0, 2);
    std::vector<std::thread> team;
    for (Int t = 0; t < 4; ++t)
      team.emplace_back([&, t] {
        tile(Op::NoTrans, Op::NoTrans, m, part, k, 1.5, x.a.data(), x.a.ld(),
             x.b.data() + t * part * x.b.ld(), x.b.ld(), -0.5, x.c.data() + t * part * x.c.ld(), x.c.ld());
      });
    for (auto& th : team) th.join();
    ASSERT_TRUE(residual(x, 1.5, -0.5));
  }
}

TEST(Gemm23Drivers, ARepeatedCallTakesNoNewBlockFromTheHeap) {
  // Buffer sizes are fixed, so the second call of a thread is served by the block it gave back.
  for (const Entry& e : entries) {
    Operands x(Op::NoTrans, Op::Trans, 64, 48, 300, 0, 2);
    std::thread([&] {
      e.f(x.ta, x.tb, 64, 48, 300, 1.0, x.a.data(), x.a.ld(), x.b.data(), x.b.ld(), 0.0, x.c.data(),
          x.c.ld());
      test::HeapFailure count(-1, test::HeapFailure::Cache::keep);
      e.f(x.ta, x.tb, 64, 40, 200, 1.0, x.a.data(), x.a.ld(), x.b.data(), x.b.ld(), 0.0, x.c.data(),
          x.c.ld());
      EXPECT_EQ(count.requests(), 0) << e.name;
    }).join();
  }
}

// ---- Workers on shared panels ---------------------------------------------------------------------

/// Packs op(B) into the type 2 layout (ssse3 or sse41 tail) with the library's copies.
std::vector<double> pack_b(const Operands& x, bool sse41, Int& ld, double*& panel) {
  const Int kp = test::up4(x.k);
  ld = 4 * kp + 4;
  std::vector<double> storage(static_cast<std::size_t>(ld * (x.n / 4 + 1) + 16));
  panel = reinterpret_cast<double*>((reinterpret_cast<std::uintptr_t>(storage.data()) + 15) &
                                    ~std::uintptr_t{15});
  const bool tb = x.tb != Op::NoTrans;
  dgemm_copyb_fn* copy =
      sse41 ? (tb ? &qel_blas_dgemm_copybt_sse41 : &qel_blas_dgemm_copybn_sse41)
            : (tb ? &qel_blas_dgemm_copybt_ssse3_entry2 : &qel_blas_dgemm_copybn_ssse3_entry2);
  copy(x.k, x.n, x.b.data(), x.b.ld(), panel, ld);
  return storage;
}

TEST(Gemm23Workers, OneDimensionalWorkerOnASharedBPanel) {
  // Slabs with 4q + 3 rows (the last 3 by the small multiply from b), the small cases, one k block
  // of the partition (up to 256) and a deeper one, taken in chunks.
  const Shape shapes[] = {{2, 9, 9}, {19, 7, 3}, {19, 9, 65}, {523, 13, 256}, {27, 6, 300}, {8, 4, 700}};
  for (const Shape& s : shapes)
    for (Op ta : ops)
      for (Op tb : ops)
        for (bool refuse_heap : {false, true}) {
          Operands x(ta, tb, s.m, s.n, s.k, 8, 1);
          Int ldbp = 0;
          double* bp = nullptr;
          const std::vector<double> keep = pack_b(x, false, ldbp, bp);
          on_refusing_heap(refuse_heap, [&] {
            qel_blas_dgemm_tile1d_ssse3(ta, tb, s.m, s.n, s.k, -1.5, x.a.data(), x.a.ld(), x.b.data(),
                                        x.b.ld(), bp, ldbp, 0.5, x.c.data(), x.c.ld());
          });
          ASSERT_TRUE(residual(x, -1.5, 0.5)) << s.m << "x" << s.n << "x" << s.k << " heap " << !refuse_heap;
        }
}

TEST(Gemm23Workers, TileOnSharedAAndBPanels) {
  const Shape shapes[] = {{4, 8, 8}, {6, 9, 7}, {13, 11, 256}, {450, 21, 130}};
  for (const Shape& s : shapes)
    for (Op ta : ops)
      for (Op tb : ops)
        for (int phase : {0, 8})
          for (bool refuse_heap : {false, true}) {
            Operands x(ta, tb, s.m, s.n, s.k, phase, phase == 0 ? (s.m % 2 ? 1 : 2) : 1);
            const double alpha = 0.5;
            Int ldbp = 0;
            double* bp = nullptr;
            const std::vector<double> keep = pack_b(x, true, ldbp, bp);
            const Int kp = test::up4(s.k), ldap = 4 * kp;
            std::vector<double> astore(static_cast<std::size_t>(ldap * (s.m / 4) + 16));
            double* ap = reinterpret_cast<double*>((reinterpret_cast<std::uintptr_t>(astore.data()) + 15) &
                                                   ~std::uintptr_t{15});
            (ta == Op::NoTrans ? qel_blas_dgemm_copyan_sse41 : qel_blas_dgemm_copyat_ssse3)(
                s.m, s.k, x.a.data(), x.a.ld(), ap, ldap, alpha);
            on_refusing_heap(refuse_heap, [&] {
              qel_blas_dgemm_abcopy_tile_sse41(ta, tb, s.m, s.n, s.k, alpha, x.a.data(), x.a.ld(), ap, ldap,
                                               x.b.data(), x.b.ld(), bp, ldbp, 2.0, x.c.data(), x.c.ld());
            });
            ASSERT_TRUE(residual(x, alpha, 2.0)) << s.m << "x" << s.n << "x" << s.k << " phase " << phase;
          }
}

}  // namespace
}  // namespace qel
