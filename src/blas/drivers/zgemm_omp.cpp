// The threaded complex multiply: the complex policies of the shared front and partitions, and the
// two-dimensional partitions with a shared packed B, which walk the product in steps of columns
// and k blocks, two regions a step (pack, then compute).
#include "blas/drivers/zgemm_omp.h"

#include <algorithm>
#include <cstdint>

#include "blas/dispatch/zgemm.h"
#include "blas/drivers/gemm_omp.h"
#include "service/cpu.h"

namespace qel {
namespace {

constexpr zcomplex one{1.0, 0.0};

// Multiplies modulo 2^64 in unsigned arithmetic, because signed overflow would be undefined
// behaviour. An oversized product can come back negative.
Int wrap_mul(Int x, Int y) {
  return static_cast<Int>(static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(y));
}

struct ComplexFront {
  using T = zcomplex;
  static void single(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                     const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
    qel_blas_xzgemm(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
  }
  static void scalec(Int m, Int n, zcomplex beta, zcomplex* c, Int ldc) {
    qel_blas_xzgemm_scalec(m, n, beta, c, ldc);
  }
  static bool split(Int nthr, Int m, Int n, Int k) { return qel_blas_zgemm_split(nthr, m, n, k); }
  // Takes no beta, since C must already hold beta*C on entry. The one-dimensional routine does
  // have a beta and is given one; passing the caller's beta there would scale C twice.
  static void partition(qel_cpu_type type, bool sse41, Int nthr, Op transa, Op transb, Int m, Int n, Int k,
                        zcomplex alpha, const zcomplex* a, Int lda, const zcomplex* b, Int ldb, zcomplex* c,
                        Int ldc) {
    switch (qel_blas_zgemm_partition(type, sse41, nthr, m, n, k)) {
      case ZgemmPartition::OneD:
        return qel_blas_zgemm_1d(nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, one, c, ldc);
      case ZgemmPartition::TwoDSse42:
        return zgemm_2D_sse42(nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, c, ldc);
      case ZgemmPartition::TwoDAbcopy:
        return zgemm_2D_abcopy_abx_m_km_par_p_sse41(nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, c,
                                                    ldc);
      case ZgemmPartition::TwoD:
        return zgemm_2D(nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, c, ldc);
    }
  }
};

struct ComplexAbcopy {
  using T = zcomplex;
  static constexpr Int row_group = 2;
  static constexpr std::size_t row_bytes = 256 * sizeof(zcomplex);
  static Int stride(Int kpad) { return 2 * kpad; }
  static Int k_block(Int m, Int n, Int k) {
    Int mb = 0, nb = 0, kb = 0;
    qel_blas_xzgemm_blksz_sse41(m, n, k, mb, nb, kb);
    return kb;
  }
  /// Rows of an A block: 256 when the second cache holds at most 3 MiB, else 512.
  static Int x_rows(Int, Int) { return qel_serv_l2_at_most_3mib() ? 256 : 512; }
  static void copya(Op transa, Int rows, Int depth, const zcomplex* src, Int lda, zcomplex* dst, Int ld,
                    zcomplex alpha) {
    const Dispatcher<zgemm_copya_fn>& copy = transa == Op::NoTrans ? qel_blas_xzgemm_copyan_sse41
                                             : transa == Op::Trans ? qel_blas_xzgemm_copyat_sse41
                                                                   : qel_blas_xzgemm_copyac_sse41;
    copy(rows, depth, src, lda, dst, ld, alpha);
  }
  static void copyb(Op transb, Int depth, Int cols, const zcomplex* src, Int ldb, zcomplex* dst, Int ld) {
    const Dispatcher<zgemm_copyb_fn>& copy = transb == Op::NoTrans ? qel_blas_xzgemm_copybn_sse41
                                             : transb == Op::Trans ? qel_blas_xzgemm_copybt_sse41
                                                                   : qel_blas_xzgemm_copybc_sse41;
    copy(depth, cols, src, ldb, dst, ld);
  }
  static void tile(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                   const zcomplex* ap, Int ldap, const zcomplex* b, Int ldb, const zcomplex* bp, Int ldbp,
                   zcomplex beta, zcomplex* c, Int ldc) {
    qel_blas_xzgemm_abcopy_tile_sse41(transa, transb, m, n, k, alpha, a, lda, ap, ldap, b, ldb, bp, ldbp,
                                      beta, c, ldc);
  }
  static constexpr auto single = ComplexFront::single;
};

/// The constants of one two-dimensional partition with a shared packed B.
struct Grid2D {
  Int row_unit;      // mb0 rounded down to this
  Int col_unit;      // nb0 rounded down to this
  Int k_unit;        // k padding
  Int group_width;   // the group stride is group_width * padded k
  Int slot_per_col;  // bytes a column takes in a slot
  const Dispatcher<zgemm_blksz_fn>* blksz;
  const Dispatcher<zgemm_copyb_fn>*copyb_n, *copyb_t, *copyb_c;
  const Dispatcher<zgemm_tile_fn>* tile;
};

// Cuts C into two row parts by h column blocks and walks the column blocks in step: each (j, l)
// step packs one piece of op(B) per column block, then both row parts multiply with it. The tiles
// add to C with beta one, so the k blocks accumulate. nthr must be at least 2, since n is divided
// by h.
void grid2d(const Grid2D& g, Int nthr, Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha,
            const zcomplex* a, Int lda, const zcomplex* b, Int ldb, zcomplex* c, Int ldc) {
  const Int t = nthr & ~Int{1}, h = t / 2;
  // The second row part takes what rounding leaves: m = 103 with a unit of 2 gives mb0 = 50 and
  // rows1 = 53.
  const Int mb0 = (m / 2) / g.row_unit * g.row_unit, rows1 = std::max<Int>(0, m - mb0);
  const Int nb0 = (n / h) / g.col_unit * g.col_unit;
  // The last column block takes the remainder, so it is the widest and sets the length of the
  // walk. n = 103, h = 4 and a unit of 4 give nb0 = 24 and wmax = 31; with n = 10, nb0 is 0 and
  // the last block does everything.
  const Int wmax = std::max(nb0, n - (h - 1) * nb0);
  Int mb = 0, nb = 0, kb = 0;
  (*g.blksz)(m, n, k, mb, nb, kb);
  nb = std::min(nb, wmax);
  // Space is reserved per column, without looking at kb: 4096 bytes hold 256 complex elements, so
  // a larger k block from blksz needs a larger slot_per_col too.
  const std::size_t slot = static_cast<std::size_t>(g.slot_per_col) * static_cast<std::size_t>(nb) + 8704;
  const gemm::PageAlignedBlock area(static_cast<std::size_t>(t) * slot);
  if (!area) {
    // No shared area: every slab multiplies on its own, into C already scaled.
    qel_blas_zgemm_1d(nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, one, c, ldc);
    return;
  }
  char* const base = area.as<char>();
  const Dispatcher<zgemm_copyb_fn>& copyb =
      transb == Op::NoTrans ? *g.copyb_n : (transb == Op::Trans ? *g.copyb_t : *g.copyb_c);
  // Columns that block q has in step j, zero or negative once the block is used up. With nb0 = 24,
  // wmax = 31 and nb = 8, step j = 24 gives 0 for the earlier blocks and 7 for the last.
  const auto width = [&](Int q, Int j) {
    return (q < h - 1 ? std::min(j + nb, nb0) : std::min(j + nb, wmax)) - j;
  };
  const auto slot_of = [&](Int q) { return reinterpret_cast<zcomplex*>(base + q * slot); };

  for (Int j = 0; j < wmax; j += nb) {
    for (Int l = 0; l < k; l += kb) {
      const Int kcur = std::min(kb, k - l);
      // k is padded before the stride is formed: kcur = 50 with a k unit and group width of 4
      // becomes 52, so ldbp is 208. Packing and tiles must use the same value.
      const Int ldbp = g.group_width * ((kcur + g.k_unit - 1) / g.k_unit * g.k_unit);
#pragma omp parallel num_threads(static_cast <int>(t))
#pragma omp for schedule(static)
      for (Int i = 0; i < t; ++i) {
        // Even i alone packs, once per column block. With a full team the static schedule gives i
        // to the same thread number in both regions, so the packing thread also computes the
        // block's first tile. The barrier that ends this region completes the slots before a tile
        // reads them.
        if (i % 2 != 0) continue;
        const Int q = i / 2, w = width(q, j);
        if (w < 1) continue;
        copyb(kcur, w, op_at(transb, b, ldb, l, q * nb0 + j), ldb, slot_of(q), ldbp);
      }
#pragma omp parallel num_threads(static_cast <int>(t))
#pragma omp for schedule(static)
      // Tiles 2q and 2q + 1 read slot q and write separate rows of the same columns, so no two
      // tiles touch one element of C. This region must also end before the next step packs over
      // the slots.
      for (Int i = 0; i < t; ++i) {
        const Int r = i % 2, q = i / 2, w = width(q, j);
        const Int row0 = r * mb0, rows = r == 0 ? mb0 : rows1, col0 = q * nb0 + j;
        if (w < 1 || rows < 1) continue;
        (*g.tile)(transa, transb, rows, w, kcur, alpha, op_at(transa, a, lda, row0, l), lda,
                  op_at(transb, b, ldb, l, col0), ldb, slot_of(q), ldbp, one, c + row0 + col0 * ldc, ldc);
      }
    }
  }
}

const Grid2D grid_sse42{1,
                        4,
                        4,
                        4,
                        4096,
                        &qel_blas_xzgemm_blksz,
                        &qel_blas_xzgemm_copybn,
                        &qel_blas_xzgemm_copybt,
                        &qel_blas_xzgemm_copybc,
                        &qel_blas_xzgemm_tile};
// Pads k to 2 where the other two grids pad to 4. Values match the fields of Grid2D by position,
// so their order matters.
const Grid2D grid_ssse3{2,
                        2,
                        2,
                        2,
                        3584,
                        &qel_blas_xzgemm_blksz,
                        &qel_blas_xzgemm_copybn,
                        &qel_blas_xzgemm_copybt,
                        &qel_blas_xzgemm_copybc,
                        &qel_blas_xzgemm_tile};
const Grid2D grid_sse41{2,
                        2,
                        4,
                        2,
                        4096,
                        &qel_blas_xzgemm_blksz_sse41,
                        &qel_blas_xzgemm_copybn_sse41,
                        &qel_blas_xzgemm_copybt_sse41,
                        &qel_blas_xzgemm_copybc_sse41,
                        &qel_blas_xzgemm_tile_sse41};

}  // namespace

// Estimates one tile, half the rows by one of h column blocks, and splits if any of three tests
// passes. For 8 threads h = 4 and limit = 6: m = n = 16 with k = 8 gives volume and surface 2048,
// both 2 after division, and k is not above 64, so the product stays whole.
bool qel_blas_zgemm_split(Int nthr, Int m, Int n, Int k) {
  const Int m2 = m / 2, h = std::max<Int>(1, nthr / 2), nh = n / h;
  const Int limit = 24 / h;
  const Int volume = wrap_mul(wrap_mul(wrap_mul(8, k), m2), nh);
  const std::uint64_t surface =
      16 * (static_cast<std::uint64_t>(wrap_mul(m2, k)) + static_cast<std::uint64_t>(wrap_mul(k, nh)) +
            static_cast<std::uint64_t>(wrap_mul(m2, nh)));
  // The volume test is signed, so a wrapped negative volume fails it and leaves the decision to
  // surface and k.
  return volume / 1024 > limit || surface / 1024 > static_cast<std::uint64_t>(limit) || k > 256 / h;
}

ZgemmPartition qel_blas_zgemm_partition(qel_cpu_type type, bool sse41, Int nthr, Int m, Int n, Int k) {
  if (type == cpu_sse42) {
    // Tested before the shape, so m = 1000, n = 400, k = 400 goes two-dimensional although m is
    // more than twice n; with n = 300 the same product goes to slabs.
    if (m >= 400 && n >= 400 && k >= 400) return ZgemmPartition::TwoDSse42;
    if (m > 2 * n || n > 2 * m) return ZgemmPartition::OneD;
    return ZgemmPartition::TwoDSse42;
  }
  if (sse41) {
    // Tall products: with 8 threads, n must reach 128 and m must exceed 2n. Others need the size
    // thresholds below or fall through to TwoD.
    if (n >= 16 * nthr && m > 2 * n) return ZgemmPartition::TwoDAbcopy;
    if (m >= 400 &&
        ((k >= 200 && n >= 400) || (m >= 7000 && n >= 3000) || (m >= 600 && n >= 600 && k >= 128)))
      return ZgemmPartition::TwoDAbcopy;
  }
  return ZgemmPartition::TwoD;
}

void qel_blas_zgemm(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
                    const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  gemm::gemm_front<ComplexFront>(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void qel_blas_zgemm_1d(Int nthr, Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                       Int lda, const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc) {
  gemm::gemm_1d<zcomplex>(qel_blas_xzgemm, nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c,
                          ldc);
}

void zgemm_2D_sse42(Int nthr, Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a,
                    Int lda, const zcomplex* b, Int ldb, zcomplex* c, Int ldc) {
  grid2d(grid_sse42, nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, c, ldc);
}

void zgemm_2D(Int nthr, Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha, const zcomplex* a, Int lda,
              const zcomplex* b, Int ldb, zcomplex* c, Int ldc) {
  // Block sizes, copies, tile and k padding switch together as one grid, because the tile has to
  // read the layout that the copy wrote.
  grid2d(qel_serv_has_sse41() != 0 ? grid_sse41 : grid_ssse3, nthr, transa, transb, m, n, k, alpha, a, lda, b,
         ldb, c, ldc);
}

void zgemm_2D_abcopy_abx_m_km_par_p_sse41(Int nthr, Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha,
                                          const zcomplex* a, Int lda, const zcomplex* b, Int ldb, zcomplex* c,
                                          Int ldc) {
  gemm::gemm_2d_abcopy<ComplexAbcopy>(nthr, transa, transb, m, n, k, alpha, a, lda, b, ldb, c, ldc);
}

}  // namespace qel
