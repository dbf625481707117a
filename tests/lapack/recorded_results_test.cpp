// Results recorded bit for bit: routines whose real and complex forms share one body or whose
// code was rearranged, fed fixed inputs that enter their scaling, deflation, sorting, workspace
// and error paths, with a hash of every output compared against the one that the earlier forms
// produced under the same processor profile, on one thread. A change in the order of a sum, a
// threshold or a branch shows here even where a residual test stays within its bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/types.h"
#include "lapack/generalized/hgeqz.h"
#include "lapack/linear/gecon.h"
#include "lapack/linear/latrs.h"
#include "lapack/orthogonal/apply_blocked.h"
#include "lapack/svd/bdsdc.h"
#include "lapack/svd/bdsqr.h"
#include "lapack/svd/gelsd.h"
#include "lapack/svd/gesdd.h"
#include "lapack/symmetric/divide.h"
#include "service/threads.h"
#include "support/heap.h"
#include "support/profiles.h"
#include "support/recorded.h"

namespace qel {
namespace {

using test::Hash;
using test::Stream;

class RecordedResults : public testing::Test {
 protected:
  void SetUp() override { qel_serv_set_num_threads(1); }
};

/// The hash each case gave under each processor profile, recorded from the earlier forms.
const test::RecordedTable& recorded();

void expect(const std::string& name, const Hash& got) { test::expect_recorded(recorded(), name, got); }

/// Triangles that enter each path of the scaled solve: plain, a tiny, a zero and a small
/// diagonal, huge entries, a huge right-hand side and huge off-diagonal columns.
template <Scalar T>
void latrs_cases(const char* routine) {
  const std::string trans_codes = is_complex<T> ? "NTC" : "NT";
  for (Int n : {2, 3, 7, 33}) {
    for (int kind = 0; kind < 7; ++kind) {
      Hash h;
      for (char uplo : {'U', 'L'})
        for (char trans : trans_codes)
          for (char diag : {'N', 'U'})
            for (char normin : {'N', 'Y'}) {
              Stream r{1000u + static_cast<std::uint64_t>(n * 31 + kind)};
              const Int lda = n + 3;
              std::vector<T> a(lda * n), x(n);
              for (auto& v : a) v = r.value<T>();
              for (auto& v : x) v = r.value<T>();
              for (Int j = 0; j < n; ++j) {
                if (kind == 1) a[j + j * lda] = a[j + j * lda] * 1e-300;
                if (kind == 2 && j % 3 == 1) a[j + j * lda] = T{};
                if (kind == 4) a[j + j * lda] = a[j + j * lda] * 1e-5;
                for (Int i = 0; i < n; ++i) {
                  if (kind == 3) a[i + j * lda] = a[i + j * lda] * 1e300;
                  if (kind == 6 && i != j) a[i + j * lda] = a[i + j * lda] * 1e307;
                }
              }
              if (kind == 5)
                for (auto& v : x) v = v * 1e307;
              std::vector<double> cnorm(n, 0.0);
              if (normin == 'Y') {
                for (Int j = 0; j < n; ++j)
                  for (Int i = 0; i < n; ++i) {
                    if (uplo == 'U' ? i >= j : i <= j) continue;
                    const T v = a[i + j * lda];
                    if constexpr (is_complex<T>) {
                      cnorm[j] += std::fabs(v.re) + std::fabs(v.im);
                    } else {
                      cnorm[j] += std::fabs(v);
                    }
                  }
              }
              double scale = -7;
              Int info = -99;
              if constexpr (is_complex<T>) {
                qel_lapack_zlatrs(uplo, trans, diag, normin, n, a.data(), lda, x.data(), scale, cnorm.data(),
                                  info);
              } else {
                qel_lapack_dlatrs(uplo, trans, diag, normin, n, a.data(), lda, x.data(), scale, cnorm.data(),
                                  info);
              }
              h.add(x);
              h.add(scale);
              h.add(cnorm);
              h.add(info);
            }
      expect(std::string(routine) + " n" + std::to_string(n) + " kind" + std::to_string(kind), h);
    }
  }
}

/// Tridiagonals: random; glued blocks with repeated eigenvalues; many close eigenvalues and
/// negligible couplings; the second difference matrix.
void tridiagonal(int kind, Int n, Stream& r, std::vector<double>& d, std::vector<double>& e) {
  d.assign(n, 0.0);
  e.assign(n - 1, 0.0);
  for (Int i = 0; i < n; ++i) {
    const bool inner = i + 1 < n;
    if (kind == 0) {
      d[i] = r.next();
      if (inner) e[i] = r.next();
    } else if (kind == 1) {
      d[i] = std::fabs(static_cast<double>(i % 21) - 10);
      if (inner) e[i] = 1;
    } else if (kind == 2) {
      d[i] = static_cast<double>(i % 4);
      if (inner) e[i] = i % 17 == 0 ? 1e-15 : 1e-3 * r.next();
    } else {
      d[i] = 2;
      if (inner) e[i] = -1;
    }
  }
}

template <Scalar T>
void stedc_cases(const char* routine) {
  for (Int n : {30, 130, 260}) {
    for (int kind = 0; kind < 4; ++kind) {
      Hash h;
      for (char compz : {'I', 'V'}) {
        Stream r{77u + static_cast<std::uint64_t>(n + kind)};
        std::vector<double> d, e;
        tridiagonal(kind, n, r, d, e);
        const Int ldz = n + 1;
        std::vector<T> z(ldz * n, T{});
        if (compz == 'V')
          for (auto& v : z) v = r.value<T>();
        Int info = -99;
        std::vector<Int> iwork(6 + 6 * n + 5 * n * 10);
        if constexpr (is_complex<T>) {
          std::vector<zcomplex> work(n * n + 1);
          std::vector<double> rwork(1 + 4 * n + 2 * n * 10 + 3 * n * n + 2 * n * n);
          qel_lapack_zstedc(compz, n, d.data(), e.data(), z.data(), ldz, work.data(),
                            static_cast<Int>(work.size()), rwork.data(), static_cast<Int>(rwork.size()),
                            iwork.data(), static_cast<Int>(iwork.size()), info);
        } else {
          std::vector<double> work(1 + 4 * n + 2 * n * 10 + 4 * n * n);
          qel_lapack_dstedc(compz, n, d.data(), e.data(), z.data(), ldz, work.data(),
                            static_cast<Int>(work.size()), iwork.data(), static_cast<Int>(iwork.size()),
                            info);
        }
        h.add(d);
        h.add(z);
        h.add(info);
      }
      expect(std::string(routine) + " n" + std::to_string(n) + " kind" + std::to_string(kind), h);
    }
  }
}

/// The norm estimator driven by products with a fixed matrix and its (conjugate) transpose.
template <Scalar T>
void lacn2_cases(const char* routine) {
  for (Int n : {1, 2, 3, 5, 30}) {
    Hash h;
    for (int kind = 0; kind < 5; ++kind) {
      Stream r{11u + static_cast<std::uint64_t>(n * 7 + kind)};
      std::vector<T> a(n * n);
      for (Int i = 0; i < n * n; ++i) {
        double re = r.next(), im = r.next();
        if (kind == 1) re = i % (n + 1) == 0 ? 1.0 : 0.0;
        if (kind == 2) re = std::fabs(re);
        if (kind == 3) re = i % (n + 1) == 0 ? 1e-300 : re;
        if (kind == 4) im = 1e-310;
        if constexpr (is_complex<T>) {
          a[i] = zcomplex{re, kind == 1 || kind == 3 ? 0.0 : im};
        } else {
          a[i] = re;
        }
      }
      std::vector<T> x(n), v(n);
      std::vector<Int> isgn(n);
      double est = 0;
      Int kase = 0, j = 0, step = 0, iter = 0, rounds = 0;
      for (;;) {
        if constexpr (is_complex<T>) {
          qel_lapack_zlacn2(n, v.data(), x.data(), est, kase, j, step, iter);
        } else {
          qel_lapack_dlacn2(n, v.data(), x.data(), isgn.data(), est, kase, j, step, iter);
        }
        h.add(x);
        h.add(kase);
        h.add(est);
        if (kase == 0 || ++rounds > 100) break;
        std::vector<T> y(n, T{});
        for (Int row = 0; row < n; ++row)
          for (Int col = 0; col < n; ++col)
            y[row] += (kase == 1 ? a[row + col * n] : conj(a[col + row * n])) * x[col];
        x = y;
      }
      h.add(v);
      h.add(rounds);
    }
    expect(std::string(routine) + " n" + std::to_string(n), h);
  }
}

/// The blocked products with Q, at the queried, a short and a long workspace, narrow and wide
/// sets of reflectors (the short one makes the routine hold its own block).
template <Scalar T, class Apply>
void apply_cases(const char* routine, Apply&& apply) {
  for (Int m : {0, 5, 70, 200}) {
    Hash h;
    for (Int n : {3, 90})
      for (char side : {'L', 'R'})
        for (char trans : {'N', is_complex<T> ? 'C' : 'T'})
          for (int lwmode = 0; lwmode < 3; ++lwmode) {
            const Int nq = side == 'L' ? m : n;
            for (Int k : {nq / 3, nq}) {
              Stream r{7u + static_cast<std::uint64_t>(m * 3 + n + k)};
              const Int lda = std::max<Int>(1, std::max(nq, k)) + 1, ldc = std::max<Int>(1, m) + 2;
              std::vector<T> a(lda * std::max(nq, k) + 1), tau(k + 1), c(ldc * n + 1);
              for (auto& v : a) v = r.value<T>();
              for (auto& v : tau) v = r.value<T>();
              for (auto& v : c) v = r.value<T>();
              const Int lwork = lwmode == 0   ? -1
                                : lwmode == 1 ? std::max<Int>(1, side == 'L' ? n : m)
                                              : 64 * (k + std::max(m, n) * 8) + 4096;
              std::vector<T> work(std::max<Int>(lwork, 1) + 1);
              Int info = -99;
              apply(side, trans, m, n, k, a.data(), lda, tau.data(), c.data(), ldc, work.data(), lwork, info);
              h.add(c);
              h.add(work[0]);
              h.add(info);
            }
          }
    expect(std::string(routine) + " m" + std::to_string(m), h);
  }
}

/// The QZ iteration on Hessenberg-triangular pairs with an infinite eigenvalue, and each bad
/// argument in turn.
template <Scalar T>
void hgeqz_cases(const char* routine) {
  Hash h;
  for (Int n : {0, 1, 2, 6, 25})
    for (char job : {'E', 'S'})
      for (char comp : {'N', 'I', 'V'}) {
        Stream r{5u + static_cast<std::uint64_t>(n)};
        std::vector<T> hm(n * n), t(n * n);
        for (Int j = 0; j < n; ++j)
          for (Int i = 0; i < n; ++i) {
            if (i <= j + 1) hm[i + j * n] = r.value<T>();
            if (i <= j) t[i + j * n] = r.value<T>();
          }
        if (n > 3) t[2 + 2 * n] = T{};
        const Int ld = std::max<Int>(1, n);
        std::vector<T> q(n * n + 1), z(n * n + 1), work(4 * n + 4), alpha(n + 1), beta(n + 1);
        for (auto& v : q) v = r.value<T>();
        for (auto& v : z) v = r.value<T>();
        Int info = -99;
        if constexpr (is_complex<T>) {
          std::vector<double> rwork(n + 1);
          qel_lapack_zhgeqz(job, comp, comp, n, 1, n, hm.data(), ld, t.data(), ld, alpha.data(), beta.data(),
                            q.data(), ld, z.data(), ld, work.data(), static_cast<Int>(work.size()),
                            rwork.data(), info);
        } else {
          std::vector<double> alphai(n + 1);
          qel_lapack_dhgeqz(job, comp, comp, n, 1, n, hm.data(), ld, t.data(), ld, alpha.data(),
                            alphai.data(), beta.data(), q.data(), ld, z.data(), ld, work.data(),
                            static_cast<Int>(work.size()), info);
          h.add(alphai);
        }
        h.add(hm);
        h.add(t);
        h.add(alpha);
        h.add(beta);
        h.add(q);
        h.add(z);
        h.add(info);
        h.add(work[0]);
      }
  for (int bad = 0; bad < 11; ++bad) {
    const char job = bad == 0 ? 'X' : 'S', compq = bad == 1 ? 'X' : 'I', compz = bad == 2 ? 'X' : 'I';
    const Int n = bad == 3 ? -1 : 4, ilo = bad == 4 ? 0 : 1, ihi = bad == 5 ? 9 : 4, ldh = bad == 6 ? 3 : 4;
    const Int ldt = bad == 7 ? 3 : 4, ldq = bad == 8 ? 0 : 4, ldz = bad == 9 ? 0 : 4,
              lwork = bad == 10 ? 2 : 40;
    std::vector<T> m(64);
    std::vector<double> rm(64);
    Int info = 0;
    testing::internal::CaptureStdout();
    if constexpr (is_complex<T>) {
      qel_lapack_zhgeqz(job, compq, compz, n, ilo, ihi, m.data(), ldh, m.data(), ldt, m.data(), m.data(),
                        m.data(), ldq, m.data(), ldz, m.data(), lwork, rm.data(), info);
    } else {
      qel_lapack_dhgeqz(job, compq, compz, n, ilo, ihi, m.data(), ldh, m.data(), ldt, m.data(), m.data(),
                        m.data(), m.data(), ldq, m.data(), ldz, m.data(), lwork, info);
    }
    const std::string report = testing::internal::GetCapturedStdout();
    h.bytes(report.data(), report.size());
    h.add(info);
  }
  expect(routine, h);
}

/// The SVD drivers over every path and job, at the minimum, a middle and the optimal workspace
/// (the smaller ones make the overwriting job take its products in blocks of rows or columns).
template <Scalar T>
void gesdd_cases(const char* routine) {
  constexpr Int shapes[][2] = {{40, 10}, {17, 10}, {12, 10}, {10, 10}, {10, 12}, {10, 17}, {10, 40}, {7, 1},
                               {1, 7},   {60, 30}, {30, 60}, {52, 30}, {30, 52}, {45, 40}, {40, 45}};
  for (const auto& sh : shapes) {
    const Int m = sh[0], n = sh[1], k = std::min(m, n);
    Hash h;
    for (char jobz : {'N', 'O', 'S', 'A'}) {
      const SvdWork ws =
          is_complex<T> ? qel_lapack_zgesdd_sizes(jobz, m, n) : qel_lapack_dgesdd_sizes(jobz, m, n);
      for (const Int lwork : {ws.minwrk, (ws.minwrk + ws.maxwrk) / 2, ws.maxwrk}) {
        Stream r{3u + static_cast<std::uint64_t>(m * 61 + n)};
        const Int lda = m + 1, ldu = m + 2, ldvt = n + 1;
        std::vector<T> a(lda * n), u(ldu * m, T{}), vt(ldvt * n, T{}), work(lwork);
        for (auto& v : a) v = r.value<T>();
        std::vector<double> s(k);
        std::vector<Int> iwork(8 * k);
        Int info = -99;
        if constexpr (is_complex<T>) {
          std::vector<double> rwork(5 * k * k + 7 * k);
          qel_lapack_zgesdd(jobz, m, n, a.data(), lda, s.data(), u.data(), ldu, vt.data(), ldvt, work.data(),
                            lwork, rwork.data(), iwork.data(), info);
        } else {
          qel_lapack_dgesdd(jobz, m, n, a.data(), lda, s.data(), u.data(), ldu, vt.data(), ldvt, work.data(),
                            lwork, iwork.data(), info);
        }
        h.add(s);
        h.add(u);
        h.add(vt);
        if (jobz == 'O') h.add(a);
        h.add(work[0]);
        h.add(info);
      }
    }
    expect(std::string(routine) + " " + std::to_string(m) + "x" + std::to_string(n), h);
  }
}

/// The bidiagonal QR iteration: upper and lower, values only (handed to dqds) and with each set
/// of vectors, on sizes below and above the batch of stored sweeps; unbatched, each sweep applied
/// at once from the caller's work, as when the batch block is refused.
void bdsqr_cases(bool unbatched) {
  for (Int n : {1, 2, 9, 40, 130}) {
    std::optional<test::HeapFailure> refuse;
    if (unbatched) refuse.emplace(0);
    Hash h;
    for (char uplo : {'U', 'L'})
      for (int vectors = 0; vectors < 4; ++vectors) {
        Stream r{19u + static_cast<std::uint64_t>(n)};
        std::vector<double> d(n), e(n);
        for (auto& v : d) v = r.next();
        for (auto& v : e) v = r.next();
        const Int ncvt = vectors & 1 ? n : 0, nru = vectors & 2 ? n + 3 : 0, ncc = vectors == 3 ? 5 : 0;
        const Int ldvt = n + 1, ldu = nru + 1, ldc = n + 2;
        std::vector<double> vt(ldvt * std::max<Int>(ncvt, 1)), u(ldu * n), c(ldc * std::max<Int>(ncc, 1));
        for (auto& v : vt) v = r.next();
        for (auto& v : u) v = r.next();
        for (auto& v : c) v = r.next();
        std::vector<double> work(4 * n);
        Int info = -99;
        qel_lapack_dbdsqr(uplo, n, ncvt, nru, ncc, d.data(), e.data(), vt.data(), ldvt, u.data(), ldu,
                          c.data(), ldc, work.data(), info);
        h.add(d);
        h.add(vt);
        h.add(u);
        h.add(c);
        h.add(info);
      }
    // Every order above 1 with vectors asks for the batch block, and is refused it.
    if (unbatched && n > 1) {
      EXPECT_GT(refuse->requests(), 0);
    }
    expect("dbdsqr n" + std::to_string(n) + (unbatched ? " unbatched" : ""), h);
  }
}

/// The bidiagonal divide and conquer with vectors, explicit and compact: upper and lower, on
/// sizes below the leaf size and over one, two and three tree levels, with random entries,
/// negligible off-diagonal entries (the last one among them, which leaves a row of its own) and
/// zero diagonal entries. Q and IQ are hashed whole, so that an entry put in the wrong place shows.
void bdsdc_cases() {
  for (Int n : {1, 2, 20, 26, 60, 130}) {
    Hash h;
    for (char compq : {'I', 'P'})
      for (char uplo : {'U', 'L'})
        for (int kind = 0; kind < 3; ++kind) {
          Stream r{23u + static_cast<std::uint64_t>(n * 3 + kind)};
          std::vector<double> d(n), e(std::max<Int>(1, n - 1));
          for (auto& v : d) v = r.next();
          for (auto& v : e) v = r.next();
          for (Int i = 0; i + 1 < n; ++i)
            if (kind == 1 && (i % 9 == 4 || i == n - 2)) e[i] = e[i] * 1e-18;
          for (Int i = 0; i < n; i += 7)
            if (kind == 2) d[i] = 0.0;
          const Int ld = n + 1;
          const bool compact = compq == 'P';
          std::vector<double> u(ld * n, 0.0), vt(ld * n, 0.0), q(compact ? 128 * n : 1, 0.0);
          std::vector<double> work(3 * n * n + 8 * n + 800, 0.0);
          std::vector<Int> iq(compact ? 32 * n : 1, 0), iwork(8 * n, 0);
          Int info = -99;
          qel_lapack_dbdsdc(uplo, compq, n, d.data(), e.data(), u.data(), ld, vt.data(), ld, q.data(),
                            iq.data(), work.data(), iwork.data(), info);
          EXPECT_EQ(info, 0) << "n " << n << " " << compq << uplo << " kind " << kind;
          h.add(d);
          h.add(e);
          h.add(u);
          h.add(vt);
          h.add(q);
          h.add(iq);
          h.add(info);
        }
    expect("dbdsdc n" + std::to_string(n), h);
  }
}

/// The smallest lwork the least-squares driver accepts, found by asking it with a zero matrix
/// (which returns right after the workspace test).
Int gelsd_minimum(Int m, Int n, Int nrhs, Int lda, Int ldb, Int top) {
  std::vector<double> a(lda * n, 0.0), b(ldb * std::max<Int>(1, nrhs)), s(std::max<Int>(1, std::min(m, n)));
  std::vector<double> w(std::max<Int>(1, top));
  std::vector<Int> iw(std::max<Int>(1, qel_lapack_dgelsd_liwork(m, n)));
  Int lo = 1, hi = top;
  testing::internal::CaptureStdout();
  while (lo < hi) {
    const Int mid = (lo + hi) / 2;
    Int rank = 0, info = 0;
    qel_lapack_dgelsd(m, n, nrhs, a.data(), lda, b.data(), ldb, s.data(), -1.0, rank, w.data(), mid,
                      iw.data(), info);
    if (info == -12) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  testing::internal::GetCapturedStdout();
  return lo;
}

/// The least-squares driver over its paths (QR first, tall direct, LQ first, wide direct, with
/// the divide and conquer tree once min(m, n) passes the leaf size) at the smallest accepted,
/// the queried and a larger workspace (which gives the copy of L the leading dimension of A), on
/// full and deficient rank, with 0, 1 and 3 right-hand sides.
void gelsd_cases() {
  constexpr Int shapes[][2] = {{40, 10}, {17, 10}, {12, 10}, {10, 12}, {10, 17}, {10, 40}, {7, 1},
                               {1, 7},   {80, 30}, {40, 30}, {30, 30}, {30, 40}, {30, 80}, {60, 61}};
  for (const auto& sh : shapes) {
    const Int m = sh[0], n = sh[1], k = std::min(m, n);
    const Int lda = m + 1, ldb = std::max(m, n) + 2;
    Hash h;
    for (Int nrhs : {0, 1, 3})
      for (int kind = 0; kind < 2; ++kind) {
        double wq = 0;
        Int rank = -1, info = -99, iwq = 0;
        qel_lapack_dgelsd(m, n, nrhs, nullptr, lda, nullptr, ldb, nullptr, -1.0, rank, &wq, -1, &iwq, info);
        const Int top = static_cast<Int>(wq);
        for (const Int lwork : {gelsd_minimum(m, n, nrhs, lda, ldb, top), top, top + m * lda}) {
          Stream r{31u + static_cast<std::uint64_t>(m * 67 + n * 5 + nrhs)};
          std::vector<double> a(lda * n), b(ldb * std::max<Int>(1, nrhs)), s(k), work(lwork);
          for (auto& v : a) v = r.next();
          for (auto& v : b) v = r.next();
          // Every third column a copy of the one before: the rank falls to about 2n/3.
          if (kind == 1)
            for (Int j = 2; j < n; j += 3)
              for (Int i = 0; i < m; ++i) a[i + j * lda] = a[i + (j - 1) * lda];
          std::vector<Int> iwork(std::max<Int>(1, qel_lapack_dgelsd_liwork(m, n)));
          rank = -1;
          info = -99;
          qel_lapack_dgelsd(m, n, nrhs, a.data(), lda, b.data(), ldb, s.data(), kind == 1 ? 1e-10 : -1.0,
                            rank, work.data(), lwork, iwork.data(), info);
          EXPECT_EQ(info, 0) << m << "x" << n << " nrhs " << nrhs << " lwork " << lwork;
          h.add(a);
          h.add(b);
          h.add(s);
          h.add(rank);
          h.add(info);
          h.add(work[0]);
        }
      }
    expect("dgelsd " + std::to_string(m) + "x" + std::to_string(n), h);
  }
}

TEST_F(RecordedResults, ScaledTriangularSolve) {
  latrs_cases<double>("dlatrs");
  latrs_cases<zcomplex>("zlatrs");
}

TEST_F(RecordedResults, DivideAndConquerEigenpairs) {
  stedc_cases<double>("dstedc");
  stedc_cases<zcomplex>("zstedc");
}

TEST_F(RecordedResults, NormEstimator) {
  lacn2_cases<double>("dlacn2");
  lacn2_cases<zcomplex>("zlacn2");
}

TEST_F(RecordedResults, BlockedReflectorProducts) {
  apply_cases<double>("dormqr", qel_lapack_dormqr);
  apply_cases<double>("dormqr_seq", qel_lapack_dormqr_seq);
  apply_cases<double>("dormlq", qel_lapack_dormlq);
  apply_cases<zcomplex>("zunmql_seq", qel_lapack_zunmql_seq);
  apply_cases<zcomplex>("zunmqr", qel_lapack_zunmqr);
}

TEST_F(RecordedResults, QzIteration) {
  hgeqz_cases<double>("dhgeqz");
  hgeqz_cases<zcomplex>("zhgeqz");
}

TEST_F(RecordedResults, SingularValueDecomposition) {
  gesdd_cases<double>("dgesdd");
  gesdd_cases<zcomplex>("zgesdd");
  bdsqr_cases(false);
  bdsqr_cases(true);
  bdsdc_cases();
  gelsd_cases();
}

const test::RecordedTable& recorded() {
  static const test::RecordedTable all = {
#include "recorded_results.inc"
  };
  return all;
}

}  // namespace
}  // namespace qel
