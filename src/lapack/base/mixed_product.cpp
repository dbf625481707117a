// Products of a complex matrix and a real one.
#include "lapack/base/mixed_product.h"

#include "blas/drivers/dgemm_omp.h"

namespace qel {

namespace {

/// The seven steps of both products: split one part, multiply, store it into C; twice.
template <class Multiply>
void by_parts(Int m, Int n, const zcomplex* z, Int ldz, zcomplex* c, Int ldc, double* rwork,
              Multiply multiply) {
  // An empty product returns before anything is written, so C and rwork keep their contents.
  if (m <= 0 || n <= 0) return;
  double* part = rwork;
  // rwork is split into two packed m x n halves with leading dimension m: for m = 3 and n = 2 the
  // product starts at rwork + 6.
  double* product = rwork + m * n;
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) part[i + j * m] = z[i + j * ldz].re;
  multiply(part, product);
  // The first pass writes whole elements with a zero imaginary part. The second sets only im, so
  // the real parts stored here survive.
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) c[i + j * ldc] = zcomplex{product[i + j * m], 0.0};
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) part[i + j * m] = z[i + j * ldz].im;
  multiply(part, product);
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) c[i + j * ldc].im = product[i + j * m];
}

}  // namespace

void qel_lapack_zlarcm(Int m, Int n, const double* a, Int lda, const zcomplex* b, Int ldb, zcomplex* c,
                       Int ldc, double* rwork) {
  by_parts(m, n, b, ldb, c, ldc, rwork, [&](const double* part, double* product) {
    // The real factor stands on the left, so the inner dimension is m; beta is 0.0 because product
    // holds no earlier result to add to.
    qel_blas_dgemm(Op::NoTrans, Op::NoTrans, m, n, m, 1.0, a, lda, part, m, 0.0, product, m);
  });
}

void qel_lapack_zlacrm(Int m, Int n, const zcomplex* a, Int lda, const double* b, Int ldb, zcomplex* c,
                       Int ldc, double* rwork) {
  by_parts(m, n, a, lda, c, ldc, rwork, [&](const double* part, double* product) {
    qel_blas_dgemm(Op::NoTrans, Op::NoTrans, m, n, n, 1.0, part, m, b, ldb, 0.0, product, m);
  });
}

}  // namespace qel
