// The single-thread complex Hermitian and symmetric routines of the profile's CPU type, through
// their dispatchers: oracle checks over sides, triangles, forms and the block and chunk edges,
// the scalars' special values, the work block's loss, and bit models of what no tolerance shows.
#include <gtest/gtest.h>

#include <vector>

#include "blas/dispatch/zsym.h"
#include "blas/kernels/common/zsym/cut23.h"
#include "blas/zsym/zsym_check.h"
#include "support/heap.h"
#include "support/profiles.h"

namespace qel::test {
namespace {

constexpr zcomplex one{1.0, 0.0}, zero{0.0, 0.0};
const double nan_ = quiet_nan();

UpdateFn single(Kind k) {
  return update_of<qel_blas_xzherk, qel_blas_xzsyrk, qel_blas_xzher2k, qel_blas_xzsyr2k>(k);
}

/// The scalars every routine is run with: ordinary, zero alpha, zero and one beta, NaN parts.
struct Scalars {
  zcomplex alpha, beta;
};
const Scalars kScalars[] = {
    {{0.75, -0.5}, {0.5, 0.25}}, {{-1.25, 0.0}, zero}, {{0.5, 0.0}, one},
    {zero, {2.0, 0.0}},          {zero, one},          {{nan_, 0.0}, {0.5, 0.0}},
    {{1.0, 0.0}, {nan_, 0.0}},
};

TEST(SingleThreadUpdates, MatchTheOracle) {
  std::uint64_t seed = 10;
  for (Kind kind : {Kind::herk, Kind::syrk, Kind::her2k, Kind::syr2k})
    for (Uplo u : {Uplo::Upper, Uplo::Lower})
      for (Op t : {Op::NoTrans, transposed(kind)}) {
        // Orders that meet the block edges of every CPU type (8, 32, 64, 96 and 128 wide, the
        // five-way cut from 20), k across the chunks of 32 and 48.
        for (Int n : {1, 9, 20, 33, 65, 97, 129})
          for (Int k : {1, 49}) {
            const Scalars& s = kScalars[seed % 3];
            check_update(single(kind),
                         {kind, u, t, n, k, s.alpha, s.beta, s.beta == zero, int(seed % 2) * 8, seed});
            ++seed;
          }
        for (const Scalars& s : kScalars)
          check_update(single(kind), {kind, u, t, 23, 5, s.alpha, s.beta, false, 0, seed++});
        check_update(single(kind), {kind, u, t, 40, 0, {1.0, 0.0}, {2.0, 0.0}, false, 8, seed++});  // k = 0
        check_update(single(kind), {kind, u, t, 0, 3, {1.0, 0.0}, {2.0, 0.0}, false, 0, seed++});   // n = 0
      }
}

// n = 500: five blocks of 100, each split into 96 and 4, the multiply and the blocked update
// meeting at every level.
TEST(SingleThreadUpdates, OrderFiveHundred) {
  for (Kind kind : {Kind::herk, Kind::syrk})
    for (Uplo u : {Uplo::Upper, Uplo::Lower})
      check_update(single(kind), {kind,
                                  u,
                                  kind == Kind::herk ? Op::NoTrans : Op::Trans,
                                  500,
                                  3,
                                  {0.5, 0.0},
                                  {-0.5, 0.0},
                                  false,
                                  0,
                                  77});
}

// On CPU types 2 and 3 the blocked updates are routines of their own (empty on 0 and 1).
TEST(SingleThreadUpdates, BlockedUpdatesOfTypesTwoAndThree) {
  if (current_cpu_type() < 2) GTEST_SKIP() << "no blocked update on this CPU type";
  const UpdateFn herk = [](Uplo u, Op t, Int n, Int k, zcomplex al, const zcomplex* a, Int lda,
                           const zcomplex*, Int, zcomplex be, zcomplex* c,
                           Int ldc) { qel_blas_xzherk_blk(u, t, n, k, al.re, a, lda, be.re, c, ldc); };
  const UpdateFn syrk = [](Uplo u, Op t, Int n, Int k, zcomplex al, const zcomplex* a, Int lda,
                           const zcomplex*, Int, zcomplex be, zcomplex* c,
                           Int ldc) { qel_blas_xzsyrk_blk(u, t, n, k, al, a, lda, be, c, ldc); };
  std::uint64_t seed = 500;
  for (Uplo u : {Uplo::Upper, Uplo::Lower})
    for (Int n : {4, 9, 33, 129}) {
      check_update(herk, {Kind::herk, u, Op::NoTrans, n, 49, {0.5, 0.0}, {2.0, 0.0}, false, 0, seed++});
      check_update(herk, {Kind::herk, u, Op::ConjTrans, n, 7, {0.5, 0.0}, one, false, 8, seed++});
      check_update(syrk, {Kind::syrk, u, Op::NoTrans, n, 7, {0.5, 1.0}, zero, true, 0, seed++});
      check_update(syrk, {Kind::syrk, u, Op::Trans, n, 7, {0.5, 1.0}, {0.0, 1.0}, false, 8, seed++});
    }
}

// The five-way drivers and the splitters of their diagonal blocks of types 2 and 3, by name:
// each updates its own triangle on orders below and above its cut.
TEST(SingleThreadUpdates, NamedCutsOfTypesTwoAndThree) {
  struct Named {
    zherk_fn* herk;
    zsyrk_fn* syrk;
    Uplo uplo;
  };
  const Named named[] = {
      {qel_blas_ssse3_zherk_lower, qel_blas_ssse3_zsyrk_lower, Uplo::Lower},
      {qel_blas_ssse3_zherk_upper, qel_blas_ssse3_zsyrk_upper, Uplo::Upper},
      {qel_blas_ssse3_zherk_split_lower, qel_blas_ssse3_zsyrk_split_lower, Uplo::Lower},
      {qel_blas_ssse3_zherk_split_upper, qel_blas_ssse3_zsyrk_split_upper, Uplo::Upper},
      {qel_blas_sse42_zherk_lower, qel_blas_sse42_zsyrk_lower, Uplo::Lower},
      {qel_blas_sse42_zherk_upper, qel_blas_sse42_zsyrk_upper, Uplo::Upper},
      {qel_blas_sse42_zherk_split_lower, qel_blas_sse42_zsyrk_split_lower, Uplo::Lower},
      {qel_blas_sse42_zherk_split_upper, qel_blas_sse42_zsyrk_split_upper, Uplo::Upper},
  };
  std::uint64_t seed = 700;
  for (const Named& d : named) {
    const UpdateFn herk = [&](Uplo u, Op t, Int n, Int k, zcomplex al, const zcomplex* a, Int lda,
                              const zcomplex*, Int, zcomplex be, zcomplex* c,
                              Int ldc) { d.herk(u, t, n, k, al.re, a, lda, be.re, c, ldc); };
    const UpdateFn syrk = [&](Uplo u, Op t, Int n, Int k, zcomplex al, const zcomplex* a, Int lda,
                              const zcomplex*, Int, zcomplex be, zcomplex* c,
                              Int ldc) { d.syrk(u, t, n, k, al, a, lda, be, c, ldc); };
    for (Int n : {9, 20, 101}) {
      check_update(herk, {Kind::herk, d.uplo, Op::NoTrans, n, 7, {0.5, 0.0}, {2.0, 0.0}, false, 0, seed++});
      check_update(herk, {Kind::herk, d.uplo, Op::ConjTrans, n, 7, {0.5, 0.0}, one, false, 8, seed++});
      check_update(syrk, {Kind::syrk, d.uplo, Op::NoTrans, n, 7, {0.5, 1.0}, zero, true, 0, seed++});
      check_update(syrk, {Kind::syrk, d.uplo, Op::Trans, n, 7, {0.5, 1.0}, {0.0, 1.0}, false, 8, seed++});
    }
  }
}

// A Hermitian diagonal block of one chunk size plus one: every element gets two additions, the
// first chunk's alpha*s1 and then the last term's alpha*s2, and the diagonal's imaginary part is
// stored as +0.0. The model forms each term as the routine documents; the bits must agree.
TEST(SingleThreadUpdates, HermitianDiagonalBlockTakesKInChunks) {
  const int type = current_cpu_type();
  const Int bw = type >= 2 ? 8 : 32, kc = type >= 2 ? 48 : 32, k = kc + 1;
  const auto herk = type >= 2 ? qel_blas_xzherk_blk.variant(static_cast<qel_cpu_type>(type))
                              : qel_blas_xzherk.variant(static_cast<qel_cpu_type>(type));
  for (Uplo u : {Uplo::Upper, Uplo::Lower})
    for (Op t : {Op::NoTrans, Op::ConjTrans}) {
      const bool nt = t == Op::NoTrans;
      GuardedMatrix<zcomplex> a(nt ? bw : k, nt ? k : bw, nt ? bw : k), c(bw, bw, bw);
      a.fill_random(3);
      c.fill_random(4);
      std::vector<zcomplex> model = c.copy();
      const double alpha = 0.75;
      const auto at = [&](Int i, Int l) { return nt ? a(i, l) : a(l, i); };
      for (Int j = 0; j < bw; ++j)
        for (Int i = 0; i < bw; ++i) {
          if (u == Uplo::Upper ? i > j : i < j) continue;
          zcomplex& m = model[i + j * bw];
          for (Int l0 = 0; l0 < k; l0 += kc) {
            double sr = 0, si = 0;
            for (Int l = l0; l < std::min(k, l0 + kc); ++l) {
              // NoTrans: x = A(i,l), y = A(j,l), s += x*conj(y); otherwise s += y*conj(x) with
              // x = A(l,i), y = A(l,j): the lanes hold the first factor.
              const zcomplex x = nt ? at(i, l) : at(j, l), y = nt ? at(j, l) : at(i, l);
              sr = (sr + x.re * y.re) + x.im * y.im;
              si = (si + x.im * y.re) + -(x.re * y.im);
            }
            m = i == j ? zcomplex{m.re + alpha * sr, 0.0} : zcomplex{m.re + alpha * sr, m.im + alpha * si};
          }
        }
      herk(u, t, bw, k, alpha, a.data(), a.ld(), 1.0, c.data(), c.ld());
      for (Int j = 0; j < bw; ++j)
        for (Int i = 0; i < bw; ++i)
          if (u == Uplo::Upper ? i <= j : i >= j) {
            ASSERT_TRUE(same_bits(c(i, j), model[i + j * bw])) << i << " " << j << (nt ? " N" : " C");
          }
    }
}

// The rank-2k update's Hermitian beta pass: an off-diagonal (inf, 1) times beta = 2 is a full
// complex product with (2, 0) on CPU types 1 to 3, (inf, NaN), and part by part on type 0.
TEST(SingleThreadUpdates, HermitianRankTwoBetaPassByCpuType) {
  zcomplex c[4] = {{1.0, 3.0}, {9.0, 9.0}, {INFINITY, 1.0}, {2.0, 5.0}};
  const zcomplex a[2] = {{1.0, 0.0}, {1.0, 0.0}};
  qel_blas_xzher2k(Uplo::Upper, Op::NoTrans, 2, 1, zero, a, 2, a, 2, 2.0, c, 2);
  EXPECT_EQ(c[2].re, INFINITY);
  if (current_cpu_type() == 0) {
    EXPECT_EQ(c[2].im, 2.0);
  } else {
    EXPECT_TRUE(std::isnan(c[2].im));
  }
  EXPECT_TRUE(same_bits(c[0], zcomplex{2.0, 0.0}));  // the diagonal: (beta*re, 0)
  EXPECT_TRUE(same_bits(c[1], zcomplex{9.0, 9.0}));  // the other triangle
}

// The symmetric update of the transposed form multiplies by beta = (1, 0) as well: an infinite
// element then gains a NaN; the no-transpose form skips the pass.
TEST(SingleThreadUpdates, SymmetricBetaOneByForm) {
  for (Op t : {Op::NoTrans, Op::Trans}) {
    zcomplex c[1] = {{INFINITY, 0.0}};
    const zcomplex a[1] = {{1.0, 0.0}};
    qel_blas_xzsyrk(Uplo::Lower, t, 1, 1, {1.0, 0.0}, a, 1, one, c, 1);
    EXPECT_EQ(std::isnan(c[0].im), t == Op::Trans);
  }
}

MultiplyFn multiply(bool herm) {
  return [herm](Side s, Uplo u, Int m, Int n, zcomplex al, const zcomplex* a, Int lda, const zcomplex* b,
                Int ldb, zcomplex be, zcomplex* c, Int ldc) {
    (herm ? qel_blas_xzhemm : qel_blas_xzsymm)(s, u, m, n, al, a, lda, b, ldb, be, c, ldc);
  };
}

TEST(SingleThreadMultiplies, MatchTheOracle) {
  std::uint64_t seed = 900;
  for (bool herm : {true, false})
    for (Side s : {Side::Left, Side::Right})
      for (Uplo u : {Uplo::Upper, Uplo::Lower}) {
        // Orders that meet the blocks of 128, 192 and 256 and type 0's halving above 512.
        for (Int order : {1, 129, 257, 400, 513}) {
          const Int m = s == Side::Left ? order : 3, n = s == Side::Left ? 2 : order;
          const Scalars& sc = kScalars[seed % 3];
          check_multiply(multiply(herm),
                         {herm, s, u, m, n, sc.alpha, sc.beta, sc.beta == zero, int(seed % 2) * 8, seed});
          ++seed;
        }
        for (const Scalars& sc : kScalars)
          check_multiply(multiply(herm), {herm, s, u, 7, 6, sc.alpha, sc.beta, false, 0, seed++});
      }
}

// The other dimension in chunks: 1000 columns (type 0, side L, lower) and 5000 (types 1 to 3,
// either side), one past each edge.
TEST(SingleThreadMultiplies, ChunkEdges) {
  std::uint64_t seed = 1200;
  for (Uplo u : {Uplo::Upper, Uplo::Lower}) {
    check_multiply(multiply(false),
                   {false, Side::Left, u, 3, 1001, {0.5, 0.5}, {0.5, 0.0}, false, 0, seed++});
    check_multiply(multiply(false), {false, Side::Left, u, 2, 5001, {0.5, 0.5}, zero, true, 8, seed++});
    check_multiply(multiply(false),
                   {false, Side::Right, u, 5001, 2, {0.5, 0.5}, {0.0, 1.0}, false, 0, seed++});
  }
}

// Without its work block the symmetric multiply runs the same loop on a square of its own and
// gives the same answer; it still asked the heap.
TEST(SingleThreadMultiplies, SymmetricWithoutItsWorkBlock) {
  std::uint64_t seed = 1300;
  for (Side s : {Side::Left, Side::Right})
    for (Uplo u : {Uplo::Upper, Uplo::Lower}) {
      HeapFailure refuse(0);
      check_multiply(multiply(false), {false,
                                       s,
                                       u,
                                       s == Side::Left ? 300 : 5,
                                       s == Side::Left ? 4 : 600,
                                       {0.5, -1.0},
                                       {0.5, 0.0},
                                       false,
                                       0,
                                       seed++});
      EXPECT_GE(refuse.requests(), 1);
    }
}

// With alpha = 0 the symmetric multiply stops after the beta pass: a NaN in A or B does not reach C.
TEST(SingleThreadMultiplies, ZeroAlphaReadsNeitherAnorB) {
  for (bool herm : {true, false}) {
    std::vector<zcomplex> a(9, zcomplex{nan_, nan_}), b(9, zcomplex{nan_, nan_});
    std::vector<zcomplex> c(9, zcomplex{1.0, 2.0});
    multiply(herm)(Side::Left, Uplo::Upper, 3, 3, zero, a.data(), 3, b.data(), 3, {2.0, 0.0}, c.data(), 3);
    for (const zcomplex& x : c) EXPECT_TRUE(same_bits(x, zcomplex{2.0, 4.0})) << herm;
  }
}

// The cut of CPU types 2 and 3, recorded: calls in order, each a blocked update (order) or a
// multiply (rows x cols at row, col).
struct Call {
  bool blocked;
  Int row, col, rows, cols;
  bool operator==(const Call&) const = default;
};
std::vector<Call> calls;
const zcomplex* a_base;
zcomplex* c_base;
constexpr Int kLd = 600;

struct Recorder {
  using Real = double;
  static constexpr bool herm = true;
  static void gemm(Op, Op, Int m, Int n, Int, zcomplex, const zcomplex*, Int, const zcomplex*, Int, zcomplex,
                   zcomplex* c, Int) {
    const Int off = c - c_base;
    calls.push_back({false, off % kLd, off / kLd, m, n});
  }
  static void blk(Uplo, Op, Int n, Int, double, const zcomplex*, Int, double, zcomplex* c, Int) {
    const Int off = c - c_base;
    calls.push_back({true, off % kLd, off / kLd, n, n});
  }
};

TEST(RankKCut, FiveWaysThenBlocksOf96) {
  std::vector<zcomplex> a(kLd * 4), c(kLd * kLd);
  a_base = a.data();
  c_base = c.data();
  calls.clear();
  zsym::Cut<Recorder>::front(Uplo::Lower, Op::NoTrans, 500, 4, 1.0, a.data(), kLd, 1.0, c.data(), kLd);
  // Five blocks of 100; each: blocked 96, the 4 x 96 panel beside the second block, blocked 4.
  std::vector<Call> want;
  for (Int i = 0; i < 5; ++i) {
    const Int s = 100 * i;
    if (i > 0) want.push_back({false, s, 0, 100, s});
    want.push_back({true, s, s, 96, 96});
    want.push_back({false, s + 96, s, 4, 96});
    want.push_back({true, s + 96, s + 96, 4, 4});
  }
  EXPECT_EQ(calls, want);
  calls.clear();
  // Upper, n = 39: blocks of 4, 4, 4, 4 and 23, panels above them; nothing reaches 96.
  zsym::Cut<Recorder>::front(Uplo::Upper, Op::NoTrans, 39, 4, 1.0, a.data(), kLd, 1.0, c.data(), kLd);
  want.clear();
  for (Int i = 0; i < 5; ++i) {
    const Int s = 4 * i;
    if (i > 0) want.push_back({false, 0, s, s, i < 4 ? 4 : 23});
    want.push_back({true, s, s, i < 4 ? 4 : 23, i < 4 ? 4 : 23});
  }
  EXPECT_EQ(calls, want);
  calls.clear();
  // k = 0: the blocked update alone; k < 0: nothing.
  zsym::Cut<Recorder>::front(Uplo::Upper, Op::NoTrans, 300, 0, 1.0, a.data(), kLd, 2.0, c.data(), kLd);
  zsym::Cut<Recorder>::front(Uplo::Upper, Op::NoTrans, 300, -1, 1.0, a.data(), kLd, 2.0, c.data(), kLd);
  EXPECT_EQ(calls, (std::vector<Call>{{true, 0, 0, 300, 300}}));
}

/// A named rank-k internal of CPU types 2 and 3 behind the update signature.
template <auto& F>
UpdateFn herk_named() {
  return [](Uplo u, Op t, Int n, Int k, zcomplex al, const zcomplex* a, Int lda, const zcomplex*, Int,
            zcomplex be, zcomplex* c, Int ldc) { F(u, t, n, k, al.re, a, lda, be.re, c, ldc); };
}
template <auto& F>
UpdateFn syrk_named() {
  return [](Uplo u, Op t, Int n, Int k, zcomplex al, const zcomplex* a, Int lda, const zcomplex*, Int,
            zcomplex be, zcomplex* c, Int ldc) { F(u, t, n, k, al, a, lda, be, c, ldc); };
}

// The per-uplo drivers and split routines that only the fronts of CPU types 2 and 3 reach, called
// directly on their own triangle: orders that cut five ways and then by 96 (500), or by 96 (200).
TEST(RankKCut, NamedDriversAndSplitsOfTypesTwoAndThree) {
  struct Named {
    UpdateFn f;
    Kind kind;
    Uplo uplo;
    Int n;
  };
  const Named named[] = {
      {herk_named<qel_blas_sse42_zherk_lower>(), Kind::herk, Uplo::Lower, 500},
      {herk_named<qel_blas_sse42_zherk_upper>(), Kind::herk, Uplo::Upper, 500},
      {herk_named<qel_blas_sse42_zherk_split_lower>(), Kind::herk, Uplo::Lower, 200},
      {herk_named<qel_blas_sse42_zherk_split_upper>(), Kind::herk, Uplo::Upper, 200},
      {herk_named<qel_blas_ssse3_zherk_lower>(), Kind::herk, Uplo::Lower, 500},
      {herk_named<qel_blas_ssse3_zherk_upper>(), Kind::herk, Uplo::Upper, 500},
      {herk_named<qel_blas_ssse3_zherk_split_lower>(), Kind::herk, Uplo::Lower, 200},
      {herk_named<qel_blas_ssse3_zherk_split_upper>(), Kind::herk, Uplo::Upper, 200},
      {syrk_named<qel_blas_sse42_zsyrk_lower>(), Kind::syrk, Uplo::Lower, 500},
      {syrk_named<qel_blas_sse42_zsyrk_upper>(), Kind::syrk, Uplo::Upper, 500},
      {syrk_named<qel_blas_sse42_zsyrk_split_lower>(), Kind::syrk, Uplo::Lower, 200},
      {syrk_named<qel_blas_sse42_zsyrk_split_upper>(), Kind::syrk, Uplo::Upper, 200},
      {syrk_named<qel_blas_ssse3_zsyrk_lower>(), Kind::syrk, Uplo::Lower, 500},
      {syrk_named<qel_blas_ssse3_zsyrk_upper>(), Kind::syrk, Uplo::Upper, 500},
      {syrk_named<qel_blas_ssse3_zsyrk_split_lower>(), Kind::syrk, Uplo::Lower, 200},
      {syrk_named<qel_blas_ssse3_zsyrk_split_upper>(), Kind::syrk, Uplo::Upper, 200},
  };
  std::uint64_t seed = 700;
  for (const Named& r : named)
    for (Op t : {Op::NoTrans, transposed(r.kind)})
      check_update(r.f,
                   {r.kind, r.uplo, t, r.n, 3, {0.5, 0.0}, {-0.5, 0.0}, false, int(seed % 2) * 8, seed++});
}

}  // namespace
}  // namespace qel::test
