// The single-thread triangular multiply of CPU type 2. The left side scales B by alpha and runs
// one of four case drivers, which peel 64- or 128-row blocks off the triangle and end in leaves of
// at most 64 rows. The right side folds alpha into the coefficients: it walks B in 128-column
// blocks, each packed once per 512 rows (times alpha) and added to the blocks it feeds through the
// multiply on a packed A panel, then multiplied by its own triangle in strips of 4 columns.
#include <algorithm>
#include <cassert>

#include "blas/dispatch/dgemm.h"
#include "blas/dispatch/level1.h"
#include "blas/dispatch/level3r.h"
#include "blas/kernels/common/gemm/kernel23.h"
#include "blas/kernels/common/trmm/leaf23.h"
#include "blas/kernels/common/trmm/narrow23.h"
#include "blas/kernels/common/trmm/trmm23.h"
#include "core/lanes.h"

namespace qel {

using trmm23::Narrow;

void qel_blas_ssse3_dtrmm_copya(Uplo uplo, Op transa, Diag diag, Int m, const double* a, Int lda,
                                double* panel) {
  trmm23::pack_leaf(uplo, transa, diag, m, a, lda, panel);
}
void qel_blas_ssse3_dtrmm_kernel_1(Int m, Int n, const double* panel, double* work, double* b, Int ldb,
                                   Diag diag) {
  trmm23::leaf_kernel<Sse3, false>(m, n, panel, work, b, ldb, diag);
}
void qel_blas_ssse3_dtrmm_kernel_2(Int m, Int n, const double* panel, double* work, double* b, Int ldb,
                                   Diag diag) {
  trmm23::leaf_kernel<Sse3, true>(m, n, panel, work, b, ldb, diag);
}
void qel_blas_ssse3_dtrmm_kernel_small(Side /*side*/, Uplo uplo, Op transa, Diag diag, Int m, Int n,
                                       const double* a, Int lda, double* b, Int ldb) {
  trmm23::small_every_term<Sse3>(uplo, transa, diag, m, n, a, lda, b, ldb);
}

void qel_blas_ssse3_dtrmm_kernel_run(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm23::narrow<Sse3, Narrow::UN, qel_blas_dscal_ssse3>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_ssse3_dtrmm_kernel_rlt(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm23::narrow<Sse3, Narrow::LT, qel_blas_dscal_ssse3>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_ssse3_dtrmm_kernel_rln(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm23::narrow<Sse3, Narrow::LN, qel_blas_dscal_ssse3>(d, m, n, al, a, lda, b, ldb);
}
void qel_blas_ssse3_dtrmm_kernel_rut(Diag d, Int m, Int n, double al, const double* a, Int lda, double* b,
                                     Int ldb) {
  trmm23::narrow<Sse3, Narrow::UT, qel_blas_dscal_ssse3>(d, m, n, al, a, lda, b, ldb);
}

void qel_blas_ssse3_dgemm_packed_a(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                                   Int lda, const double* apacked, Int ldapacked, const double* b, Int ldb,
                                   double beta, double* c, Int ldc) {
  if (m < 1 || n < 1) return;
  if (beta != 1.0) qel_blas_dgemm_scalec_ssse3_entry2(m, n, beta, c, ldc);
  if (alpha == 0.0) return;
  // The B area holds 10000 columns of 256 steps; a deeper product would not fit it.
  assert(k <= 256);
  if (m < 3 || n < 3 || k < 3 || k > 256) {
    qel_blas_ssse3_dgemm_small_entry2(transa, transb, m, n, k, alpha, a, lda, b, ldb, 1.0, c, ldc);
    return;
  }
  Int mb = m, nb = 0, kb = k;
  qel_blas_dgemm_blksz_ssse3(m, n, k, mb, nb, kb);
  const Int kpad = round_up4(k), ldpb = 4 * kpad;
  void* raw = nullptr;
  double *unused = nullptr, *bbuf = nullptr, *work = nullptr;
  qel_blas_ssse3_dgemm_getbufs(0, nb, kpad, raw, unused, bbuf, work);
  if (raw == nullptr) {
    // Without the B area the unpacked A gives the same product through the small multiply.
    qel_blas_ssse3_dgemm_small_entry2(transa, transb, m, n, k, alpha, a, lda, b, ldb, 1.0, c, ldc);
    return;
  }
  const bool tb = transb != Op::NoTrans;
  dgemm_copyb_fn* copy = tb ? &qel_blas_dgemm_copybt_ssse3_entry2 : &qel_blas_dgemm_copybn_ssse3_entry2;
  const Int m4 = m - m % 4, mr = m - m4;
  const double* ar = transa == Op::NoTrans ? a + m4 : a + m4 * lda;
  for (Int j0 = 0; j0 < n; j0 += nb) {
    const Int nbj = std::min(nb, n - j0);
    const double* bj = tb ? b + j0 : b + j0 * ldb;
    copy(k, nbj, bj, ldb, bbuf, ldpb);
    if (m4 > 0)
      qel_blas_ssse3_dgemm_kernel(Op::NoTrans, m4, nbj, kpad, apacked, ldapacked, bbuf, ldpb, c + j0 * ldc,
                                  ldc, work);
    if (mr > 0)
      qel_blas_ssse3_dgemm_small_entry2(transa, transb, mr, nbj, k, alpha, ar, lda, bj, ldb, 1.0,
                                        c + m4 + j0 * ldc, ldc);
  }
  qel_blas_ssse3_dgemm_freebufs(raw);
}

namespace {

/// The four left cases: which end of the triangle is peeled and what the updates read.
enum class LeftCase { UN, LN, UT, LT };

template <LeftCase C>
void left_case(Diag diag, Int m, Int n, const double* a, Int lda, double* b, Int ldb, double* abuf,
               double* bbuf, double* work);

/// A leaf of at most 64 rows on the columns of one chunk: the 4 x 4 kernel on the whole groups of
/// 4 rows and columns, the edge rows fed into them and then multiplied, the last columns alone.
template <LeftCase C>
void left_leaf(Diag diag, Int m, Int nb, const double* a, Int lda, double* b, Int ldb, double* abuf,
               double* work) {
  constexpr bool upper = C == LeftCase::UN || C == LeftCase::UT;
  constexpr bool notrans = C == LeftCase::UN || C == LeftCase::LN;
  constexpr Uplo uplo = upper ? Uplo::Upper : Uplo::Lower;
  constexpr Op op = notrans ? Op::NoTrans : Op::Trans;
  const auto A = [&](Int i, Int j) { return a + i + j * lda; };
  const auto B = [&](Int i, Int j) { return b + i + j * ldb; };
  const Int m4 = m - m % 4, mr = m - m4, nb4 = nb - nb % 4, nr = nb - nb4;
  if (m4 == 0) {
    qel_blas_ssse3_dtrmm_kernel_small(Side::Left, uplo, op, diag, m, nb, a, lda, b, ldb);
    return;
  }
  if constexpr (trmm23::effective_upper(uplo, op)) {
    qel_blas_ssse3_dtrmm_copya(uplo, op, diag, m4, a, lda, abuf);
    qel_blas_ssse3_dtrmm_kernel_1(m4, nb4, abuf, work, b, ldb, diag);
    if (mr > 0) {
      qel_blas_ssse3_dgemm_small(op, Op::NoTrans, m4, nb4, mr, 1.0, upper ? A(0, m4) : A(m4, 0), lda,
                                 B(m4, 0), ldb, 1.0, b, ldb);
      qel_blas_ssse3_dtrmm_kernel_small(Side::Left, uplo, op, diag, mr, nb4, A(m4, m4), lda, B(m4, 0), ldb);
    }
  } else {
    qel_blas_ssse3_dtrmm_copya(uplo, op, diag, m4, A(mr, mr), lda, abuf);
    qel_blas_ssse3_dtrmm_kernel_2(m4, nb4, abuf, work, B(m - 1, 0), ldb, diag);
    if (mr > 0) {
      qel_blas_ssse3_dgemm_small(op, Op::NoTrans, m4, nb4, mr, 1.0, upper ? A(0, mr) : A(mr, 0), lda, b, ldb,
                                 1.0, B(mr, 0), ldb);
      qel_blas_ssse3_dtrmm_kernel_small(Side::Left, uplo, op, diag, mr, nb4, a, lda, b, ldb);
    }
  }
  if (nr > 0) qel_blas_ssse3_dtrmm_kernel_small(Side::Left, uplo, op, diag, m, nr, a, lda, B(0, nb4), ldb);
}

/// Above 64 rows, a block of s rows (128 above 128 rows, else 64) is peeled from the end of the
/// triangle whose rows are finished last; the other part is done first, then takes the block's
/// contribution while the block still holds its input, and the block comes last.
template <LeftCase C>
void left_split(Diag diag, Int m, Int nb, const double* a, Int lda, double* b, Int ldb, double* abuf,
                double* bbuf, double* work) {
  const Int s = m > 128 ? 128 : 64, r = m - s;
  const auto A = [&](Int i, Int j) { return a + i + j * lda; };
  switch (C) {
    case LeftCase::UN:
      left_case<C>(diag, r, nb, a, lda, b, ldb, abuf, bbuf, work);
      qel_blas_dgemm_ssse3(Op::NoTrans, Op::NoTrans, r, nb, s, 1.0, A(0, r), lda, b + r, ldb, 1.0, b, ldb);
      left_case<C>(diag, s, nb, A(r, r), lda, b + r, ldb, abuf, bbuf, work);
      break;
    case LeftCase::LN:
      left_case<C>(diag, r, nb, A(s, s), lda, b + s, ldb, abuf, bbuf, work);
      qel_blas_dgemm_ssse3(Op::NoTrans, Op::NoTrans, r, nb, s, 1.0, A(s, 0), lda, b, ldb, 1.0, b + s, ldb);
      left_case<C>(diag, s, nb, a, lda, b, ldb, abuf, bbuf, work);
      break;
    case LeftCase::UT:
      left_case<C>(diag, r, nb, A(s, s), lda, b + s, ldb, abuf, bbuf, work);
      qel_blas_dgemm_ssse3(Op::Trans, Op::NoTrans, r, nb, s, 1.0, A(0, s), lda, b, ldb, 1.0, b + s, ldb);
      left_case<C>(diag, s, nb, a, lda, b, ldb, abuf, bbuf, work);
      break;
    case LeftCase::LT:
      left_case<C>(diag, r, nb, a, lda, b, ldb, abuf, bbuf, work);
      qel_blas_dgemm_ssse3(Op::Trans, Op::NoTrans, r, nb, s, 1.0, A(r, 0), lda, b + r, ldb, 1.0, b, ldb);
      left_case<C>(diag, s, nb, A(r, r), lda, b + r, ldb, abuf, bbuf, work);
      break;
  }
}

template <LeftCase C>
void left_case(Diag diag, Int m, Int n, const double* a, Int lda, double* b, Int ldb, double* abuf,
               double* bbuf, double* work) {
  if (n <= 0) return;
  for (Int j = 0; j < n; j += 1000) {
    const Int nb = std::min<Int>(1000, n - j);
    double* bj = b + j * ldb;
    if (m > 64)
      left_split<C>(diag, m, nb, a, lda, bj, ldb, abuf, bbuf, work);
    else
      left_leaf<C>(diag, m, nb, a, lda, bj, ldb, abuf, work);
  }
}

/// Zeroes the packed columns [from, to) of every row group of a panel: the right-to-left steps
/// read up to three columns past their sources, which hold the strip's own values.
void zero_panel_columns(double* panel, Int groups, Int ldpa, Int from, Int to) {
  for (Int g = 0; g < groups; ++g)
    for (Int p = 4 * from; p < 4 * to; ++p) panel[g * ldpa + p] = 0.0;
}

/// The diagonal step of case C: strips of 4 columns in the order of the case, each multiplied by
/// its own triangle and then given the contribution of the block's other columns it depends on.
template <Narrow C>
void right_step(Diag diag, Int m, Int w, double alpha, const double* a, Int lda, double* b, Int ldb,
                double* abuf) {
  constexpr bool from_right = trmm23::narrow_upper<C>;
  constexpr bool notrans = C == Narrow::UN || C == Narrow::LN;
  trmm_narrow_fn* kernel = C == Narrow::UN   ? qel_blas_ssse3_dtrmm_kernel_run
                           : C == Narrow::LT ? qel_blas_ssse3_dtrmm_kernel_rlt
                           : C == Narrow::LN ? qel_blas_ssse3_dtrmm_kernel_rln
                                             : qel_blas_ssse3_dtrmm_kernel_rut;
  if (w < 5) {
    kernel(diag, m, w, alpha, a, lda, b, ldb);
    return;
  }
  if (m <= 0) return;
  const Op transb = notrans ? Op::NoTrans : Op::Trans;
  const Int kpad = round_up4(w), ldpa = 4 * kpad;
  const auto T = [&](Int i, Int j) { return a + i + j * lda; };
  for (Int i0 = 0; i0 < m; i0 += 512) {
    const Int mb = std::min<Int>(512, m - i0);
    double* br = b + i0;
    const auto B = [&](Int j) { return br + j * ldb; };
    bool packed = false;
    const auto strip = [&](Int c, Int sw) {
      kernel(diag, mb, sw, alpha, T(c, c), lda, B(c), ldb);
      if (!packed) {
        qel_blas_ssse3_dgemm_copya_n_2(mb, w, br, ldb, abuf, ldpa, alpha);
        packed = true;
      }
      if constexpr (from_right) {
        const Int rem = c;
        if (rem == 0) return;
        zero_panel_columns(abuf, mb / 4, ldpa, rem, round_up4(rem));
        qel_blas_ssse3_dgemm_packed_a(Op::NoTrans, transb, mb, 4, rem, alpha, br, ldb, abuf, ldpa,
                                      notrans ? T(0, c) : T(c, 0), lda, 1.0, B(c), ldb);
      } else {
        const Int rem = w - c - 4;
        if (rem <= 0) return;
        qel_blas_ssse3_dgemm_packed_a(Op::NoTrans, transb, mb, 4, rem, alpha, B(c + 4), ldb,
                                      abuf + 4 * (c + 4), ldpa, notrans ? T(c + 4, c) : T(c, c + 4), lda, 1.0,
                                      B(c), ldb);
      }
    };
    if constexpr (from_right) {
      Int c = w - 4;
      for (; c > 0; c -= 4) strip(c, 4);
      strip(0, c + 4);
    } else {
      Int c = 0;
      for (; w - c > 4; c += 4) strip(c, 4);
      strip(c, w - c);
    }
  }
}

/// The right side above 8 columns: 128-column blocks from the end where the walk starts, each
/// packed (times alpha) once per 512 rows and added to the full blocks it feeds before its own
/// diagonal step, so that it feeds them with the values it held on entry.
template <Narrow C>
void right_blocks(Diag diag, Int m, Int n, double alpha, const double* a, Int lda, double* b, Int ldb,
                  double* abuf) {
  constexpr bool from_right = trmm23::narrow_upper<C>;
  constexpr bool notrans = C == Narrow::UN || C == Narrow::LN;
  trmm_step_fn* step = C == Narrow::UN   ? qel_blas_ssse3_dtrmm_step_run
                       : C == Narrow::LT ? qel_blas_ssse3_dtrmm_step_rlt
                       : C == Narrow::LN ? qel_blas_ssse3_dtrmm_step_rln
                                         : qel_blas_ssse3_dtrmm_step_rut;
  const Op transb = notrans ? Op::NoTrans : Op::Trans;
  const auto A = [&](Int i, Int j) { return a + i + j * lda; };
  const auto block = [&](Int c0, Int kw) {
    const Int ldpa = 4 * round_up4(kw);
    // The fed blocks: right of J from the right end inward, or left of J from column 0 upward.
    const Int first = from_right ? n - 128 : 0, last = from_right ? c0 + kw : c0 - 128;
    const bool feeds = from_right ? first >= last : last >= first;
    if (feeds) {
      for (Int i0 = 0; i0 < m; i0 += 512) {
        const Int mb = std::min<Int>(512, m - i0);
        const double* bj = b + i0 + c0 * ldb;
        qel_blas_ssse3_dgemm_copya_n_2(mb, kw, bj, ldb, abuf, ldpa, alpha);
        const auto feed = [&](Int i1) {
          qel_blas_ssse3_dgemm_packed_a(Op::NoTrans, transb, mb, 128, kw, alpha, bj, ldb, abuf, ldpa,
                                        notrans ? A(c0, i1) : A(i1, c0), lda, 1.0, b + i0 + i1 * ldb, ldb);
        };
        if (from_right) {
          for (Int i1 = first; i1 >= last; i1 -= 128) feed(i1);
        } else {
          for (Int i1 = 0; i1 <= last; i1 += 128) feed(i1);
        }
      }
    }
    step(diag, m, kw, alpha, A(c0, c0), lda, b + c0 * ldb, ldb, abuf);
  };
  if (from_right) {
    for (Int r = n; r > 0; r -= 128) {
      const Int kw = std::min<Int>(128, r);
      block(r - kw, kw);
    }
  } else {
    for (Int c0 = 0; c0 < n; c0 += 128) block(c0, std::min<Int>(128, n - c0));
  }
}

}  // namespace

void qel_blas_ssse3_dtrmm_lun(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb,
                              double* abuf, double* bbuf, double* work) {
  left_case<LeftCase::UN>(d, m, n, a, lda, b, ldb, abuf, bbuf, work);
}
void qel_blas_ssse3_dtrmm_lln(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb,
                              double* abuf, double* bbuf, double* work) {
  left_case<LeftCase::LN>(d, m, n, a, lda, b, ldb, abuf, bbuf, work);
}
void qel_blas_ssse3_dtrmm_lut(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb,
                              double* abuf, double* bbuf, double* work) {
  left_case<LeftCase::UT>(d, m, n, a, lda, b, ldb, abuf, bbuf, work);
}
void qel_blas_ssse3_dtrmm_llt(Diag d, Int m, Int n, const double* a, Int lda, double* b, Int ldb,
                              double* abuf, double* bbuf, double* work) {
  left_case<LeftCase::LT>(d, m, n, a, lda, b, ldb, abuf, bbuf, work);
}

void qel_blas_ssse3_dtrmm_step_run(Diag d, Int m, Int w, double al, const double* a, Int lda, double* b,
                                   Int ldb, double* abuf) {
  right_step<Narrow::UN>(d, m, w, al, a, lda, b, ldb, abuf);
}
void qel_blas_ssse3_dtrmm_step_rln(Diag d, Int m, Int w, double al, const double* a, Int lda, double* b,
                                   Int ldb, double* abuf) {
  right_step<Narrow::LN>(d, m, w, al, a, lda, b, ldb, abuf);
}
void qel_blas_ssse3_dtrmm_step_rut(Diag d, Int m, Int w, double al, const double* a, Int lda, double* b,
                                   Int ldb, double* abuf) {
  right_step<Narrow::UT>(d, m, w, al, a, lda, b, ldb, abuf);
}
void qel_blas_ssse3_dtrmm_step_rlt(Diag d, Int m, Int w, double al, const double* a, Int lda, double* b,
                                   Int ldb, double* abuf) {
  right_step<Narrow::LT>(d, m, w, al, a, lda, b, ldb, abuf);
}

void qel_blas_dtrmm_ssse3(Side side, Uplo uplo, Op transa, Diag diag, Int m, Int n, double alpha,
                          const double* a, Int lda, double* b, Int ldb) {
  // An empty block changes nothing: it takes no work block.
  if (m < 1 || n < 1) return;
  if (alpha == 0.0) {
    qel_blas_dgemm_scalec_ssse3_entry2(m, n, alpha, b, ldb);
    return;
  }
  const bool notrans = transa == Op::NoTrans, upper = uplo == Uplo::Upper;
  void* raw = nullptr;
  double *abuf = nullptr, *bbuf = nullptr, *work = nullptr;
  qel_blas_ssse3_dgemm_getbufs(512, 1000, 128, raw, abuf, bbuf, work);
  if (raw == nullptr) {
    // Without the work block the type 0 driver, which needs none, computes the same product.
    qel_blas_dtrmm_def(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  if (side == Side::Left) {
    if (alpha != 1.0) qel_blas_dgemm_scalec_ssse3_entry2(m, n, alpha, b, ldb);
    trmm_case_fn* drv = notrans ? (upper ? qel_blas_ssse3_dtrmm_lun : qel_blas_ssse3_dtrmm_lln)
                                : (upper ? qel_blas_ssse3_dtrmm_lut : qel_blas_ssse3_dtrmm_llt);
    drv(diag, m, n, a, lda, b, ldb, abuf, bbuf, work);
  } else if (n <= 8) {
    trmm_narrow_fn* kernel =
        upper ? (notrans ? qel_blas_ssse3_dtrmm_kernel_run : qel_blas_ssse3_dtrmm_kernel_rut)
              : (notrans ? qel_blas_ssse3_dtrmm_kernel_rln : qel_blas_ssse3_dtrmm_kernel_rlt);
    kernel(diag, m, n, alpha, a, lda, b, ldb);
  } else if (upper == notrans) {
    if (notrans)
      right_blocks<Narrow::UN>(diag, m, n, alpha, a, lda, b, ldb, abuf);
    else
      right_blocks<Narrow::LT>(diag, m, n, alpha, a, lda, b, ldb, abuf);
  } else {
    if (notrans)
      right_blocks<Narrow::LN>(diag, m, n, alpha, a, lda, b, ldb, abuf);
    else
      right_blocks<Narrow::UT>(diag, m, n, alpha, a, lda, b, ldb, abuf);
  }
  qel_blas_ssse3_dgemm_freebufs(raw);
}

}  // namespace qel
