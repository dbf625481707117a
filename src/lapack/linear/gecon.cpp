// Condition estimation. The estimator alternates products with A and its transpose on sign
// vectors and unit vectors, at most five times, then tries one alternating vector; its state
// lives in the caller's arguments, so estimates on several threads never meet.
#include "lapack/linear/gecon.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/linear/latrs.h"
#include "service/error.h"

namespace qel {
namespace {

// Bounds iter, which starts at 2 with the first unit vector, so at most four unit vectors (iter 2
// to 5) follow the uniform start.
constexpr Int itmax = 5;

// Zero counts as positive, so the result is 1 or -1 and never 0.
double sign_of(double t) { return t >= 0.0 ? 1.0 : -1.0; }

/// x(i) := (-1)^(i-1) * (1 + (i-1)/(n-1)), the last vector tried.
template <class Set>
void alternating(Int n, Set&& set) {
  // Needs n >= 2, since n - 1 is a divisor; lacn2 finishes n = 1 at step 1 and never gets here
  // with it. For n = 4 the values are 1, -4/3, 5/3, -2.
  double altsgn = 1.0;
  for (Int i = 1; i <= n; ++i) {
    set(i, altsgn * (1.0 + static_cast<double>(i - 1) / static_cast<double>(n - 1)));
    altsgn = -altsgn;
  }
}

}  // namespace

double qel_lapack_dzsum1(Int n, const zcomplex* cx, Int incx) {
  double s = 0.0;
  for (Int i = 0; i < n; ++i) s += modulus(cx[i * incx]);
  return s;
}

Int qel_lapack_izmax1(Int n, const zcomplex* cx, Int incx) {
  if (n < 1) return 0;
  Int best = 1;
  double top = modulus(cx[0]);
  for (Int i = 2; i <= n; ++i) {
    const double m = modulus(cx[(i - 1) * incx]);
    // The strict test keeps the first of equal moduli.
    if (m > top) {
      best = i;
      top = m;
    }
  }
  return best;
}

namespace {

/// The estimator of either element type. Real: the sign vector steps keep the signs in isgn and
/// stop when they repeat, and the unit vector test compares x(jlast) itself with |x(j)|; complex:
/// x / |x| (1 below the safe minimum) and moduli throughout, no isgn.
template <Scalar T>
void lacn2(Int n, T* v, T* x, Int* isgn, double& est, Int& kase, Int& j, Int& step, Int& iter) {
  // The uniform start has 1-norm 1, so the sum of A*x is already a lower bound of the norm. est, j
  // and iter are first written in later steps.
  if (kase == 0) {
    for (Int i = 0; i < n; ++i) x[i] = T{1.0 / static_cast<double>(n)};
    kase = 1;
    step = 1;
    return;
  }
  const auto sum = [&](const T* y) {
    if constexpr (is_complex<T>) {
      return qel_lapack_dzsum1(n, y, 1);
    } else {
      return qel_blas_xdasum(n, y, 1);
    }
  };
  const auto largest = [&] {
    if constexpr (is_complex<T>) {
      return qel_lapack_izmax1(n, x, 1);
    } else {
      return qel_blas_xidamax(n, x, 1);
    }
  };
  const auto keep = [&] {
    if constexpr (is_complex<T>) {
      qel_blas_xzcopy(n, x, 1, v, 1);
    } else {
      qel_blas_xdcopy(n, x, 1, v, 1);
    }
  };
  // x := the signs of x, for a product with the transpose next.
  const auto to_signs = [&] {
    if constexpr (is_complex<T>) {
      const double safmin = qel_lapack_dlamch('S');
      for (Int i = 0; i < n; ++i) {
        const double a = modulus(x[i]);
        x[i] = a > safmin ? zcomplex{x[i].re / a, x[i].im / a} : zcomplex{1.0, 0.0};
      }
    } else {
      for (Int i = 0; i < n; ++i) {
        x[i] = sign_of(x[i]);
        // Kept as integers because x is overwritten by the caller's product before step 3 compares
        // the signs.
        isgn[i] = static_cast<Int>(x[i]);
      }
    }
    kase = 2;
  };
  const auto unit_vector = [&](Int at) {
    for (Int i = 0; i < n; ++i) x[i] = T{};
    x[at - 1] = T{1.0};
    kase = 1;
    step = 3;
  };
  const auto final_stage = [&] {
    alternating(n, [&](Int i, double value) { x[i - 1] = T{value}; });
    kase = 1;
    step = 5;
  };
  // step names the product the caller has just left in x: 1 the uniform vector, 2 and 4 a sign
  // vector (transpose), 3 a unit vector, 5 the alternating vector.
  switch (step) {
    case 2:
      j = largest();
      iter = 2;
      unit_vector(j);
      return;
    case 3: {
      // x holds column j of A here. It is saved before to_signs overwrites it, and est is taken
      // from v, so the two stay matched.
      keep();
      const double estold = est;
      est = sum(v);
      bool repeats = false;
      if constexpr (!is_complex<T>) {
        repeats = true;
        for (Int i = 0; i < n; ++i)
          if (static_cast<Int>(sign_of(x[i])) != isgn[i]) repeats = false;
      }
      // Repeated signs would bring back the same transpose product and the same column, and a sum
      // that has not grown ends the search too.
      if (repeats || est <= estold) {
        final_stage();
        return;
      }
      to_signs();
      step = 4;
      return;
    }
    case 4: {
      // Saved before largest() replaces j. If the entry at the old position equals the largest
      // magnitude, no other column promises more.
      const Int jlast = j;
      j = largest();
      bool moved;
      if constexpr (is_complex<T>) {
        moved = modulus(x[jlast - 1]) != modulus(x[j - 1]);
      } else {
        moved = x[jlast - 1] != std::fabs(x[j - 1]);
      }
      if (moved && iter < itmax) {
        ++iter;
        unit_vector(j);
      } else {
        final_stage();
      }
      return;
    }
    case 5: {
      // The alternating vector has 1-norm 3n/2, hence the factor 2/(3n): for n = 4 the magnitudes
      // add up to 6, and 2/12 is 1/6. v and est change only if this beats the columns tried.
      const double temp = 2.0 * (sum(x) / static_cast<double>(3 * n));
      if (temp > est) {
        keep();
        est = temp;
      }
      kase = 0;
      return;
    }
    default:  // step 1, and any step outside 1..5
      // For n = 1 the start vector is 1, so x is A itself and the estimate is exact.
      if (n == 1) {
        v[0] = x[0];
        if constexpr (is_complex<T>) {
          est = modulus(v[0]);
        } else {
          est = std::fabs(v[0]);
        }
        kase = 0;
        return;
      }
      est = sum(x);
      to_signs();
      step = 2;
      return;
  }
}

}  // namespace

void qel_lapack_dlacn2(Int n, double* v, double* x, Int* isgn, double& est, Int& kase, Int& j, Int& step,
                       Int& iter) {
  lacn2<double>(n, v, x, isgn, est, kase, j, step, iter);
}

void qel_lapack_zlacn2(Int n, zcomplex* v, zcomplex* x, double& est, Int& kase, Int& j, Int& step,
                       Int& iter) {
  lacn2<zcomplex>(n, v, x, nullptr, est, kase, j, step, iter);
}

void qel_lapack_dgecon(char norm, Int n, const double* a, Int lda, double anorm, double& rcond, double* work,
                       Int* iwork, Int& info) {
  info = 0;
  const bool onenrm = norm == '1' || qel_serv_lsame(norm, 'O');
  Int bad = 0;
  if (!onenrm && !qel_serv_lsame(norm, 'I')) {
    bad = 1;
  } else if (n < 0) {
    bad = 2;
  } else if (lda < std::max<Int>(1, n)) {
    bad = 4;
  } else if (anorm < 0.0) {
    bad = 5;
  }
  if (bad != 0) {
    info = -bad;
    qel_serv_xerbla("DGECON", bad);
    return;
  }
  lu_condition(onenrm ? Norm::One : Norm::Inf, n, a, lda, anorm, rcond, work, iwork);
}

void lu_condition(Norm norm, Int n, const double* a, Int lda, double anorm, double& rcond, double* work,
                  Int* iwork) {
  // Set first, so that each early return below, overflow included, reports 0.
  rcond = 0.0;
  if (n == 0) {
    rcond = 1.0;
    return;
  }
  if (anorm == 0.0) return;
  const double smlnum = qel_lapack_dlamch('S');
  double ainvnm = 0.0, sl = 1.0, su = 1.0;
  ColumnNorms normin = ColumnNorms::Compute;
  // The infinity norm of inv(A) is the 1-norm of its transpose, so the two kinds of request swap
  // roles. The row interchanges are left out because they only permute the columns of inv(A),
  // which changes neither norm.
  const Int kase1 = norm == Norm::One ? 1 : 2;
  Int kase = 0, j = 0, step = 0, iter = 0;
  // The workspace: x, v, then the column norms of L and of U, kept from the first solves.
  double* x = work;
  double* v = work + n;
  double* cnorm_l = work + 2 * n;
  double* cnorm_u = work + 3 * n;
  for (;;) {
    qel_lapack_dlacn2(n, v, x, iwork, ainvnm, kase, j, step, iter);
    if (kase == 0) break;
    if (kase == kase1) {
      scaled_triangular_solve<double>(Uplo::Lower, Op::NoTrans, Diag::Unit, normin, n, a, lda, x, sl,
                                      cnorm_l);
      scaled_triangular_solve<double>(Uplo::Upper, Op::NoTrans, Diag::NonUnit, normin, n, a, lda, x, su,
                                      cnorm_u);
    } else {
      scaled_triangular_solve<double>(Uplo::Upper, Op::Trans, Diag::NonUnit, normin, n, a, lda, x, su,
                                      cnorm_u);
      scaled_triangular_solve<double>(Uplo::Lower, Op::Trans, Diag::Unit, normin, n, a, lda, x, sl, cnorm_l);
    }
    // Each solve may scale its right side down to avoid overflow, so x is the true product times
    // sl * su.
    const double scale = sl * su;
    // Either branch solves with both L and U, so one pass fills both sets of column norms.
    normin = ColumnNorms::Given;
    if (scale != 1.0) {
      const Int ix = qel_blas_xidamax(n, x, 1);
      // Dividing by scale would overflow when the largest entry exceeds scale / smlnum: with an
      // entry of 1 and smlnum near 2.2e-308, a scale of 1e-310 stops here.
      if (std::fabs(x[ix - 1]) * smlnum > scale || scale == 0.0) return;
      qel_lapack_drscl(n, scale, x, 1);
    }
  }
  // With ainvnm = 4 and anorm = 5 this gives 0.25 / 5 = 0.05.
  if (ainvnm != 0.0) rcond = (1.0 / ainvnm) / anorm;
}

}  // namespace qel
