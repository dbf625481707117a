// The CBLAS rows of the sweep: one row to a family of twins, the variant drawn as data. CBLAS
// positions count the layout as 1.
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "qel/cblas.h"
#include "qel/lapack.h"
#include "sweep_support.h"

namespace qel::test::sweep {
namespace {

using lc = std::complex<long double>;
// The spacing of doubles at 1, twice the largest relative error of one rounded operation. Every
// tolerance below is a small multiple of it times a length and the magnitude of the terms.
constexpr double eps = 0x1p-52;

// The codes of each option.
#define QEL_LAYOUTS \
  { CblasRowMajor, CblasColMajor }
// Each of these lists expands to a braced initializer that c.code takes as its last argument; syrk
// writes such a list in place where a variant accepts fewer codes.
#define QEL_TRANS \
  { CblasNoTrans, CblasTrans, CblasConjTrans }
#define QEL_UPLOS \
  { CblasUpper, CblasLower }
#define QEL_DIAGS \
  { CblasNonUnit, CblasUnit }
#define QEL_SIDES \
  { CblasLeft, CblasRight }

// w is the number of doubles to an entry: 1 for real, 2 for complex with the real part first. Both
// become the complex long double type, so one check serves the real and the complex twins.
lc entry(const double* p, int w) { return w == 2 ? lc(p[0], p[1]) : lc(p[0], 0.0L); }
/// Entry (i, j) of a stored matrix in the given layout.
const double* at(const Mat& m, bool row_major, int i, int j, int w) {
  // The outer index (row in row-major, column in column-major) steps by ld, the inner one by 1,
  // and w turns entries into doubles. With ld = 5, w = 2, entry (1, 2) is at (1*5 + 2)*2 = 14 in
  // row-major and at (2*5 + 1)*2 = 22 in column-major. The cast makes the product a size_t rather
  // than an int.
  return m.p + (static_cast<std::size_t>(row_major ? i : j) * m.ld + (row_major ? j : i)) * w;
}
/// Entry (i, j) of op(A).
lc op_entry(const Mat& m, bool row_major, int trans, int i, int j, int w) {
  // i and j index op(A), not the stored A, so both transposed forms read the stored entry (j, i).
  // For real data the conjugate changes nothing but the sign of a zero imaginary part, which lets
  // CblasConjTrans pass through the same path as CblasTrans.
  if (trans == CblasNoTrans) return entry(at(m, row_major, i, j, w), w);
  const lc v = entry(at(m, row_major, j, i, w), w);
  return trans == CblasConjTrans ? std::conj(v) : v;
}

/// Entry i of a strided vector of n entries, counted as BLAS counts a negative increment.
lc vec_entry(const double* x, int n, int inc, int i, int w) {
  // With a negative increment the first logical entry lies at the high end of the storage. For n =
  // 4, inc = -2, entry 0 is at 3*2 = 6 and entry 3 at 0, so x always points to the lowest address.
  const std::size_t k = static_cast<std::size_t>(inc > 0 ? i : n - 1 - i) * std::abs(inc);
  return entry(x + k * w, w);
}

/// Entry (i, j) of op(A) for the triangle `uplo` of the stored A, with a unit diagonal for
/// CblasUnit: what the triangular routines multiply or solve by.
lc tri_entry(const Mat& a, bool row_major, int uplo, int trans, int diag, int i, int j, int w) {
  // uplo names the triangle of the stored A, so the test is made on the stored position (r, s) and
  // not on (i, j). Upper with CblasTrans acts as a lower triangular matrix: entry (2, 0) of op(A)
  // comes from the stored (0, 2). The zero and the unit diagonal are returned before any read, so
  // whatever is stored there cannot enter the expected value.
  const int r = trans == CblasNoTrans ? i : j, s = trans == CblasNoTrans ? j : i;
  if (uplo == CblasUpper ? r > s : r < s) return 0;
  if (r == s && diag == CblasUnit) return 1;
  const lc v = entry(at(a, row_major, r, s, w), w);
  return trans == CblasConjTrans ? std::conj(v) : v;
}

/// Entry (i, j) of the symmetric (or, with `hermitian`, Hermitian: conjugate mirror, real
/// diagonal) matrix that the `uplo` triangle of the stored A stands for.
lc sym_entry(const Mat& a, bool row_major, int uplo, bool hermitian, int i, int j, int w) {
  // A position outside the stored triangle is read from its mirror. With CblasUpper, (2, 0) reads
  // the stored (0, 2), conjugated for the Hermitian case and as it is for the symmetric one,
  // complex symmetric included. The other triangle is not read, so its contents cannot affect the
  // result.
  const bool stored = uplo == CblasUpper ? i <= j : i >= j;
  const lc v = entry(at(a, row_major, stored ? i : j, stored ? j : i, w), w);
  if (!hermitian) return v;
  if (i == j) return v.real();
  return stored ? v : std::conj(v);
}

/// The words of a stored rows x cols matrix, from its first entry to its last.
std::size_t span_words(bool row_major, int rows, int cols, int ld, int w) {
  // The last line counts just its entries, not its padding up to ld. A row-major 3 x 2 real matrix
  // with ld = 4 spans 2*4 + 2 = 10 words, not 12. An empty matrix gives 0, so the snapshots taken
  // with this length copy nothing.
  const int outer = row_major ? rows : cols, inner = row_major ? cols : rows;
  return outer > 0 && inner > 0 ? (static_cast<std::size_t>(outer - 1) * ld + inner) * w : 0;
}

// The draw is laid out so that which / 4 tells real from complex and which % 4 the operation: 0
// the sum, 1 the norm, 2 the index of the largest, 3 of the smallest. The checks after the call
// rely on that order, which names and the switch must keep too.
void reductions(Case& c) {
  const int which = c.below(8), w = which < 4 ? 1 : 2;
  static constexpr const char* names[] = {"dasum",  "dnrm2",  "idamax", "idamin",
                                          "dzasum", "dznrm2", "izamax", "izamin"};
  c.log("fn", names[which]);
  const int n = c.size("n"), inc = c.inc(0, "incx", false);
  const double* x = c.vector("x", n, inc, w, true);
  double got = 0.0;
  std::size_t index = 0;
  c.call([&] {
    switch (which) {
      case 0:
        got = cblas_dasum(n, x, inc);
        break;
      case 1:
        got = cblas_dnrm2(n, x, inc);
        break;
      case 2:
        index = cblas_idamax(n, x, inc);
        break;
      case 3:
        index = cblas_idamin(n, x, inc);
        break;
      case 4:
        got = cblas_dzasum(n, x, inc);
        break;
      case 5:
        got = cblas_dznrm2(n, x, inc);
        break;
      case 6:
        index = cblas_izamax(n, x, inc);
        break;
      default:
        index = cblas_izamin(n, x, inc);
        break;
    }
  });
  // CBLAS indices start at 0, so a valid one is below n. For n = 0 the max with 1 leaves 0 as the
  // one accepted answer. Which entry was picked is not compared here.
  if ((which % 4) >= 2 && index >= static_cast<std::size_t>(std::max(n, 1))) c.fail("index out of range");
  // The loop below walks forward from x, so it covers positive increments.
  if ((which % 4) < 2 && c.plain() && inc > 0) {
    long double sum = 0, squares = 0;
    for (int i = 0; i < n * w; ++i) {
      // i counts words rather than entries: i / w is the entry and i % w its real or imaginary
      // part. With w = 2 and inc = 3, i = 5 is the imaginary part of entry 2, at 2*3*2 + 1 = 13.
      const double v = x[(i / w) * static_cast<std::size_t>(inc) * w + i % w];
      // dzasum adds |re| + |im| of each entry rather than its modulus, so summing word by word is
      // right for both twins. The same holds for the squares of the norm.
      sum += std::fabs(v);
      squares += static_cast<long double>(v) * v;
    }
    const long double want = which % 4 == 0 ? sum : std::sqrt(squares);
    // No term is negative, so nothing cancels and a bound relative to the result is enough; for n
    // = 9 it is 40 eps. When the expected value is 0 the answer must be exactly 0. The condition
    // is written as a negated <= so that a NaN, for which every comparison is false, counts as a
    // failure.
    if (!(std::fabs(got - want) <= 4 * (n + 1) * eps * want)) c.fail("the sum or norm is off");
  }
}

// Odd draws are the complex twins and draws from 2 on are the swaps. The function makes no value
// comparison of its own after c.call.
void copy_swap(Case& c) {
  const int which = c.below(4), w = which % 2 == 0 ? 1 : 2;
  static constexpr const char* names[] = {"dcopy", "zcopy", "dswap", "zswap"};
  c.log("fn", names[which]);
  const int n = c.size("n"), incx = c.inc(0, "incx", false), incy = c.inc(0, "incy", false);
  // The last argument is true for the copies, which just read x, and false for the swaps, which
  // write it. y is written by all four.
  double* x = c.vector("x", n, incx, w, which < 2);
  double* y = c.vector("y", n, incy, w, false);
  c.call([&] {
    switch (which) {
      case 0:
        cblas_dcopy(n, x, incx, y, incy);
        break;
      case 1:
        cblas_zcopy(n, x, incx, y, incy);
        break;
      case 2:
        cblas_dswap(n, x, incx, y, incy);
        break;
      default:
        cblas_zswap(n, x, incx, y, incy);
        break;
    }
  });
}

// The real and the complex alpha, and y with its increment, are drawn whatever the variant; the
// switch then hands each routine the ones it takes. The scalings leave y out of the call.
void axpy_scal(Case& c) {
  const int which = c.below(4);
  static constexpr const char* names[] = {"daxpy", "zaxpy", "dscal", "zscal"};
  c.log("fn", names[which]);
  const int w = which % 2 == 0 ? 1 : 2, n = c.size("n");
  const double alpha = c.scalar("alpha");
  const double* zalpha = c.zscalar("zalpha");
  const int incx = c.inc(0, "incx", false), incy = c.inc(0, "incy", false);
  // axpy reads x, while the scalings overwrite it in place, hence the flag that depends on the
  // variant.
  double* x = c.vector("x", n, incx, w, which < 2);
  double* y = c.vector("y", n, incy, w, false);
  c.call([&] {
    switch (which) {
      case 0:
        cblas_daxpy(n, alpha, x, incx, y, incy);
        break;
      case 1:
        cblas_zaxpy(n, zalpha, x, incx, y, incy);
        break;
      case 2:
        cblas_dscal(n, alpha, x, incx);
        break;
      default:
        cblas_zscal(n, zalpha, x, incx);
        break;
    }
  });
}

// ddot returns its value, whereas the two complex forms write theirs through a pointer. The
// numeric check covers ddot alone.
void dots(Case& c) {
  const int which = c.below(3), w = which == 0 ? 1 : 2;
  static constexpr const char* names[] = {"ddot", "zdotu_sub", "zdotc_sub"};
  c.log("fn", names[which]);
  const int n = c.size("n"), incx = c.inc(0, "incx", false), incy = c.inc(0, "incy", false);
  const double* x = c.vector("x", n, incx, w, true);
  const double* y = c.vector("y", n, incy, w, true);
  // One complex entry, that is two doubles, for the result of the _sub routines; ddot does not
  // receive it.
  double* dot = c.array("dot", 1, 2, false);
  double got = 0.0;
  c.call([&] {
    switch (which) {
      case 0:
        got = cblas_ddot(n, x, incx, y, incy);
        break;
      case 1:
        cblas_zdotu_sub(n, x, incx, y, incy, dot);
        break;
      default:
        cblas_zdotc_sub(n, x, incx, y, incy, dot);
        break;
    }
  });
  if (which == 0 && c.plain()) {
    long double want = 0, size = 0;
    const int sx = std::abs(incx), sy = std::abs(incy);
    for (int i = 0; i < n; ++i) {
      // The same addressing as vec_entry: a negative increment counts from the far end. The signs
      // of incx and incy are handled apart, so with n = 3, incx = 1 and incy = -1 the first
      // product is x[0]*y[2].
      const double a = x[static_cast<std::size_t>(incx > 0 ? i : n - 1 - i) * sx];
      const double b = y[static_cast<std::size_t>(incy > 0 ? i : n - 1 - i) * sy];
      want += static_cast<long double>(a) * b;
      // The products can cancel, so the rounding error of a right answer may be large next to the
      // result itself. The bound is therefore scaled by the sum of the magnitudes: terms 1e8 and
      // -1e8 give a sum of 0 but a size of 2e8. The added 1e-300 leaves room for products that
      // underflow.
      size += std::fabs(a * b);
    }
    if (!(std::fabs(got - want) <= 4 * (n + 1) * eps * size + 1e-300)) c.fail("the dot product is off");
  }
}

void rotations(Case& c) {
  const int which = c.below(3), w = which == 2 ? 2 : 1;
  static constexpr const char* names[] = {"drot", "drotm", "zdrot"};
  c.log("fn", names[which]);
  int n = c.size("n"), incx = c.inc(0, "incx", false), incy = c.inc(0, "incy", false);
  double* x = c.vector("x", n, incx, w, false);
  double* y = c.vector("y", n, incy, w, false);
  // Two separate draws: nothing here ties them to c*c + s*s = 1, so the pair need not be a true
  // rotation.
  const double cs = c.scalar("c"), sn = c.scalar("s");
  double* param = c.array("param", 5, 1, true);
  // The first word of param tells drotm which form of the 2 x 2 matrix the other four describe.
  // BLAS defines -2 (identity), -1, 0 and 1; 3.0 is outside that set. It has to be written before
  // c.call, over what the array was filled with.
  param[0] = c.one_of({-2.0, -1.0, 0.0, 1.0, 3.0});
  c.call([&] {
    switch (which) {
      case 0:
        cblas_drot(n, x, incx, y, incy, cs, sn);
        break;
      case 1:
        cblas_drotm(n, x, incx, y, incy, param);
        break;
      default:
        // This entry point takes its scalars by address, unlike the CBLAS ones, so the locals
        // themselves are passed.
        zdrot(&n, x, &incx, y, &incy, &cs, &sn);
        break;
    }
  });
}

// One set of arguments serves three signatures. a, b and s have room for two doubles because
// zrotg_ takes them as complex numbers; the real routines use the first word.
void rotation_setup(Case& c) {
  const int which = c.below(3);
  static constexpr const char* names[] = {"drotg", "drotmg", "zrotg_"};
  c.log("fn", names[which]);
  double* a = c.array("a", 1, 2, false, Data::any);
  // drotg writes to b as well as to a, while zrotg_ just reads it, so the flag is true for the
  // complex variant alone.
  double* b = c.array("b", 1, 2, which == 2, Data::any);
  double* cs = c.array("c", 1, 1, false);
  double* s = c.array("s", 1, 2, false);
  // The two scale factors of drotmg side by side, passed as d and d + 1. There a is the first
  // component, which is updated, and b2 the second, which goes by value.
  double* d = c.array("d", 2, 1, false, Data::any);
  double* param = c.array("param", 5, 1, false);
  const double b2 = c.scalar("b2");
  c.call([&] {
    switch (which) {
      case 0:
        cblas_drotg(a, b, cs, s);
        break;
      case 1:
        cblas_drotmg(d, d + 1, a, b2, param);
        break;
      default:
        zrotg_(a, b, cs, s);
        break;
    }
  });
}

// The pattern of the checked rows from here on: draw the arguments in call order, copy the output
// operand, make the call, then rebuild each output entry from the inputs and the copy. The number
// given with a draw is the argument's position in the CBLAS call. The rebuild is skipped when the
// case is not plain or a bad position is set.
void gemv(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zgemv" : "dgemv");
  const int layout = c.code(1, "layout", QEL_LAYOUTS);
  const int trans = c.code(2, "trans", QEL_TRANS);
  const int m = c.dim(3, "m"), n = c.dim(4, "n");
  const double alpha = c.scalar("alpha");
  const double* za = c.zscalar("zalpha");
  // Position 7 is that of lda, not of the pointer before it: layout 1, trans 2, m 3, n 4, alpha 5,
  // a 6, lda 7. The other cblas_matrix calls follow the same rule.
  const Mat a = c.cblas_matrix(7, "a", layout == CblasRowMajor, m, n, w, true);
  // m and n describe the stored A, so a transposed product swaps the lengths: for a 3 x 5 matrix x
  // has 5 entries and y 3 without a transpose, 3 and 5 with one.
  const int lx = trans == CblasNoTrans ? n : m, ly = trans == CblasNoTrans ? m : n;
  const int incx = c.inc(9, "incx");
  const double* x = c.vector("x", lx, incx, w, true);
  const double beta = c.scalar("beta");
  const double* zb = c.zscalar("zbeta");
  const int incy = c.inc(12, "incy");
  double* y = c.vector("y", ly, incy, w, false);
  // The words from the first to the last entry of y, gaps included: ly = 3 and incy = -2 give (2*2
  // + 1)*w = 5w. This runs before the call for bad arguments too, so a zero increment or an empty
  // y must give 0.
  const int span = ly > 0 && incy != 0 ? ((ly - 1) * std::abs(incy) + 1) * w : 0;
  // The call overwrites y, and both the beta term and the test for an empty product need the old
  // values, so the copy has to come before it.
  const std::vector<double> y0(y, y + span);
  const auto L = static_cast<cblas_layout>(layout);
  const auto T = static_cast<cblas_transpose>(trans);
  c.call([&] {
    if (z) {
      cblas_zgemv(L, T, m, n, za, a.p, a.ld, x, incx, zb, y, incy);
    } else {
      cblas_dgemv(L, T, m, n, alpha, a.p, a.ld, x, incx, beta, y, incy);
    }
  });
  // y against a long double product, to a bound from the sizes of the terms; an empty A leaves
  // y as it was, unscaled.
  if (!c.plain() || c.bad_position() != 0) return;
  if (m == 0 || n == 0) {
    // A comparison of bytes, so that a NaN or the sign of a zero in y must survive as well. For
    // example m = 0 with CblasTrans gives y n entries, and even beta = 0 may not clear them.
    if (!y0.empty() && std::memcmp(y0.data(), y, y0.size() * sizeof(double)) != 0)
      c.fail("an empty product changed y");
    return;
  }
  const bool row = layout == CblasRowMajor;
  const lc al = z ? lc(za[0], za[1]) : lc(alpha, 0.0L), be = z ? lc(zb[0], zb[1]) : lc(beta, 0.0L);
  for (int i = 0; i < ly; ++i) {
    lc sum = 0;
    long double size = 0;
    for (int l = 0; l < lx; ++l) {
      const lc t = op_entry(a, row, trans, i, l, w) * vec_entry(x, lx, incx, l, w);
      sum += t;
      size += std::abs(t);
    }
    lc want = al * sum;
    // sum leaves alpha out, so its magnitude is brought in here, before the beta term, which does
    // not carry alpha.
    size *= std::abs(al);
    // With beta = 0 BLAS does not use the old y, which may hold anything. Multiplying would turn
    // an infinity or a NaN there into a NaN in the expected value, so the term is skipped
    // altogether.
    if (be != lc(0)) {
      const lc old = vec_entry(y0.data(), ly, incy, i, w);
      want += be * old;
      size += std::abs(be * old);
    }
    // The factor grows with the number of terms, plus room for the scaling by alpha and the beta
    // term: lx = 10 allows 96 eps of the summed magnitudes. The negated <= also catches a NaN, and
    // the first bad entry ends the check.
    if (!(std::abs(vec_entry(y, ly, incy, i, w) - want) <= 8 * (lx + 2) * eps * size + 1e-300)) {
      c.fail("y(" + std::to_string(i) + ") is off the product");
      return;
    }
  }
}

// dger and its two complex forms differ in the check by the conjugate on y alone. The layout
// changes where A is stored but not the lengths of x and y, which stay m and n.
void ger(Case& c) {
  const int which = c.below(3), w = which == 0 ? 1 : 2;
  static constexpr const char* names[] = {"dger", "zgeru", "zgerc"};
  c.log("fn", names[which]);
  const int layout = c.code(1, "layout", QEL_LAYOUTS);
  const int m = c.dim(2, "m"), n = c.dim(3, "n");
  const double alpha = c.scalar("alpha");
  const double* za = c.zscalar("zalpha");
  const int incx = c.inc(6, "incx");
  const double* x = c.vector("x", m, incx, w, true);
  const int incy = c.inc(8, "incy");
  const double* y = c.vector("y", n, incy, w, true);
  const Mat a = c.cblas_matrix(10, "a", layout == CblasRowMajor, m, n, w, false);
  const auto L = static_cast<cblas_layout>(layout);
  const bool row = layout == CblasRowMajor;
  const std::size_t aspan = span_words(row, m, n, a.ld, w);
  // A is updated in place, so its old values must be saved before the call. The gaps between lines
  // are copied too, which lets the copy be read with the same ld.
  const std::vector<double> a0(a.p, a.p + aspan);
  c.call([&] {
    switch (which) {
      case 0:
        cblas_dger(L, m, n, alpha, x, incx, y, incy, a.p, a.ld);
        break;
      case 1:
        cblas_zgeru(L, m, n, za, x, incx, y, incy, a.p, a.ld);
        break;
      default:
        cblas_zgerc(L, m, n, za, x, incx, y, incy, a.p, a.ld);
        break;
    }
  });
  // A against A + alpha x y**T (y**H for zgerc) in long double.
  if (!c.plain() || c.bad_position() != 0) return;
  const lc al = w == 2 ? lc(za[0], za[1]) : lc(alpha, 0.0L);
  // A view of the copy with A's own ld, so that at() finds the same entry in both. Mat holds a
  // plain pointer, hence the const_cast; the view is just read and must not outlive a0.
  const Mat old{const_cast<double*>(a0.data()), a.ld};
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      const lc yj = which == 2 ? std::conj(vec_entry(y, n, incy, j, w)) : vec_entry(y, n, incy, j, w);
      const lc t = al * vec_entry(x, m, incx, i, w) * yj, before = entry(at(old, row, i, j, w), w);
      const lc got = entry(at(a, row, i, j, w), w);
      // Each entry receives a single product and one addition, so the bound has no length in it.
      // It uses the magnitudes of both terms, as they may cancel.
      if (!(std::abs(got - (before + t)) <= 4 * eps * (std::abs(t) + std::abs(before)) + 1e-300)) {
        c.fail("A(" + std::to_string(i) + "," + std::to_string(j) + ") is off the update");
        return;
      }
    }
}

/// Marks the triangle of a CBLAS matrix that `uplo` does not name as one the call may not change.
void keep_triangle(Case& c, const Mat& a, int n, int w, int layout, int uplo) {
  // Marking needs a real triangle, so an empty matrix, an ld shorter than a line or an invalid
  // code leaves nothing marked. The flag passed on speaks of column-major storage: upper with
  // column-major and lower with row-major give true, the other two pairs false. Callers do this
  // after drawing the matrix and before c.call.
  if (n <= 0 || a.ld < n || (uplo != CblasUpper && uplo != CblasLower) ||
      (layout != CblasRowMajor && layout != CblasColMajor))
    return;
  // Row-major upper is the column-major lower of the same storage.
  c.keep_out_of_triangle(a.p, n, a.ld, w, (uplo == CblasUpper) == (layout == CblasColMajor));
}

// The real twin is symmetric and the complex one Hermitian, so z chooses both the word count and
// the kind of mirror in sym_entry.
void symv(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zhemv" : "dsymv");
  const int layout = c.code(1, "layout", QEL_LAYOUTS), uplo = c.code(2, "uplo", QEL_UPLOS);
  const int n = c.dim(3, "n");
  const double alpha = c.scalar("alpha");
  const double* za = c.zscalar("zalpha");
  const Mat a = c.cblas_matrix(6, "a", layout == CblasRowMajor, n, n, w, true);
  const int incx = c.inc(8, "incx");
  const double* x = c.vector("x", n, incx, w, true);
  const double beta = c.scalar("beta");
  const double* zb = c.zscalar("zbeta");
  const int incy = c.inc(11, "incy");
  double* y = c.vector("y", n, incy, w, false);
  const auto L = static_cast<cblas_layout>(layout);
  const auto U = static_cast<cblas_uplo>(uplo);
  const int yspan = n > 0 && incy != 0 ? ((n - 1) * std::abs(incy) + 1) * w : 0;
  // Taken before the call, as y is both an input, through beta, and the output.
  const std::vector<double> y0(y, y + yspan);
  c.call([&] {
    if (z) {
      cblas_zhemv(L, U, n, za, a.p, a.ld, x, incx, zb, y, incy);
    } else {
      cblas_dsymv(L, U, n, alpha, a.p, a.ld, x, incx, beta, y, incy);
    }
  });
  // y against a long double product with the matrix that the triangle stands for.
  if (!c.plain() || c.bad_position() != 0) return;
  const bool row = layout == CblasRowMajor;
  const lc al = z ? lc(za[0], za[1]) : lc(alpha, 0.0L), be = z ? lc(zb[0], zb[1]) : lc(beta, 0.0L);
  for (int i = 0; i < n; ++i) {
    lc sum = 0;
    long double size = 0;
    for (int k = 0; k < n; ++k) {
      // k runs over the full row although one triangle is stored; sym_entry supplies the mirrored
      // half. With CblasLower, i = 0 and k = 2 read the stored (2, 0), conjugated for zhemv.
      const lc t = sym_entry(a, row, uplo, z, i, k, w) * vec_entry(x, n, incx, k, w);
      sum += t;
      size += std::abs(t);
    }
    lc want = al * sum;
    size *= std::abs(al);
    // As in gemv, a zero beta means that the old y must have no influence, not even through a NaN.
    if (be != lc(0)) {
      const lc old = vec_entry(y0.data(), n, incy, i, w);
      want += be * old;
      size += std::abs(be * old);
    }
    if (!(std::abs(vec_entry(y, n, incy, i, w) - want) <= 8 * (n + 2) * eps * size + 1e-300)) {
      c.fail("y(" + std::to_string(i) + ") is off the product");
      return;
    }
  }
}

// Draws from 2 on are the rank-two forms with a second vector, and odd ones are the Hermitian
// twins. Just zher2 takes a complex alpha; zher takes the real one, as the two real routines do.
void syr(Case& c) {
  const int which = c.below(4), w = which % 2 == 0 ? 1 : 2;
  static constexpr const char* names[] = {"dsyr", "zher", "dsyr2", "zher2"};
  c.log("fn", names[which]);
  const bool two = which >= 2;
  const int layout = c.code(1, "layout", QEL_LAYOUTS), uplo = c.code(2, "uplo", QEL_UPLOS);
  const int n = c.dim(3, "n");
  const double alpha = c.scalar("alpha");
  const double* za = c.zscalar("zalpha");
  const int incx = c.inc(6, "incx");
  const double* x = c.vector("x", n, incx, w, true);
  // The rank-one forms have no y, so no increment is drawn and the vector is given length 0.
  const int incy = two ? c.inc(8, "incy") : 1;
  const double* y = c.vector("y", two ? n : 0, incy, w, true);
  // y and incy push the matrix back by two places: lda is argument 8 in the rank-one calls and 10
  // in the rank-two calls.
  const Mat a = c.cblas_matrix(two ? 10 : 8, "a", layout == CblasRowMajor, n, n, w, false);
  keep_triangle(c, a, n, w, layout, uplo);
  const auto L = static_cast<cblas_layout>(layout);
  const auto U = static_cast<cblas_uplo>(uplo);
  const bool row = layout == CblasRowMajor;
  const std::size_t aspan = span_words(row, n, n, a.ld, w);
  const std::vector<double> a0(a.p, a.p + aspan);
  c.call([&] {
    switch (which) {
      case 0:
        cblas_dsyr(L, U, n, alpha, x, incx, a.p, a.ld);
        break;
      case 1:
        cblas_zher(L, U, n, alpha, x, incx, a.p, a.ld);
        break;
      case 2:
        cblas_dsyr2(L, U, n, alpha, x, incx, y, incy, a.p, a.ld);
        break;
      default:
        cblas_zher2(L, U, n, za, x, incx, y, incy, a.p, a.ld);
        break;
    }
  });
  // The stored triangle against A + alpha x x**H, or + alpha x y**H + conj(alpha) y x**H, in long
  // double (the real and the symmetric forms alike, conjugation being nothing there). The
  // imaginary part of a complex diagonal is left to the routines.
  if (!c.plain() || c.bad_position() != 0) return;
  const lc al = which == 3 ? lc(za[0], za[1]) : lc(alpha, 0.0L);
  const Mat old{const_cast<double*>(a0.data()), a.ld};
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // i and j are logical indices and at() deals with the layout, so the test is the same for
      // both layouts. Entries outside the named triangle are covered by keep_triangle instead.
      if (uplo == CblasUpper ? i > j : i < j) continue;
      const lc xi = vec_entry(x, n, incx, i, w), xj = vec_entry(x, n, incx, j, w);
      lc t = al * xi * std::conj(xj);
      long double size = std::abs(t);
      if (two) {
        const lc yi = vec_entry(y, n, incy, i, w), yj = vec_entry(y, n, incy, j, w);
        t = al * xi * std::conj(yj) + std::conj(al) * yi * std::conj(xj);
        // The two products are measured apart because they may cancel in t, which would make the
        // bound too tight. The modulus of alpha equals that of its conjugate, so the conjugate can
        // be left out here.
        size = std::abs(al * xi * std::conj(yj)) + std::abs(al * yi * std::conj(xj));
      }
      const lc before = entry(at(old, row, i, j, w), w);
      lc got = entry(at(a, row, i, j, w), w), want = before + t;
      // The expected diagonal of a Hermitian matrix is real, so just the real parts are compared.
      // The comma makes both assignments part of the if.
      if (i == j && w == 2) got = got.real(), want = want.real();
      if (!(std::abs(got - want) <= 8 * eps * (size + std::abs(before)) + 1e-300)) {
        c.fail("A(" + std::to_string(i) + "," + std::to_string(j) + ") is off the update");
        return;
      }
    }
}

// Products for draws 0 and 1, solves for 2 and 3. x is both input and output in each, so the check
// works from a copy of the old x.
void trmv(Case& c) {
  const int which = c.below(4), w = which % 2 == 0 ? 1 : 2;
  static constexpr const char* names[] = {"dtrmv", "ztrmv", "dtrsv", "ztrsv"};
  c.log("fn", names[which]);
  const int layout = c.code(1, "layout", QEL_LAYOUTS), uplo = c.code(2, "uplo", QEL_UPLOS);
  const int trans = c.code(3, "trans", QEL_TRANS), diag = c.code(4, "diag", QEL_DIAGS);
  const int n = c.dim(5, "n");
  const Mat a = c.cblas_matrix(7, "a", layout == CblasRowMajor, n, n, w, true);
  // Raises the real part of the diagonal, by 5 for n = 3, to keep the solves from dividing by
  // values near zero. The position i*ld + i is the same in both layouts. The test on ld keeps the
  // loop away from a matrix whose lines are too short, and the loop has to run before the call.
  for (int i = 0; i < n && a.ld >= n; ++i) a.p[(static_cast<std::size_t>(i) * a.ld + i) * w] += 2.0 + n;
  const int incx = c.inc(9, "incx");
  double* x = c.vector("x", n, incx, w, false);
  const auto L = static_cast<cblas_layout>(layout);
  const auto U = static_cast<cblas_uplo>(uplo);
  const auto T = static_cast<cblas_transpose>(trans);
  const auto D = static_cast<cblas_diag>(diag);
  const int xspan = n > 0 && incx != 0 ? ((n - 1) * std::abs(incx) + 1) * w : 0;
  const std::vector<double> x0(x, x + xspan);
  c.call([&] {
    switch (which) {
      case 0:
        cblas_dtrmv(L, U, T, D, n, a.p, a.ld, x, incx);
        break;
      case 1:
        cblas_ztrmv(L, U, T, D, n, a.p, a.ld, x, incx);
        break;
      case 2:
        cblas_dtrsv(L, U, T, D, n, a.p, a.ld, x, incx);
        break;
      default:
        cblas_ztrsv(L, U, T, D, n, a.p, a.ld, x, incx);
        break;
    }
  });
  // x against op(A) times the old x, or op(A) times x against the old x, in long double.
  if (!c.plain() || c.bad_position() != 0) return;
  const bool row = layout == CblasRowMajor, solve = which >= 2;
  for (int i = 0; i < n; ++i) {
    lc sum = 0;
    long double size = 0;
    for (int k = 0; k < n; ++k) {
      // op(A) multiplies the unknown of the solve, which is the new x, or the input of the
      // product, which is the old x. A solve is thus judged by its residual: a sound one leaves
      // op(A)*x close to the right side even when x itself is sensitive to rounding.
      const lc t =
          tri_entry(a, row, uplo, trans, diag, i, k, w) * vec_entry(solve ? x : x0.data(), n, incx, k, w);
      sum += t;
      size += std::abs(t);
    }
    const lc other = vec_entry(solve ? x0.data() : x, n, incx, i, w);
    size += std::abs(other);
    if (!std::isfinite(size)) return;  // a solution that grew past the range
    if (!(std::abs(sum - other) <= 8 * (n + 2) * eps * size + 1e-300)) {
      c.fail("x(" + std::to_string(i) + ") is off the triangular " + (solve ? "solve" : "product"));
      return;
    }
  }
}

// The check costs m*n*k steps, so it is limited to 3e6 of them: 100 x 100 x 100 is checked and 200
// x 200 x 100 is not. The product is formed in double because it could overflow an int.
void gemm(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zgemm" : "dgemm");
  const int layout = c.code(1, "layout", QEL_LAYOUTS);
  const int ta = c.code(2, "transa", QEL_TRANS), tb = c.code(3, "transb", QEL_TRANS);
  const int m = c.dim(4, "m"), n = c.dim(5, "n"), k = c.dim(6, "k");
  const bool row = layout == CblasRowMajor;
  const double alpha = c.scalar("alpha");
  const double* za = c.zscalar("zalpha");
  const bool na = ta == CblasNoTrans, nb = tb == CblasNoTrans;
  // m, n and k are the sizes of op(A) and op(B). op(A) is m x k, so a transposed A is stored as k
  // x m; op(B) is k x n, and a transposed B is stored as n x k.
  const Mat a = c.cblas_matrix(9, "a", row, na ? m : k, na ? k : m, w, true);
  const Mat b = c.cblas_matrix(11, "b", row, nb ? k : n, nb ? n : k, w, true);
  const double beta = c.scalar("beta");
  const double* zb = c.zscalar("zbeta");
  const Mat cm = c.cblas_matrix(14, "c", row, m, n, w, false);
  // Room for the old C with full lines of ld, since it is read through the same ld as cm. The max
  // keeps the count from going negative or to zero when ld is not positive.
  const Mat before{c.array("c0", (row ? m : n) * std::max(cm.ld, 1), w, false), cm.ld};
  // The copy is made just for arguments that describe a real matrix. Its length stops at the last
  // entry: row-major with m = 3, n = 2 and ld = 4 gives 2*4 + 2 = 10 entries, as C need not have
  // padding after its last line.
  if (m > 0 && n > 0 && c.bad_position() == 0)
    std::memcpy(before.p, cm.p,
                sizeof(double) * w * ((row ? m - 1 : n - 1) * std::max(cm.ld, 1) + (row ? n : m)));
  const auto L = static_cast<cblas_layout>(layout);
  c.call([&] {
    if (z) {
      cblas_zgemm(L, static_cast<cblas_transpose>(ta), static_cast<cblas_transpose>(tb), m, n, k, za, a.p,
                  a.ld, b.p, b.ld, zb, cm.p, cm.ld);
    } else {
      cblas_dgemm(L, static_cast<cblas_transpose>(ta), static_cast<cblas_transpose>(tb), m, n, k, alpha, a.p,
                  a.ld, b.p, b.ld, beta, cm.p, cm.ld);
    }
  });
  // C against a long double product, to a bound from the sizes of the terms.
  if (!c.plain() || c.bad_position() != 0 || static_cast<double>(m) * n * k > 3e6) return;
  const lc al = z ? lc(za[0], za[1]) : lc(alpha, 0.0L), be = z ? lc(zb[0], zb[1]) : lc(beta, 0.0L);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      lc sum = 0;
      long double size = 0;
      for (int l = 0; l < k; ++l) {
        // Both factors go through op_entry, so the nine pairs of transa and transb and both
        // layouts share this one loop. With k = 0 it does not run, and the expected C is beta
        // times the old one.
        const lc t = op_entry(a, row, ta, i, l, w) * op_entry(b, row, tb, l, j, w);
        sum += t;
        size += std::abs(t);
      }
      lc want = al * sum;
      size *= std::abs(al);
      // A zero beta discards the old C, so it is left out rather than multiplied, which keeps a
      // NaN or an infinity in it from spreading.
      if (be != lc(0)) {
        const lc old = entry(at(before, row, i, j, w), w);
        want += be * old;
        size += std::abs(be * old);
      }
      const lc got = entry(at(cm, row, i, j, w), w);
      if (!(std::abs(got - want) <= 8 * (k + 2) * eps * size + 1e-300)) {
        c.fail("C(" + std::to_string(i) + "," + std::to_string(j) + ") is off the product");
        return;
      }
    }
}

// Here the solves come first, draws 0 and 1, and the products after them, the reverse of trmv. B
// is overwritten by all four.
void trsm(Case& c) {
  const int which = c.below(4), w = which % 2 == 0 ? 1 : 2;
  static constexpr const char* names[] = {"dtrsm", "ztrsm", "dtrmm", "ztrmm"};
  c.log("fn", names[which]);
  const int layout = c.code(1, "layout", QEL_LAYOUTS), side = c.code(2, "side", QEL_SIDES);
  const int uplo = c.code(3, "uplo", QEL_UPLOS), trans = c.code(4, "trans", QEL_TRANS);
  const int diag = c.code(5, "diag", QEL_DIAGS);
  const int m = c.dim(6, "m"), n = c.dim(7, "n");
  const double alpha = c.scalar("alpha");
  const double* za = c.zscalar("zalpha");
  // A is square, and its order follows the side it stands on: m when it multiplies B from the
  // left, n from the right.
  const int ka = side == CblasLeft ? m : n;
  const bool row = layout == CblasRowMajor;
  const Mat a = c.cblas_matrix(10, "a", row, ka, ka, w, true);
  // As in trmv, a raised diagonal for the solves, at a position that does not depend on the
  // layout, and just where a line of A is long enough.
  for (int i = 0; i < ka && a.ld >= ka; ++i) a.p[(static_cast<std::size_t>(i) * a.ld + i) * w] += 2.0 + ka;
  const Mat b = c.cblas_matrix(12, "b", row, m, n, w, false);
  const auto L = static_cast<cblas_layout>(layout);
  const auto S = static_cast<cblas_side>(side);
  const auto U = static_cast<cblas_uplo>(uplo);
  const auto T = static_cast<cblas_transpose>(trans);
  const auto D = static_cast<cblas_diag>(diag);
  const std::size_t bspan = span_words(row, m, n, b.ld, w);
  const std::vector<double> b0(b.p, b.p + bspan);
  c.call([&] {
    switch (which) {
      case 0:
        cblas_dtrsm(L, S, U, T, D, m, n, alpha, a.p, a.ld, b.p, b.ld);
        break;
      case 1:
        cblas_ztrsm(L, S, U, T, D, m, n, za, a.p, a.ld, b.p, b.ld);
        break;
      case 2:
        cblas_dtrmm(L, S, U, T, D, m, n, alpha, a.p, a.ld, b.p, b.ld);
        break;
      default:
        cblas_ztrmm(L, S, U, T, D, m, n, za, a.p, a.ld, b.p, b.ld);
        break;
    }
  });
  // B against alpha op(A) B or alpha B op(A) of the old B, or the solve's X against alpha B, in
  // long double, where the sizes allow it.
  if (!c.plain() || c.bad_position() != 0 || static_cast<double>(m) * n * ka > 3e6) return;
  const bool solve = which < 2, left = side == CblasLeft;
  const lc al = w == 2 ? lc(za[0], za[1]) : lc(alpha, 0.0L);
  const Mat old{const_cast<double*>(b0.data()), b.ld};
  // The solve is checked through its residual, so the factor is the new B, which holds the
  // solution. The product is rebuilt from the B that went in.
  const Mat& x = solve ? b : old;  // the factor multiplied by op(A)
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      lc sum = 0;
      long double size = 0;
      for (int k = 0; k < ka; ++k) {
        // From the left op(A) combines the entries of column j of the factor, from the right those
        // of row i. The running index k goes up to ka in both, the order of A.
        const lc t = left ? tri_entry(a, row, uplo, trans, diag, i, k, w) * entry(at(x, row, k, j, w), w)
                          : entry(at(x, row, i, k, w), w) * tri_entry(a, row, uplo, trans, diag, k, j, w);
        sum += t;
        size += std::abs(t);
      }
      // The product: B = alpha*sum. The solve: sum = alpha*B_old, with B_old's size added.
      const lc got = solve ? sum : entry(at(b, row, i, j, w), w);
      const lc want = solve ? al * entry(at(old, row, i, j, w), w) : al * sum;
      // In the solve alpha belongs to the right side, so size is not scaled by it but gains the
      // magnitude of alpha*B_old. In the product the summed terms are scaled by alpha, and the
      // result's own magnitude is added.
      size = solve ? size + std::abs(want) : size * std::abs(al) + std::abs(got);
      if (!std::isfinite(size)) return;  // a solution that grew past the range
      if (!(std::abs(got - want) <= 8 * (ka + 2) * eps * size + 1e-300)) {
        c.fail("B(" + std::to_string(i) + "," + std::to_string(j) + ") is off the triangular " +
               (solve ? "solve" : "product"));
        return;
      }
    }
}

// zsymm and zhemm share their signature and data and differ in the mirror alone. A is stored by
// one triangle, while C is a full m x n matrix, so each of its entries is checked.
void symm(Case& c) {
  const int which = c.below(3), w = which == 0 ? 1 : 2;
  static constexpr const char* names[] = {"dsymm", "zsymm", "zhemm"};
  c.log("fn", names[which]);
  const int layout = c.code(1, "layout", QEL_LAYOUTS), side = c.code(2, "side", QEL_SIDES);
  const int uplo = c.code(3, "uplo", QEL_UPLOS);
  const int m = c.dim(4, "m"), n = c.dim(5, "n");
  const bool row = layout == CblasRowMajor;
  const double alpha = c.scalar("alpha");
  const double* za = c.zscalar("zalpha");
  const int ka = side == CblasLeft ? m : n;
  const Mat a = c.cblas_matrix(8, "a", row, ka, ka, w, true);
  const Mat b = c.cblas_matrix(10, "b", row, m, n, w, true);
  const double beta = c.scalar("beta");
  const double* zb = c.zscalar("zbeta");
  const Mat cm = c.cblas_matrix(13, "c", row, m, n, w, false);
  const auto L = static_cast<cblas_layout>(layout);
  const auto S = static_cast<cblas_side>(side);
  const auto U = static_cast<cblas_uplo>(uplo);
  const std::size_t cspan = span_words(row, m, n, cm.ld, w);
  // C is input through beta and output at once, so its old values are saved ahead of the call.
  const std::vector<double> c0(cm.p, cm.p + cspan);
  c.call([&] {
    switch (which) {
      case 0:
        cblas_dsymm(L, S, U, m, n, alpha, a.p, a.ld, b.p, b.ld, beta, cm.p, cm.ld);
        break;
      case 1:
        cblas_zsymm(L, S, U, m, n, za, a.p, a.ld, b.p, b.ld, zb, cm.p, cm.ld);
        break;
      default:
        cblas_zhemm(L, S, U, m, n, za, a.p, a.ld, b.p, b.ld, zb, cm.p, cm.ld);
        break;
    }
  });
  // C against alpha S B or alpha B S plus beta C, S the matrix that the triangle stands for.
  if (!c.plain() || c.bad_position() != 0 || static_cast<double>(m) * n * ka > 3e6) return;
  // Set for zhemm alone. zsymm is complex but symmetric, so its mirrored entries must not be
  // conjugated.
  const bool left = side == CblasLeft, herm = which == 2;
  const lc al = w == 2 ? lc(za[0], za[1]) : lc(alpha, 0.0L), be = w == 2 ? lc(zb[0], zb[1]) : lc(beta, 0.0L);
  const Mat old{const_cast<double*>(c0.data()), cm.ld};
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      lc sum = 0;
      long double size = 0;
      for (int l = 0; l < ka; ++l) {
        // On the left the row i of the symmetric matrix meets column j of B; on the right row i of
        // B meets its column j. sym_entry fills in the half that is not stored in both cases.
        const lc t = left ? sym_entry(a, row, uplo, herm, i, l, w) * entry(at(b, row, l, j, w), w)
                          : entry(at(b, row, i, l, w), w) * sym_entry(a, row, uplo, herm, l, j, w);
        sum += t;
        size += std::abs(t);
      }
      lc want = al * sum;
      size *= std::abs(al);
      if (be != lc(0)) {
        const lc before = entry(at(old, row, i, j, w), w);
        want += be * before;
        size += std::abs(be * before);
      }
      if (!(std::abs(entry(at(cm, row, i, j, w), w) - want) <= 8 * (ka + 2) * eps * size + 1e-300)) {
        c.fail("C(" + std::to_string(i) + "," + std::to_string(j) + ") is off the product");
        return;
      }
    }
}

// which % 3 gives the kind, 0 real, 1 complex symmetric and 2 Hermitian, and which >= 3 the
// rank-2k forms. Draw 5, for instance, is the Hermitian rank-2k update, zher2k.
void syrk(Case& c) {
  const int which = c.below(6), w = which % 3 == 0 ? 1 : 2;
  static constexpr const char* names[] = {"dsyrk", "zsyrk", "zherk", "dsyr2k", "zsyr2k", "zher2k"};
  c.log("fn", names[which]);
  const bool two = which >= 3;
  const int layout = c.code(1, "layout", QEL_LAYOUTS), uplo = c.code(2, "uplo", QEL_UPLOS);
  // The valid codes depend on the kind. The real routines take all three, as a conjugate transpose
  // is a plain one there; the complex symmetric ones do not take CblasConjTrans, and the Hermitian
  // ones do not take CblasTrans.
  const int trans = which % 3 == 0   ? c.code(3, "trans", QEL_TRANS)
                    : which % 3 == 1 ? c.code(3, "trans", {CblasNoTrans, CblasTrans})
                                     : c.code(3, "trans", {CblasNoTrans, CblasConjTrans});
  const int n = c.dim(4, "n"), k = c.dim(5, "k");
  const bool row = layout == CblasRowMajor, nt = trans == CblasNoTrans;
  const double alpha = c.scalar("alpha");
  const double* za = c.zscalar("zalpha");
  const Mat a = c.cblas_matrix(8, "a", row, nt ? n : k, nt ? k : n, w, true);
  // The rank-k forms have no B. The null matrix stands in and is not read, since each use below
  // lies behind two or in the rank-2k calls.
  const Mat b = two ? c.cblas_matrix(10, "b", row, nt ? n : k, nt ? k : n, w, true) : Mat{nullptr, 1};
  const double beta = c.scalar("beta");
  const double* zb = c.zscalar("zbeta");
  // B and its ld move the ld of C from argument 11 to 13.
  const Mat cm = c.cblas_matrix(two ? 13 : 11, "c", row, n, n, w, false);
  // The call may change just the named triangle of C, so the other one has to be marked before it.
  keep_triangle(c, cm, n, w, layout, uplo);
  const auto L = static_cast<cblas_layout>(layout);
  const auto U = static_cast<cblas_uplo>(uplo);
  const auto T = static_cast<cblas_transpose>(trans);
  const std::size_t cspan = span_words(row, n, n, cm.ld, w);
  const std::vector<double> c0(cm.p, cm.p + cspan);
  c.call([&] {
    switch (which) {
      case 0:
        cblas_dsyrk(L, U, T, n, k, alpha, a.p, a.ld, beta, cm.p, cm.ld);
        break;
      case 1:
        cblas_zsyrk(L, U, T, n, k, za, a.p, a.ld, zb, cm.p, cm.ld);
        break;
      case 2:
        cblas_zherk(L, U, T, n, k, alpha, a.p, a.ld, beta, cm.p, cm.ld);
        break;
      case 3:
        cblas_dsyr2k(L, U, T, n, k, alpha, a.p, a.ld, b.p, b.ld, beta, cm.p, cm.ld);
        break;
      case 4:
        cblas_zsyr2k(L, U, T, n, k, za, a.p, a.ld, b.p, b.ld, zb, cm.p, cm.ld);
        break;
      default:
        cblas_zher2k(L, U, T, n, k, za, a.p, a.ld, b.p, b.ld, beta, cm.p, cm.ld);
        break;
    }
  });
  // The stored triangle of C against the rank-k update in long double. The Hermitian forms
  // conjugate the second factor (and, transposed, op itself); the imaginary part of their
  // diagonal is left to the routines.
  if (!c.plain() || c.bad_position() != 0 || static_cast<double>(n) * n * k > 3e6) return;
  const bool herm = which % 3 == 2;
  const lc al = w == 2 ? lc(za[0], za[1]) : lc(alpha, 0.0L);
  // Both Hermitian forms take a real beta, even though their matrices are complex; the complex
  // symmetric forms take a complex one.
  const lc be = w == 2 && !herm ? lc(zb[0], zb[1]) : lc(beta, 0.0L);
  const lc al_real = which == 2 ? lc(alpha, 0.0L) : al;  // zherk's alpha is real
  // Entry (i, l) of op(X), n x k whichever way X is stored. The transpose of the Hermitian forms
  // is a conjugate one, so the entry is conjugated there.
  auto op = [&](const Mat& x, int i, int l) {
    if (nt) return entry(at(x, row, i, l, w), w);
    const lc v = entry(at(x, row, l, i, w), w);
    return herm ? std::conj(v) : v;
  };
  // The factor on the right is transposed, and conjugated in the Hermitian forms. For zherk
  // without a transpose a term is a(i,l)*conj(a(j,l)); with one, op has already conjugated, so the
  // second conjugate cancels it and the term is conj(a(l,i))*a(l,j).
  auto second = [&](lc v) { return herm ? std::conj(v) : v; };
  const Mat old{const_cast<double*>(c0.data()), cm.ld};
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      if (uplo == CblasUpper ? i > j : i < j) continue;
      lc sum = 0;
      long double size = 0;
      for (int l = 0; l < k; ++l) {
        lc t;
        if (!two) {
          t = al_real * op(a, i, l) * second(op(a, j, l));
        } else {
          const lc t1 = al * op(a, i, l) * second(op(b, j, l));
          // The second product swaps the roles of A and B. In zher2k it takes the conjugate of
          // alpha, which makes it the mirror of the first and keeps the update Hermitian; the
          // symmetric forms use the same alpha twice.
          const lc t2 = (herm ? std::conj(al) : al) * op(b, i, l) * second(op(a, j, l));
          t = t1 + t2;
          // The magnitude of t is added below for both forms, so it is taken off here and the
          // total comes to |t1| + |t2|. With t1 = 3 and t2 = -2, t is 1: 5 - 1 = 4 is added here
          // and 1 below, giving 5. Cancellation between the two then does not shrink the bound.
          size += std::abs(t1) + std::abs(t2) - std::abs(t);
        }
        sum += t;
        size += std::abs(t);
      }
      // Alpha is already in each term, unlike in gemm, so neither the sum nor the size is scaled
      // again.
      lc want = sum;
      if (be != lc(0)) {
        const lc before = entry(at(old, row, i, j, w), w);
        want += be * before;
        size += std::abs(be * before);
      }
      lc got = entry(at(cm, row, i, j, w), w);
      // The test is on herm and not on w: the diagonal of a complex symmetric update is truly
      // complex, and its imaginary part has to be checked.
      if (i == j && herm) got = got.real(), want = want.real();
      if (!(std::abs(got - want) <= 8 * (k + 2) * eps * size + 1e-300)) {
        c.fail("C(" + std::to_string(i) + "," + std::to_string(j) + ") is off the update");
        return;
      }
    }
}

}  // namespace

// The one way to the functions above, which have internal linkage. Each row pairs a label with the
// function that draws among the routines it names, so a variant added to a switch should be added
// to its label as well.
std::vector<Row> blas_rows() {
  return {
      {"cblas_dasum/dnrm2/idamax/idamin, dzasum/dznrm2/izamax/izamin", reductions},
      {"cblas_dcopy/zcopy/dswap/zswap", copy_swap},
      {"cblas_daxpy/zaxpy/dscal/zscal", axpy_scal},
      {"cblas_ddot/zdotu_sub/zdotc_sub", dots},
      {"cblas_drot/drotm, zdrot", rotations},
      {"cblas_drotg/drotmg, zrotg_", rotation_setup},
      {"cblas_dgemv/zgemv", gemv},
      {"cblas_dger/zgeru/zgerc", ger},
      {"cblas_dsymv/zhemv", symv},
      {"cblas_dsyr/zher/dsyr2/zher2", syr},
      {"cblas_dtrmv/ztrmv/dtrsv/ztrsv", trmv},
      {"cblas_dgemm/zgemm", gemm},
      {"cblas_dgemm/zgemm", gemm},
      {"cblas_dtrsm/ztrsm/dtrmm/ztrmm", trsm},
      {"cblas_dsymm/zsymm/zhemm", symm},
      {"cblas_dsyrk/zsyrk/zherk/dsyr2k/zsyr2k/zher2k", syrk},
  };
}

}  // namespace qel::test::sweep
