// What a host asks of the module as a whole, through its exports only: host threads that call
// different routines at once from the first call of the process on (the first test, so that its
// calls are the process's first), offsets beyond 2^31 elements, and the deepest calls on a thread
// with a Windows-sized stack of 1 MiB.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "qel/cblas.h"
#include "qel/lapack.h"
#include "qel/service.h"
#include "support/module.h"

namespace qel::test {
namespace {

using zc = std::complex<double>;

const Module& module() {
  static const Module m;
  return m;
}
template <class Fn>
Fn* lookup(const char* name) {
  Fn* f = module().get<Fn>(name);
  EXPECT_NE(f, nullptr) << name;
  return f;
}
/// The module's export of the name the public header declares, with the header's type.
#define QEL_EXPORT(name) lookup<decltype(name)>(#name)

/// Deterministic entries in [-1, 1).
double entry(std::uint64_t i) {
  std::uint64_t z = (i + 1) * 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z ^= z >> 27;
  return static_cast<double>(z >> 11) * 0x1p-52 - 1.0;
}
std::vector<double> random_real(std::size_t n, std::uint64_t seed) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = entry(seed * 1000003 + i);
  return v;
}
std::vector<zc> random_complex(std::size_t n, std::uint64_t seed) {
  std::vector<zc> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = {entry(seed * 1000003 + 2 * i), entry(seed * 1000003 + 2 * i + 1)};
  return v;
}
/// A symmetric positive definite matrix of order n with a well-spread spectrum.
std::vector<double> spd(int n, std::uint64_t seed) {
  std::vector<double> a = random_real(static_cast<std::size_t>(n) * n, seed);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < j; ++i) a[i + j * n] = a[j + i * n];
  for (int i = 0; i < n; ++i) a[i + i * n] += n;
  return a;
}

// ---------------------------------------------------------------------------------------------
// Eight host threads, each calling a different routine at once, as the process's first calls of
// the module: every dispatcher, the thread service and the work memory start up under contention.

/// Each task computes something and returns it flattened; run twice, the answers must agree.
std::vector<std::function<std::vector<double>()>> tasks() {
  const int n = 200;
  std::vector<std::function<std::vector<double>()>> t;
  t.push_back([=] {
    std::vector<double> a = random_real(n * n, 11), b = random_real(n * n, 12), c(n * n);
    QEL_EXPORT(cblas_dgemm)
    (CblasRowMajor, CblasTrans, CblasNoTrans, n, n, n, 1.0, a.data(), n, b.data(), n, 0.0, c.data(), n);
    return c;
  });
  t.push_back([=] {
    std::vector<zc> a = random_complex(n * n, 13), b = random_complex(n * n, 14), c(n * n);
    const zc one = 1.0, zero = 0.0;
    QEL_EXPORT(cblas_zgemm)
    (CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, &one, a.data(), n, b.data(), n, &zero, c.data(), n);
    std::vector<double> out;
    for (zc z : c) out.insert(out.end(), {z.real(), z.imag()});
    return out;
  });
  t.push_back([=] {
    int nn = n, info = 0;
    std::vector<double> a = random_real(n * n, 15);
    std::vector<int> ipiv(n);
    QEL_EXPORT(dgetrf)(&nn, &nn, a.data(), &nn, ipiv.data(), &info);
    a.push_back(info);
    return a;
  });
  t.push_back([=] {
    int nn = n, info = 0;
    std::vector<double> a = spd(n, 16);
    QEL_EXPORT(dpotrf)("L", &nn, a.data(), &nn, &info);
    a.push_back(info);
    return a;
  });
  t.push_back([=] {
    int nn = n, info = 0, lwork = 1 + 6 * n + 2 * n * n, liwork = 3 + 5 * n;
    std::vector<double> a = spd(n, 17), w(n), work(lwork);
    std::vector<int> iwork(liwork);
    QEL_EXPORT(dsyevd)
    ("N", "U", &nn, a.data(), &nn, w.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
    w.push_back(info);
    return w;
  });
  t.push_back([=] {
    int nn = n, info = 0, lwork = -1;
    double wq = 0.0;
    std::vector<double> a = random_real(n * n, 18), s(n);
    std::vector<int> iwork(8 * n);
    QEL_EXPORT(dgesdd)
    ("N", &nn, &nn, a.data(), &nn, s.data(), nullptr, &nn, nullptr, &nn, &wq, &lwork, iwork.data(), &info);
    lwork = static_cast<int>(wq);
    std::vector<double> work(lwork);
    QEL_EXPORT(dgesdd)
    ("N", &nn, &nn, a.data(), &nn, s.data(), nullptr, &nn, nullptr, &nn, work.data(), &lwork, iwork.data(),
     &info);
    s.push_back(info);
    return s;
  });
  t.push_back([=] {
    int nn = n, info = 0, lwork = 4 * n;
    std::vector<double> a = random_real(n * n, 19), wr(n), wi(n), work(lwork);
    QEL_EXPORT(dgeev)
    ("N", "N", &nn, a.data(), &nn, wr.data(), wi.data(), nullptr, &nn, nullptr, &nn, work.data(), &lwork,
     &info);
    wr.insert(wr.end(), wi.begin(), wi.end());
    wr.push_back(info);
    return wr;
  });
  t.push_back([=] {
    int nn = n, nrhs = 3, info = 0;
    std::vector<zc> a = random_complex(n * n, 20), b = random_complex(n * 3, 21);
    std::vector<int> ipiv(n);
    QEL_EXPORT(zgesv)(&nn, &nrhs, a.data(), &nn, ipiv.data(), b.data(), &nn, &info);
    std::vector<double> out;
    for (zc z : b) out.insert(out.end(), {z.real(), z.imag()});
    out.push_back(info);
    return out;
  });
  return t;
}

TEST(HostThreads, EightThreadsCallDifferentRoutinesFromTheFirstCall) {
#ifdef _OPENMP
  // Only the ThreadSanitizer build links the OpenMP runtime into the host (see CMakeLists.txt).
  // That runtime fails inside its own critical sections when eight roots start their first
  // parallel regions at once, so the host starts it first; the module's calls stay the first.
#pragma omp parallel num_threads(2)
  {}
#endif
  const auto work = tasks();
  ASSERT_EQ(work.size(), 8U);
  std::vector<std::vector<double>> first(work.size());
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < work.size(); ++k)
    threads.emplace_back([&, k] {
      // Start together, so that the first calls of the process overlap.
      ready.fetch_add(1);
      while (ready.load() < static_cast<int>(work.size())) std::this_thread::yield();
      first[k] = work[k]();
    });
  for (auto& t : threads) t.join();
  // The same calls once more, one after another: the same answers (threaded paths may split
  // differently, so they are compared to a rounding-level tolerance).
  for (std::size_t k = 0; k < work.size(); ++k) {
    const std::vector<double> again = work[k]();
    ASSERT_EQ(again.size(), first[k].size()) << k;
    double scale = 1.0;
    for (double v : again) scale = std::max(scale, std::abs(v));
    for (std::size_t i = 0; i < again.size(); ++i)
      ASSERT_NEAR(first[k][i], again[i], 1e-9 * scale) << "task " << k << " element " << i;
  }
}

// The sanitizer of the build, as g++ (macros) and clang (features) tell it.
#ifndef __has_feature
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_THREAD__) || __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// ---------------------------------------------------------------------------------------------
// Offsets beyond 2^31 elements: a leading dimension or increment near 2^31 over memory that is
// mapped sparsely, so that only the pages the call touches are backed.

class Sparse {
 public:
  explicit Sparse(std::size_t bytes) : bytes_(bytes) {
    void* p =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : p;
  }
  ~Sparse() {
    if (base_ != nullptr) munmap(base_, bytes_);
  }
  Sparse(const Sparse&) = delete;
  Sparse& operator=(const Sparse&) = delete;
  template <class T>
  T* as() const {
    return static_cast<T*>(base_);
  }

 private:
  std::size_t bytes_;
  void* base_;
};

constexpr int kHugeLd = 2147483647;  // the largest 32-bit leading dimension
constexpr std::size_t kHuge = static_cast<std::size_t>(kHugeLd);

TEST(HostOffsets, LeadingDimensionsNearTwoToThe31) {
  if (kThreadSanitizer) GTEST_SKIP() << "the race detector's shadow of a 68 GB mapping overlaps it";
  // Three columns kHugeLd apart: column 2 starts 2^32 - 2 elements after column 0.
  Sparse mem((2 * kHuge + 8) * sizeof(zc));
  double* a = mem.as<double>();
  ASSERT_NE(a, nullptr) << "no sparse mapping";
  const double a0[9] = {4, 1, 2, 1, 5, 1, 2, 1, 6};  // column-major, diagonally dominant
  const auto at = [&](int i, int j) -> double& { return a[i + static_cast<std::size_t>(j) * kHuge]; };

  // C := A*B with A taken from the huge columns.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) at(i, j) = a0[i + 3 * j];
  const double b[9] = {1, 0, 0, 0, 2, 0, 1, 1, 1};
  double c[9] = {};
  QEL_EXPORT(cblas_dgemm)
  (CblasColMajor, CblasNoTrans, CblasNoTrans, 3, 3, 3, 1.0, a, kHugeLd, b, 3, 0.0, c, 3);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      double want = 0.0;
      for (int l = 0; l < 3; ++l) want += a0[i + 3 * l] * b[l + 3 * j];
      EXPECT_EQ(c[i + 3 * j], want) << i << "," << j;
    }

  // The LU factors in place: the unpivoted factors of a diagonally dominant matrix.
  int n = 3, lda = kHugeLd, info = -1, ipiv[3] = {};
  QEL_EXPORT(dgetrf)(&n, &n, a, &lda, ipiv, &info);
  ASSERT_EQ(info, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ipiv[i], i + 1);
  double lu[9];
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) lu[i + 3 * j] = at(i, j);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      double sum = 0.0;
      for (int l = 0; l <= std::min(i, j); ++l) sum += (l == i ? 1.0 : lu[i + 3 * l]) * lu[l + 3 * j];
      EXPECT_NEAR(sum, a0[i + 3 * j], 1e-14) << i << "," << j;
    }

  // The Cholesky factor of the same pattern made symmetric.
  const double s0[9] = {4, 1, 2, 1, 5, 1, 2, 1, 6};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) at(i, j) = s0[i + 3 * j];
  QEL_EXPORT(dpotrf)("L", &n, a, &lda, &info);
  ASSERT_EQ(info, 0);
  for (int j = 0; j < 3; ++j)
    for (int i = j; i < 3; ++i) {
      double sum = 0.0;
      for (int l = 0; l <= j; ++l) sum += at(i, l) * at(j, l);
      EXPECT_NEAR(sum, s0[i + 3 * j], 1e-14) << i << "," << j;
    }
}

TEST(HostOffsets, ComplexColumnsAndIncrementsNearTwoToThe31) {
  if (kThreadSanitizer) GTEST_SKIP() << "the race detector's shadow of a 68 GB mapping overlaps it";
  Sparse mem((2 * kHuge + 8) * sizeof(zc));
  zc* a = mem.as<zc>();
  ASSERT_NE(a, nullptr) << "no sparse mapping";
  const auto at = [&](int i, int j) -> zc& { return a[i + static_cast<std::size_t>(j) * kHuge]; };
  zc a0[9];
  for (int k = 0; k < 9; ++k) a0[k] = {entry(k), entry(k + 9)};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) at(i, j) = a0[i + 3 * j];
  // y := A^H x from the huge columns.
  const zc x[3] = {{1, 2}, {-1, 0.5}, {0.25, -1}}, one = 1.0, zero = 0.0;
  zc y[3] = {};
  QEL_EXPORT(cblas_zgemv)(CblasColMajor, CblasConjTrans, 3, 3, &one, a, kHugeLd, x, 1, &zero, y, 1);
  for (int j = 0; j < 3; ++j) {
    zc want = 0.0;
    for (int i = 0; i < 3; ++i) want += std::conj(a0[i + 3 * j]) * x[i];
    EXPECT_NEAR(std::abs(y[j] - want), 0.0, 1e-15) << j;
  }
  // An increment of 2^31 - 1 elements: x(2) lies 2^32 - 2 elements after x(0).
  double* v = mem.as<double>();
  for (int k = 0; k < 3; ++k) v[static_cast<std::size_t>(k) * kHuge] = k + 1.0;
  double w[3] = {1, 1, 1};
  QEL_EXPORT(cblas_daxpy)(3, 2.0, v, kHugeLd, w, 1);
  EXPECT_EQ(w[0], 3.0);
  EXPECT_EQ(w[1], 5.0);
  EXPECT_EQ(w[2], 7.0);
}

// ---------------------------------------------------------------------------------------------
// The deepest calls on a 1 MiB stack: the host thread's (set here) and the workers' (OMP_STACKSIZE
// in the run's environment).

/// Runs body on a new thread with a stack of `bytes`; false when the thread cannot be made.
bool on_small_stack(std::size_t bytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t t;
  auto* copy = new std::function<void()>(body);
  const int rc = pthread_create(
      &t, &attr,
      [](void* p) -> void* {
        auto* f = static_cast<std::function<void()>*>(p);
        (*f)();
        delete f;
        return nullptr;
      },
      copy);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete copy;
    return false;
  }
  pthread_join(t, nullptr);
  return true;
}

/// The calls with the deepest stacks: recursions, stack squares of the multiplies and solves,
/// divide and conquer, the multishift QR. Each reports its info (or a residual failure as -999).
std::vector<std::pair<std::string, int>> deep_calls() {
  std::vector<std::pair<std::string, int>> out;
  const int n = 320, lwork_q = -1;
  int info = 0;
  {
    std::vector<double> a = random_real(n * n, 1), b = random_real(n * n, 2), c(n * n);
    QEL_EXPORT(cblas_dgemm)
    (CblasColMajor, CblasNoTrans, CblasTrans, n, n, n, 1.0, a.data(), n, b.data(), n, 0.0, c.data(), n);
    out.emplace_back("dgemm", std::isfinite(c[n * n - 1]) ? 0 : -999);
    for (int i = 0; i < n; ++i) a[i + i * n] += n;
    QEL_EXPORT(cblas_dtrsm)
    (CblasColMajor, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, n, n, 1.0, a.data(), n, c.data(), n);
    out.emplace_back("dtrsm", std::isfinite(c[n * n - 1]) ? 0 : -999);
  }
  {
    std::vector<zc> a = random_complex(n * n, 3), b = random_complex(n * n, 4), c(n * n);
    const zc one = 1.0, zero = 0.0;
    QEL_EXPORT(cblas_zgemm)
    (CblasColMajor, CblasNoTrans, CblasConjTrans, n, n, n, &one, a.data(), n, b.data(), n, &zero, c.data(),
     n);
    out.emplace_back("zgemm", std::isfinite(c[n * n - 1].real()) ? 0 : -999);
    for (int i = 0; i < n; ++i) a[i + i * n] += double(n);
    for (auto side : {CblasLeft, CblasRight}) {
      QEL_EXPORT(cblas_ztrsm)
      (CblasColMajor, side, CblasLower, CblasConjTrans, CblasNonUnit, n, n, &one, a.data(), n, c.data(), n);
      QEL_EXPORT(cblas_ztrmm)
      (CblasColMajor, side, CblasUpper, CblasNoTrans, CblasUnit, n, n, &one, a.data(), n, c.data(), n);
    }
    out.emplace_back("ztrsm/ztrmm", std::isfinite(c[n * n - 1].real()) ? 0 : -999);
    QEL_EXPORT(cblas_zherk)
    (CblasColMajor, CblasUpper, CblasNoTrans, n, n, 1.0, b.data(), n, 0.0, c.data(), n);
    QEL_EXPORT(cblas_zhemm)
    (CblasColMajor, CblasLeft, CblasUpper, n, n, &one, c.data(), n, a.data(), n, &zero, b.data(), n);
    out.emplace_back("zherk/zhemm", std::isfinite(b[n * n - 1].real()) ? 0 : -999);
    std::vector<int> ipiv(n);
    int nn = n;
    QEL_EXPORT(zgetrf)(&nn, &nn, a.data(), &nn, ipiv.data(), &info);
    out.emplace_back("zgetrf", info);
  }
  {
    int nn = n;
    std::vector<double> a = random_real(n * n, 5);
    std::vector<int> ipiv(n);
    QEL_EXPORT(dgetrf)(&nn, &nn, a.data(), &nn, ipiv.data(), &info);
    out.emplace_back("dgetrf", info);
    a = spd(n, 6);
    QEL_EXPORT(dpotrf)("U", &nn, a.data(), &nn, &info);
    out.emplace_back("dpotrf", info);
  }
  {
    int nn = n, lwork = -1, liwork = -1, iq = 0;
    double wq = 0.0;
    std::vector<double> a = spd(n, 7), w(n);
    QEL_EXPORT(dsyevd)("V", "L", &nn, a.data(), &nn, w.data(), &wq, &lwork, &iq, &liwork, &info);
    lwork = static_cast<int>(wq);
    liwork = iq;
    std::vector<double> work(lwork);
    std::vector<int> iwork(liwork);
    QEL_EXPORT(dsyevd)
    ("V", "L", &nn, a.data(), &nn, w.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
    out.emplace_back("dsyevd", info);
  }
  {
    const int m = n + 40;
    int mm = m, nn = n, lwork = lwork_q;
    double wq = 0.0;
    std::vector<double> a = random_real(m * n, 8), s(n), u(m * m), vt(n * n);
    std::vector<int> iwork(8 * n);
    QEL_EXPORT(dgesdd)
    ("A", &mm, &nn, a.data(), &mm, s.data(), u.data(), &mm, vt.data(), &nn, &wq, &lwork, iwork.data(), &info);
    lwork = static_cast<int>(wq);
    std::vector<double> work(lwork);
    QEL_EXPORT(dgesdd)
    ("A", &mm, &nn, a.data(), &mm, s.data(), u.data(), &mm, vt.data(), &nn, work.data(), &lwork, iwork.data(),
     &info);
    out.emplace_back("dgesdd", info);
  }
  {
    const int ne = 260;
    int nn = ne, lwork = -1;
    double wq = 0.0;
    std::vector<double> a = random_real(ne * ne, 9), wr(ne), wi(ne), vr(ne * ne);
    QEL_EXPORT(dgeev)
    ("N", "V", &nn, a.data(), &nn, wr.data(), wi.data(), nullptr, &nn, vr.data(), &nn, &wq, &lwork, &info);
    lwork = static_cast<int>(wq);
    std::vector<double> work(lwork);
    QEL_EXPORT(dgeev)
    ("N", "V", &nn, a.data(), &nn, wr.data(), wi.data(), nullptr, &nn, vr.data(), &nn, work.data(), &lwork,
     &info);
    out.emplace_back("dgeev", info);
  }
  return out;
}

TEST(HostStack, DeepestCallsFitOneMebibyte) {
  // The sanitizers' own frames take much of a small stack.
  if (kThreadSanitizer || kAddressSanitizer) GTEST_SKIP() << "stack sizes are not those of a plain build";
  std::vector<std::pair<std::string, int>> results;
  ASSERT_TRUE(on_small_stack(std::size_t{1} << 20, [&] { results = deep_calls(); }));
  ASSERT_FALSE(results.empty());
  for (const auto& [name, info] : results) EXPECT_EQ(info, 0) << name;
}

}  // namespace
}  // namespace qel::test
