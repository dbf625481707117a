// The threaded real multiply: the real policies of the shared front and partitions, and the
// real-only partitions (the tile grids and the shared B copy).
#include "blas/drivers/dgemm_omp.h"

#include <algorithm>
#include <cstdint>

#include "blas/dispatch/dgemm.h"
#include "blas/drivers/gemm_omp.h"
#include "service/cpu.h"

namespace qel {
namespace {

/// The product of the split test as the two's-complement machine forms it (no overflow trap).
Int wrap_mul(Int x, Int y) {
  // Unsigned arithmetic wraps where signed overflow would be undefined; after the cast back a huge
  // product may come out negative, and the split test then compares that value.
  return static_cast<Int>(static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(y));
}
Int wrap_add(Int x, Int y) {
  return static_cast<Int>(static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(y));
}

// Compile-time policy for gemm::gemm_front: it supplies the element type, the single-thread
// multiply, the scaling of C, the split test and the choice of partition.
struct RealFront {
  using T = double;
  static void single(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                     const double* b, Int ldb, double beta, double* c, Int ldc) {
    qel_blas_xdgemm(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
  }
  static void scalec(Int m, Int n, double beta, double* c, Int ldc) {
    qel_blas_xdgemm_scalec(m, n, beta, c, ldc);
  }
  static bool split(Int nthr, Int m, Int n, Int k) { return qel_blas_dgemm_split(nthr, m, n, k); }
  // Takes no beta: the partitions add to C with a factor of 1.0, so C must be scaled before this
  // call.
  static void partition(qel_cpu_type type, bool sse41, Int nthr, Op transa, Op transb, Int m, Int n, Int k,
                        double alpha, const double* a, Int lda, const double* b, Int ldb, double* c,
                        Int ldc) {
    switch (qel_blas_dgemm_partition(type, sse41, nthr, m, n, k)) {
      case DgemmPartition::TwoDSse42:
        return dgemm_2D_sse42(nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, c, ldc);
      case DgemmPartition::TwoDAbcopy:
        return dgemm_2D_abcopy_abx_m_km_par_p_sse41(nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, c,
                                                    ldc);
      case DgemmPartition::OneDWithCopy:
        return dgemm_1D_with_copy(nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, c, ldc);
      case DgemmPartition::TwoD:
        return dgemm_2D(nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, c, ldc);
    }
  }
};

// Policy that gives gemm::gemm_2d_abcopy its real block sizes, packing routines and tile kernel.
struct RealAbcopy {
  using T = double;
  static constexpr Int row_group = 4;
  static constexpr std::size_t row_bytes = 256 * sizeof(double);
  // Distance in doubles between packed groups of 4 rows, each kpad deep: kpad = 256 gives 1024.
  static Int stride(Int kpad) { return 4 * kpad; }
  // Only the depth kb is kept from the block-size query; the row and column sizes are dropped.
  static Int k_block(Int m, Int n, Int k) {
    Int mb = 0, nb = 0, kb = 0;
    qel_blas_xdgemm_blksz_sse41(m, n, k, mb, nb, kb);
    return kb;
  }
  /// Rows of an A block: small when the second cache is, taller for very tall deep products.
  static Int x_rows(Int m, Int k) {
    // The small-cache answer wins over the shape of the product. Otherwise m = 8000 gives 704 rows
    // at k = 256 but 1024 at k = 300. All three results are multiples of row_group.
    if (qel_serv_l2_at_most_3mib()) return 448;
    if (m > 7000 && (k == 256 || k >= 512)) return 704;
    return 1024;
  }
  // alpha is passed to the copy of A while the copy of B has no such parameter, so packing can
  // apply the factor on one side only.
  static void copya(Op transa, Int rows, Int depth, const double* src, Int lda, double* dst, Int ld,
                    double alpha) {
    if (transa == Op::NoTrans) {
      qel_blas_xdgemm_copyan_sse41(rows, depth, src, lda, dst, ld, alpha);
    } else {
      qel_blas_xdgemm_copyat(rows, depth, src, lda, dst, ld, alpha);
    }
  }
  static void copyb(Op transb, Int depth, Int cols, const double* src, Int ldb, double* dst, Int ld) {
    if (transb == Op::NoTrans) {
      qel_blas_xdgemm_copybn_sse41(depth, cols, src, ldb, dst, ld);
    } else {
      qel_blas_xdgemm_copybt_sse41(depth, cols, src, ldb, dst, ld);
    }
  }
  static void tile(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                   const double* ap, Int ldap, const double* b, Int ldb, const double* bp, Int ldbp,
                   double beta, double* c, Int ldc) {
    qel_blas_xdgemm_abcopy_tile_sse41(transa, transb, m, n, k, alpha, a, lda, ap, ldap, b, ldb, bp, ldbp,
                                      beta, c, ldc);
  }
  static constexpr auto single = RealFront::single;
};

/// One tile per thread over a grid of mg row blocks: regular tiles of mb x nb, the remainders to
/// the last row and column of tiles.
void grid(const Dispatcher<dgemm_fn>& worker, Int t, Int mg, Int mb, Int nb, Op transa, Op transb, Int m,
          Int n, Int k, double alpha, const double* a, Int lda, const double* b, Int ldb, double* c,
          Int ldc) {
  // mg must divide t, or q could run past the last tile column; the callers pass 1, 2 or t itself,
  // with t even.
  const Int ng = t / mg;
#pragma omp parallel num_threads(static_cast <int>(t))
#pragma omp for schedule(static)
  // The loop hands out tiles rather than relying on thread numbers, so all t tiles are computed
  // even if the runtime grants a smaller team.
  for (Int i = 0; i < t; ++i) {
    // Tiles are numbered down the columns of the grid: with mg = 2, tile 5 sits at row 1, column
    // 2.
    const Int r = i % mg, q = i / mg;
    const Int row0 = r * mb, col0 = q * nb;
    // With m = 103, mg = 2 and mb = 48 the last row of tiles gets 55 rows. If mb was rounded down
    // to 0, the last row takes all of m and the others are empty.
    const Int rows = r == mg - 1 ? std::max<Int>(0, m - (mg - 1) * mb) : mb;
    const Int cols = q == ng - 1 ? std::max<Int>(0, n - (ng - 1) * nb) : nb;
    // Each tile runs the full depth k and writes its own rectangle of C, so the threads need no
    // locking and no summing afterwards.
    worker(transa, transb, rows, cols, k, alpha, op_at(transa, a, lda, row0, 0), lda,
           op_at(transb, b, ldb, 0, col0), ldb, 1.0, c + row0 + col0 * ldc, ldc);
  }
}

}  // namespace

bool qel_blas_dgemm_split(Int nthr, Int m, Int n, Int k) {
  // Models a grid of two row halves by h column parts, so m2 and nh are the sides of one tile.
  const Int m2 = m / 2, h = std::max<Int>(1, nthr / 2), nh = n / h;
  if (nh <= 1) return false;
  const Int volume = wrap_mul(wrap_mul(m2, k), nh);
  const Int surface = wrap_add(wrap_add(wrap_mul(m2, k), wrap_mul(k, nh)), wrap_mul(m2, nh));
  // One exceeded limit is enough, and the limits shrink as threads are added. For m = n = k = 20
  // and 4 threads, h = 2, volume / 512 = 3 against 18, surface / 128 = 3 against 24 and k = 20
  // against 256, so the product stays on one thread.
  return volume / 512 > 36 / h || surface / 128 > 48 / h || k > 512 / h;
}

DgemmPartition qel_blas_dgemm_partition(qel_cpu_type type, bool sse41, Int nthr, Int m, Int n, Int k) {
  // The CPU type is tested before the sse41 flag, so this type never reaches the size rules below.
  if (type == cpu_sse42) return DgemmPartition::TwoDSse42;
  if (sse41) {
    // For m = n = 1200 the packed partition starts at k = 128; at k = 127 none of the three size
    // cases holds and the plain grid is used.
    const bool large =
        n <= m * nthr && m >= 1000 &&
        ((k >= 150 && n >= 1000) || (m >= 7000 && n >= 3000) || (m >= 1200 && n >= 1200 && k >= 128));
    return large ? DgemmPartition::TwoDAbcopy : DgemmPartition::TwoD;
  }
  return (m >= 8000 && k <= 512 && n >= 3000 && m > n) ? DgemmPartition::OneDWithCopy : DgemmPartition::TwoD;
}

void qel_blas_dgemm(Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
                    const double* b, Int ldb, double beta, double* c, Int ldc) {
  gemm::gemm_front<RealFront>(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_dgemm_1d(Int nthr, Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                       Int lda, const double* b, Int ldb, double beta, double* c, Int ldc) {
  gemm::gemm_1d<double>(qel_blas_xdgemm, nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void dgemm_2D_sse42(Int nthr, Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                    Int lda, const double* b, Int ldb, double* c, Int ldc) {
  // An odd thread count is rounded down, 7 to 6, so that two tile rows always divide it. nthr must
  // be at least 2, since t = 0 would lead to a division by zero below.
  const Int t = nthr & ~Int{1};
  // Tall products are cut by rows only and very wide ones by columns only. With t = 8, m = 1000
  // and n = 200 this gives 8 x 1 tiles, mb = 124 and a last tile of 132 rows.
  const Int mg = m > 4 * n ? t : (n > m * t ? 1 : 2);
  const Int mb = (m / mg) & ~Int{1}, nb = (n / (t / mg)) & ~Int{3};
  grid(qel_blas_xdgemm_tile, t, mg, mb, nb, transa, transb, m, n, k, alpha, a, lda, b, ldb, c, ldc);
}

void dgemm_2D(Int nthr, Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a, Int lda,
              const double* b, Int ldb, double* c, Int ldc) {
  const Int t = nthr & ~Int{1};
  const bool sse41 = qel_serv_has_sse41() != 0;
  // Without SSE4.1 the grid always has two tile rows; with it, long shapes become strips, where a
  // tall one needs m > n * t.
  const Int mg = !sse41 ? 2 : (m > n * t ? t : (n > m * t ? 1 : 2));
  const Int mb = (m / mg) & ~Int{3}, nb = (n / (t / mg)) & ~Int{3};
  grid(sse41 ? qel_blas_xdgemm_tile_sse41 : qel_blas_xdgemm_tile, t, mg, mb, nb, transa, transb, m, n, k,
       alpha, a, lda, b, ldb, c, ldc);
}

void dgemm_1D_with_copy(Int nthr, Op transa, Op transb, Int m, Int n, Int k, double alpha, const double* a,
                        Int lda, const double* b, Int ldb, double* c, Int ldc) {
  const Int t = nthr & ~Int{1};
  // Slabs start at multiples of 4 rows; the last thread takes what the rounding leaves over.
  const Int mr = (m / t) & ~Int{3};
  Int mb = 0, nb = 0, kb = 0;
  qel_blas_xdgemm_blksz(m, n, k, mb, nb, kb);
  nb = std::min(nb, n);
  // A round fills ncur * kpad doubles of this block, so its size must grow with any increase of
  // the column or depth limits.
  const gemm::PageAlignedBlock block(static_cast<std::size_t>(nb) * 2048 + 8704);
  if (!block) {
    // No shared panel: every slab multiplies on its own, into C already scaled.
    qel_blas_dgemm_1d(nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, 1.0, c, ldc);
    return;
  }
  double* const panel = block.as<double>();
  const Dispatcher<dgemm_copyb_fn>& copy =
      transb == Op::NoTrans ? qel_blas_xdgemm_copybn : qel_blas_xdgemm_copybt;

  for (Int kk = 0; kk < k; kk += kb) {
    // The depth is padded to a multiple of 4: kcur = 250 gives kpad = 252 and ldpb = 1008, the
    // length of one packed group of 4 columns.
    const Int kcur = std::min(kb, k - kk), kpad = (kcur + 3) & ~Int{3}, ldpb = 4 * kpad;
    for (Int jj = 0; jj < n; jj += nb) {
      const Int ncur = std::min(nb, n - jj);
      // Whole groups of 4 keep every thread's start on a group boundary. For ncur = 30 and t = 8,
      // cw is 0 and the last thread packs all 30 columns.
      const Int cw = ncur / t / 4 * 4;
      // The threads pack disjoint column groups of the one panel; the join completes it.
#pragma omp parallel num_threads(static_cast <int>(t))
#pragma omp for schedule(static)
      for (Int i = 0; i < t; ++i) {
        const Int cols = i < t - 1 ? cw : ncur - (t - 1) * cw;
        copy(kcur, cols, op_at(transb, b, ldb, kk, jj + i * cw), ldb, panel + i * cw * kpad, ldpb);
      }
#pragma omp parallel num_threads(static_cast <int>(t))
#pragma omp for schedule(static)
      // Starts only after the packing region has joined, because every slab reads the whole panel.
      for (Int i = 0; i < t; ++i) {
        const Int rows = i < t - 1 ? mr : m - (t - 1) * mr;
        for (Int off = 0; off < rows; off += 512) {
          // A slab of 1016 rows is multiplied as 512 and then 504 rows, all against the same
          // panel.
          const Int sub = std::min<Int>(512, rows - off), row = i * mr + off;
          qel_blas_xdgemm_tile1d(transa, transb, sub, ncur, kcur, alpha, op_at(transa, a, lda, row, kk), lda,
                                 op_at(transb, b, ldb, kk, jj), ldb, panel, ldpb, 1.0, c + row + jj * ldc,
                                 ldc);
        }
      }
    }
  }
}

void dgemm_2D_abcopy_abx_m_km_par_p_sse41(Int nthr, Op transa, Op transb, Int m, Int n, Int k, double alpha,
                                          const double* a, Int lda, const double* b, Int ldb, double* c,
                                          Int ldc) {
  gemm::gemm_2d_abcopy<RealAbcopy>(nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, c, ldc);
}

}  // namespace qel
