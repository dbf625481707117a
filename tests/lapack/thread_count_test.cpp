// The threaded LAPACK routines open every region with the library's thread count, the count that
// their level-3 calls ask for too. A region that asks for none gets the OpenMP default instead,
// and a runtime whose team size keeps changing between the two ends and creates pool threads at
// every change. The test sets the default and the library's count apart and watches the team
// around each work-memory request that reaches the heap: the kernels inside the regions make
// such requests, so each one tells the size of the team that runs it. The late interchanges of the
// recursive LU only swap rows and make none; their region takes its swap as a parameter, and the
// test hands it one that tells its team in the same way. (The band factorization's and the
// eigenvector trees' regions only copy, zero and solve in place, and make none.)
#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/types.h"
#include "lapack/band/gbtrf.h"
#include "lapack/band/gbtrs.h"
#include "lapack/linear/getrf.h"
#include "lapack/linear/lu_check.h"
#include "lapack/linear/packed.h"
#include "lapack/symmetric/lasr.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {
namespace {

constexpr int library_count = 3, openmp_default = 5;

/// Requests made inside a region, split by whether its team had the library's count.
constinit std::atomic<long> g_in_named_team{0}, g_in_other_team{0};
constinit std::atomic<int> g_other_size{0};

/// Counts a call made inside a region by the size of its team.
void note_team() {
  if (omp_get_level() >= 1) {
    const int team = omp_get_team_size(1);
    if (team == library_count) {
      g_in_named_team.fetch_add(1);
    } else {
      g_in_other_team.fetch_add(1);
      g_other_size.store(team);
    }
  }
}

void* watching_malloc(std::size_t n) {
  note_team();
  return std::malloc(n);
}

/// Row interchanges that only tell their team.
void watching_dlaswp(Int, double*, Int, Int, Int, const Int*, Int) { note_team(); }

/// While alive: the library's count and the OpenMP default differ, and every work-memory request
/// reaches the watching heap.
class Watch {
 public:
  Watch() : saved_heap_(qel_serv_heap()), saved_default_(omp_get_max_threads()) {
    qel_serv_set_num_threads(library_count);
    omp_set_num_threads(openmp_default);
    g_in_named_team.store(0);
    g_in_other_team.store(0);
    qel_serv_heap().malloc = &watching_malloc;
    qel_serv_heap().free = &std::free;
    qel_serv_mm_bypass_cache(true);
  }
  ~Watch() {
    qel_serv_mm_bypass_cache(false);
    qel_serv_heap() = saved_heap_;
    omp_set_num_threads(saved_default_);
    qel_serv_set_num_threads(saved_default_);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

 private:
  HeapTable saved_heap_;
  int saved_default_;
};

template <class T>
std::vector<T> values(Int count, unsigned seed) {
  const auto v = test::random_matrix(count, 1, count, seed);
  std::vector<T> out(static_cast<std::size_t>(count));
  for (Int i = 0; i < count; ++i) {
    if constexpr (is_complex<T>) {
      out[i] = {v[i], v[(i + 1) % count]};
    } else {
      out[i] = v[i];
    }
  }
  return out;
}

/// A packed triangle (upper) with a dominant diagonal.
template <class T>
std::vector<T> packed_upper(Int n, unsigned seed) {
  auto ap = values<T>(n * (n + 1) / 2, seed);
  for (Int j = 1; j <= n; ++j) ap[j * (j + 1) / 2 - 1] = ap[j * (j + 1) / 2 - 1] + T{4.0};
  return ap;
}

struct Case {
  const char* name;
  std::function<void()> run;
};

const Case cases[] = {
    {"dgetrf_ib",
     [] {
       const Int n = 600;
       auto a = values<double>(n * n, 1);
       std::vector<Int> ipiv(n);
       Int info = 0;
       qel_lapack_dgetrf_ib(n, n, a.data(), n, ipiv.data(), info, 0, 0);
     }},
    {"zgetrf_ib",
     [] {
       const Int n = 400;
       auto a = values<zcomplex>(n * n, 2);
       std::vector<Int> ipiv(n);
       Int info = 0;
       qel_lapack_zgetrf_ib(n, n, a.data(), n, ipiv.data(), info, 0, 0);
     }},
    {"late interchanges",
     [] {
       const Int k = 200, nb = 32;
       std::vector<double> a(static_cast<std::size_t>(k * k));
       std::vector<Int> ipiv(k);
       late_interchanges(library_count, k, nb, a.data(), k, ipiv.data(), watching_dlaswp);
     }},
    {"zgbtrs",
     [] {
       const Int n = 300, kl = 20, ku = 30, ldab = 2 * kl + ku + 1, nrhs = 300;
       auto ab = values<zcomplex>(ldab * n, 3);
       auto b = values<zcomplex>(n * nrhs, 4);
       std::vector<Int> ipiv(n);
       Int info = 0;
       qel_lapack_zgbtrf_seq(n, n, kl, ku, ab.data(), ldab, ipiv.data(), info);
       qel_lapack_zgbtrs('N', n, kl, ku, nrhs, ab.data(), ldab, ipiv.data(), b.data(), n, info);
     }},
    {"ztptrs",
     [] {
       const Int n = 300, nrhs = 64;
       const auto ap = packed_upper<zcomplex>(n, 5);
       auto b = values<zcomplex>(n * nrhs, 6);
       Int info = 0;
       qel_lapack_ztptrs('U', 'N', 'N', n, nrhs, ap.data(), b.data(), n, info);
     }},
    {"dlasr3",
     [] {
       const Int m = 500, n = 400, k = 8;
       std::vector<double> cs(static_cast<std::size_t>((m - 1) * 2 * k));
       for (Int i = 0; i < (m - 1) * k; ++i) {
         cs[2 * i] = std::cos(0.1 * static_cast<double>(i));
         cs[2 * i + 1] = std::sin(0.1 * static_cast<double>(i));
       }
       auto a = values<double>(m * n, 7);
       std::vector<double> work(static_cast<std::size_t>(4 * k * k + k * n));
       Int info = 0;
       qel_lapack_dlasr3('L', 'V', 'F', m, n, k, cs.data(), m - 1, a.data(), m, work.data(), 0, info);
     }},
};

TEST(ThreadCount, EveryRegionAsksForTheLibraryCount) {
  if (qel_serv_get_dynamic() != 0) GTEST_SKIP() << "needs QEL_DYNAMIC=false, so that the count is not capped";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      const Watch watch;
      c.run();
    }
    EXPECT_GT(g_in_named_team.load(), 0) << "no request seen inside a region of " << library_count;
    EXPECT_EQ(g_in_other_team.load(), 0) << "a region ran with " << g_other_size.load() << " threads";
  }
}

}  // namespace
}  // namespace qel
