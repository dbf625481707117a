// One call of an SVD driver, by element type: the caller's arrays, the workspaces, the named
// pieces of the bidiagonal reduction's workspace and the steps that the paths are written in.
// The two paths that first cut a far-from-square matrix to its triangle by QR (LQ) are the same
// for real and complex data and are written here once; each driver adds its own paths for the
// other shapes.
//
// Positions count from 1. Real data keeps E, the off-diagonal of the bidiagonal matrix, in work
// and has the bidiagonal solver write its vectors where they are needed; complex data keeps E at
// 1 in rwork, the solver's real vectors behind it (left block, then right block) and its work
// behind both, and copies the vectors into complex blocks before the reflectors are applied.
#pragma once

#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/zgemm_omp.h"
#include "core/types.h"
#include "core/view.h"
#include "lapack/base/blas_calls.h"
#include "lapack/base/copy.h"
#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/lq.h"
#include "lapack/orthogonal/qr.h"
#include "lapack/svd/bdsdc.h"
#include "lapack/svd/bidiag_factors.h"
#include "lapack/svd/gebrd.h"
#include "lapack/svd/gesdd_frame.h"

namespace qel::svd {

/// Where the bidiagonal reduction keeps E (in work for real data, in rwork for complex data), the
/// factors of its two sets of reflectors, and the work behind them.
struct Bidiag {
  Int ie, itauq, itaup, nwork;
};

template <Scalar T>
struct Call {
  Job job;
  Int m, n;
  MatrixView<T> A, U, VT;
  double* s;
  T* work;
  Int lwork;
  double* rwork;  // complex data only
  Int* iwork;
  Int& info;
  Int bdspac;  // real data only: the room the bidiagonal solver takes in work

  /// The transposing option of the products with P: the transpose, the conjugate transpose.
  static constexpr Op kTrans = typed::op_c<T>;

  T* w(Int pos) const { return work + (pos - 1); }
  double* r(Int pos) const { return rwork + (pos - 1); }
  Int left(Int pos) const { return lwork - pos + 1; }
  /// The array of E and of the bidiagonal solver's work: work for real, rwork for complex data.
  double* e(Int pos) const {
    if constexpr (is_complex<T>) {
      return r(pos);
    } else {
      return w(pos);
    }
  }

  /// The reduction's pieces for a problem of order k, its reflector factors from `first` on.
  Bidiag bidiag(Int first, Int k) const {
    if constexpr (is_complex<T>) {
      return {1, first, first + k, first + 2 * k};
    } else {
      return {first, first + k, first + 2 * k, first + 3 * k};
    }
  }

  // The factorizations and their factors, each taking its work from nwork to the end.
  void geqrf(Int itau, Int nwork) const {
    Int ierr = 0;
    qel::geqrf(m, n, A.data, A.ld, w(itau), w(nwork), left(nwork), ierr);
  }
  void gelqf(Int itau, Int nwork) const {
    Int ierr = 0;
    qel::gelqf(m, n, A.data, A.ld, w(itau), w(nwork), left(nwork), ierr);
  }
  void orgqr(Int mm, Int nn, Int k, T* a, Int lda, Int itau, Int nwork) const {
    Int ierr = 0;
    qel::orgqr(mm, nn, k, a, lda, w(itau), w(nwork), left(nwork), ierr);
  }
  void orglq(Int mm, Int nn, Int k, T* a, Int lda, Int itau, Int nwork) const {
    Int ierr = 0;
    qel::orglq(mm, nn, k, a, lda, w(itau), w(nwork), left(nwork), ierr);
  }
  void gebrd(Int mm, Int nn, T* a, Int lda, const Bidiag& bd) const {
    Int ierr = 0;
    qel::gebrd(mm, nn, a, lda, s, e(bd.ie), w(bd.itauq), w(bd.itaup), w(bd.nwork), left(bd.nwork), ierr);
  }
  void ormbr(BidiagFactor vect, Side side, Op trans, Int mm, Int nn, Int k, T* a, Int lda, Int tau, T* c,
             Int ldc, Int nwork) const {
    apply_bidiag_factor(vect, side, trans, mm, nn, k, a, lda, w(tau), c, ldc, w(nwork), left(nwork));
  }
  void orgbr(BidiagFactor vect, Int mm, Int nn, Int k, T* a, Int lda, Int tau, Int nwork) const {
    form_bidiag_factor(vect, mm, nn, k, a, lda, w(tau), w(nwork), left(nwork));
  }

  /// Z := X*Y.
  static void gemm(Int mm, Int nn, Int k, const T* x, Int ldx, const T* y, Int ldy, T* z, Int ldz) {
    typed::gemm(Op::NoTrans, Op::NoTrans, mm, nn, k, typed::one<T>, x, ldx, y, ldy, T{}, z, ldz);
  }
  /// The selected part of the mm x nn block at a := 0 (and the diagonal := diag).
  static void laset(Region part, Int mm, Int nn, T* a, Int lda, double diag = 0.0) {
    qel::laset(part, mm, nn, T{}, T{diag}, a, lda);
  }

  /// The singular values of the bidiagonal matrix of order k, the solver's work at pos.
  void values(Uplo uplo, Int k, Int ie, Int pos) const {
    double dum[1] = {0.0};
    Int idum[1] = {0};
    bidiag_divide_conquer(uplo, BidiagVectors::None, k, s, e(ie), dum, 1, dum, 1, dum, idum, e(pos), iwork,
                          info);
  }
  /// The values and vectors of the bidiagonal matrix of order k into the real blocks of rwork
  /// at iru and irvt (k x k each), the solver's work behind E and both blocks. Complex data.
  void real_vectors(Uplo uplo, Int k, Int iru, Int irvt) const {
    double dum[1] = {0.0};
    Int idum[1] = {0};
    const Int nrwork = 1 + k + 2 * k * k;
    bidiag_divide_conquer(uplo, BidiagVectors::Full, k, s, r(1), r(iru), k, r(irvt), k, dum, idum, r(nrwork),
                          iwork, info);
  }
  /// The values and vectors of the bidiagonal matrix of order k: real data has them written into
  /// uu and vv with the solver's work at nwork; complex data into the real blocks behind E, for
  /// `take_left` and `take_right` to copy.
  void vectors(Uplo uplo, Int k, const Bidiag& bd, T* uu, Int lduu, T* vv, Int ldvv, Int nwork) const {
    if constexpr (is_complex<T>) {
      real_vectors(uplo, k, bd.ie + k, bd.ie + k + k * k);
    } else {
      double dum[1] = {0.0};
      Int idum[1] = {0};
      bidiag_divide_conquer(uplo, BidiagVectors::Full, k, s, e(bd.ie), uu, lduu, vv, ldvv, dum, idum,
                            w(nwork), iwork, info);
    }
  }
  /// The left (right) vectors of `vectors` into the k x k block at dst; nothing for real data,
  /// whose solver wrote them in place.
  void take_left(const Bidiag& bd, Int k, T* dst, Int ld) const {
    if constexpr (is_complex<T>) qel_lapack_zlacp2(Region::Full, k, k, r(bd.ie + k), k, dst, ld);
  }
  void take_right(const Bidiag& bd, Int k, T* dst, Int ld) const {
    if constexpr (is_complex<T>) qel_lapack_zlacp2(Region::Full, k, k, r(bd.ie + k + k * k), k, dst, ld);
  }

  /// m >= n, far from square: A = Q*R, then the SVD of R.
  void tall_qr() const;
  /// m < n, far from square: A = L*Q, then the SVD of L.
  void wide_lq() const;
};

}  // namespace qel::svd
