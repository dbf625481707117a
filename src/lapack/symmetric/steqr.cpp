// The implicit QL/QR eigensolver with eigenvectors, real or complex Z.
//
// The iteration on d and e is that of the root-free solver's square-root twin; what differs is
// how the rotations reach Z. Each sweep records its rotations into a store of nb sweeps; the
// store is flushed through the multi-sweep applier when full, before a 2 x 2 rotation reaches Z
// and at the end of every block, so no rotation reaches Z out of order. Pending sweeps cover one
// column range lo..hi; where a sweep did not reach, its rows hold identity rotations. Without the
// store every sweep goes to Z at once through `lasr`.
#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/scale.h"
#include "lapack/base/sort.h"
#include "lapack/symmetric/lasr.h"
#include "lapack/symmetric/norms.h"
#include "lapack/symmetric/tridiag_qr.h"
#include "service/error.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {

namespace {

inline void swap_columns(Int n, double* x, double* y) { qel_blas_xdswap(n, x, 1, y, 1); }
inline void swap_columns(Int n, zcomplex* x, zcomplex* y) { qel_blas_xzswap(n, x, 1, y, 1); }

/// The store of saved sweeps and the pending range; sizes by element type.
template <Scalar T>
struct SweepStore {
  Int n, nb, ldz;
  T* z;
  double* cols;  // (n-1) x 2nb rotation columns
  double* work;  // the applier's work
  Int k = 0, lo = 0, hi = 0;

  static constexpr Int rows_per_element = is_complex<T> ? 2 : 1;

  void reset() {
    k = 0;
    lo = n;
    hi = 1;
  }
  double* cosines(Int sweep) const { return cols + (2 * sweep - 2) * (n - 1); }
  double* sines(Int sweep) const { return cols + (2 * sweep - 1) * (n - 1); }
  void set_identity(Int sweep, Int r1, Int r2) {
    for (Int r = r1; r <= r2; ++r) {
      cosines(sweep)[r - 1] = 1.0;
      sines(sweep)[r - 1] = 0.0;
    }
  }
  /// Takes sweep k, which acted on columns a..b, into the pending range.
  void save(Int a, Int b) {
    if (lo < a) {
      set_identity(k, lo, a - 1);
    } else if (a < lo) {
      for (Int j = 1; j < k; ++j) set_identity(j, a, lo - 1);
    }
    lo = std::min(lo, a);
    if (hi > b) {
      set_identity(k, b, hi - 1);
    } else if (b > hi) {
      for (Int j = 1; j < k; ++j) set_identity(j, hi, b - 1);
    }
    hi = std::max(hi, b);
  }
  void flush(Direct direct) {
    if (k == 0) return;
    const Int r = rows_per_element;
    lasr3_apply(Side::Right, direct, r * n, hi - lo + 1, k, cols + (lo - 1), n - 1,
                reinterpret_cast<double*>(z + (lo - 1) * ldz), r * ldz, work);
    reset();
  }
};

}  // namespace

template <Scalar T>
void steqr(char compz, Int n, double* d, double* e, T* z, Int ldz, double* work, Int& info) {
  VectorJob job = VectorJob::None;
  info = 0;
  if (!read_vector_job(compz, job)) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (ldz < 1 || (accumulates(job) && ldz < std::max<Int>(1, n))) {
    info = -6;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZSTEQR" : "DSTEQR", -info);
    return;
  }
  tridiag_qr<T>(job, n, d, e, z, ldz, work, info);
}

template <Scalar T>
void tridiag_qr(VectorJob compz, Int n, double* d, double* e, T* z, Int ldz, double* work, Int& info) {
  const std::string_view name = is_complex<T> ? "ZSTEQR" : "DSTEQR";
  const Int icompz = icompz_of(compz);  // the sweeps record when positive
  info = 0;
  if (n == 0) return;
  if (n == 1) {
    if (icompz == 2) z[0] = T{1.0};
    return;
  }
  double* const D = d - 1;
  double* const E = e - 1;
  double* const W = work - 1;
  const auto Z = [&](Int col) { return z + (col - 1) * ldz; };
  const double eps = qel_lapack_dlamch('E'), eps2 = eps * eps, safmin = qel_lapack_dlamch('S');
  const double safmax = 1.0 / safmin, ssfmax = std::sqrt(safmax) / 3.0, ssfmin = std::sqrt(safmin) / eps2;

  const Int threads = qel_serv_get_max_threads();
  const Int nb = qel_lapack_ilaenv(1, name, " ", (is_complex<T> ? 2 : 1) * n, threads, -1, -1);
  // Real: nb*(3n + 4nb) doubles; complex: 4nb*(n + nb).
  const Int store_doubles = is_complex<T> ? 4 * nb * (n + nb) : nb * (3 * n + 4 * nb);
  WorkBlock block(sizeof(double) * static_cast<std::size_t>(store_doubles));
  const bool use_store = icompz > 0 && block;
  SweepStore<T> store{n, nb, ldz, z, block.as<double>(), nullptr};
  if (use_store) store.work = store.cols + 2 * nb * (n - 1);
  store.reset();
  if (icompz == 2) laset<T>(Region::Full, n, n, T{}, T{1.0}, z, ldz);

  const Int nmaxit = n * 30;
  Int jtot = 0, l1 = 1;
  while (l1 <= n) {
    if (l1 > 1) E[l1 - 1] = 0.0;
    Int m = l1;
    for (; m <= n - 1; ++m) {
      const double tst = std::fabs(E[m]);
      if (tst == 0.0) break;
      if (tst <= (std::sqrt(std::fabs(D[m])) * std::sqrt(std::fabs(D[m + 1]))) * eps) {
        E[m] = 0.0;
        break;
      }
    }
    Int l = l1;
    const Int lsv = l;
    Int lend = m;
    const Int lendsv = lend;
    l1 = m + 1;
    if (lend == l) continue;
    const double anorm = qel_lapack_dlanst(Norm::Inf, lend - l + 1, &D[l], &E[l]);
    if (anorm == 0.0) continue;
    int iscale = 0;
    if (anorm > ssfmax) {
      iscale = 1;
      lascl<double>(MatrixKind::General, 0, 0, anorm, ssfmax, lend - l + 1, 1, &D[l], n, info);
      lascl<double>(MatrixKind::General, 0, 0, anorm, ssfmax, lend - l, 1, &E[l], n, info);
    } else if (anorm < ssfmin) {
      iscale = 2;
      lascl<double>(MatrixKind::General, 0, 0, anorm, ssfmin, lend - l + 1, 1, &D[l], n, info);
      lascl<double>(MatrixKind::General, 0, 0, anorm, ssfmin, lend - l, 1, &E[l], n, info);
    }
    if (std::fabs(D[lend]) < std::fabs(D[l])) {
      lend = lsv;
      l = lendsv;
    }
    if (lend > l) {
      // QL: eigenvalues split off at the top; sweeps recorded for direction B.
      store.reset();
      while (true) {
        Int mm = lend;
        if (l != lend) {
          for (mm = l; mm <= lend - 1; ++mm) {
            const double tst = std::fabs(E[mm]);
            if (tst * tst <= (eps2 * std::fabs(D[mm])) * std::fabs(D[mm + 1]) + safmin) break;
          }
        }
        if (mm < lend) E[mm] = 0.0;
        const double p = D[l];
        if (mm == l) {
          D[l] = p;
          ++l;
          if (l <= lend) continue;
          break;
        }
        if (mm == l + 1) {
          double rt1, rt2;
          if (icompz > 0) {
            if (use_store) store.flush(Direct::Backward);
            double c, s;
            qel_lapack_dlaev2(D[l], E[l], D[l + 1], rt1, rt2, c, s);
            W[l] = c;
            W[n - 1 + l] = s;
            lasr_apply<T>(Side::Right, RotationPivot::Variable, Direct::Backward, n, 2, &W[l], &W[n - 1 + l],
                          Z(l), ldz);
          } else {
            qel_lapack_dlae2(D[l], E[l], D[l + 1], rt1, rt2);
          }
          D[l] = rt1;
          D[l + 1] = rt2;
          E[l] = 0.0;
          l += 2;
          if (l <= lend) continue;
          break;
        }
        if (jtot == nmaxit) break;
        ++jtot;
        if (use_store) {
          ++store.k;
          qel_lapack_dsteqr_qlsweep(icompz, mm - l, &D[l], &E[l], store.cosines(store.k) + (l - 1), n - 1);
          store.save(l, mm);
          if (store.k == nb) store.flush(Direct::Backward);
        } else {
          qel_lapack_dsteqr_qlsweep(icompz, mm - l, &D[l], &E[l], &W[l], n - 1);
          if (icompz > 0)
            lasr_apply<T>(Side::Right, RotationPivot::Variable, Direct::Backward, n, mm - l + 1, &W[l],
                          &W[n - 1 + l], Z(l), ldz);
        }
      }
      if (use_store) store.flush(Direct::Backward);
    } else {
      // QR: eigenvalues split off at the bottom; sweeps recorded for direction F.
      store.reset();
      while (true) {
        Int mm = lend;
        if (l != lend) {
          for (mm = l; mm >= lend + 1; --mm) {
            const double tst = std::fabs(E[mm - 1]);
            if (tst * tst <= (eps2 * std::fabs(D[mm])) * std::fabs(D[mm - 1]) + safmin) break;
          }
        }
        if (mm > lend) E[mm - 1] = 0.0;
        const double p = D[l];
        if (mm == l) {
          D[l] = p;
          --l;
          if (l >= lend) continue;
          break;
        }
        if (mm == l - 1) {
          double rt1, rt2;
          if (icompz > 0) {
            if (use_store) store.flush(Direct::Forward);
            double c, s;
            qel_lapack_dlaev2(D[l - 1], E[l - 1], D[l], rt1, rt2, c, s);
            W[mm] = c;
            W[n - 1 + mm] = s;
            lasr_apply<T>(Side::Right, RotationPivot::Variable, Direct::Forward, n, 2, &W[mm], &W[n - 1 + mm],
                          Z(l - 1), ldz);
          } else {
            qel_lapack_dlae2(D[l - 1], E[l - 1], D[l], rt1, rt2);
          }
          D[l - 1] = rt1;
          D[l] = rt2;
          E[l - 1] = 0.0;
          l -= 2;
          if (l >= lend) continue;
          break;
        }
        if (jtot == nmaxit) break;
        ++jtot;
        if (use_store) {
          ++store.k;
          qel_lapack_dsteqr_qrsweep(icompz, l - mm, &D[mm], &E[mm], store.cosines(store.k) + (mm - 1), n - 1);
          store.save(mm, l);
          if (store.k == nb) store.flush(Direct::Forward);
        } else {
          qel_lapack_dsteqr_qrsweep(icompz, l - mm, &D[mm], &E[mm], &W[mm], n - 1);
          if (icompz > 0)
            lasr_apply<T>(Side::Right, RotationPivot::Variable, Direct::Forward, n, l - mm + 1, &W[mm],
                          &W[n - 1 + mm], Z(mm), ldz);
        }
      }
      if (use_store) store.flush(Direct::Forward);
    }
    if (iscale == 1) {
      lascl<double>(MatrixKind::General, 0, 0, ssfmax, anorm, lendsv - lsv + 1, 1, &D[lsv], n, info);
      lascl<double>(MatrixKind::General, 0, 0, ssfmax, anorm, lendsv - lsv, 1, &E[lsv], n, info);
    } else if (iscale == 2) {
      lascl<double>(MatrixKind::General, 0, 0, ssfmin, anorm, lendsv - lsv + 1, 1, &D[lsv], n, info);
      lascl<double>(MatrixKind::General, 0, 0, ssfmin, anorm, lendsv - lsv, 1, &E[lsv], n, info);
    }
    if (jtot >= nmaxit) {
      // The last allowed sweep may have finished the matrix; only what is left unsplit fails.
      for (Int i = 1; i <= n - 1; ++i)
        if (E[i] != 0.0) ++info;
      if (info != 0) return;
    }
  }
  if (icompz == 0) {
    sort_values(SortOrder::Increasing, n, d);
    return;
  }
  sort_pairs(n, d, [&](Int i, Int k) { swap_columns(n, Z(i), Z(k)); });
}

template void steqr<double>(char, Int, double*, double*, double*, Int, double*, Int&);
template void steqr<zcomplex>(char, Int, double*, double*, zcomplex*, Int, double*, Int&);
template void tridiag_qr<double>(VectorJob, Int, double*, double*, double*, Int, double*, Int&);
template void tridiag_qr<zcomplex>(VectorJob, Int, double*, double*, zcomplex*, Int, double*, Int&);

}  // namespace qel
