// The triangular factor of a block reflector, blocked and one reflector at a time.
//
// Both storages are handled by one accessor, `Reflectors`, that names entry p of reflector q and
// turns "Y(rows, reflectors)^H times a vector" into the matching matrix-vector call, so each
// direction is written once for columnwise and rowwise V. Real and complex differ in how a
// block's own columns are finished: the real routine multiplies over the stored part and adds
// the unit entry apart, the complex one multiplies by a copy of the whole reflector vector.
#include <algorithm>

#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/blas_calls.h"
#include "lapack/orthogonal/block_reflector.h"
#include "service/memory.h"

namespace qel {

namespace {

using namespace orth;

/// The reflector vectors as an n x k matrix Y, whatever their storage. Rowwise complex V holds
/// Y^H, so its entries are the conjugates of Y's.
template <class E>
struct Reflectors {
  using S = std::remove_const_t<E>;
  E* v;
  Int ldv;
  bool col;

  /// Entry p of reflector q as stored.
  E* at(Int p, Int q) const { return col ? v + (p - 1) + (q - 1) * ldv : v + (q - 1) + (p - 1) * ldv; }
  /// Entry p of reflector q of Y itself.
  S y(Int p, Int q) const { return col ? *at(p, q) : conj(*at(p, q)); }
  /// Stride along one reflector, and across reflectors at one position.
  Int along() const { return col ? 1 : ldv; }
  Int across() const { return col ? ldv : 1; }

  /// y := alpha * Y(p:p+np-1, q:q+nq-1)^H * x + beta * y (x taken as stored: real data, or a
  /// copy of a reflector of Y).
  void tgemv(Int np, Int nq, S alpha, Int p, Int q, const S* x, Int incx, S beta, S* yv) const {
    if (col) {
      gemv(op_c<S>, np, nq, alpha, at(p, q), ldv, x, incx, beta, yv, 1);
    } else {
      gemv(Op::NoTrans, nq, np, alpha, at(p, q), ldv, x, incx, beta, yv, 1);
    }
  }
  /// C := Y(p:p+np-1, qa:qa+na-1)^H * Y(p:p+np-1, qb:qb+nb-1), stored with beta = 0.
  void tgemm(Int na, Int nb, Int np, Int p, Int qa, Int qb, S* c, Int ldc) const {
    if (col) {
      gemm(op_c<S>, Op::NoTrans, na, nb, np, one<S>, at(p, qa), ldv, at(p, qb), ldv, zero<S>, c, ldc);
    } else {
      gemm(Op::NoTrans, op_c<S>, na, nb, np, one<S>, at(p, qa), ldv, at(p, qb), ldv, zero<S>, c, ldc);
    }
  }
};

template <Scalar S>
void zero_column(Int count, S* x) {
  std::fill(x, x + std::max<Int>(count, 0), zero<S>);
}

/// The complex rest of a column: y := s * Y(p0:p1, q0:q0+nq-1)^H * y_j(p0:p1) + beta * y, with
/// y_j reflector j of Y (its unit entry at `unit`) copied into w. A w of fewer than p1-p0+1
/// elements takes the vector in pieces, each added to y in turn.
void coupled(const Reflectors<const zcomplex>& Y, Int j, Int unit, Int p0, Int p1, Int q0, Int nq, zcomplex s,
             zcomplex beta, zcomplex* y, zcomplex* w, Int cap) {
  for (Int p = p0; p <= p1; p += cap) {
    const Int len = std::min(cap, p1 - p + 1);
    for (Int t = 0; t < len; ++t) w[t] = (p + t == unit) ? one<zcomplex> : Y.y(p + t, j);
    Y.tgemv(len, nq, s, p, q0, w, 1, p == p0 ? beta : one<zcomplex>, y);
  }
}

/// The local buffer of the complex routine when the allocator has no work vector for it.
constexpr Int local_cap = 256;

}  // namespace

template <Scalar S>
void larft(Direct direct, Storev storev, Int n, Int k, const S* v, Int ldv, const S* tau, S* t, Int ldt) {
  if (n == 0 || k == 0) return;
  constexpr bool z = is_complex<S>;
  const Int nb = qel_lapack_ilaenv(1, z ? "ZLARFT" : "DLARFT", " ", n, k, -1, -1);
  const Reflectors<const S> Y{v, ldv, storev == Storev::Columnwise};
  const MatrixView<S> T{t, ldt};
  // The complex copies of one reflector: n elements from the allocator, or the local buffer.
  WorkBlock heap(z ? static_cast<std::size_t>(n) * sizeof(S) : 0);
  alignas(128) S local[z ? local_cap : 1];
  S* w = heap ? heap.as<S>() : local;
  const Int cap = heap ? n : local_cap;

  if (direct == Direct::Forward) {
    for (Int i = 1; i <= k; i += nb) {
      const Int ib = std::min(nb, k - i + 1), e = i + ib - 1, p = i - 1;
      // 1. Coupling of the block with the earlier reflectors below the block's triangle.
      Y.tgemm(p, ib, n - e, e + 1, 1, i, T.at(1, i), ldt);
      // 2. The rest of each column: the rows inside the triangle and the unit entries.
      for (Int j = i; j <= e; ++j) {
        const S s = -tau[j - 1];
        if constexpr (z) {
          coupled(Y, j, j, j, e, 1, p, s, s, T.at(1, j), w, cap);
          coupled(Y, j, j, j, n, i, j - i, s, zero<S>, T.at(i, j), w, cap);
        } else {
          Y.tgemv(e - j, p, s, j + 1, 1, Y.at(j + 1, j), Y.along(), s, T.at(1, j));
          if (j == e) scal(p, s, T.at(1, j), 1);
          qel_blas_xdaxpy(p, s, Y.at(j, 1), Y.across(), T.at(1, j), 1);
          Y.tgemv(n - j, j - i, s, j + 1, i, Y.at(j + 1, j), Y.along(), 0.0, T.at(i, j));
          if (j == n && j > i) zero_column(j - i, T.at(i, j));
          qel_blas_xdaxpy(j - i, s, Y.at(j, i), Y.across(), T.at(i, j), 1);
        }
      }
      // 3. Fold in the earlier part of T.
      trmm(Side::Left, Uplo::Upper, Op::NoTrans, Diag::NonUnit, p, ib, one<S>, t, ldt, T.at(1, i), ldt);
      // 4. Finish the block's columns left to right.
      for (Int j = i; j <= e; ++j) {
        if (!is_zero(tau[j - 1])) {
          gemv(Op::NoTrans, p, j - i, one<S>, T.at(1, i), ldt, T.at(i, j), 1, one<S>, T.at(1, j), 1);
          trmv(Uplo::Upper, Op::NoTrans, Diag::NonUnit, j - i, T.at(i, i), ldt, T.at(i, j), 1);
        }
        T(j, j) = tau[j - 1];
      }
    }
    return;
  }

  const auto r = [&](Int j) { return n - k + j; };
  for (Int h = k; h >= 1; h -= nb) {
    const Int ib = std::min(nb, h), l = h - ib + 1, q = k - h;
    Y.tgemm(q, ib, n - k + l - 1, 1, h + 1, l, T.at(h + 1, l), ldt);
    for (Int j = h; j >= l; --j) {
      const S s = -tau[j - 1];
      if constexpr (z) {
        coupled(Y, j, r(j), r(l), r(j), h + 1, q, s, s, T.at(h + 1, j), w, cap);
        coupled(Y, j, r(j), 1, r(j), j + 1, h - j, s, zero<S>, T.at(j + 1, j), w, cap);
      } else {
        Y.tgemv(j - l, q, s, r(l), h + 1, Y.at(r(l), j), Y.along(), s, T.at(h + 1, j));
        if (j == l) scal(q, s, T.at(h + 1, j), 1);
        qel_blas_xdaxpy(q, s, Y.at(r(j), h + 1), Y.across(), T.at(h + 1, j), 1);
        Y.tgemv(r(j) - 1, h - j, s, 1, j + 1, Y.at(1, j), Y.along(), 0.0, T.at(j + 1, j));
        if (r(j) == 1 && j < h) zero_column(h - j, T.at(j + 1, j));
        qel_blas_xdaxpy(h - j, s, Y.at(r(j), j + 1), Y.across(), T.at(j + 1, j), 1);
      }
    }
    trmm(Side::Left, Uplo::Lower, Op::NoTrans, Diag::NonUnit, q, ib, one<S>, T.at(h + 1, h + 1), ldt,
         T.at(h + 1, l), ldt);
    for (Int j = h; j >= l; --j) {
      if (!is_zero(tau[j - 1])) {
        gemv(Op::NoTrans, q, h - j, one<S>, T.at(h + 1, j + 1), ldt, T.at(j + 1, j), 1, one<S>,
             T.at(h + 1, j), 1);
        trmv(Uplo::Lower, Op::NoTrans, Diag::NonUnit, h - j, T.at(j + 1, j + 1), ldt, T.at(j + 1, j), 1);
      }
      T(j, j) = tau[j - 1];
    }
  }
}

template void larft<double>(Direct, Storev, Int, Int, const double*, Int, const double*, double*, Int);
template void larft<zcomplex>(Direct, Storev, Int, Int, const zcomplex*, Int, const zcomplex*, zcomplex*,
                              Int);

void qel_lapack_dlarft_unb(Direct direct, Storev storev, Int n, Int k, double* v, Int ldv, const double* tau,
                           double* t, Int ldt) {
  if (n == 0) return;
  const Reflectors<double> Y{v, ldv, storev == Storev::Columnwise};
  const MatrixView<double> T{t, ldt};
  if (direct == Direct::Forward) {
    for (Int i = 1; i <= k; ++i) {
      if (tau[i - 1] == 0.0) {
        zero_column(i, T.at(1, i));
        continue;
      }
      double* unit = Y.at(i, i);
      const double saved = *unit;
      *unit = 1.0;
      Y.tgemv(n - i + 1, i - 1, -tau[i - 1], i, 1, unit, Y.along(), 0.0, T.at(1, i));
      *unit = saved;
      qel_blas_xdtrmv(Uplo::Upper, Op::NoTrans, Diag::NonUnit, i - 1, t, ldt, T.at(1, i), 1);
      T(i, i) = tau[i - 1];
    }
    return;
  }
  for (Int i = k; i >= 1; --i) {
    if (tau[i - 1] == 0.0) {
      zero_column(k - i + 1, T.at(i, i));
      continue;
    }
    if (i < k) {
      double* unit = Y.at(n - k + i, i);
      const double saved = *unit;
      *unit = 1.0;
      Y.tgemv(n - k + i, k - i, -tau[i - 1], 1, i + 1, Y.at(1, i), Y.along(), 0.0, T.at(i + 1, i));
      *unit = saved;
      qel_blas_xdtrmv(Uplo::Lower, Op::NoTrans, Diag::NonUnit, k - i, T.at(i + 1, i + 1), ldt, T.at(i + 1, i),
                      1);
    }
    T(i, i) = tau[i - 1];
  }
}

}  // namespace qel
