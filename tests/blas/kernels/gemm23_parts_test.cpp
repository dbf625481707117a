// The building blocks of the CPU type 2 and 3 multiply: block sizes, work buffers, panel copies, kernels
// and small multiplies, against their layouts and scalar models of their order of sums.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string_view>
#include <thread>

#include "blas/kernels/common/gemm/kernel23.h"
#include "blas/kernels/gemm23_support.h"
#include "blas/kernels/sse3/dgemm_sse3.h"
#include "service/memory.h"
#include "support/guarded.h"
#include "support/heap.h"

namespace qel {
namespace {

using test::BLayout;
using test::Dense;
using test::GuardedMatrix;
using test::Scratch;
using test::up4;

// ---- Block sizes ----------------------------------------------------------------------------------

TEST(Gemm23Blocks, DepthRuleOfAllThreeQueries) {
  // The expected depths follow one rule: up to 128 gives 128; above that and below 257, k is
  // rounded up to a multiple of 4 (130 gives 132); from 257 to 511, half of k is rounded up the
  // same way (300 gives 150, then 152); from 512 on it is 256.
  const Int k_in[] = {1, 100, 127, 128, 130, 255, 256, 257, 258, 300, 511, 512, 1000, 4000};
  const Int kb_out[] = {128, 128, 128, 128, 132, 256, 256, 128, 132, 152, 256, 256, 256, 256};
  for (dgemm_blksz_fn* f :
       {&qel_blas_sse42_dgemm_blksz, &qel_blas_dgemm_blksz_ssse3, &qel_blas_dgemm_blksz_sse41})
    for (std::size_t i = 0; i < std::size(k_in); ++i) {
      // Only kb goes in as zero and is expected to be filled. The non-zero mb and nb are presets
      // that must come back unchanged.
      Int mb = 7, nb = 9, kb = 0;
      f(0, 100, k_in[i], mb, nb, kb);
      EXPECT_EQ(kb, kb_out[i]) << "k = " << k_in[i];
      EXPECT_EQ(mb, 7);
      EXPECT_EQ(nb, 9);
    }
}

TEST(Gemm23Blocks, RowAndColumnRules) {
  // Each row pairs n with the column block of each query. The first rounds up to a multiple of 8
  // and stops at 5000, the second keeps n as it is between 4 and 10000, and the third rounds up to
  // a multiple of 4 and stops at 10000. So 13 gives 16, 13 and 16, while 5001 gives 5000, 5001 and
  // 5004.
  struct Row {
    Int n, sse42, ssse3, sse41;
  } rows[] = {{1, 8, 4, 4},
              {8, 8, 8, 8},
              {13, 16, 13, 16},
              {4999, 5000, 4999, 5000},
              {5001, 5000, 5001, 5004},
              {9999, 5000, 9999, 10000},
              {10001, 5000, 10000, 10000}};
  for (const Row& r : rows) {
    Int mb = 0, nb = 0, kb = 0;
    qel_blas_sse42_dgemm_blksz(12345, r.n, 10, mb, nb, kb);
    EXPECT_EQ(mb, 640);
    EXPECT_EQ(nb, r.sse42) << r.n;
    // The outputs must be zeroed again before each query, because a non-zero value left by the
    // previous one would count as a preset and be kept.
    mb = nb = kb = 0;
    qel_blas_dgemm_blksz_ssse3(1, r.n, 10, mb, nb, kb);
    EXPECT_EQ(mb, 512);
    EXPECT_EQ(nb, r.ssse3) << r.n;
    mb = nb = kb = 0;
    // The row block of this query is not checked here because it depends on the processor's cache;
    // the next test covers it.
    qel_blas_dgemm_blksz_sse41(1, r.n, 10, mb, nb, kb);
    EXPECT_EQ(nb, r.sse41) << r.n;
  }
}

TEST(Gemm23Blocks, Sse41RowBlockFollowsTheSecondCache) {
  // The profiles' second caches: 3 MiB or less gives 448 rows, more gives 1000.
  const char* profile = std::getenv("QEL_TEST_PROFILE");
  if (profile == nullptr) GTEST_SKIP() << "no processor profile installed";
  const std::string_view p = profile;
  // A profile name outside this list is expected to give 448, so a new profile with a large second
  // cache has to be added here.
  const bool large = p == "type1" || p == "type2" || p == "type2_sse41_l2large";
  Int mb = 0, nb = 1, kb = 1;
  // nb and kb are preset to 1, so mb is the one size left to be chosen.
  qel_blas_dgemm_blksz_sse41(1, 1, 1, mb, nb, kb);
  EXPECT_EQ(mb, large ? 1000 : 448);
}

// ---- Work buffers ---------------------------------------------------------------------------------

// Records the sizes that reach the heap. Each getbufs runs on a new thread so that no per-thread
// block cache can answer it.
std::atomic<std::size_t> g_last_request{0};
// Keeps the size of the latest request only, then serves it from the C library.
void* recording_malloc(std::size_t n) {
  g_last_request.store(n);
  return std::malloc(n);
}

// What one getbufs call produced. A null pa or pb means that the call set no such area.
struct Layout {
  void* raw = nullptr;
  double *pa = nullptr, *pb = nullptr, *work = nullptr;
  std::size_t requested = 0;
};

// Runs one getbufs and freebufs pair with the recording allocator installed. The block has already
// been handed back when this returns, so callers may compare the addresses in the result but must
// not read or write through them.
Layout take(dgemm_getbufs_fn* get, dgemm_freebufs_fn* release, Int mb, Int nb, Int kb) {
  Layout out;
  // A marker that is not a multiple of 4096 and so can't be mistaken for a real A or B area. If it
  // is still there after the call, the pointer was not written, and it becomes null below.
  double* const untouched = reinterpret_cast<double*>(std::uintptr_t{8});
  out.pa = out.pb = untouched;
  std::thread([&] {
    const HeapTable saved = qel_serv_heap();
    // Cleared so that a call answered without reaching the allocator reports 0 bytes and fails the
    // lower bound on the size.
    g_last_request.store(0);
    qel_serv_heap().malloc = &recording_malloc;
    get(mb, nb, kb, out.raw, out.pa, out.pb, out.work);
    out.requested = g_last_request.load();
    // The saved table is put back before the release, so the recording allocator is in place for
    // getbufs alone.
    qel_serv_heap() = saved;
    release(out.raw);
  }).join();
  if (out.pa == untouched) out.pa = nullptr;
  if (out.pb == untouched) out.pb = nullptr;
  return out;
}

TEST(Gemm23Buffers, SizesAndPlacements) {
  struct Variant {
    dgemm_getbufs_fn* get;
    dgemm_freebufs_fn* release;
    std::size_t both, a_only, b_only, neither;
    // The work area starts 256 bytes after a full A area. For the first variant that area takes
    // 640 rows x 256 steps x 8 bytes = 1,310,720, which puts work at 1,310,976; the B area follows
    // on a later 4096-byte boundary.
    std::ptrdiff_t work_minus_a, b_minus_a;
    std::size_t b_capacity;  // columns x 256 doubles
  } variants[] = {
      {&qel_blas_sse42_dgemm_getbufs, &qel_blas_sse42_dgemm_freebufs, 11'588'864, 1'340'160, 10'269'952,
       21'248, 1'310'976, 1'331'200, 5000},
      {&qel_blas_ssse3_dgemm_getbufs, &qel_blas_ssse3_dgemm_freebufs, 21'566'720, 1'078'016, 20'509'952,
       21'248, 1'048'832, 1'069'056, 10000},
      {&qel_blas_sse41_dgemm_getbufs, &qel_blas_sse41_dgemm_freebufs, 22'557'952, 2'069'248, 20'501'760,
       13'056, 2'048'256, 2'060'288, 10000},
  };
  auto addr = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
  for (const Variant& v : variants) {
    // Sizes depend only on which inputs are zero; the allocator adds a small header of its own.
    struct Ask {
      // The sizes act as flags here: 3 rows ask for as many bytes as a full A area would. With mb
      // and nb both set but kb zero, neither area is expected, just the work area.
      Int mb, nb, kb;
      std::size_t bytes;
      bool a, b;
    } asks[] = {{640, 1000, 256, v.both, true, true},
                {3, 0, 0, v.a_only, true, false},
                {0, 8, 0, v.b_only, false, true},
                {0, 0, 128, v.neither, false, false},
                {512, 1000, 0, v.neither, false, false}};
    for (const Ask& ask : asks) {
      const Layout got = take(v.get, v.release, ask.mb, ask.nb, ask.kb);
      ASSERT_NE(got.raw, nullptr);
      EXPECT_GE(got.requested, ask.bytes);
      EXPECT_LT(got.requested, ask.bytes + 8192);
      EXPECT_EQ(got.pa != nullptr, ask.a);
      EXPECT_EQ(got.pb != nullptr, ask.b);
      // The end is counted from the bytes of the table, not from the recorded request, so an area
      // that reached into the allocator's own header allowance would fail.
      const std::uintptr_t raw = addr(got.raw), end = raw + ask.bytes;
      if (got.pa) {
        EXPECT_EQ(addr(got.pa) % 4096, 0U);
      }
      if (got.pb) {
        EXPECT_EQ(addr(got.pb) % 4096, 0U);
        // The whole B capacity must fit, whatever nb was asked for: 5000 columns x 256 x 8 is
        // 10,240,000 bytes.
        EXPECT_LE(addr(got.pb) + v.b_capacity * 256 * 8, end);
      }
      if (got.pa && got.pb) {
        EXPECT_EQ(addr(got.work) - addr(got.pa), static_cast<std::uintptr_t>(v.work_minus_a));
        EXPECT_EQ(addr(got.pb) - addr(got.pa), static_cast<std::uintptr_t>(v.b_minus_a));
      }
      EXPECT_EQ(addr(got.work) % 16, 0U);
      // The first two variants need 16,384 bytes of work area behind the pointer and the third
      // needs 8,192. The condition tells them apart by their B capacity and their smallest block.
      EXPECT_LE(addr(got.work) + (v.b_capacity == 5000 || v.neither == 21'248 ? 16'384U : 8'192U), end);
    }
  }
}

TEST(Gemm23Buffers, NullBlockDerivesNoArea) {
  // On a new thread, so that no cached block answers.
  std::thread([] {
    // A non-null marker separates a pointer that was cleared from one that was left alone. When
    // the allocation fails, raw and work must be overwritten with null, while pa and pb must keep
    // what the caller had in them.
    double* const mark = reinterpret_cast<double*>(std::uintptr_t{16});
    test::HeapFailure refuse(0);
    for (dgemm_getbufs_fn* get :
         {&qel_blas_sse42_dgemm_getbufs, &qel_blas_ssse3_dgemm_getbufs, &qel_blas_sse41_dgemm_getbufs}) {
      void* raw = mark;
      double *pa = mark, *pb = mark, *work = mark;
      get(640, 1000, 256, raw, pa, pb, work);
      EXPECT_EQ(raw, nullptr);
      EXPECT_EQ(work, nullptr);
      EXPECT_EQ(pa, mark);
      EXPECT_EQ(pb, mark);
    }
  }).join();
}

// ---- Panel copies ---------------------------------------------------------------------------------

// Runs a copy into canary-filled scratch and compares every double with the layout written out
// from its definition: the values, the zero steps and nothing written elsewhere.
TEST(Gemm23Copies, APanelsOfEveryVariant) {
  struct Copy {
    dgemm_copya_fn* f;
    bool trans;
    int rows;
  } copies[] = {{&qel_blas_sse42_dgemm_copya_n, false, 2}, {&qel_blas_dgemm_copyat_sse42, true, 2},
                {&qel_blas_ssse3_dgemm_copya_n, false, 4}, {&qel_blas_ssse3_dgemm_copya_n_2, false, 4},
                {&qel_blas_dgemm_copyan_sse41, false, 4},  {&qel_blas_dgemm_copyat_ssse3, true, 4}};
  // A negative factor makes the padding steps count: they must be stored as +0.0, and a copy that
  // multiplied zeros by alpha would store -0.0, which the bitwise comparison rejects.
  const double alpha = -1.75;
  for (const Copy& cp : copies)
    for (Int m : {1, 2, 3, 5, 6, 7, 12, 13})
      for (Int k : {1, 3, 4, 5, 8, 11})
        for (int phase : {0, 8}) {
          const Dense a(m, k, static_cast<std::uint64_t>(100 * m + k));
          // Adding one or two, depending on the phase, runs each shape with both an odd and an
          // even leading dimension.
          const Int lda = (cp.trans ? k : m) + (phase ? 1 : 2);
          GuardedMatrix<double> stored(cp.trans ? k : m, cp.trans ? m : k, lda, phase);
          test::store_op(a, cp.trans, stored);
          const Int ld = cp.rows * up4(k) + 4;  // a stride wider than the groups
          // The extra group catches writes for leftover rows. With m = 7 and groups of 4, rows 4
          // to 6 are not packed, so the second group must still hold canaries.
          Scratch got(static_cast<std::size_t>(ld * (m / cp.rows + 1))), want(got.size());
          cp.f(m, k, stored.data(), lda, got.data(), ld, alpha);
          test::pack_a_ref(a, cp.rows, alpha, want.data(), ld);
          EXPECT_TRUE(got.same_bits(want))
              << "rows " << cp.rows << " trans " << cp.trans << " m " << m << " k " << k;
        }
}

TEST(Gemm23Copies, BPanelsOfEveryVariant) {
  struct Copy {
    dgemm_copyb_fn* f;
    bool trans;
    BLayout layout;
  } copies[] = {{&qel_blas_sse42_dgemm_copyb_n, false, BLayout::Sse42},
                {&qel_blas_sse42_dgemm_copyb_t, true, BLayout::Sse42},
                {&qel_blas_dgemm_copybn_sse41, false, BLayout::Sse41},
                {&qel_blas_dgemm_copybt_sse41, true, BLayout::Sse41},
                {&qel_blas_dgemm_copybn_ssse3_entry2, false, BLayout::Ssse3},
                {&qel_blas_dgemm_copybt_ssse3_entry2, true, BLayout::Ssse3},
                {&qel_blas_dgemm_copybn_ssse3_entry3, false, BLayout::Ssse3}};
  for (const Copy& cp : copies)
    for (Int n : {1, 2, 3, 4, 5, 7, 8, 11, 12, 13, 15, 16, 19})
      for (Int k : {1, 3, 4, 6, 9})
        for (int phase : {0, 8}) {
          const Dense b(k, n, static_cast<std::uint64_t>(1000 + 31 * n + k));
          const Int ldb = (cp.trans ? n : k) + (phase ? 3 : 0);
          GuardedMatrix<double> stored(cp.trans ? n : k, cp.trans ? k : n, ldb, phase);
          test::store_op(b, cp.trans, stored);
          // The stride leaves 6 canaries after each full group, which shows a copy that writes
          // past its group.
          const Int width = cp.layout == BLayout::Sse42 ? 8 : 4, ld = width * up4(k) + 6;
          // One stride is enough for the tail even when it has two parts. In the 8-wide layout n =
          // 15 leaves 7 columns, packed as a group of 4 followed directly by 3 widened to 4, so 8
          // values a step. The last stride stays untouched.
          Scratch got(static_cast<std::size_t>(ld * (n / width + 2))), want(got.size());
          cp.f(k, n, stored.data(), ldb, got.data(), ld);
          test::pack_b_ref(b, cp.layout, want.data(), ld);
          EXPECT_TRUE(got.same_bits(want)) << "layout " << static_cast<int>(cp.layout) << " trans "
                                           << cp.trans << " n " << n << " k " << k;
        }
}

TEST(Gemm23Copies, EmptyBlocksWriteNothing) {
  Scratch got(64), want(64);
  const double src[4] = {1, 2, 3, 4};
  // The first two calls have fewer rows than one group (1 of 2 and 3 of 4). The other three have
  // no depth or no columns.
  qel_blas_sse42_dgemm_copya_n(1, 4, src, 1, got.data(), 8, 1.0);
  qel_blas_dgemm_copyan_sse41(3, 4, src, 3, got.data(), 16, 1.0);
  qel_blas_dgemm_copyat_ssse3(4, 0, src, 1, got.data(), 16, 1.0);
  qel_blas_sse42_dgemm_copyb_n(0, 4, src, 1, got.data(), 32);
  qel_blas_dgemm_copybt_sse41(4, 0, src, 1, got.data(), 16);
  EXPECT_TRUE(got.same_bits(want));
}

// ---- Kernels --------------------------------------------------------------------------------------

/// C + (((0 + a0 b0) + a1 b1) + ...) over the kp padded steps, the model of every kernel here.
double kernel_model(double c, const Dense& a, Int i, const Dense& b, Int j, Int kp) {
  // The products are summed from zero and C is added once at the end. The order shows in the
  // rounding: with C = 1e16 and two products of 1, this gives 1e16 + 2, whereas adding them to C
  // one at a time leaves 1e16.
  double s = 0.0;
  for (Int l = 0; l < kp; ++l) s = s + (l < a.cols ? a(i, l) : 0.0) * (l < b.rows ? b(l, j) : 0.0);
  return c + s;
}

// One kernel and how to call it. A fused kernel takes B as stored, with its op and the true depth
// k; the others take a packed B panel and the padded depth. With aligned_c set, the kernel is run
// only on a C whose columns all start on 16 bytes.
struct KernelCase {
  const char* name;
  dgemm_kernel_fn* f;
  bool fused, aligned_c;
  int rows;
  BLayout layout;
};

// Runs one kernel on random operands and compares C, including one column beyond n, with the
// scalar model. Packed kernels must be given a k that is a multiple of 4.
void check_kernel(const KernelCase& kc, Int m, Int n, Int k, bool trans_b, int phase, Int ldc) {
  const Int kp = up4(k);
  const Dense a(m, k, static_cast<std::uint64_t>(7 * m + 13 * n + k)),
      b(k, n, static_cast<std::uint64_t>(5 * n + k));
  const Int ldpa = kc.rows * kp;
  Scratch pa(static_cast<std::size_t>(ldpa * (m / kc.rows) + 8));
  // The panel is packed with a factor of 1 because the kernels take no alpha; the A copy is where
  // it enters.
  test::pack_a_ref(a, kc.rows, 1.0, pa.data(), ldpa);
  const Int width = kc.layout == BLayout::Sse42 ? 8 : 4, ldpb = width * kp + 4;
  Scratch pb(static_cast<std::size_t>(ldpb * (n / width + 2))), work(2200);
  GuardedMatrix<double> stored(trans_b ? n : k, trans_b ? k : n, (trans_b ? n : k) + 1);
  if (kc.fused) {
    test::store_op(b, trans_b, stored);
  } else {
    test::pack_b_ref(b, kc.layout, pb.data(), ldpb);
    // What a widened tail carries beside the real columns never reaches C.
    if (kc.layout == BLayout::Sse41 && n % 4 == 1)
      for (Int l = 0; l < kp; ++l)
        pb[static_cast<std::size_t>((n / 4) * ldpb + 2 * l + 1)] = test::quiet_nan();
  }
  // The extra column at index n belongs to the matrix but not to the multiply, so any write to it
  // shows up as a changed value.
  GuardedMatrix<double> c(m, n + 1, ldc, phase);
  c.fill_random(static_cast<std::uint64_t>(m * n + 3));
  const std::vector<double> before = c.copy();
  if (kc.fused)
    kc.f(trans_b ? Op::Trans : Op::NoTrans, m, n, k, pa.data(), ldpa, stored.data(), stored.ld(), c.data(),
         ldc, work.data());
  else
    kc.f(Op::NoTrans, m, n, kp, pa.data(), ldpa, pb.data(), ldpb, c.data(), ldc, work.data());
  // Rows past the last whole group must keep their old values: with m = 5 and groups of 2, row 4
  // is left alone.
  const Int mused = m - m % kc.rows;
  for (Int j = 0; j <= n; ++j)
    for (Int i = 0; i < m; ++i) {
      const double old = before[static_cast<std::size_t>(i + j * ldc)];
      const double want = (i < mused && j < n) ? kernel_model(old, a, i, b, j, kp) : old;
      // A NaN compares unequal to everything, so the NaNs planted in the widened tail fail here if
      // they reach C.
      ASSERT_EQ(c(i, j), want) << kc.name << " m " << m << " n " << n << " k " << k << " at " << i << ","
                               << j;
    }
  ASSERT_TRUE(c.padding_intact()) << kc.name;
}

TEST(Gemm23Kernels, EqualTheAscendingScalarSumBitForBit) {
  const KernelCase cases[] = {
      {"sse42 aligned", &qel_blas_sse42_dgemm_kernel_aligned, false, true, 2, BLayout::Sse42},
      {"sse42", &qel_blas_sse42_dgemm_kernel, false, false, 2, BLayout::Sse42},
      {"sse42 copyb aligned", &qel_blas_sse42_dgemm_kernel_copyb_aligned, true, true, 2, BLayout::Sse42},
      {"sse42 copyb", &qel_blas_sse42_dgemm_kernel_copyb, true, false, 2, BLayout::Sse42},
      {"ssse3", &qel_blas_ssse3_dgemm_kernel, false, false, 4, BLayout::Ssse3},
      {"ssse3 copyb", &qel_blas_ssse3_dgemm_kernel_copyb, true, false, 4, BLayout::Ssse3},
      {"sse41 aligned", &qel_blas_sse41_dgemm_kernel_aligned, false, true, 4, BLayout::Sse41},
      {"sse41", &qel_blas_sse41_dgemm_kernel, false, false, 4, BLayout::Sse41},
      {"sse41 copyb aligned", &qel_blas_sse41_dgemm_kernel_copyb_aligned, true, true, 4, BLayout::Sse41},
      {"sse41 copyb", &qel_blas_sse41_dgemm_kernel_copyb, true, false, 4, BLayout::Sse41},
  };
  for (const KernelCase& kc : cases) {
    const Int ms[] = {1, 2, 3, 4, 5, 6, 8, 9, 12};
    for (Int m : ms) {
      if (kc.rows == 4 && m % 4 != 0) continue;  // type 2 kernels take whole row groups only
      // Seventeen columns cover every tail length after both 4-wide and 8-wide groups.
      for (Int n = 1; n <= 17; ++n)
        for (Int k : {1, 2, 3, 4, 5, 8, 9, 12, 13, 20, 64}) {
          if (!kc.fused && k % 4 != 0) continue;  // packed kernels run the padded depth
          for (bool tb : {false, true}) {
            if (!kc.fused && tb) continue;
            // Aligned members get an aligned C with even ldc; the others the other phase and an
            // odd ldc, and also the aligned one.
            if (kc.aligned_c) {
              // This ldc is even for any m (4 gives 6, 5 gives 8), so if the first column of
              // doubles is 16-byte aligned, the others are too.
              check_kernel(kc, m, n, k, tb, 0, m + 2 + m % 2);
            } else {
              check_kernel(kc, m, n, k, tb, 8, m + 1);
              check_kernel(kc, m, n, k, tb, 0, m + 2 + m % 2);
            }
          }
        }
    }
  }
}

// ---- Small multiplies -----------------------------------------------------------------------------

/// The two-lane order of a transposed-A dot product (see the small multiply).
double tn_model(Int k, const double* x, const double* y, const double* decider, int q) {
  // The sum order depends on the address of decider, which need not be y: a paired form uses the
  // first column of the pair for both. Short vectors, and addresses that are not a multiple of 8,
  // take the plain ascending sum.
  const auto addr = reinterpret_cast<std::uintptr_t>(decider);
  double s = 0.0;
  if (k < 9 || addr % 8 != 0) {
    for (Int l = 0; l < k; ++l) s = s + x[l] * y[l];
    return s;
  }
  // If the address is 8 bytes past a 16-byte boundary, one element is taken alone so that the
  // pairs after it start aligned.
  const Int p = addr % 16 == 8 ? 1 : 0;
  double lane[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
  if (p == 1) lane[0][0] = x[0] * y[0];
  // Pairs are taken in blocks of 8 elements. For k = 24 without the single element, 12 pairs cover
  // everything; with it, 8 pairs cover elements 1 to 16 and the loop at the end adds 17 to 23.
  const Int pairs = 4 * ((k - p) / 8);
  for (Int u = 0; u < pairs; ++u) {
    const Int l = p + 2 * u;
    // q is the number of two-lane accumulators, used in turn. With q = 2 there are four partial
    // sums.
    lane[u % q][0] = lane[u % q][0] + x[l] * y[l];
    lane[u % q][1] = lane[u % q][1] + x[l + 1] * y[l + 1];
  }
  // The accumulators are merged lane by lane first, then the lanes are added, then the rest.
  // Another order could round differently.
  if (q == 2) lane[0][0] = lane[0][0] + lane[1][0], lane[0][1] = lane[0][1] + lane[1][1];
  s = lane[0][0] + lane[0][1];
  for (Int l = p + 2 * pairs; l < k; ++l) s = s + x[l] * y[l];
  return s;
}

/// The small multiply as its forms define it, element by element.
void small_model(bool paired, bool ta, bool tb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                 const double* b, Int ldb, double beta, double* c, Int ldc) {
  if (m < 1 || n < 1) return;
  // A beta of 0 stores zero without using the old value, so a NaN in C disappears, and a beta of 1
  // leaves the bits alone. A NaN beta fails both comparisons and is multiplied in.
  auto beta_step = [&](double& x) { x = beta == 0.0 ? 0.0 : (beta == 1.0 ? x : x * beta); };
  if (k < 1) {
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) beta_step(c[i + j * ldc]);
    return;
  }
  auto opb = [&](Int l, Int j) { return tb ? b[j + l * ldb] : b[l + j * ldb]; };
  if (!ta) {
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) {
        double x = c[i + j * ldc];
        beta_step(x);
        // Alpha is applied to each element of B first, and each product is added straight to the
        // scaled C. The transposed forms below instead finish the dot product and multiply it by
        // alpha once.
        for (Int l = 0; l < k; ++l) x = x + a[i + l * lda] * (alpha * opb(l, j));
        c[i + j * ldc] = x;
      }
    return;
  }
  // ne counts the columns handled in pairs: 2 for n = 3 in a paired form, 0 in the others.
  const Int ne = paired ? n - n % 2 : 0, m4 = m - m % 4, k4 = k - k % 4;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      const double* ai = a + i * lda;
      double s = 0.0;
      if (!tb) {
        const double* bj = b + j * ldb;
        // Both columns of a pair go by the alignment of the first, so j = 3 looks at column 2. The
        // first uses one accumulator and the second uses two.
        if (j < ne)
          s = tn_model(k, ai, bj, b + (j - j % 2) * ldb, j % 2 == 0 ? 1 : 2);
        else
          s = tn_model(k, ai, bj, bj, (i < m4 && i % 4 != 3) ? 1 : 2);
      } else if (j < ne) {
        // Within each block of four the terms are added from last to first: k = 5 gives the order
        // 3, 2, 1, 0, 4.
        for (Int l0 = 0; l0 < k4; l0 += 4)
          for (Int l = l0 + 3; l >= l0; --l) s = s + ai[l] * opb(l, j);
        for (Int l = k4; l < k; ++l) s = s + ai[l] * opb(l, j);
      } else {
        for (Int l = 0; l < k; ++l) s = s + ai[l] * opb(l, j);
      }
      double& x = c[i + j * ldc];
      // With beta 0 the old value is not read; multiplying it by zero would keep a NaN alive.
      x = beta == 0.0 ? alpha * s : beta * x + alpha * s;
    }
}

// Unlike ==, this accepts a NaN with the same bits as the expected one and tells -0.0 from +0.0.
bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

TEST(Gemm23Small, FormsFollowTheirOrderOfSumsBitForBit) {
  struct Variant {
    dgemm_small_fn* f;
    bool paired;
  } variants[] = {{&qel_blas_sse42_dgemm_small, true},
                  {&qel_blas_sse3_dgemm_small, false},
                  {&qel_blas_ssse3_dgemm_small, false},
                  {&qel_blas_ssse3_dgemm_small_entry2, false},
                  {&qel_blas_ssse3_dgemm_small_entry3, false}};
  const double nan = test::quiet_nan();
  for (const Variant& v : variants)
    for (bool ta : {false, true})
      for (bool tb : {false, true})
        for (Int m : {1, 2, 4, 5, 7, 9})
          for (Int n : {1, 2, 3, 6})
            for (Int k : {0, 1, 5, 8, 9, 16, 17, 33})
              for (int phase : {0, 8})
                for (double beta : {0.0, 1.0, -0.5, nan}) {
                  const double alpha = beta == 1.0 ? -1.25 : 0.75;
                  const Int lda = (ta ? k : m) + 1, ldb = (tb ? n : k) + (phase ? 1 : 2), ldc = m + 3;
                  // C gets the opposite phase to A and B, so the operands are never all aligned
                  // the same way.
                  GuardedMatrix<double> A(ta ? k : m, ta ? m : k, lda, phase),
                      B(tb ? n : k, tb ? k : n, ldb, phase), C(m, n, ldc, 8 - phase);
                  A.fill_random(static_cast<std::uint64_t>(m + 10 * n + 100 * k));
                  B.fill_random(static_cast<std::uint64_t>(m + 10 * n + 100 * k + 1));
                  C.fill_random(static_cast<std::uint64_t>(m + 10 * n + 100 * k + 2));
                  // Planted before the expected values are copied, this NaN must be gone from the
                  // result, which shows that beta 0 does not read C.
                  if (beta == 0.0) C(0, 0) = nan;
                  std::vector<double> want = C.copy();
                  // The model must be given the very A and B of the tested call, not copies,
                  // because the order of its sums depends on the address of B.
                  small_model(v.paired, ta, tb, m, n, k, alpha, A.data(), lda, B.data(), ldb, beta,
                              want.data(), ldc);
                  v.f(ta ? Op::Trans : Op::NoTrans, tb ? Op::ConjTrans : Op::NoTrans, m, n, k, alpha,
                      A.data(), lda, B.data(), ldb, beta, C.data(), ldc);
                  for (Int j = 0; j < n; ++j)
                    for (Int i = 0; i < m; ++i)
                      ASSERT_TRUE(same_bits(C(i, j), want[static_cast<std::size_t>(i + j * ldc)]))
                          << "paired " << v.paired << " ta " << ta << " tb " << tb << " m " << m << " n " << n
                          << " k " << k << " phase " << phase << " beta " << beta << " at " << i << "," << j;
                  ASSERT_TRUE(C.padding_intact());
                }
}

TEST(Gemm23Small, TransposedAOrderDependsOnTheAlignmentOfB) {
  // The same values with B 16-byte aligned and 8 bytes off: the two-lane sums may differ in the
  // last bits for k >= 9, and must not for k < 9. Values chosen so that the order shows.
  for (Int k : {8, 24}) {
    GuardedMatrix<double> A(k, 1, k, 0), B0(k, 1, k, 0), B8(k, 1, k, 8);
    for (Int l = 0; l < k; ++l) {
      A(l, 0) = 1.0;
      // Each 1 is lost when added to 1e16 or -1e16 but survives on a partial sum of zero, so the
      // order decides the result. For k = 24 the aligned B gives 1 and the shifted one gives 0,
      // while the exact sum is 8.
      B0(l, 0) = B8(l, 0) = (l % 3 == 0) ? 1e16 : (l % 3 == 1 ? 1.0 : -1e16);
    }
    double c0 = 0, c8 = 0;
    qel_blas_ssse3_dgemm_small(Op::Trans, Op::NoTrans, 1, 1, k, 1.0, A.data(), k, B0.data(), k, 0.0, &c0, 1);
    qel_blas_ssse3_dgemm_small(Op::Trans, Op::NoTrans, 1, 1, k, 1.0, A.data(), k, B8.data(), k, 0.0, &c8, 1);
    double m0 = tn_model(k, A.data(), B0.data(), B0.data(), 2),
           m8 = tn_model(k, A.data(), B8.data(), B8.data(), 2);
    EXPECT_TRUE(same_bits(c0, m0));
    EXPECT_TRUE(same_bits(c8, m8));
    if (k < 9) {
      EXPECT_TRUE(same_bits(c0, c8));
    } else {
      EXPECT_FALSE(same_bits(c0, c8)) << "the peel should change the order here";
    }
  }
}

TEST(Gemm23Small, EmptyAndDepthlessCalls) {
  // m or n below 1 touch nothing, even with beta 0; k below 1 is the beta step alone in every form.
  for (dgemm_small_fn* f : {&qel_blas_sse42_dgemm_small, &qel_blas_ssse3_dgemm_small})
    for (Op ta : {Op::NoTrans, Op::Trans})
      for (Op tb : {Op::NoTrans, Op::Trans}) {
        GuardedMatrix<double> c(3, 2, 3);
        // The null operands show that A and B are not read, and the canaries that C is not
        // written.
        f(ta, tb, 0, 2, 4, 1.0, nullptr, 1, nullptr, 1, 0.0, c.data(), 3);
        f(ta, tb, 3, 0, 4, 1.0, nullptr, 1, nullptr, 1, 0.0, c.data(), 3);
        for (Int j = 0; j < 2; ++j)
          for (Int i = 0; i < 3; ++i) ASSERT_TRUE(test::is_canary(c(i, j)));
        c.fill_random(4);
        const double c00 = c(0, 0);
        c(1, 1) = test::quiet_nan();
        // An infinite alpha would turn an empty sum into NaN (infinity times 0), so finite results
        // prove that alpha plays no part when k is 0.
        f(ta, tb, 3, 2, 0, -std::numeric_limits<double>::infinity(), nullptr, 1, nullptr, 1, 2.0, c.data(),
          3);
        EXPECT_EQ(c(0, 0), 2.0 * c00);
        EXPECT_TRUE(std::isnan(c(1, 1)));
        // The result must be +0.0 bit for bit; a form that went on to store alpha times an empty
        // sum would leave -0.0.
        f(ta, tb, 3, 2, 0, -2.0, nullptr, 1, nullptr, 1, 0.0, c.data(), 3);
        for (Int j = 0; j < 2; ++j)
          for (Int i = 0; i < 3; ++i) EXPECT_TRUE(same_bits(c(i, j), 0.0));
      }
}

// ---- C scaling ------------------------------------------------------------------------------------

TEST(Gemm23ScaleC, ZerosWithoutReadingAndMultipliesOtherwise) {
  for (dgemm_scalec_fn* f : {&qel_blas_dgemm_scalec_sse42, &qel_blas_dgemm_scalec_ssse3})
    for (Int m : {1, 2, 8, 9, 10, 17})
      for (int phase : {0, 8})
        for (Int ldc : {m, m + 1}) {
          GuardedMatrix<double> c(m, 6, ldc, phase);
          c.fill_random(static_cast<std::uint64_t>(m));
          // The NaN sits in the last row of the last column, where the scaling loop's remainder
          // handling ends. It must survive the multiplication and then be cleared by the zero
          // factor.
          c(m - 1, 5) = test::quiet_nan();
          const std::vector<double> before = c.copy();
          f(m, 6, -3.0, c.data(), ldc);
          for (Int j = 0; j < 6; ++j)
            for (Int i = 0; i < m; ++i)
              if (i != m - 1 || j != 5) {
                ASSERT_EQ(c(i, j), -3.0 * before[static_cast<std::size_t>(i + j * ldc)]);
              }
          EXPECT_TRUE(std::isnan(c(m - 1, 5)));
          f(m, 6, 0.0, c.data(), ldc);
          for (Int j = 0; j < 6; ++j)
            for (Int i = 0; i < m; ++i) ASSERT_TRUE(same_bits(c(i, j), 0.0));
          // A NaN factor must not be taken for zero, although on x86 an unordered compare sets the
          // zero flag just as an equal one does. The elements are all zero by now, so a wrong turn
          // would leave zeros.
          f(m, 6, test::quiet_nan(), c.data(), ldc);
          for (Int j = 0; j < 6; ++j)
            for (Int i = 0; i < m; ++i) ASSERT_TRUE(std::isnan(c(i, j)));
          EXPECT_TRUE(c.padding_intact());
        }
}

}  // namespace
}  // namespace qel
