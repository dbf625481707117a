// The heap failing at each allocation in turn, through the exports: for every call of the table
// the n-th request to the heap is refused, for each n up to the number of requests the call
// makes. Each run must give the result of the run with a heap that never refuses (to a rounding
// tolerance: a path without memory may add in another order) or report the failure on the
// standard output, and must leave no block behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "qel/cblas.h"
#include "qel/lapack.h"
#include "qel/service.h"
#include "support/heap.h"

namespace qel::test {
namespace {

using zc = std::complex<double>;
using Out = std::vector<double>;

// Hashes the index i to a number in [-1, 1). The shift by 11 keeps 53 bits, the product with 2^-52
// lies in [0, 2), and 1 is subtracted. There is no generator state, so a call that is run again
// gets bit-identical input, which the comparison of two runs rests on. The + 1 keeps index 0 from
// hashing to 0.
double entry(std::uint64_t i) {
  std::uint64_t z = (i + 1) * 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z ^= z >> 27;
  return static_cast<double>(z >> 11) * 0x1p-52 - 1.0;
}
std::vector<double> real(int count, int seed) {
  std::vector<double> v(static_cast<std::size_t>(count));
  // Each seed owns a stretch of 1000003 indices. The largest matrix here draws 51200 numbers, so
  // vectors made from different seeds share none.
  for (int i = 0; i < count; ++i) v[i] = entry(static_cast<std::uint64_t>(seed) * 1000003 + i);
  return v;
}
// Element i takes the draws 2i and 2i + 1 of its seed's stretch. A real vector of the same seed
// would repeat these numbers, so the calls below give each vector a seed of its own.
std::vector<zc> cplx(int count, int seed) {
  std::vector<zc> v(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    v[i] = {entry(static_cast<std::uint64_t>(seed) * 1000003 + 2 * i),
            entry(static_cast<std::uint64_t>(seed) * 1000003 + 2 * i + 1)};
  return v;
}
/// Positive definite (and Hermitian when complex) of order n.
template <class T>
std::vector<T> definite(int n, int seed) {
  // Fills the upper triangle column by column and mirrors it. The diagonal gets n added, so it is
  // at least n - 1, while the n - 1 other entries of a row have magnitudes of at most 1. That
  // diagonal dominance is what makes the real matrix positive definite.
  std::vector<T> a(static_cast<std::size_t>(n) * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= j; ++i) {
      const double re = entry(static_cast<std::uint64_t>(seed) * 1000003 + i + j * n);
      if constexpr (std::is_same_v<T, zc>) {
        // A Hermitian matrix has a real diagonal, so the imaginary part is drawn only off it, and
        // from other indices than the real part.
        const double im = i == j ? 0.0 : entry(static_cast<std::uint64_t>(seed) * 7919 + i + j * n);
        a[i + j * n] = {re + (i == j ? n : 0), im};
        a[j + i * n] = std::conj(a[i + j * n]);
      } else {
        a[i + j * n] = a[j + i * n] = re + (i == j ? n : 0);
      }
    }
  return a;
}
void put(Out& out, const std::vector<double>& v) { out.insert(out.end(), v.begin(), v.end()); }
// Real and imaginary parts go in as separate numbers, so distance() compares them one by one, as
// it does for real results.
void put(Out& out, const std::vector<zc>& v) {
  for (zc z : v) out.insert(out.end(), {z.real(), z.imag()});
}
/// Eigenvalues (re, im) in a canonical order: another path may deflate them in another order.
Out sorted_pairs(const std::vector<double>& re, const std::vector<double>& im) {
  std::vector<std::pair<double, double>> ev;
  for (std::size_t i = 0; i < re.size(); ++i) ev.emplace_back(re[i], im[i]);
  // Pairs compare by real part, then by imaginary part. The two members of a conjugate pair have
  // the same real part, so the one with the negative imaginary part comes first.
  std::sort(ev.begin(), ev.end());
  Out o;
  for (auto [r, i] : ev) o.insert(o.end(), {r, i});
  return o;
}
/// The lwork that a query (lwork = -1) answers in work[0].
int queried(double answer) { return std::max(1, static_cast<int>(answer)); }

// One entry of the table. run takes nothing and builds its own input at each call, because the
// routines overwrite their arguments and the sweep runs the same entry many times. What it returns
// is all that is compared, so an output that is not put into it goes unchecked.
struct Call {
  const char* name;
  std::function<Out()> run;
};

// Being at namespace scope, it can be read in the lambdas below without a capture.
const int n = 160;  // past the block sizes of the factorizations and the threading thresholds

// Builds the table. A routine that needs workspace is called twice, first with lwork = -1 to learn
// the size and then for the work itself. Workspace contents are not part of a result, and a LAPACK
// entry appends info so that a changed status counts as a changed result.
std::vector<Call> calls() {
  std::vector<Call> t;
  t.push_back({"cblas_dgemm", [] {
                 std::vector<double> a = real(n * n, 1), b = real(n * n, 2), c(n * n);
                 cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, n, n, n, 1.0, a.data(), n, b.data(), n,
                             0.0, c.data(), n);
                 return c;
               }});
  t.push_back({"cblas_zgemm", [] {
                 std::vector<zc> a = cplx(n * n, 3), b = cplx(n * n, 4), c(n * n);
                 // CBLAS takes complex scalars by address, so they need named variables.
                 const zc one = 1.0, zero = 0.0;
                 cblas_zgemm(CblasColMajor, CblasConjTrans, CblasNoTrans, n, n, n, &one, a.data(), n,
                             b.data(), n, &zero, c.data(), n);
                 Out o;
                 put(o, c);
                 return o;
               }});
  t.push_back({"cblas_ztrsm/ztrmm/zsymm", [] {
                 std::vector<zc> a = cplx(n * n, 5), b = cplx(n * n, 6), c(n * n);
                 // The shift by n makes the diagonal dominate. A triangular solve with purely
                 // random entries can magnify rounding enormously, and two correct paths would
                 // then differ by more than the tolerance.
                 for (int i = 0; i < n; ++i) a[i + i * n] += double(n);
                 const zc alpha{0.5, -1.0}, zero = 0.0;
                 cblas_ztrsm(CblasColMajor, CblasRight, CblasUpper, CblasConjTrans, CblasNonUnit, n, n,
                             &alpha, a.data(), n, b.data(), n);
                 // The three calls are chained: the solution left in b is multiplied in place here
                 // and then goes into zsymm. Returning c alone therefore covers all three.
                 cblas_ztrmm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, n, n, &alpha,
                             a.data(), n, b.data(), n);
                 cblas_zsymm(CblasColMajor, CblasLeft, CblasUpper, n, n, &alpha, a.data(), n, b.data(), n,
                             &zero, c.data(), n);
                 Out o;
                 put(o, c);
                 return o;
               }});
  t.push_back({"cblas_dtrsm/dsyr2k", [] {
                 std::vector<double> a = real(n * n, 7), b = real(n * n, 8), c(n * n);
                 for (int i = 0; i < n; ++i) a[i + i * n] += n;
                 cblas_dtrsm(CblasRowMajor, CblasLeft, CblasLower, CblasTrans, CblasNonUnit, n, n, 2.0,
                             a.data(), n, b.data(), n);
                 // Only the lower triangle of c is written. The rest keeps the zeros it was
                 // created with, so the whole array can be compared.
                 cblas_dsyr2k(CblasColMajor, CblasLower, CblasNoTrans, n, n, 1.0, a.data(), n, b.data(), n,
                              0.0, c.data(), n);
                 return c;
               }});
  t.push_back(
      {"cblas_zgemv/ztrsv row-major conjugate", [] {
         std::vector<zc> a = cplx(n * n, 9), x = cplx(n, 10), y(n);
         for (int i = 0; i < n; ++i) a[i + i * n] += double(n);
         const zc one = 1.0, zero = 0.0;
         cblas_zgemv(CblasRowMajor, CblasConjTrans, n, n, &one, a.data(), n, x.data(), 1, &zero, y.data(), 1);
         // Solves in place on the y that zgemv has just produced, so y carries the effect of both
         // calls.
         cblas_ztrsv(CblasRowMajor, CblasUpper, CblasConjTrans, CblasNonUnit, n, a.data(), n, y.data(), 1);
         Out o;
         put(o, y);
         return o;
       }});
  t.push_back({"dgetrf/dgetri", [] {
                 int nn = n, info = 0, lwork = -1;
                 std::vector<double> a = real(n * n, 11);
                 std::vector<int> ipiv(n);
                 dgetrf(&nn, &nn, a.data(), &nn, ipiv.data(), &info);
                 Out o;
                 // The LU factors are saved here because dgetri overwrites them with the inverse.
                 put(o, a);
                 double q = 0.0;
                 // The query writes the size to q and leaves the factors alone.
                 dgetri(&nn, a.data(), &nn, ipiv.data(), &q, &lwork, &info);
                 lwork = queried(q);
                 std::vector<double> work(lwork);
                 dgetri(&nn, a.data(), &nn, ipiv.data(), work.data(), &lwork, &info);
                 put(o, a);
                 o.push_back(info);
                 return o;
               }});
  t.push_back({"zgesv", [] {
                 int nn = n, nrhs = 5, info = 0;
                 std::vector<zc> a = cplx(n * n, 12), b = cplx(n * 5, 13);
                 std::vector<int> ipiv(n);
                 zgesv(&nn, &nrhs, a.data(), &nn, ipiv.data(), b.data(), &nn, &info);
                 Out o;
                 put(o, b);
                 o.push_back(info);
                 return o;
               }});
  t.push_back({"dpotrf/dpotri, zpotrf", [] {
                 int nn = n, info = 0;
                 std::vector<double> a = definite<double>(n, 14);
                 dpotrf("L", &nn, a.data(), &nn, &info);
                 // Works from the factor that dpotrf left in the same triangle, so both calls must
                 // be given "L". The upper triangle keeps its input values.
                 dpotri("L", &nn, a.data(), &nn, &info);
                 std::vector<zc> z = definite<zc>(n, 15);
                 zpotrf("U", &nn, z.data(), &nn, &info);
                 Out o;
                 put(o, a);
                 put(o, z);
                 o.push_back(info);
                 return o;
               }});
  t.push_back({"dpptrf/dpptri", [] {
                 int nn = n, info = 0;
                 const std::vector<double> full = definite<double>(n, 16);
                 std::vector<double> ap;
                 // Packed upper storage holds column after column down to the diagonal, with entry
                 // (i, j) at i + j(j + 1)/2. Entry (1, 2) follows the 1 + 2 entries of the first
                 // two columns and lands at 1 + 3 = 4. For n = 160 this makes 12880 entries.
                 for (int j = 0; j < n; ++j)
                   for (int i = 0; i <= j; ++i) ap.push_back(full[i + j * n]);
                 dpptrf("U", &nn, ap.data(), &info);
                 dpptri("U", &nn, ap.data(), &info);
                 ap.push_back(info);
                 return ap;
               }});
  t.push_back({"dgbsv", [] {
                 // Pivoting can widen the upper band by kl, so band LU storage needs kl extra rows
                 // on top: 2 * 40 + 70 + 1 = 151.
                 int nn = n, kl = 40, ku = 70, nrhs = 3, ldab = 2 * kl + ku + 1, info = 0;
                 std::vector<double> ab = real(ldab * n, 17), b = real(n * 3, 18);
                 std::vector<int> ipiv(n);
                 dgbsv(&nn, &kl, &ku, &nrhs, ab.data(), &ldab, ipiv.data(), b.data(), &nn, &info);
                 b.push_back(info);
                 return b;
               }});
  t.push_back({"dgeqp3/dorgqr", [] {
                 int m = n + 20, nn = n, info = 0, lwork = -1;
                 std::vector<double> a = real(m * n, 19), tau(n);
                 // A zero marks a column as free to be moved by the pivoting; a nonzero entry
                 // would pin it to the front.
                 std::vector<int> jpvt(n, 0);
                 double q = 0.0;
                 dgeqp3(&m, &nn, a.data(), &m, jpvt.data(), tau.data(), &q, &lwork, &info);
                 lwork = queried(q);
                 std::vector<double> work(lwork);
                 dgeqp3(&m, &nn, a.data(), &m, jpvt.data(), tau.data(), work.data(), &lwork, &info);
                 Out o;
                 // Records the diagonal of R before dorgqr replaces the array with Q. Magnitudes
                 // are taken, so the sign of a diagonal entry plays no part here.
                 for (int j = 0; j < n; ++j) o.push_back(std::abs(a[j + j * m]));
                 // lwork now holds the length for dgeqp3, so it must go back to -1 before dorgqr
                 // can be asked for its own.
                 lwork = -1;
                 dorgqr(&m, &nn, &nn, a.data(), &m, tau.data(), &q, &lwork, &info);
                 lwork = queried(q);
                 work.resize(lwork);
                 dorgqr(&m, &nn, &nn, a.data(), &m, tau.data(), work.data(), &lwork, &info);
                 put(o, a);
                 o.push_back(info);
                 return o;
               }});
  t.push_back({"zgelqf/zunglq", [] {
                 // With fewer rows than columns there are m = 130 reflectors, which sets the
                 // length of tau and the third argument of zunglq. The result is 130 orthonormal
                 // rows of length 160.
                 int m = n - 30, nn = n, info = 0, lwork = -1;
                 std::vector<zc> a = cplx(m * n, 20), tau(m);
                 zc q = 0.0;
                 zgelqf(&m, &nn, a.data(), &m, tau.data(), &q, &lwork, &info);
                 // A complex routine answers the query in the real part.
                 lwork = queried(q.real());
                 std::vector<zc> work(lwork);
                 zgelqf(&m, &nn, a.data(), &m, tau.data(), work.data(), &lwork, &info);
                 lwork = -1;
                 zunglq(&m, &nn, &m, a.data(), &m, tau.data(), &q, &lwork, &info);
                 lwork = queried(q.real());
                 work.resize(lwork);
                 zunglq(&m, &nn, &m, a.data(), &m, tau.data(), work.data(), &lwork, &info);
                 Out o;
                 put(o, a);
                 o.push_back(info);
                 return o;
               }});
  t.push_back(
      {"dsyevd/zheevd", [] {
         int nn = n, info = 0, lwork = -1, liwork = -1, lrwork = -1, iq = 0;
         double q = 0.0, rq = 0.0;
         std::vector<double> a = definite<double>(n, 21), w(n);
         dsyevd("V", "U", &nn, a.data(), &nn, w.data(), &q, &lwork, &iq, &liwork, &info);
         lwork = queried(q);
         liwork = std::max(1, iq);
         std::vector<double> work(lwork);
         std::vector<int> iwork(liwork);
         dsyevd("V", "U", &nn, a.data(), &nn, w.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
         Out o;
         // Only the eigenvalues are compared, since an eigenvector is fixed only up to sign or
         // phase. They are saved now because zheevd reuses w.
         put(o, w);
         o.push_back(info);
         std::vector<zc> z = definite<zc>(n, 22), zq(1);
         // lrwork still holds its initial -1, so all three lengths ask for a query.
         lwork = liwork = -1;
         zheevd("V", "L", &nn, z.data(), &nn, w.data(), zq.data(), &lwork, &rq, &lrwork, &iq, &liwork, &info);
         lwork = queried(zq[0].real());
         lrwork = queried(rq);
         liwork = std::max(1, iq);
         std::vector<zc> zwork(lwork);
         std::vector<double> rwork(lrwork);
         iwork.assign(liwork, 0);
         zheevd("V", "L", &nn, z.data(), &nn, w.data(), zwork.data(), &lwork, rwork.data(), &lrwork,
                iwork.data(), &liwork, &info);
         put(o, w);
         o.push_back(info);
         return o;
       }});
  t.push_back({"dgesdd/dgelsd", [] {
                 int m = n + 10, nn = n, info = 0, lwork = -1, nrhs = 2, rank = 0;
                 // A negative rcond makes dgelsd use machine precision as its threshold for the
                 // rank.
                 double q = 0.0, rcond = -1.0;
                 std::vector<double> a = real(m * n, 23), s(n), u(m * n), vt(n * n);
                 // dgesdd needs 8 * min(m, n) integers and has no query for them.
                 std::vector<int> iwork(8 * n);
                 dgesdd("S", &m, &nn, a.data(), &m, s.data(), u.data(), &m, vt.data(), &nn, &q, &lwork,
                        iwork.data(), &info);
                 lwork = queried(q);
                 std::vector<double> work(lwork);
                 dgesdd("S", &m, &nn, a.data(), &m, s.data(), u.data(), &m, vt.data(), &nn, work.data(),
                        &lwork, iwork.data(), &info);
                 Out o;
                 put(o, s);
                 o.push_back(info);
                 // dgesdd has destroyed a, so the least-squares problem starts from fresh data.
                 a = real(m * n, 24);
                 std::vector<double> b = real(m * 2, 25);
                 int iq = 0;
                 lwork = -1;
                 dgelsd(&m, &nn, &nrhs, a.data(), &m, b.data(), &m, s.data(), &rcond, &rank, &q, &lwork, &iq,
                        &info);
                 lwork = queried(q);
                 work.resize(lwork);
                 iwork.assign(std::max(1, iq), 0);
                 dgelsd(&m, &nn, &nrhs, a.data(), &m, b.data(), &m, s.data(), &rcond, &rank, work.data(),
                        &lwork, iwork.data(), &info);
                 // The solution overwrites the top n rows of each column of b. Cutting to n
                 // numbers keeps the first solution and drops the rows below it, together with the
                 // second column.
                 b.resize(n);
                 put(o, b);
                 o.push_back(info);
                 return o;
               }});
  t.push_back({"dgeev/dgees", [] {
                 int nn = n, info = 0, lwork = -1, sdim = 0;
                 double q = 0.0;
                 std::vector<double> a = real(n * n, 26), wr(n), wi(n), vr(n * n);
                 // Left vectors are not wanted, so their array may be null, but its leading
                 // dimension must still be valid.
                 dgeev("N", "V", &nn, a.data(), &nn, wr.data(), wi.data(), nullptr, &nn, vr.data(), &nn, &q,
                       &lwork, &info);
                 lwork = queried(q);
                 std::vector<double> work(lwork);
                 dgeev("N", "V", &nn, a.data(), &nn, wr.data(), wi.data(), nullptr, &nn, vr.data(), &nn,
                       work.data(), &lwork, &info);
                 Out o = sorted_pairs(wr, wi);
                 o.push_back(info);
                 a = real(n * n, 27);
                 lwork = -1;
                 std::vector<int> bwork(n);
                 // With "N" no eigenvalues are selected, so the null selection function is not
                 // called.
                 dgees("V", "N", nullptr, &nn, a.data(), &nn, &sdim, wr.data(), wi.data(), vr.data(), &nn, &q,
                       &lwork, bwork.data(), &info);
                 lwork = queried(q);
                 work.resize(lwork);
                 dgees("V", "N", nullptr, &nn, a.data(), &nn, &sdim, wr.data(), wi.data(), vr.data(), &nn,
                       work.data(), &lwork, bwork.data(), &info);
                 put(o, sorted_pairs(wr, wi));
                 o.push_back(info);
                 return o;
               }});
  t.push_back({"dggev", [] {
                 const int ng = 60;
                 int nn = ng, info = 0, lwork = -1;
                 double q = 0.0;
                 std::vector<double> a = real(ng * ng, 28), b = real(ng * ng, 29), ar(ng), ai(ng), be(ng),
                                     vr(ng * ng);
                 dggev("N", "V", &nn, a.data(), &nn, b.data(), &nn, ar.data(), ai.data(), be.data(), nullptr,
                       &nn, vr.data(), &nn, &q, &lwork, &info);
                 lwork = queried(q);
                 std::vector<double> work(lwork);
                 dggev("N", "V", &nn, a.data(), &nn, b.data(), &nn, ar.data(), ai.data(), be.data(), nullptr,
                       &nn, vr.data(), &nn, work.data(), &lwork, &info);
                 Out o;
                 // The eigenvalues stay as numerators and denominators, because a quotient could
                 // overflow when be is zero or tiny.
                 put(o, ar);
                 put(o, ai);
                 put(o, be);
                 o.push_back(info);
                 return o;
               }});
  return t;
}

/// Largest difference relative to the largest magnitude of the reference.
double distance(const Out& got, const Out& want) {
  if (got.size() != want.size()) return INFINITY;
  // The scale starts at 1, so small results are compared absolutely. With a largest reference
  // value of 200, a difference of 1e-7 counts as 5e-10; with 0.01 it stays 1e-7.
  double scale = 1.0, d = 0.0;
  for (double v : want) scale = std::max(scale, std::abs(v));
  for (std::size_t i = 0; i < got.size(); ++i) {
    const double e = std::abs(got[i] - want[i]);
    // std::max(d, e) would return d for a NaN e and hide it, so a NaN becomes an infinite
    // distance.
    d = std::max(d, std::isnan(e) ? INFINITY : e);
  }
  return d / scale;
}

/// The requests to refuse (counted from 0): every one when QEL_TEST_HEAP_SWEEP is "full" or there
/// are few; otherwise the first 100, the last 20 and an even spread of 200 between.
std::vector<long> refusals(long requests) {
  std::vector<long> k;
  const char* mode = std::getenv("QEL_TEST_HEAP_SWEEP");
  // 320 is 100 + 200 + 20, so above it the three ranges cannot overlap. A call without requests
  // gives an empty list.
  if ((mode != nullptr && std::string(mode) == "full") || requests <= 320) {
    for (long i = 0; i < requests; ++i) k.push_back(i);
    return k;
  }
  for (long i = 0; i < 100; ++i) k.push_back(i);
  // Multiplying before dividing keeps the spread even. With 1120 requests the step is 1000 / 200 =
  // 5, giving 100, 105, ... 1095, and the tail starts at 1100.
  for (long i = 0; i < 200; ++i) k.push_back(100 + (requests - 120) * i / 200);
  for (long i = requests - 20; i < requests; ++i) k.push_back(i);
  return k;
}

// The parameter is the number of threads.
class HeapSweep : public ::testing::TestWithParam<int> {};

TEST_P(HeapSweep, EveryRefusalGivesTheResultOrAReportAndLeaksNothing) {
  QEL_Set_Num_Threads(GetParam());
  for (const Call& c : calls()) {
    SCOPED_TRACE(c.name);
    Out want;
    long requests = 0;
    {
      // Counts without refusing. Its scope ends before the sweep sets up a heap of its own.
      HeapFailure count(-1);
      want = c.run();
      requests = count.requests();
      // want is still alive here, so expecting 0 relies on the count leaving out the storage of
      // the test's own vectors.
      EXPECT_EQ(count.outstanding(), 0) << "a block left behind with a heap that never refuses";
    }
    for (long k : refusals(requests)) {
      // k requests are granted first, so the messages name the refused one as k + 1.
      HeapFailure heap(k);
      ::testing::internal::CaptureStdout();
      const Out got = c.run();
      // The capture must end before the checks, or the text of a failed one would be captured too.
      const std::string said = ::testing::internal::GetCapturedStdout();
      const double d = distance(got, want);
      // Any output counts as a report; its wording is not checked, and the numbers then do not
      // matter. EXPECT rather than ASSERT lets the sweep go on to the remaining requests.
      EXPECT_TRUE(d <= 1e-9 || !said.empty()) << "refusing request " << k + 1 << " of " << requests
                                              << " changed the result by " << d << " without a report";
      EXPECT_EQ(heap.outstanding(), 0) << "refusing request " << k + 1 << " of " << requests << " leaked";
    }
  }
}

// One thread and four, so the sweep covers both serial and threaded runs.
INSTANTIATE_TEST_SUITE_P(Threads, HeapSweep, ::testing::Values(1, 4));

}  // namespace
}  // namespace qel::test
