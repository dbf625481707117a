// The complex SVD driver: the workspace tables, the twelve paths and the frame around them.
//
// The bidiagonal matrix of the complex reduction is real, so its SVD runs in real arithmetic in
// rwork; its vectors reach the complex result in one of three ways, by shape: strongly
// rectangular matrices are cut to their triangle by QR (LQ) and the vectors are copied into
// complex blocks that the reflectors are applied to; matrices between the two crossovers have
// their unitary factors formed and multiplied by the real vectors (complex-by-real products);
// nearly square ones have the vectors copied and the reflectors applied directly. rwork holds E
// at 1, then the two real vector blocks, then the bidiagonal solver's workspace.
#include <algorithm>

#include "blas/drivers/zgemm_omp.h"
#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/mixed_product.h"
#include "lapack/base/norms.h"
#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/lq.h"
#include "lapack/orthogonal/qr.h"
#include "lapack/svd/bdsdc.h"
#include "lapack/svd/bidiag_factors.h"
#include "lapack/svd/gebrd.h"
#include "lapack/svd/gesdd.h"
#include "lapack/svd/gesdd_frame.h"
#include "service/error.h"

namespace qel {

namespace {

using svd::Job;
using svd::SizeRow;

constexpr zcomplex kZero{0.0, 0.0}, kOne{1.0, 0.0};

using namespace svd::table;

// The regimes: 0 QR (LQ) first, 1 factors formed and multiplied, 2 reflectors applied; by job
// N, O, S, A.
constexpr SizeRow kTall[3][4] = {
    {
        {{{N(), N(), "ZGEQRF", " ", 'M', 'N'}, {N(2), N(2), "ZGEBRD", " ", 'N', 'N'}}, None, None, {N(3)}},
        {{{N(), N(), "ZGEQRF", " ", 'M', 'N'},
          {N(), N(), "ZUNGQR", " ", 'M', 'N', 'N'},
          {N(2), N(2), "ZGEBRD", " ", 'N', 'N'},
          {N(2), N(), "ZUNMBR", "QLN", 'N', 'N', 'N'},
          {N(2), N(), "ZUNMBR", "PRC", 'N', 'N', 'N'}},
         None,
         MN + NN,
         {NN + NN + N(3)}},
        {{{N(), N(), "ZGEQRF", " ", 'M', 'N'},
          {N(), N(), "ZUNGQR", " ", 'M', 'N', 'N'},
          {N(2), N(2), "ZGEBRD", " ", 'N', 'N'},
          {N(2), N(), "ZUNMBR", "QLN", 'N', 'N', 'N'},
          {N(2), N(), "ZUNMBR", "PRC", 'N', 'N', 'N'}},
         None,
         NN,
         {NN + N(3)}},
        {{{N(), N(), "ZGEQRF", " ", 'M', 'N'},
          {N(), M(), "ZUNGQR", " ", 'M', 'M', 'N'},
          {N(2), N(2), "ZGEBRD", " ", 'N', 'N'},
          {N(2), N(), "ZUNMBR", "QLN", 'N', 'N', 'N'},
          {N(2), N(), "ZUNMBR", "PRC", 'N', 'N', 'N'}},
         None,
         NN,
         {NN + N(2) + M()}},
    },
    {
        {{{N(2), M() + N(), "ZGEBRD", " ", 'M', 'N'}}, None, None, {N(2) + M()}},
        {{{N(2), M() + N(), "ZGEBRD", " ", 'M', 'N'},
          {N(2), N(), "ZUNGBR", "P", 'N', 'N', 'N'},
          {N(2), N(), "ZUNGBR", "Q", 'M', 'N', 'N'}},
         None,
         MN,
         {N(2) + M() + NN}},
        {{{N(2), M() + N(), "ZGEBRD", " ", 'M', 'N'},
          {N(2), N(), "ZUNGBR", "P", 'N', 'N', 'N'},
          {N(2), N(), "ZUNGBR", "Q", 'M', 'N', 'N'}},
         None,
         None,
         {N(2) + M()}},
        {{{N(2), M() + N(), "ZGEBRD", " ", 'M', 'N'},
          {N(2), N(), "ZUNGBR", "P", 'N', 'N', 'N'},
          {N(2), M(), "ZUNGBR", "Q", 'M', 'M', 'N'}},
         None,
         None,
         {N(2) + M()}},
    },
    {
        {{{N(2), M() + N(), "ZGEBRD", " ", 'M', 'N'}}, None, None, {N(2) + M()}},
        {{{N(2), M() + N(), "ZGEBRD", " ", 'M', 'N'},
          {N(2), N(), "ZUNMBR", "PRC", 'N', 'N', 'N'},
          {N(2), N(), "ZUNMBR", "QLN", 'M', 'N', 'N'}},
         None,
         MN,
         {N(2) + M() + NN}},
        {{{N(2), M() + N(), "ZGEBRD", " ", 'M', 'N'},
          {N(2), N(), "ZUNMBR", "PRC", 'N', 'N', 'N'},
          {N(2), N(), "ZUNMBR", "QLN", 'M', 'N', 'N'}},
         None,
         None,
         {N(2) + M()}},
        {{{N(2), M() + N(), "ZGEBRD", " ", 'M', 'N'},
          {N(2), N(), "ZUNGBR", "PRC", 'N', 'N', 'N'},
          {N(2), M(), "ZUNGBR", "QLN", 'M', 'M', 'N'}},
         None,
         None,
         {N(2) + M()}},
    },
};

constexpr SizeRow kWide[3][4] = {
    {
        {{{M(), M(), "ZGELQF", " ", 'M', 'N'}, {M(2), M(2), "ZGEBRD", " ", 'M', 'M'}}, None, None, {M(3)}},
        {{{M(), M(), "ZGELQF", " ", 'M', 'N'},
          {M(), M(), "ZUNGLQ", " ", 'M', 'N', 'M'},
          {M(2), M(2), "ZGEBRD", " ", 'M', 'M'},
          {M(2), M(), "ZUNMBR", "PRC", 'M', 'M', 'M'},
          {M(2), M(), "ZUNMBR", "QLN", 'M', 'M', 'M'}},
         None,
         MN + MM,
         {MM + MM + M(3)}},
        {{{M(), M(), "ZGELQF", " ", 'M', 'N'},
          {M(), M(), "ZUNGLQ", " ", 'M', 'N', 'M'},
          {M(2), M(2), "ZGEBRD", " ", 'M', 'M'},
          {M(2), M(), "ZUNMBR", "PRC", 'M', 'M', 'M'},
          {M(2), M(), "ZUNMBR", "QLN", 'M', 'M', 'M'}},
         None,
         MM,
         {MM + M(3)}},
        {{{M(), M(), "ZGELQF", " ", 'M', 'N'},
          {M(), N(), "ZUNGLQ", " ", 'N', 'N', 'M'},
          {M(2), M(2), "ZGEBRD", " ", 'M', 'M'},
          {M(2), M(), "ZUNMBR", "PRC", 'M', 'M', 'M'},
          {M(2), M(), "ZUNMBR", "QLN", 'M', 'M', 'M'}},
         None,
         MM,
         {MM + M(2) + N()}},
    },
    {
        {{{M(2), M() + N(), "ZGEBRD", " ", 'M', 'N'}}, None, None, {M(2) + N()}},
        {{{M(2), M() + N(), "ZGEBRD", " ", 'M', 'N'},
          {M(2), M(), "ZUNGBR", "P", 'M', 'N', 'M'},
          {M(2), M(), "ZUNGBR", "Q", 'M', 'M', 'N'}},
         None,
         MN,
         {M(2) + N() + MM}},
        {{{M(2), M() + N(), "ZGEBRD", " ", 'M', 'N'},
          {M(2), M(), "ZUNGBR", "P", 'M', 'N', 'M'},
          {M(2), M(), "ZUNGBR", "Q", 'M', 'M', 'N'}},
         None,
         None,
         {M(2) + N()}},
        {{{M(2), M() + N(), "ZGEBRD", " ", 'M', 'N'},
          {M(2), N(), "ZUNGBR", "P", 'N', 'N', 'M'},
          {M(2), M(), "ZUNGBR", "Q", 'M', 'M', 'N'}},
         None,
         None,
         {M(2) + N()}},
    },
    {
        {{{M(2), M() + N(), "ZGEBRD", " ", 'M', 'N'}}, None, None, {M(2) + N()}},
        {{{M(2), M() + N(), "ZGEBRD", " ", 'M', 'N'},
          {M(2), M(), "ZUNMBR", "PRC", 'M', 'N', 'M'},
          {M(2), M(), "ZUNMBR", "QLN", 'M', 'M', 'N'}},
         None,
         MN,
         {M(2) + N() + MM}},
        {{{M(2), M() + N(), "ZGEBRD", " ", 'M', 'N'},
          {M(2), M(), "ZUNGBR", "PRC", 'M', 'N', 'M'},
          {M(2), M(), "ZUNGBR", "QLN", 'M', 'M', 'N'}},
         None,
         None,
         {M(2) + N()}},
        {{{M(2), M() + N(), "ZGEBRD", " ", 'M', 'N'},
          {M(2), N(), "ZUNGBR", "PRC", 'N', 'N', 'M'},
          {M(2), M(), "ZUNGBR", "QLN", 'M', 'M', 'N'}},
         None,
         None,
         {M(2) + N()}},
    },
};

/// The crossovers: at or above mnthr1 QR (LQ) first, from mnthr2 below it the factors formed.
struct Crossovers {
  Int mnthr1, mnthr2;
};
Crossovers crossovers(Int minmn) {
  return {static_cast<Int>(minmn * 17.0 / 9.0), static_cast<Int>(minmn * 5.0 / 3.0)};
}

int regime(Int m, Int n) {
  const Crossovers c = crossovers(std::min(m, n));
  const Int big = std::max(m, n);
  return big >= c.mnthr1 ? 0 : big >= c.mnthr2 ? 1 : 2;
}

SvdWork sizes(Job job, Int m, Int n) {
  const SizeRow& row = (m >= n ? kTall : kWide)[regime(m, n)][static_cast<int>(job)];
  return svd::evaluate(row, m, n);
}

/// Z := X*Y.
void gemm(Int m, Int n, Int k, const zcomplex* x, Int ldx, const zcomplex* y, Int ldy, zcomplex* z, Int ldz) {
  qel_blas_zgemm(Op::NoTrans, Op::NoTrans, m, n, k, kOne, x, ldx, y, ldy, kZero, z, ldz);
}

/// One call: the caller's arrays, the two workspaces and their positions (1-based; complex ones
/// in work, real ones in rwork).
struct Zsvd {
  Job job;
  Int m, n;
  MatrixView<zcomplex> A, U, VT;
  double* s;
  zcomplex* work;
  Int lwork;
  double* rwork;
  Int* iwork;
  Int& info;

  static constexpr Int ie = 1;

  zcomplex* w(Int pos) const { return work + (pos - 1); }
  double* r(Int pos) const { return rwork + (pos - 1); }
  Int left(Int pos) const { return lwork - pos + 1; }

  void unmbr(char vect, char side, char trans, Int mm, Int nn, Int k, zcomplex* a, Int lda, Int tau,
             zcomplex* c, Int ldc, Int nwork) const {
    Int ierr = 0;
    qel_lapack_zunmbr(vect, side, trans, mm, nn, k, a, lda, w(tau), c, ldc, w(nwork), left(nwork), ierr);
  }
  void ungbr(char vect, Int mm, Int nn, Int k, zcomplex* a, Int lda, Int tau, Int nwork) const {
    Int ierr = 0;
    qel_lapack_zungbr(vect, mm, nn, k, a, lda, w(tau), w(nwork), left(nwork), ierr);
  }
  void gebrd(Int mm, Int nn, zcomplex* a, Int lda, Int itauq, Int itaup, Int nwork) const {
    Int ierr = 0;
    qel_lapack_zgebrd(mm, nn, a, lda, s, r(ie), w(itauq), w(itaup), w(nwork), left(nwork), ierr);
  }
  void geqrf(Int itau, Int nwork) const {
    Int ierr = 0;
    qel_lapack_zgeqrf(m, n, A.data, A.ld, w(itau), w(nwork), left(nwork), ierr);
  }
  void gelqf(Int itau, Int nwork) const {
    Int ierr = 0;
    qel_lapack_zgelqf(m, n, A.data, A.ld, w(itau), w(nwork), left(nwork), ierr);
  }
  void ungqr(Int mm, Int nn, Int k, zcomplex* a, Int lda, Int itau, Int nwork) const {
    Int ierr = 0;
    qel_lapack_zungqr(mm, nn, k, a, lda, w(itau), w(nwork), left(nwork), ierr);
  }
  void unglq(Int mm, Int nn, Int k, zcomplex* a, Int lda, Int itau, Int nwork) const {
    Int ierr = 0;
    qel_lapack_zunglq(mm, nn, k, a, lda, w(itau), w(nwork), left(nwork), ierr);
  }
  /// Values only, the solver's work from nrwork.
  void bdsdc_values(char uplo, Int k, Int nrwork) const {
    double dum[1] = {0.0};
    Int idum[1] = {0};
    qel_lapack_dbdsdc(uplo, 'N', k, s, r(ie), dum, 1, dum, 1, dum, idum, r(nrwork), iwork, info);
  }
  /// The real vector blocks at iru and irvt (k x k each), the solver's work behind both.
  void bdsdc_vectors(char uplo, Int k, Int iru, Int irvt) const {
    double dum[1] = {0.0};
    Int idum[1] = {0};
    const Int nrwork = ie + k + 2 * k * k;
    qel_lapack_dbdsdc(uplo, 'I', k, s, r(ie), r(iru), k, r(irvt), k, dum, idum, r(nrwork), iwork, info);
  }

  void tall_qr();
  void tall_formed();
  void tall_applied();
  void wide_lq();
  void wide_formed();
  void wide_applied();
};

void Zsvd::tall_qr() {
  const Int lda = A.ld;
  if (job == Job::N) {
    const Int itau = 1, nwork0 = itau + n;
    geqrf(itau, nwork0);
    qel_lapack_zlaset('L', n - 1, n - 1, kZero, kZero, A.at(2, 1), lda);
    const Int itauq = 1, itaup = itauq + n, nwork = itaup + n;
    gebrd(n, n, A.data, lda, itauq, itaup, nwork);
    bdsdc_values('U', n, ie + n);
    return;
  }
  const Int iru = ie + n, irvt = iru + n * n;
  if (job == Job::A) {
    const Int iu = 1, ldwrku = n, itau = iu + ldwrku * n, nwork0 = itau + n;
    geqrf(itau, nwork0);
    qel_lapack_zlacpy('L', m, n, A.data, lda, U.data, U.ld);
    ungqr(m, m, n, U.data, U.ld, itau, nwork0);
    qel_lapack_zlaset('L', n - 1, n - 1, kZero, kZero, A.at(2, 1), lda);
    const Int itauq = itau, itaup = itauq + n, nwork = itaup + n;
    gebrd(n, n, A.data, lda, itauq, itaup, nwork);
    bdsdc_vectors('U', n, iru, irvt);
    qel_lapack_zlacp2('F', n, n, r(iru), n, w(iu), ldwrku);
    unmbr('Q', 'L', 'N', n, n, n, A.data, lda, itauq, w(iu), ldwrku, nwork);
    qel_lapack_zlacp2('F', n, n, r(irvt), n, VT.data, VT.ld);
    unmbr('P', 'R', 'C', n, n, n, A.data, lda, itaup, VT.data, VT.ld, nwork);
    gemm(m, n, n, U.data, U.ld, w(iu), ldwrku, A.data, lda);
    qel_lapack_zlacpy('F', m, n, A.data, lda, U.data, U.ld);
    return;
  }
  if (job == Job::S) {
    const Int ir = 1, ldwrkr = n, itau = ir + ldwrkr * n, nwork0 = itau + n;
    geqrf(itau, nwork0);
    qel_lapack_zlacpy('U', n, n, A.data, lda, w(ir), ldwrkr);
    qel_lapack_zlaset('L', n - 1, n - 1, kZero, kZero, w(ir + 1), ldwrkr);
    ungqr(m, n, n, A.data, lda, itau, nwork0);
    const Int itauq = itau, itaup = itauq + n, nwork = itaup + n;
    gebrd(n, n, w(ir), ldwrkr, itauq, itaup, nwork);
    bdsdc_vectors('U', n, iru, irvt);
    qel_lapack_zlacp2('F', n, n, r(iru), n, U.data, U.ld);
    unmbr('Q', 'L', 'N', n, n, n, w(ir), ldwrkr, itauq, U.data, U.ld, nwork);
    qel_lapack_zlacp2('F', n, n, r(irvt), n, VT.data, VT.ld);
    unmbr('P', 'R', 'C', n, n, n, w(ir), ldwrkr, itaup, VT.data, VT.ld, nwork);
    qel_lapack_zlacpy('F', n, n, U.data, U.ld, w(ir), ldwrkr);
    gemm(m, n, n, A.data, lda, w(ir), ldwrkr, U.data, U.ld);
    return;
  }
  // "O": the small U at iu, R (and later the product blocks) at ir, ldwrkr rows at a time.
  const Int iu = 1, ldwrku = n, ir = iu + ldwrku * n;
  const Int ldwrkr = lwork >= m * n + n * n + 3 * n ? m : (lwork - n * n - 3 * n) / n;
  const Int itau = ir + ldwrkr * n, nwork0 = itau + n;
  geqrf(itau, nwork0);
  qel_lapack_zlacpy('U', n, n, A.data, lda, w(ir), ldwrkr);
  qel_lapack_zlaset('L', n - 1, n - 1, kZero, kZero, w(ir + 1), ldwrkr);
  ungqr(m, n, n, A.data, lda, itau, nwork0);
  const Int itauq = itau, itaup = itauq + n, nwork = itaup + n;
  gebrd(n, n, w(ir), ldwrkr, itauq, itaup, nwork);
  bdsdc_vectors('U', n, iru, irvt);
  qel_lapack_zlacp2('F', n, n, r(iru), n, w(iu), ldwrku);
  unmbr('Q', 'L', 'N', n, n, n, w(ir), ldwrkr, itauq, w(iu), ldwrku, nwork);
  qel_lapack_zlacp2('F', n, n, r(irvt), n, VT.data, VT.ld);
  unmbr('P', 'R', 'C', n, n, n, w(ir), ldwrkr, itaup, VT.data, VT.ld, nwork);
  for (Int i = 1; i <= m; i += ldwrkr) {
    const Int chunk = std::min(m - i + 1, ldwrkr);
    gemm(chunk, n, n, A.at(i, 1), lda, w(iu), ldwrku, w(ir), ldwrkr);
    qel_lapack_zlacpy('F', chunk, n, w(ir), ldwrkr, A.at(i, 1), lda);
  }
}

void Zsvd::tall_formed() {
  const Int lda = A.ld;
  const Int itauq = 1, itaup = itauq + n, nwork = itaup + n;
  gebrd(m, n, A.data, lda, itauq, itaup, nwork);
  if (job == Job::N) {
    bdsdc_values('U', n, ie + n);
    return;
  }
  const Int iru = ie + n, irvt = iru + n * n, nrwork = irvt + n * n;
  if (job == Job::O) {
    qel_lapack_zlacpy('U', n, n, A.data, lda, VT.data, VT.ld);
    ungbr('P', n, n, n, VT.data, VT.ld, itaup, nwork);
    ungbr('Q', m, n, n, A.data, lda, itauq, nwork);
    const Int iu = nwork;
    const Int ldwrku = lwork >= m * n + 3 * n ? m : (lwork - 3 * n) / n;
    bdsdc_vectors('U', n, iru, irvt);
    qel_lapack_zlarcm(n, n, r(irvt), n, VT.data, VT.ld, w(iu), ldwrku, r(nrwork));
    qel_lapack_zlacpy('F', n, n, w(iu), ldwrku, VT.data, VT.ld);
    // Q times the small U, ldwrku rows at a time.
    for (Int i = 1; i <= m; i += ldwrku) {
      const Int chunk = std::min(m - i + 1, ldwrku);
      qel_lapack_zlacrm(chunk, n, A.at(i, 1), lda, r(iru), n, w(iu), ldwrku, r(irvt));
      qel_lapack_zlacpy('F', chunk, n, w(iu), ldwrku, A.at(i, 1), lda);
    }
    return;
  }
  // "S" and "A": P^H in VT, Q (m x n or m x m) in U.
  qel_lapack_zlacpy('U', n, n, A.data, lda, VT.data, VT.ld);
  ungbr('P', n, n, n, VT.data, VT.ld, itaup, nwork);
  qel_lapack_zlacpy('L', m, n, A.data, lda, U.data, U.ld);
  ungbr('Q', m, job == Job::A ? m : n, n, U.data, U.ld, itauq, nwork);
  bdsdc_vectors('U', n, iru, irvt);
  qel_lapack_zlarcm(n, n, r(irvt), n, VT.data, VT.ld, A.data, lda, r(nrwork));
  qel_lapack_zlacpy('F', n, n, A.data, lda, VT.data, VT.ld);
  qel_lapack_zlacrm(m, n, U.data, U.ld, r(iru), n, A.data, lda, r(irvt));
  qel_lapack_zlacpy('F', m, n, A.data, lda, U.data, U.ld);
}

void Zsvd::tall_applied() {
  const Int lda = A.ld;
  const Int itauq = 1, itaup = itauq + n, nwork = itaup + n;
  gebrd(m, n, A.data, lda, itauq, itaup, nwork);
  if (job == Job::N) {
    bdsdc_values('U', n, ie + n);
    return;
  }
  const Int iru = ie + n, irvt = iru + n * n;
  switch (job) {
    case Job::O: {
      const Int iu = nwork;
      const bool large = lwork >= m * n + 3 * n;
      const Int ldwrku = large ? m : (lwork - 3 * n) / n;
      const Int nwork2 = iu + ldwrku * n;
      bdsdc_vectors('U', n, iru, irvt);
      qel_lapack_zlacp2('F', n, n, r(irvt), n, VT.data, VT.ld);
      unmbr('P', 'R', 'C', n, n, n, A.data, lda, itaup, VT.data, VT.ld, nwork2);
      if (large) {
        qel_lapack_zlaset('F', m, n, kZero, kZero, w(iu), ldwrku);
        qel_lapack_zlacp2('F', n, n, r(iru), n, w(iu), ldwrku);
        unmbr('Q', 'L', 'N', m, n, n, A.data, lda, itauq, w(iu), ldwrku, nwork2);
        qel_lapack_zlacpy('F', m, n, w(iu), ldwrku, A.data, lda);
      } else {
        ungbr('Q', m, n, n, A.data, lda, itauq, nwork2);
        for (Int i = 1; i <= m; i += ldwrku) {
          const Int chunk = std::min(m - i + 1, ldwrku);
          qel_lapack_zlacrm(chunk, n, A.at(i, 1), lda, r(iru), n, w(iu), ldwrku, r(irvt));
          qel_lapack_zlacpy('F', chunk, n, w(iu), ldwrku, A.at(i, 1), lda);
        }
      }
      return;
    }
    case Job::S:
      bdsdc_vectors('U', n, iru, irvt);
      qel_lapack_zlaset('F', m, n, kZero, kZero, U.data, U.ld);
      qel_lapack_zlacp2('F', n, n, r(iru), n, U.data, U.ld);
      unmbr('Q', 'L', 'N', m, n, n, A.data, lda, itauq, U.data, U.ld, nwork);
      qel_lapack_zlacp2('F', n, n, r(irvt), n, VT.data, VT.ld);
      unmbr('P', 'R', 'C', n, n, n, A.data, lda, itaup, VT.data, VT.ld, nwork);
      return;
    default:
      bdsdc_vectors('U', n, iru, irvt);
      qel_lapack_zlaset('F', m, m, kZero, kZero, U.data, U.ld);
      if (m > n) qel_lapack_zlaset('F', m - n, m - n, kZero, kOne, U.at(n + 1, n + 1), U.ld);
      qel_lapack_zlacp2('F', n, n, r(iru), n, U.data, U.ld);
      unmbr('Q', 'L', 'N', m, m, n, A.data, lda, itauq, U.data, U.ld, nwork);
      qel_lapack_zlacp2('F', n, n, r(irvt), n, VT.data, VT.ld);
      unmbr('P', 'R', 'C', n, n, n, A.data, lda, itaup, VT.data, VT.ld, nwork);
      return;
  }
}

void Zsvd::wide_lq() {
  const Int lda = A.ld;
  if (job == Job::N) {
    const Int itau = 1, nwork0 = itau + m;
    gelqf(itau, nwork0);
    qel_lapack_zlaset('U', m - 1, m - 1, kZero, kZero, A.at(1, 2), lda);
    const Int itauq = 1, itaup = itauq + m, nwork = itaup + m;
    gebrd(m, m, A.data, lda, itauq, itaup, nwork);
    bdsdc_values('U', m, ie + m);
    return;
  }
  const Int iru = ie + m, irvt = iru + m * m;
  if (job == Job::A) {
    const Int ivt = 1, ldwkvt = m, itau = ivt + ldwkvt * m, nwork0 = itau + m;
    gelqf(itau, nwork0);
    qel_lapack_zlacpy('U', m, n, A.data, lda, VT.data, VT.ld);
    unglq(n, n, m, VT.data, VT.ld, itau, nwork0);
    qel_lapack_zlaset('U', m - 1, m - 1, kZero, kZero, A.at(1, 2), lda);
    const Int itauq = itau, itaup = itauq + m, nwork = itaup + m;
    gebrd(m, m, A.data, lda, itauq, itaup, nwork);
    bdsdc_vectors('U', m, iru, irvt);
    qel_lapack_zlacp2('F', m, m, r(iru), m, U.data, U.ld);
    unmbr('Q', 'L', 'N', m, m, m, A.data, lda, itauq, U.data, U.ld, nwork);
    qel_lapack_zlacp2('F', m, m, r(irvt), m, w(ivt), ldwkvt);
    unmbr('P', 'R', 'C', m, m, m, A.data, lda, itaup, w(ivt), ldwkvt, nwork);
    gemm(m, n, m, w(ivt), ldwkvt, VT.data, VT.ld, A.data, lda);
    qel_lapack_zlacpy('F', m, n, A.data, lda, VT.data, VT.ld);
    return;
  }
  if (job == Job::S) {
    const Int il = 1, ldwrkl = m, itau = il + ldwrkl * m, nwork0 = itau + m;
    gelqf(itau, nwork0);
    qel_lapack_zlacpy('L', m, m, A.data, lda, w(il), ldwrkl);
    qel_lapack_zlaset('U', m - 1, m - 1, kZero, kZero, w(il + ldwrkl), ldwrkl);
    unglq(m, n, m, A.data, lda, itau, nwork0);
    const Int itauq = itau, itaup = itauq + m, nwork = itaup + m;
    gebrd(m, m, w(il), ldwrkl, itauq, itaup, nwork);
    bdsdc_vectors('U', m, iru, irvt);
    qel_lapack_zlacp2('F', m, m, r(iru), m, U.data, U.ld);
    unmbr('Q', 'L', 'N', m, m, m, w(il), ldwrkl, itauq, U.data, U.ld, nwork);
    qel_lapack_zlacp2('F', m, m, r(irvt), m, VT.data, VT.ld);
    unmbr('P', 'R', 'C', m, m, m, w(il), ldwrkl, itaup, VT.data, VT.ld, nwork);
    qel_lapack_zlacpy('F', m, m, VT.data, VT.ld, w(il), ldwrkl);
    gemm(m, n, m, w(il), ldwrkl, A.data, lda, VT.data, VT.ld);
    return;
  }
  // "O": the small VT at ivt, L (and later the product blocks) at il, chunk columns at a time.
  const Int ivt = 1, ldwkvt = m, il = ivt + ldwkvt * m, ldwrkl = m;
  const Int chunk = lwork >= m * n + m * m + 3 * m ? n : (lwork - m * m - 3 * m) / m;
  const Int itau = il + ldwrkl * chunk, nwork0 = itau + m;
  gelqf(itau, nwork0);
  qel_lapack_zlacpy('L', m, m, A.data, lda, w(il), ldwrkl);
  qel_lapack_zlaset('U', m - 1, m - 1, kZero, kZero, w(il + ldwrkl), ldwrkl);
  unglq(m, n, m, A.data, lda, itau, nwork0);
  const Int itauq = itau, itaup = itauq + m, nwork = itaup + m;
  gebrd(m, m, w(il), ldwrkl, itauq, itaup, nwork);
  bdsdc_vectors('U', m, iru, irvt);
  qel_lapack_zlacp2('F', m, m, r(iru), m, U.data, U.ld);
  unmbr('Q', 'L', 'N', m, m, m, w(il), ldwrkl, itauq, U.data, U.ld, nwork);
  qel_lapack_zlacp2('F', m, m, r(irvt), m, w(ivt), ldwkvt);
  unmbr('P', 'R', 'C', m, m, m, w(il), ldwrkl, itaup, w(ivt), ldwkvt, nwork);
  for (Int i = 1; i <= n; i += chunk) {
    const Int blk = std::min(n - i + 1, chunk);
    gemm(m, blk, m, w(ivt), m, A.at(1, i), lda, w(il), ldwrkl);
    qel_lapack_zlacpy('F', m, blk, w(il), ldwrkl, A.at(1, i), lda);
  }
}

void Zsvd::wide_formed() {
  const Int lda = A.ld;
  const Int itauq = 1, itaup = itauq + m, nwork = itaup + m;
  gebrd(m, n, A.data, lda, itauq, itaup, nwork);
  if (job == Job::N) {
    bdsdc_values('L', m, ie + m);
    return;
  }
  // The right vectors' block comes first here.
  const Int irvt = ie + m, iru = irvt + m * m, nrwork = iru + m * m;
  if (job == Job::O) {
    qel_lapack_zlacpy('L', m, m, A.data, lda, U.data, U.ld);
    ungbr('Q', m, m, n, U.data, U.ld, itauq, nwork);
    ungbr('P', m, n, m, A.data, lda, itaup, nwork);
    const Int ivt = nwork, ldwkvt = m;
    const Int chunk = lwork >= m * n + 3 * m ? n : (lwork - 3 * m) / m;
    bdsdc_vectors('L', m, iru, irvt);
    qel_lapack_zlacrm(m, m, U.data, U.ld, r(iru), m, w(ivt), ldwkvt, r(nrwork));
    qel_lapack_zlacpy('F', m, m, w(ivt), ldwkvt, U.data, U.ld);
    // The small VT times P^H, chunk columns at a time.
    for (Int i = 1; i <= n; i += chunk) {
      const Int blk = std::min(n - i + 1, chunk);
      qel_lapack_zlarcm(m, blk, r(irvt), m, A.at(1, i), lda, w(ivt), ldwkvt, r(iru));
      qel_lapack_zlacpy('F', m, blk, w(ivt), ldwkvt, A.at(1, i), lda);
    }
    return;
  }
  // "S" and "A": Q in U, P^H (m x n or n x n) in VT.
  qel_lapack_zlacpy('L', m, m, A.data, lda, U.data, U.ld);
  ungbr('Q', m, m, n, U.data, U.ld, itauq, nwork);
  qel_lapack_zlacpy('U', m, n, A.data, lda, VT.data, VT.ld);
  ungbr('P', job == Job::A ? n : m, n, m, VT.data, VT.ld, itaup, nwork);
  bdsdc_vectors('L', m, iru, irvt);
  qel_lapack_zlacrm(m, m, U.data, U.ld, r(iru), m, A.data, lda, r(nrwork));
  qel_lapack_zlacpy('F', m, m, A.data, lda, U.data, U.ld);
  qel_lapack_zlarcm(m, n, r(irvt), m, VT.data, VT.ld, A.data, lda, r(iru));
  qel_lapack_zlacpy('F', m, n, A.data, lda, VT.data, VT.ld);
}

void Zsvd::wide_applied() {
  const Int lda = A.ld;
  const Int itauq = 1, itaup = itauq + m, nwork = itaup + m;
  gebrd(m, n, A.data, lda, itauq, itaup, nwork);
  if (job == Job::N) {
    bdsdc_values('L', m, ie + m);
    return;
  }
  const Int irvt = ie + m, iru = irvt + m * m;
  switch (job) {
    case Job::O: {
      const Int ldwkvt = m, ivt = nwork;
      const bool large = lwork >= m * n + 3 * m;
      Int chunk = 0, nwork2 = 0;
      if (large) {
        qel_lapack_zlaset('F', m, n, kZero, kZero, w(ivt), ldwkvt);
        nwork2 = ivt + ldwkvt * n;
      } else {
        chunk = (lwork - 3 * m) / m;
        nwork2 = ivt + ldwkvt * chunk;
      }
      bdsdc_vectors('L', m, iru, irvt);
      qel_lapack_zlacp2('F', m, m, r(iru), m, U.data, U.ld);
      unmbr('Q', 'L', 'N', m, m, n, A.data, lda, itauq, U.data, U.ld, nwork2);
      if (large) {
        qel_lapack_zlacp2('F', m, m, r(irvt), m, w(ivt), ldwkvt);
        unmbr('P', 'R', 'C', m, n, m, A.data, lda, itaup, w(ivt), ldwkvt, nwork2);
        qel_lapack_zlacpy('F', m, n, w(ivt), ldwkvt, A.data, lda);
      } else {
        ungbr('P', m, n, m, A.data, lda, itaup, nwork2);
        for (Int i = 1; i <= n; i += chunk) {
          const Int blk = std::min(n - i + 1, chunk);
          qel_lapack_zlarcm(m, blk, r(irvt), m, A.at(1, i), lda, w(ivt), ldwkvt, r(iru));
          qel_lapack_zlacpy('F', m, blk, w(ivt), ldwkvt, A.at(1, i), lda);
        }
      }
      return;
    }
    case Job::S:
      bdsdc_vectors('L', m, iru, irvt);
      qel_lapack_zlacp2('F', m, m, r(iru), m, U.data, U.ld);
      unmbr('Q', 'L', 'N', m, m, n, A.data, lda, itauq, U.data, U.ld, nwork);
      qel_lapack_zlaset('F', m, n, kZero, kZero, VT.data, VT.ld);
      qel_lapack_zlacp2('F', m, m, r(irvt), m, VT.data, VT.ld);
      unmbr('P', 'R', 'C', m, n, m, A.data, lda, itaup, VT.data, VT.ld, nwork);
      return;
    default:
      bdsdc_vectors('L', m, iru, irvt);
      qel_lapack_zlacp2('F', m, m, r(iru), m, U.data, U.ld);
      unmbr('Q', 'L', 'N', m, m, n, A.data, lda, itauq, U.data, U.ld, nwork);
      qel_lapack_zlaset('F', n, n, kZero, kZero, VT.data, VT.ld);
      if (n > m) qel_lapack_zlaset('F', n - m, n - m, kZero, kOne, VT.at(m + 1, m + 1), VT.ld);
      qel_lapack_zlacp2('F', m, m, r(irvt), m, VT.data, VT.ld);
      unmbr('P', 'R', 'C', n, n, m, A.data, lda, itaup, VT.data, VT.ld, nwork);
      return;
  }
}

}  // namespace

SvdWork qel_lapack_zgesdd_sizes(char jobz, Int m, Int n) {
  if (m <= 0 || n <= 0) return {1, 1};
  return sizes(svd::parse_job(jobz).job, m, n);
}

void qel_lapack_zgesdd(char jobz, Int m, Int n, zcomplex* a, Int lda, double* s, zcomplex* u, Int ldu,
                       zcomplex* vt, Int ldvt, zcomplex* work, Int lwork, double* rwork, Int* iwork,
                       Int& info) {
  SvdWork ws{1, 1};
  if (!svd::enter("ZGESDD", jobz, m, n, lda, ldu, ldvt, lwork, work, sizes, ws, info)) return;
  // An infinity or NaN would hang the iterations or overrun their arrays.
  if (!all_finite(m, n, a, lda)) {
    info = -4;
    qel_serv_xerbla("ZGESDD", 4);
    return;
  }
  const svd::Scaling sc = svd::scale_into_range(m, n, a, lda);
  Zsvd z{svd::parse_job(jobz).job, m, n, {a, lda}, {u, ldu}, {vt, ldvt}, s, work, lwork, rwork, iwork, info};
  const int path = regime(m, n);
  if (m >= n) {
    if (path == 0) {
      z.tall_qr();
    } else if (path == 1) {
      z.tall_formed();
    } else {
      z.tall_applied();
    }
  } else if (path == 0) {
    z.wide_lq();
  } else if (path == 1) {
    z.wide_formed();
  } else {
    z.wide_applied();
  }
  svd::scale_back(sc, std::min(m, n), s);
  work[0] = zcomplex{static_cast<double>(ws.maxwrk), 0.0};
}

}  // namespace qel
