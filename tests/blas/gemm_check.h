// Operands and the long double oracle of the real multiply tests.
//
// A product is set up in guarded memory (canaries in the padding, an unreadable page behind each
// array, the chosen 16-byte phase), computed by the routine under test, and compared element by
// element with the triple loop in long double under the rounding bound of a dot product:
// |C - ref| <= (k + 3) eps (|alpha| sum |a b| + |beta c|). NaN must appear exactly where the
// contract puts it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/types.h"
#include "support/guarded.h"
#include "support/oracle.h"

namespace qel::test {

struct Product {
  Op ta = Op::NoTrans, tb = Op::NoTrans;
  Int m = 0, n = 0, k = 0;
  double alpha = 1.0, beta = 0.0;
  int c_phase = 0;     // 16-byte phase of C (0 or 8)
  Int pad = 1;         // extra rows of every leading dimension
  bool nan_c = false;  // C starts as NaN (for beta 0)
};

inline std::string describe(const Product& p) {
  const auto op = [](Op o) { return o == Op::NoTrans ? "N" : "T"; };
  return std::string(op(p.ta)) + op(p.tb) + " m=" + std::to_string(p.m) + " n=" + std::to_string(p.n) +
         " k=" + std::to_string(p.k) + " alpha=" + std::to_string(p.alpha) +
         " beta=" + std::to_string(p.beta) + " phase=" + std::to_string(p.c_phase) +
         " pad=" + std::to_string(p.pad);
}

/// The operands of one product: A and B stored as op() asks, C m x n.
/// Sets every entry a routine may read to NaN.
template <class M>
void fill_nan_entries(M& x) {
  for (Int j = 0; j < x.cols(); ++j)
    for (Int i = 0; i < x.rows(); ++i) x(i, j) = quiet_nan();
}

struct Operands {
  explicit Operands(const Product& p, std::uint64_t seed = 1)
      : a(p.ta == Op::NoTrans ? p.m : p.k, p.ta == Op::NoTrans ? p.k : p.m,
          (p.ta == Op::NoTrans ? p.m : p.k) + p.pad, 8 - p.c_phase),
        b(p.tb == Op::NoTrans ? p.k : p.n, p.tb == Op::NoTrans ? p.n : p.k,
          (p.tb == Op::NoTrans ? p.k : p.n) + p.pad, p.c_phase),
        c(p.m, p.n, p.m + p.pad, p.c_phase) {
    a.fill_random(seed);
    b.fill_random(seed + 1);
    c.fill_random(seed + 2);
    if (p.alpha == 0.0) {
      // A and B may not be read: a NaN that reached C would show it.
      fill_nan_entries(a);
      fill_nan_entries(b);
    }
    if (p.nan_c)
      for (Int j = 0; j < p.n; ++j)
        for (Int i = 0; i < p.m; ++i) c(i, j) = quiet_nan();
    c0 = c.copy();
  }
  double av(const Product& p, Int i, Int l) const { return p.ta == Op::NoTrans ? a(i, l) : a(l, i); }
  double bv(const Product& p, Int l, Int j) const { return p.tb == Op::NoTrans ? b(l, j) : b(j, l); }
  double c_before(Int i, Int j) const { return c0[static_cast<std::size_t>(i + j * c.ld())]; }

  GuardedMatrix<double> a, b, c;
  std::vector<double> c0;
};

/// Checks C against the contract; returns the number of bad elements (reporting the first few).
inline int check_product(const Product& p, const Operands& o) {
  int bad = 0;
  for (Int j = 0; j < p.n; ++j)
    for (Int i = 0; i < p.m; ++i) {
      long double sum = 0, mag = 0;
      const bool product = p.k >= 1 && !(p.alpha == 0.0);
      if (product)
        for (Int l = 0; l < p.k; ++l) {
          const long double t = static_cast<long double>(o.av(p, i, l)) * o.bv(p, l, j);
          sum += t;
          mag += std::fabs(t);
        }
      const long double old = o.c_before(i, j);
      long double ref = product ? p.alpha * sum : 0.0L;
      long double bound = product ? std::fabs(p.alpha) * mag : 0.0L;
      if (p.beta == 0.0) {
        // C is not read: NaN in the old C must not survive.
      } else if (p.beta == 1.0) {
        ref += old;
        bound += std::fabs(old);
      } else {
        ref += p.beta * old;
        bound += std::fabs(p.beta * old);
      }
      bound *= (p.k + 3) * eps;
      const double got = o.c(i, j);
      const bool ok = std::isnan(static_cast<double>(ref))
                          ? std::isnan(got)
                          : !std::isnan(got) && std::fabs(got - ref) <= bound;
      if (!ok && ++bad <= 3)
        ADD_FAILURE() << describe(p) << " at (" << i << ", " << j << "): got " << got << ", want "
                      << static_cast<double>(ref);
    }
  if (!o.c.padding_intact()) {
    ADD_FAILURE() << describe(p) << ": padding of C changed";
    ++bad;
  }
  return bad;
}

}  // namespace qel::test
