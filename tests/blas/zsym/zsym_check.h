// Shared checks of the complex Hermitian and symmetric multiplies and rank-k and rank-2k
// updates: guarded operands (NaN in the triangle of A that may not be read, canaries in the
// triangle of C that may not be written), long double oracles, and the results that no tolerance
// shows (untouched C, cleared diagonal imaginary parts, NaN scalars reaching the result).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/guarded.h"
#include "support/oracle.h"

namespace qel::test {

/// Which operation a check runs: the updates read B only for the rank-2k kinds.
enum class Kind { herk, syrk, her2k, syr2k };
inline bool hermitian(Kind k) { return k == Kind::herk || k == Kind::her2k; }
inline bool two_sided(Kind k) { return k == Kind::her2k || k == Kind::syr2k; }

/// Every update behind one signature: the Hermitian ones take alpha.re (herk) and beta.re.
using UpdateFn = std::function<void(Uplo, Op, Int, Int, zcomplex, const zcomplex*, Int, const zcomplex*, Int,
                                    zcomplex, zcomplex*, Int)>;
using MultiplyFn = std::function<void(Side, Uplo, Int, Int, zcomplex, const zcomplex*, Int, const zcomplex*,
                                      Int, zcomplex, zcomplex*, Int)>;

inline bool same_bits(zcomplex x, zcomplex y) { return std::memcmp(&x, &y, sizeof x) == 0; }

/// The worst scaled error |got - ref| / ((k + 2) eps mag), NaN when got is NaN.
struct Meter {
  double worst = 0;
  Int k;
  void add(zcomplex got, lcomplex ref, long double mag) {
    if (std::isnan(got.re) || std::isnan(got.im)) {
      worst = NAN;
      return;
    }
    const long double scale = (static_cast<long double>(k) + 2) * eps * mag + 1e-300L;
    worst = std::max(worst, static_cast<double>(abs_diff(got, ref) / scale));
  }
};

inline lcomplex lconj(lcomplex z) { return {z.re, -z.im}; }
inline lcomplex lscale(long double s, lcomplex z) { return {s * z.re, s * z.im}; }
inline long double labs(lcomplex z) { return std::fabs(z.re) + std::fabs(z.im); }

/// One update case. nan_c fills the stored triangle with NaN (to show beta = 0 does not read
/// it); the other strict triangle and the padding hold canaries that must survive.
struct UpdateCase {
  Kind kind;
  Uplo uplo;
  Op trans;
  Int n, k;
  zcomplex alpha, beta;
  bool nan_c = false;
  int phase = 0;
  std::uint64_t seed = 1;
};

inline void check_update(const UpdateFn& f, const UpdateCase& t) {
  SCOPED_TRACE(std::string("kind=") + std::to_string(static_cast<int>(t.kind)) +
               (t.uplo == Uplo::Upper ? " U" : " L") + (t.trans == Op::NoTrans ? "N" : "T") +
               " n=" + std::to_string(t.n) + " k=" + std::to_string(t.k) + " alpha=(" +
               std::to_string(t.alpha.re) + "," + std::to_string(t.alpha.im) + ") beta=(" +
               std::to_string(t.beta.re) + "," + std::to_string(t.beta.im) + ")");
  const bool nt = t.trans == Op::NoTrans, herm = hermitian(t.kind), two = two_sided(t.kind);
  const Int n = t.n, k = t.k, ar = nt ? n : k, ac = nt ? k : n;
  GuardedMatrix<zcomplex> a(ar, ac, ar + 1, t.phase), b(ar, ac, ar + 2, 8 - t.phase), c(n, n, n + 1, t.phase);
  a.fill_random(t.seed);
  b.fill_random(t.seed + 1);
  c.fill_random(t.seed + 2);
  const auto stored = [&](Int i, Int j) { return t.uplo == Uplo::Upper ? i <= j : i >= j; };
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      if (!stored(i, j)) {
        c(i, j) = zcomplex{canary(), canary()};
      } else if (t.nan_c) {
        c(i, j) = zcomplex{quiet_nan(), quiet_nan()};
      }
    }
  const std::vector<zcomplex> c0 = c.copy();
  f(t.uplo, t.trans, n, k, t.alpha, a.data(), a.ld(), two ? b.data() : nullptr, b.ld(), t.beta, c.data(),
    c.ld());
  ASSERT_TRUE(c.padding_intact());
  const bool trivial = (t.alpha == zcomplex{} || k == 0) && t.beta == zcomplex{1.0, 0.0};
  if (trivial) {
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < n; ++i) ASSERT_TRUE(same_bits(c(i, j), c0[i + j * c.ld()])) << i << " " << j;
    return;
  }
  // op(X)(i, l): X(i, l), or X(l, i) conjugated for the Hermitian kinds.
  const auto op = [&](const GuardedMatrix<zcomplex>& x, Int i, Int l) {
    const lcomplex v = widen(nt ? x(i, l) : x(l, i));
    return nt || !herm ? v : lconj(v);
  };
  const lcomplex al = widen(t.alpha), be = widen(t.beta);
  const bool nan_scalar =
      std::isnan(t.alpha.re) || std::isnan(t.alpha.im) || std::isnan(t.beta.re) || std::isnan(t.beta.im);
  Meter meter{0, 2 * k};
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i) {
      const zcomplex got = c(i, j);
      if (!stored(i, j)) {
        ASSERT_TRUE(is_canary(got)) << i << " " << j;
        continue;
      }
      if (herm && i == j && !nan_scalar) {
        EXPECT_TRUE(got.im == 0.0 && !std::signbit(got.im)) << "diagonal " << i << " keeps " << got.im;
      }
      if (nan_scalar) {
        // alpha with a NaN part reaches every element (k >= 1); so does beta's.
        if (std::isnan(t.beta.re) || std::isnan(t.beta.im) || k > 0) {
          EXPECT_TRUE(std::isnan(got.re) || std::isnan(got.im)) << i << " " << j;
        }
        continue;
      }
      lcomplex s{}, u{};
      long double g = 0;
      for (Int l = 0; l < k; ++l) {
        const lcomplex x = op(a, i, l), y = op(a, j, l);
        if (!two) {
          const lcomplex p = herm ? x * lconj(y) : x * y;
          s = s + p;
          g += labs(x) * labs(y);
          continue;
        }
        const lcomplex xb = op(b, i, l), yb = op(b, j, l);
        const lcomplex p = herm ? x * lconj(yb) : x * yb, q = herm ? xb * lconj(y) : xb * y;
        s = s + p;
        u = u + q;
        g += labs(x) * labs(yb) + labs(xb) * labs(y);
      }
      lcomplex ref;
      if (t.kind == Kind::herk) {
        ref = lscale(al.re, s);
      } else if (t.kind == Kind::her2k) {
        ref = al * s + lconj(al) * u;
      } else if (t.kind == Kind::syr2k) {
        ref = al * (s + u);
      } else {
        ref = al * s;
      }
      lcomplex old{};
      long double mag_old = 0;
      if (t.beta != zcomplex{}) {
        lcomplex cv = widen(c0[i + j * c.ld()]);
        if (herm && i == j) cv.im = 0;
        old = herm ? lscale(be.re, cv) : be * cv;
        mag_old = labs(be) * labs(cv);
      }
      ref = ref + old;
      if (herm && i == j) ref.im = 0;
      meter.add(got, ref, labs(al) * g + mag_old);
    }
  if (!nan_scalar) {
    EXPECT_TRUE(residual_ok(meter.worst, 4.0)) << "scaled error " << meter.worst;
  }
}

/// One multiply case; the triangle of A not named by uplo holds NaN, and for the Hermitian
/// multiply so do the imaginary parts of A's diagonal.
struct MultiplyCase {
  bool herm;
  Side side;
  Uplo uplo;
  Int m, n;
  zcomplex alpha, beta;
  bool nan_c = false;
  int phase = 0;
  std::uint64_t seed = 1;
};

inline void check_multiply(const MultiplyFn& f, const MultiplyCase& t) {
  SCOPED_TRACE(std::string(t.herm ? "hemm " : "symm ") + (t.side == Side::Left ? "L" : "R") +
               (t.uplo == Uplo::Upper ? "U" : "L") + " m=" + std::to_string(t.m) +
               " n=" + std::to_string(t.n) + " alpha=(" + std::to_string(t.alpha.re) + "," +
               std::to_string(t.alpha.im) + ") beta=(" + std::to_string(t.beta.re) + "," +
               std::to_string(t.beta.im) + ")");
  const Int m = t.m, n = t.n, ka = t.side == Side::Left ? m : n;
  GuardedMatrix<zcomplex> a(ka, ka, ka + 1, t.phase), b(m, n, m + 2, 8 - t.phase), c(m, n, m + 1, t.phase);
  a.fill_random(t.seed);
  b.fill_random(t.seed + 1);
  c.fill_random(t.seed + 2);
  const bool upper = t.uplo == Uplo::Upper;
  for (Int j = 0; j < ka; ++j)
    for (Int i = 0; i < ka; ++i) {
      if (upper ? i > j : i < j) a(i, j) = zcomplex{quiet_nan(), quiet_nan()};
      if (t.herm && i == j) a(i, j).im = quiet_nan();
    }
  if (t.nan_c)
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) c(i, j) = zcomplex{quiet_nan(), quiet_nan()};
  const std::vector<zcomplex> c0 = c.copy();
  f(t.side, t.uplo, m, n, t.alpha, a.data(), a.ld(), b.data(), b.ld(), t.beta, c.data(), c.ld());
  ASSERT_TRUE(c.padding_intact());
  if (t.alpha == zcomplex{} && t.beta == zcomplex{1.0, 0.0}) {
    for (Int j = 0; j < n; ++j)
      for (Int i = 0; i < m; ++i) ASSERT_TRUE(same_bits(c(i, j), c0[i + j * c.ld()]));
    return;
  }
  const bool nan_scalar =
      std::isnan(t.alpha.re) || std::isnan(t.alpha.im) || std::isnan(t.beta.re) || std::isnan(t.beta.im);
  // S(i, l) of the full matrix from its stored triangle.
  const auto s = [&](Int i, Int l) {
    if (i == l) return t.herm ? lcomplex{a(i, i).re, 0} : widen(a(i, i));
    const bool here = upper ? i < l : i > l;
    const lcomplex v = widen(here ? a(i, l) : a(l, i));
    return here || !t.herm ? v : lconj(v);
  };
  const lcomplex al = widen(t.alpha), be = widen(t.beta);
  Meter meter{0, ka};
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < m; ++i) {
      const zcomplex got = c(i, j);
      if (nan_scalar) {
        EXPECT_TRUE(std::isnan(got.re) || std::isnan(got.im)) << i << " " << j;
        continue;
      }
      lcomplex sum{};
      long double g = 0;
      for (Int l = 0; l < ka; ++l) {
        const lcomplex x = t.side == Side::Left ? s(i, l) : widen(b(i, l));
        const lcomplex y = t.side == Side::Left ? widen(b(l, j)) : s(l, j);
        sum = sum + x * y;
        g += labs(x) * labs(y);
      }
      lcomplex old{};
      long double mag_old = 0;
      if (t.beta != zcomplex{}) {
        old = be * widen(c0[i + j * c.ld()]);
        mag_old = labs(be) * labs(widen(c0[i + j * c.ld()]));
      }
      meter.add(got, al * sum + old, labs(al) * g + mag_old);
    }
  if (!nan_scalar) {
    EXPECT_TRUE(residual_ok(meter.worst, 4.0)) << "scaled error " << meter.worst;
  }
}

/// The six operations behind the two signatures, from their own entry points.
template <auto& Herk, auto& Syrk, auto& Her2k, auto& Syr2k>
UpdateFn update_of(Kind kind) {
  switch (kind) {
    case Kind::herk:
      return [](Uplo u, Op t, Int n, Int k, zcomplex al, const zcomplex* a, Int lda, const zcomplex*, Int,
                zcomplex be, zcomplex* c, Int ldc) { Herk(u, t, n, k, al.re, a, lda, be.re, c, ldc); };
    case Kind::syrk:
      return [](Uplo u, Op t, Int n, Int k, zcomplex al, const zcomplex* a, Int lda, const zcomplex*, Int,
                zcomplex be, zcomplex* c, Int ldc) { Syrk(u, t, n, k, al, a, lda, be, c, ldc); };
    case Kind::her2k:
      return
          [](Uplo u, Op t, Int n, Int k, zcomplex al, const zcomplex* a, Int lda, const zcomplex* b, Int ldb,
             zcomplex be, zcomplex* c, Int ldc) { Her2k(u, t, n, k, al, a, lda, b, ldb, be.re, c, ldc); };
    default:
      return
          [](Uplo u, Op t, Int n, Int k, zcomplex al, const zcomplex* a, Int lda, const zcomplex* b, Int ldb,
             zcomplex be, zcomplex* c, Int ldc) { Syr2k(u, t, n, k, al, a, lda, b, ldb, be, c, ldc); };
  }
}

inline Op transposed(Kind k) { return hermitian(k) ? Op::ConjTrans : Op::Trans; }

}  // namespace qel::test
