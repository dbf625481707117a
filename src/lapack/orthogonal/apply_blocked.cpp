// Blocked application of Q, one-thread and threaded: one template over the three layouts that
// have a blocked form. The letter entries check and parse their arguments and run the bodies on
// the parsed options. The two bodies share the block order, the factor building and the
// application of every block to one sub-block of C; the threaded one only adds the slabs.
#include "lapack/orthogonal/apply_blocked.h"

#include <algorithm>
#include <string_view>

#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/apply_checks.h"
#include "lapack/orthogonal/blas_calls.h"
#include "lapack/orthogonal/block_reflector.h"
#include "service/error.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {

namespace {

/// Each layout's name, direction and storage.
template <Scalar T, ReflectorLayout L>
struct Family {
  // The scalar type picks the Z or D name, under which block sizes are looked up and argument
  // errors reported.
  static constexpr bool z = is_complex<T>;
  static constexpr std::string_view name = L == ReflectorLayout::QR   ? (z ? "ZUNMQR" : "DORMQR")
                                           : L == ReflectorLayout::LQ ? (z ? "ZUNMLQ" : "DORMLQ")
                                                                      : (z ? "ZUNMQL" : "DORMQL");
  // Direction and storage are handed unchanged to both larft and larfb; the two must agree, or the
  // triangular factor would not fit the vectors it is applied with.
  static constexpr Direct direct = L == ReflectorLayout::QL ? Direct::Backward : Direct::Forward;
  static constexpr Storev storev = L == ReflectorLayout::LQ ? Storev::Rowwise : Storev::Columnwise;
};

/// What the parsed options and the block-size query settle for one call.
struct Plan {
  // nq is the order of Q, the dimension of C that the reflectors act along; nw is the other
  // dimension, the one that may be cut into independent pieces; nb is the number of reflectors per
  // block.
  Side side;
  Op trans;
  bool left, notran;
  Int nq, nw, nb;
};

/// Asks the block size for the parsed options.
template <Scalar T, ReflectorLayout L>
Plan plan_call(Side side, Op trans, Int m, Int n, Int k) {
  Plan p{side, trans, side == Side::Left, trans == Op::NoTrans, 0, 0, 0};
  p.nq = p.left ? m : n;
  p.nw = p.left ? n : m;
  // For QL an empty other dimension still counts as 1, so the workspace answer then includes nb
  // entries of work area.
  if constexpr (L == ReflectorLayout::QL) p.nw = std::max<Int>(1, p.nw);
  p.nb = qel_lapack_ilaenv(1, Family<T, L>::name, ApplyLetters<T>(side, trans).view(), m, n, k, -1);
  return p;
}

/// Checks the arguments of a letter entry, reporting the first bad one, and parses its letters.
template <Scalar T, ReflectorLayout L>
bool args_ok(char side, char trans, Int m, Int n, Int k, Int lda, Int ldc, Int lwork, Int& info,
             Side& side_op, Op& trans_op) {
  // A failed check leaves info negative, and lwork is looked at only when the earlier arguments
  // passed, so the first bad argument is the one reported. The value -1 is let through as a
  // workspace query, and the error routine gets the positive position.
  info = orth::apply_error<T, L>(side, trans, m, n, k, lda, ldc, side_op, trans_op);
  const Int nw = side_op == Side::Left ? n : m;
  if (info == 0 && lwork < std::max<Int>(1, nw) && lwork != -1) info = -12;
  if (info != 0) qel_serv_xerbla(Family<T, L>::name, -info);
  return info == 0;
}

/// The blocks in application order: QR applies H(1) first for Q^T from the left or Q from the
/// right; LQ and QL the other way round.
template <ReflectorLayout L>
struct Blocks {
  // Block b starts at reflector first + b * step. With k = 70 and nb = 32 there are 3 blocks,
  // starting at 1, 33, 65 when forward and 65, 33, 1 when backward. The short block is the one
  // with the highest reflectors, 65..70, in both orders, because the starts are always one more
  // than a multiple of nb.
  Int first, step, count;
  Blocks(const Plan& p, Int k) {
    // Left and transposed or right and plain make QR run forward; for LQ and QL the comparison is
    // inverted. Reflectors do not commute in general, so a wrong order would apply a different
    // matrix.
    const bool forward = L == ReflectorLayout::QR ? p.left != p.notran : p.left == p.notran;
    count = (k + p.nb - 1) / p.nb;
    first = forward ? 1 : ((k - 1) / p.nb) * p.nb + 1;
    step = forward ? p.nb : -p.nb;
  }
  Int operator[](Int b) const { return first + b * step; }
};

/// Builds the factor of the block that starts at reflector i into T store column i.
template <Scalar T, ReflectorLayout L>
void build_factor(const Plan& p, Int k, Int i, const T* a, Int lda, const T* tau, T* tstore) {
  const MatrixView<const T> A{a, lda};
  const Int ib = std::min(p.nb, k - i + 1);
  const bool ql = L == ReflectorLayout::QL;
  // Reflectors of QR and LQ start at their own index, so a block reaches from i to nq. Those of QL
  // end at row nq - k + j for reflector j, so the block's length is set by its last one: with nq =
  // 100, k = 70, i = 1 and ib = 32 it is 62.
  const Int length = ql ? p.nq - k + i + ib - 1 : p.nq - i + 1;
  // Each factor takes ib columns of length nb, starting at column i of the store. The blocks'
  // regions therefore never overlap, the whole store needs nb * k entries, and factors can be
  // built in any order or at the same time.
  larft<T>(Family<T, L>::direct, Family<T, L>::storev, length, ib, ql ? A.at(1, i) : A.at(i, i), lda,
           tau + (i - 1), tstore + (i - 1) * p.nb, p.nb);
}

/// Applies every block, in order, to the w columns (side L) or rows (side R) of C from j0 on.
template <Scalar T, ReflectorLayout L>
void apply_to_subblock(const Plan& p, Int m, Int n, Int k, const Blocks<L>& blocks, const T* a, Int lda,
                       const T* tstore, T* c, Int ldc, Int j0, Int w, T* warea) {
  const MatrixView<const T> A{a, lda};
  const MatrixView<T> C{c, ldc};
  const bool ql = L == ReflectorLayout::QL;
  constexpr Op tr = orth::op_c<T>;
  // LQ's Q is the conjugate transpose of the forward product H(1) H(2)... that larft and larfb
  // describe, so its option is flipped; for QR and QL it passes straight through.
  const Op trans_b = L == ReflectorLayout::LQ ? (p.notran ? tr : Op::NoTrans) : (p.notran ? Op::NoTrans : tr);
  // Q acts on each column of C separately from the left, and on each row from the right, so
  // sub-blocks are independent of each other. Within one sub-block the blocks must follow one
  // another in this order.
  for (Int b = 0; b < blocks.count; ++b) {
    const Int i = blocks[b], ib = std::min(p.nb, k - i + 1);
    const T* v = ql ? A.at(1, i) : A.at(i, i);
    // The same length as in build_factor, since nq is m on the left and n on the right. It must
    // match, as the factor was built from vectors of that length.
    const Int reach = ql ? (p.left ? m : n) - k + i + ib - 1 : (p.left ? m : n) - i + 1;
    // QL blocks act on the leading rows or columns of C, the other layouts on those from i onward.
    const Int off = ql ? 1 : i;
    if (p.left) {
      larfb<T>(Side::Left, trans_b, Family<T, L>::direct, Family<T, L>::storev, reach, w, ib, v, lda,
               tstore + (i - 1) * p.nb, p.nb, C.at(off, j0), ldc, warea, p.nw);
    } else {
      larfb<T>(Side::Right, trans_b, Family<T, L>::direct, Family<T, L>::storev, w, reach, ib, v, lda,
               tstore + (i - 1) * p.nb, p.nb, C.at(j0, off), ldc, warea, p.nw);
    }
  }
}

// The most columns or rows of C passed to one apply_to_subblock call.
constexpr Int sub_width = 256;

/// The unblocked application, the workspace answer lwkopt restored after it.
template <Scalar T, ReflectorLayout L>
void unblocked(const Plan& p, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc, T* work,
               Int lwkopt) {
  // work serves as scratch space here and loses its first entry, hence the store that follows.
  apply_reflectors<T, L>(p.side, p.trans, m, n, k, a, lda, tau, c, ldc, work);
  work[0] = orth::size_value<T>(lwkopt);
}

/// What both fronts do before the blocked path, lwkopt being their workspace answer: the
/// workspace query, the empty product, and the unblocked path when the blocks are too narrow or
/// span all k reflectors. Answers whether the blocked path is to run.
template <Scalar T, ReflectorLayout L>
bool wants_blocks(const Plan& p, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc, T* work,
                  Int lwork, Int lwkopt) {
  // A query answers before the empty-product test, so it reports the full size even for an empty
  // C, and it touches neither C nor A.
  if (lwork == -1) {
    work[0] = orth::size_value<T>(lwkopt);
    return false;
  }
  // With nothing to apply the reported workspace is 1, not lwkopt.
  if (m == 0 || n == 0 || k == 0) {
    work[0] = orth::one<T>;
    return false;
  }
  work[0] = orth::size_value<T>(lwkopt);
  // The smallest block size worth using is never taken below 2. When nb reaches k a single block
  // would hold all reflectors, and the plain path is used instead.
  const Int nbmin = std::max<Int>(
      2, qel_lapack_ilaenv(2, Family<T, L>::name, ApplyLetters<T>(p.side, p.trans).view(), m, n, k, -1));
  if (p.nb < nbmin || p.nb >= k) {
    unblocked<T, L>(p, m, n, k, a, lda, tau, c, ldc, work, lwkopt);
    return false;
  }
  return true;
}

}  // namespace

// The buffer holds the triangular factors in its first nb * k entries and an nw by nb work area
// behind them. With nb = 32, k = 70 and nw = 500 that is 2240 + 16000 = 18240 entries. All factors
// are built before C is touched, then C is worked through in pieces that reuse them.
template <Scalar T, ReflectorLayout L>
void apply_blocked_seq(Side side, Op trans, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc,
                       T* work, Int lwork) {
  const Plan p = plan_call<T, L>(side, trans, m, n, k);
  const Int lwkopt = p.nb * (k + p.nw);
  if (!wants_blocks<T, L>(p, m, n, k, a, lda, tau, c, ldc, work, lwork, lwkopt)) return;
  // A caller's workspace that is too small for the blocked path is not an error: a block of the
  // full size is requested instead, and none when the caller's own suffices. The block must
  // outlive every use of buffer, so it is held until the function returns.
  WorkBlock own(lwkopt > lwork ? static_cast<std::size_t>(lwkopt) * sizeof(T) : 0);
  T* buffer = lwkopt > lwork ? own.as<T>() : work;
  // If no memory could be had, the unblocked path still gives the result using the caller's work,
  // for which the letter entries have checked at least max(1, nw) entries.
  if (buffer == nullptr) return unblocked<T, L>(p, m, n, k, a, lda, tau, c, ldc, work, lwkopt);

  const Blocks<L> blocks(p, k);
  for (Int b = 0; b < blocks.count; ++b) build_factor<T, L>(p, k, blocks[b], a, lda, tau, buffer);
  T* warea = buffer + p.nb * k;
  // nw is at least 1 here because empty products have already returned, so the step is positive.
  // For nw = 600 the pieces start at 1, 257 and 513 and are 256, 256 and 88 wide.
  const Int s = std::min(p.nw, sub_width);
  for (Int j0 = 1; j0 <= p.nw; j0 += s) {
    apply_to_subblock<T, L>(p, m, n, k, blocks, a, lda, buffer, c, ldc, j0, std::min(s, p.nw - j0 + 1),
                            warea);
  }
  // buffer may be work itself, in which case the first factor has overwritten work[0]; the answer
  // has to be stored again at the end.
  work[0] = orth::size_value<T>(lwkopt);
}

// Threaded counterpart of the sequential body: the threads first share out the factors, then the
// slabs of C. Each slab sees all blocks in order, so no thread waits for another between blocks.
template <Scalar T, ReflectorLayout L>
void apply_blocked(Side side, Op trans, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc,
                   T* work, Int lwork) {
  const Int nthr = std::max<Int>(1, qel_serv_get_max_threads());
  if (nthr < 2) return apply_blocked_seq<T, L>(side, trans, m, n, k, a, lda, tau, c, ldc, work, lwork);
  const Plan p = plan_call<T, L>(side, trans, m, n, k);
  // One work area per slab is added to the factor store, so the workspace answer grows with the
  // thread count and can differ from the sequential one.
  const Int lwkopt = p.nb * (k + p.nw * nthr);
  if (!wants_blocks<T, L>(p, m, n, k, a, lda, tau, c, ldc, work, lwork, lwkopt)) return;
  WorkBlock own(lwkopt > lwork ? static_cast<std::size_t>(lwkopt) * sizeof(T) : 0);
  T* buffer = lwkopt > lwork ? own.as<T>() : work;
  if (buffer == nullptr) return unblocked<T, L>(p, m, n, k, a, lda, tau, c, ldc, work, lwkopt);

  const Blocks<L> blocks(p, k);
  // The slab width is nw / nthr rounded up, so the last slabs can be short or empty. With nw = 10
  // and nthr = 8, s = 2: slabs 0 to 4 cover everything and slabs 5 to 7 find nothing to do.
  const Int s = (p.nw + nthr - 1) / nthr, sub = std::min(s, sub_width);
  // Work areas are indexed by slab, never by thread number: a smaller team works every slab.
#pragma omp parallel num_threads(static_cast <int>(nthr))
  {
#pragma omp for schedule(dynamic, 1)
    // The loop ends in OpenMP's implicit barrier, which matters: no slab may start before every
    // factor is finished, so a nowait must not be added here.
    for (Int b = 0; b < blocks.count; ++b) build_factor<T, L>(p, k, blocks[b], a, lda, tau, buffer);
#pragma omp for schedule(static, 1)
    for (Int t = 0; t < nthr; ++t) {
      // The areas lie behind the factor store, nb * nw entries each. With nb = 32, k = 70 and nw =
      // 1000, slab 2 starts at 2240 + 2 * 32000 = 66240.
      T* warea = buffer + p.nb * k + t * p.nb * p.nw;
      for (Int o = 1; o <= s; o += sub) {
        const Int j0 = t * s + o;
        // The width is cut by the piece size, the end of the slab and the end of C. With nw = 1000
        // and nthr = 2, s = 500 and sub = 256, so slab 1 handles 256 from 501 and then 244 from
        // 757. Past the end of C the value is zero or negative and the piece is skipped.
        const Int w = std::min({sub, s - o + 1, p.nw - j0 + 1});
        if (w > 0) apply_to_subblock<T, L>(p, m, n, k, blocks, a, lda, buffer, c, ldc, j0, w, warea);
      }
    }
  }
  // Stored after the parallel region, when no thread still reads the factor that may occupy
  // work[0].
  work[0] = orth::size_value<T>(lwkopt);
}

// On bad arguments it returns with info set and neither C nor work written by the blocked code; a
// workspace query passes the check and is answered further down, in wants_blocks.
template <Scalar T, ReflectorLayout L>
void ormxx_seq(char side, char trans, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc,
               T* work, Int lwork, Int& info) {
  // Starting values give args_ok a defined side to read when it computes nw, even if a letter was
  // not recognised.
  Side side_op = Side::Left;
  Op trans_op = Op::NoTrans;
  if (!args_ok<T, L>(side, trans, m, n, k, lda, ldc, lwork, info, side_op, trans_op)) return;
  apply_blocked_seq<T, L>(side_op, trans_op, m, n, k, a, lda, tau, c, ldc, work, lwork);
}

// Same checks as the sequential entry, but the thread count is then read inside apply_blocked, so
// a query and the real call should run under the same thread setting to get matching sizes.
template <Scalar T, ReflectorLayout L>
void ormxx(char side, char trans, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc, T* work,
           Int lwork, Int& info) {
  Side side_op = Side::Left;
  Op trans_op = Op::NoTrans;
  if (!args_ok<T, L>(side, trans, m, n, k, lda, ldc, lwork, info, side_op, trans_op)) return;
  apply_blocked<T, L>(side_op, trans_op, m, n, k, a, lda, tau, c, ldc, work, lwork);
}

// The template bodies live in this source file, so other files can link only to the combinations
// instantiated here. A new scalar type or layout needs its own lines for both the letter entries
// and the parsed-option bodies.
template void ormxx_seq<double, ReflectorLayout::QR>(char, char, Int, Int, Int, double*, Int, const double*,
                                                     double*, Int, double*, Int, Int&);
template void ormxx<double, ReflectorLayout::QR>(char, char, Int, Int, Int, double*, Int, const double*,
                                                 double*, Int, double*, Int, Int&);
template void ormxx_seq<double, ReflectorLayout::LQ>(char, char, Int, Int, Int, double*, Int, const double*,
                                                     double*, Int, double*, Int, Int&);
template void ormxx<double, ReflectorLayout::LQ>(char, char, Int, Int, Int, double*, Int, const double*,
                                                 double*, Int, double*, Int, Int&);
template void ormxx_seq<double, ReflectorLayout::QL>(char, char, Int, Int, Int, double*, Int, const double*,
                                                     double*, Int, double*, Int, Int&);
template void ormxx<double, ReflectorLayout::QL>(char, char, Int, Int, Int, double*, Int, const double*,
                                                 double*, Int, double*, Int, Int&);

template void ormxx_seq<zcomplex, ReflectorLayout::QR>(char, char, Int, Int, Int, zcomplex*, Int,
                                                       const zcomplex*, zcomplex*, Int, zcomplex*, Int, Int&);
template void ormxx<zcomplex, ReflectorLayout::QR>(char, char, Int, Int, Int, zcomplex*, Int, const zcomplex*,
                                                   zcomplex*, Int, zcomplex*, Int, Int&);
template void ormxx_seq<zcomplex, ReflectorLayout::LQ>(char, char, Int, Int, Int, zcomplex*, Int,
                                                       const zcomplex*, zcomplex*, Int, zcomplex*, Int, Int&);
template void ormxx<zcomplex, ReflectorLayout::LQ>(char, char, Int, Int, Int, zcomplex*, Int, const zcomplex*,
                                                   zcomplex*, Int, zcomplex*, Int, Int&);
template void ormxx_seq<zcomplex, ReflectorLayout::QL>(char, char, Int, Int, Int, zcomplex*, Int,
                                                       const zcomplex*, zcomplex*, Int, zcomplex*, Int, Int&);
template void ormxx<zcomplex, ReflectorLayout::QL>(char, char, Int, Int, Int, zcomplex*, Int, const zcomplex*,
                                                   zcomplex*, Int, zcomplex*, Int, Int&);

// The parsed-option bodies are instantiated as well, for callers that already hold a Side and an
// Op. They have no info argument and do not validate dimensions or lwork, so the caller must pass
// consistent values.
template void apply_blocked_seq<double, ReflectorLayout::QR>(Side, Op, Int, Int, Int, double*, Int,
                                                             const double*, double*, Int, double*, Int);
template void apply_blocked<double, ReflectorLayout::QR>(Side, Op, Int, Int, Int, double*, Int, const double*,
                                                         double*, Int, double*, Int);
template void apply_blocked_seq<double, ReflectorLayout::LQ>(Side, Op, Int, Int, Int, double*, Int,
                                                             const double*, double*, Int, double*, Int);
template void apply_blocked<double, ReflectorLayout::LQ>(Side, Op, Int, Int, Int, double*, Int, const double*,
                                                         double*, Int, double*, Int);
template void apply_blocked_seq<double, ReflectorLayout::QL>(Side, Op, Int, Int, Int, double*, Int,
                                                             const double*, double*, Int, double*, Int);
template void apply_blocked<double, ReflectorLayout::QL>(Side, Op, Int, Int, Int, double*, Int, const double*,
                                                         double*, Int, double*, Int);
template void apply_blocked_seq<zcomplex, ReflectorLayout::QR>(Side, Op, Int, Int, Int, zcomplex*, Int,
                                                               const zcomplex*, zcomplex*, Int, zcomplex*,
                                                               Int);
template void apply_blocked<zcomplex, ReflectorLayout::QR>(Side, Op, Int, Int, Int, zcomplex*, Int,
                                                           const zcomplex*, zcomplex*, Int, zcomplex*, Int);
template void apply_blocked_seq<zcomplex, ReflectorLayout::LQ>(Side, Op, Int, Int, Int, zcomplex*, Int,
                                                               const zcomplex*, zcomplex*, Int, zcomplex*,
                                                               Int);
template void apply_blocked<zcomplex, ReflectorLayout::LQ>(Side, Op, Int, Int, Int, zcomplex*, Int,
                                                           const zcomplex*, zcomplex*, Int, zcomplex*, Int);
template void apply_blocked_seq<zcomplex, ReflectorLayout::QL>(Side, Op, Int, Int, Int, zcomplex*, Int,
                                                               const zcomplex*, zcomplex*, Int, zcomplex*,
                                                               Int);
template void apply_blocked<zcomplex, ReflectorLayout::QL>(Side, Op, Int, Int, Int, zcomplex*, Int,
                                                           const zcomplex*, zcomplex*, Int, zcomplex*, Int);

}  // namespace qel
