// Threaded calls that keep their bits from one call to the next: in dynamic mode, on four threads
// (the LU also on eight), each routine below is called several times on the same input in the same
// buffers (so neither the data nor its alignment changes) at sizes that reach its threaded path,
// with few and with many column blocks per thread, and every call gives the first call's bits. The
// threaded Cholesky, whose tasks follow the timing, is not here. The threaded QR and its users and
// the LU on eight threads are, at column counts where no narrow last block can join a group on any
// CPU type: the last column block full, at the widest small-product threshold of the multiply (5
// columns real, 8 complex), or, for the QR's groups that start at even blocks, the blocks even in
// number, and for the LU's runs of two from the first, odd.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "lapack/linear/getrf.h"
#include "lapack/linear/lu_check.h"
#include "qel/cblas.h"
#include "qel/lapack.h"
#include "qel/service.h"

namespace {

using Buffer = std::vector<double>;  // complex data as pairs

Buffer values(int count, unsigned seed) { return qel::test::random_matrix(count, 1, count, seed); }

/// A packed upper triangle of order n (real, or complex with `parts` 2) with a dominant diagonal.
Buffer packed_dominant(int n, int parts, unsigned seed) {
  Buffer ap = values(parts * n * (n + 1) / 2, seed);
  for (int j = 1; j <= n; ++j) ap[parts * (j * (j + 1) / 2 - 1)] += 2.0 * n;
  return ap;
}

/// Calls `call` several times, each after copying the state of `buffers` at entry back into the
/// same storage, and expects every call to leave the buffers with the first call's bits. A LAPACK
/// call passes its `info`, which must come back 0 each time: a call that refused its arguments or
/// stopped early would repeat without doing the work.
template <class Info = int>
void expect_repeats(std::initializer_list<Buffer*> buffers, const std::function<void()>& call,
                    const Info* info = nullptr) {
  std::vector<Buffer> input, first;
  for (const Buffer* b : buffers) input.push_back(*b);
  for (int r = 0; r < 5; ++r) {
    std::size_t i = 0;
    for (Buffer* b : buffers) std::memcpy(b->data(), input[i++].data(), b->size() * sizeof(double));
    call();
    if (info != nullptr) {
      EXPECT_EQ(*info, 0) << "call " << r + 1;
    }
    i = 0;
    for (const Buffer* b : buffers) {
      if (r == 0) {
        first.push_back(*b);
      } else {
        EXPECT_EQ(std::memcmp(b->data(), first[i].data(), b->size() * sizeof(double)), 0)
            << "call " << r + 1 << " changed buffer " << i;
      }
      ++i;
    }
  }
}

struct Case {
  const char* name;
  std::function<void(int)> run;  // the order of the problem
  std::vector<int> orders;       // few column blocks per thread, and many
  int threads = 4;
};

constexpr CBLAS_LAYOUT col = CblasColMajor;
const double z_one[2] = {1.0, 0.0}, z_alpha[2] = {0.5, -0.25};

/// The general, symmetric and triangular level-3 products of order n, real and complex.
void level3(int n) {
  Buffer a = values(n * n, 1), b = values(n * n, 2), c = values(n * n, 3);
  Buffer za = values(2 * n * n, 4), zb = values(2 * n * n, 5), zc = values(2 * n * n, 6);
  for (int i = 0; i < n; ++i) a[i + i * n] += n, za[2 * (i + i * n)] += n;
  const std::function<void()> real[] = {
      [&] {
        cblas_dgemm(col, CblasNoTrans, CblasTrans, n, n, n, 0.5, a.data(), n, b.data(), n, 1.0, c.data(), n);
      },
      [&] { cblas_dsymm(col, CblasLeft, CblasUpper, n, n, 0.5, a.data(), n, b.data(), n, 1.0, c.data(), n); },
      [&] { cblas_dsyrk(col, CblasLower, CblasNoTrans, n, n, 0.5, a.data(), n, 1.0, c.data(), n); },
      [&] {
        cblas_dsyr2k(col, CblasUpper, CblasTrans, n, n, 0.5, a.data(), n, b.data(), n, 1.0, c.data(), n);
      },
      [&] {
        cblas_dtrmm(col, CblasRight, CblasUpper, CblasNoTrans, CblasNonUnit, n, n, 0.5, a.data(), n, b.data(),
                    n);
      },
      [&] {
        cblas_dtrsm(col, CblasLeft, CblasLower, CblasNoTrans, CblasNonUnit, n, n, 0.5, a.data(), n, b.data(),
                    n);
      },
  };
  for (const auto& call : real) expect_repeats({&b, &c}, call);
  const std::function<void()> complex[] = {
      [&] {
        cblas_zgemm(col, CblasConjTrans, CblasNoTrans, n, n, n, z_alpha, za.data(), n, zb.data(), n, z_one,
                    zc.data(), n);
      },
      [&] {
        cblas_zsymm(col, CblasRight, CblasLower, n, n, z_alpha, za.data(), n, zb.data(), n, z_one, zc.data(),
                    n);
      },
      [&] {
        cblas_zhemm(col, CblasLeft, CblasUpper, n, n, z_alpha, za.data(), n, zb.data(), n, z_one, zc.data(),
                    n);
      },
      [&] { cblas_zsyrk(col, CblasUpper, CblasNoTrans, n, n, z_alpha, za.data(), n, z_one, zc.data(), n); },
      [&] { cblas_zherk(col, CblasLower, CblasConjTrans, n, n, 0.5, za.data(), n, 1.0, zc.data(), n); },
      [&] {
        cblas_zsyr2k(col, CblasLower, CblasTrans, n, n, z_alpha, za.data(), n, zb.data(), n, z_one, zc.data(),
                     n);
      },
      [&] {
        cblas_zher2k(col, CblasUpper, CblasNoTrans, n, n, z_alpha, za.data(), n, zb.data(), n, 1.0, zc.data(),
                     n);
      },
      [&] {
        cblas_ztrmm(col, CblasLeft, CblasLower, CblasConjTrans, CblasUnit, n, n, z_alpha, za.data(), n,
                    zb.data(), n);
      },
      [&] {
        cblas_ztrsm(col, CblasRight, CblasUpper, CblasNoTrans, CblasNonUnit, n, n, z_alpha, za.data(), n,
                    zb.data(), n);
      },
  };
  for (const auto& call : complex) expect_repeats({&zb, &zc}, call);
}

/// The matrix-vector products and the long dot product and update: m = 4n rows, n columns.
void level2(int n) {
  const int m = 4 * n;
  Buffer a = values(2 * m * n, 1), x = values(2 * m, 2), y = values(2 * m, 3);
  expect_repeats(
      {&y}, [&] { cblas_dgemv(col, CblasNoTrans, m, n, 0.5, a.data(), m, x.data(), 1, 1.0, y.data(), 1); });
  expect_repeats(
      {&y}, [&] { cblas_dgemv(col, CblasTrans, m, n, 0.5, a.data(), m, x.data(), 1, 1.0, y.data(), 1); });
  expect_repeats({&y}, [&] {
    cblas_zgemv(col, CblasNoTrans, m, n, z_alpha, a.data(), m, x.data(), 1, z_one, y.data(), 1);
  });
  expect_repeats({&y}, [&] {
    cblas_zgemv(col, CblasConjTrans, m, n, z_alpha, a.data(), m, x.data(), 1, z_one, y.data(), 1);
  });
  const int len = 2 * m * n;
  Buffer dot(1), v = values(len, 4);
  expect_repeats({&dot}, [&] { dot[0] = cblas_ddot(len, a.data(), 1, v.data(), 1); });
  expect_repeats({&v}, [&] { cblas_daxpy(len, 0.5, a.data(), 1, v.data(), 1); });
}

/// The task-scheduled LU (alone and in the solvers) and the recursive threaded LU, real and complex.
void lu(int n) {
  Buffer a = values(n * n, 1), za = values(2 * n * n, 2);
  std::vector<int> ipiv(n);
  std::vector<qel::Int> ipiv64(n);
  int info = 0;
  qel::Int info64 = 0;
  expect_repeats(
      {&a}, [&] { dgetrf(&n, &n, a.data(), &n, ipiv.data(), &info); }, &info);
  expect_repeats(
      {&za}, [&] { zgetrf(&n, &n, za.data(), &n, ipiv.data(), &info); }, &info);
  Buffer b = values(2 * n * n, 3);
  expect_repeats(
      {&a, &b}, [&] { dgesv(&n, &n, a.data(), &n, ipiv.data(), b.data(), &n, &info); }, &info);
  expect_repeats(
      {&za, &b}, [&] { zgesv(&n, &n, za.data(), &n, ipiv.data(), b.data(), &n, &info); }, &info);
  expect_repeats(
      {&a}, [&] { qel::qel_lapack_dgetrf_ib(n, n, a.data(), n, ipiv64.data(), info64, 0, 0); }, &info64);
  expect_repeats(
      {&za},
      [&] {
        qel::qel_lapack_zgetrf_ib(n, n, reinterpret_cast<qel::zcomplex*>(za.data()), n, ipiv64.data(), info64,
                                  0, 0);
      },
      &info64);
}

/// The band, tridiagonal and packed solvers with n right-hand sides of order n.
void band_and_packed(int n) {
  int kl = 40, ku = 70, ldab = 2 * kl + ku + 1, nrhs = n, info = 0;
  Buffer ab = values(2 * ldab * n, 1), b = values(2 * n * nrhs, 2);
  for (int j = 0; j < n; ++j) ab[kl + ku + j * ldab] += 4.0 * kl, ab[2 * (kl + ku + j * ldab)] += 4.0 * kl;
  std::vector<int> ipiv(n);
  expect_repeats(
      {&ab, &b}, [&] { dgbsv(&n, &kl, &ku, &nrhs, ab.data(), &ldab, ipiv.data(), b.data(), &n, &info); },
      &info);
  expect_repeats(
      {&ab, &b}, [&] { zgbsv(&n, &kl, &ku, &nrhs, ab.data(), &ldab, ipiv.data(), b.data(), &n, &info); },
      &info);
  Buffer dl = values(n - 1, 3), d = values(n, 4), du = values(n - 1, 5), du2(n - 2);
  dgttrf(&n, dl.data(), d.data(), du.data(), du2.data(), ipiv.data(), &info);
  expect_repeats(
      {&b},
      [&] {
        dgttrs("N", &n, &nrhs, dl.data(), d.data(), du.data(), du2.data(), ipiv.data(), b.data(), &n, &info);
      },
      &info);
  Buffer ap = packed_dominant(n, 1, 6), zap = packed_dominant(n, 2, 7);
  expect_repeats(
      {&ap}, [&] { dpptrf("U", &n, ap.data(), &info); }, &info);
  expect_repeats(
      {&zap}, [&] { zpptrf("U", &n, zap.data(), &info); }, &info);
  expect_repeats(
      {&b}, [&] { dpptrs("U", &n, &nrhs, ap.data(), b.data(), &n, &info); }, &info);
  expect_repeats(
      {&b}, [&] { zpptrs("U", &n, &nrhs, zap.data(), b.data(), &n, &info); }, &info);
  expect_repeats(
      {&b}, [&] { dtptrs("U", "T", "N", &n, &nrhs, ap.data(), b.data(), &n, &info); }, &info);
  expect_repeats(
      {&b}, [&] { ztptrs("U", "C", "N", &n, &nrhs, zap.data(), b.data(), &n, &info); }, &info);
}

/// The symmetric and Hermitian eigensolvers and the square SVD (threaded reductions, trees and
/// rotations).
void eigen_and_svd(int n) {
  Buffer a = values(2 * n * n, 1), w(n), u(2 * n * n), vt(2 * n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < j; ++i) a[i + j * n] = a[j + i * n];
  int info = 0, lwork = -1, lrwork = -1, liwork = -1, iq = 0;
  double q = 0, rq = 0, zq[2] = {0, 0};
  dsyevd("V", "U", &n, a.data(), &n, w.data(), &q, &lwork, &iq, &liwork, &info);
  Buffer work(static_cast<std::size_t>(q) * 2), rwork;
  std::vector<int> iwork(std::max(iq, 8 * n));
  lwork = static_cast<int>(q), liwork = iq;
  expect_repeats(
      {&a, &w},
      [&] {
        dsyevd("V", "U", &n, a.data(), &n, w.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
      },
      &info);
  lwork = -1, liwork = -1;
  zheevd("V", "L", &n, a.data(), &n, w.data(), zq, &lwork, &rq, &lrwork, &iq, &liwork, &info);
  work.resize(static_cast<std::size_t>(2 * zq[0])), rwork.resize(static_cast<std::size_t>(rq)),
      iwork.resize(iq);
  lwork = static_cast<int>(zq[0]), lrwork = static_cast<int>(rq), liwork = iq;
  expect_repeats(
      {&a, &w},
      [&] {
        zheevd("V", "L", &n, a.data(), &n, w.data(), work.data(), &lwork, rwork.data(), &lrwork, iwork.data(),
               &liwork, &info);
      },
      &info);
  lwork = -1;
  dgesdd("A", &n, &n, a.data(), &n, w.data(), u.data(), &n, vt.data(), &n, &q, &lwork, iwork.data(), &info);
  work.resize(static_cast<std::size_t>(q)), iwork.resize(8 * n), lwork = static_cast<int>(q);
  expect_repeats(
      {&a, &w, &u, &vt},
      [&] {
        dgesdd("A", &n, &n, a.data(), &n, w.data(), u.data(), &n, vt.data(), &n, work.data(), &lwork,
               iwork.data(), &info);
      },
      &info);
  lwork = -1;
  rwork.resize(static_cast<std::size_t>(5 * n * n + 7 * n));
  zgesdd("S", &n, &n, a.data(), &n, w.data(), u.data(), &n, vt.data(), &n, zq, &lwork, rwork.data(),
         iwork.data(), &info);
  work.resize(static_cast<std::size_t>(2 * zq[0])), lwork = static_cast<int>(zq[0]);
  expect_repeats(
      {&a, &w, &u, &vt},
      [&] {
        zgesdd("S", &n, &n, a.data(), &n, w.data(), u.data(), &n, vt.data(), &n, work.data(), &lwork,
               rwork.data(), iwork.data(), &info);
      },
      &info);
}

/// The general eigensolvers, whose threads are those of the products inside.
void general_eigen(int n) {
  Buffer a = values(2 * n * n, 1), w(n), wi(n), zw(2 * n), u(2 * n * n), vt(2 * n * n), rwork(2 * n);
  int info = 0, lwork = -1;
  double q = 0, zq[2] = {0, 0};
  Buffer work;
  dgeev("N", "V", &n, a.data(), &n, w.data(), wi.data(), u.data(), &n, vt.data(), &n, &q, &lwork, &info);
  work.resize(static_cast<std::size_t>(q)), lwork = static_cast<int>(q);
  expect_repeats(
      {&a, &w, &wi, &vt},
      [&] {
        dgeev("N", "V", &n, a.data(), &n, w.data(), wi.data(), u.data(), &n, vt.data(), &n, work.data(),
              &lwork, &info);
      },
      &info);
  lwork = -1;
  zgeev("V", "N", &n, a.data(), &n, zw.data(), u.data(), &n, vt.data(), &n, zq, &lwork, rwork.data(), &info);
  work.resize(static_cast<std::size_t>(2 * zq[0])), lwork = static_cast<int>(zq[0]);
  expect_repeats(
      {&a, &zw, &u},
      [&] {
        zgeev("V", "N", &n, a.data(), &n, zw.data(), u.data(), &n, vt.data(), &n, work.data(), &lwork,
              rwork.data(), &info);
      },
      &info);
}

/// The threaded QR and its users, real, on n columns: the pivoted QR with every column fixed on
/// 400 rows, the tall SVD and least squares on 1000 rows, and the generalized eigensolver of order
/// n (the QR of B).
void qr_users_real(int n) {
  int m = 400, tall = 1000, nrhs = 3, rank = 0, info = 0, lwork = -1, iq = 0;
  const double rcond = -1.0;
  double q = 0;
  Buffer a = values(tall * n, 1), tau(n), s(n), u(tall * n), vt(n * n), b = values(tall * nrhs, 2), work;
  std::vector<int> jpvt(n), iwork(8 * n);
  dgeqp3(&m, &n, a.data(), &m, jpvt.data(), tau.data(), &q, &lwork, &info);
  work.resize(static_cast<std::size_t>(q)), lwork = static_cast<int>(q);
  expect_repeats(
      {&a, &tau},
      [&] {
        std::fill(jpvt.begin(), jpvt.end(), 1);
        dgeqp3(&m, &n, a.data(), &m, jpvt.data(), tau.data(), work.data(), &lwork, &info);
      },
      &info);
  lwork = -1;
  dgesdd("S", &tall, &n, a.data(), &tall, s.data(), u.data(), &tall, vt.data(), &n, &q, &lwork, iwork.data(),
         &info);
  work.resize(static_cast<std::size_t>(q)), lwork = static_cast<int>(q);
  expect_repeats(
      {&a, &s, &u, &vt},
      [&] {
        dgesdd("S", &tall, &n, a.data(), &tall, s.data(), u.data(), &tall, vt.data(), &n, work.data(), &lwork,
               iwork.data(), &info);
      },
      &info);
  lwork = -1;
  dgelsd(&tall, &n, &nrhs, a.data(), &tall, b.data(), &tall, s.data(), &rcond, &rank, &q, &lwork, &iq, &info);
  work.resize(static_cast<std::size_t>(q)), iwork.resize(std::max(iq, 1)), lwork = static_cast<int>(q);
  expect_repeats(
      {&a, &b, &s},
      [&] {
        dgelsd(&tall, &n, &nrhs, a.data(), &tall, b.data(), &tall, s.data(), &rcond, &rank, work.data(),
               &lwork, iwork.data(), &info);
      },
      &info);
  Buffer bb = values(n * n, 3), ar(n), ai(n), beta(n), vl(n * n), vr(n * n);
  lwork = -1;
  dggev("V", "V", &n, a.data(), &n, bb.data(), &n, ar.data(), ai.data(), beta.data(), vl.data(), &n,
        vr.data(), &n, &q, &lwork, &info);
  work.resize(static_cast<std::size_t>(q)), lwork = static_cast<int>(q);
  expect_repeats(
      {&a, &bb, &ar, &ai, &beta, &vl, &vr},
      [&] {
        dggev("V", "V", &n, a.data(), &n, bb.data(), &n, ar.data(), ai.data(), beta.data(), vl.data(), &n,
              vr.data(), &n, work.data(), &lwork, &info);
      },
      &info);
}

/// The complex twins of the QR users above, on n columns.
void qr_users_complex(int n) {
  int m = 400, tall = 1000, info = 0, lwork = -1;
  double zq[2] = {0, 0};
  Buffer a = values(2 * tall * n, 1), tau(2 * n), s(n), u(2 * tall * n), vt(2 * n * n), work;
  Buffer rwork(std::max(5 * n * n + 7 * n, 8 * n));
  std::vector<int> jpvt(n), iwork(8 * n);
  zgeqp3(&m, &n, a.data(), &m, jpvt.data(), tau.data(), zq, &lwork, rwork.data(), &info);
  work.resize(static_cast<std::size_t>(2 * zq[0])), lwork = static_cast<int>(zq[0]);
  expect_repeats(
      {&a, &tau},
      [&] {
        std::fill(jpvt.begin(), jpvt.end(), 1);
        zgeqp3(&m, &n, a.data(), &m, jpvt.data(), tau.data(), work.data(), &lwork, rwork.data(), &info);
      },
      &info);
  lwork = -1;
  zgesdd("S", &tall, &n, a.data(), &tall, s.data(), u.data(), &tall, vt.data(), &n, zq, &lwork, rwork.data(),
         iwork.data(), &info);
  work.resize(static_cast<std::size_t>(2 * zq[0])), lwork = static_cast<int>(zq[0]);
  expect_repeats(
      {&a, &s, &u, &vt},
      [&] {
        zgesdd("S", &tall, &n, a.data(), &tall, s.data(), u.data(), &tall, vt.data(), &n, work.data(), &lwork,
               rwork.data(), iwork.data(), &info);
      },
      &info);
  Buffer bb = values(2 * n * n, 3), alpha(2 * n), beta(2 * n), vl(2 * n * n), vr(2 * n * n);
  lwork = -1;
  zggev("V", "V", &n, a.data(), &n, bb.data(), &n, alpha.data(), beta.data(), vl.data(), &n, vr.data(), &n,
        zq, &lwork, rwork.data(), &info);
  work.resize(static_cast<std::size_t>(2 * zq[0])), lwork = static_cast<int>(zq[0]);
  expect_repeats(
      {&a, &bb, &alpha, &beta, &vl, &vr},
      [&] {
        zggev("V", "V", &n, a.data(), &n, bb.data(), &n, alpha.data(), beta.data(), vl.data(), &n, vr.data(),
              &n, work.data(), &lwork, rwork.data(), &info);
      },
      &info);
}

const Case cases[] = {
    {"level 3 products", level3, {200, 400}},
    {"matrix-vector products, dot, update", level2, {300, 1000}},
    {"LU factorizations", lu, {300, 600}},
    // On five to eight threads the real LU deals its block columns (nb 16) in runs of two: 512 ends
    // on a full block, and 513 has an odd number of them, so its last block of one column has no
    // neighbour to join.
    {"LU factorizations on eight threads", lu, {512, 513}, 8},
    {"band, tridiagonal and packed solvers", band_and_packed, {300, 500}},
    {"symmetric eigensolvers and the square SVD", eigen_and_svd, {150, 300}},
    {"general eigensolvers", general_eigen, {80, 160}},
    // nb 8: 104 whole blocks, 101 a last block of 5, 105 fourteen blocks; nb 16: 168 a last block of 8.
    {"real QR users", qr_users_real, {101, 104, 105}},
    {"complex QR users", qr_users_complex, {104, 168}},
};

TEST(Repeat, ThreadedCallsGiveTheSameBitsOnTheSameInput) {
  for (const Case& c : cases)
    for (int n : c.orders) {
      SCOPED_TRACE(testing::Message() << c.name << ", order " << n);
      QEL_Set_Num_Threads(c.threads);
      c.run(n);
    }
}

}  // namespace
