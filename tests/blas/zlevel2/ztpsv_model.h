// A scalar model of ztpsv on a full column-major copy of the triangle, in each CPU type's order:
// which value of a solved unknown the later updates use (rounded or not), where the sums run in
// long double, how type 0 splits its unit-stride sums, and the block order of types 1 to 3.
#pragma once

#include "core/types.h"

namespace qel::test {

// Solves a triangular system in place: x enters as the right-hand side and leaves as the solution.
// run_n works by columns, solving an unknown and subtracting its multiples from the rest, while
// run_tc gathers each unknown's sum from those already solved; both divide through quotient unless
// `unit` is set. `def` and `unit_stride` choose the order and precision of the sums, which fix the
// last bits. The caller fills in all the fields and calls one of the two run methods once.
struct TpsvModel {
  bool def, upper, conj, unit, unit_stride;
  Int n;
  const zcomplex* a;  // full n x n, column-major
  zcomplex* x;        // logical order

  // Only run_tc reads through this accessor; run_n reads the array directly, so `conj` has no
  // effect there.
  zcomplex A(Int i, Int j) const {
    const zcomplex e = a[i + j * n];
    return conj ? zcomplex{e.re, -e.im} : e;
  }
  // Multiplies by conj(d) and by one reciprocal of |d|^2: 25/(3+4i) uses q = 25 and yields 3-4i up
  // to rounding. The numerator comes by value, so the outputs may be the same variables, as in
  // run_tc. A zero d is not caught.
  void quotient(long double ur, long double ui, zcomplex d, long double& qr, long double& qi) const {
    const long double q = static_cast<long double>(d.re) * d.re + static_cast<long double>(d.im) * d.im;
    const long double r = 1.0L / q;
    qr = r * (ur * d.re + ui * d.im);
    qi = (ui * d.re - ur * d.im) * r;
  }
  static zcomplex mul(zcomplex p, zcomplex v) {
    return {p.re * v.re - p.im * v.im, p.re * v.im + p.im * v.re};
  }

  void run_n() {
    const zcomplex* full = a;
    auto E = [&](Int i, Int j) { return full[i + j * n]; };
    auto solve_col = [&](Int j, bool ext_updates) {
      long double vr = x[j].re, vi = x[j].im;
      if (!unit) {
        quotient(x[j].re, x[j].im, E(j, j), vr, vi);
        x[j] = {static_cast<double>(vr), static_cast<double>(vi)};
      }
      // Rereading the stored x[j] drops the extra bits of the quotient; otherwise later updates
      // use the unrounded value.
      if (!ext_updates) vr = x[j].re, vi = x[j].im;
      return std::pair<long double, long double>{vr, vi};
    };
    if (!def && unit_stride) {
      // For n = 10 the upper form solves blocks starting at 6 and 2, then columns 1 and 0; the
      // lower form takes blocks at 0 and 4, then columns 8 and 9.
      const Int rem = n % 4;
      auto single = [&](Int j, Int lo, Int hi) {
        solve_col(j, false);
        for (Int i = lo; i < hi; ++i) x[i] = x[i] - mul(E(i, j), x[j]);
      };
      if (upper) {
        for (Int c1 = n - 4; c1 >= rem; c1 -= 4) {
          for (Int c = c1 + 3; c >= c1; --c) {
            for (Int m = c1 + 3; m > c; --m) x[c] = x[c] - mul(E(c, m), x[m]);
            solve_col(c, false);
          }
          // Rows outside the block wait until all four unknowns are solved, then subtract them in
          // ascending column order, even though the upper block was solved in descending order.
          for (Int i = c1 - 1; i >= 0; --i)
            for (Int m = c1; m < c1 + 4; ++m) x[i] = x[i] - mul(E(i, m), x[m]);
        }
        for (Int j = rem - 1; j >= 0; --j) single(j, 0, j);
      } else {
        for (Int c1 = 0; c1 + 4 <= n - rem; c1 += 4) {
          for (Int c = c1; c < c1 + 4; ++c) {
            for (Int m = c1; m < c; ++m) x[c] = x[c] - mul(E(c, m), x[m]);
            solve_col(c, false);
          }
          for (Int i = c1 + 4; i < n; ++i)
            for (Int m = c1; m < c1 + 4; ++m) x[i] = x[i] - mul(E(i, m), x[m]);
        }
        for (Int j = n - rem; j < n; ++j) single(j, j + 1, n);
      }
      return;
    }
    for (Int s = 0; s < n; ++s) {
      const Int j = upper ? n - 1 - s : s;
      const Int lo = upper ? 0 : j + 1, hi = upper ? j : n;
      if (!def) {
        solve_col(j, false);
        for (Int i = lo; i < hi; ++i) x[i] = x[i] - mul(E(i, j), x[j]);
      } else if (upper && unit_stride) {
        solve_col(j, false);
        const zcomplex v = x[j];
        for (Int i = lo; i < hi; ++i) {
          const zcomplex e = E(i, j);
          x[i] = {(x[i].re - v.re * e.re) + v.im * e.im, (x[i].im - e.re * v.im) - e.im * v.re};
        }
      } else {
        // vr and vi are long double, so the whole update is evaluated in that precision and
        // rounded once when stored.
        const auto [vr, vi] = solve_col(j, true);
        for (Int i = lo; i < hi; ++i) {
          const zcomplex e = E(i, j);
          x[i] = {static_cast<double>((x[i].re - vr * e.re) + vi * e.im),
                  static_cast<double>((x[i].im - e.re * vi) - e.im * vr)};
        }
      }
    }
  }

  void run_tc() {
    for (Int s = 0; s < n; ++s) {
      const Int j = upper ? s : n - 1 - s;
      const Int count = upper ? j : n - 1 - j;
      // Visits solved unknowns from the outer end inwards: in the lower form, n = 5 and j = 2 give
      // rows 4, then 3.
      auto row = [&](Int k) { return upper ? k : n - 1 - k; };
      long double tr, ti;
      if (!def) {
        zcomplex t = x[j];
        for (Int k = 0; k < count; ++k) t = t - mul(A(row(k), j), x[row(k)]);
        tr = t.re, ti = t.im;
      } else if (unit_stride) {
        long double pr[4] = {x[j].re, 0, 0, 0}, pi[4] = {x[j].im, 0, 0, 0};
        // With 13 terms, the first 8 rotate through the four partial sums and the last 5 all go to
        // sum 0, which is added last.
        const Int m8 = count / 8 * 8;
        for (Int k = 0; k < count; ++k) {
          const int p = k < m8 ? static_cast<int>(k % 4) : 0;
          const zcomplex e = A(row(k), j), v = x[row(k)];
          pr[p] = (pr[p] - static_cast<long double>(e.re) * v.re) + static_cast<long double>(e.im) * v.im;
          pi[p] = (pi[p] - static_cast<long double>(e.im) * v.re) - static_cast<long double>(e.re) * v.im;
        }
        tr = ((pr[1] + pr[2]) + pr[3]) + pr[0];
        ti = ((pi[1] + pi[2]) + pi[3]) + pi[0];
      } else {
        double r = x[j].re, i = x[j].im;
        for (Int k = 0; k < count; ++k) {
          const zcomplex e = A(row(k), j), v = x[row(k)];
          r = (r - e.re * v.re) + e.im * v.im;
          i = (i - e.im * v.re) - e.re * v.im;
        }
        tr = r, ti = i;
      }
      if (!unit) quotient(tr, ti, A(j, j), tr, ti);
      x[j] = {static_cast<double>(tr), static_cast<double>(ti)};
    }
  }
};

}  // namespace qel::test
