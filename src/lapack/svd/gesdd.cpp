// The real SVD driver: the workspace tables and the ten paths, in the frame it shares with the
// complex driver.
#include "lapack/svd/gesdd.h"

#include <algorithm>
#include <cmath>

#include "blas/drivers/dgemm_omp.h"
#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/scale.h"
#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/lq.h"
#include "lapack/orthogonal/qr.h"
#include "lapack/svd/bdsdc.h"
#include "lapack/svd/bidiag_factors.h"
#include "lapack/svd/gebrd.h"
#include "lapack/svd/gesdd_frame.h"
#include "service/error.h"

namespace qel {

namespace {

using svd::Job;
using svd::Poly;
using svd::SizeRow;

using namespace svd::table;

// The bidiagonal solver's workspace, without and with vectors, for a tall and a wide matrix.
constexpr Poly kTallValues = N(7), kTallVectors = Poly{.nn = 3} + N(4);
constexpr Poly kWideValues = M(7), kWideVectors = Poly{.mm = 3} + M(4);

// The regimes: 0 QR (LQ) first, 1 direct; by job N, O, S, A. Paths 4 and 4t keep room for the
// full orthogonal factor behind the triangle and the reflector factors.
constexpr SizeRow kTall[2][4] = {
    {
        {{{N(), N(), "DGEQRF", " ", 'M', 'N'}, {N(3), N(2), "DGEBRD", " ", 'N', 'N'}},
         kTallValues + N(),
         None,
         {kTallValues + N()}},
        {{{N(), N(), "DGEQRF", " ", 'M', 'N'},
          {N(), N(), "DORGQR", " ", 'M', 'N', 'N'},
          {N(3), N(2), "DGEBRD", " ", 'N', 'N'},
          {N(3), N(), "DORMBR", "QLN", 'N', 'N', 'N'},
          {N(3), N(), "DORMBR", "PRT", 'N', 'N', 'N'}},
         kTallVectors + N(3),
         NN + NN,
         {kTallVectors + NN + NN + N(3)}},
        {{{N(), N(), "DGEQRF", " ", 'M', 'N'},
          {N(), N(), "DORGQR", " ", 'M', 'N', 'N'},
          {N(3), N(2), "DGEBRD", " ", 'N', 'N'},
          {N(3), N(), "DORMBR", "QLN", 'N', 'N', 'N'},
          {N(3), N(), "DORMBR", "PRT", 'N', 'N', 'N'}},
         kTallVectors + N(3),
         NN,
         {kTallVectors + NN + N(3)}},
        {{{N(), N(), "DGEQRF", " ", 'M', 'N'},
          {N(), M(), "DORGQR", " ", 'M', 'M', 'N'},
          {N(3), N(2), "DGEBRD", " ", 'N', 'N'},
          {N(3), N(), "DORMBR", "QLN", 'N', 'N', 'N'},
          {N(3), N(), "DORMBR", "PRT", 'N', 'N', 'N'}},
         kTallVectors + N(3),
         NN,
         {kTallVectors + NN + N(3), NN + N() + M()}},
    },
    {
        {{{N(3), M() + N(), "DGEBRD", " ", 'M', 'N'}},
         kTallValues + N(3),
         None,
         {N(3) + M(), N(3) + kTallValues}},
        {{{N(3), M() + N(), "DGEBRD", " ", 'M', 'N'},
          {N(3), N(), "DORMBR", "QLN", 'M', 'N', 'N'},
          {N(3), N(), "DORMBR", "PRT", 'N', 'N', 'N'}},
         kTallVectors + N(3),
         MN,
         {N(3) + M(), N(3) + NN + kTallVectors}},
        {{{N(3), M() + N(), "DGEBRD", " ", 'M', 'N'},
          {N(3), N(), "DORMBR", "QLN", 'M', 'N', 'N'},
          {N(3), N(), "DORMBR", "PRT", 'N', 'N', 'N'}},
         kTallVectors + N(3),
         None,
         {N(3) + M(), N(3) + kTallVectors}},
        {{{N(3), M() + N(), "DGEBRD", " ", 'M', 'N'},
          {N(3), N(), "DORMBR", "QLN", 'M', 'M', 'N'},
          {N(3), N(), "DORMBR", "PRT", 'N', 'N', 'N'}},
         kTallVectors + N(3),
         None,
         {N(3) + M(), N(3) + kTallVectors}},
    },
};

constexpr SizeRow kWide[2][4] = {
    {
        {{{M(), M(), "DGELQF", " ", 'M', 'N'}, {M(3), M(2), "DGEBRD", " ", 'M', 'M'}},
         kWideValues + M(),
         None,
         {kWideValues + M()}},
        {{{M(), M(), "DGELQF", " ", 'M', 'N'},
          {M(), M(), "DORGLQ", " ", 'M', 'N', 'M'},
          {M(3), M(2), "DGEBRD", " ", 'M', 'M'},
          {M(3), M(), "DORMBR", "QLN", 'M', 'M', 'M'},
          {M(3), M(), "DORMBR", "PRT", 'M', 'M', 'M'}},
         kWideVectors + M(3),
         MM + MM,
         {kWideVectors + MM + MM + M(3)}},
        {{{M(), M(), "DGELQF", " ", 'M', 'N'},
          {M(), M(), "DORGLQ", " ", 'M', 'N', 'M'},
          {M(3), M(2), "DGEBRD", " ", 'M', 'M'},
          {M(3), M(), "DORMBR", "QLN", 'M', 'M', 'M'},
          {M(3), M(), "DORMBR", "PRT", 'M', 'M', 'M'}},
         kWideVectors + M(3),
         MM,
         {kWideVectors + MM + M(3)}},
        {{{M(), M(), "DGELQF", " ", 'M', 'N'},
          {M(), N(), "DORGLQ", " ", 'N', 'N', 'M'},
          {M(3), M(2), "DGEBRD", " ", 'M', 'M'},
          {M(3), M(), "DORMBR", "QLN", 'M', 'M', 'M'},
          {M(3), M(), "DORMBR", "PRT", 'M', 'M', 'M'}},
         kWideVectors + M(3),
         MM,
         {kWideVectors + MM + M(3), MM + M() + N()}},
    },
    {
        {{{M(3), M() + N(), "DGEBRD", " ", 'M', 'N'}},
         kWideValues + M(3),
         None,
         {M(3) + N(), M(3) + kWideValues}},
        {{{M(3), M() + N(), "DGEBRD", " ", 'M', 'N'},
          {M(3), M(), "DORMBR", "QLN", 'M', 'M', 'N'},
          {M(3), M(), "DORMBR", "PRT", 'M', 'N', 'M'}},
         kWideVectors + M(3),
         MN,
         {M(3) + N(), M(3) + MM + kWideVectors}},
        {{{M(3), M() + N(), "DGEBRD", " ", 'M', 'N'},
          {M(3), M(), "DORMBR", "QLN", 'M', 'M', 'N'},
          {M(3), M(), "DORMBR", "PRT", 'M', 'N', 'M'}},
         kWideVectors + M(3),
         None,
         {M(3) + N(), M(3) + kWideVectors}},
        {{{M(3), M() + N(), "DGEBRD", " ", 'M', 'N'},
          {M(3), M(), "DORMBR", "QLN", 'M', 'M', 'N'},
          {M(3), M(), "DORMBR", "PRT", 'N', 'N', 'M'}},
         kWideVectors + M(3),
         None,
         {M(3) + N(), M(3) + kWideVectors}},
    },
};

/// 0 when the matrix is first cut to its triangle, 1 when it is reduced directly.
int regime(Int m, Int n) {
  const Int mnthr = static_cast<Int>(std::min(m, n) * 11.0 / 6.0);
  return std::max(m, n) >= mnthr ? 0 : 1;
}

/// The workspace table: minimum and optimal sizes for each path.
SvdWork sizes(Job job, Int m, Int n) {
  return svd::evaluate((m >= n ? kTall : kWide)[regime(m, n)][static_cast<int>(job)], m, n);
}

/// Z := X*Y.
void gemm(Int m, Int n, Int k, const double* x, Int ldx, const double* y, Int ldy, double* z, Int ldz) {
  qel_blas_dgemm(Op::NoTrans, Op::NoTrans, m, n, k, 1.0, x, ldx, y, ldy, 0.0, z, ldz);
}

/// One call: the caller's arrays, the workspace and its positions (1-based).
struct Svd {
  Job job;
  Int m, n;
  MatrixView<double> A, U, VT;
  double* s;
  double* work;
  Int lwork;
  Int* iwork;
  Int& info;
  Int bdspac;

  double* w(Int pos) const { return work + (pos - 1); }
  Int left(Int pos) const { return lwork - pos + 1; }
  void ormbr(char vect, char side, char trans, Int mm, Int nn, Int k, double* a, Int lda, Int tau, double* c,
             Int ldc, Int nwork) const {
    Int ierr = 0;
    qel_lapack_dormbr(vect, side, trans, mm, nn, k, a, lda, w(tau), c, ldc, w(nwork), left(nwork), ierr);
  }
  void gebrd(Int mm, Int nn, double* a, Int lda, Int ie, Int itauq, Int itaup, Int nwork) const {
    Int ierr = 0;
    qel_lapack_dgebrd(mm, nn, a, lda, s, w(ie), w(itauq), w(itaup), w(nwork), left(nwork), ierr);
  }
  void bdsdc(char uplo, bool vectors, Int k, Int ie, double* uu, Int lduu, double* vv, Int ldvv,
             Int nwork) const {
    double dum[1] = {0.0};
    Int idum[1] = {0};
    if (vectors) {
      qel_lapack_dbdsdc(uplo, 'I', k, s, w(ie), uu, lduu, vv, ldvv, dum, idum, w(nwork), iwork, info);
    } else {
      qel_lapack_dbdsdc(uplo, 'N', k, s, w(ie), dum, 1, dum, 1, dum, idum, w(nwork), iwork, info);
    }
  }

  void tall_qr();
  void tall_direct();
  void wide_lq();
  void wide_direct();
};

void Svd::tall_qr() {
  Int ierr = 0;
  const Int lda = A.ld;
  if (job == Job::N) {
    const Int itau = 1, nwork0 = itau + n;
    qel_lapack_dgeqrf(m, n, A.data, lda, w(itau), w(nwork0), left(nwork0), ierr);
    qel_lapack_dlaset('L', n - 1, n - 1, 0.0, 0.0, A.at(2, 1), lda);
    const Int ie = 1, itauq = ie + n, itaup = itauq + n, nwork = itaup + n;
    gebrd(n, n, A.data, lda, ie, itauq, itaup, nwork);
    bdsdc('U', false, n, ie, nullptr, 1, nullptr, 1, ie + n);
    return;
  }
  if (job == Job::A) {
    const Int iu = 1, ldwrku = n, itau = iu + ldwrku * n, nwork0 = itau + n;
    qel_lapack_dgeqrf(m, n, A.data, lda, w(itau), w(nwork0), left(nwork0), ierr);
    qel_lapack_dlacpy('L', m, n, A.data, lda, U.data, U.ld);
    qel_lapack_dorgqr(m, m, n, U.data, U.ld, w(itau), w(nwork0), left(nwork0), ierr);
    qel_lapack_dlaset('L', n - 1, n - 1, 0.0, 0.0, A.at(2, 1), lda);
    const Int ie = itau, itauq = ie + n, itaup = itauq + n, nwork = itaup + n;
    gebrd(n, n, A.data, lda, ie, itauq, itaup, nwork);
    bdsdc('U', true, n, ie, w(iu), n, VT.data, VT.ld, nwork);
    ormbr('Q', 'L', 'N', n, n, n, A.data, lda, itauq, w(iu), ldwrku, nwork);
    ormbr('P', 'R', 'T', n, n, n, A.data, lda, itaup, VT.data, VT.ld, nwork);
    gemm(m, n, n, U.data, U.ld, w(iu), ldwrku, A.data, lda);
    qel_lapack_dlacpy('F', m, n, A.data, lda, U.data, U.ld);
    return;
  }
  // "O" and "S": R is kept in work at ir; Q overwrites A.
  const Int ir = 1;
  Int ldwrkr = n;
  if (job == Job::O)
    ldwrkr = lwork >= lda * n + n * n + 3 * n + bdspac ? lda : (lwork - n * n - 3 * n - bdspac) / n;
  const Int itau = ir + ldwrkr * n, nwork0 = itau + n;
  qel_lapack_dgeqrf(m, n, A.data, lda, w(itau), w(nwork0), left(nwork0), ierr);
  qel_lapack_dlacpy('U', n, n, A.data, lda, w(ir), ldwrkr);
  qel_lapack_dlaset('L', n - 1, n - 1, 0.0, 0.0, w(ir + 1), ldwrkr);
  qel_lapack_dorgqr(m, n, n, A.data, lda, w(itau), w(nwork0), left(nwork0), ierr);
  const Int ie = itau, itauq = ie + n, itaup = itauq + n, nwork = itaup + n;
  gebrd(n, n, w(ir), ldwrkr, ie, itauq, itaup, nwork);
  if (job == Job::S) {
    bdsdc('U', true, n, ie, U.data, U.ld, VT.data, VT.ld, nwork);
    ormbr('Q', 'L', 'N', n, n, n, w(ir), ldwrkr, itauq, U.data, U.ld, nwork);
    ormbr('P', 'R', 'T', n, n, n, w(ir), ldwrkr, itaup, VT.data, VT.ld, nwork);
    qel_lapack_dlacpy('F', n, n, U.data, U.ld, w(ir), ldwrkr);
    gemm(m, n, n, A.data, lda, w(ir), ldwrkr, U.data, U.ld);
    return;
  }
  const Int iu = nwork, nwork2 = iu + n * n;
  bdsdc('U', true, n, ie, w(iu), n, VT.data, VT.ld, nwork2);
  ormbr('Q', 'L', 'N', n, n, n, w(ir), ldwrkr, itauq, w(iu), n, nwork2);
  ormbr('P', 'R', 'T', n, n, n, w(ir), ldwrkr, itaup, VT.data, VT.ld, nwork2);
  // Q times the small U, ldwrkr rows at a time.
  for (Int i = 1; i <= m; i += ldwrkr) {
    const Int chunk = std::min(m - i + 1, ldwrkr);
    gemm(chunk, n, n, A.at(i, 1), lda, w(iu), n, w(ir), ldwrkr);
    qel_lapack_dlacpy('F', chunk, n, w(ir), ldwrkr, A.at(i, 1), lda);
  }
}

void Svd::tall_direct() {
  const Int lda = A.ld;
  const Int ie = 1, itauq = ie + n, itaup = itauq + n, nwork = itaup + n;
  gebrd(m, n, A.data, lda, ie, itauq, itaup, nwork);
  switch (job) {
    case Job::N:
      bdsdc('U', false, n, ie, nullptr, 1, nullptr, 1, nwork);
      return;
    case Job::O: {
      const Int iu = nwork;
      Int ldwrku = n, ir = 0, ldwrkr = 0;
      const bool large = lwork >= m * n + 3 * n + bdspac;
      if (large) {
        ldwrku = m;
        qel_lapack_dlaset('F', m, n, 0.0, 0.0, w(iu), ldwrku);
      } else {
        ir = iu + ldwrku * n;
        ldwrkr = (lwork - n * n - 3 * n) / n;
      }
      const Int nwork2 = iu + ldwrku * n;
      bdsdc('U', true, n, ie, w(iu), ldwrku, VT.data, VT.ld, nwork2);
      ormbr('P', 'R', 'T', n, n, n, A.data, lda, itaup, VT.data, VT.ld, nwork2);
      if (large) {
        ormbr('Q', 'L', 'N', m, n, n, A.data, lda, itauq, w(iu), ldwrku, nwork2);
        qel_lapack_dlacpy('F', m, n, w(iu), ldwrku, A.data, lda);
      } else {
        Int ierr = 0;
        qel_lapack_dorgbr('Q', m, n, n, A.data, lda, w(itauq), w(nwork2), left(nwork2), ierr);
        for (Int i = 1; i <= m; i += ldwrkr) {
          const Int chunk = std::min(m - i + 1, ldwrkr);
          gemm(chunk, n, n, A.at(i, 1), lda, w(iu), ldwrku, w(ir), ldwrkr);
          qel_lapack_dlacpy('F', chunk, n, w(ir), ldwrkr, A.at(i, 1), lda);
        }
      }
      return;
    }
    case Job::S:
      qel_lapack_dlaset('F', m, n, 0.0, 0.0, U.data, U.ld);
      bdsdc('U', true, n, ie, U.data, U.ld, VT.data, VT.ld, nwork);
      ormbr('Q', 'L', 'N', m, n, n, A.data, lda, itauq, U.data, U.ld, nwork);
      ormbr('P', 'R', 'T', n, n, n, A.data, lda, itaup, VT.data, VT.ld, nwork);
      return;
    case Job::A:
      qel_lapack_dlaset('F', m, m, 0.0, 0.0, U.data, U.ld);
      bdsdc('U', true, n, ie, U.data, U.ld, VT.data, VT.ld, nwork);
      if (m > n) qel_lapack_dlaset('F', m - n, m - n, 0.0, 1.0, U.at(n + 1, n + 1), U.ld);
      ormbr('Q', 'L', 'N', m, m, n, A.data, lda, itauq, U.data, U.ld, nwork);
      ormbr('P', 'R', 'T', n, n, m, A.data, lda, itaup, VT.data, VT.ld, nwork);
      return;
  }
}

void Svd::wide_lq() {
  Int ierr = 0;
  const Int lda = A.ld;
  if (job == Job::N) {
    const Int itau = 1, nwork0 = itau + m;
    qel_lapack_dgelqf(m, n, A.data, lda, w(itau), w(nwork0), left(nwork0), ierr);
    qel_lapack_dlaset('U', m - 1, m - 1, 0.0, 0.0, A.at(1, 2), lda);
    const Int ie = 1, itauq = ie + m, itaup = itauq + m, nwork = itaup + m;
    gebrd(m, m, A.data, lda, ie, itauq, itaup, nwork);
    bdsdc('U', false, m, ie, nullptr, 1, nullptr, 1, ie + m);
    return;
  }
  if (job == Job::A) {
    const Int ivt = 1, ldwkvt = m, itau = ivt + ldwkvt * m, nwork0 = itau + m;
    qel_lapack_dgelqf(m, n, A.data, lda, w(itau), w(nwork0), left(nwork0), ierr);
    qel_lapack_dlacpy('U', m, n, A.data, lda, VT.data, VT.ld);
    qel_lapack_dorglq(n, n, m, VT.data, VT.ld, w(itau), w(nwork0), left(nwork0), ierr);
    qel_lapack_dlaset('U', m - 1, m - 1, 0.0, 0.0, A.at(1, 2), lda);
    const Int ie = itau, itauq = ie + m, itaup = itauq + m, nwork = itaup + m;
    gebrd(m, m, A.data, lda, ie, itauq, itaup, nwork);
    bdsdc('U', true, m, ie, U.data, U.ld, w(ivt), ldwkvt, nwork);
    ormbr('Q', 'L', 'N', m, m, m, A.data, lda, itauq, U.data, U.ld, nwork);
    ormbr('P', 'R', 'T', m, m, m, A.data, lda, itaup, w(ivt), ldwkvt, nwork);
    gemm(m, n, m, w(ivt), ldwkvt, VT.data, VT.ld, A.data, lda);
    qel_lapack_dlacpy('F', m, n, A.data, lda, VT.data, VT.ld);
    return;
  }
  if (job == Job::S) {
    const Int il = 1, ldwrkl = m, itau = il + ldwrkl * m, nwork0 = itau + m;
    qel_lapack_dgelqf(m, n, A.data, lda, w(itau), w(nwork0), left(nwork0), ierr);
    qel_lapack_dlacpy('L', m, m, A.data, lda, w(il), ldwrkl);
    qel_lapack_dlaset('U', m - 1, m - 1, 0.0, 0.0, w(il + ldwrkl), ldwrkl);
    qel_lapack_dorglq(m, n, m, A.data, lda, w(itau), w(nwork0), left(nwork0), ierr);
    const Int ie = itau, itauq = ie + m, itaup = itauq + m, nwork = itaup + m;
    gebrd(m, m, w(il), ldwrkl, ie, itauq, itaup, nwork);
    bdsdc('U', true, m, ie, U.data, U.ld, VT.data, VT.ld, nwork);
    ormbr('Q', 'L', 'N', m, m, m, w(il), ldwrkl, itauq, U.data, U.ld, nwork);
    ormbr('P', 'R', 'T', m, m, m, w(il), ldwrkl, itaup, VT.data, VT.ld, nwork);
    qel_lapack_dlacpy('F', m, m, VT.data, VT.ld, w(il), ldwrkl);
    gemm(m, n, m, w(il), ldwrkl, A.data, lda, VT.data, VT.ld);
    return;
  }
  // "O": the small VT at ivt, L at il; the product in column blocks.
  const Int ivt = 1, il = ivt + m * m, ldwrkl = m;
  const Int chunk = lwork >= m * n + m * m + 3 * m + bdspac ? n : (lwork - m * m) / m;
  const Int itau = il + ldwrkl * m, nwork0 = itau + m;
  qel_lapack_dgelqf(m, n, A.data, lda, w(itau), w(nwork0), left(nwork0), ierr);
  qel_lapack_dlacpy('L', m, m, A.data, lda, w(il), ldwrkl);
  qel_lapack_dlaset('U', m - 1, m - 1, 0.0, 0.0, w(il + ldwrkl), ldwrkl);
  qel_lapack_dorglq(m, n, m, A.data, lda, w(itau), w(nwork0), left(nwork0), ierr);
  const Int ie = itau, itauq = ie + m, itaup = itauq + m, nwork = itaup + m;
  gebrd(m, m, w(il), ldwrkl, ie, itauq, itaup, nwork);
  bdsdc('U', true, m, ie, U.data, U.ld, w(ivt), m, nwork);
  ormbr('Q', 'L', 'N', m, m, m, w(il), ldwrkl, itauq, U.data, U.ld, nwork);
  ormbr('P', 'R', 'T', m, m, m, w(il), ldwrkl, itaup, w(ivt), m, nwork);
  for (Int i = 1; i <= n; i += chunk) {
    const Int blk = std::min(n - i + 1, chunk);
    gemm(m, blk, m, w(ivt), m, A.at(1, i), lda, w(il), ldwrkl);
    qel_lapack_dlacpy('F', m, blk, w(il), ldwrkl, A.at(1, i), lda);
  }
}

void Svd::wide_direct() {
  const Int lda = A.ld;
  const Int ie = 1, itauq = ie + m, itaup = itauq + m, nwork = itaup + m;
  gebrd(m, n, A.data, lda, ie, itauq, itaup, nwork);
  switch (job) {
    case Job::N:
      bdsdc('L', false, m, ie, nullptr, 1, nullptr, 1, nwork);
      return;
    case Job::O: {
      const Int ldwkvt = m, ivt = nwork;
      const bool large = lwork >= m * n + 3 * m + bdspac;
      Int nwork2, il = 0, chunk = 0;
      if (large) {
        qel_lapack_dlaset('F', m, n, 0.0, 0.0, w(ivt), ldwkvt);
        nwork2 = ivt + ldwkvt * n;
      } else {
        nwork2 = ivt + ldwkvt * m;
        il = nwork2;
        chunk = (lwork - m * m - 3 * m) / m;
      }
      bdsdc('L', true, m, ie, U.data, U.ld, w(ivt), ldwkvt, nwork2);
      ormbr('Q', 'L', 'N', m, m, n, A.data, lda, itauq, U.data, U.ld, nwork2);
      if (large) {
        ormbr('P', 'R', 'T', m, n, m, A.data, lda, itaup, w(ivt), ldwkvt, nwork2);
        qel_lapack_dlacpy('F', m, n, w(ivt), ldwkvt, A.data, lda);
      } else {
        Int ierr = 0;
        qel_lapack_dorgbr('P', m, n, m, A.data, lda, w(itaup), w(nwork2), left(nwork2), ierr);
        for (Int i = 1; i <= n; i += chunk) {
          const Int blk = std::min(n - i + 1, chunk);
          gemm(m, blk, m, w(ivt), ldwkvt, A.at(1, i), lda, w(il), m);
          qel_lapack_dlacpy('F', m, blk, w(il), m, A.at(1, i), lda);
        }
      }
      return;
    }
    case Job::S:
      qel_lapack_dlaset('F', m, n, 0.0, 0.0, VT.data, VT.ld);
      bdsdc('L', true, m, ie, U.data, U.ld, VT.data, VT.ld, nwork);
      ormbr('Q', 'L', 'N', m, m, n, A.data, lda, itauq, U.data, U.ld, nwork);
      ormbr('P', 'R', 'T', m, n, m, A.data, lda, itaup, VT.data, VT.ld, nwork);
      return;
    case Job::A:
      qel_lapack_dlaset('F', n, n, 0.0, 0.0, VT.data, VT.ld);
      bdsdc('L', true, m, ie, U.data, U.ld, VT.data, VT.ld, nwork);
      if (n > m) qel_lapack_dlaset('F', n - m, n - m, 0.0, 1.0, VT.at(m + 1, m + 1), VT.ld);
      ormbr('Q', 'L', 'N', m, m, n, A.data, lda, itauq, U.data, U.ld, nwork);
      ormbr('P', 'R', 'T', n, n, m, A.data, lda, itaup, VT.data, VT.ld, nwork);
      return;
  }
}

}  // namespace

SvdWork qel_lapack_dgesdd_sizes(char jobz, Int m, Int n) {
  if (m <= 0 || n <= 0) return {1, 1};
  return sizes(svd::parse_job(jobz).job, m, n);
}

void qel_lapack_dgesdd(char jobz, Int m, Int n, double* a, Int lda, double* s, double* u, Int ldu, double* vt,
                       Int ldvt, double* work, Int lwork, Int* iwork, Int& info) {
  SvdWork ws{1, 1};
  if (!svd::enter("DGESDD", jobz, m, n, lda, ldu, ldvt, lwork, work, sizes, ws, info)) return;
  // An infinity or NaN would hang the iterations or overrun their arrays.
  if (!all_finite(m, n, a, lda)) {
    info = -4;
    qel_serv_xerbla("DGESDD", 4);
    return;
  }
  const svd::Scaling sc = svd::scale_into_range(m, n, a, lda);
  const Job job = svd::parse_job(jobz).job;
  const Int minmn = std::min(m, n);
  const Int bdspac = job == Job::N ? 7 * minmn : 3 * minmn * minmn + 4 * minmn;
  Svd drv{job, m, n, {a, lda}, {u, ldu}, {vt, ldvt}, s, work, lwork, iwork, info, bdspac};
  if (m >= n) {
    if (regime(m, n) == 0) {
      drv.tall_qr();
    } else {
      drv.tall_direct();
    }
  } else if (regime(m, n) == 0) {
    drv.wide_lq();
  } else {
    drv.wide_direct();
  }
  svd::scale_back(sc, minmn, s);
  work[0] = static_cast<double>(ws.maxwrk);
}

}  // namespace qel
