// The exported Cholesky, packed and packed triangular routines, each a frame around one body.
#include <cstdint>

#include "interface/export.h"
#include "interface/lapack_frame.h"
#include "lapack/linear/packed.h"

using qel::Int;
using qel::LapackFrame;

extern "C" {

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

}  // extern "C"
