// The real SVD driver: the workspace tables, the paths of the matrices near square, reduced to
// bidiagonal form directly, and the entry. The paths of the matrices far from square are the
// ones it shares with the complex driver.
#include "lapack/svd/gesdd.h"

#include <algorithm>

#include "lapack/base/copy.h"
#include "lapack/base/norms.h"
#include "lapack/svd/gesdd_call.h"
#include "lapack/svd/gesdd_frame.h"
#include "service/error.h"

namespace qel {

namespace {

using svd::Bidiag;
using svd::Job;
using svd::Poly;
using svd::SizeRow;

using namespace svd::table;

// The bidiagonal solver's workspace, without and with vectors, for a tall and a wide matrix.
constexpr Poly kTallValues = N(7), kTallVectors = Poly{.nn = 3} + N(4);
// These sizes and the entry's bdspac must agree, since the paths divide work by bdspac after lwork
// was checked against the tables: 7k for values alone and 3k^2 + 4k with vectors, k the smaller
// dimension. For k = 6 that is 42 and 132.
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

// The tall table with the roles of M and N exchanged. The first index is the answer of regime and
// the second the value of Job, so the rows must stay in the order N, O, S, A.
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
  // The product is cut to an integer: min = 6 gives 11, so 11 x 6 goes through QR first and 10 x 6
  // is reduced directly. The table lookup and the branch in qel_lapack_dgesdd both ask here, so
  // the size that was checked belongs to the path that runs.
  const Int mnthr = static_cast<Int>(std::min(m, n) * 11.0 / 6.0);
  return std::max(m, n) >= mnthr ? 0 : 1;
}

/// The workspace table: minimum and optimal sizes for each path.
SvdWork sizes(Job job, Int m, Int n) {
  return svd::evaluate((m >= n ? kTall : kWide)[regime(m, n)][static_cast<int>(job)], m, n);
}

/// One call: the shared steps, and the paths of the matrices near square.
struct Svd : svd::Call<double> {
  void tall_direct() const;
  void wide_direct() const;
};

// Reduces A to Q*B*P^T with B upper bidiagonal, finds B = U1*S*V1^T, and gets U = Q*U1 and VT =
// V1^T*P^T. The reflectors of Q and P stay in A, so A may be overwritten only after both have been
// used.
void Svd::tall_direct() const {
  const Int lda = A.ld;
  const Bidiag bd = bidiag(1, n);
  gebrd(m, n, A.data, lda, bd);
  switch (job) {
    case Job::N:
      values(Uplo::Upper, n, bd.ie, bd.nwork);
      return;
    case Job::O: {
      const Int iu = bd.nwork;
      Int ldwrku = n, ir = 0, ldwrkr = 0;
      // The large form needs the 3n entries in front, an m x n block and the solver's work
      // together. For 10 x 6 that is 18 + 60 + 132 = 210, while the checked minimum is 18 + 36 +
      // 132 = 186.
      const bool large = lwork >= m * n + 3 * n + bdspac;
      if (large) {
        ldwrku = m;
        // The solver fills only the top n x n part; the rows below must be zero before Q, of order
        // m, is applied to the block.
        laset(Region::Full, m, n, w(iu), ldwrku);
      } else {
        ir = iu + ldwrku * n;
        // The room behind the 3n entries and the n x n block, counted in rows of length n. The
        // minimum workspace leaves 3n + 4 of them, so the loop step cannot be zero; 186 with n = 6
        // gives (186 - 36 - 18) / 6 = 22.
        ldwrkr = (lwork - n * n - 3 * n) / n;
      }
      // In the short form this equals ir: the solver and the reflector routines use that room as
      // scratch first, and the product blocks take it over when they are done.
      const Int nwork2 = iu + ldwrku * n;
      vectors(Uplo::Upper, n, bd, w(iu), ldwrku, VT.data, VT.ld, nwork2);
      // P has to be applied first, because both branches below overwrite its reflectors in A.
      ormbr(BidiagFactor::P, Side::Right, Op::Trans, n, n, n, A.data, lda, bd.itaup, VT.data, VT.ld, nwork2);
      if (large) {
        ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, n, n, A.data, lda, bd.itauq, w(iu), ldwrku,
              nwork2);
        qel_lapack_dlacpy(Region::Full, m, n, w(iu), ldwrku, A.data, lda);
      } else {
        orgbr(BidiagFactor::Q, m, n, n, A.data, lda, bd.itauq, nwork2);
        // A*U1 can replace A block by block, because a row of the product needs only the same row
        // of A.
        for (Int i = 1; i <= m; i += ldwrkr) {
          const Int chunk = std::min(m - i + 1, ldwrkr);
          gemm(chunk, n, n, A.at(i, 1), lda, w(iu), ldwrku, w(ir), ldwrkr);
          qel_lapack_dlacpy(Region::Full, chunk, n, w(ir), ldwrkr, A.at(i, 1), lda);
        }
      }
      return;
    }
    case Job::S:
      laset(Region::Full, m, n, U.data, U.ld);
      vectors(Uplo::Upper, n, bd, U.data, U.ld, VT.data, VT.ld, bd.nwork);
      ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, n, n, A.data, lda, bd.itauq, U.data, U.ld, bd.nwork);
      ormbr(BidiagFactor::P, Side::Right, Op::Trans, n, n, n, A.data, lda, bd.itaup, VT.data, VT.ld,
            bd.nwork);
      return;
    case Job::A:
      laset(Region::Full, m, m, U.data, U.ld);
      vectors(Uplo::Upper, n, bd, U.data, U.ld, VT.data, VT.ld, bd.nwork);
      // With the identity in the trailing block, U is orthogonal of order m before the product, so
      // Q turns its last m - n columns into the rest of a full basis.
      if (m > n) laset(Region::Full, m - n, m - n, U.at(n + 1, n + 1), U.ld, 1.0);
      ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, m, n, A.data, lda, bd.itauq, U.data, U.ld, bd.nwork);
      ormbr(BidiagFactor::P, Side::Right, Op::Trans, n, n, m, A.data, lda, bd.itaup, VT.data, VT.ld,
            bd.nwork);
      return;
  }
}

// The mirror of tall_direct for m < n. The reduction now gives a lower bidiagonal matrix of order
// m, hence Uplo::Lower, and with job O the rows of VT, not the columns of U, end up in A.
void Svd::wide_direct() const {
  const Int lda = A.ld;
  const Bidiag bd = bidiag(1, m);
  gebrd(m, n, A.data, lda, bd);
  switch (job) {
    case Job::N:
      values(Uplo::Lower, m, bd.ie, bd.nwork);
      return;
    case Job::O: {
      const Int ldwkvt = m, ivt = bd.nwork;
      const bool large = lwork >= m * n + 3 * m + bdspac;
      Int nwork2, il = 0, chunk = 0;
      if (large) {
        laset(Region::Full, m, n, w(ivt), ldwkvt);
        nwork2 = ivt + ldwkvt * n;
      } else {
        // Only the m x m right vectors are kept here. The product blocks at il share their place
        // with the solver's scratch, which is no longer needed by then, and chunk counts columns
        // of length m.
        nwork2 = ivt + ldwkvt * m;
        il = nwork2;
        chunk = (lwork - m * m - 3 * m) / m;
      }
      vectors(Uplo::Lower, m, bd, U.data, U.ld, w(ivt), ldwkvt, nwork2);
      // Must come before A is overwritten, by the rows of P^T formed in it or by the finished
      // vectors.
      ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, m, n, A.data, lda, bd.itauq, U.data, U.ld, nwork2);
      if (large) {
        ormbr(BidiagFactor::P, Side::Right, Op::Trans, m, n, m, A.data, lda, bd.itaup, w(ivt), ldwkvt,
              nwork2);
        qel_lapack_dlacpy(Region::Full, m, n, w(ivt), ldwkvt, A.data, lda);
      } else {
        orgbr(BidiagFactor::P, m, n, m, A.data, lda, bd.itaup, nwork2);
        for (Int i = 1; i <= n; i += chunk) {
          const Int blk = std::min(n - i + 1, chunk);
          gemm(m, blk, m, w(ivt), ldwkvt, A.at(1, i), lda, w(il), m);
          qel_lapack_dlacpy(Region::Full, m, blk, w(il), m, A.at(1, i), lda);
        }
      }
      return;
    }
    case Job::S:
      laset(Region::Full, m, n, VT.data, VT.ld);
      vectors(Uplo::Lower, m, bd, U.data, U.ld, VT.data, VT.ld, bd.nwork);
      ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, m, n, A.data, lda, bd.itauq, U.data, U.ld, bd.nwork);
      ormbr(BidiagFactor::P, Side::Right, Op::Trans, m, n, m, A.data, lda, bd.itaup, VT.data, VT.ld,
            bd.nwork);
      return;
    case Job::A:
      laset(Region::Full, n, n, VT.data, VT.ld);
      vectors(Uplo::Lower, m, bd, U.data, U.ld, VT.data, VT.ld, bd.nwork);
      // Rows m + 1 to n of VT start as identity rows, and the product with P^T makes them the
      // completion of the basis.
      if (n > m) laset(Region::Full, n - m, n - m, VT.at(m + 1, m + 1), VT.ld, 1.0);
      ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, m, n, A.data, lda, bd.itauq, U.data, U.ld, bd.nwork);
      ormbr(BidiagFactor::P, Side::Right, Op::Trans, n, n, m, A.data, lda, bd.itaup, VT.data, VT.ld,
            bd.nwork);
      return;
  }
}

}  // namespace

// A letter that is not valid is sized as job N, which is what parse_job returns with it.
SvdWork qel_lapack_dgesdd_sizes(char jobz, Int m, Int n) {
  if (m <= 0 || n <= 0) return {1, 1};
  return sizes(svd::parse_job(jobz).job, m, n);
}

void qel_lapack_dgesdd(char jobz, Int m, Int n, double* a, Int lda, double* s, double* u, Int ldu, double* vt,
                       Int ldvt, double* work, Int lwork, Int* iwork, Int& info) {
  SvdWork ws{1, 1};
  Job job = Job::N;
  // False also covers an answered query and an empty matrix; info and work(1) are already set
  // then.
  if (!svd::enter("DGESDD", jobz, m, n, lda, ldu, ldvt, lwork, work, sizes, job, ws, info)) return;
  // An infinity or NaN would hang the iterations or overrun their arrays.
  if (!all_finite(m, n, a, lda)) {
    info = -4;
    qel_serv_xerbla("DGESDD", 4);
    return;
  }
  const svd::Scaling sc = svd::scale_into_range(m, n, a, lda);
  const Int minmn = std::min(m, n);
  const Int bdspac = job == Job::N ? 7 * minmn : 3 * minmn * minmn + 4 * minmn;
  // The values follow the field order of svd::Call, the inner braces filling the base class. rwork
  // is null because real data does not use it; info is held by reference, so a failure of the
  // solver reaches the caller through it.
  const Svd drv{{job, m, n, {a, lda}, {u, ldu}, {vt, ldvt}, s, work, lwork, nullptr, iwork, info, bdspac}};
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
  // Runs after a failed solver too. The vectors need no such step, since multiplying A by a
  // positive number leaves them unchanged.
  svd::scale_back(sc, minmn, s);
  // The paths have used work(1) for their own data, so the optimal size is stored again.
  work[0] = static_cast<double>(ws.maxwrk);
}

}  // namespace qel
