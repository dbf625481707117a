// The exported LAPACK routines for general, triangular and band systems, real and complex, each a
// frame around one body, and the utility `dlapy2`.
#include <algorithm>
#include <cstdint>

#include "interface/export.h"
#include "interface/iface.h"
#include "interface/lapack_frame.h"
#include "lapack/band/gbsv.h"
#include "lapack/band/tridiagonal.h"
#include "lapack/base/norms.h"
#include "lapack/linear/getrf.h"
#include "lapack/linear/getri.h"
#include "lapack/linear/getrs.h"
#include "lapack/linear/trtri.h"
#include "service/error.h"

using qel::Int;
using qel::LapackFrame;

extern "C" {

// Solves a*x = b for nrhs right-hand sides, leaving the LU factors in a, the row interchanges in
// ipiv and the solution in b. As in the other solvers here, the sizes are read first because the
// pivot array's length depends on them, and the body runs last. The factors and pivots stay usable
// afterwards, for instance by dgetri.
QEL_EXPORT void dgesv(const std::int32_t* n, const std::int32_t* nrhs, double* a, const std::int32_t* lda,
                      std::int32_t* ipiv, double* b, const std::int32_t* ldb, std::int32_t* info) {
  LapackFrame f("DGESV ", info);
  const Int n_ = f.in(n), nrhs_ = f.in(nrhs), lda_ = f.in(lda), ldb_ = f.in(ldb);
  Int* piv = f.out_array(ipiv, n_);
  f.run([&](Int& inf) { qel::qel_lapack_dgesv(n_, nrhs_, a, lda_, piv, b, ldb_, inf); });
}

// Factors an m by n matrix, which need not be square, into the LU form that dgetri takes when m
// equals n.
QEL_EXPORT void dgetrf(const std::int32_t* m, const std::int32_t* n, double* a, const std::int32_t* lda,
                       std::int32_t* ipiv, std::int32_t* info) {
  LapackFrame f("DGETRF", info);
  const Int m_ = f.in(m), n_ = f.in(n), lda_ = f.in(lda);
  // There is one pivot per elimination step, and the steps end at the shorter side: a 5 by 3
  // matrix has 3 pivots. Using m_ or n_ alone would claim entries the caller need not have
  // supplied.
  Int* piv = f.out_array(ipiv, std::min(m_, n_));
  f.run([&](Int& inf) { qel::qel_lapack_dgetrf(m_, n_, a, lda_, piv, inf); });
}

// Inverts a matrix from its LU factors, so a and ipiv must come unchanged from dgetrf or dgesv.
// The inverse replaces the factors, which are then gone.
QEL_EXPORT void dgetri(const std::int32_t* n, double* a, const std::int32_t* lda, const std::int32_t* ipiv,
                       double* work, const std::int32_t* lwork, std::int32_t* info) {
  LapackFrame f("DGETRI", info, {lwork});
  const Int n_ = f.in(n), lda_ = f.in(lda), lwork_ = f.in(lwork);
  // The pivots are only read, so they go through in_array and reach the body as const. For a
  // square matrix the count n_ agrees with the min(m, n) of dgetrf.
  const Int* piv = f.in_array(ipiv, n_);
  f.run([&](Int& inf) { qel::qel_lapack_dgetri(n_, a, lda_, piv, work, lwork_, inf); });
}

// Inverts a triangular matrix in place. uplo picks the triangle and diag tells whether its
// diagonal is taken as ones; no pivots are involved.
QEL_EXPORT void dtrtri(const char* uplo, const char* diag, const std::int32_t* n, double* a,
                       const std::int32_t* lda, std::int32_t* info) {
  LapackFrame f("DTRTRI", info);
  const Int n_ = f.in(n), lda_ = f.in(lda);
  f.run([&](Int& inf) { qel::qel_lapack_dtrtri(*uplo, *diag, n_, a, lda_, inf); });
}

// LU factorization of a tridiagonal matrix held as three diagonals. Row interchanges can create a
// second superdiagonal, which du2 receives, so dgttrs needs all four arrays and ipiv.
QEL_EXPORT void dgttrf(const std::int32_t* n, double* dl, double* d, double* du, double* du2,
                       std::int32_t* ipiv, std::int32_t* info) {
  LapackFrame f("DGTTRF", info);
  const Int n_ = f.in(n);
  Int* piv = f.out_array(ipiv, n_);
  f.run([&](Int& inf) { qel::qel_lapack_dgttrf(n_, dl, d, du, du2, piv, inf); });
}

// Solves with the factors from dgttrf. They are const here, so one factorization can serve many
// calls; only b is overwritten.
QEL_EXPORT void dgttrs(const char* trans, const std::int32_t* n, const std::int32_t* nrhs, const double* dl,
                       const double* d, const double* du, const double* du2, const std::int32_t* ipiv,
                       double* b, const std::int32_t* ldb, std::int32_t* info) {
  LapackFrame f("DGTTRS", info);
  const Int n_ = f.in(n), nrhs_ = f.in(nrhs), ldb_ = f.in(ldb);
  const Int* piv = f.in_array(ipiv, n_);
  f.run([&](Int& inf) { qel::qel_lapack_dgttrs(*trans, n_, nrhs_, dl, d, du, du2, piv, b, ldb_, inf); });
}

// Solves a band system with kl subdiagonals and ku superdiagonals. Pivoting widens the upper band
// by kl, so ab needs 2*kl + ku + 1 rows: with kl = 2 and ku = 1 that is 6, not 4.
QEL_EXPORT void dgbsv(const std::int32_t* n, const std::int32_t* kl, const std::int32_t* ku,
                      const std::int32_t* nrhs, double* ab, const std::int32_t* ldab, std::int32_t* ipiv,
                      double* b, const std::int32_t* ldb, std::int32_t* info) {
  LapackFrame f("DGBSV ", info);
  const Int n_ = f.in(n), kl_ = f.in(kl), ku_ = f.in(ku), nrhs_ = f.in(nrhs), ldab_ = f.in(ldab),
            ldb_ = f.in(ldb);
  Int* piv = f.out_array(ipiv, n_);
  f.run([&](Int& inf) { qel::qel_lapack_dgbsv(n_, kl_, ku_, nrhs_, ab, ldab_, piv, b, ldb_, inf); });
}

// Complex twin of dgesv. The signature names zcomplex directly, so the pointers pass to the body
// without casts.
QEL_EXPORT void zgesv(const std::int32_t* n, const std::int32_t* nrhs, qel::zcomplex* a,
                      const std::int32_t* lda, std::int32_t* ipiv, qel::zcomplex* b, const std::int32_t* ldb,
                      std::int32_t* info) {
  LapackFrame f("ZGESV ", info);
  const Int n_ = f.in(n), nrhs_ = f.in(nrhs), lda_ = f.in(lda), ldb_ = f.in(ldb);
  Int* piv = f.out_array(ipiv, n_);
  f.run([&](Int& inf) { qel::qel_lapack_zgesv(n_, nrhs_, a, lda_, piv, b, ldb_, inf); });
}

QEL_EXPORT void zgetrf(const std::int32_t* m, const std::int32_t* n, qel::zcomplex* a,
                       const std::int32_t* lda, std::int32_t* ipiv, std::int32_t* info) {
  LapackFrame f("ZGETRF", info);
  const Int m_ = f.in(m), n_ = f.in(n), lda_ = f.in(lda);
  // Same pivot count as in dgetrf; std::min needs both arguments of one type, which the Int locals
  // give.
  Int* piv = f.out_array(ipiv, std::min(m_, n_));
  f.run([&](Int& inf) { qel::qel_lapack_zgetrf(m_, n_, a, lda_, piv, inf); });
}

// Complex twin of dgetri: ipiv is input from zgetrf or zgesv, and work holds complex entries, so
// lwork counts those.
QEL_EXPORT void zgetri(const std::int32_t* n, qel::zcomplex* a, const std::int32_t* lda,
                       const std::int32_t* ipiv, qel::zcomplex* work, const std::int32_t* lwork,
                       std::int32_t* info) {
  LapackFrame f("ZGETRI", info, {lwork});
  const Int n_ = f.in(n), lda_ = f.in(lda), lwork_ = f.in(lwork);
  const Int* piv = f.in_array(ipiv, n_);
  f.run([&](Int& inf) { qel::qel_lapack_zgetri(n_, a, lda_, piv, work, lwork_, inf); });
}

QEL_EXPORT void ztrtri(const char* uplo, const char* diag, const std::int32_t* n, qel::zcomplex* a,
                       const std::int32_t* lda, std::int32_t* info) {
  LapackFrame f("ZTRTRI", info);
  const Int n_ = f.in(n), lda_ = f.in(lda);
  f.run([&](Int& inf) { qel::qel_lapack_ztrtri(*uplo, *diag, n_, a, lda_, inf); });
}

// Complex twin of dgbsv, with the same widened band storage in ab and n pivots returned in ipiv.
QEL_EXPORT void zgbsv(const std::int32_t* n, const std::int32_t* kl, const std::int32_t* ku,
                      const std::int32_t* nrhs, qel::zcomplex* ab, const std::int32_t* ldab,
                      std::int32_t* ipiv, qel::zcomplex* b, const std::int32_t* ldb, std::int32_t* info) {
  LapackFrame f("ZGBSV ", info);
  const Int n_ = f.in(n), kl_ = f.in(kl), ku_ = f.in(ku), nrhs_ = f.in(nrhs), ldab_ = f.in(ldab),
            ldb_ = f.in(ldb);
  Int* piv = f.out_array(ipiv, n_);
  f.run([&](Int& inf) { qel::qel_lapack_zgbsv(n_, kl_, ku_, nrhs_, ab, ldab_, piv, b, ldb_, inf); });
}

// Returns sqrt(x*x + y*y) computed so that the squares do not overflow needlessly; 3 and 4 give 5.
// There is no info argument and the result is the return value, so no frame is built.
QEL_EXPORT double dlapy2(const double* x, const double* y) {
  // Without a frame, the error handler is installed here by hand, before the body runs. Nothing in
  // this function puts an earlier handler back.
  qel::qel_serv_set_xerbla(&qel::qel_iface_xerbla);
  return qel::qel_lapack_dlapy2(*x, *y);
}

}  // extern "C"
