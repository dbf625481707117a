// The complex SVD driver: the workspace tables, the paths of the matrices nearer square and the
// entry; the paths of the matrices far from square are the ones it shares with the real driver.
//
// The bidiagonal matrix of the complex reduction is real, so its SVD runs in real arithmetic in
// rwork; its vectors reach the complex result in one of three ways, by shape: strongly
// rectangular matrices are cut to their triangle by QR (LQ) and the vectors are copied into
// complex blocks that the reflectors are applied to; matrices between the two crossovers have
// their unitary factors formed and multiplied by the real vectors (complex-by-real products);
// nearly square ones have the vectors copied and the reflectors applied directly. rwork holds E
// at 1, then the two real vector blocks, then the bidiagonal solver's workspace.
#include <algorithm>

#include "lapack/base/copy.h"
#include "lapack/base/mixed_product.h"
#include "lapack/base/norms.h"
#include "lapack/svd/gesdd.h"
#include "lapack/svd/gesdd_call.h"
#include "lapack/svd/gesdd_frame.h"
#include "service/error.h"

namespace qel {

namespace {

using svd::Bidiag;
using svd::Job;
using svd::SizeRow;

// Complex zero and one for the fills below. The real singular vectors are copied over a zero
// background, or over zeros with ones on the trailing diagonal, before the reflectors are applied
// to them.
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

// The m < n counterpart of kTall, with rows and columns in the same order because both tables are
// indexed the same way. For job O in the last two regimes the closing entry, 2m + n + m*m, keeps
// the strip width (lwork - 3m) / m used below at m columns or more: it equals m + (n - m) / m
// before truncation.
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
// Both products are cut to whole numbers. A smaller side of 9 gives 17 and 15, so a larger side of
// 17 goes to QR (LQ) first, 15 and 16 have their factors formed, and 14 has the reflectors
// applied. A smaller side of 2 gives 3 and 3, which leaves the middle regime empty.
Crossovers crossovers(Int minmn) {
  return {static_cast<Int>(minmn * 17.0 / 9.0), static_cast<Int>(minmn * 5.0 / 3.0)};
}

// The result is the row index into kTall and kWide and also picks the path in the driver, so both
// must keep this numbering. mnthr1 is tested first because it is never below mnthr2; the other
// order would hide regime 0. A 1 x 1 matrix has mnthr1 = 1 and so falls in regime 0.
int regime(Int m, Int n) {
  const Crossovers c = crossovers(std::min(m, n));
  const Int big = std::max(m, n);
  return big >= c.mnthr1 ? 0 : big >= c.mnthr2 ? 1 : 2;
}

SvdWork sizes(Job job, Int m, Int n) {
  // The Job value is used directly as the column, so the enumeration has to run N, O, S, A like
  // the tables. A square matrix counts as tall here, as it does in the driver's dispatch; the two
  // tests must agree or a path would run with another path's workspace.
  const SizeRow& row = (m >= n ? kTall : kWide)[regime(m, n)][static_cast<int>(job)];
  return svd::evaluate(row, m, n);
}

/// One call: the shared steps, and the paths of the matrices nearer square, whose unitary
/// factors are formed and multiplied by the real vectors, or applied to copies of them.
struct Zsvd : svd::Call<zcomplex> {
  // The four methods are const because their results leave through the pointers and views held in
  // the base, not through changed members. Each starts by reducing A, so A's contents are
  // overwritten even for job N.
  void tall_formed() const;
  void tall_applied() const;
  void wide_formed() const;
  void wide_applied() const;
};

// For m >= n the reduction gives A = Q B P^H with B real upper bidiagonal. With B = U1 S V1^T, the
// results are Q U1 and V1^T P^H, each a product of one complex and one real matrix. These need an
// output block apart from their inputs, hence the detours through work or A.
void Zsvd::tall_formed() const {
  const Int lda = A.ld;
  const Bidiag bd = bidiag(1, n);
  gebrd(m, n, A.data, lda, bd);
  if (job == Job::N) {
    values(Uplo::Upper, n, bd.ie, bd.ie + n);
    return;
  }
  // The real left vectors lie first, then the right ones, then scratch. The last product below
  // takes its scratch from irvt upwards, so the left vectors it still reads must stay below that
  // point.
  const Int iru = bd.ie + n, irvt = iru + n * n, nrwork = irvt + n * n;
  if (job == Job::O) {
    // The row reflectors have to be copied to VT before Q is formed, since forming Q in A
    // overwrites the triangle that holds them.
    qel_lapack_zlacpy(Region::Upper, n, n, A.data, lda, VT.data, VT.ld);
    orgbr(BidiagFactor::P, n, n, n, VT.data, VT.ld, bd.itaup, bd.nwork);
    orgbr(BidiagFactor::Q, m, n, n, A.data, lda, bd.itauq, bd.nwork);
    // The block starts where the scratch of orgbr was, which is free once both factors are formed.
    const Int iu = bd.nwork;
    // With room for m x n the loop below runs once; otherwise the strip gets as many rows as fit.
    // For m = 16, n = 9 and lwork = 115 (2n + m + n*n), less than the 171 needed for the full
    // block, this is 88 / 9 = 9 rows. It must not drop below n, because the n x n product for VT
    // goes through the same block with this leading dimension.
    const Int ldwrku = lwork >= m * n + 3 * n ? m : (lwork - 3 * n) / n;
    real_vectors(Uplo::Upper, n, iru, irvt);
    // VT is finished before the loop, whose scratch at irvt destroys the real right vectors. The
    // scratch here is behind both blocks, so the left vectors survive as well.
    qel_lapack_zlarcm(n, n, r(irvt), n, VT.data, VT.ld, w(iu), ldwrku, r(nrwork));
    qel_lapack_zlacpy(Region::Full, n, n, w(iu), ldwrku, VT.data, VT.ld);
    // Q times the small U, ldwrku rows at a time.
    for (Int i = 1; i <= m; i += ldwrku) {
      // Rows of the product depend only on the same rows of Q, so a strip can be written back over
      // A before the next is computed. With m = 16 and 9 rows per strip, the strips are rows 1 to
      // 9 and 10 to 16, the second cut to 7.
      const Int chunk = std::min(m - i + 1, ldwrku);
      qel_lapack_zlacrm(chunk, n, A.at(i, 1), lda, r(iru), n, w(iu), ldwrku, r(irvt));
      qel_lapack_zlacpy(Region::Full, chunk, n, w(iu), ldwrku, A.at(i, 1), lda);
    }
    return;
  }
  // "S" and "A": P^H in VT, Q (m x n or m x m) in U.
  qel_lapack_zlacpy(Region::Upper, n, n, A.data, lda, VT.data, VT.ld);
  // Both sets of reflectors must be out of A before the products start, because from then on A
  // serves as their output block. Its leading dimension covers m rows, enough for the n x n and
  // the m x n result.
  orgbr(BidiagFactor::P, n, n, n, VT.data, VT.ld, bd.itaup, bd.nwork);
  qel_lapack_zlacpy(Region::Lower, m, n, A.data, lda, U.data, U.ld);
  orgbr(BidiagFactor::Q, m, job == Job::A ? m : n, n, U.data, U.ld, bd.itauq, bd.nwork);
  real_vectors(Uplo::Upper, n, iru, irvt);
  qel_lapack_zlarcm(n, n, r(irvt), n, VT.data, VT.ld, A.data, lda, r(nrwork));
  qel_lapack_zlacpy(Region::Full, n, n, A.data, lda, VT.data, VT.ld);
  // Only the first n columns of U are multiplied. For job A the columns n+1 to m of Q stay as
  // formed and complete the orthonormal basis. This product comes second because its scratch
  // overwrites the real right vectors used just above.
  qel_lapack_zlacrm(m, n, U.data, U.ld, r(iru), n, A.data, lda, r(irvt));
  qel_lapack_zlacpy(Region::Full, m, n, A.data, lda, U.data, U.ld);
}

// Here the real vectors are copied into complex storage and multiplied by the reflectors, which
// spares forming Q and P^H. The reflectors stay in A until both sides are done, so A can receive a
// result only at the end. The exception is job O with a short workspace, which forms Q after all.
void Zsvd::tall_applied() const {
  const Int lda = A.ld;
  const Bidiag bd = bidiag(1, n);
  gebrd(m, n, A.data, lda, bd);
  if (job == Job::N) {
    values(Uplo::Upper, n, bd.ie, bd.ie + n);
    return;
  }
  const Int iru = bd.ie + n, irvt = iru + n * n;
  switch (job) {
    case Job::O: {
      const Int iu = bd.nwork;
      const bool large = lwork >= m * n + 3 * n;
      const Int ldwrku = large ? m : (lwork - 3 * n) / n;
      // The scratch for the reflector routines starts behind the vector block, so that applying
      // P^H to VT cannot touch it.
      const Int nwork2 = iu + ldwrku * n;
      real_vectors(Uplo::Upper, n, iru, irvt);
      qel_lapack_zlacp2(Region::Full, n, n, r(irvt), n, VT.data, VT.ld);
      // This must come before either branch below, since both overwrite A, where the row
      // reflectors are stored.
      ormbr(BidiagFactor::P, Side::Right, Op::ConjTrans, n, n, n, A.data, lda, bd.itaup, VT.data, VT.ld,
            nwork2);
      if (large) {
        // The block becomes the real U over m - n zero rows, and applying Q to it yields the m x n
        // left vectors. The zeros go in first, as the copy then fills the top n rows.
        qel_lapack_zlaset(Region::Full, m, n, kZero, kZero, w(iu), ldwrku);
        qel_lapack_zlacp2(Region::Full, n, n, r(iru), n, w(iu), ldwrku);
        ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, n, n, A.data, lda, bd.itauq, w(iu), ldwrku,
              nwork2);
        qel_lapack_zlacpy(Region::Full, m, n, w(iu), ldwrku, A.data, lda);
      } else {
        // Without room for an m x n block beside the reflectors, Q is formed in place and
        // multiplied strip by strip as in tall_formed. For m = 10, n = 9 and lwork = 109, the
        // strips hold (109 - 27) / 9 = 9 rows, so the loop takes rows 1 to 9 and then row 10.
        orgbr(BidiagFactor::Q, m, n, n, A.data, lda, bd.itauq, nwork2);
        for (Int i = 1; i <= m; i += ldwrku) {
          const Int chunk = std::min(m - i + 1, ldwrku);
          qel_lapack_zlacrm(chunk, n, A.at(i, 1), lda, r(iru), n, w(iu), ldwrku, r(irvt));
          qel_lapack_zlacpy(Region::Full, chunk, n, w(iu), ldwrku, A.at(i, 1), lda);
        }
      }
      return;
    }
    case Job::S:
      real_vectors(Uplo::Upper, n, iru, irvt);
      // Q is applied to all m rows of U, so the rows below the real n x n block must be zero
      // rather than whatever the caller left there.
      qel_lapack_zlaset(Region::Full, m, n, kZero, kZero, U.data, U.ld);
      qel_lapack_zlacp2(Region::Full, n, n, r(iru), n, U.data, U.ld);
      ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, n, n, A.data, lda, bd.itauq, U.data, U.ld, bd.nwork);
      qel_lapack_zlacp2(Region::Full, n, n, r(irvt), n, VT.data, VT.ld);
      ormbr(BidiagFactor::P, Side::Right, Op::ConjTrans, n, n, n, A.data, lda, bd.itaup, VT.data, VT.ld,
            bd.nwork);
      return;
    default:
      real_vectors(Uplo::Upper, n, iru, irvt);
      qel_lapack_zlaset(Region::Full, m, m, kZero, kZero, U.data, U.ld);
      // With ones on the trailing diagonal, Q is applied to a full m x m orthogonal matrix, so
      // columns n+1 to m come out as the orthogonal complement. For a square matrix there is no
      // such block and U.at(n + 1, n + 1) would lie outside U, hence the test.
      if (m > n) qel_lapack_zlaset(Region::Full, m - n, m - n, kZero, kOne, U.at(n + 1, n + 1), U.ld);
      qel_lapack_zlacp2(Region::Full, n, n, r(iru), n, U.data, U.ld);
      ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, m, n, A.data, lda, bd.itauq, U.data, U.ld, bd.nwork);
      qel_lapack_zlacp2(Region::Full, n, n, r(irvt), n, VT.data, VT.ld);
      ormbr(BidiagFactor::P, Side::Right, Op::ConjTrans, n, n, n, A.data, lda, bd.itaup, VT.data, VT.ld,
            bd.nwork);
      return;
  }
}

// For m < n the reduction gives a lower bidiagonal matrix of order m, so the real solvers are told
// Lower. The roles swap against tall_formed: U is the small m x m product and the long one, with
// P^H, runs over columns.
void Zsvd::wide_formed() const {
  const Int lda = A.ld;
  const Bidiag bd = bidiag(1, m);
  gebrd(m, n, A.data, lda, bd);
  if (job == Job::N) {
    values(Uplo::Lower, m, bd.ie, bd.ie + m);
    return;
  }
  // The right vectors' block comes first here.
  const Int irvt = bd.ie + m, iru = irvt + m * m, nrwork = iru + m * m;
  if (job == Job::O) {
    qel_lapack_zlacpy(Region::Lower, m, m, A.data, lda, U.data, U.ld);
    // The n passed last is the column count of the reduced matrix. Being larger than m, it tells
    // the routine that Q has m - 1 reflectors, stored one row below the diagonal.
    orgbr(BidiagFactor::Q, m, m, n, U.data, U.ld, bd.itauq, bd.nwork);
    orgbr(BidiagFactor::P, m, n, m, A.data, lda, bd.itaup, bd.nwork);
    const Int ivt = bd.nwork, ldwkvt = m;
    // All n columns at once if they fit, else what is left of lwork in columns of m. For m = 9, n
    // = 16 and lwork = 115 this gives 88 / 9 = 9, so the loop takes columns 1 to 9 and then 10 to
    // 16. The m x m product for U uses the same block and needs at least m columns.
    const Int chunk = lwork >= m * n + 3 * m ? n : (lwork - 3 * m) / m;
    real_vectors(Uplo::Lower, m, iru, irvt);
    qel_lapack_zlacrm(m, m, U.data, U.ld, r(iru), m, w(ivt), ldwkvt, r(nrwork));
    qel_lapack_zlacpy(Region::Full, m, m, w(ivt), ldwkvt, U.data, U.ld);
    // The small VT times P^H, chunk columns at a time.
    for (Int i = 1; i <= n; i += chunk) {
      const Int blk = std::min(n - i + 1, chunk);
      // The scratch at iru overwrites the real left vectors, which is allowed only because U was
      // completed before the loop. Each column of the result depends on the same column of P^H
      // alone, so strips can be written back at once.
      qel_lapack_zlarcm(m, blk, r(irvt), m, A.at(1, i), lda, w(ivt), ldwkvt, r(iru));
      qel_lapack_zlacpy(Region::Full, m, blk, w(ivt), ldwkvt, A.at(1, i), lda);
    }
    return;
  }
  // "S" and "A": Q in U, P^H (m x n or n x n) in VT.
  qel_lapack_zlacpy(Region::Lower, m, m, A.data, lda, U.data, U.ld);
  orgbr(BidiagFactor::Q, m, m, n, U.data, U.ld, bd.itauq, bd.nwork);
  qel_lapack_zlacpy(Region::Upper, m, n, A.data, lda, VT.data, VT.ld);
  // Job A asks for all n rows of P^H. The product further down replaces only the first m, and rows
  // m+1 to n remain as formed to complete the basis.
  orgbr(BidiagFactor::P, job == Job::A ? n : m, n, m, VT.data, VT.ld, bd.itaup, bd.nwork);
  real_vectors(Uplo::Lower, m, iru, irvt);
  qel_lapack_zlacrm(m, m, U.data, U.ld, r(iru), m, A.data, lda, r(nrwork));
  qel_lapack_zlacpy(Region::Full, m, m, A.data, lda, U.data, U.ld);
  qel_lapack_zlarcm(m, n, r(irvt), m, VT.data, VT.ld, A.data, lda, r(iru));
  qel_lapack_zlacpy(Region::Full, m, n, A.data, lda, VT.data, VT.ld);
}

// The counterpart of tall_applied for m < n: Q is applied to U from the left, and P^H to the real
// right vectors from the right after they are widened with zero columns to n.
void Zsvd::wide_applied() const {
  const Int lda = A.ld;
  const Bidiag bd = bidiag(1, m);
  gebrd(m, n, A.data, lda, bd);
  if (job == Job::N) {
    values(Uplo::Lower, m, bd.ie, bd.ie + m);
    return;
  }
  const Int irvt = bd.ie + m, iru = irvt + m * m;
  switch (job) {
    case Job::O: {
      const Int ldwkvt = m, ivt = bd.nwork;
      const bool large = lwork >= m * n + 3 * m;
      Int chunk = 0, nwork2 = 0;
      if (large) {
        // The zeros can be set this early because nwork2 starts behind the whole block, so
        // applying Q to U does not disturb them. In the other case chunk is at least 1 with the
        // table's least workspace; a zero would keep the loop below from advancing.
        qel_lapack_zlaset(Region::Full, m, n, kZero, kZero, w(ivt), ldwkvt);
        nwork2 = ivt + ldwkvt * n;
      } else {
        chunk = (lwork - 3 * m) / m;
        nwork2 = ivt + ldwkvt * chunk;
      }
      real_vectors(Uplo::Lower, m, iru, irvt);
      qel_lapack_zlacp2(Region::Full, m, m, r(iru), m, U.data, U.ld);
      // U has to be finished while A still holds the column reflectors; both branches below
      // overwrite A.
      ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, m, n, A.data, lda, bd.itauq, U.data, U.ld, nwork2);
      if (large) {
        qel_lapack_zlacp2(Region::Full, m, m, r(irvt), m, w(ivt), ldwkvt);
        ormbr(BidiagFactor::P, Side::Right, Op::ConjTrans, m, n, m, A.data, lda, bd.itaup, w(ivt), ldwkvt,
              nwork2);
        qel_lapack_zlacpy(Region::Full, m, n, w(ivt), ldwkvt, A.data, lda);
      } else {
        orgbr(BidiagFactor::P, m, n, m, A.data, lda, bd.itaup, nwork2);
        for (Int i = 1; i <= n; i += chunk) {
          const Int blk = std::min(n - i + 1, chunk);
          qel_lapack_zlarcm(m, blk, r(irvt), m, A.at(1, i), lda, w(ivt), ldwkvt, r(iru));
          qel_lapack_zlacpy(Region::Full, m, blk, w(ivt), ldwkvt, A.at(1, i), lda);
        }
      }
      return;
    }
    case Job::S:
      real_vectors(Uplo::Lower, m, iru, irvt);
      qel_lapack_zlacp2(Region::Full, m, m, r(iru), m, U.data, U.ld);
      ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, m, n, A.data, lda, bd.itauq, U.data, U.ld, bd.nwork);
      qel_lapack_zlaset(Region::Full, m, n, kZero, kZero, VT.data, VT.ld);
      qel_lapack_zlacp2(Region::Full, m, m, r(irvt), m, VT.data, VT.ld);
      ormbr(BidiagFactor::P, Side::Right, Op::ConjTrans, m, n, m, A.data, lda, bd.itaup, VT.data, VT.ld,
            bd.nwork);
      return;
    default:
      real_vectors(Uplo::Lower, m, iru, irvt);
      qel_lapack_zlacp2(Region::Full, m, m, r(iru), m, U.data, U.ld);
      ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, m, n, A.data, lda, bd.itauq, U.data, U.ld, bd.nwork);
      qel_lapack_zlaset(Region::Full, n, n, kZero, kZero, VT.data, VT.ld);
      // The ones extend the real right vectors to an n x n orthogonal matrix, so rows m+1 to n of
      // VT become the complement once P^H is applied. For m = 9 and n = 14 this is a 5 x 5
      // identity starting at row and column 10.
      if (n > m) qel_lapack_zlaset(Region::Full, n - m, n - m, kZero, kOne, VT.at(m + 1, m + 1), VT.ld);
      qel_lapack_zlacp2(Region::Full, m, m, r(irvt), m, VT.data, VT.ld);
      ormbr(BidiagFactor::P, Side::Right, Op::ConjTrans, n, n, m, A.data, lda, bd.itaup, VT.data, VT.ld,
            bd.nwork);
      return;
  }
}

}  // namespace

// An empty matrix needs no table lookup and reports 1 for both sizes. Otherwise the answer comes
// from the same function the driver hands to its entry check, so a size asked for here fits the
// path later taken.
SvdWork qel_lapack_zgesdd_sizes(char jobz, Int m, Int n) {
  if (m <= 0 || n <= 0) return {1, 1};
  return sizes(svd::parse_job(jobz).job, m, n);
}

void qel_lapack_zgesdd(char jobz, Int m, Int n, zcomplex* a, Int lda, double* s, zcomplex* u, Int ldu,
                       zcomplex* vt, Int ldvt, zcomplex* work, Int lwork, double* rwork, Int* iwork,
                       Int& info) {
  SvdWork ws{1, 1};
  Job job = Job::N;
  // A false return means there is nothing left to compute, and the call ends with info as the
  // check set it. Otherwise job and ws are filled in for the steps below.
  if (!svd::enter("ZGESDD", jobz, m, n, lda, ldu, ldvt, lwork, work, sizes, job, ws, info)) return;
  // An infinity or NaN would hang the iterations or overrun their arrays.
  if (!all_finite(m, n, a, lda)) {
    // The matrix is the fourth argument, so info is -4 while the error routine gets the position
    // as a positive number.
    info = -4;
    qel_serv_xerbla("ZGESDD", 4);
    return;
  }
  // Scaling follows the finiteness test because a norm of non-finite entries would give no usable
  // factor.
  const svd::Scaling sc = svd::scale_into_range(m, n, a, lda);
  const Zsvd z{{job, m, n, {a, lda}, {u, ldu}, {vt, ldvt}, s, work, lwork, rwork, iwork, info, 0}};
  // The regime is computed from m and n exactly as it was for the workspace tables, which ties the
  // path to the size it was checked against.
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
  // Only the min(m, n) singular values need undoing: multiplying a matrix by a positive number
  // changes its singular values but not its singular vectors.
  svd::scale_back(sc, std::min(m, n), s);
  // Written last, because the paths use work from its first element as storage and would overwrite
  // the reported size.
  work[0] = zcomplex{static_cast<double>(ws.maxwrk), 0.0};
}

}  // namespace qel
