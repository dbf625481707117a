// The left side of the complex triangular multiply of CPU type 2: six case drivers, B := op(A)*B
// in place with B already times alpha, and the six kernels of their diagonal blocks.
//
// A case driver takes B in chunks of 1000 columns and splits the rows in two: h rows (128 above
// 128 rows, the largest multiple of 8 up to m/2 above 16, else 8) and the other m - h. The block
// whose new rows need both (the top one when op(A) is upper) is first multiplied by its own
// diagonal block, then gains op(A's off-diagonal block) times the other block's rows, which still
// hold their old values, and only then is the other block multiplied by its diagonal block.
// Blocks of at most 8 rows go to the kernel.
#include <algorithm>

#include "blas/dispatch/zgemm.h"
#include "blas/kernels/ssse3/ztrmm_ssse3.h"

namespace qel {

namespace {

using ztrmm::Left;

template <Left C>
constexpr Op left_op = C == Left::UN || C == Left::LN   ? Op::NoTrans
                       : C == Left::UT || C == Left::LT ? Op::Trans
                                                        : Op::ConjTrans;

/// Whether the block handled first is the top one: op(A) upper (upper N, lower T and C).
template <Left C>
constexpr bool first_on_top = C == Left::UN || C == Left::LT || C == Left::LC;

template <Left C, ztrmm::ztrmm_left_fn& Kernel>
void left_case(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  constexpr zcomplex one{1.0, 0.0};
  constexpr Int chunk = 1000;
  const Int h = m > 128 ? 128 : m > 16 ? m / 2 / 8 * 8 : 8;
  const Int f = m - h;
  // First and last block's first rows.
  const Int r1 = first_on_top<C> ? 0 : h, r2 = first_on_top<C> ? f : 0;
  // op(A)(first rows, last rows), as stored.
  const zcomplex* off = left_op<C> == Op::NoTrans ? a + r1 + r2 * lda : a + r2 + r1 * lda;
  for (Int c0 = 0; c0 < n; c0 += chunk) {
    const Int nc = std::min(chunk, n - c0);
    zcomplex* bc = b + c0 * ldb;
    if (m <= 8) {
      Kernel(diag, m, nc, a, lda, bc, ldb);
      continue;
    }
    left_case<C, Kernel>(diag, f, nc, a + r1 * (lda + 1), lda, bc + r1, ldb);
    qel_blas_zgemm_ssse3(left_op<C>, Op::NoTrans, f, nc, h, one, off, lda, bc + r2, ldb, one, bc + r1, ldb);
    left_case<C, Kernel>(diag, h, nc, a + r2 * (lda + 1), lda, bc + r2, ldb);
  }
}

}  // namespace

void qel_blas_ssse3_ztrmm_kernel_lun(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b,
                                     Int ldb) {
  ztrmm::left_kernel<trxm::Sse3Z, Left::UN>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrmm_kernel_lln(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b,
                                     Int ldb) {
  ztrmm::left_kernel<trxm::Sse3Z, Left::LN>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrmm_kernel_lut(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b,
                                     Int ldb) {
  ztrmm::left_kernel<trxm::Sse3Z, Left::UT>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrmm_kernel_llt(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b,
                                     Int ldb) {
  ztrmm::left_kernel<trxm::Sse3Z, Left::LT>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrmm_kernel_luc(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b,
                                     Int ldb) {
  ztrmm::left_kernel<trxm::Sse3Z, Left::UC>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrmm_kernel_llc(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b,
                                     Int ldb) {
  ztrmm::left_kernel<trxm::Sse3Z, Left::LC>(diag, m, n, a, lda, b, ldb);
}

void qel_blas_ssse3_ztrmm_lun(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  left_case<Left::UN, qel_blas_ssse3_ztrmm_kernel_lun>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrmm_lln(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  left_case<Left::LN, qel_blas_ssse3_ztrmm_kernel_lln>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrmm_lut(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  left_case<Left::UT, qel_blas_ssse3_ztrmm_kernel_lut>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrmm_llt(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  left_case<Left::LT, qel_blas_ssse3_ztrmm_kernel_llt>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrmm_luc(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  left_case<Left::UC, qel_blas_ssse3_ztrmm_kernel_luc>(diag, m, n, a, lda, b, ldb);
}
void qel_blas_ssse3_ztrmm_llc(Diag diag, Int m, Int n, const zcomplex* a, Int lda, zcomplex* b, Int ldb) {
  left_case<Left::LC, qel_blas_ssse3_ztrmm_kernel_llc>(diag, m, n, a, lda, b, ldb);
}

}  // namespace qel
