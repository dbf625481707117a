// The generalized SVD driver: tolerances max(m, n)*max(|A|_1, safmin)*ulp and
// max(p, n)*max(|B|_1, safmin)*ulp, the preprocessing, the Jacobi-type iteration, and a selection
// sort of a copy of alpha whose exchanges are recorded in iwork. A or B with an entry that is not
// finite is refused as a bad argument.
#include "lapack/generalized/ggsvd.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/generalized/ggsvp.h"
#include "lapack/generalized/tgsja.h"
#include "service/error.h"

namespace qel {

namespace {

// Sorts sorted(k+1..k+ibnd) (1-based) by decreasing value, ties keeping the first maximum, and
// records each exchange partner in iwork.
void record_sort(Int k, Int ibnd, double* sorted, Int* iwork) {
  for (Int i = 1; i <= ibnd; ++i) {
    Int isub = i;
    double smax = sorted[k + i - 1];
    for (Int j = i + 1; j <= ibnd; ++j) {
      if (sorted[k + j - 1] > smax) {
        isub = j;
        smax = sorted[k + j - 1];
      }
    }
    if (isub != i) {
      sorted[k + isub - 1] = sorted[k + i - 1];
      sorted[k + i - 1] = smax;
      iwork[k + i - 1] = k + isub;
    } else {
      iwork[k + i - 1] = k + i;
    }
  }
}

// size*max(norm, unfl)*ulp, multiplied from the left. A finite norm above the overflow
// threshold over size would make that product infinite, every diagonal entry negligible and the
// ranks 0; multiplying by ulp first gives the same tolerance without the overflow.
double rank_tolerance(Int size, double norm, double unfl, double ulp) {
  const double tol = static_cast<double>(size) * std::max(norm, unfl) * ulp;
  if (std::isinf(tol) && std::isfinite(norm)) return static_cast<double>(size) * (std::max(norm, unfl) * ulp);
  return tol;
}

}  // namespace

template <Scalar T>
void ggsvd(char jobu, char jobv, char jobq, Int m, Int n, Int p, Int& k, Int& l, T* a, Int lda, T* b, Int ldb,
           double* alpha, double* beta, T* u, Int ldu, T* v, Int ldv, T* q, Int ldq, T* work, double* rwork,
           Int* iwork, Int& info) {
  const bool wantu = qel_serv_lsame(jobu, 'U'), wantv = qel_serv_lsame(jobv, 'V'),
             wantq = qel_serv_lsame(jobq, 'Q');
  info = 0;
  if (!wantu && !qel_serv_lsame(jobu, 'N')) {
    info = -1;
  } else if (!wantv && !qel_serv_lsame(jobv, 'N')) {
    info = -2;
  } else if (!wantq && !qel_serv_lsame(jobq, 'N')) {
    info = -3;
  } else if (m < 0) {
    info = -4;
  } else if (n < 0) {
    info = -5;
  } else if (p < 0) {
    info = -6;
  } else if (lda < std::max<Int>(1, m)) {
    info = -10;
  } else if (ldb < std::max<Int>(1, p)) {
    info = -12;
  } else if (ldu < 1 || (wantu && ldu < m)) {
    info = -16;
  } else if (ldv < 1 || (wantv && ldv < p)) {
    info = -18;
  } else if (ldq < 1 || (wantq && ldq < n)) {
    info = -20;
  }
  // An infinity or a NaN makes a norm, and so the rank tolerances, judge nothing (a NaN in B
  // would give l = 0 with info 0): report it as a bad A or B, A first.
  if (info == 0 && !all_finite(m, n, a, lda)) {
    info = -9;
  } else if (info == 0 && !all_finite(p, n, b, ldb)) {
    info = -11;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZGGSVD" : "DGGSVD", -info);
    return;
  }

  // work holds the preprocessing's reflector factors, then its scratch. The real scratch of the
  // norms and of the sort is work itself for real data, rwork for complex data.
  T* tau = work;
  T* scratch = work + n;
  double* real_scratch;
  if constexpr (is_complex<T>)
    real_scratch = rwork;
  else
    real_scratch = work;
  const double anorm = lange<T>(Norm::One, m, n, a, lda, real_scratch);
  const double bnorm = lange<T>(Norm::One, p, n, b, ldb, real_scratch);
  const double ulp = qel_lapack_dlamch('P'), unfl = qel_lapack_dlamch('S');
  const double tola = rank_tolerance(std::max(m, n), anorm, unfl, ulp);
  const double tolb = rank_tolerance(std::max(p, n), bnorm, unfl, ulp);

  ggsvp<T>(jobu, jobv, jobq, m, p, n, a, lda, b, ldb, tola, tolb, k, l, u, ldu, v, ldv, q, ldq, iwork, rwork,
           tau, scratch, info);
  Int ncycle = 0;
  tgsja<T>(jobu, jobv, jobq, m, p, n, k, l, a, lda, b, ldb, tola, tolb, alpha, beta, u, ldu, v, ldv, q, ldq,
           work, ncycle, info);

  qel_blas_xdcopy(n, alpha, 1, real_scratch, 1);
  const Int ibnd = std::min(l, m - k);
  if (ibnd >= 1) record_sort(k, ibnd, real_scratch, iwork);
}

template void ggsvd<double>(char, char, char, Int, Int, Int, Int&, Int&, double*, Int, double*, Int, double*,
                            double*, double*, Int, double*, Int, double*, Int, double*, double*, Int*, Int&);
template void ggsvd<zcomplex>(char, char, char, Int, Int, Int, Int&, Int&, zcomplex*, Int, zcomplex*, Int,
                              double*, double*, zcomplex*, Int, zcomplex*, Int, zcomplex*, Int, zcomplex*,
                              double*, Int*, Int&);

}  // namespace qel
