// The block-size and tuning query: the reading of the routine name and the answers by name.
//
// A name is read as c1 (precision), c2 (matrix type, letters 2-3), c3 (operation, letters 4-6)
// and c4 (letters 5-6). Real names begin with D (or S), complex ones with Z (or C).
#include "lapack/base/ilaenv.h"

#include <algorithm>
#include <cmath>

#include "service/cpu.h"

namespace qel {
namespace {

// The views do not own their letters: they point into the buffer of the caller, which must outlive
// the Name. c3 and c4 overlap, so DORGQR reads as c1 'D', c2 "OR", c3 "GQR" and c4 "QR".
struct Name {
  char c1;
  std::string_view c2, c3, c4;
  bool complex() const { return c1 == 'Z' || c1 == 'C'; }
};

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

/// The truncated quotient plus 1 when the remainder is positive.
Int ceil_div(Int a, Int b) { return a / b + ((a % b) > 0 ? 1 : 0); }

/// The first value of `steps` whose bound is at least n, else `above`: "v1 up to b1; v2 up to b2..."
struct Step {
  Int up_to, value;
};
template <std::size_t N>
Int by_steps(Int n, const Step (&steps)[N], Int above) {
  // The first bound that is large enough wins, so the steps have to be listed with rising bounds.
  for (const Step& s : steps)
    if (n <= s.up_to) return s.value;
  return above;
}

bool upper_opt(char opt) { return opt == 'U' || opt == 'u'; }

// Here n is the order and t the thread count. The option letter matters only for real matrices
// with fewer than two threads.
Int getrf_block(const Name& nm, char opt, Int n, Int t) {
  if (nm.complex()) {
    if (t >= 9) return n <= 8000 ? 128 : 200;
    if (t >= 5) return by_steps(n, {{1500, 16}, {1800, 64}, {10000, 128}}, 200);
    if (t >= 2) return n <= 900 ? 24 : 128;
    return 64;
  }
  if (t >= 9) return n <= 8000 ? 128 : 200;
  if (t >= 5) return by_steps(n, {{700, 16}, {1700, 24}, {2400, 80}, {2800, 128}, {10000, 200}}, 400);
  if (t >= 2) return by_steps(n, {{900, 24}, {3100, 64}}, 200);
  if (opt == 'P') return by_steps(n, {{8, 1}, {32, 8}, {128, 32}}, 128);
  if (opt == 'S') {
    if (n <= 128) return by_steps(n, {{8, 1}, {32, 8}}, 32);
    if (n > 32768) return 32768;
    // Finds the largest power of two below n, starting from 128: n = 1000 goes 128, 256, 512 and
    // stops because 1024 is not below 1000. An n of exactly 256 gives 128.
    Int p = 128;
    while (2 * p < n) p *= 2;
    return p;
  }
  return 1;
}

Int potrf_block(char opt, Int n, Int t, Int n3) {
  Int nb;
  if (t >= 2) {
    // A linear model in n whose slope falls with the thread count, which is capped at 32 so that
    // the slope stays positive. For t = 4 and n = 1000 it gives about 0.07 * 1000 + 16 = 86, which
    // the next line rounds down to 80, a multiple of 8.
    const double f =
        (0.078 - 0.002 * static_cast<double>(std::min<Int>(t, 32))) * static_cast<double>(n) + 16.0;
    nb = static_cast<Int>(f) / 8 * 8;
    if (nb > 512 && t <= 8) {
      nb = 512;
    } else if (nb > 256) {
      nb = 256;
    }
    if (n <= 128) nb = 128;
  } else {
    nb = by_steps(n,
                  {{128, 128},
                   {450, 24},
                   {700, 32},
                   {900, 56},
                   {1050, 96},
                   {1400, 128},
                   {1800, 192},
                   {2000, 256},
                   {3000, 384}},
                  512);
  }
  // Applied last, so an n3 of -2 overrides every size computed above.
  if (n3 == -2) nb = (opt == 'L' || opt == 'l') ? 2 : n;
  return nb;
}

/// Block size of the packed solves: k passes of at most `per_pass` columns per thread.
Int packed_rhs_block(Int n, Int nrhs, Int t, Int per_pass) {
  // Needs nrhs and t of at least 1, so that k is at least 1 and neither divisor is zero. For nrhs
  // = 1000, t = 4 and per_pass = 48, k is 1000 / 192 rounded up, 6, and the block is 1000 / 24
  // rounded up, 42. The result is at least 16 unless n itself is smaller.
  const Int k = ceil_div(nrhs, per_pass * t);
  const Int nb = std::max<Int>(ceil_div(nrhs, t * k), 16);
  return std::min(n, nb);
}

Int packed_rhs_crossover(Int nrhs) { return nrhs < 6 ? 50000 : (nrhs < 12 ? 500 : 50); }

Int geqrf_block(char opt, Int m, Int n, Int t) {
  if (t <= 0) return by_steps(n, {{300, 16}, {350, 24}, {800, 48}, {1150, 64}, {3400, 96}}, 128);
  if (opt == 'B') return 2;
  const Int steps = 8 + 32 / t;  // a whole number of steps: the quotient is truncated
  const double q = static_cast<double>(steps);
  // For t = 4 and m = n = 1000, steps is 16 and the model gives about 16 + 0.031 * 1000 = 47. No
  // later override applies, and rounding down to a multiple of 8 leaves 40.
  Int nb = static_cast<Int>(q + (0.076 / static_cast<double>(t) + 0.012) * static_cast<double>(n));
  if (t > 16) nb = static_cast<Int>(0.006649 * static_cast<double>(n) + 3.7);
  if (n <= 150) nb = 8;
  // The larger bound is tested first. With 4 threads, n from 3000 up takes 160 and n from 2000 to
  // 2999 takes 96, whatever the model gave.
  if (n >= 250 * t + 2000) {
    nb = 160;
  } else if (n >= 250 * t + 1000) {
    nb = 96;
  }
  if (n > 10 * m && m <= 250) {
    nb = static_cast<Int>(0.0018 * static_cast<double>(n) + 32.0);
  } else {
    nb = std::max<Int>(std::min(nb, m / 4) / 8 * 8, 8);
  }
  nb = nb >= 8 ? std::max<Int>(nb / 8 * 8, 8) : std::max<Int>(nb / 4 * 4, 4);
  // The matrix itself has the last word, so the result need not be a multiple of 8: m = 5 with a
  // larger n gives 5.
  nb = std::min({nb, m, n});
  return nb >= 160 ? 160 : nb;
}

Int geqrf_crossover(Int m, Int n, Int t) {
  if (t <= 0) {
    if (n <= 8) return 128;
    return (m > 4000 || m * n > 12500) ? 8 : 128;
  }
  return m + n < 200 ? m + n : 0;
}

/// D names OR + G/M + one of the reflector shapes, and their complex UN twins.
bool orthogonal_name(const Name& nm) {
  // The precision letter and the prefix must agree, so DORMQR and ZUNMQR pass while ZORMQR does
  // not.
  if (nm.c2 != (nm.complex() ? "UN" : "OR")) return false;
  if (nm.c3[0] != 'G' && nm.c3[0] != 'M') return false;
  for (std::string_view shape : {"QR", "RQ", "LQ", "QL", "HR", "TR", "BR"})
    if (nm.c4 == shape) return true;
  return false;
}

Int qr_iteration_block(Int n, Int t) {
  if (t != 1) return by_steps(n, {{210, 6}, {330, 56}, {560, 80}, {1200, 120}, {2400, 160}}, 200);
  return by_steps(n, {{230, 6}, {300, 56}, {390, 80}, {630, 120}, {1800, 160}, {5200, 200}}, 280);
}

// What n1 to n4 mean depends on the routine: GETRF passes its order in n2 and its threads in n3,
// POTRF in n1 and n2. A new caller has to follow the branch for its name. Names that match no
// branch get 1, the unblocked answer.
Int block_size(const Name& nm, char opt, Int n1, Int n2, Int n3, Int n4) {
  const std::string_view c2 = nm.c2, c3 = nm.c3;
  const bool up = upper_opt(opt);
  if (c2 == "GE" && c3 == "TRF") return getrf_block(nm, opt, n2, n3);
  if ((c2 == "GE" && c3 == "TRI") || (c2 == "TR" && c3 == "TRI") || (c2 == "LA" && c3 == "UUM")) return 64;
  if (c2 == "PO" && c3 == "TRF") return potrf_block(opt, n1, n2, n3);
  if (c2 == "PP" && c3 == "TRF") {
    Int nb;
    if (opt == 'M') {
      // The inner quotient counts passes of at most 200 columns per thread, and the outer one
      // spreads n1 evenly over them. For n1 = 5000 and n2 = 4 that is 7 passes, then 5000 / 28
      // rounded up, 179.
      nb = n1 <= 3000 ? 64 : std::max<Int>(ceil_div(n1, n2 * ceil_div(n1, 200 * n2)), 16);
    } else {
      nb = n2 > 1 ? 64 : 128;
    }
    return std::min(n1, nb);
  }
  if (c2 == "PP" && c3 == "TRS") return packed_rhs_block(n1, n2, n3, opt == 'M' ? 200 : 48);
  if (c2 == "TP" && c3 == "TRS") return std::min<Int>(n1, 256);
  if (c2 == "GB" && c3 == "TRF") return n4 <= 64 ? 1 : 32;
  if (c2 == "GB" && c3 == "TRS") {
    const Int cap = std::min<Int>(n3, 128) * n1 > 768000 ? 64 : 128;
    // Blocking pays off here only with enough right-hand sides and threads. The count is then
    // rounded down to a multiple of 4 or held at cap: with n1 = 1000 and n3 = 8, n2 = 30 gives 28
    // and n2 = 200 gives 128.
    if ((n2 >= 12 && n3 >= 8) || (n1 * n2 > 131072 && n3 >= 3 && n3 <= 7))
      return n2 >= cap ? cap : n2 / 4 * 4;
    return 1;
  }
  if (c2 == "GT" && c3 == "TRS") return n2;
  if (c2 == "GE" && c3 == "QRF") return geqrf_block(opt, n1, n2, n3);
  if (c2 == "GE" && (c3 == "LQF" || c3 == "HRD")) return 32;
  if (c2 == "GE" && c3 == "BRD") {
    if (!nm.complex()) return 16;
    return n2 < 128 ? 128 : (n2 < 2500 ? 8 : (n2 <= 4000 ? 16 : 32));
  }
  if (orthogonal_name(nm)) {
    if (nm.complex()) return 32;
    if (n1 <= 64 || n2 <= 64) return 16;
    const Int mn = n1 * n2;
    return mn < 256000 ? 32 : (mn < 1500000 ? 64 : 128);
  }
  if (c2 == "SY" && c3 == "TRD" && !nm.complex()) {
    if (n2 > 1) return n1 >= 1700 ? 16 : 12;
    return n1 >= (up ? 1550 : 1100) ? 32 : 24;
  }
  if (c2 == "HE" && c3 == "TRD" && nm.complex()) {
    if (n2 > 1) return n1 >= (up ? 1550 : 1400) ? 16 : 12;
    return n1 < 400 ? 20 : (n1 < 1000 ? 24 : (up ? 32 : 40));
  }
  if ((c2 == "ST" || c2 == "BD") && nm.c4 == "QR") return qr_iteration_block(n1, n2);
  if (c2 == "LA" && c3 == "QRF") return n1 > 350 ? 16 : n2;
  if (c2 == "LA" && c3 == "RFT") return n2 <= 64 ? 16 : (n1 < 15000 ? 32 : 16);
  if (c2 == "LA" && c3 == "QPS") return 32;
  return 1;
}

// The sizes are read as in block_size, branch by branch, but an unmatched name gets 0 here instead
// of 1.
Int crossover(const Name& nm, char opt, Int n1, Int n2, Int n3) {
  const std::string_view c2 = nm.c2, c3 = nm.c3;
  const bool up = upper_opt(opt);
  if (c2 == "GE" && c3 == "TRF") return (!nm.complex() && n3 == 8 && n2 > 2800) ? 4000 : 64;
  if (c2 == "PO") return 128;
  if (c2 == "PP" && c3 == "TRF") return 50;
  if ((c2 == "PP" || c2 == "TP") && c3 == "TRS") return packed_rhs_crossover(n2);
  if (c2 == "GB" && c3 == "TRS") return n2 < 128 ? 4 : 32;
  if (c2 == "GT" && c3 == "TRS") return 64;
  if (c2 == "GE" && c3 == "QRF") return geqrf_crossover(n1, n2, n3);
  if (c2 == "GE" && (c3 == "LQF" || c3 == "HRD" || c3 == "BRD")) return 32;
  if (orthogonal_name(nm) && c3[0] == 'G') return 32;
  if (c2 == "SY" && c3 == "TRD" && !nm.complex()) {
    // An n1 of -1 is a marker and not an order, so it is tested before any size comparison.
    if (n1 == -1) return 32;
    return n2 > 1 ? 500 : 200;
  }
  if (c2 == "HE" && c3 == "TRD" && nm.complex()) {
    if (n1 == -1) return 32;
    if (n2 > 1) return n1 >= (up ? 1550 : 1400) ? 100 : 150;
    return n1 < 400 ? 50 : (n1 < 1000 ? 100 : (up ? 150 : 100));
  }
  if (c2 == "SY" && c3 == "TD2" && !nm.complex()) return 80;
  if (c2 == "HE" && c3 == "TD2" && nm.complex()) return n1 >= (up ? 1550 : 1400) ? 80 : 60;
  if (c2 == "LA" && c3 == "TRD") return 100000;
  if (c2 == "LA" && c3 == "BRD") return nm.complex() ? 32 : 250;
  if ((c2 == "ST" || c2 == "BD") && nm.c4 == "QR") return n1 == 2 ? 230 : 210;
  return 0;
}

/// Threaded LU: owned block columns per run (ispec 17).
Int getrf_owned_run(bool complex, Int n, Int t) {
  if (t >= 9 || t <= 1) return 1;
  if (complex) {
    if (t >= 5) return by_steps(n, {{1800, 2}, {3400, 1}, {10000, 3}}, 4);
    return by_steps(n, {{900, 2}, {4000, 1}}, 3);
  }
  if (t >= 5) return by_steps(n, {{2400, 2}, {10000, 1}}, 2);
  return by_steps(n, {{900, 4}, {3100, 3}, {3600, 2}}, 3);
}

/// Threaded LU: on-demand block columns at the right end (ispec 18).
Int getrf_on_demand(bool complex, Int n, Int t) {
  if (t <= 1) return 0;
  if (t >= 9) return n <= 2200 ? 0 : 1000000;
  if (complex) {
    if (t >= 5) return by_steps(n, {{1500, 4}, {1800, 8}, {2800, 1000000}, {3400, 8}}, 16);
    return by_steps(n, {{1200, 4}, {4000, 8}}, 4);
  }
  if (t >= 5) return by_steps(n, {{1700, 0}, {2800, 4}, {10000, 8}}, 16);
  return by_steps(n, {{3100, 4}, {3600, 16}}, 4);
}

}  // namespace

// Only ispec, ilo and ihi are read. Both bounds are inclusive, so ilo = ihi is a block of order 1.
Int qel_lapack_iparmq(Int ispec, std::string_view, std::string_view, Int, Int ilo, Int ihi, Int) {
  if (ispec == 12) return 75;
  if (ispec == 14) return 14;
  if (ispec != 13 && ispec != 15 && ispec != 16) return -1;
  const Int nh = ihi - ilo + 1;
  Int ns = 2;
  if (nh >= 30) ns = 4;
  if (nh >= 60) ns = 10;
  if (nh >= 150) {
    const double h = static_cast<double>(nh);
    // This is nh / log2(nh), truncated: nh = 550 gives 60. The fixed values for 590 and above
    // replace it afterwards, so the order of these tests matters.
    ns = std::max<Int>(10, static_cast<Int>(h / (std::log(h) / std::log(2.0))));
  }
  if (nh >= 590) ns = 64;
  if (nh >= 3000) ns = 128;
  if (nh >= 6000) ns = 256;
  // The shift count is kept even and at least 2: nh = 190 gives 25 above and leaves here as 24.
  ns = std::max<Int>(2, ns - ns % 2);
  if (ispec == 15) return ns;
  // Up to order 500 the window equals the shift count, and beyond that it is half as large again:
  // 60 shifts at nh = 550 give 90.
  if (ispec == 13) return nh <= 500 ? ns : 3 * ns / 2;
  // ns is at most 10 for nh below 150 and at least 20 from there on, so the answer changes from 0
  // to 2 at nh = 150.
  return ns >= 14 ? 2 : 0;
}

Int qel_lapack_ilaenv(Int ispec, std::string_view name, std::string_view opts, Int n1, Int n2, Int n3,
                      Int n4) {
  if (ispec < 1 || ispec > 19) return -1;
  // These answers do not depend on the routine name, so they are given before it is parsed, even
  // for an unknown one.
  switch (ispec) {
    case 4:
      return 6;
    case 5:
      return 2;
    case 6: {
      // Formed in single precision, as the singular value solvers expect.
      const float f = static_cast<float>(std::min(n1, n2));
      // The product is truncated, not rounded: min(n1, n2) = 7 gives 11.2 and so 11. Switching to
      // double could change the result wherever the product falls next to a whole number.
      const float p = f * 1.6F;
      return static_cast<Int>(p);
    }
    case 7:
      return 1;
    case 8:
      return 50;
    case 9:
      return 25;
    case 10:
    case 11:
      return 0;
    case 13:
    case 14:
    case 15:
    case 16:
      // iparmq takes its sizes as n, ilo, ihi, lwork, so for these queries n2 and n3 must carry
      // the bounds of the active block.
      return qel_lapack_iparmq(ispec, name, opts, n1, n2, n3, n4);
    default:
      break;
  }
  char folded[6];
  // A short name is padded with blanks so that every view in Name covers initialised letters;
  // anything after the sixth letter is ignored.
  for (std::size_t i = 0; i < 6; ++i) folded[i] = i < name.size() ? fold(name[i]) : ' ';
  const Name nm{folded[0], {folded + 1, 2}, {folded + 3, 3}, {folded + 4, 2}};
  // This guards every query below, ispec 19 included, so even the CPU type is answered only for a
  // name with a valid precision letter.
  if (nm.c1 != 'S' && nm.c1 != 'D' && nm.c1 != 'C' && nm.c1 != 'Z') return 1;
  // The option is not folded, unlike the name: 'M', 'S', 'P' and 'B' count in upper case only,
  // while the tests for U and L take either case.
  const char opt = opts.empty() ? ' ' : opts[0];
  switch (ispec) {
    case 19:
      return qel_serv_cpu_detect();
    case 12:
      if (nm.c3 == "TRF" || nm.c3 == "QRF") return 16;
      return qel_lapack_iparmq(12, name, opts, n1, n2, n3, n4);
    case 17:
      return (nm.c2 == "GE" && nm.c3 == "TRF") ? getrf_owned_run(nm.complex(), n2, n3) : 1;
    case 18:
      return (nm.c2 == "GE" && nm.c3 == "TRF") ? getrf_on_demand(nm.complex(), n2, n3) : 0;
    case 2:
      return (nm.c2 == "SY" && nm.c3 == "TRF") ? 8 : 2;
    case 1:
      return block_size(nm, opt, n1, n2, n3, n4);
    // Only ispec 3 gets here, since every other value in range has its own case in one of the two
    // switches.
    default:
      return crossover(nm, opt, n1, n2, n3);
  }
}

}  // namespace qel
