// The bidiagonal QR iteration: split search, convergence tests, shift choice, sweeps, the batch of
// stored rotations and its flushes, the sign fix and the sort.
//
// The caller's work is four columns of n-1 entries: the rotations of the lower-to-upper
// conversion in the first two, one sweep's two pairs in all four when there is no batch. The
// rotations of a batch are kept in 4*nb such columns indexed by absolute row, sweep j in columns
// 2j-1, 2j (for U and C) and 2nb+2j-1, 2nb+2j (for VT), with the applier's scratch behind them.
// Every stored sweep covers the common rows lo..hi-1, identity rotations filling what its own
// block did not touch.
#include "lapack/svd/bdsqr.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/base/svd2.h"
#include "lapack/svd/bdsqr_sweep.h"
#include "lapack/svd/bidiagonal_rotation.h"
#include "lapack/svd/dqds.h"
#include "lapack/svd/transpose.h"
#include "lapack/symmetric/lasr.h"
#include "service/error.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {

namespace {

/// One call's vectors, their transposition flags and the rotation batch.
class Iteration {
 public:
  Iteration(Int n, Int ncvt, Int nru, Int ncc, double* vt, Int ldvt, double* u, Int ldu, double* c, Int ldc,
            double* work)
      : n_(n),
        nm1_(n - 1),
        ncvt_(ncvt),
        nru_(nru),
        ncc_(ncc),
        vt_{vt, ldvt},
        u_{u, ldu},
        c_{c, ldc},
        pairs_{work, n - 1} {}

  /// Takes the batch buffer (none is no error) and transposes a square VT and C.
  void begin() {
    const Int nthr = std::max<Int>(1, qel_serv_get_max_threads());
    nb_ = qel_lapack_ilaenv(1, "DBDSQR", " ", n_, nthr, -1, -1);
    const Int wide = std::max({ncvt_, nru_, ncc_});
    batch_.emplace(static_cast<std::size_t>(4 * nb_ * (n_ + nb_) + nb_ * wide) * sizeof(double), 128);
    double* const buf = batch_->as<double>();
    batching_ = buf != nullptr;
    if (batching_) {
      rot_ = {buf, nm1_};
      scratch_area_ = VectorView<double>{buf}.at(4 * nb_ * n_ + 1);
    }
    k_ = 0;
    lo_ = n_;
    hi_ = 1;
    vt_t_ = ncvt_ == n_;
    c_t_ = ncc_ == n_;
    if (vt_t_) transpose_square(n_, vt_.data, vt_.ld);
    if (c_t_) transpose_square(n_, c_.data, c_.ld);
  }

  /// Frees the buffer and transposes VT and C back.
  void end() {
    batching_ = false;
    batch_.reset();
    if (vt_t_) transpose_square(n_, vt_.data, vt_.ld);
    if (c_t_) transpose_square(n_, c_.data, c_.ld);
  }

  /// Applies the stored sweeps, in their order, and empties the batch.
  void flush() {
    if (!batching_ || k_ == 0) return;
    const Int rows = hi_ - lo_ + 1;
    const double* rot_uc = rot_.at(lo_, 1);
    const double* rot_vt = rot_.at(lo_, 2 * nb_ + 1);
    double* const scratch = scratch_area_;
    if (ncvt_ > 0) {
      if (vt_t_) {
        lasr3_apply(Side::Right, dir_, ncvt_, rows, k_, rot_vt, nm1_, vt_.at(1, lo_), vt_.ld, scratch);
      } else {
        lasr3_apply(Side::Left, dir_, rows, ncvt_, k_, rot_vt, nm1_, vt_.at(lo_, 1), vt_.ld, scratch);
      }
    }
    if (nru_ > 0) lasr3_apply(Side::Right, dir_, nru_, rows, k_, rot_uc, nm1_, u_.at(1, lo_), u_.ld, scratch);
    if (ncc_ > 0) {
      if (c_t_) {
        lasr3_apply(Side::Right, dir_, ncc_, rows, k_, rot_uc, nm1_, c_.at(1, lo_), c_.ld, scratch);
      } else {
        lasr3_apply(Side::Left, dir_, rows, ncc_, k_, rot_uc, nm1_, c_.at(lo_, 1), c_.ld, scratch);
      }
    }
    k_ = 0;
    lo_ = n_;
    hi_ = 1;
  }

  /// Where the next sweep's kernel writes (its first pair) and the pair step.
  double* target(bool top_down, Int ll, Int& p) {
    if (!batching_) {
      p = 1;
      return pairs_.at(1, 1);
    }
    dir_ = top_down ? Direct::Forward : Direct::Backward;
    p = top_down ? -nb_ : nb_;
    return top_down ? rot_.at(ll, 2 * nb_ + 2 * k_ + 1) : rot_.at(ll, 2 * k_ + 1);
  }

  /// After a sweep on rows ll..m: applies it at once, or files it in the batch.
  void commit(bool top_down, Int ll, Int m) {
    const Int rows = m - ll + 1;
    const Direct dir = top_down ? Direct::Forward : Direct::Backward;
    if (!batching_) {
      // The first pair (cosines, sines) in columns 1 and 2 of work, the second in 3 and 4.
      const double* first_c = pairs_.at(1, 1);
      const double* first_s = pairs_.at(1, 2);
      const double* second_c = pairs_.at(1, 3);
      const double* second_s = pairs_.at(1, 4);
      const double* vc = top_down ? first_c : second_c;
      const double* vs = top_down ? first_s : second_s;
      const double* uc = top_down ? second_c : first_c;
      const double* us = top_down ? second_s : first_s;
      if (ncvt_ > 0) {
        if (vt_t_) {
          lasr_apply<double>(Side::Right, RotationPivot::Variable, dir, ncvt_, rows, vc, vs, vt_.at(1, ll),
                             vt_.ld);
        } else {
          lasr_apply<double>(Side::Left, RotationPivot::Variable, dir, rows, ncvt_, vc, vs, vt_.at(ll, 1),
                             vt_.ld);
        }
      }
      if (nru_ > 0)
        lasr_apply<double>(Side::Right, RotationPivot::Variable, dir, nru_, rows, uc, us, u_.at(1, ll),
                           u_.ld);
      if (ncc_ > 0) {
        if (c_t_) {
          lasr_apply<double>(Side::Right, RotationPivot::Variable, dir, ncc_, rows, uc, us, c_.at(1, ll),
                             c_.ld);
        } else {
          lasr_apply<double>(Side::Left, RotationPivot::Variable, dir, rows, ncc_, uc, us, c_.at(ll, 1),
                             c_.ld);
        }
      }
      return;
    }
    // A common row range for all stored sweeps.
    if (lo_ < ll) {
      identity(k_ + 1, k_ + 1, lo_, ll - 1);
    } else if (ll < lo_) {
      identity(1, k_, ll, lo_ - 1);
    }
    lo_ = std::min(lo_, ll);
    if (hi_ > m) {
      identity(k_ + 1, k_ + 1, m, hi_ - 1);
    } else if (m > hi_) {
      identity(1, k_, hi_, m - 1);
    }
    hi_ = std::max(hi_, m);
    k_ += 1;
    if (k_ == nb_) flush();
  }

  /// Rotates rows (columns when transposed) i and j of VT, columns of U, rows of C.
  void rotate_pair(Int i, Int j, double cosr, double sinr, double cosl, double sinl) const {
    if (ncvt_ > 0) {
      if (vt_t_) {
        qel_blas_xdrot(ncvt_, vt_.at(1, i), 1, vt_.at(1, j), 1, cosr, sinr);
      } else {
        qel_blas_xdrot(ncvt_, vt_.at(i, 1), vt_.ld, vt_.at(j, 1), vt_.ld, cosr, sinr);
      }
    }
    if (nru_ > 0) qel_blas_xdrot(nru_, u_.at(1, i), 1, u_.at(1, j), 1, cosl, sinl);
    if (ncc_ > 0) {
      if (c_t_) {
        qel_blas_xdrot(ncc_, c_.at(1, i), 1, c_.at(1, j), 1, cosl, sinl);
      } else {
        qel_blas_xdrot(ncc_, c_.at(i, 1), c_.ld, c_.at(j, 1), c_.ld, cosl, sinl);
      }
    }
  }

  void negate_vt(Int i) const {
    if (ncvt_ <= 0) return;
    if (vt_t_) {
      qel_blas_xdscal(ncvt_, -1.0, vt_.at(1, i), 1);
    } else {
      qel_blas_xdscal(ncvt_, -1.0, vt_.at(i, 1), vt_.ld);
    }
  }

  void swap_vectors(Int i, Int j) const {
    if (ncvt_ > 0) {
      if (vt_t_) {
        qel_blas_xdswap(ncvt_, vt_.at(1, i), 1, vt_.at(1, j), 1);
      } else {
        qel_blas_xdswap(ncvt_, vt_.at(i, 1), vt_.ld, vt_.at(j, 1), vt_.ld);
      }
    }
    if (nru_ > 0) qel_blas_xdswap(nru_, u_.at(1, i), 1, u_.at(1, j), 1);
    if (ncc_ > 0) {
      if (c_t_) {
        qel_blas_xdswap(ncc_, c_.at(1, i), 1, c_.at(1, j), 1);
      } else {
        qel_blas_xdswap(ncc_, c_.at(i, 1), c_.ld, c_.at(j, 1), c_.ld);
      }
    }
  }

 private:
  /// Rows r0..r1 of the four columns of sweeps j0..j1 become identity rotations.
  void identity(Int j0, Int j1, Int r0, Int r1) const {
    for (Int j = j0; j <= j1; ++j)
      for (const Int col : {2 * j - 1, 2 * nb_ + 2 * j - 1})
        for (Int r = r0; r <= r1; ++r) {
          rot_(r, col) = 1.0;
          rot_(r, col + 1) = 0.0;
        }
  }

  Int n_, nm1_, ncvt_, nru_, ncc_;
  MatrixView<double> vt_, u_, c_;
  MatrixView<double> pairs_;        // the caller's work: one sweep's pairs without a batch
  std::optional<WorkBlock> batch_;  // the batch of stored sweeps, held from begin to end
  bool batching_ = false;           // the batch block was granted
  MatrixView<double> rot_{};        // its rotation area, 4*nb columns of n-1 rows
  double* scratch_area_ = nullptr;  // the applier's scratch behind them, 4nb^2 + nb*max(ncvt, nru, ncc)
  Int nb_ = 1, k_ = 0, lo_ = 0, hi_ = 0;
  Direct dir_ = Direct::Forward;  // the direction of the stored sweeps
  bool vt_t_ = false, c_t_ = false;
};

/// Makes the singular values non-negative and sorts them decreasingly with their vectors.
void sign_and_sort(Int n, VectorView<double> d, const Iteration& it) {
  for (Int i = 1; i <= n; ++i) {
    if (d(i) < 0.0) {
      d(i) = 0.0 - d(i);
      it.negate_vt(i);
    }
  }
  for (Int i = 1; i <= n - 1; ++i) {
    const Int last = n + 1 - i;
    Int isub = 1;
    double smin = d(1);
    for (Int j = 2; j <= last; ++j) {
      if (d(j) <= smin) {
        isub = j;
        smin = d(j);
      }
    }
    if (isub != last) {
      d(isub) = d(last);
      d(last) = smin;
      it.swap_vectors(isub, last);
    }
  }
}

}  // namespace

void qel_lapack_dbdsqr(char uplo, Int n, Int ncvt, Int nru, Int ncc, double* dp, double* ep, double* vt,
                       Int ldvt, double* u, Int ldu, double* c, Int ldc, double* work, Int& info) {
  info = 0;
  Uplo ul;
  if (!read_uplo(uplo, ul)) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (ncvt < 0) {
    info = -3;
  } else if (nru < 0) {
    info = -4;
  } else if (ncc < 0) {
    info = -5;
  } else if (ldvt < 1 || (ncvt > 0 && ldvt < std::max<Int>(1, n))) {
    info = -9;
  } else if (ldu < std::max<Int>(1, nru)) {
    info = -11;
  } else if (ldc < 1 || (ncc > 0 && ldc < std::max<Int>(1, n))) {
    info = -13;
  }
  if (info != 0) {
    qel_serv_xerbla("DBDSQR", -info);
    return;
  }
  bidiag_qr(ul, n, ncvt, nru, ncc, dp, ep, vt, ldvt, u, ldu, c, ldc, work, info);
}

void bidiag_qr(Uplo ul, Int n, Int ncvt, Int nru, Int ncc, double* dp, double* ep, double* vt, Int ldvt,
               double* u, Int ldu, double* c, Int ldc, double* work, Int& info) {
  info = 0;
  if (n == 0) return;
  Iteration it(n, ncvt, nru, ncc, vt, ldvt, u, ldu, c, ldc, work);
  if (n == 1) {
    sign_and_sort(n, VectorView<double>{dp}, it);
    return;
  }
  if (ncvt == 0 && nru == 0 && ncc == 0) {
    qel_lapack_dlasq1(n, dp, ep, work, info);
    return;
  }
  const VectorView<double> d{dp};
  const VectorView<double> e{ep};
  const Int nm1 = n - 1;
  // The conversion's cosines and sines in the first two columns of work.
  const MatrixView<double> rot{work, nm1};
  const double eps = qel_lapack_dlamch('E');
  const double unfl = qel_lapack_dlamch('S');

  if (ul == Uplo::Lower) {
    // Rotations from the left make B upper bidiagonal; U and C take them, VT does not.
    for (Int i = 1; i <= n - 1; ++i) {
      double cs, sn;
      svd::bidiagonal_rotation(d, e, i, cs, sn);
      rot(i, 1) = cs;
      rot(i, 2) = sn;
    }
    if (nru > 0)
      lasr_apply<double>(Side::Right, RotationPivot::Variable, Direct::Forward, nru, n, rot.at(1, 1),
                         rot.at(1, 2), u, ldu);
    if (ncc > 0)
      lasr_apply<double>(Side::Left, RotationPivot::Variable, Direct::Forward, n, ncc, rot.at(1, 1),
                         rot.at(1, 2), c, ldc);
  }

  const double tolmul = std::max(qel_lapack_dlamch('T'), 10.0);
  const double tol = tolmul * eps;
  double sminoa = std::fabs(d(1));
  if (sminoa != 0.0) {
    double mu = sminoa;
    for (Int i = 2; i <= n; ++i) {
      mu = std::fabs(d(i)) * (mu / (mu + std::fabs(e(i - 1))));
      sminoa = std::min(sminoa, mu);
      if (sminoa == 0.0) break;
    }
  }
  sminoa = sminoa / std::sqrt(static_cast<double>(n));
  const Int maxit = 6 * n * n;
  const double thresh = std::fmax(tol * sminoa, static_cast<double>(maxit) * unfl);

  it.begin();
  Int iter = 0, oldll = -1, oldm = -1, m = n, ll = 0;
  bool top_down = true;
  bool failed = false;
  while (m > 1) {
    if (iter > maxit) {
      failed = true;
      break;
    }
    // The bottom unreduced block ll..m and its largest entry.
    double smax = std::fabs(d(m));
    ll = 0;
    for (Int l = m - 1; l >= 1; --l) {
      const double abse = std::fabs(e(l));
      if (abse <= thresh) {
        e(l) = 0.0;
        ll = l;
        break;
      }
      smax = std::max({smax, std::fabs(d(l)), abse});
    }
    if (ll == m - 1) {
      m -= 1;
      continue;
    }
    ll += 1;

    if (ll == m - 1) {
      // A 2 x 2 block: solved directly.
      it.flush();
      double sigmn, sigmx, sinr, cosr, sinl, cosl;
      qel_lapack_dlasv2(d(m - 1), e(m - 1), d(m), sigmn, sigmx, sinr, cosr, sinl, cosl);
      d(m - 1) = sigmx;
      e(m - 1) = 0.0;
      d(m) = sigmn;
      it.rotate_pair(m - 1, m, cosr, sinr, cosl, sinl);
      m -= 2;
      continue;
    }

    if (ll > oldm || m < oldll) {
      it.flush();
      top_down = std::fabs(d(ll)) >= std::fabs(d(m));
    }

    // Convergence tests along the chase direction.
    double sminl = 0.0;
    bool split = false;
    if (top_down) {
      if (std::fabs(e(m - 1)) <= tol * std::fabs(d(m))) {
        e(m - 1) = 0.0;
        continue;
      }
      double mu = std::fabs(d(ll));
      sminl = mu;
      for (Int l = ll; l <= m - 1; ++l) {
        if (std::fabs(e(l)) <= tol * mu) {
          e(l) = 0.0;
          split = true;
          break;
        }
        mu = std::fabs(d(l + 1)) * (mu / (mu + std::fabs(e(l))));
        sminl = std::min(sminl, mu);
      }
    } else {
      if (std::fabs(e(ll)) <= tol * std::fabs(d(ll))) {
        e(ll) = 0.0;
        continue;
      }
      double mu = std::fabs(d(m));
      sminl = mu;
      for (Int l = m - 1; l >= ll; --l) {
        if (std::fabs(e(l)) <= tol * mu) {
          e(l) = 0.0;
          split = true;
          break;
        }
        mu = std::fabs(d(l)) * (mu / (mu + std::fabs(e(l))));
        sminl = std::min(sminl, mu);
      }
    }
    if (split) continue;
    oldll = ll;
    oldm = m;

    // The shift: zero where a shift would spoil relative accuracy.
    double shift = 0.0, r = 0.0;
    if (static_cast<double>(n) * tol * (sminl / smax) > std::max(eps, 0.01 * tol)) {
      double sll;
      if (top_down) {
        sll = std::fabs(d(ll));
        qel_lapack_dlas2(d(m - 1), e(m - 1), d(m), shift, r);
      } else {
        sll = std::fabs(d(m));
        qel_lapack_dlas2(d(ll), e(ll), d(ll + 1), shift, r);
      }
      if (sll > 0.0 && (shift / sll) * (shift / sll) < eps) shift = 0.0;
    }
    iter += m - ll;

    Int p = 1;
    double* w = it.target(top_down, ll, p);
    if (top_down) {
      if (shift != 0.0) {
        qel_lapack_dbdsqr_shift_topdown(m - ll, d.at(ll), e.at(ll), shift, w, nm1, p);
      } else {
        qel_lapack_dbdsqr_zero_topdown(m - ll, d.at(ll), e.at(ll), w, nm1, p);
      }
      if (std::fabs(e(m - 1)) <= thresh) e(m - 1) = 0.0;
    } else {
      if (shift != 0.0) {
        qel_lapack_dbdsqr_shift_bottomup(m - ll + 1, d.at(ll), e.at(ll), shift, w, nm1, p);
      } else {
        qel_lapack_dbdsqr_zero_bottomup(m - ll + 1, d.at(ll), e.at(ll), w, nm1, p);
      }
      if (std::fabs(e(ll)) <= thresh) e(ll) = 0.0;
    }
    it.commit(top_down, ll, m);
  }

  it.flush();
  if (failed) {
    for (Int i = 1; i <= n - 1; ++i)
      if (e(i) != 0.0) info += 1;
  } else {
    sign_and_sort(n, d, it);
  }
  it.end();
}

}  // namespace qel
