// Operands and the long double oracle of the complex multiply tests.
//
// A product is set up in guarded memory (canaries in the padding, an unreadable page behind each
// array, the chosen 16-byte phase of C), computed by the routine under test, and compared element
// by element with the triple loop in long double under the rounding bound of a complex dot
// product: |C - ref| <= 4 (k + 3) eps (|alpha| sum |a||b| + |beta||c|). NaN must appear exactly
// where the contract puts it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/types.h"
#include "support/guarded.h"
#include "support/oracle.h"

namespace qel::test {

struct ZProduct {
  Op ta = Op::NoTrans, tb = Op::NoTrans;
  Int m = 0, n = 0, k = 0;
  zcomplex alpha{1.0, 0.0}, beta{0.0, 0.0};
  int c_phase = 0;     // 16-byte phase of C (0 or 8)
  Int pad = 1;         // extra rows of every leading dimension
  bool nan_c = false;  // C starts as NaN (for beta 0)
};

inline std::string describe(const ZProduct& p) {
  const auto op = [](Op o) { return o == Op::NoTrans ? "N" : (o == Op::Trans ? "T" : "C"); };
  const auto z = [](zcomplex v) { return "(" + std::to_string(v.re) + "," + std::to_string(v.im) + ")"; };
  return std::string(op(p.ta)) + op(p.tb) + " m=" + std::to_string(p.m) + " n=" + std::to_string(p.n) +
         " k=" + std::to_string(p.k) + " alpha=" + z(p.alpha) + " beta=" + z(p.beta) +
         " phase=" + std::to_string(p.c_phase) + " pad=" + std::to_string(p.pad);
}

struct ZOperands {
  explicit ZOperands(const ZProduct& p, std::uint64_t seed = 1)
      : a(p.ta == Op::NoTrans ? p.m : p.k, p.ta == Op::NoTrans ? p.k : p.m,
          (p.ta == Op::NoTrans ? p.m : p.k) + p.pad, 8 - p.c_phase),
        b(p.tb == Op::NoTrans ? p.k : p.n, p.tb == Op::NoTrans ? p.n : p.k,
          (p.tb == Op::NoTrans ? p.k : p.n) + p.pad, p.c_phase),
        c(p.m, p.n, p.m + p.pad, p.c_phase) {
    a.fill_random(seed);
    b.fill_random(seed + 1);
    c.fill_random(seed + 2);
    if (p.alpha == zcomplex{0.0, 0.0}) {
      // A and B may not be read: a NaN that reached C would show it.
      for (auto* x : {&a, &b})
        for (Int j = 0; j < x->cols(); ++j)
          for (Int i = 0; i < x->rows(); ++i) (*x)(i, j) = zcomplex{quiet_nan(), quiet_nan()};
    }
    if (p.nan_c)
      for (Int j = 0; j < p.n; ++j)
        for (Int i = 0; i < p.m; ++i) c(i, j) = zcomplex{quiet_nan(), quiet_nan()};
    c0 = c.copy();
  }
  zcomplex av(const ZProduct& p, Int i, Int l) const {
    if (p.ta == Op::NoTrans) return a(i, l);
    return p.ta == Op::Trans ? a(l, i) : conj(a(l, i));
  }
  zcomplex bv(const ZProduct& p, Int l, Int j) const {
    if (p.tb == Op::NoTrans) return b(l, j);
    return p.tb == Op::Trans ? b(j, l) : conj(b(j, l));
  }
  zcomplex c_before(Int i, Int j) const { return c0[static_cast<std::size_t>(i + j * c.ld())]; }

  GuardedMatrix<zcomplex> a, b, c;
  std::vector<zcomplex> c0;
};

/// Checks C against the contract; returns the number of bad elements (reporting the first few).
inline int check_product(const ZProduct& p, const ZOperands& o) {
  int bad = 0;
  const bool beta0 = p.beta.re == 0.0 && p.beta.im == 0.0;
  const bool beta1 = p.beta.re == 1.0 && p.beta.im == 0.0;
  const bool product = p.k >= 1 && !(p.alpha == zcomplex{0.0, 0.0});
  for (Int j = 0; j < p.n; ++j)
    for (Int i = 0; i < p.m; ++i) {
      lcomplex sum{};
      long double mag = 0;
      if (product)
        for (Int l = 0; l < p.k; ++l) {
          const zcomplex x = o.av(p, i, l), y = o.bv(p, l, j);
          sum = sum + widen(x) * widen(y);
          mag += abs_wide(widen(x)) * abs_wide(widen(y));
        }
      const zcomplex old = o.c_before(i, j);
      lcomplex ref = product ? widen(p.alpha) * sum : lcomplex{};
      long double bound = product ? abs_wide(widen(p.alpha)) * mag : 0.0L;
      if (beta0) {
        // C is not read: NaN in the old C must not survive.
      } else if (beta1) {
        ref = ref + widen(old);
        bound += abs_wide(widen(old));
      } else {
        ref = ref + widen(p.beta) * widen(old);
        bound += abs_wide(widen(p.beta)) * abs_wide(widen(old));
      }
      bound *= 4 * (p.k + 3) * eps;
      const zcomplex got = o.c(i, j);
      const bool ref_nan = std::isnan(ref.re) || std::isnan(ref.im);
      const bool got_nan = std::isnan(got.re) || std::isnan(got.im);
      const bool ok = ref_nan ? got_nan : !got_nan && abs_diff(got, ref) <= bound;
      if (!ok && ++bad <= 3)
        ADD_FAILURE() << describe(p) << " at (" << i << ", " << j << "): got (" << got.re << ", " << got.im
                      << "), want (" << static_cast<double>(ref.re) << ", " << static_cast<double>(ref.im)
                      << ")";
    }
  if (!o.c.padding_intact()) {
    ADD_FAILURE() << describe(p) << ": padding of C changed";
    ++bad;
  }
  return bad;
}

}  // namespace qel::test
