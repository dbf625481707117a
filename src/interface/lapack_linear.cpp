// The exported LAPACK routines for linear systems, each a frame around one body, and the
// utility `dlapy2`.
#include <algorithm>
#include <cstdint>

#include "interface/export.h"
#include "interface/iface.h"
#include "interface/lapack_frame.h"
#include "lapack/band/tridiagonal.h"
#include "lapack/base/norms.h"
#include "service/error.h"

using qel::Int;
using qel::LapackFrame;

extern "C" {

QEL_EXPORT void dgttrf(const std::int32_t* n, double* dl, double* d, double* du, double* du2,
                       std::int32_t* ipiv, std::int32_t* info) {
  LapackFrame f("DGTTRF", info);
  const Int n_ = f.in(n);
  Int* piv = f.out_array(ipiv, n_);
  f.run([&](Int& inf) { qel::qel_lapack_dgttrf(n_, dl, d, du, du2, piv, inf); });
}

QEL_EXPORT void dgttrs(const char* trans, const std::int32_t* n, const std::int32_t* nrhs, const double* dl,
                       const double* d, const double* du, const double* du2, const std::int32_t* ipiv,
                       double* b, const std::int32_t* ldb, std::int32_t* info) {
  LapackFrame f("DGTTRS", info);
  const Int n_ = f.in(n), nrhs_ = f.in(nrhs), ldb_ = f.in(ldb);
  const Int* piv = f.in_array(ipiv, n_);
  f.run([&](Int& inf) { qel::qel_lapack_dgttrs(*trans, n_, nrhs_, dl, d, du, du2, piv, b, ldb_, inf); });
}

QEL_EXPORT double dlapy2(const double* x, const double* y) {
  qel::qel_serv_set_xerbla(&qel::qel_iface_xerbla);
  return qel::qel_lapack_dlapy2(*x, *y);
}

}  // extern "C"
