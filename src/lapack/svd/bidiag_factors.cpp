// Applying and forming the factors of the bidiagonal reduction through the QR and LQ routines,
// for real and complex data.
#include "lapack/svd/bidiag_factors.h"

#include <algorithm>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/orthogonal/apply_blocked.h"
#include "lapack/orthogonal/blas_calls.h"
#include "lapack/orthogonal/generate.h"
#include "service/error.h"

namespace qel {

// Applies or forms the factors of a bidiagonal reduction by turning a request into at most one
// call of a QR or LQ routine. The entries that take characters check the arguments, report the
// first bad one and pass parsed values to the two that take a BidiagFactor, which check nothing.
// Those compare the factor's order with k: either the reflectors start on the diagonal, or they
// start one place off it and there is one fewer. A query with lwork = -1 takes the same path and
// is answered in work[0] before a, tau or c is touched.
template <Scalar T>
void ormbr(char vect, char side, char trans, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc,
           T* work, Int lwork, Int& info) {
  info = 0;
  const bool applyq = qel_serv_lsame(vect, 'Q');
  Side side_op = Side::Left;
  Op trans_op = Op::NoTrans;
  const bool side_ok = read_side(side, side_op);
  const bool left = side_op == Side::Left;
  const bool lquery = lwork == -1;
  const Int nq = left ? m : n;
  const Int nw = left ? n : m;
  // nq and nw are computed before side has been checked; a bad side ends this chain before lda or
  // lwork is compared with them.
  if (!applyq && !qel_serv_lsame(vect, 'P')) {
    info = -1;
  } else if (!side_ok) {
    info = -2;
  } else if (!read_typed_trans<T>(trans, trans_op)) {
    info = -3;
  } else if (m < 0) {
    info = -4;
  } else if (n < 0) {
    info = -5;
  } else if (k < 0) {
    // Q keeps its reflectors in columns of length nq, P in at most min(nq, k) rows. With nq = 5
    // and k = 3, lda must be at least 5 for Q but only 3 for P.
    info = -6;
  } else if ((applyq && lda < std::max<Int>(1, nq)) || (!applyq && lda < std::max<Int>(1, std::min(nq, k)))) {
    info = -8;
  } else if (ldc < std::max<Int>(1, m)) {
    info = -11;
  } else if (lwork < std::max<Int>(1, nw) && !lquery) {
    info = -13;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZUNMBR" : "DORMBR", -info);
    return;
  }
  apply_bidiag_factor<T>(applyq ? BidiagFactor::Q : BidiagFactor::P, side_op, trans_op, m, n, k, a, lda, tau,
                         c, ldc, work, lwork);
}

template <Scalar T>
void apply_bidiag_factor(BidiagFactor vect, Side side_op, Op trans_op, Int m, Int n, Int k, T* a, Int lda,
                         const T* tau, T* c, Int ldc, T* work, Int lwork) {
  const bool applyq = vect == BidiagFactor::Q;
  const bool left = side_op == Side::Left;
  const bool lquery = lwork == -1;
  const Int nq = left ? m : n;
  const Int nw = left ? n : m;
  const std::string_view name =
      is_complex<T> ? (applyq ? "ZUNMQR" : "ZUNMLQ") : (applyq ? "DORMQR" : "DORMLQ");
  const Int nb = shifted_block_size<T>(name, side_op, trans_op, m, n);
  const Int lwkopt = std::max<Int>(1, nw) * nb;
  // Stored ahead of the return because it is the query's whole answer: side Left with m = 6, n = 4
  // and nb = 32 gives 4*32 = 128.
  work[0] = orth::size_value<T>(lwkopt);
  if (lquery) return;
  if (m == 0 || n == 0) {
    work[0] = T{1.0};
    return;
  }
  // The shifted reflector set: one fewer, starting one row (Q) or column (P) on.
  const Int mi = left ? m - 1 : m, ni = left ? n : n - 1;
  const MatrixView<T> A{a, lda}, C{c, ldc};
  T* const cshift = left ? C.at(2, 1) : C.at(1, 2);
  work[0] = T{1.0};
  if (applyq) {
    // With nq = 3 and k = 5 there are two reflectors, stored from A(2, 1), and they act on rows 2
    // and 3 of C (side Left). With nq = 1 < k there is none and C stays as it is.
    if (nq >= k) {
      apply_blocked<T, ReflectorLayout::QR>(side_op, trans_op, m, n, k, a, lda, tau, c, ldc, work, lwork);
    } else if (nq > 1) {
      apply_blocked<T, ReflectorLayout::QR>(side_op, trans_op, mi, ni, nq - 1, A.at(2, 1), lda, tau, cshift,
                                            ldc, work, lwork);
    }
  } else {
    // P is stored through its (conjugate) transpose.
    const Op transt = trans_op == Op::NoTrans ? orth::op_c<T> : Op::NoTrans;
    // The test is strict, unlike that for Q: a square reduction is upper bidiagonal, so its row
    // reflectors already start in column 2. With nq = k = 4 three of them are applied, from A(1,
    // 2). The transposition is swapped because the LQ routine's product is P^H.
    if (nq > k) {
      apply_blocked<T, ReflectorLayout::LQ>(side_op, transt, m, n, k, a, lda, tau, c, ldc, work, lwork);
    } else if (nq > 1) {
      apply_blocked<T, ReflectorLayout::LQ>(side_op, transt, mi, ni, nq - 1, A.at(1, 2), lda, tau, cshift,
                                            ldc, work, lwork);
    }
  }
  // work served as scratch in between, so the size is stored again.
  work[0] = orth::size_value<T>(lwkopt);
}

template <Scalar T>
void orgbr(char vect, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* work, Int lwork, Int& info) {
  info = 0;
  const bool wantq = qel_serv_lsame(vect, 'Q');
  const Int mn = std::min(m, n);
  const bool lquery = lwork == -1;
  if (!wantq && !qel_serv_lsame(vect, 'P')) {
    info = -1;
  } else if (m < 0) {
    // Q needs m >= n >= min(m, k), P needs n >= m >= min(n, k); for Q with m = 5 and k = 3, n may
    // be 3 to 5. A negative k passes here and is caught by the next test but one.
    info = -2;
  } else if (n < 0 || (wantq && (n > m || n < std::min(m, k))) || (!wantq && (m > n || m < std::min(n, k)))) {
    info = -3;
  } else if (k < 0) {
    info = -4;
  } else if (lda < std::max<Int>(1, m)) {
    info = -6;
  } else if (lwork < std::max<Int>(1, mn) && !lquery) {
    info = -9;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZUNGBR" : "DORGBR", -info);
    return;
  }
  form_bidiag_factor<T>(wantq ? BidiagFactor::Q : BidiagFactor::P, m, n, k, a, lda, tau, work, lwork);
}

template <Scalar T>
void form_bidiag_factor(BidiagFactor vect, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* work,
                        Int lwork) {
  const bool wantq = vect == BidiagFactor::Q;
  const Int mn = std::min(m, n);
  const bool lquery = lwork == -1;
  const std::string_view name = is_complex<T> ? (wantq ? "ZUNGQR" : "ZUNGLQ") : (wantq ? "DORGQR" : "DORGLQ");
  const Int nb = qel_lapack_ilaenv(1, name, " ", m, n, k, -1);
  const Int lwkopt = std::max<Int>(1, mn) * nb;
  if (lquery) {
    work[0] = orth::size_value<T>(lwkopt);
    return;
  }
  if (m == 0 || n == 0) {
    work[0] = T{1.0};
    return;
  }
  const MatrixView<T> A{a, lda};
  const T zero{}, one{1.0};
  Int iinfo = 0;
  work[0] = orth::size_value<T>(lwkopt);
  if (wantq) {
    // If m < k, the shape rule m >= n >= min(m, k) forces n = m, which is why the other branch
    // works with m alone.
    if (m >= k) {
      orgqr(m, n, k, a, lda, tau, work, lwork, iinfo);
    } else {
      // The reflectors move one column right; row and column 1 become those of the identity.
      for (Int j = m; j >= 2; --j) {
        // Columns are filled from right to left, so column j - 1 is still intact when it is
        // copied; going the other way would spread column 1 over the rest.
        A(1, j) = zero;
        for (Int i = j + 1; i <= m; ++i) A(i, j) = A(i, j - 1);
      }
      A(1, 1) = one;
      for (Int i = 2; i <= m; ++i) A(i, 1) = zero;
      // With m = 1 the factor is the 1 x 1 identity just written, and no reflector is left to
      // expand.
      if (m > 1) orgqr(m - 1, m - 1, m - 1, A.at(2, 2), lda, tau, work, lwork, iinfo);
    }
  } else {
    // If k >= n, the shape rule for P forces m = n, so the loops below may use n for the rows as
    // well.
    if (k < n) {
      orglq(m, n, k, a, lda, tau, work, lwork, iinfo);
    } else {
      // The reflectors move one row down; row and column 1 become those of the identity.
      A(1, 1) = one;
      for (Int i = 2; i <= n; ++i) A(i, 1) = zero;
      for (Int j = 2; j <= n; ++j) {
        // Runs upwards so that each entry is read before it is replaced: for j = 4, A(3, 4) takes
        // A(2, 4), then A(2, 4) takes A(1, 4), and row 1 is cleared last.
        for (Int i = j - 1; i >= 2; --i) A(i, j) = A(i - 1, j);
        A(1, j) = zero;
      }
      if (n > 1) orglq(n - 1, n - 1, n - 1, A.at(2, 2), lda, tau, work, lwork, iinfo);
    }
  }
  work[0] = orth::size_value<T>(lwkopt);
}

// The template bodies are in this source file, so other sources can link only to the element types
// instantiated here; a new one needs its own lines.
template void apply_bidiag_factor<double>(BidiagFactor, Side, Op, Int, Int, Int, double*, Int, const double*,
                                          double*, Int, double*, Int);
template void apply_bidiag_factor<zcomplex>(BidiagFactor, Side, Op, Int, Int, Int, zcomplex*, Int,
                                            const zcomplex*, zcomplex*, Int, zcomplex*, Int);
template void ormbr<double>(char, char, char, Int, Int, Int, double*, Int, const double*, double*, Int,
                            double*, Int, Int&);
template void ormbr<zcomplex>(char, char, char, Int, Int, Int, zcomplex*, Int, const zcomplex*, zcomplex*,
                              Int, zcomplex*, Int, Int&);
template void form_bidiag_factor<double>(BidiagFactor, Int, Int, Int, double*, Int, const double*, double*,
                                         Int);
template void form_bidiag_factor<zcomplex>(BidiagFactor, Int, Int, Int, zcomplex*, Int, const zcomplex*,
                                           zcomplex*, Int);
template void orgbr<double>(char, Int, Int, Int, double*, Int, const double*, double*, Int, Int&);
template void orgbr<zcomplex>(char, Int, Int, Int, zcomplex*, Int, const zcomplex*, zcomplex*, Int, Int&);

}  // namespace qel
