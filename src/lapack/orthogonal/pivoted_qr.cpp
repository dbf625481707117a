// Pivoted QR steps. The norm downdating keeps its two forms: (1 + t)*(1 - t) in the blocked
// step, 1 - t*t in the unblocked step and the older driver. All three recompute a partial norm
// once the downdate would leave it with fewer than half its digits (see recompute_level).
#include "lapack/orthogonal/pivoted_qr.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/orthogonal/apply_blocked.h"
#include "lapack/orthogonal/apply_unblocked.h"
#include "lapack/orthogonal/blas_calls.h"
#include "lapack/orthogonal/qr.h"
#include "lapack/orthogonal/reflector.h"
#include "service/error.h"

namespace qel {

namespace {

using namespace orth;

/// Moves the column of largest partial norm among i..n to position i (1-based, of a).
template <Scalar T>
void pivot(Int m, Int n, Int i, T* a, Int lda, Int* jpvt, double* vn1, double* vn2) {
  const Int pvt = (i - 1) + qel_blas_xidamax(n - i + 1, vn1 + (i - 1), 1);
  if (pvt == i) return;
  swap(m, a + (pvt - 1) * lda, 1, a + (i - 1) * lda, 1);
  std::swap(jpvt[pvt - 1], jpvt[i - 1]);
  vn1[pvt - 1] = vn1[i - 1];
  vn2[pvt - 1] = vn2[i - 1];
}

/// The level of temp*(vn1/vn2)^2, the square of a downdated partial norm against the exact norm
/// it was last computed as, at or below which the norm is computed afresh: sqrt(eps), eps the
/// rounding unit 2^-53. The downdate subtracts squares, so its rounding errors are about eps
/// against vn2^2; once the partial norm's square has fallen to sqrt(eps)*vn2^2 it would keep
/// fewer than half its digits, and the pivots chosen from it could miss the longest column.
double recompute_level() { return std::sqrt(qel_lapack_dlamch('E')); }

/// True when the partial norm vn1j, downdated by the factor temp of its square, must be
/// computed afresh.
bool stale(double temp, double vn1j, double vn2j, double level) {
  const double ratio = vn1j / vn2j;
  return temp * (ratio * ratio) <= level;
}

/// The downdating ratio of the unblocked steps; true when the partial norm must be recomputed.
template <Scalar T>
bool downdate_unblocked(T aij, double vn1j, double vn2j, double level, double& temp) {
  const double t = magnitude(aij) / vn1j;
  temp = std::max(1.0 - t * t, 0.0);
  return stale(temp, vn1j, vn2j, level);
}

}  // namespace

template <Scalar T>
void laqp2(Int m, Int n, Int offset, T* a, Int lda, Int* jpvt, T* tau, double* vn1, double* vn2, T* work) {
  const MatrixView<T> A{a, lda};
  const Int mn = std::min(m - offset, n);
  const double level = recompute_level();
  for (Int i = 1; i <= mn; ++i) {
    const Int offpi = offset + i;
    pivot(m, n, i, a, lda, jpvt, vn1, vn2);
    if (offpi < m) {
      larfg(m - offpi + 1, A(offpi, i), A.at(offpi + 1, i), 1, tau[i - 1]);
    } else {
      larfg(1, A(m, i), A.at(m, i), 1, tau[i - 1]);
    }
    if (i < n) {
      const T aii = A(offpi, i);
      A(offpi, i) = one<T>;
      larf<T>(Side::Left, m - offpi + 1, n - i, A.at(offpi, i), 1, conj(tau[i - 1]), A.at(offpi, i + 1), lda,
              work);
      A(offpi, i) = aii;
    }
    for (Int j = i + 1; j <= n; ++j) {
      if (vn1[j - 1] == 0.0) continue;
      double temp = 0.0;
      if (downdate_unblocked(A(offpi, j), vn1[j - 1], vn2[j - 1], level, temp)) {
        if (offpi < m) {
          vn1[j - 1] = nrm2(m - offpi, A.at(offpi + 1, j), 1);
          vn2[j - 1] = vn1[j - 1];
        } else {
          vn1[j - 1] = vn2[j - 1] = 0.0;
        }
      } else {
        vn1[j - 1] *= std::sqrt(temp);
      }
    }
  }
}

template <Scalar T>
void laqps(Int m, Int n, Int offset, Int nb, Int& kb, T* a, Int lda, Int* jpvt, T* tau, double* vn1,
           double* vn2, T* auxv, T* f, Int ldf) {
  const MatrixView<T> A{a, lda};
  const MatrixView<T> F{f, ldf};
  const Int lastrk = std::min(m, n + offset);
  const double level = recompute_level();
  Int lsticc = 0, k = 0, rk = 0;
  while (k < nb && lsticc == 0) {
    ++k;
    rk = offset + k;
    const Int pvt = (k - 1) + qel_blas_xidamax(n - k + 1, vn1 + (k - 1), 1);
    if (pvt != k) {
      swap(m, A.at(1, pvt), 1, A.at(1, k), 1);
      swap(k - 1, F.at(pvt, 1), ldf, F.at(k, 1), ldf);
      std::swap(jpvt[pvt - 1], jpvt[k - 1]);
      vn1[pvt - 1] = vn1[k - 1];
      vn2[pvt - 1] = vn2[k - 1];
    }
    // Bring column k up to date with the block's earlier reflectors (complex: by conj(F)).
    if (k > 1) {
      lacgv(k - 1, F.at(k, 1), ldf);
      gemv(Op::NoTrans, m - rk + 1, k - 1, minus_one<T>, A.at(rk, 1), lda, F.at(k, 1), ldf, one<T>,
           A.at(rk, k), 1);
      lacgv(k - 1, F.at(k, 1), ldf);
    }
    if (rk < m) {
      larfg(m - rk + 1, A(rk, k), A.at(rk + 1, k), 1, tau[k - 1]);
    } else {
      larfg(1, A(rk, k), A.at(rk, k), 1, tau[k - 1]);
    }
    const T akk = A(rk, k);
    A(rk, k) = one<T>;
    // Column k of F.
    if (k < n) {
      gemv(op_c<T>, m - rk + 1, n - k, tau[k - 1], A.at(rk, k + 1), lda, A.at(rk, k), 1, zero<T>,
           F.at(k + 1, k), 1);
    }
    for (Int j = 1; j <= k; ++j) F(j, k) = zero<T>;
    if (k > 1) {
      gemv(op_c<T>, m - rk + 1, k - 1, -tau[k - 1], A.at(rk, 1), lda, A.at(rk, k), 1, zero<T>, auxv, 1);
      gemv(Op::NoTrans, n, k - 1, one<T>, f, ldf, auxv, 1, one<T>, F.at(1, k), 1);
    }
    // The pivot row.
    if (k < n) {
      if constexpr (is_complex<T>) {
        gemm(Op::NoTrans, Op::ConjTrans, 1, n - k, k, minus_one<T>, A.at(rk, 1), lda, F.at(k + 1, 1), ldf,
             one<T>, A.at(rk, k + 1), lda);
      } else {
        gemv(Op::NoTrans, n - k, k, -1.0, F.at(k + 1, 1), ldf, A.at(rk, 1), lda, 1.0, A.at(rk, k + 1), lda);
      }
    }
    if (rk < lastrk) {
      for (Int j = k + 1; j <= n; ++j) {
        if (vn1[j - 1] == 0.0) continue;
        const double t = magnitude(A(rk, j)) / vn1[j - 1];
        const double temp = std::max((1.0 + t) * (1.0 - t), 0.0);
        if (stale(temp, vn1[j - 1], vn2[j - 1], level)) {
          vn2[j - 1] = static_cast<double>(lsticc);
          lsticc = j;
        } else {
          vn1[j - 1] *= std::sqrt(temp);
        }
      }
    }
    A(rk, k) = akk;
  }
  kb = k;
  rk = offset + kb;
  if (kb < std::min(n, m - offset)) {
    gemm(Op::NoTrans, op_c<T>, m - rk, n - kb, kb, minus_one<T>, A.at(rk + 1, 1), lda, F.at(kb + 1, 1), ldf,
         one<T>, A.at(rk + 1, kb + 1), lda);
  }
  // Recompute the flagged norms, the most recently flagged first.
  while (lsticc > 0) {
    const Int next = static_cast<Int>(vn2[lsticc - 1]);
    vn1[lsticc - 1] = nrm2(m - rk, A.at(rk + 1, lsticc), 1);
    vn2[lsticc - 1] = vn1[lsticc - 1];
    lsticc = next;
  }
}

namespace {

/// Moves the fixed columns (jpvt(j) != 0) to the front in their order and sets jpvt to the
/// identity permutation of what it saw; returns their count.
template <Scalar T>
Int fixed_to_front(Int m, Int n, const MatrixView<T>& A, Int* jpvt) {
  Int nfxd = 1;
  for (Int j = 1; j <= n; ++j) {
    if (jpvt[j - 1] != 0) {
      if (j != nfxd) {
        swap(m, A.at(1, j), 1, A.at(1, nfxd), 1);
        jpvt[j - 1] = jpvt[nfxd - 1];
        jpvt[nfxd - 1] = j;
      } else {
        jpvt[j - 1] = j;
      }
      ++nfxd;
    } else {
      jpvt[j - 1] = j;
    }
  }
  return nfxd - 1;
}

/// The older driver: norms in vn (2n), larf_work n elements.
template <Scalar T>
void geqpf(Int m, Int n, T* a, Int lda, Int* jpvt, T* tau, T* work, double* vn, T* larf_work, Int& info) {
  if (!shape_args_ok(is_complex<T> ? "ZGEQPF" : "DGEQPF", m, n, lda, info)) return;
  const MatrixView<T> A{a, lda};
  const Int mn = std::min(m, n);
  const Int itemp = fixed_to_front(m, n, A, jpvt);
  if (itemp > 0) {
    const Int ma = std::min(itemp, m);
    geqr2<T>(m, ma, a, lda, tau, work, info);
    if (ma < n) {
      apply_reflectors<T, ReflectorLayout::QR>(Side::Left, op_c<T>, m, n - ma, ma, a, lda, tau,
                                               A.at(1, ma + 1), lda, work);
    }
  }
  if (itemp >= mn) return;
  double* vn1 = vn;
  double* vn2 = vn + n;
  for (Int i = itemp + 1; i <= n; ++i) {
    vn1[i - 1] = nrm2(m - itemp, A.at(itemp + 1, i), 1);
    vn2[i - 1] = vn1[i - 1];
  }
  const double level = recompute_level();
  for (Int i = itemp + 1; i <= mn; ++i) {
    pivot(m, n, i, a, lda, jpvt, vn1, vn2);
    // The reflector is made on a copy of the diagonal entry.
    T aii = A(i, i);
    larfg(m - i + 1, aii, A.at(std::min(i + 1, m), i), 1, tau[i - 1]);
    A(i, i) = aii;
    if (i < n) {
      A(i, i) = one<T>;
      larf<T>(Side::Left, m - i + 1, n - i, A.at(i, i), 1, conj(tau[i - 1]), A.at(i, i + 1), lda, larf_work);
      A(i, i) = aii;
    }
    for (Int j = i + 1; j <= n; ++j) {
      if (vn1[j - 1] == 0.0) continue;
      double temp = 0.0;
      if (downdate_unblocked(A(i, j), vn1[j - 1], vn2[j - 1], level, temp)) {
        if (m - i > 0) {
          vn1[j - 1] = nrm2(m - i, A.at(i + 1, j), 1);
          vn2[j - 1] = vn1[j - 1];
        } else {
          vn1[j - 1] = vn2[j - 1] = 0.0;
        }
      } else {
        vn1[j - 1] *= std::sqrt(temp);
      }
    }
  }
}

/// The blocked driver. Real: the norms take work(1:2n), the blocked steps' auxv and F follow
/// them. Complex: the norms live in rwork, auxv and F start at work(1).
template <Scalar T>
void geqp3(Int m, Int n, T* a, Int lda, Int* jpvt, T* tau, T* work, Int lwork, double* rwork, Int& info) {
  constexpr bool z = is_complex<T>;
  info = 0;
  const Int minmn = std::min(m, n);
  // The workspace ahead of the blocked steps' auxv: the real norms.
  const Int lead = z ? 0 : 2 * n;
  Int iws = z ? n + 1 : 3 * n + 1;
  Int nb = qel_lapack_ilaenv(1, z ? "ZLAQPS" : "DLAQPS", " ", m, n, -1, -1);
  const Int lwkopt = lead + (n + 1) * nb;
  work[0] = size_value<T>(lwkopt);
  info = shape_error(m, n, lda);
  if (info == 0 && lwork < iws && lwork != -1) info = -8;
  if (info != 0) {
    qel_serv_xerbla(z ? "ZGEQP3" : "DGEQP3", -info);
    return;
  }
  if (lwork == -1) return;
  const MatrixView<T> A{a, lda};
  // Also with no rows, so that jpvt comes back a permutation; the swaps then move nothing.
  const Int nfxd = fixed_to_front(m, n, A, jpvt);
  if (minmn == 0) {
    work[0] = one<T>;
    return;
  }
  if (nfxd > 0) {
    const Int na = std::min(m, nfxd);
    geqrf<T>(m, na, a, lda, tau, work, lwork, info);
    iws = std::max(iws, static_cast<Int>(real(work[0])));
    if (na < n) {
      apply_blocked<T, ReflectorLayout::QR>(Side::Left, op_c<T>, m, n - na, na, a, lda, tau, A.at(1, na + 1),
                                            lda, work, lwork);
      iws = std::max(iws, static_cast<Int>(real(work[0])));
    }
  }
  if (nfxd < minmn) {
    const Int sm = m - nfxd, sn = n - nfxd, sminmn = minmn - nfxd;
    nb = qel_lapack_ilaenv(1, z ? "ZLAQPS" : "DLAQPS", " ", sm, sn, -1, -1);
    constexpr std::string_view qrname = z ? "ZGEQRF" : "DGEQRF";
    Int nbmin = 2, nx = 0;
    if (nb > 1 && nb < sminmn) {
      nx = std::max<Int>(0, qel_lapack_ilaenv(3, qrname, " ", sm, sn, -1, -1));
      if (nx < sminmn) {
        const Int slead = z ? 0 : 2 * sn;
        const Int minws = slead + (sn + 1) * nb;
        iws = std::max(iws, minws);
        if (lwork < minws) {
          nb = (lwork - slead) / (sn + 1);
          nbmin = std::max<Int>(2, qel_lapack_ilaenv(2, qrname, " ", sm, sn, -1, -1));
        }
        // The real norms take 2n entries, not 2sn: with fixed columns the test above would let
        // the blocks write past the caller's workspace.
        if (lwork < lead + (sn + 1) * nb) nb = (lwork - lead) / (sn + 1);
      }
    }
    double* vn = z ? rwork : reinterpret_cast<double*>(work);
    for (Int j = nfxd + 1; j <= n; ++j) {
      vn[j - 1] = nrm2(sm, A.at(nfxd + 1, j), 1);
      vn[n + j - 1] = vn[j - 1];
    }
    T* aux = work + lead;
    Int j = nfxd + 1;
    if (nb >= nbmin && nb < sminmn && nx < sminmn) {
      const Int topbmn = minmn - nx;
      while (j <= topbmn) {
        const Int jb = std::min(nb, topbmn - j + 1);
        Int fjb = 0;
        laqps<T>(m, n - j + 1, j - 1, jb, fjb, A.at(1, j), lda, jpvt + (j - 1), tau + (j - 1), vn + (j - 1),
                 vn + (n + j - 1), aux, aux + jb, n - j + 1);
        j += fjb;
      }
    }
    if (j <= minmn) {
      laqp2<T>(m, n - j + 1, j - 1, A.at(1, j), lda, jpvt + (j - 1), tau + (j - 1), vn + (j - 1),
               vn + (n + j - 1), aux);
    }
  }
  work[0] = size_value<T>(iws);
}

}  // namespace

void qel_lapack_dgeqpf(Int m, Int n, double* a, Int lda, Int* jpvt, double* tau, double* work, Int& info) {
  geqpf<double>(m, n, a, lda, jpvt, tau, work, work, work + 2 * n, info);
}

void qel_lapack_zgeqpf(Int m, Int n, zcomplex* a, Int lda, Int* jpvt, zcomplex* tau, zcomplex* work,
                       double* rwork, Int& info) {
  geqpf<zcomplex>(m, n, a, lda, jpvt, tau, work, rwork, work, info);
}

void qel_lapack_dgeqp3(Int m, Int n, double* a, Int lda, Int* jpvt, double* tau, double* work, Int lwork,
                       Int& info) {
  geqp3<double>(m, n, a, lda, jpvt, tau, work, lwork, nullptr, info);
}

void qel_lapack_zgeqp3(Int m, Int n, zcomplex* a, Int lda, Int* jpvt, zcomplex* tau, zcomplex* work,
                       Int lwork, double* rwork, Int& info) {
  geqp3<zcomplex>(m, n, a, lda, jpvt, tau, work, lwork, rwork, info);
}

template void laqp2<double>(Int, Int, Int, double*, Int, Int*, double*, double*, double*, double*);
template void laqp2<zcomplex>(Int, Int, Int, zcomplex*, Int, Int*, zcomplex*, double*, double*, zcomplex*);
template void laqps<double>(Int, Int, Int, Int, Int&, double*, Int, Int*, double*, double*, double*, double*,
                            double*, Int);
template void laqps<zcomplex>(Int, Int, Int, Int, Int&, zcomplex*, Int, Int*, zcomplex*, double*, double*,
                              zcomplex*, zcomplex*, Int);

}  // namespace qel
