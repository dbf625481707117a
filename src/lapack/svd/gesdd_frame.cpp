// The shared frame of the SVD drivers.
#include "lapack/svd/gesdd_frame.h"

#include <algorithm>
#include <cmath>

#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/scale.h"
#include "service/error.h"

namespace qel::svd {

namespace {

// Any other letter, such as the '-' of an unused size, becomes the -1 handed to ilaenv.
Int dim(char c, Int m, Int n) { return c == 'M' ? m : c == 'N' ? n : -1; }

}  // namespace

Int Term::at(Int rows, Int cols) const {
  Int v = base.at(rows, cols);
  if (!name.empty()) {
    const Int nb =
        qel_lapack_ilaenv(1, name, opts, dim(a1, rows, cols), dim(a2, rows, cols), dim(a3, rows, cols), -1);
    // For a 10 x 6 matrix and a block size of 32, the term 3N + (M + N)*nb gives 18 + 16*32 = 530.
    // WorkSize carries the sum, as in Poly::at, so that it stops at the end of the range.
    v = (WorkSize(v) + WorkSize(mult.at(rows, cols)) * nb).value();
  }
  return v;
}

SvdWork evaluate(const SizeRow& row, Int m, Int n) {
  Int wrkbl = row.floor.at(m, n);
  for (const Term& t : row.terms)
    if (!t.name.empty() || t.base.at(m, n) != 0) wrkbl = std::max(wrkbl, t.at(m, n));
  // The second polynomial can win for a very tall matrix: for job A and 100 x 2, 4N^2 + 7N is 30
  // but N^2 + N + M is 106. A row that gives one polynomial leaves the other at zero.
  const Int minwrk = std::max(row.minwrk[0].at(m, n), row.minwrk[1].at(m, n));
  return {minwrk, std::max((WorkSize(wrkbl) + row.extra.at(m, n)).value(), minwrk)};
}

// An unknown letter still yields Job::N, so the job can be read before `valid` is tested.
JobLetter parse_job(char jobz) {
  if (qel_serv_lsame(jobz, 'A')) return {Job::A, true};
  if (qel_serv_lsame(jobz, 'S')) return {Job::S, true};
  if (qel_serv_lsame(jobz, 'O')) return {Job::O, true};
  return {Job::N, qel_serv_lsame(jobz, 'N')};
}

template <Scalar T>
bool enter(std::string_view name, char jobz, Int m, Int n, Int lda, Int ldu, Int ldvt, Int lwork, T* work,
           SvdWork (*sizes)(Job, Int, Int), Job& job, SvdWork& ws, Int& info) {
  info = 0;
  const Int minmn = std::min(m, n);
  const JobLetter jl = parse_job(jobz);
  job = jl.job;
  const bool wntqa = jl.job == Job::A, wntqs = jl.job == Job::S, wntqo = jl.job == Job::O;
  const bool wntqas = wntqa || wntqs;
  const bool lquery = lwork == -1;
  if (!jl.valid) {
    info = -1;
  } else if (m < 0) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (lda < std::max<Int>(1, m)) {
    info = -5;
  } else if (ldu < 1 || ((wntqas || (wntqo && m < n)) && ldu < m)) {
    // U needs m rows whenever it is written: for A and S, and for O only when m < n, since
    // otherwise the left vectors go into A.
    info = -8;
  } else if (ldvt < 1 || (wntqa && ldvt < n) || (wntqs && ldvt < minmn) || (wntqo && m >= n && ldvt < n)) {
    info = -10;
  }
  ws = {1, 1};
  if (info == 0 && m > 0 && n > 0) {
    work[0] = T{1.0};
    ws = sizes(jl.job, m, n);
  }
  const T maxwrk{static_cast<double>(ws.maxwrk)};
  // A short workspace is reported even after an argument error, since MINWRK is then 1.
  if (lwork < ws.minwrk && !lquery) {
    work[0] = maxwrk;
    info = -12;
    qel_serv_xerbla(name, 12);
    return false;
  }
  if (info < 0) {
    work[0] = maxwrk;
    qel_serv_xerbla(name, -info);
    return false;
  }
  work[0] = maxwrk;
  // Tested after the errors, so a query with a bad argument reports that argument.
  if (lquery) return false;
  if (m == 0 || n == 0) {
    work[0] = T{1.0};
    return false;
  }
  return true;
}

template <Scalar T>
Scaling scale_into_range(Int m, Int n, T* a, Int lda) {
  const double eps = qel_lapack_dlamch('P');
  // The square root of 2^-1022 is 2^-511, and dividing it by 2^-52 gives the lower limit 2^-459.
  Scaling sc{0.0, std::sqrt(qel_lapack_dlamch('S')) / eps, 0.0, false};
  sc.bignum = 1.0 / sc.smlnum;
  double dum[1] = {0.0};
  sc.anrm = lange(Norm::Max, m, n, a, lda, dum);
  Int ierr = 0;
  // A zero matrix is left alone, as no factor could bring it into the range.
  if (sc.anrm > 0.0 && sc.anrm < sc.smlnum) {
    sc.scaled = true;
    lascl(MatrixKind::General, 0, 0, sc.anrm, sc.smlnum, m, n, a, lda, ierr);
  } else if (sc.anrm > sc.bignum) {
    sc.scaled = true;
    lascl(MatrixKind::General, 0, 0, sc.anrm, sc.bignum, m, n, a, lda, ierr);
  }
  return sc;
}

// Hands lascl the two sizes in reverse order. A matrix raised from 2^-500 to 2^-459 was multiplied
// by 2^41, so its singular values are multiplied by 2^-41.
void scale_back(const Scaling& sc, Int minmn, double* s) {
  if (!sc.scaled) return;
  Int ierr = 0;
  if (sc.anrm > sc.bignum)
    lascl<double>(MatrixKind::General, 0, 0, sc.bignum, sc.anrm, minmn, 1, s, minmn, ierr);
  if (sc.anrm < sc.smlnum)
    lascl<double>(MatrixKind::General, 0, 0, sc.smlnum, sc.anrm, minmn, 1, s, minmn, ierr);
}

template bool enter<double>(std::string_view, char, Int, Int, Int, Int, Int, Int, double*,
                            SvdWork (*)(Job, Int, Int), Job&, SvdWork&, Int&);
template bool enter<zcomplex>(std::string_view, char, Int, Int, Int, Int, Int, Int, zcomplex*,
                              SvdWork (*)(Job, Int, Int), Job&, SvdWork&, Int&);
template Scaling scale_into_range<double>(Int, Int, double*, Int);
template Scaling scale_into_range<zcomplex>(Int, Int, zcomplex*, Int);

}  // namespace qel::svd
