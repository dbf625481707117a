// The generalized Sylvester equation. The unblocked solver walks the diagonal blocks of A
// (bottom to top) and of B (left to right), solves each coupled block system as a dense
// Kronecker system of order 2, 4 or 8 by complete-pivoting LU, and moves the solved block's
// contribution into the right-hand sides still to come; the transposed equation walks the other
// way through the transposed Kronecker matrix. The blocked driver does the same over blocks of
// about two rows and columns, with matrix products for the updates, and runs twice when it must
// both solve and estimate Dif.
#include "lapack/generalized/tgsyl.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/dispatch/level2.h"
#include "blas/drivers/dgemm_omp.h"
#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/generalized/complete_lu.h"
#include "service/error.h"

namespace qel {

namespace {

constexpr Int ldz = 8;

// The Kronecker matrix of one block system, unknowns vec(R) then vec(L) (column by column),
// equations vec(C) then vec(F):
//   [ I (x) A   -(B^T (x) I) ]
//   [ I (x) D   -(E^T (x) I) ]
// with A, D of order mb and B, E of order nb; D and E are read on and above the diagonal only.
// The transposed equation has the transposed matrix. Entries off the Kronecker pattern are zero.
void kronecker(bool transpose, Int mb, Int nb, MatrixView<const double> A, MatrixView<const double> B,
               MatrixView<const double> D, MatrixView<const double> E, double* z) {
  std::fill(z, z + ldz * ldz, 0.0);
  const Int half = mb * nb;
  const auto put = [&](Int row, Int col, double v) {
    if (transpose) std::swap(row, col);
    z[(row - 1) + (col - 1) * ldz] = v;
  };
  const auto index = [&](Int p, Int q) { return p + (q - 1) * mb; };
  for (Int q = 1; q <= nb; ++q)
    for (Int p = 1; p <= mb; ++p) {
      // Column of R(p, q): A(:, p) and D(:, p) in the rows of column q.
      for (Int r = 1; r <= mb; ++r) {
        put(index(r, q), index(p, q), A(r, p));
        if (r <= p) put(half + index(r, q), index(p, q), D(r, p));
      }
      // Column of L(p, q): -B(q, :) and -E(q, :) in the rows of row p.
      for (Int s = 1; s <= nb; ++s) {
        put(index(p, s), half + index(p, q), -B(q, s));
        if (q <= s) put(half + index(p, s), half + index(p, q), -E(q, s));
      }
    }
}

// C(rows x nb) += alpha * op(P) * X, P being rows x mb ('N') or mb x rows ('T') and X mb x nb.
// The shape chooses the kernel: an axpy, a rank-1 update, a matrix-vector or a matrix product.
void add_tall(Op op, Int rows, Int mb, Int nb, double alpha, const double* p, Int ldp, const double* x,
              Int ldx, double* c, Int ldc) {
  const Int incp = op == Op::NoTrans ? 1 : ldp;
  if (mb == 1 && nb == 1) {
    qel_blas_xdaxpy(rows, alpha * x[0], p, incp, c, 1);
  } else if (mb == 1) {
    qel_blas_xdger(rows, nb, alpha, p, incp, x, ldx, c, ldc);
  } else if (nb == 1) {
    if (op == Op::NoTrans)
      qel_blas_xdgemv(Op::NoTrans, rows, mb, alpha, p, ldp, x, 1, 1.0, c, 1);
    else
      qel_blas_xdgemv(Op::Trans, mb, rows, alpha, p, ldp, x, 1, 1.0, c, 1);
  } else {
    qel_blas_dgemm(op, Op::NoTrans, rows, nb, mb, alpha, p, ldp, x, ldx, 1.0, c, ldc);
  }
}

// C(mb x cols) += alpha * X * op(Q), X being mb x nb and Q nb x cols ('N') or cols x nb ('T').
// A single row takes one axpy per column of X, a single column a rank-1 update.
void add_wide(Op op, Int mb, Int nb, Int cols, double alpha, const double* x, Int ldx, const double* q,
              Int ldq, double* c, Int ldc) {
  // Row k (0-based) of op(Q) and the stride along it.
  const auto qrow = [&](Int k) { return op == Op::NoTrans ? q + k : q + k * ldq; };
  const Int incq = op == Op::NoTrans ? ldq : 1;
  if (mb == 1) {
    for (Int k = 0; k < nb; ++k) qel_blas_xdaxpy(cols, alpha * x[k * ldx], qrow(k), incq, c, ldc);
  } else if (nb == 1) {
    qel_blas_xdger(mb, cols, alpha, x, 1, qrow(0), incq, c, ldc);
  } else {
    qel_blas_dgemm(Op::NoTrans, op, mb, cols, nb, alpha, x, ldx, q, ldq, 1.0, c, ldc);
  }
}

// Starts of the 1-by-1 and 2-by-2 diagonal blocks of an order-n quasi-triangular matrix, ending
// with n + 1, into starts(first..). Returns the index of the entry n + 1.
Int diagonal_blocks(Int n, MatrixView<const double> A, Int* starts, Int first) {
  Int k = first - 1;
  for (Int i = 1; i <= n;) {
    starts[k++] = i;
    if (i == n) break;
    i += A(i + 1, i) != 0.0 ? 2 : 1;
  }
  starts[k] = n + 1;
  return k + 1;
}

// Starts of the coarse blocks of the driver, likewise: each has `size` rows, one more where it
// would cut a 2-by-2 block, and the last runs to n (1 to size + 1 rows).
Int coarse_blocks(Int n, Int size, MatrixView<const double> A, Int* starts, Int first) {
  Int k = first - 1;
  for (Int i = 1; i <= n;) {
    starts[k++] = i;
    i += size;
    if (i >= n) break;
    if (A(i, i - 1) != 0.0) ++i;
  }
  starts[k] = n + 1;
  return k + 1;
}

// The argument checks that the solver and the driver share, trans ("N" or "T") parsed into op;
// 0 when all pass.
Int check_common(char trans, Op& op, Int ijob, Int ijob_max, Int m, Int n, Int lda, Int ldb, Int ldc, Int ldd,
                 Int lde, Int ldf) {
  if (!read_typed_trans<double>(trans, op)) return -1;
  if (ijob < 0 || ijob > ijob_max) return -2;
  if (m <= 0) return -3;
  if (n <= 0) return -4;
  if (lda < std::max<Int>(1, m)) return -6;
  if (ldb < std::max<Int>(1, n)) return -8;
  if (ldc < std::max<Int>(1, m)) return -10;
  if (ldd < std::max<Int>(1, m)) return -12;
  if (lde < std::max<Int>(1, n)) return -14;
  if (ldf < std::max<Int>(1, m)) return -16;
  return 0;
}

// The driver's minimum lwork: R and L of the first pass kept while the second estimates.
Int sylvester_lwork(Op trans, Int ijob, Int m, Int n) {
  return (trans == Op::NoTrans && (ijob == 1 || ijob == 2)) ? std::max<Int>(1, 2 * m * n) : 1;
}

void scale_columns(Int m, Int n, double s, double* c, Int ldc, double* f, Int ldf) {
  for (Int k = 0; k < n; ++k) {
    qel_blas_xdscal(m, s, c + k * ldc, 1);
    qel_blas_xdscal(m, s, f + k * ldf, 1);
  }
}

}  // namespace

void qel_lapack_dtgsy2(char trans, Int ijob, Int m, Int n, const double* a, Int lda, const double* b, Int ldb,
                       double* c, Int ldc, const double* d, Int ldd, const double* e, Int lde, double* f,
                       Int ldf, double& scale, double& rdsum, double& rdscal, Int* iwork, Int& pq,
                       Int& info) {
  Op op = Op::NoTrans;
  info = check_common(trans, op, ijob, 2, m, n, lda, ldb, ldc, ldd, lde, ldf);
  if (info != 0) {
    qel_serv_xerbla("DTGSY2", -info);
    return;
  }
  generalized_sylvester_unblocked(op, ijob, m, n, a, lda, b, ldb, c, ldc, d, ldd, e, lde, f, ldf, scale,
                                  rdsum, rdscal, iwork, pq, info);
}

void generalized_sylvester_unblocked(Op trans, Int ijob, Int m, Int n, const double* a, Int lda,
                                     const double* b, Int ldb, double* c, Int ldc, const double* d, Int ldd,
                                     const double* e, Int lde, double* f, Int ldf, double& scale,
                                     double& rdsum, double& rdscal, Int* iwork, Int& pq, Int& info) {
  const bool notran = trans == Op::NoTrans;
  info = 0;
  const MatrixView<const double> A{a, lda}, B{b, ldb}, D{d, ldd}, E{e, lde};
  const MatrixView<double> C{c, ldc}, F{f, ldf};

  // The 1-by-1 and 2-by-2 blocks of A in iwork(1..p+1), of B in iwork(p+2..q+1).
  const Int p = diagonal_blocks(m, A, iwork, 1) - 1;
  const Int q = diagonal_blocks(n, B, iwork, p + 2) - 1;
  pq = p * (q - p - 1);

  double z[ldz * ldz], rhs[ldz];
  Int ipiv[ldz], jpiv[ldz];
  scale = 1.0;
  // Solves block (i, j) into C and F; returns its sizes through the references.
  const auto solve = [&](Int i, Int j, Int& is, Int& ie, Int& js, Int& je) {
    is = iwork[i - 1], ie = iwork[i] - 1, js = iwork[j - 1], je = iwork[j] - 1;
    const Int mb = ie - is + 1, nb = je - js + 1, half = mb * nb, zdim = 2 * half;
    kronecker(!notran, mb, nb, A.block(is, is), B.block(js, js), D.block(is, is), E.block(js, js), z);
    for (Int q2 = 0; q2 < nb; ++q2)
      for (Int p2 = 0; p2 < mb; ++p2) {
        rhs[p2 + q2 * mb] = C(is + p2, js + q2);
        rhs[half + p2 + q2 * mb] = F(is + p2, js + q2);
      }
    Int ierr = 0;
    qel_lapack_dgetc2(zdim, z, ldz, ipiv, jpiv, ierr);
    if (ierr > 0) info = ierr;
    if (!notran || ijob == 0) {
      double scaloc = 1.0;
      qel_lapack_dgesc2(zdim, z, ldz, rhs, ipiv, jpiv, scaloc);
      if (scaloc != 1.0) {
        scale_columns(m, n, scaloc, c, ldc, f, ldf);
        scale *= scaloc;
      }
    } else {
      qel_lapack_dlatdf(ijob, zdim, z, ldz, rhs, rdsum, rdscal, ipiv, jpiv);
    }
    for (Int q2 = 0; q2 < nb; ++q2)
      for (Int p2 = 0; p2 < mb; ++p2) {
        C(is + p2, js + q2) = rhs[p2 + q2 * mb];
        F(is + p2, js + q2) = rhs[half + p2 + q2 * mb];
      }
  };

  Int is, ie, js, je;
  if (notran) {
    for (Int j = p + 2; j <= q; ++j)
      for (Int i = p; i >= 1; --i) {
        solve(i, j, is, ie, js, je);
        const Int mb = ie - is + 1, nb = je - js + 1;
        if (i > 1) {
          add_tall(Op::NoTrans, is - 1, mb, nb, -1.0, A.at(1, is), lda, C.at(is, js), ldc, C.at(1, js), ldc);
          add_tall(Op::NoTrans, is - 1, mb, nb, -1.0, D.at(1, is), ldd, C.at(is, js), ldc, F.at(1, js), ldf);
        }
        if (j < q) {
          add_wide(Op::NoTrans, mb, nb, n - je, 1.0, F.at(is, js), ldf, B.at(js, je + 1), ldb,
                   C.at(is, je + 1), ldc);
          add_wide(Op::NoTrans, mb, nb, n - je, 1.0, F.at(is, js), ldf, E.at(js, je + 1), lde,
                   F.at(is, je + 1), ldf);
        }
      }
    return;
  }
  for (Int i = 1; i <= p; ++i)
    for (Int j = q; j >= p + 2; --j) {
      solve(i, j, is, ie, js, je);
      const Int mb = ie - is + 1, nb = je - js + 1;
      if (j > p + 2) {
        add_wide(Op::Trans, mb, nb, js - 1, 1.0, C.at(is, js), ldc, B.at(1, js), ldb, F.at(is, 1), ldf);
        add_wide(Op::Trans, mb, nb, js - 1, 1.0, F.at(is, js), ldf, E.at(1, js), lde, F.at(is, 1), ldf);
      }
      if (i < p) {
        add_tall(Op::Trans, m - ie, mb, nb, -1.0, A.at(is, ie + 1), lda, C.at(is, js), ldc, C.at(ie + 1, js),
                 ldc);
        add_tall(Op::Trans, m - ie, mb, nb, -1.0, D.at(is, ie + 1), ldd, F.at(is, js), ldf, C.at(ie + 1, js),
                 ldc);
      }
    }
}

void qel_lapack_dtgsyl(char trans, Int ijob, Int m, Int n, const double* a, Int lda, const double* b, Int ldb,
                       double* c, Int ldc, const double* d, Int ldd, const double* e, Int lde, double* f,
                       Int ldf, double& scale, double& dif, double* work, Int lwork, Int* iwork, Int& info) {
  Op op = Op::NoTrans;
  info = check_common(trans, op, ijob, 4, m, n, lda, ldb, ldc, ldd, lde, ldf);
  if (info == 0 && lwork < sylvester_lwork(op, ijob, m, n) && lwork != -1) info = -20;
  if (info != 0) {
    qel_serv_xerbla("DTGSYL", -info);
    return;
  }
  generalized_sylvester(op, ijob, m, n, a, lda, b, ldb, c, ldc, d, ldd, e, lde, f, ldf, scale, dif, work,
                        lwork, iwork, info);
}

void generalized_sylvester(Op trans, Int ijob, Int m, Int n, const double* a, Int lda, const double* b,
                           Int ldb, double* c, Int ldc, const double* d, Int ldd, const double* e, Int lde,
                           double* f, Int ldf, double& scale, double& dif, double* work, Int lwork,
                           Int* iwork, Int& info) {
  const bool notran = trans == Op::NoTrans;
  const bool lquery = lwork == -1;
  const Int lwmin = sylvester_lwork(trans, ijob, m, n);
  info = 0;
  work[0] = static_cast<double>(lwmin);
  if (lquery) return;

  const MatrixView<const double> A{a, lda}, B{b, ldb}, D{d, ldd}, E{e, lde};
  const MatrixView<double> C{c, ldc}, F{f, ldf};
  const char opts[1] = {notran ? 'N' : 'T'};
  const Int mbs = qel_lapack_ilaenv(2, "DTGSYL", {opts, 1}, m, n, -1, -1);
  const Int nbs = qel_lapack_ilaenv(5, "DTGSYL", {opts, 1}, m, n, -1, -1);

  // One solve (isolve 1), or a solve and then an estimate from zero right-hand sides (isolve 2).
  Int isolve = 1, ifunc = 0;
  if (notran) {
    if (ijob >= 3) {
      ifunc = ijob - 2;
      qel_lapack_dlaset(Region::Full, m, n, 0.0, 0.0, c, ldc);
      qel_lapack_dlaset(Region::Full, m, n, 0.0, 0.0, f, ldf);
    } else if (ijob >= 1) {
      isolve = 2;
    }
  }
  double dscale = 0.0, dsum = 1.0, scale2 = 1.0;
  Int pq = 0;
  const auto estimate = [&] {
    if (dscale == 0.0) return;
    const double top = (ijob == 1 || ijob == 3) ? std::sqrt(static_cast<double>(2 * m * n))
                                                : std::sqrt(static_cast<double>(pq));
    dif = top / (dscale * std::sqrt(dsum));
  };
  // Keeps the first pass's solution in work while the second pass estimates, then restores it.
  const auto between_passes = [&](Int pass) {
    if (isolve != 2) return;
    if (pass == 1) {
      if (notran) ifunc = ijob;
      scale2 = scale;
      qel_lapack_dlacpy(Region::Full, m, n, c, ldc, work, m);
      qel_lapack_dlacpy(Region::Full, m, n, f, ldf, work + m * n, m);
      qel_lapack_dlaset(Region::Full, m, n, 0.0, 0.0, c, ldc);
      qel_lapack_dlaset(Region::Full, m, n, 0.0, 0.0, f, ldf);
    } else {
      qel_lapack_dlacpy(Region::Full, m, n, work, m, c, ldc);
      qel_lapack_dlacpy(Region::Full, m, n, work + m * n, m, f, ldf);
      scale = scale2;
    }
  };

  if ((mbs <= 1 && nbs <= 1) || (mbs >= m && nbs >= n)) {
    for (Int pass = 1; pass <= isolve; ++pass) {
      dscale = 0.0;
      dsum = 1.0;
      pq = 0;
      generalized_sylvester_unblocked(trans, ifunc, m, n, a, lda, b, ldb, c, ldc, d, ldd, e, lde, f, ldf,
                                      scale, dsum, dscale, iwork, pq, info);
      estimate();
      between_passes(pass);
    }
    work[0] = static_cast<double>(lwmin);
    return;
  }

  // Coarse blocks of A in iwork(1..p+1), of B in iwork(p+2..q+1); the solver's scratch after them.
  const Int p = coarse_blocks(m, mbs, A, iwork, 1) - 1;
  const Int q = coarse_blocks(n, nbs, B, iwork, p + 2) - 1;
  Int* const inner = iwork + (q + 1);

  // Solves block pair (i, j) and scales everything outside it by the block's factor.
  const auto solve = [&](Int i, Int j, Int& is, Int& ie, Int& js, Int& je) {
    is = iwork[i - 1], ie = iwork[i] - 1, js = iwork[j - 1], je = iwork[j] - 1;
    const Int mb = ie - is + 1, nb = je - js + 1;
    double scaloc = 1.0;
    Int ppqq = 0, linfo = 0;
    generalized_sylvester_unblocked(trans, ifunc, mb, nb, A.at(is, is), lda, B.at(js, js), ldb, C.at(is, js),
                                    ldc, D.at(is, is), ldd, E.at(js, js), lde, F.at(is, js), ldf, scaloc,
                                    dsum, dscale, inner, ppqq, linfo);
    if (linfo > 0) info = linfo;
    pq += ppqq;
    if (scaloc != 1.0) {
      scale_columns(m, js - 1, scaloc, c, ldc, f, ldf);
      for (Int k = js; k <= je; ++k) {
        qel_blas_xdscal(is - 1, scaloc, C.at(1, k), 1);
        qel_blas_xdscal(is - 1, scaloc, F.at(1, k), 1);
      }
      for (Int k = js; k <= je; ++k) {
        qel_blas_xdscal(m - ie, scaloc, C.at(ie + 1, k), 1);
        qel_blas_xdscal(m - ie, scaloc, F.at(ie + 1, k), 1);
      }
      scale_columns(m, n - je, scaloc, C.at(1, je + 1), ldc, F.at(1, je + 1), ldf);
      scale *= scaloc;
    }
  };

  Int is, ie, js, je;
  if (notran) {
    for (Int pass = 1; pass <= isolve; ++pass) {
      dscale = 0.0;
      dsum = 1.0;
      pq = 0;
      scale = 1.0;
      for (Int j = p + 2; j <= q; ++j)
        for (Int i = p; i >= 1; --i) {
          solve(i, j, is, ie, js, je);
          const Int mb = ie - is + 1, nb = je - js + 1;
          if (i > 1) {
            qel_blas_dgemm(Op::NoTrans, Op::NoTrans, is - 1, nb, mb, -1.0, A.at(1, is), lda, C.at(is, js),
                           ldc, 1.0, C.at(1, js), ldc);
            qel_blas_dgemm(Op::NoTrans, Op::NoTrans, is - 1, nb, mb, -1.0, D.at(1, is), ldd, C.at(is, js),
                           ldc, 1.0, F.at(1, js), ldf);
          }
          if (j < q) {
            qel_blas_dgemm(Op::NoTrans, Op::NoTrans, mb, n - je, nb, 1.0, F.at(is, js), ldf, B.at(js, je + 1),
                           ldb, 1.0, C.at(is, je + 1), ldc);
            qel_blas_dgemm(Op::NoTrans, Op::NoTrans, mb, n - je, nb, 1.0, F.at(is, js), ldf, E.at(js, je + 1),
                           lde, 1.0, F.at(is, je + 1), ldf);
          }
        }
      estimate();
      between_passes(pass);
    }
  } else {
    scale = 1.0;
    for (Int i = 1; i <= p; ++i)
      for (Int j = q; j >= p + 2; --j) {
        solve(i, j, is, ie, js, je);
        const Int mb = ie - is + 1, nb = je - js + 1;
        if (j > p + 2) {
          qel_blas_dgemm(Op::NoTrans, Op::Trans, mb, js - 1, nb, 1.0, C.at(is, js), ldc, B.at(1, js), ldb,
                         1.0, F.at(is, 1), ldf);
          qel_blas_dgemm(Op::NoTrans, Op::Trans, mb, js - 1, nb, 1.0, F.at(is, js), ldf, E.at(1, js), lde,
                         1.0, F.at(is, 1), ldf);
        }
        if (i < p) {
          qel_blas_dgemm(Op::Trans, Op::NoTrans, m - ie, nb, mb, -1.0, A.at(is, ie + 1), lda, C.at(is, js),
                         ldc, 1.0, C.at(ie + 1, js), ldc);
          qel_blas_dgemm(Op::Trans, Op::NoTrans, m - ie, nb, mb, -1.0, D.at(is, ie + 1), ldd, F.at(is, js),
                         ldf, 1.0, C.at(ie + 1, js), ldc);
        }
      }
  }
  work[0] = static_cast<double>(lwmin);
}

}  // namespace qel
