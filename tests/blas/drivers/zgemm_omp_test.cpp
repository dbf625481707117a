// The threaded complex multiply over the library's own tables: the split test and the partition
// choice, the front on the profile's CPU type, and each partition entered directly with teams of
// even and odd size, against the long double oracle; without work memory as well.
#include <gtest/gtest.h>
#include <omp.h>

#include "blas/drivers/zgemm_omp.h"
#include "blas/zgemm_check.h"
#include "service/cpu.h"
#include "service/threads.h"
#include "support/heap.h"
#include "support/profiles.h"

namespace qel {
namespace {

using test::ZOperands;
using test::ZProduct;

constexpr Op N = Op::NoTrans, T = Op::Trans, C = Op::ConjTrans;
constexpr zcomplex z(double re, double im) { return {re, im}; }

class Threads {
 public:
  explicit Threads(int n) { qel_serv_set_num_threads(n); }
  ~Threads() { qel_serv_set_num_threads(omp_get_max_threads()); }
};

TEST(ZgemmSplit, ThresholdsShrinkWithTheTeam) {
  struct Row {
    Int nthr, m, n, k;
    bool split;
  };
  for (const Row& r : {Row{2, 18, 18, 18, false}, Row{2, 19, 19, 19, true}, Row{4, 19, 19, 19, false},
                       Row{4, 20, 20, 20, true}, Row{2, 6, 1, 256, false}, Row{2, 6, 1, 257, true},
                       Row{4, 6, 1, 128, false}, Row{4, 6, 1, 129, true}, Row{2, 2000, 1, 2000, true}})
    EXPECT_EQ(qel_blas_zgemm_split(r.nthr, r.m, r.n, r.k), r.split) << r.nthr << " " << r.m << " " << r.k;
}

TEST(ZgemmSplit, PartitionChoice) {
  using P = ZgemmPartition;
  struct Row {
    qel_cpu_type type;
    bool sse41;
    Int m, n, k;
    P want;
  };
  for (const Row& r :
       {Row{cpu_sse42, false, 400, 400, 400, P::TwoDSse42},
        Row{cpu_sse42, false, 399, 400, 400, P::TwoDSse42}, Row{cpu_sse42, false, 1000, 400, 300, P::OneD},
        Row{cpu_sse42, false, 300, 700, 1000, P::OneD}, Row{cpu_sse42, false, 800, 400, 300, P::TwoDSse42},
        Row{cpu_ssse3, true, 400, 400, 200, P::TwoDAbcopy},
        Row{cpu_ssse3, true, 600, 600, 128, P::TwoDAbcopy},
        Row{cpu_ssse3, true, 7000, 3000, 10, P::TwoDAbcopy},
        Row{cpu_ssse3, true, 399, 100, 300, P::TwoDAbcopy}, Row{cpu_ssse3, true, 400, 400, 199, P::TwoD},
        Row{cpu_ssse3, true, 600, 599, 128, P::TwoD}, Row{cpu_ssse3, true, 500, 300, 2000, P::TwoD},
        Row{cpu_ssse3, true, 399, 400, 1000, P::TwoD}, Row{cpu_ssse3, false, 7000, 3000, 1000, P::TwoD}})
    EXPECT_EQ(qel_blas_zgemm_partition(r.type, r.sse41, 4, r.m, r.n, r.k), r.want) << r.m << " " << r.n;
}

void front(const ZProduct& p) {
  ZOperands o(p);
  qel_blas_zgemm(p.ta, p.tb, p.m, p.n, p.k, p.alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), p.beta,
                 o.c.data(), o.c.ld());
  EXPECT_EQ(test::check_product(p, o), 0);
}

TEST(ZgemmFront, MeetsTheOracleOnEveryOperationPair) {
  for (int team : {4, 3})
    for (Op ta : {N, T, C})
      for (Op tb : {N, T, C}) {
        const Threads threads(team);
        front(ZProduct{ta, tb, 121, 93, 70, z(1.5, -0.5), z(0.5, 1), 8, 1});
        front(ZProduct{ta, tb, 37, 37, 37, z(-1, 0), z(1, 0)});
        front(ZProduct{ta, tb, 301, 41, 9, z(1, 1), z(0, 0), 0, 2, true});
      }
}

TEST(ZgemmFront, ScalarCases) {
  const Threads four(4);
  const double nan = test::quiet_nan();
  front(ZProduct{N, N, 200, 100, 50, z(0, 0), z(2, 0)});
  front(ZProduct{N, T, 200, 100, 50, z(0, 0), z(0, 0), 8, 1, true});
  front(ZProduct{C, N, 40, 64, 300, z(nan, 0), z(1, 0)});
  front(ZProduct{T, C, 40, 64, 300, z(1, 0), z(1, nan)});
  front(ZProduct{N, N, 60, 50, 40, z(0, 1), z(1, 0.5)});
}

/// The product C += alpha*op(A)*op(B) of a partition on a C the front would have scaled.
template <class F>
void partition(F f, int nthr, const ZProduct& p) {
  ZOperands o(p);
  f(nthr, p.ta, p.tb, p.m, p.n, p.k, p.alpha, o.a.data(), o.a.ld(), o.b.data(), o.b.ld(), o.c.data(),
    o.c.ld());
  EXPECT_EQ(test::check_product(p, o), 0) << nthr;
}

TEST(ZgemmPartitions, EveryPartitionOfTheProfilesType) {
  const qel_cpu_type type = test::current_cpu_type();
  const bool sse41 = type == cpu_ssse3 && qel_serv_has_sse41() != 0;
  const auto one_d = [](Int nthr, Op ta, Op tb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                        Int lda, const zcomplex* b, Int ldb, zcomplex* c, Int ldc) {
    qel_blas_zgemm_1d(nthr, ta, tb, m, n, k, alpha, a, lda, b, ldb, z(1, 0), c, ldc);
  };
  // Odd m, n mod 4 = 1..3, k over several k blocks, a C 8 bytes off, teams of 3 to 8.
  const ZProduct shapes[] = {{N, C, 203, 57, 300, z(1, -1), z(1, 0), 8, 1},
                             {C, T, 130, 9, 257, z(0.5, 2), z(1, 0), 0, 2},
                             {T, N, 9, 211, 65, z(1, 0), z(1, 0), 8, 1},
                             {N, N, 66, 35, 127, z(-1, 0.5), z(1, 0), 0, 1}};
  for (int nthr : {2, 3, 5, 8})
    for (const ZProduct& p : shapes) {
      partition(one_d, nthr, p);
      if (type == cpu_sse42) partition(zgemm_2D_sse42, nthr, p);
      if (type == cpu_ssse3) partition(zgemm_2D, nthr, p);
      if (sse41) partition(zgemm_2D_abcopy_abx_m_km_par_p_sse41, nthr, p);
    }
  // A short odd k on CPU type 2 without SSE4.1: the row block stays within its A panel.
  if (type == cpu_ssse3 && !sse41) partition(zgemm_2D, 2, ZProduct{N, N, 24000, 4, 5, z(1, 0), z(1, 0)});
  if (type == cpu_sse42) partition(zgemm_2D_sse42, 4, ZProduct{T, N, 20, 5002, 8, z(1, 1), z(1, 0), 8});
  if (sse41) {
    // Fewer rows than twice the team: every row still gets its update.
    partition(zgemm_2D_abcopy_abx_m_km_par_p_sse41, 8, ZProduct{N, T, 13, 40, 30, z(1, 0), z(1, 0)});
    // An odd team: the last slab takes about two shares of rows.
    partition(zgemm_2D_abcopy_abx_m_km_par_p_sse41, 3, ZProduct{C, N, 1201, 40, 20, z(1, 0), z(1, 0), 8});
  }
}

TEST(ZgemmPartitions, WithoutWorkMemoryTheProductIsStillRight) {
  const Threads four(4);
  const test::HeapFailure refuse(0);
  front(ZProduct{N, C, 203, 157, 300, z(1, -1), z(0.5, 0), 8, 1});
  front(ZProduct{T, N, 120, 150, 90, z(1, 0), z(0, 0), 0, 1, true});
}

}  // namespace
}  // namespace qel
