// The exported Cholesky, packed and packed triangular routines, real and complex, each a frame
// around one body.
#include <cstdint>

#include "interface/export.h"
#include "interface/lapack_frame.h"
#include "lapack/linear/cholesky.h"
#include "lapack/linear/packed.h"

using qel::Int;
using qel::LapackFrame;

extern "C" {

// Lets Fortran-style callers reach the Cholesky and packed triangular bodies: each routine reads
// its 32-bit scalars through their addresses, widens them and hands the caller's own matrices to
// one body. No array temporary or integer output slot is made here, so the frame has nothing to
// allocate, the body runs in every call, and info is the only value the frame stores back. The
// scalar addresses and info are dereferenced before the body can check an argument, so they must
// be valid even when n is 0.
QEL_EXPORT void dpotrf(const char* uplo, const std::int32_t* n, double* a, const std::int32_t* lda,
                       std::int32_t* info) {
  LapackFrame f("DPOTRF", info);
  // Widening keeps index arithmetic in range: with n = lda = 50000 the last entry lies at offset
  // 49999 + 49999 * 50000 = 2499999999, beyond 32 bits.
  const Int n_ = f.in(n), lda_ = f.in(lda);
  f.run([&](Int& inf) { qel::qel_lapack_dpotrf(*uplo, n_, a, lda_, inf); });
}

// Factors and solves in one call, overwriting both arrays: a receives the factor and b the
// solution. A positive info means that the factorization stopped, and then b holds no solution.
QEL_EXPORT void dposv(const char* uplo, const std::int32_t* n, const std::int32_t* nrhs, double* a,
                      const std::int32_t* lda, double* b, const std::int32_t* ldb, std::int32_t* info) {
  LapackFrame f("DPOSV ", info);
  const Int n_ = f.in(n), nrhs_ = f.in(nrhs), lda_ = f.in(lda), ldb_ = f.in(ldb);
  f.run([&](Int& inf) { qel::qel_lapack_dposv(*uplo, n_, nrhs_, a, lda_, b, ldb_, inf); });
}

// Takes the factor that dpotrf left in a, not the original matrix, and needs the same uplo; the
// inverse replaces the factor in that triangle.
QEL_EXPORT void dpotri(const char* uplo, const std::int32_t* n, double* a, const std::int32_t* lda,
                       std::int32_t* info) {
  LapackFrame f("DPOTRI", info);
  const Int n_ = f.in(n), lda_ = f.in(lda);
  f.run([&](Int& inf) { qel::qel_lapack_dpotri(*uplo, n_, a, lda_, inf); });
}

// Packed storage holds one triangle column by column without gaps, so there is no leading
// dimension to pass; n = 4 needs 4 * 5 / 2 = 10 entries in ap.
QEL_EXPORT void dpptrf(const char* uplo, const std::int32_t* n, double* ap, std::int32_t* info) {
  LapackFrame f("DPPTRF", info);
  const Int n_ = f.in(n);
  f.run([&](Int& inf) { qel::qel_lapack_dpptrf(*uplo, n_, ap, inf); });
}

// The factor from dpptrf is only read, so one factorization can serve several calls with different
// right-hand sides; b is overwritten.
QEL_EXPORT void dpptrs(const char* uplo, const std::int32_t* n, const std::int32_t* nrhs, const double* ap,
                       double* b, const std::int32_t* ldb, std::int32_t* info) {
  LapackFrame f("DPPTRS", info);
  const Int n_ = f.in(n), nrhs_ = f.in(nrhs), ldb_ = f.in(ldb);
  f.run([&](Int& inf) { qel::qel_lapack_dpptrs(*uplo, n_, nrhs_, ap, b, ldb_, inf); });
}

QEL_EXPORT void dpptri(const char* uplo, const std::int32_t* n, double* ap, std::int32_t* info) {
  LapackFrame f("DPPTRI", info);
  const Int n_ = f.in(n);
  f.run([&](Int& inf) { qel::qel_lapack_dpptri(*uplo, n_, ap, inf); });
}

// Works on a triangular matrix in its own right, with no prior factorization. When diag is "U" the
// diagonal counts as ones and its stored entries are not used.
QEL_EXPORT void dtptri(const char* uplo, const char* diag, const std::int32_t* n, double* ap,
                       std::int32_t* info) {
  LapackFrame f("DTPTRI", info);
  const Int n_ = f.in(n);
  f.run([&](Int& inf) { qel::qel_lapack_dtptri(*uplo, *diag, n_, ap, inf); });
}

QEL_EXPORT void dtptrs(const char* uplo, const char* trans, const char* diag, const std::int32_t* n,
                       const std::int32_t* nrhs, const double* ap, double* b, const std::int32_t* ldb,
                       std::int32_t* info) {
  LapackFrame f("DTPTRS", info);
  const Int n_ = f.in(n), nrhs_ = f.in(nrhs), ldb_ = f.in(ldb);
  f.run([&](Int& inf) { qel::qel_lapack_dtptrs(*uplo, *trans, *diag, n_, nrhs_, ap, b, ldb_, inf); });
}

// The complex matrix is Hermitian, not merely symmetric: the triangle that uplo does not name is
// implied as the conjugate of the stored one.
QEL_EXPORT void zpotrf(const char* uplo, const std::int32_t* n, qel::zcomplex* a, const std::int32_t* lda,
                       std::int32_t* info) {
  LapackFrame f("ZPOTRF", info);
  const Int n_ = f.in(n), lda_ = f.in(lda);
  f.run([&](Int& inf) { qel::qel_lapack_zpotrf(*uplo, n_, a, lda_, inf); });
}

QEL_EXPORT void zposv(const char* uplo, const std::int32_t* n, const std::int32_t* nrhs, qel::zcomplex* a,
                      const std::int32_t* lda, qel::zcomplex* b, const std::int32_t* ldb,
                      std::int32_t* info) {
  LapackFrame f("ZPOSV ", info);
  const Int n_ = f.in(n), nrhs_ = f.in(nrhs), lda_ = f.in(lda), ldb_ = f.in(ldb);
  f.run([&](Int& inf) { qel::qel_lapack_zposv(*uplo, n_, nrhs_, a, lda_, b, ldb_, inf); });
}

QEL_EXPORT void zpotri(const char* uplo, const std::int32_t* n, qel::zcomplex* a, const std::int32_t* lda,
                       std::int32_t* info) {
  LapackFrame f("ZPOTRI", info);
  const Int n_ = f.in(n), lda_ = f.in(lda);
  f.run([&](Int& inf) { qel::qel_lapack_zpotri(*uplo, n_, a, lda_, inf); });
}

QEL_EXPORT void zpptrf(const char* uplo, const std::int32_t* n, qel::zcomplex* ap, std::int32_t* info) {
  LapackFrame f("ZPPTRF", info);
  const Int n_ = f.in(n);
  f.run([&](Int& inf) { qel::qel_lapack_zpptrf(*uplo, n_, ap, inf); });
}

QEL_EXPORT void zpptrs(const char* uplo, const std::int32_t* n, const std::int32_t* nrhs,
                       const qel::zcomplex* ap, qel::zcomplex* b, const std::int32_t* ldb,
                       std::int32_t* info) {
  LapackFrame f("ZPPTRS", info);
  const Int n_ = f.in(n), nrhs_ = f.in(nrhs), ldb_ = f.in(ldb);
  f.run([&](Int& inf) { qel::qel_lapack_zpptrs(*uplo, n_, nrhs_, ap, b, ldb_, inf); });
}

QEL_EXPORT void zpptri(const char* uplo, const std::int32_t* n, qel::zcomplex* ap, std::int32_t* info) {
  LapackFrame f("ZPPTRI", info);
  const Int n_ = f.in(n);
  f.run([&](Int& inf) { qel::qel_lapack_zpptri(*uplo, n_, ap, inf); });
}

QEL_EXPORT void ztptri(const char* uplo, const char* diag, const std::int32_t* n, qel::zcomplex* ap,
                       std::int32_t* info) {
  LapackFrame f("ZTPTRI", info);
  const Int n_ = f.in(n);
  f.run([&](Int& inf) { qel::qel_lapack_ztptri(*uplo, *diag, n_, ap, inf); });
}

// Here trans "T" and "C" ask for different systems, since only "C" conjugates the matrix; in the
// real dtptrs the two coincide.
QEL_EXPORT void ztptrs(const char* uplo, const char* trans, const char* diag, const std::int32_t* n,
                       const std::int32_t* nrhs, const qel::zcomplex* ap, qel::zcomplex* b,
                       const std::int32_t* ldb, std::int32_t* info) {
  LapackFrame f("ZTPTRS", info);
  const Int n_ = f.in(n), nrhs_ = f.in(nrhs), ldb_ = f.in(ldb);
  f.run([&](Int& inf) { qel::qel_lapack_ztptrs(*uplo, *trans, *diag, n_, nrhs_, ap, b, ldb_, inf); });
}

}  // extern "C"
