// The band driver: checks under its own name, then the band LU and the band solve.
#include "lapack/band/gbsv.h"

#include <algorithm>

#include "lapack/band/gbtrf.h"
#include "lapack/band/gbtrs.h"
#include "service/error.h"

namespace qel {

// Tests the arguments in order, so that info is minus the position of the first bad one, then
// factors ab and solves with those factors.
template <Scalar T>
void gbsv(Int n, Int kl, Int ku, Int nrhs, T* ab, Int ldab, Int* ipiv, T* b, Int ldb, Int& info) {
  info = 0;
  if (n < 0) {
    info = -1;
  } else if (kl < 0) {
    info = -2;
  } else if (ku < 0) {
    info = -3;
  } else if (nrhs < 0) {
    info = -4;
  } else if (ldab < 2 * kl + ku + 1) {
    // With kl = 2 and ku = 1, ldab must be at least 6.
    info = -6;
  } else if (ldb < std::max<Int>(1, n)) {
    info = -9;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZGBSV " : "DGBSV ", -info);
    return;
  }
  gbtrf(n, n, kl, ku, ab, ldab, ipiv, info);
  // A positive info means a zero or NaN pivot, which the triangular solve would divide by.
  if (info == 0) band_solve<T>(Op::NoTrans, n, kl, ku, nrhs, ab, ldab, ipiv, b, ldb);
}

template void gbsv<double>(Int, Int, Int, Int, double*, Int, Int*, double*, Int, Int&);
template void gbsv<zcomplex>(Int, Int, Int, Int, zcomplex*, Int, Int*, zcomplex*, Int, Int&);

}  // namespace qel
