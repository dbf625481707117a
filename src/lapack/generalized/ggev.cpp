// The generalized eigenvalue drivers, real and complex. A and B are scaled into the safe range,
// permuted (never scaled) to isolate eigenvalues, B is triangularized by QR with the reflectors
// applied to A, the pair is reduced to Hessenberg-triangular form and iterated to Schur form,
// and the eigenvectors of the Schur pair are multiplied back, un-permuted and normalized. The
// two differ in their workspace, their error positions and their QZ iteration and eigenvector
// routine; the frame is one template.
#include "lapack/generalized/ggev.h"

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/blas_calls.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/scale.h"
#include "lapack/generalized/arguments.h"
#include "lapack/generalized/ggbal.h"
#include "lapack/generalized/gghrd.h"
#include "lapack/generalized/hgeqz.h"
#include "lapack/generalized/tgevc.h"
#include "lapack/orthogonal/apply_blocked.h"
#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/qr.h"
#include "service/error.h"

namespace qel {

namespace {

// Scales each real eigenvector (or pair of columns) of v to largest |re| + |im| = 1, unless that
// largest entry is below smlnum.
void normalize_columns(Int n, const double* alphai, double* v, Int ldv, double smlnum) {
  const MatrixView<double> V{v, ldv};
  for (Int jc = 1; jc <= n; ++jc) {
    if (alphai[jc - 1] < 0.0) continue;
    const bool pair = alphai[jc - 1] > 0.0;
    double temp = 0.0;
    for (Int jr = 1; jr <= n; ++jr)
      temp = std::max(temp, std::fabs(V(jr, jc)) + (pair ? std::fabs(V(jr, jc + 1)) : 0.0));
    if (temp < smlnum) continue;
    const double inv = 1.0 / temp;
    for (Int jr = 1; jr <= n; ++jr) {
      V(jr, jc) *= inv;
      if (pair) V(jr, jc + 1) *= inv;
    }
  }
}

// The same for complex eigenvectors, one column each.
void normalize_columns(Int n, const double*, zcomplex* v, Int ldv, double smlnum) {
  const MatrixView<zcomplex> V{v, ldv};
  for (Int jc = 1; jc <= n; ++jc) {
    double temp = 0.0;
    for (Int jr = 1; jr <= n; ++jr) temp = std::max(temp, abs1(V(jr, jc)));
    if (temp < smlnum) continue;
    const double inv = 1.0 / temp;
    for (Int jr = 1; jr <= n; ++jr) V(jr, jc) = V(jr, jc) * inv;
  }
}

// The eigenvalue and work arrays of one call: alpha is alphar of the real driver, alphai is
// used by it alone, rwork by the complex one alone.
template <Scalar T>
struct GgevArrays {
  T* alpha;
  double* alphai;
  T* beta;
  T* work;
  Int lwork;
  double* rwork;
};

template <Scalar T>
T work_size(Int size) {
  return T{static_cast<double>(size)};
}

template <Scalar T>
void ggev(char jobvl, char jobvr, Int n, T* a, Int lda, T* b, Int ldb, const GgevArrays<T>& e, T* vl,
          Int ldvl, T* vr, Int ldvr, Int& info) {
  constexpr bool cplx = is_complex<T>;
  // The complex driver has no alphai, so its later arguments stand one place earlier.
  constexpr Int shift = cplx ? 1 : 0;
  const char* const name = cplx ? "ZGGEV " : "DGGEV ";
  T* const work = e.work;
  const Int lwork = e.lwork;
  VectorJob jobl = VectorJob::None, jobr = VectorJob::None;
  const bool okl = generalized::read_driver_job(jobvl, jobl), okr = generalized::read_driver_job(jobvr, jobr);
  const bool ilvl = jobl == VectorJob::Update, ilvr = jobr == VectorJob::Update, ilv = ilvl || ilvr;
  const bool lquery = lwork == -1;
  info = 0;
  if (!okl) {
    info = -1;
  } else if (!okr) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (lda < std::max<Int>(1, n)) {
    info = -5;
  } else if (ldb < std::max<Int>(1, n)) {
    info = -7;
  } else if (ldvl < 1 || (ilvl && ldvl < n)) {
    info = -12 + shift;
  } else if (ldvr < 1 || (ilvr && ldvr < n)) {
    info = -14 + shift;
  }
  Int minwrk = 1, maxwrk = 1;
  if (info == 0 && (lwork >= 1 || lquery)) {
    const Int nb = qel_lapack_ilaenv(1, cplx ? "ZGEQRF" : "DGEQRF", " ", n, 1, n, 0);
    minwrk = std::max<Int>(1, (cplx ? 2 : 8) * n);
    // Never below the minimum, which the product is at n = 0.
    maxwrk = std::max(minwrk, n * (nb + (cplx ? 1 : 7)));
    work[0] = work_size<T>(maxwrk);
  }
  if (lwork < minwrk && !lquery) info = -16 + shift;
  if (info != 0) {
    qel_serv_xerbla(name, -info);
    return;
  }
  // An empty pair leaves the answer of the checks in work(1).
  if (lquery || n == 0) return;

  const double eps = cplx ? qel_lapack_dlamch('E') * qel_lapack_dlamch('B') : qel_lapack_dlamch('P');
  double smlnum = qel_lapack_dlamch('S'), bignum = 1.0 / smlnum;
  qel_lapack_dlabad(smlnum, bignum);
  smlnum = std::sqrt(smlnum) / eps;
  bignum = 1.0 / smlnum;

  // The real scratch: the permutation records and the balancing's space, then (complex) the
  // real space of the QZ iteration and the eigenvector routine.
  double* rwork;
  if constexpr (cplx)
    rwork = e.rwork;
  else
    rwork = work;

  // An infinity or a NaN would keep the iteration from converging: report it as a bad argument.
  const double anrm = lange<T>(Norm::Max, n, n, a, lda, rwork);
  const double bnrm = lange<T>(Norm::Max, n, n, b, ldb, rwork);
  if (!std::isfinite(anrm) || !std::isfinite(bnrm)) {
    info = std::isfinite(anrm) ? -6 : -4;
    qel_serv_xerbla(name, -info);
    return;
  }
  Int ierr = 0;
  double anrmto = 0.0, bnrmto = 0.0;
  const bool ilascl = safe_scale(anrm, smlnum, bignum, anrmto);
  if (ilascl) lascl<T>(MatrixKind::General, 0, 0, anrm, anrmto, n, n, a, lda, ierr);
  const bool ilbscl = safe_scale(bnrm, smlnum, bignum, bnrmto);
  if (ilbscl) lascl<T>(MatrixKind::General, 0, 0, bnrm, bnrmto, n, n, b, ldb, ierr);

  // The workspace: the two permutation records, then the QR scalars and the callees' space.
  const Int ileft = 1, iright = n + 1;
  double* const lscale = rwork + (ileft - 1);
  double* const rscale = rwork + (iright - 1);
  Int ilo = 1, ihi = n;
  balance_pencil<T>(BalanceJob::Permute, n, a, lda, b, ldb, ilo, ihi, lscale, rscale, rwork + 2 * n);

  const MatrixView<T> A{a, lda}, B{b, ldb}, VL{vl, ldvl};
  const Int irows = ihi + 1 - ilo, icols = ilv ? n + 1 - ilo : irows;
  const Int itau = cplx ? 1 : 2 * n + 1, iwrk = itau + irows;
  T* const tau = work + (itau - 1);
  geqrf<T>(irows, icols, B.at(ilo, ilo), ldb, tau, work + (iwrk - 1), lwork + 1 - iwrk, ierr);
  apply_blocked<T, ReflectorLayout::QR>(Side::Left, typed::op_c<T>, irows, icols, irows, B.at(ilo, ilo), ldb,
                                        tau, A.at(ilo, ilo), lda, work + (iwrk - 1), lwork + 1 - iwrk);
  const T zero{}, one{1.0};
  if (ilvl) {
    laset<T>(Region::Full, n, n, zero, one, vl, ldvl);
    if (irows > 1)
      lacpy<T>(Region::Lower, irows - 1, irows - 1, B.at(ilo + 1, ilo), ldb, VL.at(ilo + 1, ilo), ldvl);
    orgqr<T>(irows, irows, irows, VL.at(ilo, ilo), ldvl, tau, work + (iwrk - 1), lwork + 1 - iwrk, ierr);
  }
  if (ilvr) laset<T>(Region::Full, n, n, zero, one, vr, ldvr);

  if (ilv)
    reduce_hessenberg_triangular<T>(jobl, jobr, n, ilo, ihi, a, lda, b, ldb, vl, ldvl, vr, ldvr);
  else
    reduce_hessenberg_triangular<T>(VectorJob::None, VectorJob::None, irows, 1, irows, A.at(ilo, ilo), lda,
                                    B.at(ilo, ilo), ldb, vl, ldvl, vr, ldvr);

  // The QZ iteration and the eigenvectors take the space after the permutation records.
  const Int iqz = cplx ? 1 : 2 * n + 1;
  if constexpr (cplx)
    qz_iteration(ilv ? SchurJob::Schur : SchurJob::Eigenvalues, jobl, jobr, n, ilo, ihi, a, lda, b, ldb,
                 e.alpha, e.beta, vl, ldvl, vr, ldvr, work, lwork, rwork + 2 * n, ierr);
  else
    qz_iteration(ilv ? SchurJob::Schur : SchurJob::Eigenvalues, jobl, jobr, n, ilo, ihi, a, lda, b, ldb,
                 e.alpha, e.alphai, e.beta, vl, ldvl, vr, ldvr, work + (iqz - 1), lwork + 1 - iqz, ierr);
  const auto unscale = [&](Int first) {
    // Eigenvalues first..n back to the caller's scale.
    const Int count = n + 1 - first;
    if (ilascl) {
      lascl<T>(MatrixKind::General, 0, 0, anrmto, anrm, count, 1, e.alpha + (first - 1), count, ierr);
      if constexpr (!cplx)
        lascl<double>(MatrixKind::General, 0, 0, anrmto, anrm, count, 1, e.alphai + (first - 1), count, ierr);
    }
    if (ilbscl)
      lascl<T>(MatrixKind::General, 0, 0, bnrmto, bnrm, count, 1, e.beta + (first - 1), count, ierr);
  };
  if (ierr != 0) {
    // The QZ iteration stopped: eigenvalues ierr+1..n are correct, and are given unscaled.
    info = ierr;
    if (ierr < n) unscale(ierr + 1);
    work[0] = work_size<T>(maxwrk);
    return;
  }

  if (ilv) {
    // The pair is held to the form that the eigenvector routine asks of its input, and a pair
    // that misses it is reported under that routine's name.
    const EigenvectorSide side = eigenvector_side(ilvl, ilvr);
    Int in = 0;
    ierr = schur_pair_error(n, a, lda, b, ldb);
    if (ierr != 0) {
      qel_serv_xerbla(cplx ? "ZTGEVC" : "DTGEVC", -ierr);
    } else if constexpr (cplx) {
      pencil_eigenvectors(side, EigenvectorSet::BackTransformed, nullptr, n, a, lda, b, ldb, vl, ldvl, vr,
                          ldvr, in, work, rwork + 2 * n, ierr);
    } else {
      pencil_eigenvectors(side, EigenvectorSet::BackTransformed, nullptr, n, a, lda, b, ldb, vl, ldvl, vr,
                          ldvr, in, work + (iqz - 1), ierr);
    }
    if constexpr (!cplx) {
      if (ierr != 0) {
        info = n + 2;
        work[0] = work_size<T>(maxwrk);
        return;
      }
    }
    if (ilvl) {
      undo_pencil_balance<T>(BalanceJob::Permute, Side::Left, n, ilo, ihi, lscale, rscale, n, vl, ldvl);
      normalize_columns(n, e.alphai, vl, ldvl, smlnum);
    }
    if (ilvr) {
      undo_pencil_balance<T>(BalanceJob::Permute, Side::Right, n, ilo, ihi, lscale, rscale, n, vr, ldvr);
      normalize_columns(n, e.alphai, vr, ldvr, smlnum);
    }
  }
  unscale(1);
  work[0] = work_size<T>(maxwrk);
}

}  // namespace

void qel_lapack_dggev(char jobvl, char jobvr, Int n, double* a, Int lda, double* b, Int ldb, double* alphar,
                      double* alphai, double* beta, double* vl, Int ldvl, double* vr, Int ldvr, double* work,
                      Int lwork, Int& info) {
  ggev<double>(jobvl, jobvr, n, a, lda, b, ldb, {alphar, alphai, beta, work, lwork, nullptr}, vl, ldvl, vr,
               ldvr, info);
}

void qel_lapack_zggev(char jobvl, char jobvr, Int n, zcomplex* a, Int lda, zcomplex* b, Int ldb,
                      zcomplex* alpha, zcomplex* beta, zcomplex* vl, Int ldvl, zcomplex* vr, Int ldvr,
                      zcomplex* work, Int lwork, double* rwork, Int& info) {
  ggev<zcomplex>(jobvl, jobvr, n, a, lda, b, ldb, {alpha, nullptr, beta, work, lwork, rwork}, vl, ldvl, vr,
                 ldvr, info);
}

}  // namespace qel
