// The tridiagonal reduction kernels of CPU type 3: SSE3 and the packed complex bodies.
#include "core/lanes.h"
#include "lapack/kernels/common/tridiag_complex.h"
#include "lapack/kernels/common/tridiag_real.h"
#include "lapack/symmetric/tridiag_kernels.h"

namespace qel {

// x and y come without an increment, so a strided vector has to be packed by the caller first. y
// is both read and written, through beta.
void qel_lapack_dsymv_blk_sse42(Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda,
                                const double* x, double beta, double* y) {
  tridiag::dsymv_blk<Sse3>(uplo, m, n, alpha, a, lda, x, beta, y);
}

void qel_lapack_dsyr2_blk_sse42(Uplo uplo, Int m, Int n, double alpha, const double* x, const double* y,
                                double* a, Int lda) {
  // Both vectors are const and a is the one output.
  tridiag::dsyr2_blk<Sse3>(uplo, m, n, alpha, x, y, a, lda);
}

void qel_lapack_dsyr2k_blk_sse42(Uplo uplo, Int m, Int k, Int n, const double* a, Int lda, const double* b,
                                 Int ldb, double* c, Int ldc) {
  // The signature carries no scalar factor, so the sign and scale of the update are settled in the
  // shared body and not by the caller.
  tridiag::dsyr2k_blk<Sse3, false>(uplo, m, k, n, a, lda, b, ldb, c, ldc);
}

void qel_lapack_zhemv_blk_sse42(Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                                const zcomplex* x, zcomplex beta, zcomplex* y) {
  tridiag::zhemv_blk<Sse3, true>(uplo, m, n, alpha, a, lda, x, beta, y);
}

void qel_lapack_zher2_blk_sse42(Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* x, const zcomplex* y,
                                zcomplex* a, Int lda) {
  tridiag::zher2_blk<Sse3, true>(uplo, m, n, alpha, x, y, a, lda);
}

void qel_lapack_zher2k_blk_sse42(Uplo uplo, Int m, Int k, Int n, const zcomplex* a, Int lda,
                                 const zcomplex* b, Int ldb, zcomplex* c, Int ldc) {
  // This call names no lane type, unlike the other five, so replacing Sse3 in those would leave
  // this kernel's arithmetic as it is.
  tridiag::zher2k_blk<true>(uplo, m, k, n, a, lda, b, ldb, c, ldc);
}

}  // namespace qel
