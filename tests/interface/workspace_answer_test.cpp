// Every LAPACK export with a workspace argument, at its empty and smallest sizes and with every
// option: a workspace query, then the call with exactly the sizes it answered, in arrays that end
// at an unreadable page. The call must accept what its own query answered (no negative info, no
// message) and stay inside it. Arrays whose size no query answers get their documented size.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "qel/lapack.h"
#include "support/guarded.h"

namespace {

using qel::test::GuardedBuffer;

/// The workspaces handed to one call. A size of -1 asks a query; a routine without the size
/// argument ignores it.
struct Work {
  // Complex entries are pairs of doubles, real part first, so one pointer type serves both the
  // real and the complex exports. In a query this points at the two doubles that receive the
  // answer.
  double* work;
  int lwork;  // entries of the routine's element type
  double* rwork;
  // Reaches the routine in zheevd alone; the other complex routines take rwork without a size and
  // rely on the caller for its length.
  int lrwork;
  int* iwork;
  // Passed to dsyevd and zheevd. The SVD routines and dgelsd take iwork with no size, so an array
  // that is too short there can show itself only through an access past its end.
  int liwork;
};

/// One export at one shape. `call` makes its own inputs each time and returns info.
struct Case {
  // The trace label, which names the export, its shape and its options when an expectation fails.
  std::string what;
  int words = 1;                                      // doubles in one work entry: 2 for complex
  bool answers_rwork = false, answers_iwork = false;  // the query also answers rwork(1) / iwork(1)
  // A size of 0 still leads to an array of one entry, because query_and_pass_back rounds each
  // length up with lead().
  int rwork = 0, iwork = 0;                           // the documented sizes of arrays no query answers
  // Runs twice, once for the query and once with the answered sizes. It has to hold its shape by
  // value, since the loop variables of the builder are gone by the time it runs.
  std::function<int(const Work&)> call;
};

// Builds the label from the name, the sizes and the options: "dgesdd" with m 1, n 2 and "jobz=S"
// gives "dgesdd m=1 n=2 jobz=S".
std::string shape(std::string name, std::initializer_list<std::pair<const char*, int>> sizes,
                  std::string options = "") {
  for (const auto& [key, value] : sizes) name += " " + std::string(key) + "=" + std::to_string(value);
  return options.empty() ? name : name + " " + options;
}

/// A column-major matrix of ld x n entries (at least one), `words` doubles each: a dominant
/// diagonal with real entries, small entries elsewhere, zeros below the diagonal when `upper`.
std::vector<double> matrix(int ld, int n, int words, bool upper = false) {
  // An empty shape still gets one entry, so that data() points at real storage. With ld 1, n 0 and
  // words 2, the vector holds two doubles.
  std::vector<double> a(static_cast<std::size_t>(std::max(1, ld * n) * words), 0.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < ld; ++i) {
      // The entry keeps the zero it was created with, which makes the matrix a valid triangular
      // factor.
      if (upper && i > j) continue;
      // The offset counts doubles, not entries: with ld 2 and words 2, entry (1, 1) starts at (1 +
      // 1*2) * 2 = 6, its imaginary part at 7.
      const std::size_t k = static_cast<std::size_t>(i + j * ld) * words;
      // For order 2 the diagonal is 4, 5 and the real parts beside it are 1/3 above and 1/2 below.
      // The nonzero diagonal keeps the triangular form invertible, and the distinct values let the
      // sort predicates split the spectrum at 4.5.
      a[k] = i == j ? 4.0 + i : 1.0 / (1 + i + 2 * j);
      // The diagonal stays real because zheevd reads the matrix as Hermitian, and a Hermitian
      // matrix has a real diagonal.
      if (words == 2 && i != j) a[k + 1] = 0.5 / (2 + i + j);
    }
  return a;
}

// The count may be 0 or even negative, as for the n - 1 reflector factors at n = 0; the vector
// then still holds one entry.
std::vector<double> zeros(int entries, int words = 1) {
  return std::vector<double>(static_cast<std::size_t>(std::max(1, entries) * words), 0.0);
}

// LAPACK rejects a leading dimension below 1 even for an empty matrix, which would give a negative
// info unrelated to the workspace. The same rounding gives workspace and pivot arrays at least one
// entry.
int lead(int n) { return std::max(1, n); }

// Arguments arrive by address, as LAPACK passes them. For the order 2 matrix the eigenvalues are
// about 3.85 and 5.15, so exactly one is selected; for order 1 the single eigenvalue 4 is not.
int pick_real(const double* wr, const double*) { return *wr > 4.5; }
// The first double behind the pointer is the real part, so complex eigenvalues are split at the
// same threshold as real ones.
int pick_complex(const void* w) { return *static_cast<const double*>(w) > 4.5; }
// Compares alphar with 4.5*beta instead of forming the quotient, so an infinite eigenvalue, given
// by beta = 0, causes no division by zero.
int pick_pair(const double* alphar, const double*, const double* beta) { return *alphar > 4.5 * *beta; }

// Adds the inverse from LU factors, the LQ and column-pivoted QR factorizations and the generation
// of Q, each in real and complex form. Cases are stored here and run later.
void add_factorizations(std::vector<Case>& cases) {
  const int sizes[] = {0, 1, 2};
  for (const int z : {0, 1}) {
    // Doubles per entry: 1 for the real routines, 2 for the complex ones. It sizes the inputs and,
    // as Case::words, the work array.
    const int w = z + 1;
    for (const int n : sizes) {
      cases.push_back({shape(z ? "zgetri" : "dgetri", {{"n", n}}), w, false, false, 0, 0, [=](const Work& s) {
                         // These locals are made anew on each run, so the query and the real call
                         // start from the same values whatever the routine writes to its
                         // arguments.
                         int n_ = n, lda = lead(n), info = 0;
                         // getri expects the output of an LU factorization. An upper triangular
                         // matrix is one whose L is the identity, and its nonzero diagonal makes U
                         // invertible, so no factorization has to run first.
                         auto a = matrix(lda, n, w, true);
                         std::vector<int> ipiv(static_cast<std::size_t>(lead(n)));
                         // Pivots count from 1, and ipiv(i) = i means that no rows were
                         // interchanged. Zeros would not be valid row numbers.
                         std::iota(ipiv.begin(), ipiv.end(), 1);
                         z ? zgetri(&n_, a.data(), &lda, ipiv.data(), s.work, &s.lwork, &info)
                           : dgetri(&n_, a.data(), &lda, ipiv.data(), s.work, &s.lwork, &info);
                         return info;
                       }});
    }
    for (const int m : sizes)
      for (const int n : sizes) {
        cases.push_back(
            {shape(z ? "zgelqf" : "dgelqf", {{"m", m}, {"n", n}}), w, false, false, 0, 0, [=](const Work& s) {
               int m_ = m, n_ = n, lda = lead(m), info = 0;
               auto a = matrix(lda, n, w);
               auto tau = zeros(std::min(m, n), w);
               z ? zgelqf(&m_, &n_, a.data(), &lda, tau.data(), s.work, &s.lwork, &info)
                 : dgelqf(&m_, &n_, a.data(), &lda, tau.data(), s.work, &s.lwork, &info);
               return info;
             }});
        // The 2n doubles of rwork belong to zgeqp3; dgeqp3 has no such argument, and its call
        // leaves the array out.
        cases.push_back(
            {shape(z ? "zgeqp3" : "dgeqp3", {{"m", m}, {"n", n}}), w, false, false, 2 * n, 0,
             [=](const Work& s) {
               int m_ = m, n_ = n, lda = lead(m), info = 0;
               auto a = matrix(lda, n, w);
               auto tau = zeros(std::min(m, n), w);
               // A zero in jpvt marks a column as free to be pivoted; a nonzero one would move
               // that column to the front before the factorization.
               std::vector<int> jpvt(static_cast<std::size_t>(lead(n)), 0);
               z ? zgeqp3(&m_, &n_, a.data(), &lda, jpvt.data(), tau.data(), s.work, &s.lwork, s.rwork, &info)
                 : dgeqp3(&m_, &n_, a.data(), &lda, jpvt.data(), tau.data(), s.work, &s.lwork, &info);
               return info;
             }});
        // Q from k reflectors: k <= n <= m for the QR form, k <= m <= n for the LQ form.
        for (int k = 0; k <= std::min(m, n); ++k) {
          // The loop already keeps k within both m and n, so the choice rests on the shape: tall
          // takes QR, wide takes LQ, and a square one such as 2 x 2 takes both.
          const bool qr = k <= n && n <= m, lq = k <= m && m <= n;
          for (const bool rows : {false, true}) {
            if (rows ? !lq : !qr) continue;
            const char* name = rows ? (z ? "zunglq" : "dorglq") : (z ? "zungqr" : "dorgqr");
            cases.push_back(
                {shape(name, {{"m", m}, {"n", n}, {"k", k}}), w, false, false, 0, 0, [=](const Work& s) {
                   int m_ = m, n_ = n, k_ = k, lda = lead(m), info = 0;
                   auto a = matrix(lda, n, w);
                   // With tau = 0 each reflector I - tau*v*v^H is the identity, so the contents of
                   // a describe valid reflectors without a prior factorization.
                   const auto tau = zeros(k, w);
                   const double* t = tau.data();
                   if (rows) {
                     z ? zunglq(&m_, &n_, &k_, a.data(), &lda, t, s.work, &s.lwork, &info)
                       : dorglq(&m_, &n_, &k_, a.data(), &lda, t, s.work, &s.lwork, &info);
                   } else {
                     z ? zungqr(&m_, &n_, &k_, a.data(), &lda, t, s.work, &s.lwork, &info)
                       : dorgqr(&m_, &n_, &k_, a.data(), &lda, t, s.work, &s.lwork, &info);
                   }
                   return info;
                 }});
          }
        }
      }
  }
}

// Adds the divide and conquer SVD with every jobz, real and complex, and then the real least
// squares solver built on the SVD.
void add_svd(std::vector<Case>& cases) {
  const int sizes[] = {0, 1, 2};
  for (const int z : {0, 1})
    for (const char jobz : {'N', 'O', 'S', 'A'})
      for (const int m : sizes)
        for (const int n : sizes) {
          const int mn = std::min(m, n);
          // The length grows with the square of min(m, n) once vectors are wanted: for min(m, n) =
          // 2 it is 10 with jobz 'N' and 5*4 + 10 = 30 otherwise. An empty matrix gives 0.
          const int rwork = jobz == 'N' ? 5 * mn : 5 * mn * mn + 5 * mn;
          cases.push_back({shape(z ? "zgesdd" : "dgesdd", {{"m", m}, {"n", n}}, std::string("jobz=") + jobz),
                           z + 1, false, false, z ? rwork : 0, 8 * mn, [=](const Work& s) {
                             const int w = z + 1;
                             // u is m x m and vt is n x n for every jobz. That is the full size
                             // that 'A' needs, and it also covers the options that write fewer
                             // vectors or none.
                             int m_ = m, n_ = n, lda = lead(m), ldu = lead(m), ldvt = lead(n), info = 0;
                             auto a = matrix(lda, n, w), u = zeros(ldu * m, w), vt = zeros(ldvt * n, w);
                             auto sv = zeros(mn);
                             z ? zgesdd(&jobz, &m_, &n_, a.data(), &lda, sv.data(), u.data(), &ldu, vt.data(),
                                        &ldvt, s.work, &s.lwork, s.rwork, s.iwork, &info)
                               : dgesdd(&jobz, &m_, &n_, a.data(), &lda, sv.data(), u.data(), &ldu, vt.data(),
                                        &ldvt, s.work, &s.lwork, s.iwork, &info);
                             return info;
                           }});
        }
  for (const int m : sizes)
    for (const int n : sizes)
      for (const int nrhs : sizes) {
        // dgelsd has no liwork argument, yet its query leaves the length of iwork in iwork(1),
        // hence the true flag for iwork and no fixed size.
        cases.push_back(
            {shape("dgelsd", {{"m", m}, {"n", n}, {"nrhs", nrhs}}), 1, false, true, 0, 0, [=](const Work& s) {
               // B holds m rows of right-hand sides on entry and n rows of solution on return, so
               // its leading dimension must cover the larger: for m = 1, n = 2 it is 2.
               int m_ = m, n_ = n, nrhs_ = nrhs, lda = lead(m), ldb = lead(std::max(m, n)), rank = 0,
                   info = 0;
               // A negative rcond makes the routine use machine precision as the threshold for the
               // rank.
               const double rcond = -1.0;
               auto a = matrix(lda, n, 1), b = matrix(ldb, nrhs, 1), sv = zeros(std::min(m, n));
               dgelsd(&m_, &n_, &nrhs_, a.data(), &lda, b.data(), &ldb, sv.data(), &rcond, &rank, s.work,
                      &s.lwork, s.iwork, &info);
               return info;
             }});
      }
}

// The two eigensolvers here take a size argument for every workspace they have, so one query has
// to answer them all: work and iwork for dsyevd, and rwork as well for zheevd.
void add_symmetric(std::vector<Case>& cases) {
  for (const int z : {0, 1})
    for (const char jobz : {'N', 'V'})
      for (const char uplo : {'U', 'L'})
        for (const int n : {0, 1, 2, 3}) {
          cases.push_back(
              {shape(z ? "zheevd" : "dsyevd", {{"n", n}}, std::string("jobz=") + jobz + " uplo=" + uplo),
               z + 1, z == 1, true, 0, 0, [=](const Work& s) {
                 int n_ = n, lda = lead(n), info = 0;
                 // The generated matrix is not symmetric, but the routine reads only the triangle
                 // named by uplo. 'U' and 'L' therefore stand for two different, equally valid
                 // matrices.
                 auto a = matrix(lda, n, z + 1), ev = zeros(n);
                 z ? zheevd(&jobz, &uplo, &n_, a.data(), &lda, ev.data(), s.work, &s.lwork, s.rwork,
                            &s.lrwork, s.iwork, &s.liwork, &info)
                   : dsyevd(&jobz, &uplo, &n_, a.data(), &lda, ev.data(), s.work, &s.lwork, s.iwork,
                            &s.liwork, &info);
                 return info;
               }});
        }
}

// Adds the eigenvalue and Schur drivers with each choice of vectors and sorting, then the
// Hessenberg reduction and the generation of its Q over all active ranges.
void add_nonsymmetric(std::vector<Case>& cases) {
  const int sizes[] = {0, 1, 2};
  for (const int z : {0, 1}) {
    const int w = z + 1;
    for (const int n : sizes) {
      for (const char jobvl : {'N', 'V'})
        for (const char jobvr : {'N', 'V'}) {
          cases.push_back(
              {shape(z ? "zgeev" : "dgeev", {{"n", n}}, std::string("jobvl=") + jobvl + " jobvr=" + jobvr), w,
               false, false, z ? 2 * n : 0, 0, [=](const Work& s) {
                 // Vectors that are not wanted still need a leading dimension of at least 1.
                 // Wanted ones need n, raised to 1 when n = 0.
                 int n_ = n, lda = lead(n), ldvl = jobvl == 'V' ? lead(n) : 1,
                     ldvr = jobvr == 'V' ? lead(n) : 1, info = 0;
                 auto a = matrix(lda, n, w), vl = zeros(ldvl * n, w), vr = zeros(ldvr * n, w);
                 // The complex routine returns its eigenvalues whole in wr, two doubles each; the
                 // real one splits them into wr and wi.
                 auto wr = zeros(n, w), wi = zeros(n);
                 z ? zgeev(&jobvl, &jobvr, &n_, a.data(), &lda, wr.data(), vl.data(), &ldvl, vr.data(), &ldvr,
                           s.work, &s.lwork, s.rwork, &info)
                   : dgeev(&jobvl, &jobvr, &n_, a.data(), &lda, wr.data(), wi.data(), vl.data(), &ldvl,
                           vr.data(), &ldvr, s.work, &s.lwork, &info);
                 return info;
               }});
        }
      for (const char jobvs : {'N', 'V'})
        for (const char sort : {'N', 'S'}) {
          cases.push_back(
              {shape(z ? "zgees" : "dgees", {{"n", n}}, std::string("jobvs=") + jobvs + " sort=" + sort), w,
               false, false, z ? n : 0, 0, [=](const Work& s) {
                 int n_ = n, lda = lead(n), ldvs = jobvs == 'V' ? lead(n) : 1, sdim = 0, info = 0;
                 auto a = matrix(lda, n, w), vs = zeros(ldvs * n, w), wr = zeros(n, w), wi = zeros(n);
                 // No query answers the length of bwork, so it gets one flag per eigenvalue, as
                 // the routine documents for sort 'S'.
                 std::vector<int> bwork(static_cast<std::size_t>(lead(n)));
                 z ? zgees(&jobvs, &sort, pick_complex, &n_, a.data(), &lda, &sdim, wr.data(), vs.data(),
                           &ldvs, s.work, &s.lwork, s.rwork, bwork.data(), &info)
                   : dgees(&jobvs, &sort, pick_real, &n_, a.data(), &lda, &sdim, wr.data(), wi.data(),
                           vs.data(), &ldvs, s.work, &s.lwork, bwork.data(), &info);
                 return info;
               }});
        }
      // Every valid ilo, ihi: the minimum of the Q generation depends on ihi - ilo.
      for (int ilo = 1; ilo <= std::max(1, n); ++ilo)
        for (int ihi = std::min(ilo, n); ihi <= n; ++ihi)
          for (const bool form_q : {false, true}) {
            // The loops give the single pair (1, 0) for n = 0, (1, 1) for n = 1, and (1, 1), (1,
            // 2), (2, 2) for n = 2. The pair (1, 0) is how LAPACK writes the range of an empty
            // matrix.
            const char* name = form_q ? (z ? "zunghr" : "dorghr") : (z ? "zgehrd" : "dgehrd");
            cases.push_back(
                {shape(name, {{"n", n}, {"ilo", ilo}, {"ihi", ihi}}), w, false, false, 0, 0,
                 [=](const Work& s) {
                   int n_ = n, ilo_ = ilo, ihi_ = ihi, lda = lead(n), info = 0;
                   // For n = 0 the count n - 1 is -1, which zeros() turns into one entry. For the
                   // generation of Q the zero factors again make each reflector the identity.
                   auto a = matrix(lda, n, w), tau = zeros(n - 1, w);
                   if (form_q) {
                     z ? zunghr(&n_, &ilo_, &ihi_, a.data(), &lda, tau.data(), s.work, &s.lwork, &info)
                       : dorghr(&n_, &ilo_, &ihi_, a.data(), &lda, tau.data(), s.work, &s.lwork, &info);
                   } else {
                     z ? zgehrd(&n_, &ilo_, &ihi_, a.data(), &lda, tau.data(), s.work, &s.lwork, &info)
                       : dgehrd(&n_, &ilo_, &ihi_, a.data(), &lda, tau.data(), s.work, &s.lwork, &info);
                   }
                   return info;
                 }});
          }
    }
  }
}

// Adds the routines for matrix pairs: QZ iteration and eigenvalue driver in real and complex form,
// then the Schur driver and the reordering of a Schur form in real form.
void add_generalized(std::vector<Case>& cases) {
  const int sizes[] = {0, 1, 2};
  for (const int z : {0, 1}) {
    const int w = z + 1;
    for (const int n : sizes) {
      for (const char job : {'E', 'S'})
        for (const char compq : {'N', 'I', 'V'})
          for (const char compz : {'N', 'I', 'V'})
            for (int ilo = 1; ilo <= n + 1; ++ilo)
              for (int ihi = ilo - 1; ihi <= n; ++ihi) {
                // Here ihi may be ilo - 1, an empty active block. For n = 2 the pairs are (1, 0),
                // (1, 1), (1, 2), (2, 1), (2, 2) and (3, 2).
                cases.push_back({shape(z ? "zhgeqz" : "dhgeqz", {{"n", n}, {"ilo", ilo}, {"ihi", ihi}},
                                       std::string("job=") + job + " compq=" + compq + " compz=" + compz),
                                 w, false, false, z ? n : 0, 0, [=](const Work& s) {
                                   int n_ = n, ilo_ = ilo, ihi_ = ihi, ld = lead(n),
                                       ldq = compq == 'N' ? 1 : ld, ldz = compz == 'N' ? 1 : ld, info = 0;
                                   // QZ iteration needs h upper Hessenberg and t upper triangular.
                                   // Up to order 2 a full matrix is already Hessenberg, so h needs
                                   // no zeros; a larger order would need them below the
                                   // subdiagonal.
                                   auto h = matrix(ld, n, w), t = matrix(ld, n, w, true),
                                        q = matrix(ldq, n, w), zz = matrix(ldz, n, w);
                                   auto alpha = zeros(n, w), alphai = zeros(n), beta = zeros(n, w);
                                   z ? zhgeqz(&job, &compq, &compz, &n_, &ilo_, &ihi_, h.data(), &ld,
                                              t.data(), &ld, alpha.data(), beta.data(), q.data(), &ldq,
                                              zz.data(), &ldz, s.work, &s.lwork, s.rwork, &info)
                                     : dhgeqz(&job, &compq, &compz, &n_, &ilo_, &ihi_, h.data(), &ld,
                                              t.data(), &ld, alpha.data(), alphai.data(), beta.data(),
                                              q.data(), &ldq, zz.data(), &ldz, s.work, &s.lwork, &info);
                                   return info;
                                 }});
              }
      for (const char jobvl : {'N', 'V'})
        for (const char jobvr : {'N', 'V'}) {
          cases.push_back(
              {shape(z ? "zggev" : "dggev", {{"n", n}}, std::string("jobvl=") + jobvl + " jobvr=" + jobvr), w,
               false, false, z ? 8 * n : 0, 0, [=](const Work& s) {
                 int n_ = n, ld = lead(n), ldvl = jobvl == 'V' ? ld : 1, ldvr = jobvr == 'V' ? ld : 1,
                     info = 0;
                 // b is upper triangular with a nonzero diagonal, hence invertible, so the pair is
                 // regular and its eigenvalues are finite.
                 auto a = matrix(ld, n, w), b = matrix(ld, n, w, true), vl = zeros(ldvl * n, w),
                      vr = zeros(ldvr * n, w);
                 auto alpha = zeros(n, w), alphai = zeros(n), beta = zeros(n, w);
                 z ? zggev(&jobvl, &jobvr, &n_, a.data(), &ld, b.data(), &ld, alpha.data(), beta.data(),
                           vl.data(), &ldvl, vr.data(), &ldvr, s.work, &s.lwork, s.rwork, &info)
                   : dggev(&jobvl, &jobvr, &n_, a.data(), &ld, b.data(), &ld, alpha.data(), alphai.data(),
                           beta.data(), vl.data(), &ldvl, vr.data(), &ldvr, s.work, &s.lwork, &info);
                 return info;
               }});
        }
    }
  }
  for (const int n : sizes) {
    for (const char jobvsl : {'N', 'V'})
      for (const char jobvsr : {'N', 'V'})
        for (const char sort : {'N', 'S'}) {
          cases.push_back({shape("dgges", {{"n", n}},
                                 std::string("jobvsl=") + jobvsl + " jobvsr=" + jobvsr + " sort=" + sort),
                           1, false, false, 0, 0, [=](const Work& s) {
                             int n_ = n, ld = lead(n), ldvsl = jobvsl == 'V' ? ld : 1,
                                 ldvsr = jobvsr == 'V' ? ld : 1, sdim = 0, info = 0;
                             auto a = matrix(ld, n, 1), b = matrix(ld, n, 1, true), vsl = zeros(ldvsl * n),
                                  vsr = zeros(ldvsr * n), alphar = zeros(n), alphai = zeros(n),
                                  beta = zeros(n);
                             std::vector<int> bwork(static_cast<std::size_t>(lead(n)));
                             dgges(&jobvsl, &jobvsr, &sort, pick_pair, &n_, a.data(), &ld, b.data(), &ld,
                                   &sdim, alphar.data(), alphai.data(), beta.data(), vsl.data(), &ldvsl,
                                   vsr.data(), &ldvsr, s.work, &s.lwork, bwork.data(), &info);
                             return info;
                           }});
        }
    // ifst and ilst must name a row, so n = 0 has no valid call.
    for (int ifst = 1; ifst <= n; ++ifst)
      for (int ilst = 1; ilst <= n; ++ilst)
        for (const int wants : {0, 1}) {
          // One flag sets both wantq and wantz, so the two matrices are updated together or not at
          // all.
          cases.push_back({shape("dtgexc", {{"n", n}, {"ifst", ifst}, {"ilst", ilst}, {"wantq,z", wants}}), 1,
                           false, false, 0, 0, [=](const Work& s) {
                             // dtgexc may write ifst and ilst back to report where the block ended
                             // up, so it gets copies and the second run starts from the same rows.
                             int n_ = n, ld = lead(n), wantq = wants, wantz = wants, ifst_ = ifst,
                                 ilst_ = ilst, info = 0;
                             // Two upper triangular matrices form a valid generalized Schur pair
                             // made of 1 x 1 blocks, so every row number is the start of a block.
                             auto a = matrix(ld, n, 1, true), b = matrix(ld, n, 1, true),
                                  q = matrix(ld, n, 1), zz = matrix(ld, n, 1);
                             dtgexc(&wantq, &wantz, &n_, a.data(), &ld, b.data(), &ld, q.data(), &ld,
                                    zz.data(), &ld, &ifst_, &ilst_, s.work, &s.lwork, &info);
                             return info;
                           }});
        }
  }
}

/// Queries, then calls with exactly the answered sizes in arrays that end at an unreadable page.
void query_and_pass_back(const Case& c) {
  SCOPED_TRACE(c.what);
  // Two doubles leave room for a complex answer, whose real part holds the size. The -1 marks a
  // size that the query never wrote and is caught by the check for negative sizes below.
  double work_answer[2] = {-1.0, -1.0}, rwork_answer = -1.0;
  int iwork_answer = -1;
  // Arrays that the query does not answer have their full length already during the query, so the
  // routine gets a valid pointer in both runs.
  std::vector<double> rwork_fixed(static_cast<std::size_t>(lead(c.rwork)));
  std::vector<int> iwork_fixed(static_cast<std::size_t>(lead(c.iwork)));
  const Work query{work_answer,
                   -1,
                   c.answers_rwork ? &rwork_answer : rwork_fixed.data(),
                   -1,
                   c.answers_iwork ? &iwork_answer : iwork_fixed.data(),
                   -1};
  // The library's complaint about a bad argument would go to stdout. GoogleTest allows one stdout
  // capture at a time, so this one is closed before the next opens.
  testing::internal::CaptureStdout();
  const int query_info = c.call(query);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // A failed query leaves no usable sizes, so the fatal check returns from this function; the loop
  // in the test then goes on with the next case.
  ASSERT_EQ(query_info, 0);

  // LAPACK returns the size as a floating-point value in work(1); for complex routines the first
  // double is its real part.
  const int lwork = static_cast<int>(work_answer[0]);
  const int lrwork = c.answers_rwork ? static_cast<int>(rwork_answer) : c.rwork;
  const int liwork = c.answers_iwork ? iwork_answer : c.iwork;
  const std::string answers = "answers lwork " + std::to_string(lwork) + ", lrwork " +
                              std::to_string(lrwork) + ", liwork " + std::to_string(liwork);
  // Taking the smallest of the three catches any answer still at -1 before it is turned into an
  // allocation size.
  ASSERT_GE(std::min({lwork, lrwork, liwork}), 0) << answers;
  // The answer counts entries, so complex work takes twice the doubles: lwork 3 gives 3*2*8 = 48
  // bytes. An answer of 0 still gets one entry.
  GuardedBuffer work(static_cast<std::size_t>(lead(lwork) * c.words) * sizeof(double), 0);
  GuardedBuffer rwork(static_cast<std::size_t>(lead(lrwork)) * sizeof(double), 0);
  GuardedBuffer iwork(static_cast<std::size_t>(lead(liwork)) * sizeof(int), 0);
  // The sizes passed are the answers themselves, not the rounded lengths of the buffers, so an
  // answer of 0 reaches the routine as 0 and must be accepted.
  const Work given{static_cast<double*>(work.data()), lwork, static_cast<double*>(rwork.data()), lrwork,
                   static_cast<int*>(iwork.data()),   liwork};
  testing::internal::CaptureStdout();
  const int info = c.call(given);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << answers;
  // A negative info names a rejected argument. A positive one reports a numerical outcome, such as
  // an iteration that did not converge, and says nothing against the workspace, so it passes.
  EXPECT_GE(info, 0) << answers;
}

// Collects all cases first and then runs them one by one; each makes its own inputs, so their
// order does not matter.
TEST(WorkspaceAnswers, EveryAnswerIsAcceptedWhenPassedBack) {
  std::vector<Case> cases;
  add_factorizations(cases);
  add_svd(cases);
  add_symmetric(cases);
  add_nonsymmetric(cases);
  add_generalized(cases);
  for (const Case& c : cases) query_and_pass_back(c);
}

}  // namespace
