// The CPU type 0 real multiply: small multiply, kernels, single-thread driver and the family 10h
// path, against the long double oracle and, where the order of sums is fixed, scalar models.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "blas/dispatch/dgemm.h"
#include "blas/gemm_check.h"
#include "blas/kernels/def/dgemm_def.h"
#include "service/cpu.h"
#include "support/heap.h"
#include "support/profiles.h"

namespace qel {
namespace {

using test::Operands;
using test::Product;
using test::quiet_nan;

constexpr Op N = Op::NoTrans, T = Op::Trans;
constexpr Op kOps[] = {N, T};

bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

/// Operand values of very different sizes, so that a different order of sums rounds differently.
void fill_wild(test::GuardedMatrix<double>& x, std::uint64_t seed) {
  x.fill_random(seed);
  for (Int j = 0; j < x.cols(); ++j)
    for (Int i = 0; i < x.rows(); ++i) x(i, j) *= static_cast<double>(1 << ((i * 7 + j * 3 + seed) % 23));
}

// --- the small multiply, in the order of sums its description gives --------------------------

/// The dot product of the T,N case: after an optional leading element (B 8 bytes past 16), blocks
/// of 8 go to two-lane accumulators by pair, X taking all pairs or (split rows) pairs 1 and 3.
double model_dot_tn(Int k, const double* ai, const double* bj, bool split) {
  if (k < 9) {
    double s = 0.0;
    for (Int l = 0; l < k; ++l) s += ai[l] * bj[l];
    return s;
  }
  const Int lead = reinterpret_cast<std::uintptr_t>(bj) % 16 == 8 ? 1 : 0;
  double x[2] = {lead ? ai[0] * bj[0] : 0.0, 0.0}, y[2] = {0.0, 0.0};
  const Int blocked = (k - lead) / 8 * 8;
  for (Int e = 0; e < blocked; ++e) {
    const Int l = lead + e, pair = (e % 8) / 2, lane = e % 2;
    double* acc = (split && pair % 2 == 1) ? y : x;
    acc[lane] += ai[l] * bj[l];
  }
  if (split) x[0] += y[0], x[1] += y[1];
  double s = x[0] + x[1];
  for (Int l = lead + blocked; l < k; ++l) s += ai[l] * bj[l];
  return s;
}

void model_small(const Product& p, Operands& o, std::vector<double>& c) {
  const Int ldc = o.c.ld();
  for (Int j = 0; j < p.n; ++j)
    for (Int i = 0; i < p.m; ++i) {
      double& cij = c[static_cast<std::size_t>(i + j * ldc)];
      if (p.k < 1 || p.ta == N) {
        cij = p.beta == 0.0 ? 0.0 : (p.beta == 1.0 ? cij : p.beta * cij);
        for (Int l = 0; l < p.k; ++l) cij += (p.alpha * o.bv(p, l, j)) * o.av(p, i, l);
        continue;
      }
      double s = 0.0;
      if (p.tb == N) {
        const bool split = i >= p.m - p.m % 4 || i % 4 == 3;
        s = model_dot_tn(p.k, &o.a(0, i), &o.b(0, j), split);
      } else {
        for (Int l = 0; l < p.k; ++l) s += o.a(l, i) * o.b(j, l);
      }
      cij = p.beta == 0.0 ? p.alpha * s : p.beta * cij + p.alpha * s;
    }
}

TEST(DgemmSmall, FollowsItsOrderOfSumsBitForBit) {
  for (Op ta : kOps)
    for (Op tb : kOps)
      for (Int m : {1, 3, 4, 5, 8, 9, 17, 26})
        for (Int n : {1, 2, 5})
          for (Int k : {0, 1, 4, 8, 9, 16, 17, 20, 27})
            for (int phase : {0, 8})
              for (double beta : {0.0, 1.0, -0.75}) {
                Product p{ta, tb, m, n, k, 1.25, beta, phase, 1 + (m % 2)};
                Operands o(p, 7 * m + n + k);
                fill_wild(o.a, 3 + k);
                fill_wild(o.b, 5 + m);
                std::vector<double> want = o.c.copy();
                model_small(p, o, want);
                qel_blas_def_dgemm_small(ta, tb, m, n, k, p.alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(),
                                         beta, o.c.data(), o.c.ld());
                int bad = 0;
                for (Int j = 0; j < n; ++j)
                  for (Int i = 0; i < m; ++i)
                    if (!same_bits(o.c(i, j), want[static_cast<std::size_t>(i + j * o.c.ld())]) && ++bad == 1)
                      ADD_FAILURE() << test::describe(p) << " differs at (" << i << ", " << j << ")";
                ASSERT_TRUE(o.c.padding_intact()) << test::describe(p);
              }
}

TEST(DgemmSmall, KeepsTheContractOnItsEdges) {
  // beta 0 clears NaN, k = 0 does only the beta step in every form (also with an infinite alpha),
  // m or n < 1 touches nothing.
  const Product cases[] = {
      {N, N, 5, 3, 4, 1.0, 0.0, 0, 1, true},   {T, N, 5, 3, 12, 1.0, 0.0, 8, 2, true},
      {T, T, 4, 2, 0, INFINITY, 2.0, 0, 1},    {N, T, 3, 3, 0, INFINITY, 0.0, 8, 1, true},
      {T, N, 6, 2, 0, quiet_nan(), 1.0, 0, 1}, {N, N, 9, 4, 5, quiet_nan(), 1.0, 8, 1},
      {N, N, 9, 4, 5, 1.0, quiet_nan(), 0, 1},
  };
  for (const Product& p : cases) {
    Operands o(p);
    qel_blas_def_dgemm_small(p.ta, p.tb, p.m, p.n, p.k, p.alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(),
                             p.beta, o.c.data(), o.c.ld());
    EXPECT_EQ(test::check_product(p, o), 0);
  }
  Product empty{N, N, 0, 3, 4, 1.0, 0.0};
  Operands o(empty);
  qel_blas_def_dgemm_small(N, N, 0, 3, 4, 1.0, o.a.data(), 1, o.b.data(), o.b.ld(), 0.0, o.c.data(), 1);
  qel_blas_def_dgemm_small(N, N, 3, 0, 4, 1.0, o.a.data(), 3, o.b.data(), o.b.ld(), 0.0, o.c.data(), 3);
  EXPECT_TRUE(o.c.padding_intact());
}

TEST(DgemmSmall, TransposedAWithNoDepthDoesOnlyTheBetaStep) {
  // The empty product adds nothing: an infinite or NaN alpha leaves beta*C, a negative alpha with
  // beta 0 stores +0.0, and a -0.0 kept by beta 1 stays -0.0.
  struct Case {
    double alpha, beta, c, want;
  };
  for (Op tb : kOps)
    for (const Case& t : {Case{INFINITY, 2.0, 1.5, 3.0}, Case{quiet_nan(), 1.0, -0.0, -0.0},
                          Case{-1.0, 0.0, quiet_nan(), 0.0}}) {
      Product p{T, tb, 5, 3, 0, t.alpha, t.beta, 0, 1, false};
      Operands o(p);
      for (Int j = 0; j < p.n; ++j)
        for (Int i = 0; i < p.m; ++i) o.c(i, j) = t.c;
      qel_blas_def_dgemm_small(T, tb, p.m, p.n, 0, t.alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(),
                               t.beta, o.c.data(), o.c.ld());
      for (Int j = 0; j < p.n; ++j)
        for (Int i = 0; i < p.m; ++i)
          EXPECT_TRUE(same_bits(o.c(i, j), t.want)) << test::describe(p) << " at (" << i << ", " << j << ")";
      EXPECT_TRUE(o.c.padding_intact());
    }
}

// --- the 2 x 12 kernels ------------------------------------------------------------------------

TEST(DgemmDefKernel, AddsTheAscendingSumOfEachElement) {
  for (Int kpad : {4, 8, 124, 128})
    for (Int m : {0, 2, 6})
      for (Int n : {4, 8, 12, 16, 20, 24})
        for (int phase : {0, 8})
          for (Int ldpad : {0, 1}) {
            std::vector<double> pa(static_cast<std::size_t>(m * kpad + 2)),
                pb(static_cast<std::size_t>(n * kpad));
            for (std::size_t e = 0; e < pa.size(); ++e)
              pa[e] = std::ldexp(0.3 + 0.1 * static_cast<double>(e % 7), static_cast<int>(e % 11));
            for (std::size_t e = 0; e < pb.size(); ++e) pb[e] = 1.0 / (1.0 + static_cast<double>(e % 13));
            test::GuardedMatrix<double> c(m, n, m + ldpad, phase);
            c.fill_random(static_cast<std::uint64_t>(kpad + m + n));
            std::vector<double> want = c.copy();
            // Group g of width w starts at column j0; pair p of A at 2*kpad*p.
            for (Int j0 = 0; j0 < n;) {
              const Int w = n - j0 >= 12 ? 12 : n - j0;
              for (Int i = 0; i < m; ++i)
                for (Int j = 0; j < w; ++j) {
                  double s = 0.0;
                  for (Int l = 0; l < kpad; ++l)
                    s += pa[static_cast<std::size_t>((i / 2) * 2 * kpad + 2 * l + i % 2)] *
                         pb[static_cast<std::size_t>(j0 * kpad + l * w + j)];
                  want[static_cast<std::size_t>(i + (j0 + j) * c.ld())] += s;
                }
              j0 += w;
            }
            alignas(16) static double work[128 * 24];
            // The panel must be 16-byte aligned.
            std::vector<double> pa16(pa.size() + 2);
            double* const a16 = pa16.data() + (reinterpret_cast<std::uintptr_t>(pa16.data()) % 16 ? 1 : 0);
            std::memcpy(a16, pa.data(), pa.size() * sizeof(double));
            std::vector<double> c2 = c.copy();
            qel_blas_def_dgemm_kernel(m, n, kpad, a16, pb.data(), c.data(), c.ld(), work);
            for (Int j = 0; j < n; ++j)
              for (Int i = 0; i < m; ++i)
                ASSERT_TRUE(same_bits(c(i, j), want[static_cast<std::size_t>(i + j * c.ld())]))
                    << "kpad=" << kpad << " m=" << m << " n=" << n << " at (" << i << ", " << j << ")";
            ASSERT_TRUE(c.padding_intact());
            if (kpad == 128) {
              std::memcpy(c.data(), c2.data(), c2.size() * sizeof(double));
              qel_blas_def_dgemm_kernel_kb128(m, n, kpad, a16, pb.data(), c.data(), c.ld(), work);
              for (Int j = 0; j < n; ++j)
                for (Int i = 0; i < m; ++i)
                  ASSERT_TRUE(same_bits(c(i, j), want[static_cast<std::size_t>(i + j * c.ld())]));
            }
          }
}

// --- the single-thread driver and the family 10h drivers ----------------------------------------

using Driver = void (*)(Op, Op, Int, Int, Int, double, const double*, Int, const double*, Int, double,
                        double*, Int);

void run(Driver d, const Product& p, Operands& o) {
  d(p.ta, p.tb, p.m, p.n, p.k, p.alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), p.beta, o.c.data(),
    o.c.ld());
}

/// Shapes that enter each path: small products, odd rows, the n mod 4 tail, the k block edges,
/// tall m blocks, the 4992-column chunk, the family 10h chooser and block edges.
std::vector<Product> driver_shapes() {
  std::vector<Product> v;
  for (Op ta : kOps)
    for (Op tb : kOps) {
      v.push_back({ta, tb, 1, 7, 9, 1.5, 0.5});
      v.push_back({ta, tb, 7, 1, 9, 1.5, 0.0, 8, 1, true});
      v.push_back({ta, tb, 6, 5, 1, -1.0, 2.0});
      v.push_back({ta, tb, 5, 6, 0, 1.0, 2.0, 8});
      v.push_back({ta, tb, 3, 3, 5, 1.0, 1.0});
      v.push_back({ta, tb, 33, 14, 129, 0.75, -1.0, 8, 3});
      v.push_back({ta, tb, 20, 23, 257, 1.0, 0.0, 0, 2, true});
      v.push_back({ta, tb, 17, 12, 128, 2.0, 1.0, 8});
      v.push_back({ta, tb, 10, 16, 100, 1.0, 0.25});
      v.push_back({ta, tb, 519, 20, 9, 1.0, 1.0, 8, 1});
      v.push_back({ta, tb, 7, 30, 300, 1.0, 0.0});
      v.push_back({ta, tb, 9, 13, 600, -0.5, 1.0, 0, 1});
    }
  v.push_back({N, N, 5, 5000, 5, 1.0, 0.5, 8});
  v.push_back({T, T, 3, 5001, 53, 1.0, 1.0});
  v.push_back({N, T, 2, 12000, 4, 1.0, 0.0, 0, 1, true});
  v.push_back({N, N, 16, 10000, 16, 1.0, 1.0});
  v.push_back({T, N, 9, 6, 7, quiet_nan(), 1.0});
  v.push_back({N, N, 9, 6, 7, 1.0, quiet_nan(), 8});
  v.push_back({N, T, 8, 8, 8, 0.0, 0.0, 0, 1, true});
  v.push_back({T, N, 8, 8, 8, 0.0, 3.0});
  return v;
}

TEST(DgemmDef, MeetsTheOracleOnEveryPath) {
  for (Driver d : {&qel_blas_dgemm_def, &qel_blas_def_dgemm_amd_large, &qel_blas_def_dgemm_amd_small})
    for (const Product& p : driver_shapes()) {
      Operands o(p);
      run(d, p, o);
      ASSERT_EQ(test::check_product(p, o), 0);
    }
}

TEST(DgemmDef, LeavesEmptyProductsAlone) {
  for (Driver d : {&qel_blas_dgemm_def, &qel_blas_def_dgemm_amd})
    for (Product p : {Product{N, N, 0, 5, 5, 1.0, 0.0}, Product{T, T, 5, 0, 5, 1.0, 0.0}}) {
      Operands o(p);
      run(d, p, o);
      EXPECT_TRUE(o.c.padding_intact());
    }
}

/// The blocked part of a driver: C scaled once, then per k block a sum from zero in increasing
/// depth of (alpha*a)*b, added to C block after block.
void expect_block_order(Driver d, const Product& p, Int kb, Int rows, Int cols) {
  Operands o(p, 11);
  fill_wild(o.a, 2);
  fill_wild(o.b, 4);
  run(d, p, o);
  for (Int j = 0; j < cols; ++j)
    for (Int i = 0; i < rows; ++i) {
      double want = p.beta == 0.0 ? 0.0 : p.beta * o.c_before(i, j);
      for (Int l0 = 0; l0 < p.k; l0 += kb) {
        double s = 0.0;
        for (Int l = l0; l < std::min(p.k, l0 + kb); ++l) s += (p.alpha * o.av(p, i, l)) * o.bv(p, l, j);
        want += s;
      }
      ASSERT_TRUE(same_bits(o.c(i, j), want)) << test::describe(p) << " at (" << i << ", " << j << ")";
    }
}

TEST(DgemmDef, AddsKBlocksInOrder) {
  if (test::current_cpu_type() == 0 && qel_blas_def_dgemm_is_amd_fam10h()) GTEST_SKIP() << "family 10h path";
  // kb = 128, except half of k rounded down to 4 for 129..256: k = 129 gives 64, 64, 1.
  for (Op ta : kOps)
    for (Op tb : kOps) {
      expect_block_order(&qel_blas_dgemm_def, {ta, tb, 6, 8, 129, 1.5, 0.5, 8, 1}, 64, 6, 8);
      expect_block_order(&qel_blas_dgemm_def, {ta, tb, 5, 13, 257, -1.0, 1.0, 0, 2}, 128, 4, 12);
      expect_block_order(&qel_blas_dgemm_def, {ta, tb, 4, 4, 200, 1.0, 0.0}, 100, 4, 4);
      expect_block_order(&qel_blas_dgemm_def, {ta, tb, 4, 4, 134, 1.0, 0.5}, 64, 4, 4);  // rounded down
    }
}

TEST(DgemmDef, FinishesTheLastColumnsInColumnOrder) {
  if (test::current_cpu_type() == 0 && qel_blas_def_dgemm_is_amd_fam10h()) GTEST_SKIP() << "family 10h path";
  // With A not transposed the one to three columns after the kernels' groups share one pass over
  // A; each element keeps the bits of the matrix-vector product on its column: beta once, then
  // A(i, l)*(op(B)(l, j)*alpha) added for l ascending.
  for (Op tb : kOps)
    for (Int n : {5, 6, 7})
      for (Int m : {7, 40})
        for (Int k : {3, 10})
          for (double beta : {0.0, 1.0, -0.75}) {
            const Product p{N, tb, m, n, k, 1.25, beta, static_cast<int>(8 * (m % 2)), 1 + n % 2};
            Operands o(p, 13 * n + m + k);
            fill_wild(o.a, 6 + k);
            fill_wild(o.b, 8 + n);
            run(&qel_blas_dgemm_def, p, o);
            for (Int j = n - n % 4; j < n; ++j)
              for (Int i = 0; i < m; ++i) {
                double want = beta == 0.0 ? 0.0 : beta * o.c_before(i, j);
                for (Int l = 0; l < k; ++l) want = o.av(p, i, l) * (o.bv(p, l, j) * p.alpha) + want;
                ASSERT_TRUE(same_bits(o.c(i, j), want))
                    << test::describe(p) << " at (" << i << ", " << j << ")";
              }
            ASSERT_TRUE(o.c.padding_intact()) << test::describe(p);
          }
}

TEST(DgemmDefAmd, AddsKBlocksInOrder) {
  // kb: k < 256 up to 4 and at least 128; 257..511 half rounded up to 4; else 256.
  for (Driver d : {&qel_blas_def_dgemm_amd_large, &qel_blas_def_dgemm_amd_small})
    for (Op ta : kOps)
      for (Op tb : kOps) {
        expect_block_order(d, {ta, tb, 9, 7, 258, 1.5, 0.5, 8, 1}, 132, 8, 7);
        expect_block_order(d, {ta, tb, 8, 6, 600, 1.0, 1.0}, 256, 8, 6);
        expect_block_order(d, {ta, tb, 12, 5, 101, -2.0, 0.0, 8}, 128, 12, 5);
      }
}

bool is_family_10h() {
  const platform::CpuidRegs r = qel_serv_cpuid_source()(0, 0);
  char v[12];
  std::memcpy(v, &r.ebx, 4);
  std::memcpy(v + 4, &r.edx, 4);
  std::memcpy(v + 8, &r.ecx, 4);
  const std::uint32_t eax = qel_serv_cpuid_source()(1, 0).eax;
  return std::memcmp(v, "AuthenticAMD", 12) == 0 && ((eax >> 8) & 0xF) == 0xF && ((eax >> 20) & 0xFF) == 1;
}

TEST(DgemmDefAmd, PacksAlphaTimesAInGroupsOfFourRows) {
  // Group g of the panel at g*ld, step l at 4*l: alpha*op(A)(4g..4g+3, l), zeros from k to kpad,
  // the doubles between 4*kpad and ld untouched; the same bits from A and from its transpose,
  // whatever the phase of A and the parity of lda.
  const double alpha = -1.75;
  for (Int m : {4, 8, 12, 15})
    for (Int k : {1, 5, 8})
      for (int phase : {0, 8})
        for (Int pad : {0, 1}) {
          const Int kpad = (k + 3) / 4 * 4, ld = 4 * kpad + 6, groups = m / 4;
          test::GuardedMatrix<double> a(m, k, m + pad, phase), at(k, m, k + pad, phase);
          a.fill_random(static_cast<std::uint64_t>(3 * m + k));
          for (Int i = 0; i < m; ++i)
            for (Int l = 0; l < k; ++l) at(l, i) = a(i, l);
          alignas(16) double panel_n[2][4 * 8 * 4 + 6 * 4];
          for (auto& panel : panel_n)
            for (double& v : panel) v = 99.0;
          qel_blas_def_dgemm_amd_copya_n(m, k, a.data(), a.ld(), panel_n[0], ld, alpha);
          qel_blas_def_dgemm_amd_copya_t(m, k, at.data(), at.ld(), panel_n[1], ld, alpha);
          for (const auto& panel : panel_n)
            for (Int g = 0; g < groups + 1; ++g)
              for (Int e = 0; e < ld && g * ld + e < static_cast<Int>(std::size(panel)); ++e) {
                const Int l = e / 4, r = e % 4;
                const double want =
                    g == groups ? 99.0 : (l >= kpad ? 99.0 : (l >= k ? 0.0 : alpha * a(4 * g + r, l)));
                ASSERT_TRUE(same_bits(panel[g * ld + e], want))
                    << "m=" << m << " k=" << k << " phase=" << phase << " pad=" << pad << " group " << g
                    << " double " << e;
              }
        }
}

TEST(DgemmDefAmd, IsTakenOnFamily10hOnly) {
  const bool fam10h = is_family_10h();
  EXPECT_EQ(qel_blas_def_dgemm_is_amd_fam10h(), fam10h ? 1 : 0);
  // On such a processor the type 0 driver is the family 10h path, bit for bit.
  const Product p{T, N, 13, 11, 70, 1.0, 0.5, 8};
  Operands x(p, 5), y(p, 5);
  fill_wild(x.a, 1);
  fill_wild(y.a, 1);
  run(&qel_blas_dgemm_def, p, x);
  run(&qel_blas_def_dgemm_amd, p, y);
  bool same = true;
  for (Int j = 0; j < p.n; ++j)
    for (Int i = 0; i < p.m; ++i) same = same && same_bits(x.c(i, j), y.c(i, j));
  if (test::current_cpu_type() == 0 && fam10h) {
    EXPECT_TRUE(same);
  }
}

TEST(DgemmDef, WithoutWorkMemoryGivesTheSmallMultiply) {
  for (Driver d : {&qel_blas_dgemm_def, &qel_blas_def_dgemm_amd_large, &qel_blas_def_dgemm_amd_small})
    for (Op ta : kOps)
      for (Op tb : kOps) {
        const Product p{ta, tb, 37, 29, 140, 1.25, -0.5, 8, 1};
        Operands o(p, 3), want(p, 3);
        {
          test::HeapFailure refuse(0);
          run(d, p, o);
          EXPECT_GT(refuse.requests(), 0);
        }
        qel_blas_def_dgemm_scalec(p.m, p.n, p.beta, want.c.data(), want.c.ld());
        qel_blas_def_dgemm_small(ta, tb, p.m, p.n, p.k, p.alpha, want.a.data(), want.a.ld(), want.b.data(),
                                 want.b.ld(), 1.0, want.c.data(), want.c.ld());
        for (Int j = 0; j < p.n; ++j)
          for (Int i = 0; i < p.m; ++i)
            ASSERT_TRUE(same_bits(o.c(i, j), want.c(i, j)))
                << test::describe(p) << " at (" << i << ", " << j << ")";
      }
}

}  // namespace
}  // namespace qel
