// Scalar models of the vector kernels' order of operations, written from the rules of each CPU
// type's loops, block by block: the kernels must match them bit for bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/types.h"

namespace qel::test::model {

// Comparing the stored bits is stricter than ==: +0.0 and -0.0 count as different, while a NaN
// equals a NaN with the same payload.
inline bool same_bits(double a, double b) {
  std::uint64_t x, y;
  std::memcpy(&x, &a, 8);
  std::memcpy(&y, &b, 8);
  return x == y;
}
inline bool same_bits(zcomplex a, zcomplex b) { return same_bits(a.re, b.re) && same_bits(a.im, b.im); }

/// Logical element i of an n-element vector with increment inc.
inline Int at(Int i, Int n, Int inc) { return inc >= 0 ? i * inc : (n - 1 - i) * -inc; }

/// A block sequence: (size, repeats while at least `size` remain when `loop`, else once).
struct Block {
  Int size;
  bool loop;
};

/// Runs `blocks` over `count` items, calling visit(item, position-in-block).
template <class Visit>
Int run_blocks(Int count, std::initializer_list<Block> blocks, Visit&& visit, Int start = 0) {
  // A nonzero `start` lets a later call carry on where an earlier one stopped. For 11 items, {4,
  // loop}, {2}, {1} visits 0-3, 4-7, 8-9, then 10.
  Int i = start;
  for (const Block& b : blocks) {
    do {
      // This break leaves only the do loop, so the next, smaller block size gets its turn on what
      // remains.
      if (count - i < b.size) break;
      for (Int j = 0; j < b.size; ++j) visit(i + j, j);
      i += b.size;
    } while (b.loop);
  }
  // This is the first item not visited. It is below `count` when the blocks do not use up the
  // tail, so callers chain it into the next run.
  return i;
}

/// Two-lane accumulators V[k] = (lo, hi).
struct Lanes4 {
  double v[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  void pair(int k, double a, double b) {
    v[k][0] = v[k][0] + a;
    v[k][1] = v[k][1] + b;
  }
  void low(int k, double a) { v[k][0] = v[k][0] + a; }
  double serial() const {  // ((V0 + V1) + V2) + V3, then lo + hi
    double w[2];
    // Floating-point addition is not associative, so the order of the four accumulators is part of
    // the expected result. Folding them in another order can change the last bit.
    for (int l = 0; l < 2; ++l) w[l] = ((v[0][l] + v[1][l]) + v[2][l]) + v[3][l];
    return w[0] + w[1];
  }
  double paired() const {  // (V0 + V1) + (V2 + V3), then lo + hi
    double w[2];
    for (int l = 0; l < 2; ++l) w[l] = (v[0][l] + v[1][l]) + (v[2][l] + v[3][l]);
    return w[0] + w[1];
  }
};

inline bool on16(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0; }
// With both increments at -1 the same elements meet as with both at +1, so callers may index x[i]
// and y[i] upward from the start of storage.
inline bool unit(Int incx, Int incy) { return (incx == 1 && incy == 1) || (incx == -1 && incy == -1); }

/// The products in processing order.
inline std::vector<double> products(Int n, const double* x, Int incx, const double* y, Int incy) {
  std::vector<double> p(static_cast<std::size_t>(n));
  // Strided elements go through at(): for n = 3 and an increment of -2 the storage offsets are 4,
  // 2, 0.
  for (Int i = 0; i < n; ++i) p[i] = unit(incx, incy) ? x[i] * y[i] : x[at(i, n, incx)] * y[at(i, n, incy)];
  return p;
}

/// ddot of types 2 and 3.
inline double ddot_wide(Int n, const double* x, Int incx, const double* y, Int incy) {
  if (n < 1) return 0.0;
  const auto p = products(n, x, incx, y, incy);
  double t[4] = {0, 0, 0, 0};
  if (unit(incx, incy)) {
    // The lane depends on the index alone, tail included: for n = 7, p[6] lands in t[2].
    for (Int i = 0; i < n; ++i) t[i % 4] = t[i % 4] + p[i];
  } else {
    // Here the tail starts again at lane 0 after the blocks of four. For n = 7, p[4] and p[5] go
    // to t[0] and t[1], and p[6] goes to t[0], unlike the unit path.
    const Int end = run_blocks(n, {{4, true}}, [&](Int i, Int j) { t[j] = t[j] + p[i]; });
    run_blocks(
        n, {{2, false}, {1, false}}, [&](Int i, Int j) { t[j] = t[j] + p[i]; }, end);
  }
  return (t[0] + t[1]) + (t[2] + t[3]);
}

/// ddot of type 1 (Sse3 = true) or type 0.
inline double ddot_narrow(bool sse3, Int n, const double* x, Int incx, const double* y, Int incy) {
  if (n < 1) return 0.0;
  const auto p = products(n, x, incx, y, incy);
  Lanes4 v;
  // run_blocks visits each item, but a pair is added only at even positions and takes item i + 1
  // with it. Block sizes used with this visitor must therefore be even, or p[i + 1] could lie past
  // the block.
  const auto pairs_mod4 = [&](Int i, Int j) {
    if (j % 2 == 0) v.pair(static_cast<int>((j / 2) % 4), p[i], p[i + 1]);
  };
  const auto pair_to = [&](int k) {
    // `k` is captured by value because it is a parameter of the outer lambda and is gone by the
    // time the returned visitor runs.
    return [&, k](Int i, Int j) {
      if (j % 2 == 0) v.pair(k, p[i], p[i + 1]);
    };
  };
  const auto low0 = [&](Int i, Int) { v.low(0, p[i]); };
  if (!unit(incx, incy)) {
    if (sse3) {
      // One running sum in lane 0 takes every product here, whereas the other branch alternates
      // between the two lanes of V0.
      for (Int i = 0; i < n; ++i) v.low(0, p[i]);
    } else {
      const Int e = run_blocks(n, {{2, true}}, pair_to(0));
      run_blocks(n, {{1, false}}, low0, e);
    }
    return v.serial();
  }
  const bool same = on16(x) == on16(y);
  Int i = 0;
  // One product is taken alone to reach the 16-byte grid. When x and y share a phase this aligns
  // both; when they differ, type 0 aligns y and type 1 peels nothing.
  if ((same && !on16(x)) || (!sse3 && !same && !on16(y))) {
    v.low(0, p[0]);
    i = 1;
  }
  if (same && sse3) {
    i = run_blocks(n, {{32, true}, {16, false}, {8, false}}, pairs_mod4, i);
    // single 4: pairs to V0, V1
    if (n - i >= 4) {
      v.pair(0, p[i], p[i + 1]);
      v.pair(1, p[i + 2], p[i + 3]);
      i += 4;
    }
    i = run_blocks(n, {{2, false}}, pair_to(0), i);
  } else if (same) {
    i = run_blocks(n, {{16, true}, {8, false}}, pairs_mod4, i);
    // Up to seven products are left after the blocks of 8, and their pairs all go to V0 instead of
    // spreading over the accumulators.
    i = run_blocks(n, {{2, true}}, pair_to(0), i);
  } else {
    i = run_blocks(n, {{8, true}}, pairs_mod4, i);
    i = run_blocks(n, {{2, true}}, pair_to(0), i);
  }
  run_blocks(n, {{1, false}}, low0, i);
  return v.serial();
}

/// dasum of types 2 and 3 (wide) or 0 and 1.
inline double dasum(bool wide, Int n, const double* x, Int incx) {
  if (n < 1) return 0.0;
  std::vector<double> m(static_cast<std::size_t>(n));
  // An increment of -1 covers the same storage as +1, so both are summed upward from x[0].
  const bool unit_path = incx == 1 || incx == -1;
  for (Int i = 0; i < n; ++i) m[i] = std::fabs(unit_path ? x[i] : x[at(i, n, incx)]);
  Lanes4 v;
  const auto pair_to = [&](int k) {
    return [&, k](Int i, Int j) {
      if (j % 2 == 0) v.pair(k, m[i], m[i + 1]);
    };
  };
  const auto low0 = [&](Int i, Int) { v.low(0, m[i]); };
  Int i = 0;
  if (unit_path) {
    if (!on16(x)) {
      v.low(0, m[0]);
      i = 1;
    }
    if (wide) {
      i = run_blocks(
          n, {{32, true}, {16, false}, {8, false}},
          [&](Int e, Int j) {
            if (j % 2 == 0) v.pair(static_cast<int>((j / 2) % 4), m[e], m[e + 1]);
          },
          i);
    } else {
      i = run_blocks(
          n, {{16, true}},
          [&](Int e, Int j) {
            // The blocks of 16 use only V0 and V1, taking turns pair by pair; V2 and V3 come in
            // with the single block of 8 below.
            if (j % 2 == 0) v.pair(static_cast<int>((j / 2) % 2), m[e], m[e + 1]);
          },
          i);
      if (n - i >= 8) {
        // The third pair goes to V3 and the fourth to V2. serial() adds V2 before V3, so swapping
        // them could change the rounding.
        const int order[4] = {0, 1, 3, 2};
        for (int k = 0; k < 4; ++k) v.pair(order[k], m[i + 2 * k], m[i + 2 * k + 1]);
        i += 8;
      }
    }
    if (n - i >= 4) {
      v.pair(0, m[i], m[i + 1]);
      v.pair(1, m[i + 2], m[i + 3]);
      i += 4;
    }
    i = run_blocks(n, {{2, false}}, pair_to(0), i);
    run_blocks(n, {{1, false}}, low0, i);
  } else if (wide && incx != 0) {
    i = run_blocks(n, {{4, true}}, [&](Int e, Int j) {
      if (j % 2 == 0) v.pair(static_cast<int>(j / 2), m[e], m[e + 1]);
    });
    i = run_blocks(n, {{2, false}}, pair_to(0), i);
    run_blocks(n, {{1, false}}, low0, i);
  } else {
    // Narrow types with a stride, and a zero increment on any type, use one running sum. With incx
    // = 0 each m[e] is |x[0]|.
    for (Int e = 0; e < n; ++e) v.low(0, m[e]);
  }
  return wide ? v.paired() : v.serial();
}

/// dzasum of every type.
inline double dzasum(Int n, const zcomplex* x, Int incx) {
  if (n < 1) return 0.0;
  double a[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  if ((incx == 1 || incx == -1) && on16(x)) {
    const Int even = n - n % 2;
    for (Int j = 0; j < even; ++j) {
      a[j % 4][0] = a[j % 4][0] + std::fabs(x[j].re);
      a[j % 4][1] = a[j % 4][1] + std::fabs(x[j].im);
    }
    if (n % 2 == 1) {
      // Both parts of an odd last element go into lane 0, real part first, although the loop above
      // keeps imaginary parts in lane 1.
      a[0][0] = a[0][0] + std::fabs(x[n - 1].re);
      a[0][0] = a[0][0] + std::fabs(x[n - 1].im);
    }
  } else {
    for (Int i = 0; i < n; ++i) {
      const zcomplex e = x[at(i, n, incx)];
      a[0][0] = a[0][0] + std::fabs(e.re);
      a[0][1] = a[0][1] + std::fabs(e.im);
    }
  }
  double s[2];
  for (int l = 0; l < 2; ++l) s[l] = ((a[0][l] + a[1][l]) + a[2][l]) + a[3][l];
  return s[0] + s[1];
}

/// The scaled sum of squares of the values in order.
inline double nrm2(const std::vector<double>& v) {
  double scale = 0.0, ssq = 1.0;
  for (double e : v) {
    // Skipping zeros also avoids 0/0 while `scale` is still 0, which would make the result NaN.
    if (e == 0.0) continue;
    const double a = std::fabs(e);
    if (scale < a) {
      const double t = scale / a;
      // The norm so far is scale * sqrt(ssq), and a larger value rescales the old sum. For {3, 4}:
      // scale 3, ssq 1; then t = 0.75, ssq = 1.5625, scale 4, giving 4 * 1.25 = 5.
      ssq = ssq * (t * t) + 1.0;
      scale = a;
    } else {
      const double t = a / scale;
      ssq = ssq + t * t;
    }
  }
  return scale * std::sqrt(ssq);
}

enum class Cpu { Def, Sse3, Wide };

/// The complex dot product: sets of (rr, ii, ir, ri) fed block by block.
inline zcomplex zdot(Cpu cpu, bool conj, Int n, const zcomplex* x, Int incx, const zcomplex* y, Int incy) {
  if (n < 1) return {0.0, 0.0};
  double s[4][4] = {};
  const bool xa = on16(x), ya = on16(y);
  // Type 0 walks two increments of -1 upward only when both vectors are aligned.
  const bool upward = unit(incx, incy) && (cpu != Cpu::Def || (xa && ya));
  const auto pair = [&](Int i) -> std::pair<zcomplex, zcomplex> {
    if (upward) return {x[i], y[i]};
    return {x[at(i, n, incx)], y[at(i, n, incy)]};
  };
  const auto add = [&](int set, Int i) {
    const auto [a, b] = pair(i);
    s[set][0] = s[set][0] + a.re * b.re;
    s[set][1] = s[set][1] + a.im * b.im;
    s[set][2] = s[set][2] + a.im * b.re;
    s[set][3] = s[set][3] + a.re * b.im;
  };
  // Positions restart at 0 in each block, so tails return to set 0. With four sets and n = 7, the
  // blocks 4, 2, 1 put element 6 in set 0, not set 2.
  const auto by = [&](int sets) { return [&, sets](Int i, Int j) { add(static_cast<int>(j % sets), i); }; };
  const int nsets = cpu == Cpu::Sse3 ? 4 : 2;
  if (upward) {
    if (cpu == Cpu::Def) {
      run_blocks(n, {{8, true}, {4, false}, {2, false}, {1, false}}, by(2));
    } else if (cpu == Cpu::Wide && xa && ya) {
      run_blocks(n, {{16, true}, {8, false}, {4, false}, {2, false}, {1, false}}, by(2));
    } else if (cpu == Cpu::Wide) {
      // The last element is held back and always added to set 0. For n = 4 elements 0 to 2 go to
      // sets 0, 1, 0, and element 3 goes to set 0 as well.
      run_blocks(n - 1, {{8, true}, {4, false}, {2, false}, {1, false}}, by(2));
      add(0, n - 1);
    } else if (xa || ya) {
      run_blocks(n, {{64, true}, {32, false}, {16, false}, {8, false}, {4, false}, {2, false}, {1, false}},
                 by(4));
    } else {
      run_blocks(n - 1, {{16, true}, {8, false}, {4, false}, {2, false}, {1, false}}, by(4));
      add(0, n - 1);
    }
  } else if (cpu == Cpu::Wide && incy != 0 && xa && ya) {
    run_blocks(n, {{4, true}, {2, false}, {1, false}}, by(2));
  } else if (cpu == Cpu::Sse3 && incy != 0) {
    run_blocks(n, {{4, true}, {2, false}, {1, false}}, by(4));
  } else {
    for (Int i = 0; i < n; ++i) add(0, i);
  }
  double t[4];
  for (int c = 0; c < 4; ++c)
    t[c] = nsets == 2 ? s[0][c] + s[1][c] : (s[0][c] + s[1][c]) + (s[2][c] + s[3][c]);
  const double rr = t[0], ii = t[1], ir = t[2], ri = t[3];
  // For x = 1+2i and y = 3+4i the sums are rr 3, ii 8, ir 6, ri 4, giving -5+10i, or 11-2i when x
  // is conjugated.
  return conj ? zcomplex{rr + ii, ri - ir} : zcomplex{rr - ii, ir + ri};
}

inline double form(int f, double d, double x, double y) {
  // The three groupings can round differently: with d = 1, x = 1e17, y = -1e17 they give 0, 1 and
  // 0 for f = 1, 2 and 3.
  return f == 1 ? (d + y) + x : f == 2 ? (x + y) + d : (d + x) + y;
}
inline void part_re(int f, zcomplex a, zcomplex x, zcomplex& y) {
  y.re = form(f, a.re * x.re, x.im * -a.im, y.re);
}
inline void part_im(int f, zcomplex a, zcomplex x, zcomplex& y) {
  y.im = form(f, a.re * x.im, a.im * x.re, y.im);
}

/// zaxpy on copies of x and y (y holds the storage that `incy` walks).
inline void zaxpy(Cpu cpu, Int n, zcomplex a, const zcomplex* x, Int incx, zcomplex* y, Int incy) {
  if (n < 1 || (a.re == 0.0 && a.im == 0.0)) return;
  const bool xa = on16(x), ya = on16(y);
  const auto both = [&](int fr, int fi, const zcomplex& xe, zcomplex& ye) {
    part_re(fr, a, xe, ye);
    part_im(fi, a, xe, ye);
  };
  if (unit(incx, incy)) {
    if (cpu == Cpu::Wide && !ya) {
      // With y off the grid, 16-byte units hold the imaginary part of one element and the real
      // part of the next. The first real part and the last imaginary part are therefore updated
      // alone.
      part_re(3, a, x[0], y[0]);
      const int f8[2][2] = {{2, 2}, {1, 2}}, f4[2][2] = {{3, 3}, {1, 2}}, f2[2][2] = {{2, 2}, {1, 2}},
                f1[2][2] = {{2, 2}, {2, 1}};
      const auto walk = [&](const int(&f)[2][2]) {
        return [&](Int k, Int) {
          // Tables are indexed by x's alignment, then by part: 0 for the imaginary part of y[k], 1
          // for the real part of y[k + 1]. The n - 1 steps keep k + 1 within the vector.
          part_im(f[xa][0], a, x[k], y[k]);
          part_re(f[xa][1], a, x[k + 1], y[k + 1]);
        };
      };
      // Each block length has its own groupings: for n = 12 the 11 steps use f8 for eight, f2 for
      // two and f1 for one.
      Int k = run_blocks(n - 1, {{8, true}}, walk(f8));
      k = run_blocks(n - 1, {{4, false}}, walk(f4), k);
      k = run_blocks(n - 1, {{2, false}}, walk(f2), k);
      run_blocks(n - 1, {{1, false}}, walk(f1), k);
      part_im(xa ? 3 : 2, a, x[n - 1], y[n - 1]);
      return;
    }
    for (Int i = 0; i < n; ++i) {
      if (cpu == Cpu::Sse3) {
        both(1, 2, x[i], y[i]);
      } else if (cpu == Cpu::Wide || (xa && ya)) {
        both(1, 1, x[i], y[i]);
      } else {
        both(3, 3, x[i], y[i]);
      }
    }
    return;
  }
  for (Int i = 0; i < n; ++i) {
    // Off the unit path alignment no longer matters; only the Sse3 type groups its sums
    // differently from the rest.
    const int fr = cpu == Cpu::Sse3 ? 1 : 3, fi = cpu == Cpu::Sse3 ? 2 : 3;
    both(fr, fi, x[at(i, n, incx)], y[at(i, n, incy)]);
  }
}

}  // namespace qel::test::model
