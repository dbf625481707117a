// The multi-sweep rotation applier: k sweeps of pivot V rotations in one call.
//
// Three strategies on one thread: a wavefront of column rotations (side R, short columns),
// column blocks of `lasr` calls (side L, short rows), and accumulated windows. A window of at most
// 2k lines collects the rotations that fall into it into a small orthogonal matrix W; W is then
// applied by matrix products, the carry block T holding the k lines that the next window shares.
// With two or more threads and vectors longer than 210, each window's products run in one parallel
// region, every slab of the other dimension on its own.
//
// The window steps are written once in the notation of side L (W acts on rows of A from the left).
// Side R runs the same steps transposed: its W, accumulated by column rotations, is exactly the
// transpose of the side-L one, its lines are columns, and every product W(r, c)*X becomes
// X*W_R(c, r), every triangular factor the opposite triangle on the right.
#include <algorithm>
#include <optional>

#include "blas/dispatch/level1.h"
#include "blas/drivers/dgemm_omp.h"
#include "blas/drivers/trxm_omp.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/symmetric/lasr.h"
#include "service/threads.h"

namespace qel {

namespace {

/// What one call works on: the matrix, W and T, the side and the slab of the split dimension.
struct Frame {
  bool left;
  Int k;
  double* a;
  Int lda;
  double* w;  // leading dimension 2k
  double* t;  // side L: k x n, leading dimension k; side R: m x k, leading dimension m
  Int ldt;
  Int first;  // first line of the slab in the split dimension, 0-based
  Int count;  // lines in the slab

  Int ldw() const { return 2 * k; }
  /// Line i (1-based) of A and of T, restricted to the slab.
  double* a_line(Int i) const { return left ? a + (i - 1) + first * lda : a + first + (i - 1) * lda; }
  double* t_line(Int i) const { return left ? t + (i - 1) + first * ldt : t + first + (i - 1) * ldt; }
};

/// A block of lines: its first element and the stride between its lines' elements.
struct Lines {
  double* p;
  Int ld;
};
Lines a_lines(const Frame& f, Int i) { return {f.a_line(i), f.lda}; }
Lines t_lines(const Frame& f) { return {f.t_line(1), f.ldt}; }

/// target := W(r1:r2, c1:c2)*source (+ target when accumulate), in side-L notation.
void mul(const Frame& f, Lines target, Int r1, Int r2, Int c1, Int c2, Lines source, bool accumulate) {
  const Int nr = r2 - r1 + 1, nc = c2 - c1 + 1, ldw = f.ldw();
  const double beta = accumulate ? 1.0 : 0.0;
  if (f.left) {
    qel_blas_dgemm(Op::NoTrans, Op::NoTrans, nr, f.count, nc, 1.0, f.w + (r1 - 1) + (c1 - 1) * ldw, ldw,
                   source.p, source.ld, beta, target.p, target.ld);
  } else {
    qel_blas_dgemm(Op::NoTrans, Op::NoTrans, f.count, nr, nc, 1.0, source.p, source.ld,
                   f.w + (c1 - 1) + (r1 - 1) * ldw, ldw, beta, target.p, target.ld);
  }
}

/// x := W(r1:r2, c1:c2)*x for a triangular block (uplo in side-L notation), in place.
void tri(const Frame& f, Uplo uplo, Int r1, Int r2, Int c1, Lines x) {
  const Int nr = r2 - r1 + 1, ldw = f.ldw();
  if (f.left) {
    qel_blas_dtrmm(Side::Left, uplo, Op::NoTrans, Diag::NonUnit, nr, f.count, 1.0,
                   f.w + (r1 - 1) + (c1 - 1) * ldw, ldw, x.p, x.ld);
  } else {
    const Uplo flipped = uplo == Uplo::Upper ? Uplo::Lower : Uplo::Upper;
    qel_blas_dtrmm(Side::Right, flipped, Op::NoTrans, Diag::NonUnit, f.count, nr, 1.0,
                   f.w + (c1 - 1) + (r1 - 1) * ldw, ldw, x.p, x.ld);
  }
}

/// target := source, q lines.
void copy(const Frame& f, Lines target, Int q, Lines source) {
  if (f.left) {
    qel_lapack_dlacpy(Region::Full, q, f.count, source.p, source.ld, target.p, target.ld);
  } else {
    qel_lapack_dlacpy(Region::Full, f.count, q, source.p, source.ld, target.p, target.ld);
  }
}

enum class Kind { Single, First, Middle, Last };

/// One window of the sequence: its kind, its order, its first line (1-based) and, for a middle
/// window, its number b.
struct Window {
  Kind kind;
  Int order;
  Int b;
};

/// The steps of one window on the frame's slab. len is the rotated dimension, e the order of the
/// last window.
void apply_window(const Frame& f, bool forward, const Window& win, Int len) {
  const Int k = f.k;
  const Lines tl = t_lines(f);
  const Uplo lo = Uplo::Lower, up = Uplo::Upper;
  if (win.kind == Kind::Single && len <= k) {
    mul(f, tl, 1, len, 1, len, a_lines(f, 1), false);
    copy(f, a_lines(f, 1), len, tl);
    return;
  }
  if (win.kind == Kind::Single) {
    const Int r = len - k;
    if (forward) {
      mul(f, tl, r + 1, len, 1, k, a_lines(f, 1), false);
      mul(f, tl, r + 1, len, k + 1, len, a_lines(f, k + 1), true);
      tri(f, lo, 1, r, k + 1, a_lines(f, k + 1));
      mul(f, a_lines(f, k + 1), 1, r, 1, k, a_lines(f, 1), true);
      copy(f, a_lines(f, 1), r, a_lines(f, k + 1));
      copy(f, a_lines(f, r + 1), k, tl);
    } else {
      mul(f, tl, 1, k, r + 1, len, a_lines(f, r + 1), false);
      mul(f, tl, 1, k, 1, r, a_lines(f, 1), true);
      tri(f, up, k + 1, len, 1, a_lines(f, 1));
      mul(f, a_lines(f, 1), k + 1, len, r + 1, len, a_lines(f, r + 1), true);
      copy(f, a_lines(f, k + 1), r, a_lines(f, 1));
      copy(f, a_lines(f, 1), k, tl);
    }
    return;
  }
  const Int e = win.order;
  if (forward) {
    switch (win.kind) {
      case Kind::First:
        mul(f, tl, k + 1, 2 * k, 1, k, a_lines(f, 1), false);
        mul(f, tl, k + 1, 2 * k, k + 1, 2 * k, a_lines(f, k + 1), true);
        tri(f, lo, 1, k, k + 1, a_lines(f, k + 1));
        mul(f, a_lines(f, k + 1), 1, k, 1, k, a_lines(f, 1), true);
        copy(f, a_lines(f, 1), k, a_lines(f, k + 1));
        break;
      case Kind::Middle: {
        const Int base = k * win.b;
        const Lines x1 = a_lines(f, base + 1), x2 = a_lines(f, base + k + 1);
        copy(f, x1, k, x2);
        tri(f, lo, 1, k, k + 1, x1);
        mul(f, x1, 1, k, 1, k, tl, true);
        tri(f, up, k + 1, 2 * k, 1, tl);
        mul(f, tl, k + 1, 2 * k, k + 1, 2 * k, x2, true);
        break;
      }
      default: {
        const Int base = len - e, r = e - k;
        const Lines x1 = a_lines(f, base + 1), tail = a_lines(f, len - k + 1);
        copy(f, x1, r, a_lines(f, base + k + 1));
        mul(f, tail, r + 1, e, k + 1, e, x1, false);
        mul(f, tail, r + 1, e, 1, k, tl, true);
        tri(f, lo, 1, r, k + 1, x1);
        mul(f, x1, 1, r, 1, k, tl, true);
        break;
      }
    }
    return;
  }
  switch (win.kind) {
    case Kind::Last: {  // the window at len-e+1..len, processed first
      const Int base = len - e, r = e - k;
      const Lines x1 = a_lines(f, base + 1), x2 = a_lines(f, len - k + 1);
      mul(f, tl, 1, k, r + 1, e, x2, false);
      mul(f, tl, 1, k, 1, r, x1, true);
      tri(f, up, k + 1, e, 1, x1);
      mul(f, x1, k + 1, e, r + 1, e, x2, true);
      copy(f, a_lines(f, base + k + 1), r, x1);
      break;
    }
    case Kind::Middle: {
      const Int base = k * win.b;
      const Lines x1 = a_lines(f, base + 1), x2 = a_lines(f, base + k + 1);
      copy(f, x2, k, x1);
      tri(f, up, k + 1, 2 * k, 1, x2);
      mul(f, x2, k + 1, 2 * k, k + 1, 2 * k, tl, true);
      tri(f, lo, 1, k, k + 1, tl);
      mul(f, tl, 1, k, 1, k, x1, true);
      break;
    }
    default: {  // the window at 1..2k, processed last
      const Lines x1 = a_lines(f, 1), x2 = a_lines(f, k + 1);
      copy(f, x2, k, x1);
      mul(f, x1, 1, k, k + 1, 2 * k, tl, false);
      mul(f, x1, 1, k, 1, k, x2, true);
      tri(f, up, k + 1, 2 * k, 1, x2);
      mul(f, x2, k + 1, 2 * k, k + 1, 2 * k, tl, true);
      break;
    }
  }
}

/// W := the product of the window's rotations, by rows (side L) or columns (side R) of W.
void accumulate(bool left, bool forward, const Window& win, Int k, Int len, Int nbm, const double* cs,
                Int ldcs, double* w) {
  const Int ldw = 2 * k, order = win.order;
  qel_lapack_dlaset(Region::Full, order, order, 0.0, 1.0, w, ldw);
  const bool skip = win.kind == Kind::Single || (forward ? win.kind == Kind::Last : win.kind == Kind::First);
  const auto rotate = [&](Int l, Int g, Int j, Int lo, Int hi) {
    const double c = cs[(g - 1) + (2 * j - 2) * ldcs], s = cs[(g - 1) + (2 * j - 1) * ldcs];
    if (skip && c == 1.0 && s == 0.0) return;
    if (left) {
      qel_blas_xdrot(hi - lo + 1, w + (l - 1) + (lo - 1) * ldw, ldw, w + l + (lo - 1) * ldw, ldw, c, s);
    } else {
      qel_blas_xdrot(hi - lo + 1, w + (lo - 1) + (l - 1) * ldw, 1, w + (lo - 1) + l * ldw, 1, c, s);
    }
  };
  const Int e = order;
  for (Int j = 1; j <= k; ++j) {
    if (forward) {
      switch (win.kind) {
        case Kind::Single:
          for (Int l = 1; l <= len - 1; ++l) rotate(l, l, j, 1, std::min(l + j, len));
          break;
        case Kind::First:
          for (Int l = 1; l <= 2 * k - j; ++l) rotate(l, l, j, 1, std::min(l + j, 2 * k));
          break;
        case Kind::Middle:
          for (Int l = k + 1 - j; l <= 2 * k - j; ++l)
            rotate(l, k * win.b + l, j, k + 1 - j, std::min(l + j, 2 * k));
          break;
        case Kind::Last:
          for (Int l = k + 1 - j; l <= e - 1; ++l)
            rotate(l, k * (nbm + 1) + l, j, k + 1 - j, std::min(l + j, e));
          break;
      }
    } else {
      switch (win.kind) {
        case Kind::Single:
          for (Int l = len - 1; l >= 1; --l) rotate(l, l, j, std::max<Int>(1, l + 1 - j), len);
          break;
        case Kind::Last:  // at len-e+1..len
          for (Int l = e - 1; l >= j; --l) rotate(l, k * (nbm + 1) + l, j, std::max<Int>(1, l + 1 - j), e);
          break;
        case Kind::Middle:
          for (Int l = k + j - 1; l >= j; --l)
            rotate(l, k * win.b + l, j, std::max<Int>(1, l + 1 - j), k + j);
          break;
        case Kind::First:  // at 1..2k, processed last
          for (Int l = k + j - 1; l >= 1; --l) rotate(l, l, j, std::max<Int>(1, l + 1 - j), k + j);
          break;
      }
    }
  }
}

/// The windows of a call in processing order, handed one by one to visit.
template <class Visit>
void for_each_window(bool forward, Int k, Int len, Visit&& visit) {
  if (len <= 2 * k) {
    visit(Window{Kind::Single, len, 0}, Int{0});
    return;
  }
  const Int nbm = (len - 1) / k - 2, e = len - k * (nbm + 1);
  if (forward) {
    visit(Window{Kind::First, 2 * k, 0}, nbm);
    for (Int b = 1; b <= nbm; ++b) visit(Window{Kind::Middle, 2 * k, b}, nbm);
    visit(Window{Kind::Last, e, 0}, nbm);
  } else {
    visit(Window{Kind::Last, e, 0}, nbm);
    for (Int b = nbm; b >= 1; --b) visit(Window{Kind::Middle, 2 * k, b}, nbm);
    visit(Window{Kind::First, 2 * k, 0}, nbm);
  }
}

/// The accumulated-window strategy; nthr > 1 runs each window's products over slabs.
void windows(bool left, bool forward, Int m, Int n, Int k, const double* cs, Int ldcs, double* a, Int lda,
             double* work, Int nthr) {
  const Int len = left ? m : n, split = left ? n : m;
  Frame base{left, k, a, lda, work, work + 4 * k * k, left ? k : m, 0, split};
  const Int width = (split / std::max<Int>(nthr, 1)) / 4 * 4;
  for_each_window(forward, k, len, [&](const Window& win, Int nbm) {
    accumulate(left, forward, win, k, len, nbm, cs, ldcs, work);
    if (nthr <= 1) {
      apply_window(base, forward, win, len);
      return;
    }
#pragma omp parallel num_threads(static_cast <int>(nthr))
    {
#pragma omp for schedule(static)
      for (Int t = 0; t < nthr; ++t) {
        Frame f = base;
        f.first = t * width;
        f.count = t == nthr - 1 ? split - t * width : width;
        apply_window(f, forward, win, len);
      }
    }
  });
}

/// Applies (c, s)(i, j) of the store to columns i and i+1 of A.
inline void column_rotation(Int m, Int i, Int j, const double* cs, Int ldcs, double* a, Int lda, bool skip) {
  const double c = cs[(i - 1) + (2 * j - 2) * ldcs], s = cs[(i - 1) + (2 * j - 1) * ldcs];
  if (skip && c == 1.0 && s == 0.0) return;
  qel_blas_xdrot(m, a + (i - 1) * lda, 1, a + i * lda, 1, c, s);
}

/// The wavefront of side R: sweep j meets its rotations in its own order, each after the
/// rotations of sweep j-1 on the same columns.
void wavefront(bool forward, Int m, Int n, Int k, const double* cs, Int ldcs, double* a, Int lda) {
  const auto apply = [&](Int i, Int j, bool skip) { column_rotation(m, i, j, cs, ldcs, a, lda, skip); };
  if (n <= 2 * k) {
    for (Int j = 1; j <= k; ++j) {
      if (forward) {
        for (Int i = 1; i <= n - 1; ++i) apply(i, j, true);
      } else {
        for (Int i = n - 1; i >= 1; --i) apply(i, j, true);
      }
    }
    return;
  }
  const Int nb = (n - 1) / k - 1;
  if (forward) {
    for (Int j = 1; j <= k - 1; ++j)
      for (Int i = 1; i <= k - j; ++i) apply(i, j, false);
    for (Int b = 1; b <= nb; ++b)
      for (Int j = 1; j <= k; ++j)
        for (Int i = k * b + 1 - j; i <= k * b + k - j; ++i) apply(i, j, false);
    for (Int j = 1; j <= k; ++j)
      for (Int i = k * (nb + 1) + 1 - j; i <= n - 1; ++i) apply(i, j, true);
  } else {
    for (Int j = 1; j <= k; ++j)
      for (Int i = n - 1; i >= k * nb + j; --i) apply(i, j, false);
    for (Int b = nb; b >= 1; --b)
      for (Int j = 1; j <= k; ++j)
        for (Int i = k * b + j - 1; i >= k * (b - 1) + j; --i) apply(i, j, false);
    for (Int j = 2; j <= k; ++j)
      for (Int i = j - 1; i >= 1; --i) apply(i, j, true);
  }
}

/// The options of a call, read once by their first byte and compared exactly with the upper-case
/// letters: side "L" rotates rows and any other byte columns; only pivot "V" with direction "F"
/// or "B" rotates anything, except that the column blocks hand the direction letter on unread.
struct SweepOptions {
  Side side;
  bool pivot_v;
  std::optional<Direct> direct;
  char direct_letter;

  SweepOptions(char side_byte, char pivot_byte, char direct_byte)
      : side(side_byte == 'L' ? Side::Left : Side::Right),
        pivot_v(pivot_byte == 'V'),
        direct(direct_byte == 'F'   ? std::optional<Direct>(Direct::Forward)
               : direct_byte == 'B' ? std::optional<Direct>(Direct::Backward)
                                    : std::nullopt),
        direct_letter(direct_byte) {}
  /// Pivot V with a parsed side and direction, as the library's own routines ask.
  SweepOptions(Side side_op, Direct direct_op)
      : side(side_op),
        pivot_v(true),
        direct(direct_op),
        direct_letter(direct_op == Direct::Forward ? 'F' : 'B') {}

  bool served() const { return pivot_v && direct.has_value(); }
  bool forward() const { return direct == Direct::Forward; }
};

/// Side L on short rows: all k sweeps on one block of columns before the next. A direction that
/// is not "F" or "B" goes to `lasr` as the caller's letter, to be read (or refused) there.
void column_blocks(const SweepOptions& o, Int m, Int n, Int k, const double* cs, Int ldcs, double* a,
                   Int lda) {
  const Int rb = std::max<Int>(8, (32768 / n) / 8 * 8);
  for (Int col = 0; col < n; col += rb) {
    const Int width = std::min(rb, n - col);
    for (Int j = 1; j <= k; ++j) {
      const double* c = cs + (2 * j - 2) * ldcs;
      const double* s = cs + (2 * j - 1) * ldcs;
      if (o.direct) {
        lasr_apply<double>(Side::Left, RotationPivot::Variable, *o.direct, m, width, c, s, a + col * lda,
                           lda);
      } else {
        qel_lapack_dlasr('L', 'V', o.direct_letter, m, width, c, s, a + col * lda, lda);
      }
    }
  }
}

/// The one-thread path: wavefront, column blocks or accumulated windows.
void one_thread(const SweepOptions& o, Int m, Int n, Int k, const double* cs, Int ldcs, double* a, Int lda,
                double* work) {
  if (k < 1) return;
  const bool left = o.side == Side::Left;
  const Int c1 = qel_lapack_ilaenv(3, "DSTEQR", " ", 2, -1, -1, -1);
  if (left || m <= c1) {
    const Int c2 = qel_lapack_ilaenv(3, "DBDSQR", " ", 2, -1, -1, -1);
    if (!left) {
      if (o.served()) wavefront(o.forward(), m, n, k, cs, ldcs, a, lda);
      return;
    }
    if (n <= c2) {
      if (o.pivot_v && n >= 1) column_blocks(o, m, n, k, cs, ldcs, a, lda);
      return;
    }
  }
  if (o.served()) windows(left, o.forward(), m, n, k, cs, ldcs, a, lda, work, 1);
}

/// The threaded entry's choice of path, on parsed options.
void sweeps(const SweepOptions& o, Int m, Int n, Int k, const double* cs, Int ldcs, double* a, Int lda,
            double* work) {
  const bool left = o.side == Side::Left;
  if ((left ? m : n) <= 1 || k < 1 || m < 1 || n < 1) return;
  const Int c1 = qel_lapack_ilaenv(3, "DSTEQR", " ", 1, -1, -1, -1);
  bool one_thread_path = !left && m <= c1;
  if (!one_thread_path) {
    const Int c2 = qel_lapack_ilaenv(3, "DBDSQR", " ", 1, -1, -1, -1);
    one_thread_path = left && n <= c2;
  }
  const Int nthr = one_thread_path ? 1 : qel_serv_get_max_threads();
  if (nthr <= 1) {
    one_thread(o, m, n, k, cs, ldcs, a, lda, work);
    return;
  }
  if (o.served()) windows(left, o.forward(), m, n, k, cs, ldcs, a, lda, work, nthr);
}

}  // namespace

void qel_lapack_dlasr3_seq(char side, char pivot, char direct, Int m, Int n, Int k, const double* cs,
                           Int ldcs, double* a, Int lda, double* work, Int /*lwork*/, Int& /*info*/) {
  one_thread(SweepOptions(side, pivot, direct), m, n, k, cs, ldcs, a, lda, work);
}

void qel_lapack_dlasr3(char side, char pivot, char direct, Int m, Int n, Int k, const double* cs, Int ldcs,
                       double* a, Int lda, double* work, Int /*lwork*/, Int& /*info*/) {
  sweeps(SweepOptions(side, pivot, direct), m, n, k, cs, ldcs, a, lda, work);
}

void lasr3_apply(Side side, Direct direct, Int m, Int n, Int k, const double* cs, Int ldcs, double* a,
                 Int lda, double* work) {
  sweeps(SweepOptions(side, direct), m, n, k, cs, ldcs, a, lda, work);
}

}  // namespace qel
