// The SVD drivers' paths for a matrix far from square, real and complex: QR (LQ) first, the
// bidiagonal SVD of the triangle, then the orthogonal factor of the first step applied to the
// triangle's left (right) vectors by one product, or by blocks of rows (columns) when the
// workspace is short.
#include <algorithm>

#include "lapack/svd/gesdd_call.h"

namespace qel::svd {

template <Scalar T>
void Call<T>::tall_qr() const {
  const Int lda = A.ld;
  if (job == Job::N) {
    const Int itau = 1, nwork0 = itau + n;
    geqrf(itau, nwork0);
    laset(Region::Lower, n - 1, n - 1, A.at(2, 1), lda);
    const Bidiag bd = bidiag(1, n);
    gebrd(n, n, A.data, lda, bd);
    values(Uplo::Upper, n, bd.ie, bd.ie + n);
    return;
  }
  if (job == Job::A) {
    // The whole Q in U; the small U at iu.
    const Int iu = 1, ldwrku = n, itau = iu + ldwrku * n, nwork0 = itau + n;
    geqrf(itau, nwork0);
    qel::lacpy(Region::Lower, m, n, A.data, lda, U.data, U.ld);
    orgqr(m, m, n, U.data, U.ld, itau, nwork0);
    laset(Region::Lower, n - 1, n - 1, A.at(2, 1), lda);
    const Bidiag bd = bidiag(itau, n);
    gebrd(n, n, A.data, lda, bd);
    vectors(Uplo::Upper, n, bd, w(iu), n, VT.data, VT.ld, bd.nwork);
    take_left(bd, n, w(iu), ldwrku);
    ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, n, n, n, A.data, lda, bd.itauq, w(iu), ldwrku, bd.nwork);
    take_right(bd, n, VT.data, VT.ld);
    ormbr(BidiagFactor::P, Side::Right, kTrans, n, n, n, A.data, lda, bd.itaup, VT.data, VT.ld, bd.nwork);
    gemm(m, n, n, U.data, U.ld, w(iu), ldwrku, A.data, lda);
    qel::lacpy(Region::Full, m, n, A.data, lda, U.data, U.ld);
    return;
  }
  if (job == Job::S) {
    // R at ir; Q overwrites A.
    const Int ir = 1, ldwrkr = n, itau = ir + ldwrkr * n, nwork0 = itau + n;
    geqrf(itau, nwork0);
    qel::lacpy(Region::Upper, n, n, A.data, lda, w(ir), ldwrkr);
    laset(Region::Lower, n - 1, n - 1, w(ir + 1), ldwrkr);
    orgqr(m, n, n, A.data, lda, itau, nwork0);
    const Bidiag bd = bidiag(itau, n);
    gebrd(n, n, w(ir), ldwrkr, bd);
    vectors(Uplo::Upper, n, bd, U.data, U.ld, VT.data, VT.ld, bd.nwork);
    take_left(bd, n, U.data, U.ld);
    ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, n, n, n, w(ir), ldwrkr, bd.itauq, U.data, U.ld, bd.nwork);
    take_right(bd, n, VT.data, VT.ld);
    ormbr(BidiagFactor::P, Side::Right, kTrans, n, n, n, w(ir), ldwrkr, bd.itaup, VT.data, VT.ld, bd.nwork);
    qel::lacpy(Region::Full, n, n, U.data, U.ld, w(ir), ldwrkr);
    gemm(m, n, n, A.data, lda, w(ir), ldwrkr, U.data, U.ld);
    return;
  }
  // "O": R (and later the product blocks) at ir, ldwrkr rows at a time; the small U at iu, first
  // in work for complex data, behind the reduction's pieces for real data; Q overwrites A.
  Int ir = 1, ldwrkr = 0;
  if constexpr (is_complex<T>) {
    ir = 1 + n * n;
    ldwrkr = lwork >= m * n + n * n + 3 * n ? m : (lwork - n * n - 3 * n) / n;
  } else {
    ldwrkr = lwork >= lda * n + n * n + 3 * n + bdspac ? lda : (lwork - n * n - 3 * n - bdspac) / n;
  }
  const Int itau = ir + ldwrkr * n, nwork0 = itau + n;
  const Bidiag bd = bidiag(itau, n);
  const Int iu = is_complex<T> ? 1 : bd.nwork, nwork = is_complex<T> ? bd.nwork : iu + n * n;
  geqrf(itau, nwork0);
  qel::lacpy(Region::Upper, n, n, A.data, lda, w(ir), ldwrkr);
  laset(Region::Lower, n - 1, n - 1, w(ir + 1), ldwrkr);
  orgqr(m, n, n, A.data, lda, itau, nwork0);
  gebrd(n, n, w(ir), ldwrkr, bd);
  vectors(Uplo::Upper, n, bd, w(iu), n, VT.data, VT.ld, nwork);
  take_left(bd, n, w(iu), n);
  ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, n, n, n, w(ir), ldwrkr, bd.itauq, w(iu), n, nwork);
  take_right(bd, n, VT.data, VT.ld);
  ormbr(BidiagFactor::P, Side::Right, kTrans, n, n, n, w(ir), ldwrkr, bd.itaup, VT.data, VT.ld, nwork);
  for (Int i = 1; i <= m; i += ldwrkr) {
    const Int chunk = std::min(m - i + 1, ldwrkr);
    gemm(chunk, n, n, A.at(i, 1), lda, w(iu), n, w(ir), ldwrkr);
    qel::lacpy(Region::Full, chunk, n, w(ir), ldwrkr, A.at(i, 1), lda);
  }
}

template <Scalar T>
void Call<T>::wide_lq() const {
  const Int lda = A.ld;
  if (job == Job::N) {
    const Int itau = 1, nwork0 = itau + m;
    gelqf(itau, nwork0);
    laset(Region::Upper, m - 1, m - 1, A.at(1, 2), lda);
    const Bidiag bd = bidiag(1, m);
    gebrd(m, m, A.data, lda, bd);
    values(Uplo::Upper, m, bd.ie, bd.ie + m);
    return;
  }
  if (job == Job::A) {
    // The whole Q in VT; the small VT at ivt.
    const Int ivt = 1, ldwkvt = m, itau = ivt + ldwkvt * m, nwork0 = itau + m;
    gelqf(itau, nwork0);
    qel::lacpy(Region::Upper, m, n, A.data, lda, VT.data, VT.ld);
    orglq(n, n, m, VT.data, VT.ld, itau, nwork0);
    laset(Region::Upper, m - 1, m - 1, A.at(1, 2), lda);
    const Bidiag bd = bidiag(itau, m);
    gebrd(m, m, A.data, lda, bd);
    vectors(Uplo::Upper, m, bd, U.data, U.ld, w(ivt), ldwkvt, bd.nwork);
    take_left(bd, m, U.data, U.ld);
    ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, m, m, A.data, lda, bd.itauq, U.data, U.ld, bd.nwork);
    take_right(bd, m, w(ivt), ldwkvt);
    ormbr(BidiagFactor::P, Side::Right, kTrans, m, m, m, A.data, lda, bd.itaup, w(ivt), ldwkvt, bd.nwork);
    gemm(m, n, m, w(ivt), ldwkvt, VT.data, VT.ld, A.data, lda);
    qel::lacpy(Region::Full, m, n, A.data, lda, VT.data, VT.ld);
    return;
  }
  if (job == Job::S) {
    // L at il; Q overwrites A.
    const Int il = 1, ldwrkl = m, itau = il + ldwrkl * m, nwork0 = itau + m;
    gelqf(itau, nwork0);
    qel::lacpy(Region::Lower, m, m, A.data, lda, w(il), ldwrkl);
    laset(Region::Upper, m - 1, m - 1, w(il + ldwrkl), ldwrkl);
    orglq(m, n, m, A.data, lda, itau, nwork0);
    const Bidiag bd = bidiag(itau, m);
    gebrd(m, m, w(il), ldwrkl, bd);
    vectors(Uplo::Upper, m, bd, U.data, U.ld, VT.data, VT.ld, bd.nwork);
    take_left(bd, m, U.data, U.ld);
    ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, m, m, w(il), ldwrkl, bd.itauq, U.data, U.ld, bd.nwork);
    take_right(bd, m, VT.data, VT.ld);
    ormbr(BidiagFactor::P, Side::Right, kTrans, m, m, m, w(il), ldwrkl, bd.itaup, VT.data, VT.ld, bd.nwork);
    qel::lacpy(Region::Full, m, m, VT.data, VT.ld, w(il), ldwrkl);
    gemm(m, n, m, w(il), ldwrkl, A.data, lda, VT.data, VT.ld);
    return;
  }
  // "O": the small VT at ivt, L (and later the product blocks) at il, chunk columns at a time;
  // Q overwrites A.
  const Int ivt = 1, ldwkvt = m, il = ivt + ldwkvt * m, ldwrkl = m;
  Int chunk = 0, itau = 0;
  if constexpr (is_complex<T>) {
    chunk = lwork >= m * n + m * m + 3 * m ? n : (lwork - m * m - 3 * m) / m;
    itau = il + ldwrkl * chunk;
  } else {
    chunk = lwork >= m * n + m * m + 3 * m + bdspac ? n : (lwork - m * m) / m;
    itau = il + ldwrkl * m;
  }
  const Int nwork0 = itau + m;
  gelqf(itau, nwork0);
  qel::lacpy(Region::Lower, m, m, A.data, lda, w(il), ldwrkl);
  laset(Region::Upper, m - 1, m - 1, w(il + ldwrkl), ldwrkl);
  orglq(m, n, m, A.data, lda, itau, nwork0);
  const Bidiag bd = bidiag(itau, m);
  gebrd(m, m, w(il), ldwrkl, bd);
  vectors(Uplo::Upper, m, bd, U.data, U.ld, w(ivt), ldwkvt, bd.nwork);
  take_left(bd, m, U.data, U.ld);
  ormbr(BidiagFactor::Q, Side::Left, Op::NoTrans, m, m, m, w(il), ldwrkl, bd.itauq, U.data, U.ld, bd.nwork);
  take_right(bd, m, w(ivt), ldwkvt);
  ormbr(BidiagFactor::P, Side::Right, kTrans, m, m, m, w(il), ldwrkl, bd.itaup, w(ivt), ldwkvt, bd.nwork);
  for (Int i = 1; i <= n; i += chunk) {
    const Int blk = std::min(n - i + 1, chunk);
    gemm(m, blk, m, w(ivt), ldwkvt, A.at(1, i), lda, w(il), ldwrkl);
    qel::lacpy(Region::Full, m, blk, w(il), ldwrkl, A.at(1, i), lda);
  }
}

template void Call<double>::tall_qr() const;
template void Call<zcomplex>::tall_qr() const;
template void Call<double>::wide_lq() const;
template void Call<zcomplex>::wide_lq() const;

}  // namespace qel::svd
