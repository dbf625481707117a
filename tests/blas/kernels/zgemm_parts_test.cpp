// The pieces beneath the complex multiply drivers, called by name: block sizes, work blocks, the
// panel layouts of each CPU type, the inner kernels against exact scalar models of their order of
// sums, and the scaling of C.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/zgemm/blocking.h"
#include "support/guarded.h"
#include "support/heap.h"

namespace qel {
namespace {

constexpr Op N = Op::NoTrans, T = Op::Trans, C = Op::ConjTrans;
constexpr zcomplex zero{0.0, 0.0}, one{1.0, 0.0};

// Compares the stored bytes, so +0.0 and -0.0 count as different and a NaN equals a NaN of the
// same pattern. With == both answers would be the other way round, and the sign and NaN checks
// below would lose their meaning.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(zcomplex a, zcomplex b) { return same_bits(a.re, b.re) && same_bits(a.im, b.im); }

// A seed fixes the whole sequence: the braces evaluate the two draws from left to right, so the
// real part comes first. Expected values can therefore be rebuilt from the same operand vectors
// without storing results.
std::vector<zcomplex> random_values(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<zcomplex> v(count);
  for (auto& x : v) x = {u(gen), u(gen)};
  return v;
}

/// A 16-byte aligned panel filled with canaries, so that unwritten places can be seen.
struct Panel {
  // The one spare element pays for the shift in data(), so n aligned elements remain. Both parts
  // of an element hold the canary, so an untouched place still reads as one when the aligned view
  // starts 8 bytes into raw.
  explicit Panel(std::size_t n) : raw(n + 1) {
    for (auto& x : raw) x = {test::canary(), test::canary()};
  }
  // Rounds the start of raw up to the next multiple of 16: an address that ends in 8 moves on by 8
  // bytes, an aligned one stays. The result is the same on each call as long as raw is not resized
  // or moved.
  zcomplex* data() {
    auto p = reinterpret_cast<std::uintptr_t>(raw.data());
    return reinterpret_cast<zcomplex*>((p + 15) & ~std::uintptr_t{15});
  }
  std::vector<zcomplex> raw;
};

TEST(ZgemmBlockSizes, KBlocks) {
  // Presets mb and nb to nonzero values, which the block size functions leave alone, and passes a
  // depth of 0, which asks them to choose. Only the choice of depth is thus under test.
  const auto kb = [](zgemm_blksz_fn* f, Int k) {
    Int mb = 1, nb = 1, out = 0;
    f(100, 100, k, mb, nb, out);
    return out;
  };
  // Depths up to 128 give 128. From 129 to 255 the depth is rounded up to 4, so 129 gives 132 and
  // 255 gives 256. At 256 it falls back to 128, and past 1024 it becomes 256.
  for (auto* f : {&qel_blas_zgemm_blksz_sse42, &qel_blas_zgemm_blksz_sse41})
    for (auto [k, want] : {std::pair<Int, Int>{1, 128},
                           {128, 128},
                           {129, 132},
                           {252, 252},
                           {255, 256},
                           {256, 128},
                           {1024, 128},
                           {1025, 256},
                           {0, 128}})
      EXPECT_EQ(kb(f, k), want) << k;
  // Exact division goes before halving: 384 = 3 * 128 gives 128 and not 192. Otherwise k is halved
  // and brought down to even: 302 / 2 = 151 gives 150, and 447 / 2 = 223.5 gives 222. 1000 is
  // divisible by neither 224 nor 128 and gets 224, as do the short depths 100 and 0.
  for (auto [k, want] : {std::pair<Int, Int>{448, 224},
                         {384, 128},
                         {256, 128},
                         {300, 150},
                         {302, 150},
                         {447, 222},
                         {225, 112},
                         {1000, 224},
                         {100, 224},
                         {0, 224}})
    EXPECT_EQ(kb(&qel_blas_zgemm_blksz_ssse3, k), want) << k;
}

TEST(ZgemmBlockSizes, RowAndColumnBlocks) {
  // Rows and columns start at 0 and are chosen by the function. kb_in is 0 as well unless the
  // caller wants to see how a preset depth changes the row block.
  const auto sizes = [](zgemm_blksz_fn* f, Int m, Int n, Int k, Int kb_in = 0) {
    Int mb = 0, nb = 0, kb = kb_in;
    f(m, n, k, mb, nb, kb);
    return std::pair<Int, Int>{mb, nb};
  };
  // The column block follows n within limits of its own for each type. Here one column still gives
  // 4, 5 is rounded up to 8, and 2001 is cut to 2000.
  EXPECT_EQ(sizes(&qel_blas_zgemm_blksz_sse42, 9, 1, 9), (std::pair<Int, Int>{256, 4}));
  EXPECT_EQ(sizes(&qel_blas_zgemm_blksz_sse42, 9, 5, 9).second, 8);
  EXPECT_EQ(sizes(&qel_blas_zgemm_blksz_sse42, 9, 2001, 9).second, 2000);
  // The smallest column block is 2 here, and an odd count such as 7 stays odd, since this type
  // packs a last single column by itself.
  EXPECT_EQ(sizes(&qel_blas_zgemm_blksz_ssse3, 9, 1, 9).second, 2);
  EXPECT_EQ(sizes(&qel_blas_zgemm_blksz_ssse3, 9, 7, 9).second, 7);
  EXPECT_EQ(sizes(&qel_blas_zgemm_blksz_ssse3, 9, 3001, 9).second, 2000);
  // An odd count goes up to even here, 7 to 8 and 1 to 2, which matches the zero partner column
  // that the B copy of this type adds.
  EXPECT_EQ(sizes(&qel_blas_zgemm_blksz_sse41, 9, 7, 9).second, 8);
  EXPECT_EQ(sizes(&qel_blas_zgemm_blksz_sse41, 9, 6001, 9).second, 5000);
  EXPECT_EQ(sizes(&qel_blas_zgemm_blksz_sse41, 9, 1, 9).second, 2);
  // CPU type 2: mb = min(max(m, 2), 56,320 / ke rounded to even), within the A area of 57,344
  // elements also for short odd k blocks padded up to even.
  EXPECT_EQ(sizes(&qel_blas_zgemm_blksz_ssse3, 100000, 9, 1000).first, 250);
  // The depth used for k = 1000 is 224, and 56,320 / 224 = 251.4 comes down to the even 250. For k
  // = 128 the division is exact: 56,320 / 128 = 440.
  EXPECT_EQ(sizes(&qel_blas_zgemm_blksz_ssse3, 100000, 9, 128).first, 440);
  EXPECT_EQ(sizes(&qel_blas_zgemm_blksz_ssse3, 1, 9, 128).first, 2);
  // Short depths allow the largest row blocks, so the padding weighs most here. For k = 3,
  // dividing by 3 would give 18,772 rows, and at the padded depth of 4 these need 75,088 elements,
  // more than the area holds. Each k is tried with a chosen depth and with a preset one.
  for (Int k = 1; k < 110; ++k)
    for (Int preset : {Int{0}, k}) {
      const Int mb = sizes(&qel_blas_zgemm_blksz_ssse3, 1000000, 9, k, preset).first;
      // Depth that the A copy really writes: the smaller of k and the block depth, rounded up to
      // even. For k below 110 a chosen depth is 224, so k decides in both cases.
      const Int kpad = (std::min<Int>(k, preset == 0 ? 224 : k) + 1) / 2 * 2;
      EXPECT_LE(mb * kpad, 57344) << k;
      EXPECT_EQ(mb % 2, 0);
    }
  // A preset value comes back unchanged.
  Int mb = 7, nb = 9, kb = 11;
  // The weighted sum is 700 + 90 + 11 = 801, so a change of any one of the three values alone
  // shows.
  qel_blas_zgemm_blksz_sse42(100, 100, 100, mb, nb, kb);
  EXPECT_EQ(mb * 100 + nb * 10 + kb, 7 * 100 + 9 * 10 + 11);
}

TEST(ZgemmWorkBlocks, AreasFollowTheLayoutAndARefusedBlockGivesNone) {
  const auto addr = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
  void* raw = nullptr;
  zcomplex *ap = nullptr, *bp = nullptr, *work = nullptr;
  // One allocation holds the work area and both panels. raw is the address to give back, while the
  // other three pointers are aligned places inside the block.
  qel_blas_sse42_zgemm_getbufs(256, 2000, 256, raw, ap, bp, work);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(addr(ap) % 4096, 0u);
  EXPECT_EQ(addr(bp) % 4096, 0u);
  EXPECT_EQ(addr(work) % 128, 0u + 512 % 128);
  // The A panel takes 256 rows * 256 steps * 16 bytes = 0x100000 bytes, and B may begin only after
  // that and the further gap added here.
  EXPECT_GE(addr(bp), addr(ap) + 0x100000 + 512 + 64 * 256 + 16);
  // The B panel needs 2000 * 256 * 16 = 8,192,000 bytes, and its end must lie within 9,278,720
  // bytes of raw. Larger block sizes or gaps need this limit checked again.
  EXPECT_LE(addr(bp) + 2000u * 256 * 16, addr(raw) + 9278720u);
  // Takes raw and not one of the aligned pointers. It has to run before the next getbufs call,
  // which overwrites raw.
  qel_blas_sse42_zgemm_freebufs(raw);

  // Work only (kb = 0): the panel pointers keep what they held.
  zcomplex marker{};
  // The address of marker cannot come out of the allocation, so finding it again afterwards proves
  // that the call did not write the two panel pointers.
  ap = bp = &marker;
  qel_blas_ssse3_zgemm_getbufs(8, 8, 0, raw, ap, bp, work);
  EXPECT_EQ(ap, &marker);
  EXPECT_EQ(bp, &marker);
  // The work area starts 512 bytes after the first multiple of 128 at or above raw. If raw is 8
  // bytes past such a multiple, work is 120 + 512 = 632 bytes from raw.
  EXPECT_EQ(addr(work), (addr(raw) + 127) / 128 * 128 + 512);
  qel_blas_ssse3_zgemm_freebufs(raw);

  // With no rows and a depth of 0 this member still places a B panel. The panel begins at the
  // first multiple of 4096 that is at least 0x2400 bytes past the aligned start, and it must have
  // room for 5000 columns at depth 256, which is 20,480,000 bytes.
  qel_blas_sse41_zgemm_getbufs(0, 5000, 0, raw, ap, bp, work);
  EXPECT_EQ(addr(bp), ((addr(raw) + 127) / 128 * 128 + 0x2400 + 4095) / 4096 * 4096);
  EXPECT_LE(addr(bp) + 5000u * 256 * 16, addr(raw) + 20501760u);
  qel_blas_sse41_zgemm_freebufs(raw);

  // Declared after the three calls above because those need their memory. From here on the request
  // is refused, and a null raw is how a caller learns of it.
  const test::HeapFailure refuse(0);
  // bp was set by the previous call, so both pointers get the marker again before the check that a
  // refused block leaves them as they were.
  ap = bp = &marker;
  qel_blas_sse41_zgemm_getbufs(512, 100, 256, raw, ap, bp, work);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(work, nullptr);
  EXPECT_EQ(ap, &marker);
  EXPECT_EQ(bp, &marker);
}

// ---- Panels ------------------------------------------------------------------------------------

/// op(B)(l, j) of a k x n operand stored as the option asks, ldb = rows + 1.
struct Source {
  // rows and cols describe the matrix as stored, so callers swap them for a transposed operand.
  // The extra row in ld makes a copy that confuses ld with the row count pick up wrong values. ld
  // is declared before v and so is ready when v is sized.
  Source(Op o, Int rows, Int cols, std::uint64_t seed)
      : op(o), ld(rows + 1), v(random_values(static_cast<std::size_t>(ld * cols), seed)) {}
  // Gives the element the copies should see, whatever the storage. The conjugate is formed by
  // negation, which flips the sign bit even of a zero; the copies of types 0 and 1 subtract
  // instead and need their own expected value.
  zcomplex at(Int r, Int s) const {  // op(X)(r, s)
    if (op == N) return v[r + s * ld];
    const zcomplex x = v[s + r * ld];
    return op == T ? x : zcomplex{x.re, -x.im};
  }
  Op op;
  Int ld;
  std::vector<zcomplex> v;
};

TEST(ZgemmPanels, BGroupsOfEveryType) {
  // Five steps force zero padding, to 8 or to 6, and seven columns leave an incomplete last group.
  // The stride of 40 is more than the largest group of 4 * 8 = 32 elements, so canaries remain
  // between the groups.
  const Int kk = 5, cols = 7, gs = 40;
  for (Op op : {N, T, C}) {
    Source b(op, op == N ? kk : cols, op == N ? cols : kk, 3);
    Panel p3(400), p2(400), p41(400), p0(400);
    (op == N   ? qel_blas_zgemm_copybn_sse42
     : op == T ? qel_blas_zgemm_copybt_sse42
               : qel_blas_zgemm_copybc_sse42)(kk, cols, b.v.data(), b.ld, p3.data(), gs);
    (op == N   ? qel_blas_zgemm_copybn_ssse3
     : op == T ? qel_blas_zgemm_copybt_ssse3
               : qel_blas_zgemm_copybc_ssse3)(kk, cols, b.v.data(), b.ld, p2.data(), gs);
    (op == N   ? qel_blas_zgemm_copybn_sse41
     : op == T ? qel_blas_zgemm_copybt_sse41
               : qel_blas_zgemm_copybc_sse41)(kk, cols, b.v.data(), b.ld, p41.data(), gs);
    for (Int l = 0; l < 8; ++l) {
      // Four columns are interleaved step by step, so element (l, c) of a group is at 4 * l + c:
      // step 2 of column 3 is at 11. Steps 5 to 7 must hold zeros, since the kernels run over the
      // padded depth.
      for (Int c = 0; c < 4; ++c) EXPECT_TRUE(same_bits(p3.data()[4 * l + c], l < kk ? b.at(l, c) : zero));
      for (Int c = 0; c < 3; ++c)  // the last group has its own width of 3
        EXPECT_TRUE(same_bits(p3.data()[gs + 3 * l + c], l < kk ? b.at(l, 4 + c) : zero));
    }
    // The group of three ends after 3 * 8 = 24 elements. A canary there shows that it was not
    // widened to four columns.
    EXPECT_TRUE(test::is_canary(p3.data()[gs + 24]));
    for (Int q = 0; q < 3; ++q)
      for (Int l = 0; l < 8; ++l)
        for (Int c = 0; c < 2; ++c) {
          const zcomplex want = l < kk ? b.at(l, 2 * q + c) : zero;
          // The SSSE3 copy pads five steps to six only, so steps 6 and 7 are compared for the
          // SSE4.1 panel alone.
          if (l < 6) {
            EXPECT_TRUE(same_bits(p2.data()[q * gs + 2 * l + c], want));
          }                                                              // padded to even
          EXPECT_TRUE(same_bits(p41.data()[q * gs + 2 * l + c], want));  // padded to 4
        }
    // Column 6 has no neighbour. The SSSE3 copy stores it with one element for each step, while
    // the SSE4.1 copy keeps two for each step and fills the second with zeros, so the same step is
    // at l in one and at 2 * l in the other.
    for (Int l = 0; l < 8; ++l) {
      if (l < 6) {
        EXPECT_TRUE(same_bits(p2.data()[3 * gs + l], l < kk ? b.at(l, 6) : zero));
      }                                                                                // alone
      EXPECT_TRUE(same_bits(p41.data()[3 * gs + 2 * l], l < kk ? b.at(l, 6) : zero));  // zero partner
      EXPECT_TRUE(same_bits(p41.data()[3 * gs + 2 * l + 1], zero));
    }
    EXPECT_TRUE(test::is_canary(p2.data()[3 * gs + 6]));

    // Types 0 and 1: whole groups back to back only; 0.0 - x for a conjugated part.
    Source b11(op, op == N ? kk : 11, op == N ? 11 : kk, 4);
    for (auto* f : op == N   ? std::vector{&qel_blas_zgemm_copybn_def, &qel_blas_zgemm_copybn_sse3}
                   : op == T ? std::vector{&qel_blas_zgemm_copybt_def, &qel_blas_zgemm_copybt_sse3}
                             : std::vector{&qel_blas_zgemm_copybc_def, &qel_blas_zgemm_copybc_sse3}) {
      Panel q(200);
      f(kk, 11, b11.v.data(), b11.ld, q.data());
      // Of the 11 columns two groups of four are packed, each 4 * 8 = 32 elements long with no
      // gap. Columns 8 to 10 are not packed, hence the canary expected at element 64.
      for (Int g = 0; g < 2; ++g)
        for (Int l = 0; l < 8; ++l)
          for (Int c = 0; c < 4; ++c) {
            zcomplex want = l < kk ? b11.at(l, 4 * g + c) : zero;
            // For a nonzero part this gives the same bits as the negation in Source::at. The two
            // differ only for +0.0, where the subtraction keeps the sign positive.
            if (op == C && l < kk) want.im = 0.0 - b11.v[4 * g + c + l * b11.ld].im;
            EXPECT_TRUE(same_bits(q.data()[32 * g + 4 * l + c], want));
          }
      EXPECT_TRUE(test::is_canary(q.data()[64]));
    }
    // Their dispatcher entries take the family's stride and ignore it.
    const Dispatcher<zgemm_copyb_fn>& family = op == N   ? qel_blas_xzgemm_copybn
                                               : op == T ? qel_blas_xzgemm_copybt
                                                         : qel_blas_xzgemm_copybc;
    // Indexed by CPU type, then by operation in the order N, T, C; the index computed in the loop
    // below must keep to that order.
    zgemm_copyb4_fn* const own[2][3] = {
        {qel_blas_zgemm_copybn_def, qel_blas_zgemm_copybt_def, qel_blas_zgemm_copybc_def},
        {qel_blas_zgemm_copybn_sse3, qel_blas_zgemm_copybt_sse3, qel_blas_zgemm_copybc_sse3}};
    for (int type : {0, 1}) {
      Panel direct(200), entry(200);
      own[type][op == N ? 0 : op == T ? 1 : 2](kk, 11, b11.v.data(), b11.ld, direct.data());
      // A stride of 999 would put the second group far outside the 200 elements of the panel, so a
      // result equal to the direct call shows that the stride had no effect.
      family.variant(static_cast<qel_cpu_type>(type))(kk, 11, b11.v.data(), b11.ld, entry.data(), 999);
      // 65 elements take in the 64 packed ones and the one after them, which neither call may have
      // written.
      for (Int i = 0; i < 65; ++i)
        EXPECT_TRUE(same_bits(entry.data()[i], direct.data()[i])) << type << " " << i;
    }
  }
}

TEST(ZgemmPanels, ConjugationOfAZeroImaginaryPart) {
  const zcomplex x{1.0, 0.0};
  Panel p(64), q(64);
  qel_blas_zgemm_copybc_sse42(1, 1, &x, 1, p.data(), 4);
  EXPECT_TRUE(std::signbit(p.data()[0].im));  // the sign bit flipped: -0.0
  // Four columns are needed because this copy packs whole groups only; a single column would leave
  // the panel full of canaries.
  std::vector<zcomplex> row(4, x);
  qel_blas_zgemm_copybc_def(1, 4, row.data(), 1, q.data());
  EXPECT_FALSE(std::signbit(q.data()[0].im));  // 0.0 - 0.0 is +0.0
  // Subtracting -0.0 from 0.0 gives +0.0 as well, so the subtracting copies produce a positive
  // zero from a zero of either sign.
  const zcomplex neg{1.0, -0.0};
  std::vector<zcomplex> row2(4, neg);
  qel_blas_zgemm_copybc_sse3(1, 4, row2.data(), 1, q.data());
  EXPECT_FALSE(std::signbit(q.data()[0].im));
}

TEST(ZgemmPanels, ARowsAndPairsTimesAlpha) {
  const zcomplex alpha{2.0, 3.0};
  const Int rows = 5, kk = 5;
  for (Op op : {N, T, C}) {
    Source a(op, op == N ? rows : kk, op == N ? kk : rows, 7);
    // Expected panel element: the product with alpha is formed during packing, so the kernels
    // never see alpha. Steps past the real depth are plain zeros.
    const auto want = [&](Int i, Int l) { return l < kk ? alpha * a.at(i, l) : zero; };
    Panel p3(200), p2(200), p41(200);
    (op == N   ? qel_blas_sse42_zgemm_copya_n
     : op == T ? qel_blas_sse42_zgemm_copya_t
               : qel_blas_sse42_zgemm_copya_c)(rows, kk, a.v.data(), a.ld, p3.data(), 10, alpha);
    (op == N   ? qel_blas_ssse3_zgemm_copya_n
     : op == T ? qel_blas_ssse3_zgemm_copya_t
               : qel_blas_ssse3_zgemm_copya_c)(rows, kk, a.v.data(), a.ld, p2.data(), 20, alpha);
    (op == N   ? qel_blas_zgemm_copyan_sse41
     : op == T ? qel_blas_zgemm_copyat_sse41
               : qel_blas_zgemm_copyac_sse41)(rows, kk, a.v.data(), a.ld, p41.data(), 20, alpha);
    for (Int i = 0; i < rows; ++i) {
      // This type packs single rows, so the odd row 4 is in the panel too. Each row takes 8 of the
      // 10 elements of its stride and leaves two canaries.
      for (Int l = 0; l < 8; ++l) EXPECT_TRUE(same_bits(p3.data()[i * 10 + l], want(i, l)));  // every row
      EXPECT_TRUE(test::is_canary(p3.data()[i * 10 + 8]));
    }
    // The other two types interleave two rows for each step and pack only whole pairs, here rows 0
    // to 3. A driver has to handle an odd last row by other means.
    for (Int pr = 0; pr < 2; ++pr)
      for (Int l = 0; l < 8; ++l)
        for (Int c = 0; c < 2; ++c) {
          if (l < 6) {
            EXPECT_TRUE(same_bits(p2.data()[pr * 20 + 2 * l + c], want(2 * pr + c, l)));
          }
          EXPECT_TRUE(same_bits(p41.data()[pr * 20 + 2 * l + c], want(2 * pr + c, l)));
        }
    // A pair padded to six steps fills 2 * 6 = 12 elements, so the rest of its stride of 20 stays
    // untouched.
    EXPECT_TRUE(test::is_canary(p2.data()[12]));
    EXPECT_TRUE(test::is_canary(p41.data()[40]));  // row 4 has no pair
    for (auto* f : op == N   ? std::vector{&qel_blas_def_zgemm_copya_n, &qel_blas_sse3_zgemm_copya_n}
                   : op == T ? std::vector{&qel_blas_def_zgemm_copya_t, &qel_blas_sse3_zgemm_copya_t}
                             : std::vector{&qel_blas_def_zgemm_copya_c, &qel_blas_sse3_zgemm_copya_c}) {
      Panel q(100);
      double* d = reinterpret_cast<double*>(q.data());
      f(rows, kk, a.v.data(), a.ld, d, alpha);
      for (Int pr = 0; pr < 2; ++pr)
        for (Int l = 0; l < 8; ++l)
          for (Int r = 0; r < 2; ++r) {
            // Types 0 and 1 split the parts: each step holds two real parts, then the two
            // imaginary parts. A pair takes 8 * 4 = 32 doubles, so the imaginary part of row 3 at
            // step 2 is at 32 + 8 + 2 + 1 = 43.
            EXPECT_TRUE(same_bits(d[32 * pr + 4 * l + r], want(2 * pr + r, l).re));
            EXPECT_TRUE(same_bits(d[32 * pr + 4 * l + 2 + r], want(2 * pr + r, l).im));
          }
      EXPECT_TRUE(test::is_canary(d[64]));
    }
  }
  // alpha (1, 0) still multiplies: (1, inf) becomes (NaN, inf).
  const zcomplex x{1.0, INFINITY};
  Panel p(16);
  qel_blas_sse42_zgemm_copya_t(1, 1, &x, 1, p.data(), 4, one);
  // The real part is 1 * 1 - inf * 0, and inf * 0 is NaN. A shortcut that copies A unchanged when
  // alpha is one would leave 1.0 here.
  EXPECT_TRUE(std::isnan(p.data()[0].re));
  EXPECT_EQ(p.data()[0].im, INFINITY);
}

// ---- Kernels -----------------------------------------------------------------------------------

/// The one exact value of the type 3, SSE4.1 and type 2 kernels.
zcomplex model23(const std::vector<zcomplex>& a, const std::vector<zcomplex>& b, Int i, Int j, Int m, Int k,
                 zcomplex c) {
  // The four partial sums stay apart until the end, because joining them at each step would round
  // differently and break the comparison by bits. The loop stops at the real k: the kernel's
  // padded steps add only +0.0, which changes no sum that started at +0.0.
  double rr = 0.0, ii = 0.0, ir = 0.0, ri = 0.0;
  for (Int l = 0; l < k; ++l) {
    const zcomplex x = a[i + l * m], y = b[l + j * k];
    rr += x.re * y.re;
    ii += x.im * y.im;
    ir += x.im * y.re;
    ri += x.re * y.im;
  }
  return {c.re + (rr - ii), c.im + (ir + ri)};
}

struct Kernel23 {
  const char* name;
  zgemm_kernel_fn* kernel;
  zgemm_copya_fn* copya;  // transa N
  zgemm_copyb_fn* copyb;  // transb N
  // Rows in one A group, columns in one B group, and the multiple to which the depth is padded.
  // They must agree with the two copies named in the same entry, since the strides and the padded
  // depth are computed from them.
  Int rows, width, round;
  // Set for the kernels that are called only with C on a 16-byte boundary; the phase of 8 is
  // skipped for them.
  bool aligned_only;
  // A value above 0 replaces the k of every case, for a kernel built for a single depth; 0 keeps
  // the case's own k.
  Int fixed_k;
};

TEST(ZgemmKernels, TheFirstThreeMeetOneExactModel) {
  const Kernel23 kernels[] = {
      {"sse42 aligned", &qel_blas_sse42_zgemm_kernel_aligned, &qel_blas_sse42_zgemm_copya_n,
       &qel_blas_zgemm_copybn_sse42, 1, 4, 4, true, 0},
      {"sse42", &qel_blas_sse42_zgemm_kernel, &qel_blas_sse42_zgemm_copya_n, &qel_blas_zgemm_copybn_sse42, 1,
       4, 4, false, 0},
      {"sse41 aligned", &qel_blas_sse41_zgemm_kernel_aligned, &qel_blas_zgemm_copyan_sse41,
       &qel_blas_zgemm_copybn_sse41, 2, 2, 4, true, 0},
      {"sse41", &qel_blas_sse41_zgemm_kernel, &qel_blas_zgemm_copyan_sse41, &qel_blas_zgemm_copybn_sse41, 2,
       2, 4, false, 0},
      {"ssse3", &qel_blas_ssse3_zgemm_kernel, &qel_blas_ssse3_zgemm_copya_n, &qel_blas_zgemm_copybn_ssse3, 2,
       2, 2, false, 0},
      {"ssse3 kb128", &qel_blas_ssse3_zgemm_kernel_kb128, &qel_blas_ssse3_zgemm_copya_n,
       &qel_blas_zgemm_copybn_ssse3, 2, 2, 2, false, 128}};
  struct Case {
    Int m, n, k;
  };
  for (const Kernel23& kn : kernels)
    for (const Case cs : {Case{6, 8, 12}, Case{3, 5, 7}, Case{10, 6, 65}, Case{4, 7, 127}, Case{2, 1, 4},
                          Case{8, 11, 224}, Case{5, 3, 2}})
      for (int phase : {0, 8}) {
        if (kn.aligned_only && phase != 0) continue;
        // Kernels that work on row pairs get an even m, so the case with 3 rows runs with 2,
        // because their A copy would leave the last row out of the panel.
        const Int m = kn.rows == 2 ? cs.m / 2 * 2 : cs.m, k = kn.fixed_k > 0 ? kn.fixed_k : cs.k;
        // Rounds up to the kernel's multiple: k = 65 becomes 68 for a multiple of 4 and 66 for a
        // multiple of 2.
        const Int kpad = (k + kn.round - 1) / kn.round * kn.round;
        const std::vector<zcomplex> a = random_values(static_cast<std::size_t>(m * k), 11);
        const std::vector<zcomplex> b = random_values(static_cast<std::size_t>(k * cs.n), 12);
        const Int ldpa = kn.rows * kpad, ldpb = kn.width * kpad + 6;  // gaps between the B groups
        Panel ap(static_cast<std::size_t>((m + 1) * kpad + 8)),
            bp(static_cast<std::size_t>((cs.n / kn.width + 1) * ldpb));
        Panel work(8192);
        // With alpha (1, 0) each finite value passes through the product unchanged, so the model
        // can work on a directly.
        kn.copya(m, k, a.data(), m, ap.data(), ldpa, one);
        kn.copyb(k, cs.n, b.data(), k, bp.data(), ldpb);
        test::GuardedMatrix<zcomplex> c(m, cs.n, m + 3, phase);
        c.fill_random(13);
        const std::vector<zcomplex> c0 = c.copy();
        // The kernel is given the padded depth, not k. The copies have filled the extra steps with
        // zeros, so the result is still that of k steps.
        kn.kernel(m, cs.n, kpad, ap.data(), ldpa, bp.data(), ldpb, c.data(), c.ld(), work.data());
        // Counts mismatches so that only the first two of a run are printed. One is enough to fail
        // the test.
        int bad = 0;
        for (Int j = 0; j < cs.n; ++j)
          for (Int i = 0; i < m; ++i)
            if (!same_bits(c(i, j), model23(a, b, i, j, m, k, c0[i + j * c.ld()])) && ++bad < 3)
              ADD_FAILURE() << kn.name << " m=" << m << " n=" << cs.n << " k=" << k << " at " << i << ","
                            << j;
        EXPECT_TRUE(c.padding_intact()) << kn.name;
      }
}

/// The value of the type 0 and 1 kernels: each step adds br*ar, subtracts bi*ai into the real sum
/// and adds br*ai, then bi*ar into the imaginary sum; beta as the type's beta vector folds it in.
zcomplex model01(const std::vector<zcomplex>& a, const std::vector<zcomplex>& b, Int i, Int j, Int m, Int k,
                 zcomplex c, int mode, bool type1, zcomplex beta) {
  // Unlike model23 there is one running sum for each part, and every product is added to it or
  // subtracted from it at once. This order has its own rounding, so the two models are not
  // interchangeable.
  double r = 0.0, im = 0.0;
  for (Int l = 0; l < k; ++l) {
    const zcomplex x = a[i + l * m], y = b[l + j * k];
    r = r + y.re * x.re;
    r = r - y.im * x.im;
    im = im + y.re * x.im;
    im = im + y.im * x.re;
  }
  if (mode == 0) return {r, im};
  // C is added without a product, so no zero part of beta is multiplied by C. For mode 0 the line
  // above does not use c at all.
  if (mode == 1) return {r + c.re, im + c.im};
  // Type 1 adds the two beta products to the sum one after the other, while type 0 first adds them
  // to each other and then adds that to the sum. The two orders round at different places.
  if (type1) return {(r + c.re * beta.re) + c.im * -beta.im, (im + c.re * beta.im) + c.im * beta.re};
  return {r + (c.re * beta.re + c.im * -beta.im), im + (c.im * beta.re + c.re * beta.im)};
}

TEST(ZgemmKernels, TypesZeroAndOneFoldBetaInTheirOwnOrder) {
  struct Member {
    zgemm_kernel4_fn* f;
    int mode;  // 0: beta 0, 1: beta 1, 2: general
    bool type1, k64;
  };
  const Member members[] = {{&qel_blas_def_zgemm_kernel_beta0, 0, false, false},
                            {&qel_blas_def_zgemm_kernel_beta1, 1, false, false},
                            {&qel_blas_def_zgemm_kernel_betax, 2, false, false},
                            {&qel_blas_def_zgemm_kernel_beta1_k64, 1, false, true},
                            {&qel_blas_sse3_zgemm_kernel_beta0, 0, true, false},
                            {&qel_blas_sse3_zgemm_kernel_beta1, 1, true, false},
                            {&qel_blas_sse3_zgemm_kernel_betax, 2, true, false},
                            {&qel_blas_sse3_zgemm_kernel_beta1_k64, 1, true, true}};
  const zcomplex beta{2.0, -3.0};
  for (const Member& mb : members)
    for (Int kk : {Int{4}, Int{5}, Int{64}, Int{30}})
      for (int phase : {0, 8}) {
        const Int m = 6, n = 8, k = mb.k64 ? 64 : kk, kpad = (k + 3) / 4 * 4;
        const std::vector<zcomplex> a = random_values(static_cast<std::size_t>(m * k), 21);
        const std::vector<zcomplex> b = random_values(static_cast<std::size_t>(k * n), 22);
        Panel ap(static_cast<std::size_t>(m * kpad * 2)), bp(static_cast<std::size_t>(n * kpad)), work(600);
        // One pair of copies serves the kernels of both types, since BGroupsOfEveryType and
        // ARowsAndPairsTimesAlpha hold both types to the same panel layout.
        qel_blas_def_zgemm_copya_n(m, k, a.data(), m, reinterpret_cast<double*>(ap.data()), one);
        qel_blas_zgemm_copybn_def(k, n, b.data(), k, bp.data());
        alignas(16) double beta4[4];
        if (mb.type1) {
          // The first two entries go with the real part of C and the last two with its imaginary
          // part. For beta (2, -3) the vector is 2, -3, 3, 2.
          beta4[0] = beta.re, beta4[1] = beta.im, beta4[2] = -beta.im, beta4[3] = beta.re;
        } else {
          // Here the first two entries multiply both parts of C by the real part of beta, and the
          // last two give the cross products, which are exchanged before the addition. For beta
          // (2, -3) the vector is 2, 2, -3, 3.
          beta4[0] = beta.re, beta4[1] = beta.re, beta4[2] = beta.im, beta4[3] = -beta.im;
        }
        // One row and one column more than the kernel is told of; both must come back unchanged,
        // which the inclusive bounds of the loops below check.
        test::GuardedMatrix<zcomplex> c(m + 1, n + 1, m + 2, phase);
        c.fill_random(23);
        // Any use of C would carry the NaN into the result, so the comparison with the model also
        // proves that C is only written.
        if (mb.mode == 0)  // not read
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < m; ++i) c(i, j) = zcomplex{test::quiet_nan(), INFINITY};
        const std::vector<zcomplex> c0 = c.copy();
        const Int k_arg = mb.k64 ? 8 : kpad;  // the 64-step members ignore their k
        mb.f(m, n, k_arg, reinterpret_cast<double*>(ap.data()), bp.data(), c.data(), c.ld(),
             reinterpret_cast<double*>(work.data()), beta4);
        for (Int j = 0; j <= n; ++j)
          for (Int i = 0; i <= m; ++i) {
            const zcomplex old = c0[i + j * c.ld()];
            const zcomplex want =
                (i < m && j < n) ? model01(a, b, i, j, m, k, old, mb.mode, mb.type1, beta) : old;
            EXPECT_TRUE(same_bits(c(i, j), want)) << mb.mode << " k=" << k << " at " << i << "," << j;
          }
      }
}

// ---- Scaling and the small multiply -------------------------------------------------------------

TEST(ZgemmScaling, BetaZeroStoresZerosAndOthersMultiply) {
  for (auto* f : {&qel_blas_zgemm_scalec_sse42, &qel_blas_zgemm_scalec_ssse3}) {
    test::GuardedMatrix<zcomplex> c(5, 7, 6, 8);
    // NaN times zero is still NaN, and the -0.0 has the wrong sign for the expected +0.0, so only
    // a plain store of zeros can pass. The beta of (-0.0, 0.0) must count as zero all the same.
    for (Int j = 0; j < 7; ++j)
      for (Int i = 0; i < 5; ++i) c(i, j) = zcomplex{test::quiet_nan(), -0.0};
    f(5, 7, zcomplex{-0.0, 0.0}, c.data(), c.ld());
    for (Int j = 0; j < 7; ++j)
      for (Int i = 0; i < 5; ++i) EXPECT_TRUE(same_bits(c(i, j), zero));
    EXPECT_TRUE(c.padding_intact());
    f(5, 7, zcomplex{0.0, 2.0}, c.data(), c.ld());  // zeros stay zeros, (1, 1) -> (-2, 2)
    c(0, 0) = {1.0, 1.0};
    f(1, 1, zcomplex{0.0, 2.0}, c.data(), c.ld());
    EXPECT_TRUE(same_bits(c(0, 0), zcomplex{-2.0, 2.0}));
  }
  for (auto* f : {&qel_blas_def_zgemm_scalec, &qel_blas_sse3_zgemm_scalec}) {
    test::GuardedMatrix<zcomplex> c(3, 2, 5);
    c.fill_random(1);
    const auto c0 = c.copy();
    f(3, 2, zcomplex{1.0, 0.0}, c.data(), c.ld());  // not a no-op in general, exact for finite values
    for (Int j = 0; j < 2; ++j)
      for (Int i = 0; i < 3; ++i) EXPECT_TRUE(same_bits(c(i, j), c0[i + j * 5] * one));
    // The real part becomes 0 * 1 - inf * 0 = NaN. These two bodies multiply even for a beta of
    // one, so a caller that must keep C exactly as it is cannot call them for that.
    c(0, 0) = {0.0, INFINITY};
    f(1, 1, one, c.data(), c.ld());
    EXPECT_TRUE(std::isnan(c(0, 0).re));
  }
  for (auto* f : {&qel_blas_def_zgemm_zeroc, &qel_blas_sse3_zgemm_zeroc}) {
    test::GuardedMatrix<zcomplex> c(3, 2, 5);
    f(3, 2, c.data(), c.ld());
    EXPECT_TRUE(same_bits(c(2, 1), zero));
    EXPECT_TRUE(c.padding_intact());
  }
}

TEST(ZgemmSmall, InnerProductsFollowEachBodysOrderBitForBit) {
  // A transposed, except (T, C): s := sum of op(A)(i, l)*op(B)(l, j) for l ascending from (0, 0),
  // then alpha*s for a zero beta, else beta*C + alpha*s as two whole products added (SSE3 body),
  // or alpha*s and then beta*C added part by part (SSE2 body, which also conjugates as 0 - im).
  // The operands round, so the two finishes give different bits somewhere.
  const auto mul = [](zcomplex x, zcomplex y) {
    // Written out so that the expected order of operations is fixed in this test and does not
    // depend on the type's own product operator.
    return zcomplex{x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
  };
  const std::pair<Op, Op> cases[] = {{T, N}, {T, T}, {C, N}, {C, T}, {C, C}};
  // A general value, a one, and a zero with a negative sign, which must still take the path that
  // ignores C.
  const zcomplex betas[] = {{0.5, 0.25}, {1.0, 0.0}, {-0.0, 0.0}};
  const zcomplex alpha{1.25, -0.5};
  for (const auto& [ta, tb] : cases)
    for (Int m : {1, 5})
      for (Int k : {1, 4, 5})
        for (const zcomplex beta : betas) {
          // A is stored transposed, k rows by m columns. The three leading dimensions exceed the
          // row counts by different amounts, so a mix-up of strides leads to wrong elements.
          const Int n = 3, lda = k + 1, ldb = tb == N ? k + 2 : n + 2, ldc = m + 3;
          std::vector<zcomplex> a = random_values(static_cast<std::size_t>(lda * m), 15 + m);
          const std::vector<zcomplex> b =
              random_values(static_cast<std::size_t>(ldb * (tb == N ? n : k)), 17);
          const std::vector<zcomplex> c0 = random_values(static_cast<std::size_t>(ldc * n), 19 + k);
          // Scales the elements by powers of two from 1 to 2^18, for example 1, 128, 16384 and 4
          // for the first four. The scaling itself is exact, but sums of such different sizes must
          // round, which makes the order of additions visible.
          for (std::size_t e = 0; e < a.size(); ++e) a[e] = a[e] * static_cast<double>(1 << (e * 7 % 19));
          std::vector<zcomplex> got[2] = {c0, c0};
          qel_blas_def_zgemm_small(ta, tb, m, n, k, alpha, a.data(), lda, b.data(), ldb, beta, got[0].data(),
                                   ldc);
          qel_blas_sse3_zgemm_small(ta, tb, m, n, k, alpha, a.data(), lda, b.data(), ldb, beta, got[1].data(),
                                    ldc);
          bool bodies_differ = false;
          for (Int j = 0; j < n; ++j)
            for (Int i = 0; i < m; ++i) {
              const auto at = static_cast<std::size_t>(i + j * ldc);
              for (int body = 0; body < 2; ++body) {
                const bool sse2 = body == 0;
                const auto conjugate = [&](zcomplex z) { return zcomplex{z.re, sse2 ? 0.0 - z.im : -z.im}; };
                zcomplex sum{0.0, 0.0};
                for (Int l = 0; l < k; ++l) {
                  zcomplex x = a[static_cast<std::size_t>(l + i * lda)];
                  zcomplex y = tb == N ? b[static_cast<std::size_t>(l + j * ldb)]
                                       : b[static_cast<std::size_t>(j + l * ldb)];
                  if (ta == C) x = conjugate(x);
                  if (tb == C) y = conjugate(y);
                  const zcomplex p = mul(x, y);
                  sum = zcomplex{sum.re + p.re, sum.im + p.im};
                }
                const zcomplex old = c0[at], as = mul(alpha, sum), bc = mul(beta, old);
                zcomplex want = as;
                // Both parts are compared by value, so -0.0 counts as zero and the old C does not
                // enter the expected result.
                if (!(beta.re == 0.0 && beta.im == 0.0))
                  want = sse2 ? zcomplex{((alpha.re * sum.re - alpha.im * sum.im) + beta.re * old.re) -
                                             beta.im * old.im,
                                         ((alpha.im * sum.re + alpha.re * sum.im) + beta.im * old.re) +
                                             beta.re * old.im}
                              : zcomplex{bc.re + as.re, bc.im + as.im};
                ASSERT_TRUE(same_bits(got[body][at], want))
                    << (sse2 ? "SSE2" : "SSE3") << " body, case " << int(ta) << int(tb) << " m=" << m
                    << " k=" << k << " beta " << beta.re << " at " << i << "," << j;
              }
              bodies_differ = bodies_differ || !same_bits(got[0][at], got[1][at]);
            }
          // Guards the test itself: if the two bodies agreed on every element, a body with the
          // wrong order would go unnoticed. Only the largest case with the general beta is held to
          // this, as small ones may agree by chance. New seeds or another scaling must still
          // produce a difference.
          if (beta.re == 0.5 && m == 5 && k == 5) {
            EXPECT_TRUE(bodies_differ) << "case " << int(ta) << int(tb);
          }
        }
}

TEST(ZgemmSmall, ConjugatingAPositiveZeroGivesEachBodysSign) {
  // B = (1, +0) conjugated: -0 in the SSE3 body, 0 - 0 = +0 in the SSE2 body. With alpha, A and
  // C chosen so that no later sum hides it, the sign reaches the imaginary part of C.
  const zcomplex alpha{1.0, -0.0}, a{1.0, -0.0}, b{1.0, 0.0};
  for (Op ta : {N, T}) {
    zcomplex c2{0.0, -0.0}, c3{0.0, -0.0};
    qel_blas_def_zgemm_small(ta, C, 1, 1, 1, alpha, &a, 1, &b, 1, one, &c2, 1);
    qel_blas_sse3_zgemm_small(ta, C, 1, 1, 1, alpha, &a, 1, &b, 1, one, &c3, 1);
    EXPECT_TRUE(same_bits(c2, zcomplex{1.0, 0.0})) << "transa " << int(ta);
    EXPECT_TRUE(same_bits(c3, zcomplex{1.0, -0.0})) << "transa " << int(ta);
  }
}

TEST(ZgemmSmall, ColumnUpdatesFollowEachBodysOrderBitForBit) {
  // A not transposed, or (T, C): each element is scaled by beta once, then takes
  // A(i, l)*(alpha*op(B)(l, j)) for l ascending; the SSE2 body adds the parts as
  // (c.re + a.re*t.re) - a.im*t.im and (c.im + a.re*t.im) + a.im*t.re and conjugates as 0 - im,
  // the SSE3 body adds the whole product. Five columns: a group of four and one alone.
  const std::pair<Op, Op> cases[] = {{N, N}, {N, T}, {N, C}, {T, C}};
  for (const auto& [ta, tb] : cases)
    for (Int m : {1, 6})
      for (bool sse2 : {true, false}) {
        // A has m rows when it is not transposed and k rows otherwise, and B likewise has k or n;
        // each leading dimension is larger than its row count.
        const Int n = 5, k = 6, lda = ta == N ? m + 1 : k + 1, ldb = tb == N ? k + 2 : n + 2, ldc = m + 3;
        std::vector<zcomplex> a = random_values(static_cast<std::size_t>(lda * (ta == N ? k : m)), 5 + m);
        std::vector<zcomplex> b = random_values(static_cast<std::size_t>(ldb * (tb == N ? n : k)), 7 + m);
        std::vector<zcomplex> c = random_values(static_cast<std::size_t>(ldc * n), 9);
        // The same exact spread of magnitudes as in the inner product test, so that a different
        // order of additions changes bits.
        for (std::size_t e = 0; e < a.size(); ++e) a[e] = a[e] * static_cast<double>(1 << (e * 7 % 19));
        const zcomplex alpha{1.25, -0.5}, beta{0.5, 0.25};
        // The model starts from a full copy of C, gap rows included, so the final comparison can
        // cover the whole storage.
        std::vector<zcomplex> want = c;
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < m; ++i) {
            zcomplex& x = want[static_cast<std::size_t>(i + j * ldc)];
            x = x * beta;
            // Each element depends only on its own old value, so the order in which elements are
            // visited does not matter. The order of l does, because every step rounds.
            for (Int l = 0; l < k; ++l) {
              zcomplex y = tb == N ? b[static_cast<std::size_t>(l + j * ldb)]
                                   : b[static_cast<std::size_t>(j + l * ldb)];
              if (tb == C) y.im = sse2 ? 0.0 - y.im : -y.im;
              // alpha is multiplied into the B element first and the A element comes after;
              // grouping alpha with A would round differently.
              const zcomplex t = alpha * y;
              const zcomplex e = ta == N ? a[static_cast<std::size_t>(i + l * lda)]
                                         : a[static_cast<std::size_t>(l + i * lda)];
              x = sse2 ? zcomplex{(x.re + e.re * t.re) - e.im * t.im, (x.im + e.re * t.im) + e.im * t.re}
                       : x + e * t;
            }
          }
        (sse2 ? qel_blas_def_zgemm_small : qel_blas_sse3_zgemm_small)(ta, tb, m, n, k, alpha, a.data(), lda,
                                                                      b.data(), ldb, beta, c.data(), ldc);
        // Runs over the storage and not over m by n, so a write into the three gap rows below each
        // column fails as well.
        for (std::size_t e = 0; e < c.size(); ++e)
          ASSERT_TRUE(same_bits(c[e], want[e])) << "m=" << m << " sse2=" << sse2 << " element " << e;
      }
}

}  // namespace
}  // namespace qel
