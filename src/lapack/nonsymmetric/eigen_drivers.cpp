// The eigenvalue and Schur drivers, real and complex, each one skeleton over the element type.
// A driver scales a matrix with extreme entries into range first, balances it, reduces it to
// Hessenberg form, runs the QR algorithm, then computes eigenvectors (geev) or orders the Schur
// form (gees), and undoes the balancing and the scaling. A matrix that is not finite is answered
// at once with NaN eigenvalues: no iteration could converge on it, and trying costs the full
// iteration limit.
//
// The real drivers keep the balancing record at the head of work and the QR workspace after it;
// the complex ones keep the record in rwork. The real Schur form's 2 x 2 blocks need a repair
// after scaling back and a check of the selection after reordering, which the complex one has not.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/base/scale.h"
#include "lapack/nonsymmetric/balance.h"
#include "lapack/nonsymmetric/complex_drivers.h"
#include "lapack/nonsymmetric/complex_eigenvectors.h"
#include "lapack/nonsymmetric/hessenberg.h"
#include "lapack/nonsymmetric/hessenberg_qr.h"
#include "lapack/nonsymmetric/real_drivers.h"
#include "lapack/nonsymmetric/real_eigenvectors.h"
#include "lapack/nonsymmetric/schur_reorder.h"
#include "lapack/nonsymmetric/spectrum.h"
#include "lapack/orthogonal/blas_calls.h"
#include "service/error.h"

namespace qel {

namespace {

using orth::size_value;

/// Where each step's workspace lies: the balancing record, the reflector factors, the
/// reduction's and the QR driver's workspace with their lengths.
template <Scalar T>
struct Layout {
  double* scale;
  T* tau;
  T* reduce;
  Int lreduce;
  T* qr;
  Int lqr;
};

Layout<double> layout(Int n, double* work, Int lwork, double*) {
  return {work, work + n, work + 2 * n, lwork - 2 * n, work + n, lwork - n};
}
Layout<zcomplex> layout(Int n, zcomplex* work, Int lwork, double* rwork) {
  return {rwork, work, work + n, lwork - n, work, lwork};
}

/// The scaling of a matrix with extreme entries: anrm, the target cscale and whether to scale.
struct Scaling {
  double anrm = 0.0, cscale = 1.0, smlnum = 0.0;
  bool scalea = false;
};

template <Scalar T>
Scaling choose_scaling(Int n, const T* a, Int lda) {
  const double eps = qel_lapack_dlamch('P');
  double smlnum = qel_lapack_dlamch('S'), bignum = 1.0 / smlnum;
  qel_lapack_dlabad(smlnum, bignum);
  smlnum = std::sqrt(smlnum) / eps;
  bignum = 1.0 / smlnum;
  Scaling s;
  s.smlnum = smlnum;
  s.anrm = lange(Norm::Max, n, n, a, lda, nullptr);
  if (s.anrm > 0.0 && s.anrm < smlnum) {
    s.scalea = true, s.cscale = smlnum;
  } else if (s.anrm > bignum) {
    s.scalea = true, s.cscale = bignum;
  }
  return s;
}

/// The scaling of a, or none when a holds an infinity or a NaN or its norm is infinite (a
/// complex entry of finite parts can have an infinite modulus).
template <Scalar T>
std::optional<Scaling> scaling_of(Int n, const T* a, Int lda) {
  if (!all_finite(n, n, a, lda)) return std::nullopt;
  const Scaling s = choose_scaling(n, a, lda);
  if (!std::isfinite(s.anrm)) return std::nullopt;
  return s;
}

void fill_nan(Int n, Spectrum<double> w) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::fill(w.re, w.re + n, nan);
  std::fill(w.im, w.im + n, nan);
}
void fill_nan(Int n, Spectrum<zcomplex> w) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::fill(w.w, w.w + n, zcomplex{nan, nan});
}

/// x(1..m) at leading dimension ld := x * to / from.
template <Scalar T>
void rescale(double from, double to, Int m, T* x, Int ld) {
  Int ierr = 0;
  lascl(MatrixKind::General, 0, 0, from, to, m, 1, x, ld, ierr);
}
void rescale(double from, double to, Int m, Spectrum<double> w, Int first, Int ld) {
  rescale(from, to, m, w.re + first, ld);
  rescale(from, to, m, w.im + first, ld);
}
void rescale(double from, double to, Int m, Spectrum<zcomplex> w, Int first, Int ld) {
  rescale(from, to, m, w.w + first, ld);
}

/// The eigenvectors of the Schur form in a, multiplied by the Schur vectors in vl / vr.
void trevc(EigenvectorSide side, Int n, double* a, Int lda, double* vl, Int ldvl, double* vr, Int ldvr,
           const Layout<double>& lay, double*) {
  Int m = 0;
  schur_eigenvectors(side, EigenvectorSet::BackTransformed, nullptr, n, a, lda, vl, ldvl, vr, ldvr, m,
                     lay.qr);
}
void trevc(EigenvectorSide side, Int n, zcomplex* a, Int lda, zcomplex* vl, Int ldvl, zcomplex* vr, Int ldvr,
           const Layout<zcomplex>& lay, double* rwork) {
  Int m = 0;
  schur_eigenvectors(side, EigenvectorSet::BackTransformed, nullptr, n, a, lda, vl, ldvl, vr, ldvr, m, lay.qr,
                     rwork + n);
}

/// Unit 2-norm, and for a real pair the largest component made real by a rotation. scratch
/// holds n doubles.
void normalize(Int n, MatrixView<double> V, Spectrum<double> w, double* scratch) {
  const double* wi = w.im;
  for (Int i = 1; i <= n; ++i) {
    if (wi[i - 1] == 0.0) {
      qel_blas_xdscal(n, 1.0 / qel_blas_xdnrm2(n, V.at(1, i), 1), V.at(1, i), 1);
    } else if (wi[i - 1] > 0.0) {
      const double scl =
          1.0 / qel_lapack_dlapy2(qel_blas_xdnrm2(n, V.at(1, i), 1), qel_blas_xdnrm2(n, V.at(1, i + 1), 1));
      qel_blas_xdscal(n, scl, V.at(1, i), 1);
      qel_blas_xdscal(n, scl, V.at(1, i + 1), 1);
      for (Int k = 1; k <= n; ++k) scratch[k - 1] = V(k, i) * V(k, i) + V(k, i + 1) * V(k, i + 1);
      const Int k = qel_blas_xidamax(n, scratch, 1);
      double cs, sn, r;
      qel_lapack_dlartg(V(k, i), V(k, i + 1), cs, sn, r);
      qel_blas_xdrot(n, V.at(1, i), 1, V.at(1, i + 1), 1, cs, sn);
      V(k, i + 1) = 0.0;
    }
  }
}

/// Unit 2-norm, and the component of largest modulus made real by a unit scale factor.
void normalize(Int n, MatrixView<zcomplex> V, Spectrum<zcomplex>, double* scratch) {
  for (Int i = 1; i <= n; ++i) {
    qel_blas_xzdscal(n, 1.0 / qel_blas_xdznrm2(n, V.at(1, i), 1), V.at(1, i), 1);
    for (Int k = 1; k <= n; ++k) scratch[k - 1] = V(k, i).re * V(k, i).re + V(k, i).im * V(k, i).im;
    const Int k = qel_blas_xidamax(n, scratch, 1);
    const double r = std::sqrt(scratch[k - 1]);
    const zcomplex t = over(conj(V(k, i)), r);
    qel_blas_xzscal(n, t, V.at(1, i), 1);
    V(k, i).im = 0.0;
  }
}

template <Scalar T>
void geev(char jobvl, char jobvr, Int n, T* a, Int lda, Spectrum<T> w, T* vl, Int ldvl, T* vr, Int ldvr,
          T* work, Int lwork, double* rwork, Int& info) {
  constexpr bool cx = is_complex<T>;
  // The complex routine has one eigenvalue array, so its later arguments sit one place earlier.
  constexpr Int shift = cx ? 1 : 0;
  info = 0;
  const bool lquery = lwork == -1;
  const bool wantvl = qel_serv_lsame(jobvl, 'V'), wantvr = qel_serv_lsame(jobvr, 'V');
  if (!wantvl && !qel_serv_lsame(jobvl, 'N')) {
    info = -1;
  } else if (!wantvr && !qel_serv_lsame(jobvr, 'N')) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (lda < std::max<Int>(1, n)) {
    info = -5;
  } else if (ldvl < 1 || (wantvl && ldvl < n)) {
    info = -(9 - shift);
  } else if (ldvr < 1 || (wantvr && ldvr < n)) {
    info = -(11 - shift);
  }
  Int minwrk = 1, maxwrk = 1;
  if (info == 0) {
    if (n > 0) {
      // Ahead of the reduction's workspace: the record and tau (real), or tau alone (complex).
      const Int head = cx ? n : 2 * n;
      maxwrk = head + n * qel_lapack_ilaenv(1, cx ? "ZGEHRD" : "DGEHRD", " ", n, 1, n, 0);
      Int ierr = 0;
      if (wantvl || wantvr) {
        minwrk = cx ? 2 * n : 4 * n;
        maxwrk = std::max(maxwrk,
                          head + (n - 1) * qel_lapack_ilaenv(1, cx ? "ZUNGHR" : "DORGHR", " ", n, 1, n, -1));
        T* v = wantvl ? vl : vr;
        const Int ldv = wantvl ? ldvl : ldvr;
        hessenberg_qr<T>(SchurJob::Schur, VectorJob::Update, n, 1, n, a, lda, w, v, ldv, work, -1, ierr);
      } else {
        minwrk = cx ? 2 * n : 3 * n;
        hessenberg_qr<T>(SchurJob::Eigenvalues, VectorJob::None, n, 1, n, a, lda, w, vr, ldvr, work, -1,
                         ierr);
      }
      const auto hswork = static_cast<Int>(real(work[0]));
      if constexpr (cx) {
        maxwrk = std::max(maxwrk, hswork);
      } else {
        maxwrk = std::max({maxwrk, n + 1, n + hswork});
        if (wantvl || wantvr) maxwrk = std::max(maxwrk, 4 * n);
      }
      maxwrk = std::max(maxwrk, minwrk);
    }
    work[0] = size_value<T>(maxwrk);
    if (lwork < minwrk && !lquery) info = -(13 - shift);
  }
  if (info != 0) {
    qel_serv_xerbla(cx ? "ZGEEV " : "DGEEV ", -info);
    return;
  }
  if (lquery || n == 0) return;
  const auto scaling = scaling_of(n, a, lda);
  if (!scaling) {
    fill_nan(n, w);
    info = n;
    return;
  }
  const Scaling sc = *scaling;
  Int ierr = 0;
  if (sc.scalea) lascl(MatrixKind::General, 0, 0, sc.anrm, sc.cscale, n, n, a, lda, ierr);
  const Layout<T> lay = layout(n, work, lwork, rwork);
  Int ilo = 0, ihi = 0;
  balance_matrix(BalanceJob::Both, n, a, lda, ilo, ihi, lay.scale);
  gehrd(n, ilo, ihi, a, lda, lay.tau, lay.reduce, lay.lreduce, ierr);
  if (wantvl || wantvr) {
    T* v = wantvl ? vl : vr;
    const Int ldv = wantvl ? ldvl : ldvr;
    lacpy(Region::Lower, n, n, a, lda, v, ldv);
    orghr(n, ilo, ihi, v, ldv, lay.tau, lay.reduce, lay.lreduce, ierr);
    hessenberg_qr<T>(SchurJob::Schur, VectorJob::Update, n, ilo, ihi, a, lda, w, v, ldv, lay.qr, lay.lqr,
                     info);
    if (wantvl && wantvr) lacpy(Region::Full, n, n, vl, ldvl, vr, ldvr);
  } else {
    hessenberg_qr<T>(SchurJob::Eigenvalues, VectorJob::None, n, ilo, ihi, a, lda, w, vr, ldvr, lay.qr,
                     lay.lqr, info);
  }
  if (info == 0 && (wantvl || wantvr)) {
    trevc(eigenvector_side(wantvl, wantvr), n, a, lda, vl, ldvl, vr, ldvr, lay, rwork);
    // The squared moduli of one vector: after the record, in work (real) or in rwork (complex).
    double* scratch = nullptr;
    if constexpr (cx) {
      scratch = rwork + n;
    } else {
      scratch = lay.qr;
    }
    if (wantvl) {
      undo_matrix_balance(BalanceJob::Both, Side::Left, n, ilo, ihi, lay.scale, n, vl, ldvl);
      normalize(n, MatrixView<T>{vl, ldvl}, w, scratch);
    }
    if (wantvr) {
      undo_matrix_balance(BalanceJob::Both, Side::Right, n, ilo, ihi, lay.scale, n, vr, ldvr);
      normalize(n, MatrixView<T>{vr, ldvr}, w, scratch);
    }
  }
  if (sc.scalea) {
    rescale(sc.cscale, sc.anrm, n - info, w, info, std::max<Int>(n - info, 1));
    if (info > 0) rescale(sc.cscale, sc.anrm, ilo - 1, w, 0, n);
  }
  work[0] = size_value<T>(maxwrk);
}

/// The selection function's answer for eigenvalue i (0-based), bit 0 selecting.
Int ask(dselect2_body select, Spectrum<double> w, Int i) { return select(w.re + i, w.im + i); }
Int ask(zselect1_body select, Spectrum<zcomplex> w, Int i) { return select(w.w + i); }

void trsen(VectorJob compq, Int* bwork, Int n, double* a, Int lda, double* vs, Int ldvs, Spectrum<double> w,
           Int& sdim, double* work, Int lwork, Int& icond) {
  double s = 0.0, sep = 0.0;
  Int idum = 0;
  reorder_schur(ConditionJob::None, compq, bwork, n, a, lda, vs, ldvs, w.re, w.im, sdim, s, sep, work, lwork,
                &idum, 1, icond);
}
void trsen(VectorJob compq, Int* bwork, Int n, zcomplex* a, Int lda, zcomplex* vs, Int ldvs,
           Spectrum<zcomplex> w, Int& sdim, zcomplex* work, Int lwork, Int& icond) {
  double s = 0.0, sep = 0.0;
  reorder_schur(ConditionJob::None, compq, bwork, n, a, lda, vs, ldvs, w.w, sdim, s, sep, work, lwork, icond);
}

/// Scaling a real Schur form back toward underflow may zero one off-diagonal entry of a 2 x 2
/// block: such a block is split into two real eigenvalues, or made upper triangular.
void repair_blocks(Int n, MatrixView<double> A, MatrixView<double> VS, bool wantvs, double* wi, Int i1,
                   Int i2) {
  Int inxt = i1 - 1;
  for (Int i = i1; i <= i2; ++i) {
    if (i < inxt) continue;
    if (wi[i - 1] == 0.0) {
      inxt = i + 1;
      continue;
    }
    if (A(i + 1, i) == 0.0) {
      wi[i - 1] = 0.0, wi[i] = 0.0;
    } else if (A(i, i + 1) == 0.0) {
      wi[i - 1] = 0.0, wi[i] = 0.0;
      if (i > 1) qel_blas_xdswap(i - 1, A.at(1, i), 1, A.at(1, i + 1), 1);
      if (n > i + 1) qel_blas_xdswap(n - i - 1, A.at(i, i + 2), A.ld, A.at(i + 1, i + 2), A.ld);
      if (wantvs) qel_blas_xdswap(n, VS.at(1, i), 1, VS.at(1, i + 1), 1);
      A(i, i + 1) = A(i + 1, i);
      A(i + 1, i) = 0.0;
    }
    inxt = i + 2;
  }
}

/// The real check after reordering: a second call of select on every eigenvalue recounts sdim
/// (a pair counting 2) and reports n + 2 when rounding changed the selection.
void check_selection(Int n, dselect2_body select, Spectrum<double> w, Int& sdim, Int& info) {
  bool lastsl = true, lst2sl = true;
  sdim = 0;
  Int ip = 0;
  for (Int i = 0; i < n; ++i) {
    bool cursl = (ask(select, w, i) & 1) != 0;
    if (w.im[i] == 0.0) {
      if (cursl) ++sdim;
      ip = 0;
      if (cursl && !lastsl) info = n + 2;
    } else if (ip == 1) {
      cursl = cursl || lastsl;
      lastsl = cursl;
      if (cursl) sdim += 2;
      ip = -1;
      if (cursl && !lst2sl) info = n + 2;
    } else {
      ip = 1;
    }
    lst2sl = lastsl;
    lastsl = cursl;
  }
}

template <Scalar T, class Select>
void gees(char jobvs, char sort, Select select, Int n, T* a, Int lda, Int& sdim, Spectrum<T> w, T* vs,
          Int ldvs, T* work, Int lwork, double* rwork, Int* bwork, Int& info) {
  constexpr bool cx = is_complex<T>;
  constexpr Int shift = cx ? 1 : 0;
  info = 0;
  const bool lquery = lwork == -1;
  const bool wantvs = qel_serv_lsame(jobvs, 'V'), wantst = qel_serv_lsame(sort, 'S');
  const VectorJob schur_vectors = wantvs ? VectorJob::Update : VectorJob::None;
  if (!wantvs && !qel_serv_lsame(jobvs, 'N')) {
    info = -1;
  } else if (!wantst && !qel_serv_lsame(sort, 'N')) {
    info = -2;
  } else if (n < 0) {
    info = -4;
  } else if (lda < std::max<Int>(1, n)) {
    info = -6;
  } else if (ldvs < 1 || (wantvs && ldvs < n)) {
    info = -(11 - shift);
  }
  Int minwrk = 1, maxwrk = 1;
  if (info == 0) {
    if (n > 0) {
      const Int head = cx ? n : 2 * n;
      maxwrk = head + n * qel_lapack_ilaenv(1, cx ? "ZGEHRD" : "DGEHRD", " ", n, 1, n, 0);
      minwrk = cx ? 2 * n : 3 * n;
      Int ieval = 0;
      hessenberg_qr<T>(SchurJob::Schur, schur_vectors, n, 1, n, a, lda, w, vs, ldvs, work, -1, ieval);
      const auto hswork = static_cast<Int>(real(work[0]));
      const Int qrwork = cx ? hswork : n + hswork;
      if (wantvs) {
        maxwrk = std::max({maxwrk,
                           head + (n - 1) * qel_lapack_ilaenv(1, cx ? "ZUNGHR" : "DORGHR", " ", n, 1, n, -1),
                           qrwork});
      } else {
        maxwrk = std::max(maxwrk, qrwork);
      }
    }
    work[0] = size_value<T>(maxwrk);
    if (lwork < minwrk && !lquery) info = -(13 - shift);
  }
  if (info != 0) {
    qel_serv_xerbla(cx ? "ZGEES " : "DGEES ", -info);
    return;
  }
  if (lquery) return;
  sdim = 0;
  if (n == 0) return;
  const auto scaling = scaling_of(n, a, lda);
  if (!scaling) {
    fill_nan(n, w);
    info = n;
    return;
  }
  const Scaling sc = *scaling;
  Int ierr = 0;
  if (sc.scalea) lascl(MatrixKind::General, 0, 0, sc.anrm, sc.cscale, n, n, a, lda, ierr);
  const Layout<T> lay = layout(n, work, lwork, rwork);
  Int ilo = 0, ihi = 0;
  balance_matrix(BalanceJob::Permute, n, a, lda, ilo, ihi, lay.scale);
  gehrd(n, ilo, ihi, a, lda, lay.tau, lay.reduce, lay.lreduce, ierr);
  if (wantvs) {
    lacpy(Region::Lower, n, n, a, lda, vs, ldvs);
    orghr(n, ilo, ihi, vs, ldvs, lay.tau, lay.reduce, lay.lreduce, ierr);
  }
  Int ieval = 0;
  hessenberg_qr<T>(SchurJob::Schur, schur_vectors, n, ilo, ihi, a, lda, w, vs, ldvs, lay.qr, lay.lqr, ieval);
  if (ieval > 0) info = ieval;
  if (wantst && info == 0) {
    // The selection function sees the eigenvalues in the units of the input.
    if (sc.scalea) rescale(sc.cscale, sc.anrm, n, w, 0, n);
    for (Int i = 0; i < n; ++i) bwork[i] = ask(select, w, i);
    Int icond = 0;
    trsen(schur_vectors, bwork, n, a, lda, vs, ldvs, w, sdim, lay.qr, lay.lqr, icond);
    if constexpr (!cx) {
      if (icond > 0) info = n + icond;
    }
  }
  if (wantvs) undo_matrix_balance(BalanceJob::Permute, Side::Right, n, ilo, ihi, lay.scale, n, vs, ldvs);
  if (sc.scalea) {
    if constexpr (cx) {
      lascl(MatrixKind::Upper, 0, 0, sc.cscale, sc.anrm, n, n, a, lda, ierr);
      qel_blas_xzcopy(n, a, lda + 1, w.w, 1);
    } else {
      lascl(MatrixKind::Hessenberg, 0, 0, sc.cscale, sc.anrm, n, n, a, lda, ierr);
      qel_blas_xdcopy(n, a, lda + 1, w.re, 1);
      if (sc.cscale == sc.smlnum) {
        Int i1, i2;
        if (ieval > 0) {
          i1 = ieval + 1, i2 = ihi - 1;
          rescale(sc.cscale, sc.anrm, ilo - 1, w.im, std::max<Int>(ilo - 1, 1));
        } else if (wantst) {
          i1 = 1, i2 = n - 1;
        } else {
          i1 = ilo, i2 = ihi - 1;
        }
        repair_blocks(n, {a, lda}, {vs, ldvs}, wantvs, w.im, i1, i2);
      }
      rescale(sc.cscale, sc.anrm, n - ieval, w.im + ieval, std::max<Int>(n - ieval, 1));
    }
  }
  if constexpr (!cx) {
    if (wantst && info == 0) check_selection(n, select, w, sdim, info);
  }
  work[0] = size_value<T>(maxwrk);
}

}  // namespace

void qel_lapack_dgeev(char jobvl, char jobvr, Int n, double* a, Int lda, double* wr, double* wi, double* vl,
                      Int ldvl, double* vr, Int ldvr, double* work, Int lwork, Int& info) {
  geev<double>(jobvl, jobvr, n, a, lda, {wr, wi}, vl, ldvl, vr, ldvr, work, lwork, nullptr, info);
}

void qel_lapack_zgeev(char jobvl, char jobvr, Int n, zcomplex* a, Int lda, zcomplex* w, zcomplex* vl,
                      Int ldvl, zcomplex* vr, Int ldvr, zcomplex* work, Int lwork, double* rwork, Int& info) {
  geev<zcomplex>(jobvl, jobvr, n, a, lda, {w}, vl, ldvl, vr, ldvr, work, lwork, rwork, info);
}

void qel_lapack_dgees(char jobvs, char sort, dselect2_body select, Int n, double* a, Int lda, Int& sdim,
                      double* wr, double* wi, double* vs, Int ldvs, double* work, Int lwork, Int* bwork,
                      Int& info) {
  gees<double>(jobvs, sort, select, n, a, lda, sdim, {wr, wi}, vs, ldvs, work, lwork, nullptr, bwork, info);
}

void qel_lapack_zgees(char jobvs, char sort, zselect1_body select, Int n, zcomplex* a, Int lda, Int& sdim,
                      zcomplex* w, zcomplex* vs, Int ldvs, zcomplex* work, Int lwork, double* rwork,
                      Int* bwork, Int& info) {
  gees<zcomplex>(jobvs, sort, select, n, a, lda, sdim, {w}, vs, ldvs, work, lwork, rwork, bwork, info);
}

}  // namespace qel
