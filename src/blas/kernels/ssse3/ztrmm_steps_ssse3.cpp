// The right diagonal steps of the complex triangular multiply of CPU type 2: B := alpha*B*op(T) in
// place on one panel, T the panel's triangle, in row blocks of 192 and strips of 4 columns.
//
// Each strip first gets its own triangle from the narrow kernel; the rest of its sum, from the
// columns that feed it, comes from the multiply on a pre-packed left operand. The row block is
// packed once, times alpha, after the first strip's kernel call (those columns are never a feed).
// op(T) upper walks the strips from the right, the feeds lying to the left; op(T) lower walks from
// the left, the feeds to the right. Either way the feeds still hold their old values.
#include <algorithm>

#include "blas/dispatch/zgemm.h"
#include "blas/kernels/common/ztrmm/packed_multiply.h"
#include "blas/kernels/common/ztrmm/right23.h"
#include "blas/kernels/ssse3/ztrmm_ssse3.h"

namespace qel {

namespace {

using ztrmm::Right;

constexpr Int kRowBlock = 192, kStrip = 4;

template <Right C>
constexpr Op right_op = C == Right::UN || C == Right::LN   ? Op::NoTrans
                        : C == Right::UT || C == Right::LT ? Op::Trans
                                                           : Op::ConjTrans;

/// Zeros column `col` of every run of the packed row block.
void zero_packed_column(zcomplex* buf, Int runs, Int ps, Int col) {
  for (Int p = 0; p < runs; ++p) {
    buf[p * ps + 2 * col] = {0.0, 0.0};
    buf[p * ps + 2 * col + 1] = {0.0, 0.0};
  }
}

template <Right C, ztrmm::ztrmm_right_fn& Kernel>
void right_step(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda, zcomplex* b, Int ldb,
                zcomplex* buf) {
  if (n <= kStrip) {
    Kernel(diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  const Int ps = 2 * (n + n % 2);
  if (m < 1) return;
  constexpr zcomplex one{1.0, 0.0};
  constexpr bool from_right = ztrmm::right_upper<C>;
  for (Int r = 0; r < m; r += kRowBlock) {
    const Int mb = std::min(kRowBlock, m - r);
    zcomplex* br = b + r;
    // Strip at column c, w wide, fed by k columns.
    const auto strip = [&](Int c, Int w, Int k, bool first) {
      Kernel(diag, mb, w, alpha, a + c + c * lda, lda, br + c * ldb, ldb);
      if (first) qel_blas_ssse3_zgemm_copya_n(mb, n, br, ldb, buf, ps, alpha);
      if (k < 1) return;
      if constexpr (from_right) {
        // The feeds are columns 0..k-1. An odd k also reads packed column k, which the multiply
        // meets with zeros; column k may hold alpha times a finished strip and overflow to
        // infinity, whose product with zero is NaN. No later strip reads it.
        if (k % 2 != 0) zero_packed_column(buf, mb / 2, ps, k);
        const zcomplex* ablock = ztrmm::right_trans<C> ? a + c : a + c * lda;
        qel_blas_ssse3_zgemm_packed_a(Op::NoTrans, right_op<C>, mb, kStrip, k, alpha, br, ldb, buf, ps,
                                      ablock, lda, one, br + c * ldb, ldb);
      } else {
        // The feeds are columns c+4..n-1; an odd k reads the zero column that an odd n leaves.
        const Int f = c + kStrip;
        const zcomplex* ablock = ztrmm::right_trans<C> ? a + c + f * lda : a + f + c * lda;
        qel_blas_ssse3_zgemm_packed_a(Op::NoTrans, right_op<C>, mb, kStrip, k, alpha, br + f * ldb, ldb,
                                      buf + 2 * f, ps, ablock, lda, one, br + c * ldb, ldb);
      }
    };
    if constexpr (from_right) {
      for (Int j = n - 1; j >= 0; j -= kStrip) {
        const Int c = std::max(j - (kStrip - 1), Int{0});
        strip(c, j - c + 1, c, j == n - 1);
      }
    } else {
      for (Int c = 0; c < n; c += kStrip) {
        const Int w = std::min(c + kStrip, n) - c;
        strip(c, w, n - c - w, c == 0);
      }
    }
  }
}

}  // namespace

void qel_blas_ssse3_ztrmm_step_run(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                                   zcomplex* b, Int ldb, zcomplex* buf) {
  right_step<Right::UN, qel_blas_ssse3_ztrmm_kernel_run>(diag, m, n, alpha, a, lda, b, ldb, buf);
}
void qel_blas_ssse3_ztrmm_step_rln(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                                   zcomplex* b, Int ldb, zcomplex* buf) {
  right_step<Right::LN, qel_blas_ssse3_ztrmm_kernel_rln>(diag, m, n, alpha, a, lda, b, ldb, buf);
}
void qel_blas_ssse3_ztrmm_step_rut(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                                   zcomplex* b, Int ldb, zcomplex* buf) {
  right_step<Right::UT, qel_blas_ssse3_ztrmm_kernel_rut>(diag, m, n, alpha, a, lda, b, ldb, buf);
}
void qel_blas_ssse3_ztrmm_step_rlt(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                                   zcomplex* b, Int ldb, zcomplex* buf) {
  right_step<Right::LT, qel_blas_ssse3_ztrmm_kernel_rlt>(diag, m, n, alpha, a, lda, b, ldb, buf);
}
void qel_blas_ssse3_ztrmm_step_ruc(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                                   zcomplex* b, Int ldb, zcomplex* buf) {
  right_step<Right::UC, qel_blas_ssse3_ztrmm_kernel_ruc>(diag, m, n, alpha, a, lda, b, ldb, buf);
}
void qel_blas_ssse3_ztrmm_step_rlc(Diag diag, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                                   zcomplex* b, Int ldb, zcomplex* buf) {
  right_step<Right::LC, qel_blas_ssse3_ztrmm_kernel_rlc>(diag, m, n, alpha, a, lda, b, ldb, buf);
}

}  // namespace qel
