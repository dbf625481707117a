// ztrexc exchanges adjacent diagonal entries with one rotation each; ztrsyl substitutes entry by
// entry in an order in which everything an entry depends on is solved, rescaling all of C when a
// division would overflow.
#include "lapack/nonsymmetric/complex_schur.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/blas_calls.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/base/zrot.h"
#include "lapack/nonsymmetric/arguments.h"

namespace qel {

namespace {

/// The largest modulus in the upper triangle of the n x n a: the part the solve reads.
double upper_max(Int n, const zcomplex* a, Int lda) {
  double value = 0.0;
  // The walk stops at the diagonal, so whatever the caller keeps below it has no effect on the
  // thresholds.
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i <= j; ++i) value = nan_max(value, modulus(a[i + j * lda]));
  return value;
}

using typed::dotc;
using typed::dotu;

}  // namespace

void qel_lapack_ztrexc(char compq, Int n, zcomplex* t, Int ldt, zcomplex* q, Int ldq, Int ifst, Int ilst,
                       Int& info) {
  VectorJob parsed = VectorJob::None;
  if (!schur::trexc_args_ok<zcomplex>(compq, n, ldt, ldq, ifst, ilst, parsed, info)) return;
  move_schur_block(parsed, n, t, ldt, q, ldq, ifst, ilst);
}

void move_schur_block(VectorJob compq, Int n, zcomplex* t, Int ldt, zcomplex* q, Int ldq, Int ifst,
                      Int ilst) {
  const bool wantq = accumulates(compq);
  if (n == 1 || ifst == ilst) return;
  const MatrixView<zcomplex> T{t, ldt}, Q{q, ldq};
  const auto exchange = [&](Int k) {
    const zcomplex t11 = T(k, k), t22 = T(k + 1, k + 1);
    double cs = 0.0;
    zcomplex sn{}, r{};
    // The pair (T(k, k+1), t22 - t11) is an eigenvector of the 2 x 2 block for t22, and rotating
    // it onto the first axis puts t22 first. The off-diagonal entry comes out unchanged, so
    // nothing writes T(k, k+1): with t11 = 1, t22 = 4 and T(k, k+1) = 4, cs = 0.8, sn = 0.6 and
    // the new entry is 0.36 * 4 + 0.64 * 4 = 4.
    qel_lapack_zlartg(T(k, k + 1), t22 - t11, cs, sn, r);
    if (k + 2 <= n) qel_lapack_xzrot(n - k - 1, T.at(k, k + 2), ldt, T.at(k + 1, k + 2), ldt, cs, sn);
    qel_lapack_xzrot(k - 1, T.at(1, k), 1, T.at(1, k + 1), 1, cs, conj(sn));
    // The eigenvalues are copied, not rotated, so they move along the diagonal without rounding.
    T(k, k) = t22;
    T(k + 1, k + 1) = t11;
    if (wantq) qel_lapack_xzrot(n, Q.at(1, k), 1, Q.at(1, k + 1), 1, cs, conj(sn));
  };
  // Moving down from 2 to 4 exchanges at k = 2, 3; moving up from 4 to 2 exchanges at k = 3, 2.
  // The entries passed over shift by one place and keep their order.
  if (ifst < ilst) {
    for (Int k = ifst; k <= ilst - 1; ++k) exchange(k);
  } else {
    for (Int k = ifst - 1; k >= ilst; --k) exchange(k);
  }
}

void qel_lapack_ztrsyl(char trana, char tranb, Int isgn, Int m, Int n, const zcomplex* a, Int lda,
                       const zcomplex* b, Int ldb, zcomplex* c, Int ldc, double& scale, Int& info) {
  Op opa = Op::NoTrans, opb = Op::NoTrans;
  if (!schur::trsyl_args_ok<zcomplex>(trana, tranb, isgn, m, n, lda, ldb, ldc, opa, opb, info)) return;
  qel_lapack_ztrsyl(opa, opb, isgn, m, n, a, lda, b, ldb, c, ldc, scale, info);
}

void qel_lapack_ztrsyl(Op trana, Op tranb, Int isgn, Int m, Int n, const zcomplex* a, Int lda,
                       const zcomplex* b, Int ldb, zcomplex* c, Int ldc, double& scale, Int& info) {
  const bool notrna = trana == Op::NoTrans, notrnb = tranb == Op::NoTrans;
  info = 0;
  if (m == 0 || n == 0) return;
  const double eps = qel_lapack_dlamch('P');
  double smlnum = qel_lapack_dlamch('S'), bignum = 1.0 / smlnum;
  qel_lapack_dlabad(smlnum, bignum);
  smlnum = smlnum * static_cast<double>(m * n) / eps;
  bignum = 1.0 / smlnum;
  // A diagonal sum no larger than this is treated as singular relative to the entries of A and B.
  const double smin = std::max({smlnum, eps * upper_max(m, a, lda), eps * upper_max(n, b, ldb)});
  scale = 1.0;
  const double sgn = static_cast<double>(isgn);
  const MatrixView<const zcomplex> A{a, lda}, B{b, ldb};
  const MatrixView<zcomplex> C{c, ldc};
  const auto solve = [&](Int k, Int l) {
    // The known part: A's side by rows below (op = A) or above (op = A^H), B's by columns left
    // (op = B) or right (op = B^H).
    const zcomplex suml = notrna
                              ? dotu(m - k, A.at(k, std::min(k + 1, m)), lda, C.at(std::min(k + 1, m), l), 1)
                              : dotc(k - 1, A.at(1, k), 1, C.at(1, l), 1);
    // With l = n the second sum has length zero, and the clamped index keeps its addresses inside
    // C and B.
    const zcomplex sumr =
        notrnb ? dotu(l - 1, C.at(k, 1), ldc, B.at(1, l), 1)
               : dotc(n - l, C.at(k, std::min(l + 1, n)), ldc, B.at(l, std::min(l + 1, n)), ldb);
    // dotc conjugates its first operand, here C, whereas the equation conjugates B; conjugating
    // the sum puts that right.
    const zcomplex vec = C(k, l) - (suml + sgn * (notrnb ? sumr : conj(sumr)));
    zcomplex a11;
    if (notrna && notrnb) {
      a11 = A(k, k) + sgn * B(l, l);
    } else if (notrnb) {
      a11 = conj(A(k, k)) + sgn * B(l, l);
    } else if (notrna) {
      a11 = A(k, k) + sgn * conj(B(l, l));
    } else {
      a11 = conj(A(k, k) + sgn * B(l, l));
    }
    double da11 = abs1(a11);
    if (da11 <= smin) a11 = zcomplex{smin, 0.0}, da11 = smin, info = 1;
    const double db = abs1(vec);
    // The test da11 < 1 comes first so that bignum * da11 cannot overflow.
    const double scaloc = da11 < 1.0 && db > 1.0 && db > bignum * da11 ? 1.0 / db : 1.0;
    const zcomplex x11 = qel_lapack_zladiv(scaloc * vec, a11);
    if (scaloc != 1.0) {
      // Solved entries and right-hand sides still waiting must share one scale, so the whole of C
      // is multiplied. x11 was computed from the scaled vec and is stored only afterwards, or it
      // would be scaled twice.
      for (Int j = 1; j <= n; ++j) qel_blas_xzdscal(m, scaloc, C.at(1, j), 1);
      scale *= scaloc;
    }
    C(k, l) = x11;
  };
  // With neither operand transposed and m = n = 2 the order is (2,1), (1,1), (2,2), (1,2).
  // Transposing an operand reverses the direction of its own index.
  for (Int li = 1; li <= n; ++li) {
    const Int l = notrnb ? li : n + 1 - li;
    for (Int ki = 1; ki <= m; ++ki) solve(notrna ? m + 1 - ki : ki, l);
  }
}

}  // namespace qel
