// Reordering with condition estimates, real and complex. The selected blocks are moved to the top
// one by one; s comes from the solution R of T11 R - R T22 = T12, and sep from a 1-norm estimate
// of the inverse of the Sylvester operator, applied by reverse communication. The options, the
// quick case and both estimates are one body; the real routine adds its 2 x 2 blocks, the
// rejected swaps and the sign vector of its estimator.
#include "lapack/nonsymmetric/schur_reorder.h"

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/blas_calls.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/selection.h"
#include "lapack/linear/gecon.h"
#include "lapack/nonsymmetric/arguments.h"
#include "lapack/nonsymmetric/complex_schur.h"
#include "lapack/nonsymmetric/schur_swap.h"
#include "lapack/nonsymmetric/sylvester.h"
#include "service/error.h"

namespace qel {

namespace {

/// The estimates' option: "N" none, "E" s, "V" sep, "B" both, any case; false for any other
/// letter.
bool read_condition_job(char letter, ConditionJob& job) {
  job = qel_serv_lsame(letter, 'E')   ? ConditionJob::Eigenvalues
        : qel_serv_lsame(letter, 'V') ? ConditionJob::Subspace
        : qel_serv_lsame(letter, 'B') ? ConditionJob::Both
                                      : ConditionJob::None;
  return job != ConditionJob::None || qel_serv_lsame(letter, 'N');
}

/// Which estimates the job asks for.
struct Wanted {
  bool s, sep;

  explicit Wanted(ConditionJob job)
      : s(job == ConditionJob::Eigenvalues || job == ConditionJob::Both),
        sep(job == ConditionJob::Subspace || job == ConditionJob::Both) {}
};

/// Parses the options and runs the checks both routines share: job (1), compq (2), n (4), ldt
/// (6), ldq (8). Returns 0 or the negative position of the first failure.
Int reorder_args(char job, char compq, Int n, Int ldt, Int ldq, ConditionJob& parsed_job,
                 VectorJob& parsed_compq) {
  if (!read_condition_job(job, parsed_job)) return -1;
  if (!schur::read_compq(compq, parsed_compq)) return -2;
  if (n < 0) return -4;
  if (ldt < std::max<Int>(1, n)) return -6;
  if (ldq < 1 || (accumulates(parsed_compq) && ldq < n)) return -8;
  return 0;
}

/// The minimum lwork: the estimates need R (nn entries) and, for sep, the estimator's second
/// vector; reordering alone needs n entries in the real routine (its swaps' workspace), 1 in the
/// complex one.
template <Scalar T>
Int min_lwork(const Wanted& want, Int n, Int nn) {
  if (want.sep) return std::max<Int>(1, 2 * nn);
  if (want.s) return std::max<Int>(1, nn);
  return is_complex<T> ? 1 : std::max<Int>(1, n);
}

void trsyl(Op trana, Op tranb, Int m, Int n, const double* a, Int lda, const double* b, Int ldb, double* c,
           Int ldc, double& scale) {
  Int ierr = 0;
  qel_lapack_dtrsyl(trana, tranb, -1, m, n, a, lda, b, ldb, c, ldc, scale, ierr);
}
void trsyl(Op trana, Op tranb, Int m, Int n, const zcomplex* a, Int lda, const zcomplex* b, Int ldb,
           zcomplex* c, Int ldc, double& scale) {
  Int ierr = 0;
  qel_lapack_ztrsyl(trana, tranb, -1, m, n, a, lda, b, ldb, c, ldc, scale, ierr);
}

/// The condition estimates of the leading n1 x n1 block of the reordered n x n T, 0 < n1 < n.
/// work holds 2 nn entries (nn = n1 (n - n1)) when sep is wanted, else nn; isgn holds nn integers
/// for the real estimator and is not used by the complex one. The solves' info is ignored: a
/// perturbed solution still gives an estimate.
template <Scalar T>
void estimates(const Wanted& want, Int n, Int n1, const T* t, Int ldt, T* work, Int* isgn, double& s,
               double& sep) {
  const Int n2 = n - n1, nn = n1 * n2;
  const MatrixView<const T> Tm{t, ldt};
  const T* t22 = Tm.at(n1 + 1, n1 + 1);
  double scale = 1.0;
  if (want.s) {
    // R solves T11 R - R T22 = scale T12; s = 1 / sqrt(1 + ||R||^2) up to the scale.
    lacpy<T>(Region::Full, n1, n2, Tm.at(1, n1 + 1), ldt, work, n1);
    trsyl(Op::NoTrans, Op::NoTrans, n1, n2, t, ldt, t22, ldt, work, n1, scale);
    const double rnorm = lange<T>(Norm::Frobenius, n1, n2, work, n1, nullptr);
    s = rnorm == 0.0 ? 1.0 : scale / (std::sqrt(scale * scale / rnorm + rnorm) * std::sqrt(rnorm));
  }
  if (want.sep) {
    // sep = 1 / ||inverse Sylvester operator||_1, the operator applied to work(1..nn) seen as an
    // n1 x n2 matrix, its (conjugate) transpose when the estimator asks for kase 2.
    constexpr Op adjoint = typed::op_c<T>;
    double est = 0.0;
    Int kase = 0, j = 0, step = 0, iter = 0;
    for (;;) {
      if constexpr (is_complex<T>) {
        qel_lapack_zlacn2(nn, work + nn, work, est, kase, j, step, iter);
      } else {
        qel_lapack_dlacn2(nn, work + nn, work, isgn, est, kase, j, step, iter);
      }
      if (kase == 0) break;
      const Op tr = kase == 1 ? Op::NoTrans : adjoint;
      trsyl(tr, tr, n1, n2, t, ldt, t22, ldt, work, n1, scale);
    }
    sep = scale / est;
  }
}

/// The estimates of a selection of nothing or everything: T11 or T22 is empty, s = 1 and sep the
/// one-norm of T.
template <Scalar T>
void trivial_estimates(const Wanted& want, Int n, const T* t, Int ldt, double& s, double& sep) {
  if (want.s) s = 1.0;
  if (want.sep) sep = lange<T>(Norm::One, n, n, t, ldt, nullptr);
}

}  // namespace

void qel_lapack_dtrsen(char job, char compq, const Int* select, Int n, double* t, Int ldt, double* q, Int ldq,
                       double* wr, double* wi, Int& m, double& s, double& sep, double* work, Int lwork,
                       Int* iwork, Int liwork, Int& info) {
  ConditionJob parsed_job = ConditionJob::None;
  VectorJob parsed_compq = VectorJob::None;
  const bool lquery = lwork == -1 || liwork == -1;
  info = reorder_args(job, compq, n, ldt, ldq, parsed_job, parsed_compq);
  if (info == 0) {
    const Wanted want(parsed_job);
    m = selected_order(select, n, MatrixView<const double>{t, ldt});
    const Int nn = m * (n - m);
    const Int lwmin = min_lwork<double>(want, n, nn);
    const Int liwmin = want.sep ? std::max<Int>(1, nn) : 1;
    if (lwork < lwmin && !lquery) {
      info = -15;
    } else if (liwork < liwmin && !lquery) {
      info = -17;
    }
  }
  if (info != 0) {
    qel_serv_xerbla("DTRSEN", -info);
    return;
  }
  reorder_schur(parsed_job, parsed_compq, select, n, t, ldt, q, ldq, wr, wi, m, s, sep, work, lwork, iwork,
                liwork, info);
}

void reorder_schur(ConditionJob job, VectorJob compq, const Int* select, Int n, double* t, Int ldt, double* q,
                   Int ldq, double* wr, double* wi, Int& m, double& s, double& sep, double* work, Int lwork,
                   Int* iwork, Int liwork, Int& info) {
  const Wanted want(job);
  const bool lquery = lwork == -1 || liwork == -1;
  const MatrixView<double> T{t, ldt};
  info = 0;
  m = selected_order(select, n, MatrixView<const double>{t, ldt});
  const Int nn = m * (n - m);
  const Int lwmin = min_lwork<double>(want, n, nn);
  const Int liwmin = want.sep ? std::max<Int>(1, nn) : 1;
  if (lquery) {
    work[0] = static_cast<double>(lwmin);
    iwork[0] = liwmin;
    return;
  }
  const auto finish = [&] {
    for (Int k = 1; k <= n; ++k) wr[k - 1] = T(k, k), wi[k - 1] = 0.0;
    for (Int k = 1; k <= n - 1; ++k) {
      if (T(k + 1, k) != 0.0) {
        wi[k - 1] = std::sqrt(std::fabs(T(k, k + 1))) * std::sqrt(std::fabs(T(k + 1, k)));
        wi[k] = -wi[k - 1];
      }
    }
    work[0] = static_cast<double>(lwmin);
    iwork[0] = liwmin;
  };
  if (m == n || m == 0) {
    trivial_estimates<double>(want, n, t, ldt, s, sep);
    finish();
    return;
  }
  Int ks = 0;
  for (Int k = 1; k <= n; ++k) {
    const bool pair = k < n && T(k + 1, k) != 0.0;
    const bool chosen = (select[k - 1] & 1) || (pair && (select[k] & 1));
    if (chosen) {
      ++ks;
      if (k != ks) {
        Int ifst = k, ilst = ks, ierr = 0;
        move_schur_block(compq, n, t, ldt, q, ldq, ifst, ilst, work, ierr);
        if (ierr == 1 || ierr == 2) {
          info = 1;
          if (want.s) s = 0.0;
          if (want.sep) sep = 0.0;
          finish();
          return;
        }
      }
      if (pair) ++ks;
    }
    if (pair) ++k;
  }
  estimates<double>(want, n, m, t, ldt, work, iwork, s, sep);
  finish();
}

void qel_lapack_ztrsen(char job, char compq, const Int* select, Int n, zcomplex* t, Int ldt, zcomplex* q,
                       Int ldq, zcomplex* w, Int& m, double& s, double& sep, zcomplex* work, Int lwork,
                       Int& info) {
  m = selected_count(select, n);
  ConditionJob parsed_job = ConditionJob::None;
  VectorJob parsed_compq = VectorJob::None;
  info = reorder_args(job, compq, n, ldt, ldq, parsed_job, parsed_compq);
  if (info == 0) {
    const Int lwmin = min_lwork<zcomplex>(Wanted(parsed_job), n, m * (n - m));
    if (lwork < lwmin && lwork != -1) info = -14;
  }
  if (info != 0) {
    qel_serv_xerbla("ZTRSEN", -info);
    return;
  }
  reorder_schur(parsed_job, parsed_compq, select, n, t, ldt, q, ldq, w, m, s, sep, work, lwork, info);
}

void reorder_schur(ConditionJob job, VectorJob compq, const Int* select, Int n, zcomplex* t, Int ldt,
                   zcomplex* q, Int ldq, zcomplex* w, Int& m, double& s, double& sep, zcomplex* work,
                   Int lwork, Int& info) {
  const Wanted want(job);
  const bool lquery = lwork == -1;
  info = 0;
  m = selected_count(select, n);
  const Int lwmin = min_lwork<zcomplex>(want, n, m * (n - m));
  const zcomplex answer{static_cast<double>(lwmin), 0.0};
  if (lquery) {
    work[0] = answer;
    return;
  }
  const MatrixView<zcomplex> T{t, ldt};
  if (m == n || m == 0) {
    trivial_estimates<zcomplex>(want, n, t, ldt, s, sep);
  } else {
    // Complex swaps cannot fail, so the reordering always reaches the top.
    Int ks = 0;
    for (Int k = 1; k <= n; ++k) {
      if (!(select[k - 1] & 1)) continue;
      ++ks;
      if (k != ks) {
        move_schur_block(compq, n, t, ldt, q, ldq, k, ks);
      }
    }
    estimates<zcomplex>(want, n, m, t, ldt, work, nullptr, s, sep);
  }
  for (Int k = 1; k <= n; ++k) w[k - 1] = T(k, k);
  work[0] = answer;
}

}  // namespace qel
