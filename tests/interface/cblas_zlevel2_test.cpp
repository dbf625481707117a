// The CBLAS complex matrix-vector functions: the first bad argument in each one's order with
// nothing touched, the row-major mapping with its conjugations, the conjugated copies when the
// heap refuses them, and the Fortran-style entries behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "interface/blas_zlevel2.h"
#include "qel/cblas.h"
#include "support/heap.h"

namespace {

using qel::zcomplex;
using cd = std::complex<double>;
// These one- and two-letter aliases keep the call tables below to one line per case; R and C name
// the layout, not a matrix.
constexpr auto R = CblasRowMajor, C = CblasColMajor;
constexpr auto NT = CblasNoTrans, T = CblasTrans, CT = CblasConjTrans;
constexpr auto U = CblasUpper, L = CblasLower;
// Casts an integer that matches no enumerator, so a call can be given an illegal layout,
// transpose, triangle or diagonal code. The CBLAS codes start at 101, 111, 121 and 131, so 100,
// 110, 120 and 130 lie just below them.
template <class E>
E bad(int v) {
  return static_cast<E>(v);
}

// Compares the bytes rather than the values, so 0.0 and -0.0 count as different. The size test
// comes first and keeps memcmp inside both arrays.
bool same_bits(const std::vector<zcomplex>& a, const std::vector<zcomplex>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(zcomplex)) == 0;
}
// Gives repeatable data whose parts lie in [-1, 1]; the seed shifts the arguments so that A, x and
// y differ. n must be at least 1, because v[0] is written unconditionally.
std::vector<zcomplex> filled(std::size_t n, unsigned seed) {
  std::vector<zcomplex> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = {std::sin(1.0 + static_cast<double>(seed * 31 + i)),
            std::cos(2.0 + static_cast<double>(seed * 7 + i))};
  // Signed zeros that a conjugation there and back would turn: their bits must survive a report.
  v[0].im = -0.0;
  return v;
}
// Lifts a zcomplex to std::complex, so that the expected values come from ordinary complex
// arithmetic and not from the library under test.
cd c(zcomplex z) { return {z.re, z.im}; }
// The bound is absolute near zero and relative for large results: 1e-13 at want = 0, and about
// 1.1e-12 when |want| is 10.
bool close(zcomplex got, cd want) { return std::abs(c(got) - want) <= 1e-13 * (1 + std::abs(want)); }

// One rejected call: the routine name and the 1-based position in the C argument list that the
// message must show. Layout counts as position 1.
struct ErrorCase {
  const char* name;
  int position;
  std::function<void(void*, void*, void*)> call;  // (A, X, Y), each of 16 elements
};

// Many cases break several arguments at once, so the reported position pins the order of the
// checks and not just their presence. The order depends on the layout: with both the transpose
// code and M bad, zgemv reports 2 for column-major but 3 for row-major. The row-major rank updates
// likewise report a short lda ahead of a zero incx, as in the zgeru case that expects 10 rather
// than 6.
TEST(CblasZlevel2, FirstBadArgumentIsReportedAndNothingIsTouchedOrAllocated) {
  const auto lay0 = bad<CBLAS_LAYOUT>(100);
  const auto tr0 = bad<CBLAS_TRANSPOSE>(110);
  const auto up0 = bad<CBLAS_UPLO>(120);
  const auto dg0 = bad<CBLAS_DIAG>(130);
  constexpr auto NU = CblasNonUnit, UN = CblasUnit;
  // Complex scalars go to CBLAS by address. This one serves as both alpha and beta, and the
  // by-value lambda captures copy the pointer al, so it must outlive the loop over the cases.
  const zcomplex one{1, 0};
  const zcomplex* al = &one;
  // clang-format off
  const std::vector<ErrorCase> cases = {
      {"cblas_zgemv", 1, [=](void* a, void* x, void* y) { cblas_zgemv(lay0, tr0, -1, 2, al, a, 2, x, 1, al, y, 1); }},
      {"cblas_zgemv", 2, [=](void* a, void* x, void* y) { cblas_zgemv(C, tr0, -1, 2, al, a, 2, x, 1, al, y, 1); }},
      {"cblas_zgemv", 3, [=](void* a, void* x, void* y) { cblas_zgemv(R, tr0, -1, 2, al, a, 2, x, 1, al, y, 1); }},
      {"cblas_zgemv", 2, [=](void* a, void* x, void* y) { cblas_zgemv(R, tr0, 2, 2, al, a, 2, x, 1, al, y, 1); }},
      {"cblas_zgemv", 4, [=](void* a, void* x, void* y) { cblas_zgemv(C, T, 2, -1, al, a, 2, x, 1, al, y, 1); }},
      {"cblas_zgemv", 7, [=](void* a, void* x, void* y) { cblas_zgemv(R, CT, 2, 3, al, a, 2, x, 1, al, y, 1); }},
      {"cblas_zgemv", 9, [=](void* a, void* x, void* y) { cblas_zgemv(R, CT, 2, 2, al, a, 2, x, 0, al, y, 0); }},
      {"cblas_zgemv", 12, [=](void* a, void* x, void* y) { cblas_zgemv(R, CT, 2, 2, al, a, 2, x, 1, al, y, 0); }},
      {"cblas_zgeru", 1, [=](void* a, void* x, void* y) { cblas_zgeru(lay0, -1, 2, al, x, 1, y, 1, a, 2); }},
      {"cblas_zgeru", 10, [=](void* a, void* x, void* y) { cblas_zgeru(R, 2, 3, al, x, 0, y, 1, a, 2); }},
      {"cblas_zgerc", 2, [=](void* a, void* x, void* y) { cblas_zgerc(C, -2, 2, al, x, 1, y, 1, a, 2); }},
      {"cblas_zgerc", 3, [=](void* a, void* x, void* y) { cblas_zgerc(R, 2, -2, al, x, 1, y, 1, a, 2); }},
      {"cblas_zgerc", 6, [=](void* a, void* x, void* y) { cblas_zgerc(R, 2, 2, al, x, 0, y, 0, a, 2); }},
      {"cblas_zgerc", 8, [=](void* a, void* x, void* y) { cblas_zgerc(R, 2, 2, al, x, 1, y, 0, a, 2); }},
      {"cblas_zhemv", 2, [=](void* a, void* x, void* y) { cblas_zhemv(R, up0, 2, al, a, 2, x, 1, al, y, 1); }},
      {"cblas_zhemv", 3, [=](void* a, void* x, void* y) { cblas_zhemv(R, U, -1, al, a, 2, x, 1, al, y, 1); }},
      {"cblas_zhemv", 6, [=](void* a, void* x, void* y) { cblas_zhemv(R, L, 3, al, a, 2, x, 1, al, y, 1); }},
      {"cblas_zhemv", 8, [=](void* a, void* x, void* y) { cblas_zhemv(R, L, 2, al, a, 2, x, 0, al, y, 1); }},
      {"cblas_zhemv", 11, [=](void* a, void* x, void* y) { cblas_zhemv(C, U, 2, al, a, 2, x, 1, al, y, 0); }},
      {"cblas_zher", 2, [=](void* a, void* x, void*) { cblas_zher(R, up0, 2, 1.0, x, 1, a, 2); }},
      {"cblas_zher", 8, [=](void* a, void* x, void*) { cblas_zher(R, U, 3, 1.0, x, 0, a, 2); }},
      {"cblas_zher", 6, [=](void* a, void* x, void*) { cblas_zher(R, L, 2, 1.0, x, 0, a, 2); }},
      {"cblas_zher2", 1, [=](void* a, void* x, void* y) { cblas_zher2(lay0, U, 2, al, x, 1, y, 1, a, 2); }},
      {"cblas_zher2", 3, [=](void* a, void* x, void* y) { cblas_zher2(R, U, -3, al, x, 1, y, 1, a, 2); }},
      {"cblas_zher2", 10, [=](void* a, void* x, void* y) { cblas_zher2(R, U, 3, al, x, 0, y, 1, a, 2); }},
      {"cblas_zher2", 8, [=](void* a, void* x, void* y) { cblas_zher2(R, L, 2, al, x, 1, y, 0, a, 2); }},
      {"cblas_ztrmv", 1, [=](void* a, void* x, void*) { cblas_ztrmv(lay0, up0, tr0, dg0, -1, a, 2, x, 0); }},
      {"cblas_ztrmv", 2, [=](void* a, void* x, void*) { cblas_ztrmv(R, up0, CT, NU, 2, a, 2, x, 1); }},
      {"cblas_ztrmv", 3, [=](void* a, void* x, void*) { cblas_ztrmv(C, U, tr0, NU, 2, a, 2, x, 1); }},
      {"cblas_ztrmv", 4, [=](void* a, void* x, void*) { cblas_ztrmv(R, L, CT, dg0, 2, a, 2, x, 1); }},
      {"cblas_ztrmv", 5, [=](void* a, void* x, void*) { cblas_ztrmv(R, U, CT, UN, -1, a, 2, x, 1); }},
      {"cblas_ztrmv", 7, [=](void* a, void* x, void*) { cblas_ztrmv(C, L, NT, UN, 3, a, 2, x, 1); }},
      {"cblas_ztrmv", 9, [=](void* a, void* x, void*) { cblas_ztrmv(R, U, CT, NU, 3, a, 3, x, 0); }},
      {"cblas_ztrsv", 1, [=](void* a, void* x, void*) { cblas_ztrsv(lay0, U, NT, NU, 2, a, 2, x, 1); }},
      {"cblas_ztrsv", 3, [=](void* a, void* x, void*) { cblas_ztrsv(R, U, tr0, NU, 2, a, 2, x, 1); }},
      {"cblas_ztrsv", 4, [=](void* a, void* x, void*) { cblas_ztrsv(R, U, CT, dg0, 2, a, 2, x, 1); }},
      {"cblas_ztrsv", 7, [=](void* a, void* x, void*) { cblas_ztrsv(R, L, CT, UN, 2, a, 1, x, -1); }},
      {"cblas_ztrsv", 9, [=](void* a, void* x, void*) { cblas_ztrsv(C, L, T, UN, 2, a, 2, x, 0); }},
  };
  // clang-format on
  for (const ErrorCase& e : cases) {
    // Fresh operands for each case keep a stray write in one call from hiding in, or spoiling, the
    // next. Sixteen elements cover the largest shape named in the table.
    std::vector<zcomplex> a = filled(16, 1), x = filled(16, 2), y = filled(16, 3);
    const std::vector<zcomplex> a0 = a, x0 = x, y0 = y;
    // The operands and their reference copies are built before this object exists, so their own
    // allocations stay out of the count.
    qel::test::HeapFailure heap(-1);  // counts only
    testing::internal::CaptureStdout();
    e.call(a.data(), x.data(), y.data());
    const std::string out = testing::internal::GetCapturedStdout();
    // Equality with the whole output also proves that a call with several bad arguments prints a
    // single message. The C names are printed without the trailing blank seen in the Fortran-style
    // messages.
    EXPECT_EQ(out, "QEL ERROR: Parameter " + std::to_string(e.position) + " was incorrect on entry to " +
                       e.name + "\n");
    EXPECT_TRUE(same_bits(a, a0) && same_bits(x, x0) && same_bits(y, y0)) << e.name << " " << e.position;
    // A row-major call that needs conjugated copies must finish its argument checks before asking
    // for memory, hence no requests even for the CT cases.
    EXPECT_EQ(heap.requests(), 0) << e.name << " " << e.position;
  }
}

/// A row-major M x N matrix with leading dimension ld, read as R(i, j) = a[i*ld + j].
struct RowMajor {
  // ld must be at least n. When it is larger, the ld - n elements at the end of each row are
  // padding that operator() does not reach for a valid j.
  int m, n, ld;
  std::vector<zcomplex> a;
  // Storage covers m full rows, padding included: 3 rows with ld 5 take 15 elements.
  RowMajor(int m_, int n_, int ld_, unsigned seed)
      : m(m_), n(n_), ld(ld_), a(filled(static_cast<std::size_t>(m_ * ld_), seed)) {}
  cd operator()(int i, int j) const { return c(a[static_cast<std::size_t>(i * ld + j)]); }
};
/// Logical element k of a vector of n with increment inc.
cd elem(const std::vector<zcomplex>& v, int n, int inc, int k) {
  // With a negative increment, logical element 0 sits at the far end of the array, as in the BLAS
  // convention. For n = 4 and inc = -2, elements 0 to 3 are at 6, 4, 2 and 0. A vector of n *
  // |inc| elements therefore suffices for either sign.
  return c(v[static_cast<std::size_t>(inc > 0 ? k * inc : (n - 1 - k) * -inc)]);
}

// Read by columns, the same array holds B = A^T, so the row-major conjugate transpose needs
// conj(B) * x, which is not one of the three BLAS forms. It equals conj(B * conj(x)), so y and the
// scalars have to be conjugated along with x, and y must come back in its plain form. Comparing y
// with the definition catches a conjugation that was missed or not undone.
TEST(CblasZlevel2, RowMajorGemvConjugatesAndRestoresY) {
  const zcomplex alpha{0.5, -2}, beta{1.5, 0.25};
  for (auto op : {NT, T, CT})
    for (int incx : {1, -2})
      for (int incy : {1, -1}) {
        // Unequal M and N, with ld larger than N, make a swapped dimension or a wrong stride
        // change the result.
        const int M = 3, N = 4;
        RowMajor a(M, N, 5, 4);
        // Without transposition x has N elements and y has M; both transposed forms swap these
        // lengths.
        const int lx = op == NT ? N : M, ly = op == NT ? M : N;
        std::vector<zcomplex> x = filled(static_cast<std::size_t>(lx * std::abs(incx)), 5);
        std::vector<zcomplex> y = filled(static_cast<std::size_t>(ly * std::abs(incy)), 6);
        // The expected values are worked out before the call, since zgemv overwrites the y that
        // the beta term reads.
        std::vector<cd> want(static_cast<std::size_t>(ly));
        for (int i = 0; i < ly; ++i) {
          cd s = 0;
          for (int k = 0; k < lx; ++k) {
            // This is op(A)(i, k): the transposed forms read A(k, i), and only CT conjugates it.
            const cd e = op == NT ? a(i, k) : (op == T ? a(k, i) : std::conj(a(k, i)));
            s += e * elem(x, lx, incx, k);
          }
          want[static_cast<std::size_t>(i)] = c(alpha) * s + c(beta) * elem(y, ly, incy, i);
        }
        cblas_zgemv(R, op, M, N, &alpha, a.a.data(), a.ld, x.data(), incx, &beta, y.data(), incy);
        for (int i = 0; i < ly; ++i) {
          // The same placement rule as elem, applied to the output: for ly = 3 and incy = -1,
          // result 0 is found at index 2.
          const int pos = incy > 0 ? i * incy : (ly - 1 - i) * -incy;
          EXPECT_TRUE(close(y[static_cast<std::size_t>(pos)], want[static_cast<std::size_t>(i)]))
              << "op " << op << " incx " << incx << " incy " << incy << " element " << i;
        }
      }
}

// With M = 0 the call has nothing to sum, and the quick return leaves y alone even though beta is
// 0, which would otherwise clear it. That return must also come before any copy of x is requested,
// although this is the row-major CT path.
TEST(CblasZlevel2, RowMajorConjTransposeWithoutRowsAllocatesNothing) {
  const zcomplex alpha{1, 1}, beta{0, 0};
  std::vector<zcomplex> a = filled(4, 1), x = filled(4, 2), y = filled(4, 3);
  const std::vector<zcomplex> y0 = y;
  qel::test::HeapFailure heap(-1);
  cblas_zgemv(R, CT, 0, 4, &alpha, a.data(), 4, x.data(), 1, &beta, y.data(), 1);
  EXPECT_TRUE(same_bits(y, y0));
  EXPECT_EQ(heap.requests(), 0);
}

// Compares zhemv, zher, zher2, zgeru and zgerc with element-by-element formulas written in
// row-major indices, so the swapped triangle and the conjugations of the mapping are tested
// without being repeated here.
TEST(CblasZlevel2, RowMajorHermitianAndRankUpdatesMatchTheirDefinitions) {
  const int N = 5, ld = 6;
  const zcomplex alpha{0.75, -0.5}, beta{-1, 0.5};
  for (auto uplo : {U, L})
    for (int inc : {1, -2}) {
      // Tells whether (i, j) lies in the triangle that the caller names; the diagonal belongs to
      // both triangles.
      auto stored = [&](int i, int j) { return uplo == U ? i <= j : i >= j; };
      RowMajor a(N, N, ld, 7);
      // Rebuilds the full Hermitian matrix from one triangle. The array also holds unrelated
      // values in the other triangle, so a routine that reads the wrong side gives a wrong
      // product.
      auto herm = [&](int i, int j) {
        // The stored diagonal has nonzero imaginary parts from row 1 on, which a Hermitian routine
        // must take as zero.
        if (i == j) return cd(a(i, i).real(), 0);
        return stored(i, j) ? a(i, j) : std::conj(a(j, i));
      };
      std::vector<zcomplex> x = filled(static_cast<std::size_t>(N * std::abs(inc)), 8);
      std::vector<zcomplex> y = filled(static_cast<std::size_t>(N * std::abs(inc)), 9);
      // zhemv
      std::vector<zcomplex> yh = y;
      // Works on the copy yh, because y itself is still needed for the expected beta term and as
      // an input of the rank updates below.
      cblas_zhemv(R, uplo, N, &alpha, a.a.data(), ld, x.data(), inc, &beta, yh.data(), inc);
      for (int i = 0; i < N; ++i) {
        cd s = 0;
        for (int k = 0; k < N; ++k) s += herm(i, k) * elem(x, N, inc, k);
        const cd want = c(alpha) * s + c(beta) * elem(y, N, inc, i);
        EXPECT_TRUE(close(zcomplex{elem(yh, N, inc, i).real(), elem(yh, N, inc, i).imag()}, want))
            << "zhemv uplo " << uplo << " inc " << inc << " row " << i;
      }
      // zher, zher2, zgeru, zgerc on copies of the stored triangle.
      for (int which = 0; which < 4; ++which) {
        // Each update starts from the untouched a, so the expected value can be written as a(i, j)
        // plus a single term.
        RowMajor b = a;
        // zher takes a real alpha by value, unlike the other three updates, which take a complex
        // one by address.
        const double ralpha = -0.5;
        switch (which) {
          case 0:
            cblas_zher(R, uplo, N, ralpha, x.data(), inc, b.a.data(), ld);
            break;
          case 1:
            cblas_zher2(R, uplo, N, &alpha, x.data(), inc, y.data(), inc, b.a.data(), ld);
            break;
          case 2:
            cblas_zgeru(R, N, N, &alpha, x.data(), inc, y.data(), inc, b.a.data(), ld);
            break;
          default:
            cblas_zgerc(R, N, N, &alpha, x.data(), inc, y.data(), inc, b.a.data(), ld);
            break;
        }
        for (int i = 0; i < N; ++i)
          for (int j = 0; j < N; ++j) {
            const cd xi = elem(x, N, inc, i), xj = elem(x, N, inc, j), yi = elem(y, N, inc, i),
                     yj = elem(y, N, inc, j);
            cd want;
            // Set for the two Hermitian updates only: they must leave the opposite triangle alone
            // and produce a real diagonal, while zgeru and zgerc write the whole square.
            bool diag_rule = false;
            switch (which) {
              case 0:
                want = a(i, j) + ralpha * xi * std::conj(xj);
                diag_rule = true;
                break;
              case 1:
                // The second term is the conjugate transpose of the first, with conj(alpha), which
                // is what keeps the sum Hermitian.
                want = a(i, j) + c(alpha) * xi * std::conj(yj) + std::conj(c(alpha)) * yi * std::conj(xj);
                diag_rule = true;
                break;
              case 2:
                want = a(i, j) + c(alpha) * xi * yj;
                break;
              default:
                want = a(i, j) + c(alpha) * xi * std::conj(yj);
                break;
            }
            const zcomplex got = b.a[static_cast<std::size_t>(i * ld + j)];
            if (diag_rule && !stored(i, j)) {
              // A bitwise test, because adding zero or conjugating twice could still change the
              // sign of a zero in the triangle that must not be written.
              EXPECT_TRUE(std::memcmp(&got, &a.a[static_cast<std::size_t>(i * ld + j)], sizeof got) == 0);
              continue;
            }
            if (diag_rule && i == j) {
              // The diagonal that went in had an imaginary part, which the update discards, so it
              // is dropped from the expected value too.
              want.imag(0);
              // Closeness would not be enough here: the imaginary part must be exactly +0.0, and
              // signbit rules out -0.0, which compares equal to 0.0.
              EXPECT_TRUE(got.im == 0.0 && !std::signbit(got.im));
            }
            EXPECT_TRUE(close(got, want))
                << "update " << which << " uplo " << uplo << " (" << i << ", " << j << ")";
          }
      }
    }
}

// Each of these row-major calls needs a conjugated vector. For zgerc, for example, the transposed
// update is A^T += alpha * conj(y) * x^T, so y has to be copied in conjugated form. If that copy
// cannot be had, the call must stop before it writes to any operand.
TEST(CblasZlevel2, ARefusedConjugatedCopyIsReportedAndChangesNothing) {
  const int N = 3;
  const zcomplex alpha{1, 2}, beta{0.5, 0};
  struct Row {
    const char* name;
    // The number of allocations that succeed before one is refused. zher2 appears with 0 and with
    // 1 because it conjugates both x and y: the second row lets the first copy through and refuses
    // the other.
    long grants;
    std::function<void(void*, void*, void*)> call;
  };
  const std::vector<Row> rows = {
      {"cblas_zgemv", 0,
       [&](void* a, void* x, void* y) { cblas_zgemv(R, CT, N, N, &alpha, a, N, x, 1, &beta, y, 1); }},
      {"cblas_zgerc", 0, [&](void* a, void* x, void* y) { cblas_zgerc(R, N, N, &alpha, x, 1, y, 1, a, N); }},
      {"cblas_zhemv", 0,
       [&](void* a, void* x, void* y) { cblas_zhemv(R, U, N, &alpha, a, N, x, 1, &beta, y, 1); }},
      {"cblas_zher", 0, [&](void* a, void* x, void*) { cblas_zher(R, L, N, 2.0, x, 1, a, N); }},
      {"cblas_zher2", 0, [&](void* a, void* x, void* y) { cblas_zher2(R, U, N, &alpha, x, 1, y, 1, a, N); }},
      {"cblas_zher2", 1, [&](void* a, void* x, void* y) { cblas_zher2(R, U, N, &alpha, x, 1, y, 1, a, N); }},
  };
  for (const Row& r : rows) {
    std::vector<zcomplex> a = filled(9, 1), x = filled(3, 2), y = filled(3, 3);
    const std::vector<zcomplex> a0 = a, x0 = x, y0 = y;
    testing::internal::CaptureStdout();
    {
      // The inner scope ends the simulated shortage before the captured text is collected and
      // compared.
      qel::test::HeapFailure heap(r.grants);
      r.call(a.data(), x.data(), y.data());
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // A lack of memory has its own message, with the routine name but no parameter position, so it
    // cannot be mistaken for a bad argument.
    EXPECT_EQ(out, std::string("QEL INTERNAL ERROR: Not enough work memory in function ") + r.name + "\n");
    EXPECT_TRUE(same_bits(a, a0) && same_bits(x, x0) && same_bits(y, y0)) << r.name;
  }
}

// Runs the 48 combinations of layout, triangle, form, diagonal and increment. ztrmv is compared
// with the explicit product, and ztrsv is checked by multiplying its answer back.
TEST(CblasZlevel2, TriangularFunctionsMultiplyAndSolveInBothLayouts) {
  const int N = 6, ld = 7;
  for (auto layout : {R, C})
    for (auto uplo : {U, L})
      for (auto op : {NT, T, CT})
        for (auto diag : {CblasNonUnit, CblasUnit})
          for (int inc : {1, -2}) {
            // A dominant diagonal keeps the solve well conditioned; the array is read row by row
            // for CblasRowMajor and column by column otherwise.
            RowMajor a(N, N, ld, 8);
            for (int i = 0; i < N; ++i)
              for (int j = 0; j < N; ++j) {
                // Diagonal real parts become at least 3 - 1 = 2. An off-diagonal entry has modulus
                // at most 0.25 * sqrt(2), about 0.354, so the five others in a row add up to less
                // than 1.77.
                zcomplex& e = a.a[static_cast<std::size_t>(i * ld + j)];
                e = i == j ? zcomplex{e.re + 3, e.im} : zcomplex{0.25 * e.re, 0.25 * e.im};
              }
            // A(i, j) under the layout being tested. In column-major it is stored at j * ld + i,
            // which is what the row-major reader returns for (j, i).
            auto at = [&](int i, int j) { return layout == R ? a(i, j) : a(j, i); };
            // op(A)(i, k), with ones on a unit diagonal and zeros outside the triangle.
            auto opa = [&](int i, int k) {
              // Turns an index of op(A) back into the position (r, col) in A, because uplo
              // describes A before the transposition. For an upper A and op T, op(A)(2, 0) is A(0,
              // 2), which is inside the triangle.
              const int r = op == NT ? i : k, col = op == NT ? k : i;
              if (uplo == U ? r > col : r < col) return cd(0);
              // The array keeps its values near 3 on the diagonal even for CblasUnit, so a routine
              // that reads them instead of assuming ones fails.
              if (r == col && diag == CblasUnit) return cd(1);
              return op == CT ? std::conj(at(r, col)) : at(r, col);
            };
            const std::vector<zcomplex> x0 = filled(static_cast<std::size_t>(N * std::abs(inc)), 9);
            std::vector<zcomplex> x = x0;
            cblas_ztrmv(layout, uplo, op, diag, N, a.a.data(), ld, x.data(), inc);
            for (int i = 0; i < N; ++i) {
              cd s = 0;
              for (int k = 0; k < N; ++k) s += opa(i, k) * elem(x0, N, inc, k);
              EXPECT_TRUE(close(x[static_cast<std::size_t>(inc > 0 ? i * inc : (N - 1 - i) * -inc)], s))
                  << "trmv layout " << layout << " uplo " << uplo << " op " << op << " diag " << diag
                  << " inc " << inc << " element " << i;
            }
            // The solve starts again from x0, so a fault in ztrmv cannot affect the ztrsv result.
            x = x0;
            cblas_ztrsv(layout, uplo, op, diag, N, a.a.data(), ld, x.data(), inc);
            for (int i = 0; i < N; ++i) {
              cd s = 0;
              for (int k = 0; k < N; ++k) s += opa(i, k) * elem(x, N, inc, k);
              // The residual form needs no known solution: op(A) times the computed x must give
              // back the right-hand side x0.
              EXPECT_TRUE(close({s.real(), s.imag()}, elem(x0, N, inc, i)))
                  << "trsv layout " << layout << " uplo " << uplo << " op " << op << " diag " << diag
                  << " inc " << inc << " element " << i;
            }
            // The elements between the strided ones keep their bits.
            if (inc == -2) {
              // With inc = -2 the six elements occupy the even indices 0 to 10, so the odd ones
              // are gaps that the solve must leave alone.
              for (std::size_t k = 1; k < x.size(); k += 2) EXPECT_TRUE(same_bits({x[k]}, {x0[k]}));
            }
          }
}

// Uses small numbers that can be checked by hand. The Fortran-style entries take their arguments
// by address and count positions without the layout, so a bad M is 2 for zgemv here but 3 in the C
// call.
TEST(CblasZlevel2, ColumnMajorCallsReachTheRoutinesAndTheEntriesWiden) {
  // y := A^H x on a 2 x 2 column-major A, x walked backwards through a 32-bit -1.
  const zcomplex a[4] = {{1, 1}, {2, 0}, {0, 1}, {3, -1}}, x[2] = {{1, 0}, {0, 1}};
  // Starting from 9 + 9i shows that a zero beta really replaces y.
  zcomplex y[2] = {{9, 9}, {9, 9}};
  const zcomplex one{1, 0}, zero{0, 0};
  cblas_zgemv(C, CT, 2, 2, &one, a, 2, x, -1, &zero, y, 1);
  // logical x = (i, 1): y0 = conj(1+i)*i + conj(2)*1 = (1 - i)i + 2 = 3 + i; y1 = conj(i)*i + conj(3-i) = 1 +
  // 3 + i
  EXPECT_TRUE(close(y[0], {3, 1}));
  EXPECT_TRUE(close(y[1], {4, 1}));
  const qel::f_int m = 2, bad_m = -1, lda = 2, inc = 1;
  testing::internal::CaptureStdout();
  qel::zgemv("N", &bad_m, &m, &one, a, &lda, x, &inc, &zero, y, &inc);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "QEL ERROR: Parameter 2 was incorrect on entry to ZGEMV \n");
  // The rejected call shares this y, so the earlier result must still be there.
  EXPECT_TRUE(close(y[0], {3, 1}));
  zcomplex v[2] = {{1, 0}, {1, 0}};
  testing::internal::CaptureStdout();
  // Both calls are rejected, one for its diagonal code and one for lda = -1. They must leave v at
  // (1, 1), since the valid ztrmv further down starts from it.
  qel::ztrmv("U", "N", "X", &m, a, &lda, v, &inc);
  qel::ztrsv("U", "N", "N", &m, a, &bad_m, v, &inc);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "QEL ERROR: Parameter 3 was incorrect on entry to ZTRMV \n"
            "QEL ERROR: Parameter 6 was incorrect on entry to ZTRSV \n");
  // x := A x on the upper triangle: (1+i)*1 + i*1 = 1 + 2i, 3 - i.
  qel::ztrmv("u", "n", "n", &m, a, &lda, v, &inc);
  // The stored a[1] = 2 lies below the diagonal and must be ignored; using it would make the
  // second element 5 - i.
  EXPECT_TRUE(close(v[0], {1, 2}) && close(v[1], {3, -1}));
  // A := A + x y^H in column-major order, x = (1, i), y = (i, 2).
  zcomplex g[4] = {a[0], a[1], a[2], a[3]};
  const zcomplex gx[2] = {{1, 0}, {0, 1}}, gy[2] = {{0, 1}, {2, 0}};
  cblas_zgerc(C, 2, 2, &one, gx, 1, gy, 1, g, 2);
  // conj(y) is (-i, 2), so the four sums are (1+i) - i = 1, 2 + i*(-i) = 3, i + 2 = 2 + i and
  // (3-i) + 2i = 3 + i.
  EXPECT_TRUE(close(g[0], {1, 0}) && close(g[1], {3, 0}) && close(g[2], {2, 1}) && close(g[3], {3, 1}));
  testing::internal::CaptureStdout();
  qel::zgerc(&bad_m, &m, &one, gx, &inc, gy, &inc, g, &lda);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "QEL ERROR: Parameter 1 was incorrect on entry to ZGERC \n");
  EXPECT_TRUE(close(g[0], {1, 0}));
}

}  // namespace
