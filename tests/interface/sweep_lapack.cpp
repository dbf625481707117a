// The LAPACK and service rows of the sweep: one row to a routine and its complex twin, the twin
// drawn as data. Positions are those of the Fortran-style argument lists.
#include <cmath>
#include <complex>
#include <vector>

#include "qel/lapack.h"
#include "qel/service.h"
#include "sweep_support.h"

namespace qel::test::sweep {
namespace {

using lc = std::complex<long double>;
// The spacing of doubles just above 1, 2^-52, about 2.2e-16. The residual checks below are
// multiples of it, so 30 * n * eps for n = 100 comes to about 6.7e-13.
constexpr double eps = 0x1p-52;
constexpr int unset = 123456;  // an info that no routine gives

// An entry takes w adjacent doubles, so the stride is counted in entries and scaled by w last:
// with ld = 5 and w = 2, entry (1, 2) starts at double (2 * 5 + 1) * 2 = 22. The cast widens j
// before the product, which keeps the offset out of int arithmetic. ld must be the stride of the
// storage, which is why callers pass the larger of lda and n instead of a bad lda as drawn.
double* at(double* p, int ld, int w, int i, int j) { return p + (static_cast<std::size_t>(j) * ld + i) * w; }
/// Entry (i, j) of a real (w = 1) or complex (w = 2) column-major matrix, as a long double complex.
lc value_at(const double* p, int ld, int w, int i, int j) {
  // The second double is read for complex data alone; in a real matrix it belongs to the next
  // entry, or lies past the end for the last one.
  const double* e = p + (static_cast<std::size_t>(j) * ld + i) * w;
  return lc(e[0], w == 2 ? e[1] : 0.0);
}

/// Adds 2n to the diagonal: a Hermitian-dominant matrix is positive definite, a triangular one
/// well conditioned.
void dominant(double* p, int n, int ld, int w) {
  // The shift is 2n + 1 and goes to the real part, leaving an imaginary part as it was. For n = 4
  // it is 9, so with entries of modulus at most 1 a diagonal entry keeps at least 8 against 3 from
  // the rest of its row. An n of zero or less changes nothing.
  for (int i = 0; i < n; ++i) at(p, ld, w, i, i)[0] += 2.0 * n + 1.0;
}
/// Zeroes the entries below subdiagonal `band` (0: upper triangular, 1: Hessenberg).
void zero_below(double* p, int n, int ld, int w, int band) {
  // In column j the first row cleared is j + band + 1. With n = 4 and band = 1, column 0 loses
  // rows 2 and 3 and keeps its subdiagonal entry; with band = 0 row 1 goes too. Both halves of a
  // complex entry are cleared.
  for (int j = 0; j < n; ++j)
    for (int i = j + band + 1; i < n; ++i)
      for (int k = 0; k < w; ++k) at(p, ld, w, i, j)[k] = 0.0;
}
/// Makes the upper triangular a quasi-triangular real Schur form: standard 2 x 2 blocks (equal
/// diagonal, off-diagonal entries of opposite signs) at some rows. Returns the blocks' first rows.
std::vector<int> schur_blocks(Case& c, double* a, int n, int ld) {
  // The matrix must already be upper triangular: rows not picked keep whatever their subdiagonal
  // holds, so callers run zero_below first. The returned rows are 0-based, and callers use them to
  // fit the second matrix of a pencil to the blocks.
  std::vector<int> starts;
  for (int i = 0; i + 1 < n; ++i)
    if (c.chance(0.3)) {
      *at(a, ld, 1, i + 1, i + 1) = *at(a, ld, 1, i, i);
      // A block [d, up; low, d] with up * low < 0 has the eigenvalues d +- i sqrt(-up * low). For
      // d = 3, up = 0.5 and low = -0.5 they are 3 +- 0.5i.
      double& up = *at(a, ld, 1, i, i + 1);
      // With a zero here the product of the off-diagonal entries would be zero and the block would
      // have a double real eigenvalue instead of a complex pair. The entry below gets a magnitude
      // of at least 0.25, so it cannot vanish either.
      if (up == 0.0) up = 0.5;
      *at(a, ld, 1, i + 1, i) = -std::copysign(0.25 + std::fabs(c.uniform()), up);
      starts.push_back(i);
      // Steps over the block's second row, so that two blocks cannot share a row. After a block at
      // row 2 the next candidate is row 4; a block at row 3 would put two nonzero subdiagonal
      // entries side by side.
      ++i;
    }
  return starts;
}
// Leading dimension of a matrix that the job options may leave out. LAPACK still checks such an
// argument and wants at least 1, so 1 takes the place of n as the lower limit when the matrix is
// not used.
int opt_ld(Case& c, int position, const char* name, bool used, int n) {
  return c.ld(position, name, used ? n : 1);
}
// Compares an option without regard to case, as LAPACK does. The letter must be given in upper
// case: 'U' - 'A' + 'a' is 'u', while a lower-case letter would be shifted to some other
// character.
bool is(char option, char letter) { return option == letter || option == letter - 'A' + 'a'; }
/// True when the rows x cols entries of the matrix at p (not its padding) are finite.
bool finite(const double* p, int rows, int cols, int ld, int w) {
  // Walks rows * w doubles of a column, so the real and imaginary parts are both tested, and then
  // jumps a full leading dimension. An empty matrix counts as finite.
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < rows * w; ++i)
      if (!std::isfinite(p[static_cast<std::size_t>(j) * ld * w + i])) return false;
  return true;
}

/// The normwise backward error of the solution X of A*X = B: ||B - A*X|| / (||A|| ||X|| n eps),
/// infinity norms, from copies of A and B taken before the call.
double backward_error(const std::vector<double>& a, int lda, const std::vector<double>& b, int ldb,
                      const double* x, int n, int nrhs, int w) {
  // X must be finite, which callers test first: std::max keeps its first argument when the second
  // is NaN, so a NaN would not show up in these maxima. The sums run in long double so that, where
  // that type is wider than double, their own rounding stays below the error being measured.
  long double anorm = 0, xnorm = 0, rnorm = 0;
  // The infinity norm of A is the largest row sum of moduli: for the rows (1, -2) and (3, 4) the
  // sums are 3 and 7, and anorm is 7.
  for (int i = 0; i < n; ++i) {
    long double row = 0;
    for (int j = 0; j < n; ++j)
      row += std::abs(lc(a[(j * lda + i) * w], w == 2 ? a[(j * lda + i) * w + 1] : 0.0));
    anorm = std::max(anorm, row);
  }
  for (int r = 0; r < nrhs; ++r)
    for (int i = 0; i < n; ++i) {
      // Starts from the entry of B and subtracts row i of A times column r of X, leaving one entry
      // of B - A*X. B and X share ldb, since the solvers return X in the storage of B.
      lc sum(b[(r * ldb + i) * w], w == 2 ? b[(r * ldb + i) * w + 1] : 0.0);
      for (int j = 0; j < n; ++j) {
        const lc aij(a[(j * lda + i) * w], w == 2 ? a[(j * lda + i) * w + 1] : 0.0);
        const double* xj = x + (static_cast<std::size_t>(r) * ldb + j) * w;
        sum -= aij * lc(xj[0], w == 2 ? xj[1] : 0.0);
      }
      // rnorm and xnorm are the largest moduli over the right-hand sides together, in other words
      // the largest infinity norm of a column, not a row sum across columns.
      rnorm = std::max(rnorm, std::abs(sum));
      const double* xi = x + (static_cast<std::size_t>(r) * ldb + i) * w;
      xnorm = std::max(xnorm, std::abs(lc(xi[0], w == 2 ? xi[1] : 0.0)));
    }
  // An exact solution, or an empty system, is answered here. Without this exit n = 0 or a zero X
  // would lead to 0 / 0 and a NaN, which the callers' negated comparison treats as a failure.
  if (rnorm == 0) return 0.0;
  return static_cast<double>(rnorm / (anorm * xnorm * n * eps));
}

// The length is in doubles, not entries, so callers multiply by w. The rows take these copies
// before the call because the routines overwrite their arguments.
std::vector<double> copy_of(const double* p, std::size_t words) { return {p, p + words}; }

/// The full Hermitian (or symmetric) matrix that the `upper` or lower triangle of a stands for;
/// the imaginary parts of the diagonal, which the routines do not read, become zero.
std::vector<double> hermitian(std::vector<double> a, int n, int lda, int w, bool upper) {
  // Works on its own by-value copy and hands that back. Entries are read from the stored triangle
  // and written to the opposite one, so the order of the loops does not matter.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      double* dst = &a[(static_cast<std::size_t>(j) * lda + i) * w];
      if (i == j && w == 2) dst[1] = 0.0;
      // Skips the stored triangle with its diagonal; the diagonal has had its imaginary part
      // cleared just above, so that line must come first.
      if (upper ? i <= j : i >= j) continue;
      // Entry (i, j) is the conjugate of entry (j, i). With the upper triangle stored, (2, 0) is
      // filled from (0, 2); for real data this is a plain mirror image.
      const double* src = &a[(static_cast<std::size_t>(i) * lda + j) * w];
      dst[0] = src[0];
      if (w == 2) dst[1] = -src[1];
    }
  return a;
}

// ---- Linear systems ---------------------------------------------------------------------------

void gesv(Case& c) {
  // The complex twin is drawn as data, and w carries the choice on: a complex entry is two
  // adjacent doubles, so the same storage helpers and the same checks serve both routines.
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zgesv" : "dgesv");
  // The number given with an argument is its place in the routine's list. Here a, ipiv and b take
  // places 3, 5 and 6, which is why the leading dimensions are 4 and 7.
  int n = c.dim(1, "n"), nrhs = c.dim(2, "nrhs", 17);
  int lda = c.ld(4, "lda", n);
  double* a = c.matrix("a", n, n, lda, w, false);
  int* ipiv = c.int_array("ipiv", n, false);
  int ldb = c.ld(7, "ldb", n);
  double* b = c.matrix("b", n, nrhs, ldb, w, false);
  // Taken before the call, which replaces a by its factors and b by the solution. The clamps
  // matter when a bad dimension was drawn: a negative n converted to size_t would ask for an
  // enormous copy.
  const std::vector<double> a0 = copy_of(a, std::max(n, 0) * static_cast<std::size_t>(std::max(lda, 1)) * w);
  const std::vector<double> b0 =
      copy_of(b, std::max(nrhs, 0) * static_cast<std::size_t>(std::max(ldb, 1)) * w);
  int info = unset;
  c.call([&] {
    z ? zgesv(&n, &nrhs, a, &lda, ipiv, b, &ldb, &info) : dgesv(&n, &nrhs, a, &lda, ipiv, b, &ldb, &info);
  });
  // A positive info means an exactly zero pivot, and then no solution has been computed. With a
  // bad argument the outputs have not been written either, so the checks below would read
  // meaningless data.
  if (!c.info(info, 0, n) || info != 0 || c.bad_position() != 0) return;
  // Pivots are 1-based, and partial pivoting looks at the diagonal and below it. Step i may
  // therefore name rows i + 1 to n: for n = 3 the second pivot is 2 or 3.
  for (int i = 0; i < n; ++i)
    if (ipiv[i] < i + 1 || ipiv[i] > n) c.fail("ipiv out of range");
  // The size limit bounds the cost of the long double products. A solution that overflowed is left
  // out, as a residual means nothing for it.
  if (c.plain() && n <= 129 && finite(b, n, nrhs, ldb, w)) {
    const double r = backward_error(a0, lda, b0, ldb, b, n, nrhs, w);
    // Written as a negated comparison so that a NaN counts as a failure too. A value of 30 stands
    // for an error of 30 * n * eps relative to the norms of A and X.
    if (!(r < 30.0)) c.fail("backward error " + std::to_string(r));
  }
}

void getrf(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zgetrf" : "dgetrf");
  int m = c.dim(1, "m"), n = c.dim(2, "n");
  int lda = c.ld(4, "lda", m);
  double* a = c.matrix("a", m, n, lda, w, false);
  int* ipiv = c.int_array("ipiv", std::min(m, n), false);
  // The stride of the storage, which is wider than lda when a bad lda was drawn. The copy and the
  // check below both index with it.
  const int lds = std::max({lda, m, 1});
  std::vector<double> pa = copy_of(a, static_cast<std::size_t>(std::max(n, 0)) * lds * w);
  int info = unset;
  c.call([&] { z ? zgetrf(&m, &n, a, &lda, ipiv, &info) : dgetrf(&m, &n, a, &lda, ipiv, &info); });
  // Unlike gesv, this row goes on after a positive info: an exactly zero pivot still leaves a
  // complete factorization, and its product can be compared with P*A.
  if (!c.info(info, 0, std::min(m, n)) || c.bad_position() != 0) return;
  const int mn = std::min(m, n);
  // The upper limit is m, since rows are exchanged. The test has to end the row on a failure
  // because the swaps below use ipiv as an index.
  for (int i = 0; i < mn; ++i)
    if (ipiv[i] < i + 1 || ipiv[i] > m) {
      c.fail("ipiv out of range");
      return;
    }
  // P*A against L*U in long double, the rows of the copy swapped as ipiv says.
  if (!c.plain() || static_cast<double>(m) * n * mn > 3e6) return;
  auto get = [&](const double* p, int i, int j) { return value_at(p, lds, w, i, j); };
  // The exchanges are a sequence, not a permutation list, and must be applied from the first to
  // the last. With ipiv = {3, 3, 3} rows 0 and 2 change places, then rows 1 and 2, and the last
  // step does nothing.
  for (int i = 0; i < mn; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < w; ++k)
        std::swap(pa[(static_cast<std::size_t>(j) * lds + i) * w + k],
                  pa[(static_cast<std::size_t>(j) * lds + ipiv[i] - 1) * w + k]);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      lc sum = 0;
      long double size = 0;
      // L ends at column i and U at row j, so the sum stops at the smaller of the two, and at mn -
      // 1 for the long side of a rectangular matrix. For i = 2 and j = 1 the terms are l = 0 and
      // 1.
      for (int l = 0; l <= std::min({i, j, mn - 1}); ++l) {
        // The unit diagonal of L is not stored; that place holds the diagonal of U, so the factor
        // 1 has to be supplied when l == i.
        const lc t = (l == i ? lc(1) : get(a, i, l)) * get(a, l, j);
        sum += t;
        size += std::abs(t);
      }
      // Entrywise test: the error is measured against the sum of |L||U| for this entry, so
      // cancellation in the sum does not make it too strict. The 1e-300 leaves room for underflow,
      // and the negation turns a NaN into a failure.
      if (!(std::abs(sum - get(pa.data(), i, j)) <= 8 * (mn + 2) * eps * size + 1e-300)) {
        c.fail("(L*U)(" + std::to_string(i) + "," + std::to_string(j) + ") is off P*A");
        return;
      }
    }
}

void getri(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zgetri" : "dgetri");
  int n = c.dim(1, "n");
  int lda = c.ld(3, "lda", n);
  double* a = c.matrix("a", n, n, lda, w, false);
  // The random matrix itself serves as the stored L and U, without a factorization first. In most
  // cases the diagonal of U is moved away from zero; the remaining draws keep it as it came. The
  // stride passed is that of the storage, not a bad lda.
  if (c.chance(0.8)) dominant(a, std::min(n, lda), std::max(lda, n), w);
  int* ipiv = c.int_array("ipiv", n, true);
  // The routine undoes these exchanges and uses them as indices, so they must be such as a
  // factorization could give: i + 1 up to n. With n = 4 and i = 2 the value is 3 or 4.
  for (int i = 0; i < n; ++i) ipiv[i] = i + 1 + c.below(n - i);
  int info = unset;
  // The callback asks for the best size with lwork = -1 and reads it from the first entry of work.
  // That entry is complex for the twin, hence two doubles in q, and a separate inf keeps the query
  // from touching the info that the row checks.
  int lwork = c.lwork(6, "lwork", std::max(1, n), [&] {
    double q[2] = {0, 0};
    int query = -1, inf = 0;
    z ? zgetri(&n, a, &lda, ipiv, q, &query, &inf) : dgetri(&n, a, &lda, ipiv, q, &query, &inf);
    return q[0];
  });
  // Has to follow the draw of lwork, which sets its length; w turns that count of entries into
  // doubles.
  double* work = c.work("work", lwork, w);
  c.call([&] {
    z ? zgetri(&n, a, &lda, ipiv, work, &lwork, &info) : dgetri(&n, a, &lda, ipiv, work, &lwork, &info);
  });
  c.info(info, 0, n);
}

void trtri(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "ztrtri" : "dtrtri");
  const char uplo = c.opt(1, "uplo", "UL"), diag = c.opt(2, "diag", "NU");
  int n = c.dim(3, "n");
  int lda = c.ld(5, "lda", n);
  double* a = c.matrix("a", n, n, lda, w, false);
  if (c.chance(0.7)) dominant(a, std::min(n, lda), std::max(lda, n), w);
  // Which triangle is the stored one is known only for a valid uplo, and lda is the true stride of
  // the storage only when it reaches n. For other draws the step is left out and the call has a
  // bad argument to report.
  if (n > 0 && lda >= n && (is(uplo, 'U') || is(uplo, 'L')))
    c.keep_out_of_triangle(a, n, lda, w, is(uplo, 'U'));
  int info = unset;
  c.call([&] { z ? ztrtri(&uplo, &diag, &n, a, &lda, &info) : dtrtri(&uplo, &diag, &n, a, &lda, &info); });
  // A positive info up to n names a zero on the diagonal, where the triangular matrix has no
  // inverse.
  c.info(info, 0, n);
}

void gbsv(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zgbsv" : "dgbsv");
  int n = c.dim(1, "n"), kl = c.dim(2, "kl", 66), ku = c.dim(3, "ku", 129), nrhs = c.dim(4, "nrhs", 8);
  // A band takes kl + ku + 1 rows; row exchanges can push kl more diagonals into U, and those need
  // storage as well. For kl = 2 and ku = 1 the minimum is 6. The clamps keep a negative width from
  // shrinking the storage.
  int ldab = c.ld(6, "ldab", 2 * std::max(kl, 0) + std::max(ku, 0) + 1);
  double* ab = c.matrix("ab", 2 * std::max(kl, 0) + std::max(ku, 0) + 1, n, ldab, w, false);
  int* ipiv = c.int_array("ipiv", n, false);
  int ldb = c.ld(9, "ldb", n);
  double* b = c.matrix("b", n, nrhs, ldb, w, false);
  // The dense matrix of the band (rows kl+1.. of ab; the first kl are workspace) and the
  // right-hand sides, for the residual.
  const int nn = std::max(n, 0), lda0 = std::max(nn, 1);
  // The strides of the storage, for use after a leading dimension was drawn too small.
  const int ldab_s = std::max({ldab, 2 * std::max(kl, 0) + std::max(ku, 0) + 1, 1}),
            ldb_s = std::max({ldb, nn, 1});
  std::vector<double> a0(static_cast<std::size_t>(lda0) * nn * w, 0.0);
  // Entry (i, j) of the matrix sits in row kl + ku + i - j of column j of ab. With kl = 2 and ku =
  // 1 the diagonal is in row 3 and entry (3, 2) in row 4, counted from 0. Bad arguments skip the
  // loop, since a negative width would make these indices wrong.
  for (int j = 0; j < nn && c.bad_position() == 0; ++j)
    for (int i = std::max(0, j - ku); i <= std::min(nn - 1, j + kl); ++i)
      for (int k = 0; k < w; ++k)
        a0[(static_cast<std::size_t>(j) * lda0 + i) * w + k] =
            ab[(static_cast<std::size_t>(j) * ldab_s + kl + ku + i - j) * w + k];
  const std::vector<double> b0 = copy_of(b, static_cast<std::size_t>(std::max(nrhs, 0)) * ldb_s * w);
  int info = unset;
  c.call([&] {
    z ? zgbsv(&n, &kl, &ku, &nrhs, ab, &ldab, ipiv, b, &ldb, &info)
      : dgbsv(&n, &kl, &ku, &nrhs, ab, &ldab, ipiv, b, &ldb, &info);
  });
  if (!c.info(info, 0, n) || info != 0 || c.bad_position() != 0 || !c.plain() || n > 129) return;
  if (finite(b, n, nrhs, ldb_s, w)) {
    // The matrix here is the dense copy with stride lda0, whereas ab has been overwritten by its
    // factors. The two right-hand side arguments use the stride of the storage.
    const double r = backward_error(a0, lda0, b0, ldb_s, b, n, nrhs, w);
    if (!(r < 30.0)) c.fail("backward error " + std::to_string(r));
  }
}

void gttrf(Case& c) {
  int n = c.dim(1, "n");
  // The off-diagonals are one and two entries shorter than d, so the counts go negative for small
  // orders: n = 0 asks for -1 and -2 entries.
  double* dl = c.array("dl", n - 1, 1, false, Data::any);
  double* d = c.array("d", n, 1, false, Data::any);
  double* du = c.array("du", n - 1, 1, false, Data::any);
  // A pure output: the second superdiagonal of U, which arises when two neighbouring rows are
  // exchanged.
  double* du2 = c.array("du2", n - 2, 1, false);
  int* ipiv = c.int_array("ipiv", n, false);
  int info = unset;
  c.call([&] { dgttrf(&n, dl, d, du, du2, ipiv, &info); });
  c.info(info, 0, n);
}

void gttrs(Case& c) {
  const char trans = c.opt(1, "trans", "NTC");
  int n = c.dim(2, "n"), nrhs = c.dim(3, "nrhs", 65);
  const double* dl = c.array("dl", n - 1, 1, true);
  double* d = c.array("d", n, 1, true);
  // Moves each diagonal entry of U away from zero without changing its sign, so -0.3 becomes -2.3.
  // The solver divides by these entries and has no info value for a singular U.
  for (int i = 0; i < n; ++i) d[i] += std::copysign(2.0, d[i]);
  const double* du = c.array("du", n - 1, 1, true);
  const double* du2 = c.array("du2", n - 2, 1, true);
  int* ipiv = c.int_array("ipiv", n, true);
  // A tridiagonal factorization exchanges a row with the next one at most, so valid pivots are i +
  // 1 and i + 2. The last row has no successor and keeps its own number: for n = 4 the second
  // pivot is 2 or 3 and the last is 4.
  for (int i = 0; i < n; ++i) ipiv[i] = i + 1 + (i + 1 < n && c.chance(0.3) ? 1 : 0);
  int ldb = c.ld(10, "ldb", n);
  double* b = c.matrix("b", n, nrhs, ldb, 1, false);
  int info = unset;
  c.call([&] { dgttrs(&trans, &n, &nrhs, dl, d, du, du2, ipiv, b, &ldb, &info); });
  c.info(info, 0, 0);
}

void potrf(Case& c) {
  // Values 0 to 2 are the real routines and 3 to 5 their twins in the same order, so which % 3
  // gives the task: factor, solve or invert.
  const int which = c.below(6), w = which < 3 ? 1 : 2;
  static constexpr const char* names[] = {"dpotrf", "dposv", "dpotri", "zpotrf", "zposv", "zpotri"};
  c.log("fn", names[which]);
  const bool solve = which % 3 == 1;
  const char uplo = c.opt(1, "uplo", "UL");
  int n = c.dim(2, "n");
  int nrhs = solve ? c.dim(3, "nrhs", 17) : 0;
  // The solver has nrhs in front of a, which moves lda from place 4 to place 5.
  int lda = c.ld(solve ? 5 : 4, "lda", n);
  double* a = c.matrix("a", n, n, lda, w, false);
  // The shift makes most draws positive definite; the others go in as they came and may end in a
  // positive info. For the two inversion routines the matrix stands for a Cholesky factor, and the
  // shift keeps its diagonal from zero.
  if (c.chance(0.85)) dominant(a, std::min(n, lda), std::max(lda, n), w);
  if (n > 0 && lda >= n && (is(uplo, 'U') || is(uplo, 'L')))
    c.keep_out_of_triangle(a, n, lda, w, is(uplo, 'U'));
  int ldb = solve ? c.ld(7, "ldb", n) : 1;
  // Without a right-hand side b has no rows and no columns, and ldb stays 1; the routines that do
  // not solve are not given it.
  double* b = c.matrix("b", solve ? n : 0, nrhs, ldb, w, false);
  // Copied after the diagonal and the triangle have been prepared, so that a0 holds exactly what
  // the routine reads.
  const std::vector<double> a0 = copy_of(a, std::max(n, 0) * static_cast<std::size_t>(std::max(lda, 1)) * w);
  const std::vector<double> b0 =
      copy_of(b, std::max(nrhs, 0) * static_cast<std::size_t>(std::max(ldb, 1)) * w);
  int info = unset;
  c.call([&] {
    switch (which) {
      case 0:
        dpotrf(&uplo, &n, a, &lda, &info);
        break;
      case 1:
        dposv(&uplo, &n, &nrhs, a, &lda, b, &ldb, &info);
        break;
      case 2:
        dpotri(&uplo, &n, a, &lda, &info);
        break;
      case 3:
        zpotrf(&uplo, &n, a, &lda, &info);
        break;
      case 4:
        zposv(&uplo, &n, &nrhs, a, &lda, b, &ldb, &info);
        break;
      default:
        zpotri(&uplo, &n, a, &lda, &info);
        break;
    }
  });
  // A positive info says that a leading minor is not positive definite, so there is no solution to
  // check. The factor and inverse routines are checked by info alone.
  if (!c.info(info, 0, n) || info != 0 || !solve || c.bad_position() != 0 || !c.plain() || n > 129) return;
  // The solver reads one triangle, so the residual needs the full matrix that this triangle stands
  // for, not the contents of the other half.
  const std::vector<double> full = hermitian(a0, n, lda, w, is(uplo, 'U'));
  if (finite(b, n, nrhs, ldb, w)) {
    const double r = backward_error(full, lda, b0, ldb, b, n, nrhs, w);
    if (!(r < 30.0)) c.fail("backward error " + std::to_string(r));
  }
}

/// Entry (i, i) of a packed triangle, 0-based.
std::size_t packed_diagonal(bool upper, int n, int i) {
  // Upper: column i follows 1 + 2 + ... + i entries and has its diagonal last, so n = 4, i = 2
  // gives 3 + 2 = 5. Lower: the columns before it have n, n - 1, ... entries and the diagonal
  // comes first, so the same case gives 4 + 3 = 7. Either product is even, so the division is
  // exact.
  return upper ? static_cast<std::size_t>(i) * (i + 1) / 2 + i
               : static_cast<std::size_t>(i) * (2 * n - i + 1) / 2;
}

void packed(Case& c) {
  const int which = c.below(10), w = which < 5 ? 1 : 2;
  static constexpr const char* names[] = {"dpptrf", "dpptrs", "dpptri", "dtptri", "dtptrs",
                                          "zpptrf", "zpptrs", "zpptri", "ztptri", "ztptrs"};
  c.log("fn", names[which]);
  // 0 factors, 1 solves from the factor, 2 inverts from the factor, 3 inverts a triangle and 4
  // solves with one. The positions and sizes below hang on this number, for the real routine and
  // its twin alike.
  const int kind = which % 5;
  const char uplo = c.opt(1, "uplo", "UL");
  const char trans = kind == 4 ? c.opt(2, "trans", "NTC") : 'N';
  const char diag = kind == 3 ? c.opt(2, "diag", "NU") : kind == 4 ? c.opt(3, "diag", "NU") : 'N';
  // The option letters that precede n differ: uplo alone, uplo and diag for kind 3, and uplo,
  // trans and diag for kind 4. That puts n in place 2, 3 or 4.
  int n = c.dim(kind == 3 ? 3 : kind == 4 ? 4 : 2, "n");
  int nrhs = kind == 1 ? c.dim(3, "nrhs", 17) : kind == 4 ? c.dim(5, "nrhs", 17) : 0;
  // A packed triangle of order n has n(n + 1)/2 entries, 10 for n = 4. There is no leading
  // dimension to check.
  const int count = std::max(n, 0) * (std::max(n, 0) + 1) / 2;
  // The flag is set for the two solvers, which read the triangle and leave it unchanged; the other
  // kinds overwrite it with their result.
  double* ap = c.array("ap", count, w, kind == 1 || kind == 4, Data::any);
  // A uplo that is not U takes the lower formula. For a bad letter that is harmless, as either
  // formula stays inside the count entries for i < n.
  if (c.chance(0.85))
    for (int i = 0; i < n; ++i) ap[packed_diagonal(is(uplo, 'U'), n, i) * w] += 2.0 * n + 1.0;
  int ldb = kind == 1 ? c.ld(6, "ldb", n) : kind == 4 ? c.ld(8, "ldb", n) : 1;
  double* b = c.matrix("b", kind == 1 || kind == 4 ? n : 0, nrhs, ldb, w, false);
  int info = unset;
  c.call([&] {
    switch (which) {
      case 0:
        dpptrf(&uplo, &n, ap, &info);
        break;
      case 1:
        dpptrs(&uplo, &n, &nrhs, ap, b, &ldb, &info);
        break;
      case 2:
        dpptri(&uplo, &n, ap, &info);
        break;
      case 3:
        dtptri(&uplo, &diag, &n, ap, &info);
        break;
      case 4:
        dtptrs(&uplo, &trans, &diag, &n, &nrhs, ap, b, &ldb, &info);
        break;
      case 5:
        zpptrf(&uplo, &n, ap, &info);
        break;
      case 6:
        zpptrs(&uplo, &n, &nrhs, ap, b, &ldb, &info);
        break;
      case 7:
        zpptri(&uplo, &n, ap, &info);
        break;
      case 8:
        ztptri(&uplo, &diag, &n, ap, &info);
        break;
      default:
        ztptrs(&uplo, &trans, &diag, &n, &nrhs, ap, b, &ldb, &info);
        break;
    }
  });
  // The solver from a Cholesky factor reports nothing but bad arguments. The triangular solver can
  // also name a zero on the diagonal, so its range reaches n like the others.
  c.info(info, 0, kind == 1 ? 0 : n);
}

// ---- Orthogonal factorizations -------------------------------------------------------------------

void gelqf(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zgelqf" : "dgelqf");
  int m = c.dim(1, "m"), n = c.dim(2, "n");
  int lda = c.ld(4, "lda", m);
  double* a = c.matrix("a", m, n, lda, w, false);
  double* tau = c.array("tau", std::min(m, n), w, false);
  // The LQ factorization applies its reflectors from the right and needs a work entry for each
  // row, so the minimum follows m, not n.
  int lwork = c.lwork(7, "lwork", std::max(1, m), [&] {
    double q[2] = {0, 0};
    int query = -1, inf = 0;
    z ? zgelqf(&m, &n, a, &lda, tau, q, &query, &inf) : dgelqf(&m, &n, a, &lda, tau, q, &query, &inf);
    return q[0];
  });
  double* work = c.work("work", lwork, w);
  int info = unset;
  c.call([&] {
    z ? zgelqf(&m, &n, a, &lda, tau, work, &lwork, &info) : dgelqf(&m, &n, a, &lda, tau, work, &lwork, &info);
  });
  c.info(info, 0, 0);
}

void geqp3(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zgeqp3" : "dgeqp3");
  int m = c.dim(1, "m"), n = c.dim(2, "n");
  int lda = c.ld(4, "lda", m);
  double* a = c.matrix("a", m, n, lda, w, false);
  int* jpvt = c.int_array("jpvt", n, false);
  // A nonzero entry asks for the column to be moved to the front before pivoting starts; a zero
  // leaves it free. The array is rewritten by the call, so these marks are gone afterwards.
  for (int j = 0; j < n; ++j) jpvt[j] = c.chance(0.2) ? 1 : 0;
  double* tau = c.array("tau", std::min(m, n), w, false);
  double* rwork = c.array("rwork", 2 * n, 1, false);
  // The minimum differs between the twins: for n = 10 the real routine needs 31 entries and the
  // complex one 11, because the latter keeps its column norms in rwork.
  int lwork = c.lwork(8, "lwork", z ? std::max(n, 0) + 1 : 3 * std::max(n, 0) + 1, [&] {
    double q[2] = {0, 0};
    int query = -1, inf = 0;
    z ? zgeqp3(&m, &n, a, &lda, jpvt, tau, q, &query, rwork, &inf)
      : dgeqp3(&m, &n, a, &lda, jpvt, tau, q, &query, &inf);
    return q[0];
  });
  double* work = c.work("work", lwork, w);
  int info = unset;
  c.call([&] {
    z ? zgeqp3(&m, &n, a, &lda, jpvt, tau, work, &lwork, rwork, &info)
      : dgeqp3(&m, &n, a, &lda, jpvt, tau, work, &lwork, &info);
  });
  // An empty factorization leaves jpvt as it came.
  if (!c.info(info, 0, 0) || c.bad_position() != 0 || c.query() || std::min(m, n) <= 0) return;
  // With n entries, each within 1 to n and none repeated, the list must be a permutation. For n =
  // 3, {2, 1, 2} fails at the third entry. The range is tested before the value serves as an
  // index.
  std::vector<bool> seen(static_cast<std::size_t>(std::max(n, 0)), false);
  for (int j = 0; j < n; ++j) {
    if (jpvt[j] < 1 || jpvt[j] > n || seen[jpvt[j] - 1]) {
      c.fail("jpvt is not a permutation");
      return;
    }
    seen[jpvt[j] - 1] = true;
  }
}

void orgqr(Case& c) {
  // Even values are real and odd ones complex; the upper two values are the LQ pair.
  const int which = c.below(4), w = which % 2 == 0 ? 1 : 2;
  static constexpr const char* names[] = {"dorgqr", "zungqr", "dorglq", "zunglq"};
  c.log("fn", names[which]);
  const bool lq = which >= 2;
  // QR: k <= n <= m; LQ: k <= m <= n.
  int big = c.size("big"), mid = std::min(big, c.size("mid")), k = std::min(mid, c.size("k"));
  // The sizes were drawn with k <= mid <= big, so handing big to the longer side meets both orders
  // of the conditions without further draws.
  int m = lq ? mid : big, n = lq ? big : mid;
  m = c.value(1, "m", m, -1);
  // The last argument is the bad value. For LQ n must be at least m, so m - 1 is wrong, or -1 when
  // m is 0. For QR n may not exceed m, so m + 1 is wrong, and so is a negative n.
  n = c.value(2, "n", n, lq ? (m > 0 ? m - 1 : -1) : (c.chance(0.5) ? -1 : m + 1));
  k = c.value(3, "k", k, c.chance(0.5) ? -1 : (lq ? m : n) + 1);
  int lda = c.ld(5, "lda", m);
  double* a = c.matrix("a", m, n, lda, w, false);
  // The reflector scalars are read and not written. They and the vectors in a are random data
  // here, not the result of a factorization, so the row tests no orthogonality.
  const double* tau = c.array("tau", std::max(k, 0), w, true);
  // The minimum is the number of vectors generated: the n columns for QR, the m rows for LQ.
  int lwork = c.lwork(8, "lwork", std::max(1, lq ? m : n), [&] {
    double q[2] = {0, 0};
    int query = -1, inf = 0;
    switch (which) {
      case 0:
        dorgqr(&m, &n, &k, a, &lda, tau, q, &query, &inf);
        break;
      case 1:
        zungqr(&m, &n, &k, a, &lda, tau, q, &query, &inf);
        break;
      case 2:
        dorglq(&m, &n, &k, a, &lda, tau, q, &query, &inf);
        break;
      default:
        zunglq(&m, &n, &k, a, &lda, tau, q, &query, &inf);
        break;
    }
    return q[0];
  });
  double* work = c.work("work", lwork, w);
  int info = unset;
  c.call([&] {
    switch (which) {
      case 0:
        dorgqr(&m, &n, &k, a, &lda, tau, work, &lwork, &info);
        break;
      case 1:
        zungqr(&m, &n, &k, a, &lda, tau, work, &lwork, &info);
        break;
      case 2:
        dorglq(&m, &n, &k, a, &lda, tau, work, &lwork, &info);
        break;
      default:
        zunglq(&m, &n, &k, a, &lda, tau, work, &lwork, &info);
        break;
    }
  });
  c.info(info, 0, 0);
}

// ---- Singular values ---------------------------------------------------------------------------

void gesdd(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zgesdd" : "dgesdd");
  const char jobz = c.opt(1, "jobz", "ASON");
  int m = c.dim(2, "m", 129), n = c.dim(3, "n", 129);
  const int mn = std::max(std::min(m, n), 0);
  int lda = c.ld(5, "lda", m);
  double* a = c.matrix("a", m, n, lda, w, false);
  double* s = c.array("s", mn, 1, false);
  const bool all = is(jobz, 'A'), some = is(jobz, 'S'), over = is(jobz, 'O');
  // Job O writes one set of vectors over a and returns the other in its own array: u when m < n,
  // vt otherwise. For m = 5 and n = 3 u is not used and vt is 3 x 3; for m = 3 and n = 5 it is the
  // other way round.
  const bool want_u = all || some || (over && m < n), want_vt = all || some || (over && m >= n);
  // For m = 5 and n = 3, job A gives 5 columns, job S gives 3, and jobs O and N none.
  const int ucols = all ? m : some ? mn : (over && m < n) ? m : 0;
  int ldu = c.ld(8, "ldu", want_u ? m : 1);
  double* u = c.matrix("u", want_u ? m : 0, ucols, ldu, w, false);
  const int vtrows = all ? n : some ? mn : (over && m >= n) ? n : 0;
  int ldvt = c.ld(10, "ldvt", want_vt ? vtrows : 1);
  double* vt = c.matrix("vt", vtrows, want_vt ? n : 0, ldvt, w, false);
  // Belongs to the complex routine. Without vectors 5 * mn reals are enough; with them the real
  // singular vectors of the bidiagonal matrix need a quadratic amount.
  double* rwork = c.array("rwork", z ? (is(jobz, 'N') ? 5 * mn : 5 * mn * mn + 5 * mn) : 0, 1, false);
  int* iwork = c.int_work("iwork", 8 * mn);
  // Place 4 is the matrix a itself, not one of the sizes or options drawn above.
  c.allow_report({4});
  // One lambda serves the size query and the call proper, so both pass the same arguments and
  // differ in work, lwork and info.
  auto run = [&](double* work, const int* lwork, int* info) {
    z ? zgesdd(&jobz, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, work, lwork, rwork, iwork, info)
      : dgesdd(&jobz, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, work, lwork, iwork, info);
  };
  int lwork = c.lwork(
      12, "lwork", 1,
      [&] {
        double q[2] = {0, 0};
        int query = -1, inf = 0;
        run(q, &query, &inf);
        return q[0];
      },
      false);
  double* work = c.work("work", lwork, w);
  const int lds = std::max({lda, m, 1});
  // Taken after the size query and just before the call, which destroys a whatever the job.
  const std::vector<double> a0 = copy_of(a, static_cast<std::size_t>(std::max(n, 0)) * lds * w);
  int info = unset;
  c.call([&] { run(work, &lwork, &info); });
  if (!c.info(info, 0, std::max(mn, 1)) || info != 0 || c.bad_position() != 0 || c.query()) return;
  // The values must descend and stay at or above zero. The comparison is negated so that a NaN
  // fails it.
  for (int i = 0; i + 1 < mn; ++i)
    if (!(s[i] >= s[i + 1] && s[i + 1] >= 0) && c.plain()) {
      c.fail("singular values not decreasing");
      return;
    }
  // ||A - U S V**H|| / (max(m, n) eps ||A||) and ||I - U**H U||, ||I - V**H V|| over the first
  // min(m, n) vectors, in long double, where both factors come back in u and vt.
  if (!c.plain() || !(all || some) || static_cast<double>(m) * n * mn > 3e6) return;
  const int ldu_s = std::max({ldu, m, 1}), ldvt_s = std::max({ldvt, vtrows, 1});
  // anorm is the largest modulus of an entry, not an operator norm; the bound further down makes
  // up for that with a factor.
  long double anorm = 0, res = 0, orth = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) anorm = std::max(anorm, std::abs(value_at(a0.data(), lds, w, i, j)));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      // One entry of A - U S V**H. vt already holds the conjugate transpose of V, so row l is used
      // as it stands.
      lc sum = value_at(a0.data(), lds, w, i, j);
      for (int l = 0; l < mn; ++l)
        sum -= value_at(u, ldu_s, w, i, l) * static_cast<long double>(s[l]) * value_at(vt, ldvt_s, w, l, j);
      res = std::max(res, std::abs(sum));
    }
  for (int q = 0; q < mn; ++q)
    for (int p = 0; p < mn; ++p) {
      // Starting at -1 on the diagonal leaves the deviation from the identity in the sums. uu
      // compares columns p and q of u, vv rows p and q of vt, and the larger deviation counts.
      lc uu = p == q ? -1 : 0, vv = p == q ? -1 : 0;
      for (int i = 0; i < m; ++i) uu += std::conj(value_at(u, ldu_s, w, i, p)) * value_at(u, ldu_s, w, i, q);
      for (int j = 0; j < n; ++j)
        vv += value_at(vt, ldvt_s, w, p, j) * std::conj(value_at(vt, ldvt_s, w, q, j));
      orth = std::max({orth, std::abs(uu), std::abs(vv)});
    }
  const int big = std::max(m, n);
  // big times the largest entry is an upper bound for the 2-norm of A, which makes the bound fair
  // for rectangular matrices. The floor of 1e-300 keeps it above zero for a zero matrix.
  if (!(res <= 30 * big * eps * std::max(anorm * big, 1e-300L))) c.fail("||A - U S V**H|| too large");
  if (!(orth <= 30 * big * eps)) c.fail("U or V not orthonormal");
}

void gelsd(Case& c) {
  int m = c.dim(1, "m", 129), n = c.dim(2, "n", 129), nrhs = c.dim(3, "nrhs", 8);
  const int mn = std::max(std::min(m, n), 0);
  int lda = c.ld(5, "lda", m);
  double* a = c.matrix("a", m, n, lda, 1, false);
  // b comes in with m rows of right-hand sides and goes out with n rows of solutions, so it has to
  // hold the longer of the two: m = 3 and n = 5 need ldb >= 5.
  int ldb = c.ld(7, "ldb", std::max(m, n));
  double* b = c.matrix("b", std::max({m, n, 0}), nrhs, ldb, 1, false);
  double* s = c.array("s", mn, 1, false);
  double* rcond = c.array("rcond", 1, 1, true);
  // Threshold for the rank, relative to the largest singular value. The choices cover a negative
  // value, which stands for machine precision, zero, two thresholds between 0 and 1, and one above
  // 1.
  rcond[0] = c.one_of({-1.0, 0.0, 1e-10, 0.5, 2.0});
  int* rank = c.int_output("rank", 1);
  c.allow_report({4});
  // The size of iwork comes from a query.
  int iw = 1;
  // With a bad argument the query would return without setting iq, so iw stays 1. The capture
  // around the query keeps its output out of the test's own.
  if (c.bad_position() == 0) {
    double q = 0;
    int query = -1, inf = 0, iq = 0;
    testing::internal::CaptureStdout();
    dgelsd(&m, &n, &nrhs, a, &lda, b, &ldb, s, rcond, rank, &q, &query, &iq, &inf);
    testing::internal::GetCapturedStdout();
    iw = std::max(iq, 1);
  }
  int lwork = c.lwork(
      12, "lwork", 1,
      [&] {
        double q = 0;
        int query = -1, inf = 0, iq = 0;
        dgelsd(&m, &n, &nrhs, a, &lda, b, &ldb, s, rcond, rank, &q, &query, &iq, &inf);
        return q;
      },
      false);
  double* work = c.work("work", lwork, 1);
  // When the call is itself a size query it writes a single answer to iwork, so one element is
  // enough.
  int* iwork = c.int_work("iwork", c.query() ? 1 : iw);
  int info = unset;
  c.call([&] { dgelsd(&m, &n, &nrhs, a, &lda, b, &ldb, s, rcond, rank, work, &lwork, iwork, &info); });
  if (!c.info(info, 0, std::max(mn, 1)) || info != 0 || c.bad_position() != 0 || c.query()) return;
  // The rank counts singular values above the threshold, so it lies between 0 and the smaller
  // dimension.
  if (*rank < 0 || *rank > mn) c.fail("rank out of range");
}

// ---- Symmetric eigenproblems -------------------------------------------------------------------

void syevd(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zheevd" : "dsyevd");
  const char jobz = c.opt(1, "jobz", "NV"), uplo = c.opt(2, "uplo", "UL");
  int n = c.dim(3, "n");
  int lda = c.ld(5, "lda", n);
  double* a = c.matrix("a", n, n, lda, w, false);
  double* wv = c.array("w", n, 1, false);
  const bool v = is(jobz, 'V');
  const int nn = std::max(n, 0);
  // The documented minima of work, rwork and iwork.
  int lw = nn <= 1 ? 1 : z ? (v ? 2 * nn + nn * nn : nn + 1) : (v ? 1 + 6 * nn + 2 * nn * nn : 2 * nn + 1);
  // For n = 10 with vectors, lwork is 261 in the real routine and 120 in the complex one, lrwork
  // is 251 and liwork 53. Orders 0 and 1 need a single element of each.
  int lrw = nn <= 1 ? 1 : v ? 1 + 5 * nn + 2 * nn * nn : nn;
  int liw = nn <= 1 || !v ? 1 : 3 + 5 * nn;
  // The bad value is one below the minimum, the closest size the routine must refuse. The three
  // sizes are drawn one by one because this routine has several lengths that can be wrong.
  lw = c.value(8, "lwork", lw, lw - 1);
  if (z) lrw = c.value(10, "lrwork", lrw, lrw - 1);
  liw = c.value(z ? 12 : 10, "liwork", liw, liw - 1);
  const Work mode = c.work_mode();
  // Asks for the three sizes at once by passing -1 for each of them, and takes the answers as the
  // new lengths. The maximum with the present value keeps a length from dropping below the
  // minimum.
  if (mode == Work::optimal && c.bad_position() == 0) {
    double q[2] = {0, 0}, rq = 0;
    int iq = 0, m1 = -1, inf = 0;
    testing::internal::CaptureStdout();
    z ? zheevd(&jobz, &uplo, &n, a, &lda, wv, q, &m1, &rq, &m1, &iq, &m1, &inf)
      : dsyevd(&jobz, &uplo, &n, a, &lda, wv, q, &m1, &iq, &m1, &inf);
    testing::internal::GetCapturedStdout();
    if (q[0] < lw || (z && rq < lrw) || iq < liw) c.fail("a query answered less than the minimum");
    lw = std::max(lw, static_cast<int>(q[0]));
    lrw = std::max(lrw, static_cast<int>(rq));
    liw = std::max(liw, iq);
  }
  if (mode == Work::query && c.bad_position() == 0) {
    c.query_all();
    // A -1 in one of the lengths already makes the whole call a query, so a single one is picked,
    // and sometimes the three together. The third choice is lrwork, which the real routine does
    // not have.
    const int pick = c.below(z ? 3 : 2);
    (pick == 0 ? lw : pick == 1 ? liw : lrw) = -1;
    if (c.chance(0.3)) lw = lrw = liw = -1;
    c.log("query", std::to_string(lw) + "," + std::to_string(lrw) + "," + std::to_string(liw));
  }
  double* work = c.work("work", lw, w);
  double* rwork = c.work("rwork", z ? lrw : 0, 1);
  int* iwork = c.int_work("iwork", liw);
  // The matrix as the call should read it (a bad lda was widened for the storage).
  const int lds = std::max({lda, n, 1});
  // Built before the call, because a returns holding the eigenvectors or nothing of use.
  // Completing the triangle here gives the products below a full matrix to work with.
  const std::vector<double> a0 =
      hermitian(copy_of(a, nn * static_cast<std::size_t>(lds) * w), nn, lds, w, is(uplo, 'U'));
  int info = unset;
  c.call([&] {
    z ? zheevd(&jobz, &uplo, &n, a, &lda, wv, work, &lw, rwork, &lrw, iwork, &liw, &info)
      : dsyevd(&jobz, &uplo, &n, a, &lda, wv, work, &lw, iwork, &liw, &info);
  });
  if (!c.info(info, 0, std::max(n, 1)) || info != 0 || c.bad_position() != 0 || c.query() || !c.plain())
    return;
  // The eigenvalues come back in ascending order for either job, so this is tested before the exit
  // for calls without vectors.
  for (int i = 0; i + 1 < n; ++i)
    if (!(wv[i] <= wv[i + 1])) {
      c.fail("eigenvalues not ascending");
      return;
    }
  // The check takes n * n * n complex steps in long double, which is why it stops at a lower order
  // than the others.
  if (!v || n > 65) return;
  // ||A*V - V*diag(w)|| / (n eps ||A||) and ||I - V**H V|| / (n eps), in long double.
  const int ld = lds;
  long double anorm = 0, res = 0, orth = 0;
  auto entry = [&](const std::vector<double>& m, int i, int j) { return value_at(m.data(), ld, w, i, j); };
  // On return the eigenvectors lie in the columns of a itself, so the vectors are read from there
  // and the original matrix from a0.
  auto vec = [&](int i, int j) { return value_at(a, ld, w, i, j); };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) anorm = std::max(anorm, std::abs(entry(a0, i, j)));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      lc av = 0, vv = 0;
      for (int k = 0; k < n; ++k) {
        // av collects entry (i, j) of A*V and vv entry (i, j) of V**H V. They are then compared
        // with column j scaled by its eigenvalue and with the identity.
        av += entry(a0, i, k) * vec(k, j);
        vv += std::conj(vec(k, i)) * vec(k, j);
      }
      res = std::max(res, std::abs(av - vec(i, j) * static_cast<long double>(wv[j])));
      orth = std::max(orth, std::abs(vv - lc(i == j ? 1 : 0)));
    }
  // anorm is the largest entry, and n times that bounds the norm of A. The floor keeps a zero
  // matrix from giving a bound of zero.
  if (!(res <= 30 * n * eps * std::max(anorm * n, 1e-300L))) c.fail("||A V - V W|| too large");
  if (!(orth <= 30 * n * eps)) c.fail("V not orthonormal");
}

// ---- Non-symmetric eigenproblems -----------------------------------------------------------------

int select_left(const double* wr, const double* /*wi*/) { return *wr < 0.0 ? 1 : 0; }
// The sign of the product equals the sign of ar / b and needs no division, so b = 0 is no problem.
// The answers are 3 and 2 instead of 1 and 0: by the low bit, the reading the tgevc row also uses,
// 3 selects and 2 does not, whereas a test for nonzero would take both as yes.
int select_left3(const double* ar, const double* /*ai*/, const double* b) { return *ar * *b < 0.0 ? 3 : 2; }

void geev(Case& c) {
  const char jobvl = c.opt(1, "jobvl", "NV"), jobvr = c.opt(2, "jobvr", "NV");
  int n = c.dim(3, "n", 129);
  int lda = c.ld(5, "lda", n);
  double* a = c.matrix("a", n, n, lda, 1, false);
  double* wr = c.array("wr", n, 1, false);
  double* wi = c.array("wi", n, 1, false);
  const bool l = is(jobvl, 'V'), r = is(jobvr, 'V');
  int ldvl = opt_ld(c, 9, "ldvl", l, n);
  double* vl = c.matrix("vl", l ? n : 0, l ? n : 0, ldvl, 1, false);
  int ldvr = opt_ld(c, 11, "ldvr", r, n);
  double* vr = c.matrix("vr", r ? n : 0, r ? n : 0, ldvr, 1, false);
  const int nn = std::max(n, 0);
  // The minimum depends on the job: with n = 10 it is 40 once either set of vectors is wanted and
  // 30 for eigenvalues alone.
  int lwork = c.lwork(13, "lwork", std::max(1, (l || r) ? 4 * nn : 3 * nn), [&] {
    double q = 0;
    int query = -1, inf = 0;
    dgeev(&jobvl, &jobvr, &n, a, &lda, wr, wi, vl, &ldvl, vr, &ldvr, &q, &query, &inf);
    return q;
  });
  double* work = c.work("work", lwork, 1);
  const int lds = std::max({lda, n, 1});
  const std::vector<double> a0 = copy_of(a, static_cast<std::size_t>(nn) * lds);
  int info = unset;
  c.call([&] { dgeev(&jobvl, &jobvr, &n, a, &lda, wr, wi, vl, &ldvl, vr, &ldvr, work, &lwork, &info); });
  if (!c.info(info, 0, n) || info != 0 || c.bad_position() != 0 || c.query() || !c.plain()) return;
  // A*V - V*diag(w) for each right and left (A**T u = conj(w) u, as u**H A = w u**H) vector, in
  // long double: a complex pair j, j+1 is stored as the real part and the imaginary part.
  long double anorm = 0;
  for (int q = 0; q < n; ++q)
    for (int p = 0; p < n; ++p) anorm = std::max(anorm, std::fabs(static_cast<long double>(a0[q * lds + p])));
  auto check = [&](const double* v, int ldv, bool left) {
    const int ld = std::max({ldv, n, 1});
    for (int j = 0; j < n; ++j) {
      // A complex pair has its positive imaginary part first. With wi = {0, 2, -2}, j = 1 is the
      // first of a pair and j = 2 the second, and both read columns 1 and 2.
      const bool first = wi[j] > 0, second = j > 0 && wi[j] < 0;
      const int re = second ? j - 1 : j;
      // A left vector is tested through the transposed matrix, whose eigenvalue for it is the
      // conjugate.
      const lc lambda(wr[j], left ? -wi[j] : wi[j]);
      auto vec = [&](int i) {
        const double real_part = v[static_cast<std::size_t>(re) * ld + i];
        // The imaginary part is in the next column for a pair. For a real eigenvalue that column
        // belongs to another vector, or lies outside the matrix, so it is not read. The second
        // vector of a pair is the conjugate of the first.
        const double im = first || second ? v[static_cast<std::size_t>(re + 1) * ld + i] : 0.0;
        return second ? lc(real_part, -im) : lc(real_part, im);
      };
      long double res = 0, vnorm = 0;
      for (int i = 0; i < n; ++i) {
        lc sum = -lambda * vec(i);
        // The index order picks the matrix: a0[k * lds + i] is A(i, k), and a0[i * lds + k] is
        // A(k, i), the transpose needed for left vectors.
        for (int k = 0; k < n; ++k)
          sum += static_cast<long double>(left ? a0[i * lds + k] : a0[k * lds + i]) * vec(k);
        res = std::max(res, std::abs(sum));
        vnorm = std::max(vnorm, std::abs(vec(i)));
      }
      // The bound scales with the vector's own largest entry, so the check does not depend on how
      // the routine normalizes its vectors.
      if (!(res <= 30 * n * eps * std::max(anorm * n * vnorm, 1e-300L))) {
        c.fail(std::string(left ? "left" : "right") + " eigenvector " + std::to_string(j) + " is off");
        return;
      }
    }
  };
  if (n <= 129 && r) check(vr, ldvr, false);
  if (n <= 129 && l) check(vl, ldvl, true);
}

void gees(Case& c) {
  const char jobvs = c.opt(1, "jobvs", "NV"), sort = c.opt(2, "sort", "NS");
  int n = c.dim(4, "n", 129);
  int lda = c.ld(6, "lda", n);
  double* a = c.matrix("a", n, n, lda, 1, false);
  int* sdim = c.int_output("sdim", 1);
  double* wr = c.array("wr", n, 1, false);
  double* wi = c.array("wi", n, 1, false);
  const bool v = is(jobvs, 'V');
  int ldvs = opt_ld(c, 11, "ldvs", v, n);
  double* vs = c.matrix("vs", v ? n : 0, v ? n : 0, ldvs, 1, false);
  int* bwork = c.int_array("bwork", n, false);
  int lwork = c.lwork(13, "lwork", std::max(1, 3 * std::max(n, 0)), [&] {
    double q = 0;
    int query = -1, inf = 0;
    dgees(&jobvs, &sort, select_left, &n, a, &lda, sdim, wr, wi, vs, &ldvs, &q, &query, bwork, &inf);
    return q;
  });
  double* work = c.work("work", lwork, 1);
  const int nn = std::max(n, 0), lds = std::max({lda, n, 1});
  const std::vector<double> a0 = copy_of(a, static_cast<std::size_t>(nn) * lds);
  int info = unset;
  c.call([&] {
    dgees(&jobvs, &sort, select_left, &n, a, &lda, sdim, wr, wi, vs, &ldvs, work, &lwork, bwork, &info);
  });
  // Values above n come from the sorting step: n + 1 when the eigenvalues could not be reordered
  // and n + 2 when rounding changed them afterwards. They are accepted here, but the checks of T
  // and Z want info = 0.
  if (!c.info(info, 0, n + 2) || c.bad_position() != 0 || c.query()) return;
  if (*sdim < 0 || *sdim > n) c.fail("sdim out of range");
  if (info != 0 || !v || !c.plain() || n > 129) return;
  // ||A*Z - Z*T|| / (n eps ||A||) and ||I - Z**T Z|| / (n eps) in long double, T
  // quasi-triangular: nothing below the subdiagonal.
  const int ldz = std::max({ldvs, n, 1});
  // a holds the Schur form T after the call; the original matrix is in a0.
  auto t = [&](int i, int j) { return static_cast<long double>(a[static_cast<std::size_t>(j) * lds + i]); };
  auto zv = [&](int i, int j) { return static_cast<long double>(vs[static_cast<std::size_t>(j) * ldz + i]); };
  long double anorm = 0, res = 0, orth = 0;
  for (int q = 0; q < n; ++q)
    for (int p = 0; p < n; ++p) {
      anorm = std::max(anorm, std::fabs(static_cast<long double>(a0[static_cast<std::size_t>(q) * lds + p])));
      // One subdiagonal is allowed for the 2 x 2 blocks of complex pairs. Anything below it must
      // be exactly zero, not just small.
      if (p > q + 1 && t(p, q) != 0) {
        c.fail("T is not quasi-triangular");
        return;
      }
    }
  for (int q = 0; q < n; ++q)
    for (int p = 0; p < n; ++p) {
      // The three sums are entry (p, q) of A*Z, of Z*T and of Z**T Z - I, the last starting at -1
      // on the diagonal.
      long double az = 0, zt = 0, zz = p == q ? -1 : 0;
      for (int k = 0; k < n; ++k) {
        az += a0[static_cast<std::size_t>(k) * lds + p] * zv(k, q);
        zt += zv(p, k) * t(k, q);
        zz += zv(k, p) * zv(k, q);
      }
      res = std::max(res, std::fabs(az - zt));
      orth = std::max(orth, std::fabs(zz));
    }
  if (!(res <= 30 * n * eps * std::max(anorm * n, 1e-300L))) c.fail("||A Z - Z T|| too large");
  if (!(orth <= 30 * n * eps)) c.fail("Z not orthogonal");
}

// The complex eigenvalue arrives as an untyped pointer to its two doubles; the first is the real
// part, and a negative one selects the eigenvalue.
int select_left_z(const void* w) { return static_cast<const double*>(w)[0] < 0.0 ? 1 : 0; }

/// max |A V - V diag(w)| over the columns of the complex n x n V (left: A**H u = conj(w) u),
/// against 30 n eps (n ||A|| max |v|), in long double; A0 has leading dimension lds.
bool complex_eigenvectors_fit(const std::vector<double>& a0, int lds, int n, const double* v, int ldv,
                              const double* w, bool left) {
  long double anorm = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) anorm = std::max(anorm, std::abs(value_at(a0.data(), lds, 2, i, j)));
  for (int j = 0; j < n; ++j) {
    // Left vectors are tested as eigenvectors of A**H, whose eigenvalue is the conjugate; the loop
    // below conjugates A(k, i) to match.
    const lc lambda = left ? std::conj(lc(w[2 * j], w[2 * j + 1])) : lc(w[2 * j], w[2 * j + 1]);
    long double res = 0, vnorm = 0;
    for (int i = 0; i < n; ++i) {
      lc sum = -lambda * value_at(v, ldv, 2, i, j);
      for (int k = 0; k < n; ++k)
        sum += (left ? std::conj(value_at(a0.data(), lds, 2, k, i)) : value_at(a0.data(), lds, 2, i, k)) *
               value_at(v, ldv, 2, k, j);
      res = std::max(res, std::abs(sum));
      vnorm = std::max(vnorm, std::abs(value_at(v, ldv, 2, i, j)));
    }
    // Each column is measured against its own largest entry, and the first one outside the bound
    // ends the test. An order of zero passes.
    if (!(res <= 30 * n * eps * std::max(anorm * n * vnorm, 1e-300L))) return false;
  }
  return true;
}

void zgeev_row(Case& c) {
  const char jobvl = c.opt(1, "jobvl", "NV"), jobvr = c.opt(2, "jobvr", "NV");
  int n = c.dim(3, "n", 129);
  int lda = c.ld(5, "lda", n);
  double* a = c.matrix("a", n, n, lda, 2, false);
  // The eigenvalues are a single complex array where dgeev has two real ones, so the arguments
  // after it stand one place earlier than in the geev row.
  double* w = c.array("w", n, 2, false);
  const bool l = is(jobvl, 'V'), r = is(jobvr, 'V');
  int ldvl = opt_ld(c, 8, "ldvl", l, n);
  double* vl = c.matrix("vl", l ? n : 0, l ? n : 0, ldvl, 2, false);
  int ldvr = opt_ld(c, 10, "ldvr", r, n);
  double* vr = c.matrix("vr", r ? n : 0, r ? n : 0, ldvr, 2, false);
  const int nn = std::max(n, 0);
  double* rwork = c.array("rwork", 2 * nn, 1, false);
  int lwork = c.lwork(12, "lwork", std::max(1, 2 * nn), [&] {
    double q[2] = {0, 0};
    int query = -1, inf = 0;
    zgeev(&jobvl, &jobvr, &n, a, &lda, w, vl, &ldvl, vr, &ldvr, q, &query, rwork, &inf);
    return q[0];
  });
  double* work = c.work("work", lwork, 2);
  const int lds = std::max({lda, n, 1});
  const std::vector<double> a0 = copy_of(a, static_cast<std::size_t>(nn) * lds * 2);
  int info = unset;
  c.call([&] { zgeev(&jobvl, &jobvr, &n, a, &lda, w, vl, &ldvl, vr, &ldvr, work, &lwork, rwork, &info); });
  if (!c.info(info, 0, n) || info != 0 || c.bad_position() != 0 || c.query() || !c.plain() || n > 129) return;
  if (r && !complex_eigenvectors_fit(a0, lds, n, vr, std::max({ldvr, n, 1}), w, false))
    c.fail("a right eigenvector is off");
  if (l && !complex_eigenvectors_fit(a0, lds, n, vl, std::max({ldvl, n, 1}), w, true))
    c.fail("a left eigenvector is off");
}

void zgees_row(Case& c) {
  const char jobvs = c.opt(1, "jobvs", "NV"), sort = c.opt(2, "sort", "NS");
  int n = c.dim(4, "n", 129);
  int lda = c.ld(6, "lda", n);
  double* a = c.matrix("a", n, n, lda, 2, false);
  int* sdim = c.int_output("sdim", 1);
  double* w = c.array("w", n, 2, false);
  const bool v = is(jobvs, 'V');
  int ldvs = opt_ld(c, 10, "ldvs", v, n);
  double* vs = c.matrix("vs", v ? n : 0, v ? n : 0, ldvs, 2, false);
  const int nn = std::max(n, 0);
  double* rwork = c.array("rwork", nn, 1, false);
  int* bwork = c.int_array("bwork", n, false);
  int lwork = c.lwork(12, "lwork", std::max(1, 2 * nn), [&] {
    double q[2] = {0, 0};
    int query = -1, inf = 0;
    zgees(&jobvs, &sort, select_left_z, &n, a, &lda, sdim, w, vs, &ldvs, q, &query, rwork, bwork, &inf);
    return q[0];
  });
  double* work = c.work("work", lwork, 2);
  const int lds = std::max({lda, n, 1});
  const std::vector<double> a0 = copy_of(a, static_cast<std::size_t>(nn) * lds * 2);
  int info = unset;
  c.call([&] {
    zgees(&jobvs, &sort, select_left_z, &n, a, &lda, sdim, w, vs, &ldvs, work, &lwork, rwork, bwork, &info);
  });
  // The range ends at n + 1, one less than in the gees row.
  if (!c.info(info, 0, n + 1) || c.bad_position() != 0 || c.query()) return;
  if (*sdim < 0 || *sdim > n) c.fail("sdim out of range");
  if (info != 0 || !v || !c.plain() || n > 129) return;
  // ||A Z - Z T|| against 30 n eps n ||A|| and ||I - Z**H Z|| against 30 n eps, T upper triangular.
  const int ldz = std::max({ldvs, n, 1});
  long double anorm = 0, res = 0, orth = 0;
  for (int q = 0; q < n; ++q)
    for (int p = 0; p < n; ++p) {
      anorm = std::max(anorm, std::abs(value_at(a0.data(), lds, 2, p, q)));
      // The complex Schur form has no 2 x 2 blocks, so even the first subdiagonal must be exactly
      // zero.
      if (p > q && value_at(a, lds, 2, p, q) != lc(0)) {
        c.fail("T is not triangular");
        return;
      }
    }
  for (int q = 0; q < n; ++q)
    for (int p = 0; p < n; ++p) {
      // Sums for entry (p, q) of A*Z, Z*T and Z**H Z - I; the conjugate goes on the first factor
      // of the last product.
      lc az = 0, zt = 0, zz = p == q ? -1 : 0;
      for (int k = 0; k < n; ++k) {
        az += value_at(a0.data(), lds, 2, p, k) * value_at(vs, ldz, 2, k, q);
        zt += value_at(vs, ldz, 2, p, k) * value_at(a, lds, 2, k, q);
        zz += std::conj(value_at(vs, ldz, 2, k, p)) * value_at(vs, ldz, 2, k, q);
      }
      res = std::max(res, std::abs(az - zt));
      orth = std::max(orth, std::abs(zz));
    }
  if (!(res <= 30 * n * eps * std::max(anorm * n, 1e-300L))) c.fail("||A Z - Z T|| too large");
  if (!(orth <= 30 * n * eps)) c.fail("Z not unitary");
}

/// ilo and ihi for an order n: 1 <= ilo <= ihi <= n, or 1 and 0 for n = 0; checked at `pos`
/// and pos + 1.
void ilo_ihi(Case& c, int pos, int n, int& ilo, int& ihi) {
  // For n = 5 and a lower end of 3 the upper end is 3, 4 or 5. About a third of the draws or more
  // take the whole range, which is otherwise rare for larger n.
  const int nn = std::max(n, 0);
  int lo = nn == 0 ? 1 : 1 + c.below(nn);
  int hi = nn == 0 ? 0 : lo + c.below(nn - lo + 1);
  if (c.chance(0.3)) lo = 1, hi = nn;
  // The bad values are 0, below the smallest ilo, and n + 1, beyond the largest ihi. The caller's
  // variables receive what was drawn, good or bad, and go to the routine unchanged.
  ilo = c.value(pos, "ilo", lo, 0);
  ihi = c.value(pos + 1, "ihi", hi, nn + 1);
}

void gebal(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zgebal" : "dgebal");
  const char job = c.opt(1, "job", "NPSB");
  int n = c.dim(2, "n");
  int lda = c.ld(4, "lda", n);
  double* a = c.matrix("a", n, n, lda, w, false);
  // Isolated eigenvalues for the permutation to find.
  for (int j = 0; j < n; ++j)
    if (c.chance(0.2))
      for (int i = 0; i < n; ++i)
        if (i != j)
          for (int k = 0; k < w; ++k) at(a, std::max(lda, n), w, i, j)[k] = 0.0;
  // Two adjacent ints take ilo and ihi, so the call passes lohi and lohi + 1.
  int* lohi = c.int_output("ilo,ihi", 2);
  double* scale = c.array("scale", n, 1, false);
  int info = unset;
  c.call([&] {
    z ? zgebal(&job, &n, a, &lda, lohi, lohi + 1, scale, &info)
      : dgebal(&job, &n, a, &lda, lohi, lohi + 1, scale, &info);
  });
  if (!c.info(info, 0, 0) || c.bad_position() != 0) return;
  // The maximum with 1 lets the empty matrix through, for which ilo = 1 and ihi = 0 are right.
  if (lohi[0] < 1 || lohi[1] > std::max(n, 0) || lohi[0] > std::max(lohi[1], 1))
    c.fail("ilo, ihi out of range");
}

void gebak(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zgebak" : "dgebak");
  const char job = c.opt(1, "job", "NPSB"), side = c.opt(2, "side", "RL");
  int n = c.dim(3, "n");
  int ilo = 1, ihi = 0;
  ilo_ihi(c, 4, n, ilo, ihi);
  double* scale = c.array("scale", n, 1, true);
  // Inside ilo..ihi an entry is a scaling factor, here a power of two from 1/8 to 8. Outside it is
  // the number of the row exchanged, which must lie in 1..n because the routine uses it as an
  // index. For n = 5, ilo = 2, ihi = 4 the first and last entries are row numbers.
  for (int j = 0; j < n; ++j)
    scale[j] = j + 1 >= ilo && j + 1 <= ihi ? std::ldexp(1.0, c.below(7) - 3) : 1 + c.below(n);
  int m = c.dim(7, "m", 65);
  int ldv = c.ld(9, "ldv", n);
  double* v = c.matrix("v", n, m, ldv, w, false);
  int info = unset;
  c.call([&] {
    z ? zgebak(&job, &side, &n, &ilo, &ihi, scale, &m, v, &ldv, &info)
      : dgebak(&job, &side, &n, &ilo, &ihi, scale, &m, v, &ldv, &info);
  });
  c.info(info, 0, 0);
}

void gehrd(Case& c) {
  const int which = c.below(4), w = which % 2 == 0 ? 1 : 2;
  static constexpr const char* names[] = {"dgehrd", "zgehrd", "dorghr", "zunghr"};
  c.log("fn", names[which]);
  const bool gen = which >= 2;
  int n = c.dim(1, "n", 129);
  int ilo = 1, ihi = 0;
  ilo_ihi(c, 2, n, ilo, ihi);
  int lda = c.ld(5, "lda", n);
  double* a = c.matrix("a", n, n, lda, w, false);
  // The reduction writes the reflector scalars and the two generating routines read them, hence
  // the flag.
  double* tau = c.array("tau", n - 1, w, gen);
  // The reduction needs n entries. Generating Q involves ihi - ilo reflectors, so ilo = 3 and ihi
  // = 7 need 4, and an empty range still needs 1.
  const int minimum = gen ? std::max(1, ihi - ilo) : std::max(1, n);
  int lwork = c.lwork(8, "lwork", minimum, [&] {
    double q[2] = {0, 0};
    int query = -1, inf = 0;
    switch (which) {
      case 0:
        dgehrd(&n, &ilo, &ihi, a, &lda, tau, q, &query, &inf);
        break;
      case 1:
        zgehrd(&n, &ilo, &ihi, a, &lda, tau, q, &query, &inf);
        break;
      case 2:
        dorghr(&n, &ilo, &ihi, a, &lda, tau, q, &query, &inf);
        break;
      default:
        zunghr(&n, &ilo, &ihi, a, &lda, tau, q, &query, &inf);
        break;
    }
    return q[0];
  });
  double* work = c.work("work", lwork, w);
  int info = unset;
  c.call([&] {
    switch (which) {
      case 0:
        dgehrd(&n, &ilo, &ihi, a, &lda, tau, work, &lwork, &info);
        break;
      case 1:
        zgehrd(&n, &ilo, &ihi, a, &lda, tau, work, &lwork, &info);
        break;
      case 2:
        dorghr(&n, &ilo, &ihi, a, &lda, tau, work, &lwork, &info);
        break;
      default:
        zunghr(&n, &ilo, &ihi, a, &lda, tau, work, &lwork, &info);
        break;
    }
  });
  c.info(info, 0, 0);
}

void trexc(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "ztrexc" : "dtrexc");
  const char compq = c.opt(1, "compq", "NV");
  int n = c.dim(2, "n", 65);
  int ldt = c.ld(4, "ldt", n);
  double* t = c.matrix("t", n, n, ldt, w, false);
  // Must come before schur_blocks, which would otherwise have its subdiagonal entries wiped out
  // and would leave random ones in the other rows.
  zero_below(t, n, std::max(ldt, n), w, 0);
  if (!z) schur_blocks(c, t, n, std::max(ldt, n));
  const bool v = is(compq, 'V');
  int ldq = opt_ld(c, 6, "ldq", v, n);
  double* q = c.matrix("q", v ? n : 0, v ? n : 0, ldq, w, false);
  const int nn = std::max(n, 1);
  // The real routine writes the two positions back when they point into a 2 x 2 block, and the
  // complex one only reads them.
  int* f = c.int_array("ifst,ilst", 2, z);
  f[0] = c.value(7, "ifst", 1 + c.below(nn), c.chance(0.5) ? 0 : nn + 1);
  f[1] = c.value(8, "ilst", 1 + c.below(nn), c.chance(0.5) ? 0 : nn + 1);
  double* work = c.work("work", n, 1);
  // An empty matrix has no row for ifst: the call reports it, or an earlier bad argument.
  if (n == 0) c.data_bad(7);
  int info = unset;
  c.call([&] {
    z ? ztrexc(&compq, &n, t, &ldt, q, &ldq, f, f + 1, &info)
      : dtrexc(&compq, &n, t, &ldt, q, &ldq, f, f + 1, work, &info);
  });
  // Info 1 means that two neighbouring blocks were too close to be exchanged. The complex routine
  // swaps single entries and has no such case.
  c.info(info, 0, z ? 0 : 1);
}

void trsyl(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "ztrsyl" : "dtrsyl");
  // The complex routine takes no plain transpose, so T is offered to the real one alone.
  const char trana = c.opt(1, "trana", z ? "NC" : "NTC"), tranb = c.opt(2, "tranb", z ? "NC" : "NTC");
  int isgn = c.value(3, "isgn", c.chance(0.5) ? 1 : -1, 0);
  int m = c.dim(4, "m", 65), n = c.dim(5, "n", 65);
  int lda = c.ld(7, "lda", m);
  // a multiplies the unknown from the left and b from the right, so their orders are m and n. Both
  // must be in Schur form, hence the clearing and, for real data, the blocks.
  double* a = c.matrix("a", m, m, lda, w, true, Data::plain);
  zero_below(a, m, std::max(lda, m), w, 0);
  if (!z) schur_blocks(c, a, m, std::max(lda, m));
  int ldb = c.ld(9, "ldb", n);
  double* b = c.matrix("b", n, n, ldb, w, true, Data::plain);
  zero_below(b, n, std::max(ldb, n), w, 0);
  if (!z) schur_blocks(c, b, n, std::max(ldb, n));
  int ldc = c.ld(11, "ldc", m);
  double* cm = c.matrix("c", m, n, ldc, w, false);
  double* scale = c.array("scale", 1, 1, false);
  int info = unset;
  c.call([&] {
    z ? ztrsyl(&trana, &tranb, &isgn, &m, &n, a, &lda, b, &ldb, cm, &ldc, scale, &info)
      : dtrsyl(&trana, &tranb, &isgn, &m, &n, a, &lda, b, &ldb, cm, &ldc, scale, &info);
  });
  // An empty equation returns before scale is set.
  if (c.info(info, 0, 1) && c.bad_position() == 0 && c.plain() && m > 0 && n > 0 &&
      !(scale[0] > 0 && scale[0] <= 1))
    c.fail("scale out of (0, 1]");
}

// ---- Generalized eigenproblems -----------------------------------------------------------------

void gghrd(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zgghrd" : "dgghrd");
  const char compq = c.opt(1, "compq", "NVI"), compz = c.opt(2, "compz", "NVI");
  int n = c.dim(3, "n", 129);
  int ilo = 1, ihi = 0;
  ilo_ihi(c, 4, n, ilo, ihi);
  int lda = c.ld(7, "lda", n);
  double* a = c.matrix("a", n, n, lda, w, false);
  int ldb = c.ld(9, "ldb", n);
  double* b = c.matrix("b", n, n, ldb, w, false);
  // The routine expects b to be upper triangular on entry and reduces a to Hessenberg form against
  // it.
  zero_below(b, n, std::max(ldb, n), w, 0);
  // A letter other than N counts as a matrix in use, so a bad option still gets full storage. The
  // name zz is there because z already tells real from complex.
  const bool q = !is(compq, 'N'), zz = !is(compz, 'N');
  int ldq = opt_ld(c, 11, "ldq", q, n);
  double* qm = c.matrix("q", q ? n : 0, q ? n : 0, ldq, w, false);
  int ldz = opt_ld(c, 13, "ldz", zz, n);
  double* zm = c.matrix("z", zz ? n : 0, zz ? n : 0, ldz, w, false);
  int info = unset;
  c.call([&] {
    z ? zgghrd(&compq, &compz, &n, &ilo, &ihi, a, &lda, b, &ldb, qm, &ldq, zm, &ldz, &info)
      : dgghrd(&compq, &compz, &n, &ilo, &ihi, a, &lda, b, &ldb, qm, &ldq, zm, &ldz, &info);
  });
  c.info(info, 0, 0);
}

void hgeqz(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zhgeqz" : "dhgeqz");
  const char job = c.opt(1, "job", "ES"), compq = c.opt(2, "compq", "NVI"), compz = c.opt(3, "compz", "NVI");
  int n = c.dim(4, "n", 129);
  int ilo = 1, ihi = 0;
  ilo_ihi(c, 5, n, ilo, ihi);
  // The pencil's leading dimensions need only reach n: 0 is a good one for an empty pair.
  int ldh = c.ld(8, "ldh", n, false);
  double* h = c.matrix("h", n, n, ldh, w, false);
  const int lh = std::max(ldh, n);
  zero_below(h, n, lh, w, 1);
  // Outside ilo..ihi the matrix must already be triangular. For n = 5, ilo = 2, ihi = 4 the loop
  // clears the subdiagonal at i = 0 and i = 3 and keeps the two entries that join rows 2 to 4.
  for (int i = 0; i + 1 < n; ++i)
    if (i + 1 < ilo || i + 1 >= ihi)
      for (int k = 0; k < w; ++k) at(h, lh, w, i + 1, i)[k] = 0.0;
  int ldt = c.ld(10, "ldt", n, false);
  double* t = c.matrix("t", n, n, ldt, w, false);
  zero_below(t, n, std::max(ldt, n), w, 0);
  // For the real routine this array holds the real parts, with the imaginary parts in alphai. The
  // complex one has a single array, so alphai is empty and the later arguments move up a place.
  double* alpha = c.array(z ? "alpha" : "alphar", n, w, false);
  double* alphai = c.array("alphai", z ? 0 : n, 1, false);
  double* beta = c.array("beta", n, w, false);
  const bool q = !is(compq, 'N'), zz = !is(compz, 'N');
  int ldq = opt_ld(c, z ? 14 : 15, "ldq", q, n);
  double* qm = c.matrix("q", q ? n : 0, q ? n : 0, ldq, w, false);
  int ldz = opt_ld(c, z ? 16 : 17, "ldz", zz, n);
  double* zm = c.matrix("z", zz ? n : 0, zz ? n : 0, ldz, w, false);
  double* rwork = c.array("rwork", z ? n : 0, 1, false);
  int lwork = c.lwork(z ? 18 : 19, "lwork", std::max(1, n), [&] {
    double qq[2] = {0, 0};
    int query = -1, inf = 0;
    z ? zhgeqz(&job, &compq, &compz, &n, &ilo, &ihi, h, &ldh, t, &ldt, alpha, beta, qm, &ldq, zm, &ldz, qq,
               &query, rwork, &inf)
      : dhgeqz(&job, &compq, &compz, &n, &ilo, &ihi, h, &ldh, t, &ldt, alpha, alphai, beta, qm, &ldq, zm,
               &ldz, qq, &query, &inf);
    return qq[0];
  });
  double* work = c.work("work", lwork, w);
  int info = unset;
  c.call([&] {
    z ? zhgeqz(&job, &compq, &compz, &n, &ilo, &ihi, h, &ldh, t, &ldt, alpha, beta, qm, &ldq, zm, &ldz, work,
               &lwork, rwork, &info)
      : dhgeqz(&job, &compq, &compz, &n, &ilo, &ihi, h, &ldh, t, &ldt, alpha, alphai, beta, qm, &ldq, zm,
               &ldz, work, &lwork, &info);
  });
  c.info(info, 0, n);
}

void tgevc(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "ztgevc" : "dtgevc");
  const char side = c.opt(1, "side", "RLB"), howmny = c.opt(2, "howmny", "ASB");
  int n = c.dim(4, "n", 129);
  int* select = c.int_array("select", n, true);
  // The flags are read by their low bit: 1, 3 and -1 mean yes, 0 and 2 mean no. The count below
  // applies the same rule, so it must change along with these values.
  for (int j = 0; j < n; ++j) select[j] = c.chance(0.4) ? c.one_of({1, 3, -1}) : c.one_of({0, 2});
  int lds = c.ld(6, "lds", n);
  double* s = c.matrix("s", n, n, lds, w, true, Data::plain);
  zero_below(s, n, std::max(lds, n), w, 0);
  int ldp = c.ld(8, "ldp", n);
  double* p = c.matrix("p", n, n, ldp, w, true, Data::plain);
  zero_below(p, n, std::max(ldp, n), w, 0);
  int needed = 0;
  if (z) {
    // The complex routine requires a real diagonal in p.
    for (int j = 0; j < n; ++j) at(p, std::max(ldp, n), 2, j, j)[1] = 0.0;
    for (int j = 0; j < n; ++j) needed += is(howmny, 'S') ? (select[j] & 1) : 1;
  } else {
    const std::vector<int> blocks = schur_blocks(c, s, n, std::max(lds, n));
    std::vector<bool> second(static_cast<std::size_t>(std::max(n, 0)), false);
    // Where s has a 2 x 2 block the matching block of p must be diagonal, so its upper entry is
    // cleared. The rows marked here are the second ones of their pairs.
    for (int i : blocks) {
      *at(p, std::max(ldp, n), 1, i, i + 1) = 0.0;
      second[i + 1] = true;
    }
    for (int j = 0; j < n; ++j) {
      if (second[j]) continue;
      const bool pair = j + 1 < n && second[j + 1];
      // A pair is chosen as soon as either of its flags is set, and it takes two columns. With n =
      // 4, a block at row 1, howmny S and flags 0, 0, 1, 1, the pair gives 2 and the last row 1,
      // so needed is 3.
      const bool chosen = !is(howmny, 'S') || (select[j] & 1) || (pair && (select[j + 1] & 1));
      if (chosen) needed += pair ? 2 : 1;
    }
  }
  const bool l = !is(side, 'R'), r = !is(side, 'L');
  int ldvl = opt_ld(c, 10, "ldvl", l, n);
  int ldvr = opt_ld(c, 12, "ldvr", r, n);
  // Half the good draws offer exactly the columns needed, so a write past them would leave the
  // matrix. The bad value is one column short.
  int mm = c.value(13, "mm", c.chance(0.5) ? needed : std::max(n, needed), needed - 1);
  const int cols = std::max(mm, 0);
  double* vl = c.matrix("vl", l ? n : 0, l ? cols : 0, ldvl, w, false);
  double* vr = c.matrix("vr", r ? n : 0, r ? cols : 0, ldvr, w, false);
  int* m = c.int_output("m", 1);
  double* work = c.work("work", z ? 2 * n : 6 * n, w);
  double* rwork = c.work("rwork", z ? 2 * n : 0, 1);
  int info = unset;
  c.call([&] {
    z ? ztgevc(&side, &howmny, select, &n, s, &lds, p, &ldp, vl, &ldvl, vr, &ldvr, &mm, m, work, rwork, &info)
      : dtgevc(&side, &howmny, select, &n, s, &lds, p, &ldp, vl, &ldvl, vr, &ldvr, &mm, m, work, &info);
  });
  // m reports the columns used, and must agree with the count made from the flags and blocks.
  if (c.info(info, 0, z ? 0 : n) && c.bad_position() == 0 && info == 0 && *m != needed)
    c.fail("m = " + std::to_string(*m) + ", expected " + std::to_string(needed));
}

void ggev(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zggev" : "dggev");
  const char jobvl = c.opt(1, "jobvl", "NV"), jobvr = c.opt(2, "jobvr", "NV");
  int n = c.dim(3, "n", 129);
  int lda = c.ld(5, "lda", n);
  double* a = c.matrix("a", n, n, lda, w, false);
  int ldb = c.ld(7, "ldb", n);
  double* b = c.matrix("b", n, n, ldb, w, false);
  double* alpha = c.array(z ? "alpha" : "alphar", n, w, false);
  double* alphai = c.array("alphai", z ? 0 : n, 1, false);
  double* beta = c.array("beta", n, w, false);
  const bool l = is(jobvl, 'V'), r = is(jobvr, 'V');
  int ldvl = opt_ld(c, z ? 11 : 12, "ldvl", l, n);
  double* vl = c.matrix("vl", l ? n : 0, l ? n : 0, ldvl, w, false);
  int ldvr = opt_ld(c, z ? 13 : 14, "ldvr", r, n);
  double* vr = c.matrix("vr", r ? n : 0, r ? n : 0, ldvr, w, false);
  double* rwork = c.array("rwork", z ? 8 * n : 0, 1, false);
  c.allow_report({4, 6});
  const int nn = std::max(n, 0);
  // The minimum is 8 * n for the real routine and 2 * n for the complex one, which has 8 * n reals
  // in rwork besides.
  int lwork = c.lwork(z ? 15 : 16, "lwork", std::max(1, z ? 2 * nn : 8 * nn), [&] {
    double q[2] = {0, 0};
    int query = -1, inf = 0;
    z ? zggev(&jobvl, &jobvr, &n, a, &lda, b, &ldb, alpha, beta, vl, &ldvl, vr, &ldvr, q, &query, rwork, &inf)
      : dggev(&jobvl, &jobvr, &n, a, &lda, b, &ldb, alpha, alphai, beta, vl, &ldvl, vr, &ldvr, q, &query,
              &inf);
    return q[0];
  });
  double* work = c.work("work", lwork, w);
  int info = unset;
  c.call([&] {
    z ? zggev(&jobvl, &jobvr, &n, a, &lda, b, &ldb, alpha, beta, vl, &ldvl, vr, &ldvr, work, &lwork, rwork,
              &info)
      : dggev(&jobvl, &jobvr, &n, a, &lda, b, &ldb, alpha, alphai, beta, vl, &ldvl, vr, &ldvr, work, &lwork,
              &info);
  });
  // The list adds single values beyond the range: n + 2 is the failure to compute the
  // eigenvectors, while n + 1 stays unaccepted.
  c.info(info, 0, n, {n + 2});
}

void gges(Case& c) {
  const char jobvsl = c.opt(1, "jobvsl", "NV"), jobvsr = c.opt(2, "jobvsr", "NV"),
             sort = c.opt(3, "sort", "NS");
  int n = c.dim(5, "n", 129);
  int lda = c.ld(7, "lda", n);
  double* a = c.matrix("a", n, n, lda, 1, false);
  int ldb = c.ld(9, "ldb", n);
  double* b = c.matrix("b", n, n, ldb, 1, false);
  int* sdim = c.int_output("sdim", 1);
  double* alphar = c.array("alphar", n, 1, false);
  double* alphai = c.array("alphai", n, 1, false);
  double* beta = c.array("beta", n, 1, false);
  const bool l = is(jobvsl, 'V'), r = is(jobvsr, 'V');
  int ldvsl = opt_ld(c, 15, "ldvsl", l, n);
  double* vsl = c.matrix("vsl", l ? n : 0, l ? n : 0, ldvsl, 1, false);
  int ldvsr = opt_ld(c, 17, "ldvsr", r, n);
  double* vsr = c.matrix("vsr", r ? n : 0, r ? n : 0, ldvsr, 1, false);
  int* bwork = c.int_array("bwork", n, false);
  c.allow_report({6, 8});
  // For n = 10 the minimum passed is 7 * 11 + 16 = 93.
  int lwork = c.lwork(19, "lwork", 7 * (std::max(n, 0) + 1) + 16, [&] {
    double q = 0;
    int query = -1, inf = 0;
    dgges(&jobvsl, &jobvsr, &sort, select_left3, &n, a, &lda, b, &ldb, sdim, alphar, alphai, beta, vsl,
          &ldvsl, vsr, &ldvsr, &q, &query, bwork, &inf);
    return q;
  });
  double* work = c.work("work", lwork, 1);
  int info = unset;
  c.call([&] {
    dgges(&jobvsl, &jobvsr, &sort, select_left3, &n, a, &lda, b, &ldb, sdim, alphar, alphai, beta, vsl,
          &ldvsl, vsr, &ldvsr, work, &lwork, bwork, &info);
  });
  // The two extra values belong to the sorting of the eigenvalues, after the QZ iteration itself
  // has succeeded.
  c.info(info, 0, n, {n + 2, n + 3});
}

void ggsvd(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "zggsvd" : "dggsvd");
  c.allow_report({9, 11});
  const char jobu = c.opt(1, "jobu", "UN"), jobv = c.opt(2, "jobv", "VN"), jobq = c.opt(3, "jobq", "QN");
  int m = c.dim(4, "m", 65), n = c.dim(5, "n", 65), p = c.dim(6, "p", 65);
  int* kl = c.int_output("k,l", 2);
  int lda = c.ld(10, "lda", m);
  double* a = c.matrix("a", m, n, lda, w, false);
  int ldb = c.ld(12, "ldb", p);
  double* b = c.matrix("b", p, n, ldb, w, false);
  double* alpha = c.array("alpha", n, 1, false);
  double* beta = c.array("beta", n, 1, false);
  const bool u = is(jobu, 'U'), v = is(jobv, 'V'), q = is(jobq, 'Q');
  int ldu = opt_ld(c, 16, "ldu", u, m);
  double* um = c.matrix("u", u ? m : 0, u ? m : 0, ldu, w, false);
  int ldv = opt_ld(c, 18, "ldv", v, p);
  double* vm = c.matrix("v", v ? p : 0, v ? p : 0, ldv, w, false);
  int ldq = opt_ld(c, 20, "ldq", q, n);
  double* qm = c.matrix("q", q ? n : 0, q ? n : 0, ldq, w, false);
  const int mm = std::max(m, 0), nn = std::max(n, 0), pp = std::max(p, 0);
  // This routine has no lwork argument, so the length must be right from the start. For m = 10, n
  // = 4, p = 2 it is 12 + 4 = 16 in the real case and 10 + 4 = 14 complex entries otherwise.
  double* work = c.work("work", (z ? std::max({nn, mm, pp}) : std::max({3 * nn, mm, pp})) + nn, w);
  double* rwork = c.work("rwork", z ? 2 * nn : 0, 1);
  int* iwork = c.int_array("iwork", nn, false);
  int info = unset;
  c.call([&] {
    z ? zggsvd(&jobu, &jobv, &jobq, &m, &n, &p, kl, kl + 1, a, &lda, b, &ldb, alpha, beta, um, &ldu, vm, &ldv,
               qm, &ldq, work, rwork, iwork, &info)
      : dggsvd(&jobu, &jobv, &jobq, &m, &n, &p, kl, kl + 1, a, &lda, b, &ldb, alpha, beta, um, &ldu, vm, &ldv,
               qm, &ldq, work, iwork, &info);
  });
  // kl holds K and L, the block sizes of the decomposition. Their sum is the rank of a and b
  // stacked, so it cannot exceed the number of columns.
  if (c.info(info, 0, 1) && c.bad_position() == 0 && info == 0 && c.plain() &&
      (kl[0] < 0 || kl[1] < 0 || kl[0] + kl[1] > nn))
    c.fail("k + l out of range");
}

void tgexc(Case& c) {
  const bool z = c.chance(0.5);
  const int w = z ? 2 : 1;
  c.log("fn", z ? "ztgexc" : "dtgexc");
  int* wants = c.int_array("wantq,wantz", 2, true);
  // Values 0 to 3 go in, and the low bit decides: 1 and 3 ask for the matrix, 0 and 2 do not. The
  // storage of q and z below follows the same rule.
  wants[0] = c.below(4);
  wants[1] = c.below(4);
  c.log("wantq", wants[0]);
  c.log("wantz", wants[1]);
  int n = c.dim(3, "n", 65);
  int lda = c.ld(5, "lda", n);
  double* a = c.matrix("a", n, n, lda, w, false, Data::plain);
  zero_below(a, n, std::max(lda, n), w, 0);
  int ldb = c.ld(7, "ldb", n);
  double* b = c.matrix("b", n, n, ldb, w, false, Data::plain);
  zero_below(b, n, std::max(ldb, n), w, 0);
  if (!z)
    for (int i : schur_blocks(c, a, n, std::max(lda, n))) *at(b, std::max(ldb, n), 1, i, i + 1) = 0.0;
  const bool q = wants[0] & 1, zz = wants[1] & 1;
  int ldq = opt_ld(c, 9, "ldq", q, n);
  double* qm = c.matrix("q", q ? n : 0, q ? n : 0, ldq, w, false);
  int ldz = opt_ld(c, 11, "ldz", zz, n);
  double* zm = c.matrix("z", zz ? n : 0, zz ? n : 0, ldz, w, false);
  const int nn = std::max(n, 1);
  int* f = c.int_array("ifst,ilst", 2, false);
  f[0] = c.value(12, "ifst", 1 + c.below(nn), c.chance(0.5) ? 0 : nn + 1);
  f[1] = c.value(13, "ilst", 1 + c.below(nn), c.chance(0.5) ? 0 : nn + 1);
  // An empty pair has no row for ifst: the call reports it, or an earlier bad argument.
  if (n == 0) c.data_bad(12);
  int info = unset;
  if (z) {
    c.call([&] { ztgexc(wants, wants + 1, &n, a, &lda, b, &ldb, qm, &ldq, zm, &ldz, f, f + 1, &info); });
  } else {
    int lwork = c.lwork(15, "lwork", 4 * std::max(n, 0) + 16, [&] {
      double qq = 0;
      // The query gets copies of the two positions, because the real routine may write them back
      // and the call proper must start from the drawn values.
      int query = -1, inf = 0, g[2] = {f[0], f[1]};
      dtgexc(wants, wants + 1, &n, a, &lda, b, &ldb, qm, &ldq, zm, &ldz, g, g + 1, &qq, &query, &inf);
      return qq;
    });
    double* work = c.work("work", lwork, 1);
    c.call([&] {
      dtgexc(wants, wants + 1, &n, a, &lda, b, &ldb, qm, &ldq, zm, &ldz, f, f + 1, work, &lwork, &info);
    });
  }
  c.info(info, 0, 1);
}

// ---- Utilities and services ----------------------------------------------------------------------

void lapy2(Case& c) {
  double* xy = c.array("x,y", 2, 1, true, Data::any);
  // Squaring 1e300 overflows and squaring 1e-300 underflows, so a plain square root of a sum of
  // squares would go wrong here although the result itself is representable.
  if (c.chance(0.3)) xy[c.below(2)] *= c.one_of({1e300, 1e-300, 0.0});
  double r = 0;
  c.call([&] { r = dlapy2(xy, xy + 1); });
  const long double want = std::hypot(static_cast<long double>(xy[0]), static_cast<long double>(xy[1]));
  // NaN is looked at first, because std::hypot gives infinity for an infinite argument paired with
  // a NaN, while this row expects NaN. The ordinary case allows two eps of relative error, plus
  // twice the smallest subnormal for tiny results.
  if (std::isnan(xy[0]) || std::isnan(xy[1])) {
    if (!std::isnan(r)) c.fail("a NaN argument did not give NaN");
  } else if (std::isinf(want)) {
    if (!std::isinf(r)) c.fail("an infinite argument did not give infinity");
  } else if (!(std::fabs(r - want) <= 2 * eps * want + 0x1p-1073)) {
    c.fail("dlapy2 gave " + std::to_string(r) + " for " + std::to_string(xy[0]) + ", " +
           std::to_string(xy[1]));
  }
}

void services(Case& c) {
  const int which = c.below(2);
  c.log("fn", which == 0 ? "QEL_malloc/QEL_free" : "QEL_Set_Num_Threads");
  // The thread setter is called with zero and negative counts, and the row checks nothing beyond
  // the call itself.
  if (which == 1) {
    const int n = c.one_of({0, -1, -100});
    c.log("n", n);
    c.call([&] { QEL_Set_Num_Threads(n); });
    return;
  }
  const std::size_t size = c.one_of<std::size_t>({0, 1, 7, 8, 24, 1000, 4096, 1 << 20, SIZE_MAX - 64});
  const int align = c.one_of({-8, 0, 1, 2, 3, 4, 5, 8, 16, 24, 64, 128, 4096});
  c.log("size", size);
  c.log("align", align);
  void* p = nullptr;
  c.call([&] { p = QEL_malloc(size, align); });
  // A size of zero and one above 2^40 must give null; of the sizes drawn, SIZE_MAX - 64 is the one
  // over that limit. The null pointer is then handed to QEL_free, which has to accept it.
  if (size == 0 || size > (std::size_t{1} << 40)) {
    if (p != nullptr) c.fail("QEL_malloc gave a block it should refuse");
    QEL_free(p);
    return;
  }
  if (p == nullptr) {
    c.fail("QEL_malloc refused");
    return;
  }
  // Three classes of alignment: a power of two from 8 up is honoured as it stands, 0, 1, 2 and 4
  // give 8, and the rest give 32. So 64 asks for 64, while -8, 3, 5 and 24 ask for 32.
  const bool power = align >= 8 && (align & (align - 1)) == 0;
  const bool small = align == 0 || align == 1 || align == 2 || align == 4;
  const std::uintptr_t want = power ? static_cast<std::uintptr_t>(align) : small ? 8 : 32;
  if (reinterpret_cast<std::uintptr_t>(p) % want != 0) c.fail("block not aligned to " + std::to_string(want));
  // Writes the block to its full length, so the size asked for must really be usable, before it is
  // given back.
  std::memset(p, 0x5A, size);
  QEL_free(p);
}

}  // namespace

// The row functions have internal linkage and leave this source through the table alone, so a new
// one must be entered here to be run. The text names the routines that its function draws from.
std::vector<Row> lapack_rows() {
  return {
      {"dgesv/zgesv", gesv},
      {"dgetrf/zgetrf", getrf},
      {"dgetri/zgetri", getri},
      {"dtrtri/ztrtri", trtri},
      {"dgbsv/zgbsv", gbsv},
      {"dgttrf", gttrf},
      {"dgttrs", gttrs},
      {"dpotrf/dposv/dpotri, zpotrf/zposv/zpotri", potrf},
      {"dpptrf/dpptrs/dpptri/dtptri/dtptrs and twins", packed},
      {"dgelqf/zgelqf", gelqf},
      {"dgeqp3/zgeqp3", geqp3},
      {"dorgqr/zungqr/dorglq/zunglq", orgqr},
      {"dgesdd/zgesdd", gesdd},
      {"dgelsd", gelsd},
      {"dsyevd/zheevd", syevd},
      {"dgeev", geev},
      {"dgees", gees},
      {"zgeev", zgeev_row},
      {"zgees", zgees_row},
      {"dgebal/zgebal", gebal},
      {"dgebak/zgebak", gebak},
      {"dgehrd/zgehrd/dorghr/zunghr", gehrd},
      {"dtrexc/ztrexc", trexc},
      {"dtrsyl/ztrsyl", trsyl},
      {"dgghrd/zgghrd", gghrd},
      {"dhgeqz/zhgeqz", hgeqz},
      {"dtgevc/ztgevc", tgevc},
      {"dggev/zggev", ggev},
      {"dgges", gges},
      {"dggsvd/zggsvd", ggsvd},
      {"dtgexc/ztgexc", tgexc},
      {"dlapy2", lapy2},
      {"QEL_malloc/QEL_free/QEL_Set_Num_Threads", services},
  };
}

}  // namespace qel::test::sweep
