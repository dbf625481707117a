// Stand-in tables of the real multiply's dispatched families (see the header).
#include "blas/drivers/dgemm_test_tables.h"

#include <algorithm>

#include "blas/dispatch/dgemm.h"
#include "blas/kernels/def/dgemm_def.h"

namespace qel::test {

// Empties the log and sets the origin that later `record` calls measure from, so it has to run
// before the calls a test wants to place. The lock matters because workers on several threads
// share this one recorder.
void Recorder::reset(const double* c, Int ldc) {
  const std::lock_guard<std::mutex> lock(mu_);
  c_ = c;
  ldc_ = ldc;
  calls_.clear();
}

void Recorder::record(Worker w, const double* c, Int rows, Int cols, Int k) {
  const std::lock_guard<std::mutex> lock(mu_);
  // With no C registered the offset is 0, so the call is logged at row 0, column 0.
  const Int off = c_ == nullptr ? 0 : static_cast<Int>(c - c_);
  // Splits the linear offset into row and column: with ldc 100, an offset of 205 is row 5, column
  // 2. `ldc_` must not be 0. Entries stand in the order threads took the lock, which need not be
  // the order of the tiles in C.
  calls_.push_back({w, off % ldc_, off / ldc_, rows, cols, k});
}

// Returns a copy made under the lock, so the caller can walk it while workers go on recording.
std::vector<Call> Recorder::calls(Worker w) const {
  const std::lock_guard<std::mutex> lock(mu_);
  std::vector<Call> out;
  for (const Call& c : calls_)
    if (c.worker == w) out.push_back(c);
  return out;
}

Recorder& recorder() {
  // Built on first use; C++ makes that initialization safe when several threads arrive at once.
  static Recorder r;
  return r;
}

namespace {

Int round_up4(Int k) { return (k + 3) & ~Int{3}; }

// Element (r, s) of op(x) in column-major storage. Every op but NoTrans reads the transpose, which
// suffices for real data.
double op_value(Op t, const double* x, Int ld, Int r, Int s) {
  return t == Op::NoTrans ? x[r + s * ld] : x[s + r * ld];
}

// Keeps the block between 128 and 256: k = 10 gives 128, 200 stays 200, 300 gives 150 rounded up
// to 152, and 512 or more gives 256.
Int k_block(Int k) {
  if (k == 256 || k >= 512) return 256;
  if (k >= 257) return round_up4(k / 2);
  return std::max<Int>(round_up4(k), 128);
}

void single(Op ta, Op tb, Int m, Int n, Int k, double alpha, const double* a, Int lda, const double* b,
            Int ldb, double beta, double* c, Int ldc) {
  recorder().record(Worker::Single, c, m, n, k);
  qel_blas_dgemm_def(ta, tb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

// W only selects the label in the log, so the two tile tables can be told apart though their
// arithmetic is the same.
template <Worker W>
void tile(Op ta, Op tb, Int m, Int n, Int k, double alpha, const double* a, Int lda, const double* b, Int ldb,
          double beta, double* c, Int ldc) {
  recorder().record(W, c, m, n, k);
  qel_blas_dgemm_def(ta, tb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

/// C := beta*C + sum over l of a(i, l)*b(l, j) on an m x n tile.
template <class A, class B>
void plain(Int m, Int n, Int k, A av, B bv, double beta, double* c, Int ldc) {
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      double s = 0.0;
      for (Int l = 0; l < k; ++l) s += av(i, l) * bv(l, j);
      double& cij = c[i + j * ldc];
      // With beta 0 the old value is never used, so a NaN in C does not survive. With k = 0 the
      // sum is 0 and C is only scaled.
      cij = (beta == 0.0 ? 0.0 : (beta == 1.0 ? cij : beta * cij)) + s;
    }
}

/// Column j of a packed B panel: groups of 4 at the stride; the tail group `tail(w)` wide.
template <class Tail>
double panel_b(const double* bp, Int ld, Int n, Int l, Int j, Tail tail) {
  // For n = 7, columns 4 to 6 form the tail group, and `tail(3)` makes it 3 or 4 wide. The width
  // is also the step from one l to the next, so it must match the width used by the `copyb` that
  // filled the panel.
  const Int g = j / 4, w = (g < n / 4) ? 4 : tail(n % 4);
  return bp[g * ld + l * w + j % 4];
}
Int ssse3_tail(Int w) { return w; }
// Tail widths are padded to an even count: 1 and 2 give 2, 3 gives 4.
Int sse41_tail(Int w) { return w == 3 ? 4 : 2; }

void tile1d(Op ta, Op, Int m, Int n, Int k, double alpha, const double* a, Int lda, const double*, Int,
            const double* bp, Int ldbp, double beta, double* c, Int ldc) {
  recorder().record(Worker::Tile1d, c, m, n, k);
  if (m < 1 || n < 1) return;
  // Alpha is applied to A here because `copyb` packs B unscaled.
  plain(
      m, n, k, [&](Int i, Int l) { return alpha * op_value(ta, a, lda, i, l); },
      [&](Int l, Int j) { return panel_b(bp, ldbp, n, l, j, ssse3_tail); }, beta, c, ldc);
}

void abcopy(Op ta, Op, Int m, Int n, Int k, double alpha, const double* a, Int lda, const double* ap,
            Int ldap, const double*, Int, const double* bp, Int ldbp, double beta, double* c, Int ldc) {
  recorder().record(Worker::Abcopy, c, m, n, k);
  if (m < 1 || n < 1) return;
  const Int whole = m & ~Int{3};
  plain(
      m, n, k,
      [&](Int i, Int l) {
        // Packed rows already carry alpha from `copya`. The m % 4 rows left over are never packed,
        // so they come from A and are scaled here: for m = 10, rows 8 and 9.
        return i < whole ? ap[(i / 4) * ldap + 4 * l + i % 4] : alpha * op_value(ta, a, lda, i, l);
      },
      [&](Int l, Int j) { return panel_b(bp, ldbp, n, l, j, sse41_tail); }, beta, c, ldc);
}

// Only sizes passed in as 0 are chosen; a nonzero size is kept.
void blksz_ssse3(Int, Int n, Int k, Int& mb, Int& nb, Int& kb) {
  if (kb == 0) kb = k_block(k);
  if (mb == 0) mb = 512;
  if (nb == 0) nb = std::clamp<Int>(n, 4, 10000);
}

void blksz_sse41(Int, Int n, Int k, Int& mb, Int& nb, Int& kb) {
  if (kb == 0) kb = k_block(k);
  if (mb == 0) mb = 1000;
  // Rounding up can take nb past n: n = 10 gives 12.
  if (nb == 0) nb = round_up4(std::clamp<Int>(n, 4, 10000));
}

/// Groups of 4 rows of alpha*op(A), 4 values per step, zero steps to kpad, groups ld apart.
template <Op Trans>
void copya(Int m, Int k, const double* a, Int lda, double* dst, Int ld, double alpha) {
  if (m < 1 || k < 1) return;
  const Int kpad = round_up4(k);
  // Stops at the last whole group of 4 rows; `abcopy` reads the rest from A itself. Groups do not
  // overlap only if ld is at least 4 * kpad.
  for (Int g = 0; g + 4 <= m; g += 4)
    for (Int l = 0; l < kpad; ++l)
      for (Int r = 0; r < 4; ++r)
        dst[(g / 4) * ld + 4 * l + r] = l < k ? alpha * op_value(Trans, a, lda, g + r, l) : 0.0;
}

template <Op Trans, Int (*Tail)(Int)>
void copyb(Int k, Int n, const double* b, Int ldb, double* dst, Int ld) {
  if (k < 1 || n < 1) return;
  const Int kpad = round_up4(k);
  for (Int g = 0; g * 4 < n; ++g) {
    const Int cols = std::min<Int>(4, n - 4 * g), w = cols == 4 ? 4 : Tail(cols);
    // The bounds test comes before the read, so padding steps and columns never touch memory
    // outside B. With k = 5 and 3 columns under `sse41_tail`, steps 5 to 7 and the fourth column
    // are zeros.
    for (Int l = 0; l < kpad; ++l)
      for (Int j = 0; j < w; ++j)
        dst[g * ld + l * w + j] = (l < k && j < cols) ? op_value(Trans, b, ldb, l, 4 * g + j) : 0.0;
  }
}

}  // namespace
}  // namespace qel::test

namespace qel {

using test::Worker;

constinit Dispatcher<dgemm_fn> qel_blas_xdgemm{&test::single, &test::single, &test::single, &test::single};
// Unlike the other tables here, the slots differ: the first two CPU types get the no-op and the
// last two the def scaling.
constinit Dispatcher<dgemm_scalec_fn> qel_blas_xdgemm_scalec{
    qel_blas_noop<dgemm_scalec_fn>, qel_blas_noop<dgemm_scalec_fn>, &qel_blas_def_dgemm_scalec,
    &qel_blas_def_dgemm_scalec};
constinit Dispatcher<dgemm_fn> qel_blas_xdgemm_tile{&test::tile<Worker::Tile>, &test::tile<Worker::Tile>,
                                                    &test::tile<Worker::Tile>, &test::tile<Worker::Tile>};
constinit Dispatcher<dgemm_fn> qel_blas_xdgemm_tile_sse41{
    &test::tile<Worker::TileSse41>, &test::tile<Worker::TileSse41>, &test::tile<Worker::TileSse41>,
    &test::tile<Worker::TileSse41>};
constinit Dispatcher<dgemm_tile1d_fn> qel_blas_xdgemm_tile1d{&test::tile1d, &test::tile1d, &test::tile1d,
                                                             &test::tile1d};
constinit Dispatcher<dgemm_blksz_fn> qel_blas_xdgemm_blksz{&test::blksz_ssse3, &test::blksz_ssse3,
                                                           &test::blksz_ssse3, &test::blksz_ssse3};
constinit Dispatcher<dgemm_blksz_fn> qel_blas_xdgemm_blksz_sse41{&test::blksz_sse41, &test::blksz_sse41,
                                                                 &test::blksz_sse41, &test::blksz_sse41};
constinit Dispatcher<dgemm_copyb_fn> qel_blas_xdgemm_copybn{
    &test::copyb<Op::NoTrans, test::ssse3_tail>, &test::copyb<Op::NoTrans, test::ssse3_tail>,
    &test::copyb<Op::NoTrans, test::ssse3_tail>, &test::copyb<Op::NoTrans, test::ssse3_tail>};
constinit Dispatcher<dgemm_copyb_fn> qel_blas_xdgemm_copybt{
    &test::copyb<Op::Trans, test::ssse3_tail>, &test::copyb<Op::Trans, test::ssse3_tail>,
    &test::copyb<Op::Trans, test::ssse3_tail>, &test::copyb<Op::Trans, test::ssse3_tail>};
// These pad the tail group as `abcopy` expects, while the two tables above pack it unpadded for
// `tile1d`; swapping them would misplace the tail columns whenever n % 4 is 1 or 3.
constinit Dispatcher<dgemm_copyb_fn> qel_blas_xdgemm_copybn_sse41{
    &test::copyb<Op::NoTrans, test::sse41_tail>, &test::copyb<Op::NoTrans, test::sse41_tail>,
    &test::copyb<Op::NoTrans, test::sse41_tail>, &test::copyb<Op::NoTrans, test::sse41_tail>};
constinit Dispatcher<dgemm_copyb_fn> qel_blas_xdgemm_copybt_sse41{
    &test::copyb<Op::Trans, test::sse41_tail>, &test::copyb<Op::Trans, test::sse41_tail>,
    &test::copyb<Op::Trans, test::sse41_tail>, &test::copyb<Op::Trans, test::sse41_tail>};
constinit Dispatcher<dgemm_copya_fn> qel_blas_xdgemm_copyan_sse41{
    &test::copya<Op::NoTrans>, &test::copya<Op::NoTrans>, &test::copya<Op::NoTrans>,
    &test::copya<Op::NoTrans>};
constinit Dispatcher<dgemm_copya_fn> qel_blas_xdgemm_copyat{&test::copya<Op::Trans>, &test::copya<Op::Trans>,
                                                            &test::copya<Op::Trans>, &test::copya<Op::Trans>};
constinit Dispatcher<dgemm_abcopy_tile_fn> qel_blas_xdgemm_abcopy_tile_sse41{&test::abcopy, &test::abcopy,
                                                                             &test::abcopy, &test::abcopy};

}  // namespace qel
