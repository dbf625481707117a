// The argument checkers: every position of every checker, the bounds of the leading dimensions,
// accepted letters, and the printed line.
#include "interface/argcheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/error.h"

namespace qel {
namespace {

// The checked arguments of any checker; each checker reads the fields it has. Option letters are
// a, b, c, d in the order of the routine's argument list.
struct Args {
  // N is a valid letter for a transpose or diag option but not for side or uplo, so the bases of
  // routines that begin with those override a, or a and b.
  char a = 'N', b = 'N', c = 'N', d = 'N';
  // The three dimensions differ so that a leading dimension checked against the wrong one gives a
  // different verdict, and 9 exceeds them all, so the untouched defaults meet every bound. A case
  // then breaks just the field it lowers.
  Int m = 3, n = 4, k = 5, lda = 9, ldb = 9, ldc = 9, incx = 1, incy = 1;
};

// One edit to a checker's valid base arguments and the verdict it must bring. The edit is a plain
// function pointer, so the lambdas in the lists cannot capture; all they need comes through the
// Args they change.
struct Case {
  const char* what;
  void (*change)(Args&);
  // Counted from 1 over the routine's full argument list, including scalars and arrays that Args
  // does not carry. For gemm the order is transa, transb, m, n, k, alpha, a, lda, which makes lda
  // number 8 although it is the sixth value handed to the checker.
  Int pos;  // 0: accepted
};

// Ties one checker to the arguments it accepts and the edits to try on them. Routines with the
// same argument order and bounds share a list, so a change to a list affects each checker that
// names it.
struct Checker {
  // Padded with blanks to six characters, because the report prints the name with its padding and
  // the test compares the whole line.
  const char* name;
  // Adapts the checker's own parameter list to Args. The result is true when an argument was
  // reported and false when all were accepted.
  bool (*check)(const Args&);
  // Must be acceptable as it stands: the "valid" case changes nothing and expects no report, and
  // the other cases rely on their own edit being the sole cause of a report.
  Args base;
  // Copied from the lists when the table is built during static initialization. Objects in one
  // source file are initialized in order of definition, so a list has to be defined above the
  // table that uses it.
  std::vector<Case> cases;
};

// Joins case lists inside the table's initializer. The left operand is taken by value and
// extended, so the shared lists stay unchanged and sums can be chained, as in the DSYRK entry.
std::vector<Case> operator+(std::vector<Case> x, const std::vector<Case>& y) {
  x.insert(x.end(), y.begin(), y.end());
  return x;
}

// A is m by k as stored without transpose and k by m with it, so the bound on lda moves from 3 to
// 5; likewise the bound on ldb moves from k = 5 to n = 4. A bound is never below 1, which is why
// lda = 0 fails even with m = 0. With two bad arguments only the lower position is reported.
const std::vector<Case> gemm_cases = {
    {"valid", [](Args&) {}, 0},
    {"transa X", [](Args& x) { x.a = 'X'; }, 1},
    {"transa X and m -1: first only", [](Args& x) { x.a = 'X', x.m = -1; }, 1},
    {"transa lower-case t", [](Args& x) { x.a = 't', x.lda = 5; }, 0},
    {"transa C", [](Args& x) { x.a = 'C', x.lda = 5; }, 0},
    {"transb X", [](Args& x) { x.b = 'X'; }, 2},
    {"transb c", [](Args& x) { x.b = 'c', x.ldb = 4; }, 0},
    {"m -1", [](Args& x) { x.m = -1; }, 3},
    {"n -1", [](Args& x) { x.n = -1; }, 4},
    {"k -1", [](Args& x) { x.k = -1; }, 5},
    {"lda < m (N)", [](Args& x) { x.lda = 2; }, 8},
    {"lda = m (N)", [](Args& x) { x.lda = 3; }, 0},
    {"lda < k (T)", [](Args& x) { x.a = 'T', x.lda = 4; }, 8},
    {"ldb < k (N)", [](Args& x) { x.ldb = 4; }, 10},
    {"ldb < n (T)", [](Args& x) { x.b = 'T', x.ldb = 3; }, 10},
    {"ldb = n (T)", [](Args& x) { x.b = 'T', x.ldb = 4; }, 0},
    {"ldc < m", [](Args& x) { x.ldc = 2; }, 13},
    {"m 0 and lda 0: bound is 1", [](Args& x) { x.m = 0, x.lda = 0; }, 8},
    {"empty with unit lds", [](Args& x) { x.m = x.n = x.k = 0, x.lda = x.ldb = x.ldc = 1; }, 0},
    {"empty with ldc 0", [](Args& x) { x.m = x.n = x.k = 0, x.lda = x.ldb = 1, x.ldc = 0; }, 13},
};

// Transposing does not change how A is stored, so lda is held against m = 3 for each letter: 2
// fails and 3 passes with T as well. Increments may be negative, and only zero is refused.
const std::vector<Case> gemv_cases = {
    {"valid", [](Args&) {}, 0},
    {"trans X", [](Args& x) { x.a = 'X'; }, 1},
    {"trans c", [](Args& x) { x.a = 'c'; }, 0},
    {"m -1", [](Args& x) { x.m = -1; }, 2},
    {"n -1", [](Args& x) { x.n = -1; }, 3},
    {"lda < m", [](Args& x) { x.lda = 2; }, 6},
    {"lda < m (T): bound stays m", [](Args& x) { x.a = 'T', x.lda = 2; }, 6},
    {"lda = m (T)", [](Args& x) { x.a = 'T', x.lda = 3; }, 0},
    {"incx 0", [](Args& x) { x.incx = 0; }, 8},
    {"incx -1", [](Args& x) { x.incx = -1, x.incy = -7; }, 0},
    {"incy 0", [](Args& x) { x.incy = 0; }, 11},
};

// The increments come before lda in this argument list, so they win when several arguments are
// bad: incx = 0, incy = 0 and lda = 2 together give 5, and without the bad incx the answer is 7.
// Accepting lda = 3 with n = 4 shows that the bound is m.
const std::vector<Case> ger_cases = {
    {"valid", [](Args&) {}, 0},
    {"m -1", [](Args& x) { x.m = -1; }, 1},
    {"n -1", [](Args& x) { x.n = -1; }, 2},
    {"incx 0 before incy and lda", [](Args& x) { x.incx = 0, x.incy = 0, x.lda = 2; }, 5},
    {"incy 0 before lda", [](Args& x) { x.incy = 0, x.lda = 2; }, 7},
    {"lda < m", [](Args& x) { x.lda = 2; }, 9},
    {"m 0 and lda 0", [](Args& x) { x.m = 0, x.lda = 0; }, 9},
    {"lda = m", [](Args& x) { x.lda = 3; }, 0},
};

// Base: uplo U.
const std::vector<Case> symv_cases = {
    {"valid", [](Args&) {}, 0},
    {"uplo X", [](Args& x) { x.a = 'X'; }, 1},
    {"uplo l", [](Args& x) { x.a = 'l'; }, 0},
    {"n -1", [](Args& x) { x.n = -1; }, 2},
    {"lda < n", [](Args& x) { x.lda = 3; }, 5},
    {"lda = n", [](Args& x) { x.lda = 4; }, 0},
    {"incx 0", [](Args& x) { x.incx = 0; }, 7},
    {"incy 0", [](Args& x) { x.incy = 0; }, 10},
};

// A is square of order n = 4, so lda = 3 is one short. It is the last argument here, after x and
// incx, hence position 7.
const std::vector<Case> syr_cases = {
    {"valid", [](Args&) {}, 0},
    {"uplo X", [](Args& x) { x.a = 'X'; }, 1},
    {"uplo u", [](Args& x) { x.a = 'u'; }, 0},
    {"n -1", [](Args& x) { x.n = -1; }, 2},
    {"incx 0", [](Args& x) { x.incx = 0; }, 5},
    {"lda < n", [](Args& x) { x.lda = 3; }, 7},
};

// The second vector and its increment push lda from position 7 to 9. An empty matrix still needs
// lda of at least 1, so n = 0 with lda = 0 is reported.
const std::vector<Case> syr2_cases = {
    {"valid", [](Args&) {}, 0},
    {"uplo X", [](Args& x) { x.a = 'X'; }, 1},
    {"n -1", [](Args& x) { x.n = -1; }, 2},
    {"incx 0", [](Args& x) { x.incx = 0; }, 5},
    {"incy 0", [](Args& x) { x.incy = 0; }, 7},
    {"lda < n", [](Args& x) { x.lda = 3; }, 9},
    {"n 0 and lda 0", [](Args& x) { x.n = 0, x.lda = 0; }, 9},
};

// Base: uplo U, trans N, diag N.
const std::vector<Case> trmv_cases = {
    {"valid", [](Args&) {}, 0},
    {"uplo X", [](Args& x) { x.a = 'X'; }, 1},
    {"trans X", [](Args& x) { x.b = 'X'; }, 2},
    {"trans c", [](Args& x) { x.b = 'c'; }, 0},
    {"diag X", [](Args& x) { x.c = 'X'; }, 3},
    {"diag u", [](Args& x) { x.c = 'u'; }, 0},
    {"n -1", [](Args& x) { x.n = -1; }, 4},
    {"lda < n", [](Args& x) { x.lda = 3; }, 6},
    {"incx 0", [](Args& x) { x.incx = 0; }, 8},
    {"incx -2", [](Args& x) { x.incx = -2; }, 0},
};

// Base: side L, uplo U, m 3, n 4.
const std::vector<Case> symm_cases = {
    {"valid", [](Args&) {}, 0},
    {"side X", [](Args& x) { x.a = 'X'; }, 1},
    {"uplo X", [](Args& x) { x.b = 'X'; }, 2},
    {"uplo l", [](Args& x) { x.b = 'l'; }, 0},
    {"m -1", [](Args& x) { x.m = -1; }, 3},
    {"n -1", [](Args& x) { x.n = -1; }, 4},
    {"lda < m (L)", [](Args& x) { x.lda = 2; }, 7},
    {"lda < n (R)", [](Args& x) { x.a = 'R', x.lda = 3; }, 7},
    {"lda = n (r)", [](Args& x) { x.a = 'r', x.lda = 4; }, 0},
    {"ldb < m", [](Args& x) { x.ldb = 2; }, 9},
    {"ldc < m", [](Args& x) { x.ldc = 2; }, 12},
};

// Base: uplo U, trans N, n 4, k 5.
const std::vector<Case> syrk_cases = {
    {"valid", [](Args&) {}, 0},
    {"uplo X", [](Args& x) { x.a = 'X'; }, 1},
    {"trans X", [](Args& x) { x.b = 'X'; }, 2},
    {"n -1", [](Args& x) { x.n = -1; }, 3},
    {"k -1", [](Args& x) { x.k = -1; }, 4},
    {"lda < n (N)", [](Args& x) { x.lda = 3; }, 7},
    {"lda = n (n)", [](Args& x) { x.b = 'n', x.lda = 4; }, 0},
    {"ldc < n", [](Args& x) { x.ldc = 3; }, 10},
};
// The transposed letter each variant accepts: T for the real and complex symmetric, C for the
// Hermitian and the real one.
const std::vector<Case> syrk_t_cases = {
    {"lda < k (T)", [](Args& x) { x.b = 'T', x.lda = 4; }, 7},
    {"lda = k (t)", [](Args& x) { x.b = 't', x.lda = 5; }, 0},
};
// With C the bound on lda becomes k = 5. The failing value 4 equals n and would pass the
// untransposed bound, so the case catches a checker that ignores the letter.
const std::vector<Case> syrk_c_cases = {
    {"lda < k (C)", [](Args& x) { x.b = 'C', x.lda = 4; }, 7},
    {"lda = k (c)", [](Args& x) { x.b = 'c', x.lda = 5; }, 0},
};
// The other arguments keep their valid base values, so position 2 can only come from the letter.
// The complex symmetric rank-k and rank-2k checkers share this list.
const std::vector<Case> syrk_no_c = {{"trans C", [](Args& x) { x.b = 'C'; }, 2}};
// The counterpart for the two Hermitian checkers, where a plain transpose is refused.
const std::vector<Case> syrk_no_t = {{"trans T", [](Args& x) { x.b = 'T'; }, 2}};

// Without transpose A, B and C all have n = 4 rows, so 3 is one short for each leading dimension
// and 4 is enough for all three, even though k is 5.
const std::vector<Case> syr2k_cases = {
    {"valid", [](Args&) {}, 0},
    {"uplo X", [](Args& x) { x.a = 'X'; }, 1},
    {"trans X", [](Args& x) { x.b = 'X'; }, 2},
    {"n -1", [](Args& x) { x.n = -1; }, 3},
    {"k -1", [](Args& x) { x.k = -1; }, 4},
    {"lda < n (N)", [](Args& x) { x.lda = 3; }, 7},
    {"ldb < n (N)", [](Args& x) { x.ldb = 3; }, 9},
    {"ldc < n", [](Args& x) { x.ldc = 3; }, 12},
    {"lds = n (N)", [](Args& x) { x.lda = x.ldb = x.ldc = 4; }, 0},
};
// With k = 6 the value 5 for lda or ldb lies above n = 4 and still fails, which shows the bound
// has moved to k. C remains n by n: ldc = 4 passes although it is below k, and 3 fails.
const std::vector<Case> syr2k_t_cases = {
    {"lda < k (T)", [](Args& x) { x.b = 'T', x.k = 6, x.lda = 5; }, 7},
    {"ldb < k (T)", [](Args& x) { x.b = 'T', x.k = 6, x.lda = 6, x.ldb = 5; }, 9},
    {"ldc < n (T)", [](Args& x) { x.b = 'T', x.k = 6, x.lda = x.ldb = 6, x.ldc = 3; }, 12},
    {"bounds met (T)", [](Args& x) { x.b = 'T', x.k = 6, x.lda = x.ldb = 6, x.ldc = 4; }, 0},
};
// The same move of the bounds to k for the conjugate letter in both cases of type, kept apart from
// the T list because the Hermitian checker takes only this one and the real checker takes both.
const std::vector<Case> syr2k_c_cases = {
    {"lda < k (C)", [](Args& x) { x.b = 'C', x.k = 6, x.lda = 5; }, 7},
    {"ldb < k (C)", [](Args& x) { x.b = 'c', x.k = 6, x.lda = 6, x.ldb = 5; }, 9},
    {"bounds met (C)", [](Args& x) { x.b = 'C', x.k = 6, x.lda = x.ldb = 6, x.ldc = 4; }, 0},
};

// Base: side L, uplo U, transa N, diag N, m 3, n 4.
const std::vector<Case> trmm_cases = {
    {"valid", [](Args&) {}, 0},
    {"side X", [](Args& x) { x.a = 'X'; }, 1},
    {"uplo X", [](Args& x) { x.b = 'X'; }, 2},
    {"transa X", [](Args& x) { x.c = 'X'; }, 3},
    {"transa c", [](Args& x) { x.c = 'c'; }, 0},
    {"diag X", [](Args& x) { x.d = 'X'; }, 4},
    {"m -1", [](Args& x) { x.m = -1; }, 5},
    {"n -1", [](Args& x) { x.n = -1; }, 6},
    {"lda < m (L)", [](Args& x) { x.lda = 2; }, 9},
    {"ldb < m", [](Args& x) { x.ldb = 2; }, 11},
    {"lda < n (R)", [](Args& x) { x.a = 'R', x.m = 5, x.n = 3, x.lda = 2; }, 9},
    {"ldb < m (R)", [](Args& x) { x.a = 'R', x.m = 5, x.n = 3, x.lda = 3, x.ldb = 4; }, 11},
    {"bounds met (r)", [](Args& x) { x.a = 'r', x.m = 5, x.n = 3, x.lda = 3, x.ldb = 5; }, 0},
};

// Fields not named keep their defaults, so tri has uplo U with trans and diag N, and lside has
// side L and uplo U. lside4 spells out c and d for the routines that read all four letters, with
// the same values as lside.
const Args gen{}, tri{.a = 'U'}, lside{.a = 'L', .b = 'U'}, lside4{.a = 'L', .b = 'U', .c = 'N', .d = 'N'};

// clang-format off
const std::vector<Checker> checkers = {
    {"DGEMM ", [](const Args& x) { return qel_blas_argcheck_dgemm(x.a, x.b, x.m, x.n, x.k, x.lda, x.ldb, x.ldc); }, gen, gemm_cases},
    {"ZGEMM ", [](const Args& x) { return qel_blas_argcheck_zgemm(x.a, x.b, x.m, x.n, x.k, x.lda, x.ldb, x.ldc); }, gen, gemm_cases},
    {"DGEMV ", [](const Args& x) { return qel_blas_argcheck_dgemv(x.a, x.m, x.n, x.lda, x.incx, x.incy); }, gen, gemv_cases},
    {"ZGEMV ", [](const Args& x) { return qel_blas_argcheck_zgemv(x.a, x.m, x.n, x.lda, x.incx, x.incy); }, gen, gemv_cases},
    {"DGER  ", [](const Args& x) { return qel_blas_argcheck_dger(x.m, x.n, x.incx, x.incy, x.lda); }, gen, ger_cases},
    {"ZGERU ", [](const Args& x) { return qel_blas_argcheck_zgeru(x.m, x.n, x.incx, x.incy, x.lda); }, gen, ger_cases},
    {"ZGERC ", [](const Args& x) { return qel_blas_argcheck_zgerc(x.m, x.n, x.incx, x.incy, x.lda); }, gen, ger_cases},
    {"DSYMV ", [](const Args& x) { return qel_blas_argcheck_dsymv(x.a, x.n, x.lda, x.incx, x.incy); }, tri, symv_cases},
    {"ZHEMV ", [](const Args& x) { return qel_blas_argcheck_zhemv(x.a, x.n, x.lda, x.incx, x.incy); }, tri, symv_cases},
    {"DSYR  ", [](const Args& x) { return qel_blas_argcheck_dsyr(x.a, x.n, x.incx, x.lda); }, tri, syr_cases},
    {"ZHER  ", [](const Args& x) { return qel_blas_argcheck_zher(x.a, x.n, x.incx, x.lda); }, tri, syr_cases},
    {"DSYR2 ", [](const Args& x) { return qel_blas_argcheck_dsyr2(x.a, x.n, x.incx, x.incy, x.lda); }, tri, syr2_cases},
    {"ZHER2 ", [](const Args& x) { return qel_blas_argcheck_zher2(x.a, x.n, x.incx, x.incy, x.lda); }, tri, syr2_cases},
    {"DTRMV ", [](const Args& x) { return qel_blas_argcheck_dtrmv(x.a, x.b, x.c, x.n, x.lda, x.incx); }, tri, trmv_cases},
    {"DTRSV ", [](const Args& x) { return qel_blas_argcheck_dtrsv(x.a, x.b, x.c, x.n, x.lda, x.incx); }, tri, trmv_cases},
    {"ZTRMV ", [](const Args& x) { return qel_blas_argcheck_ztrmv(x.a, x.b, x.c, x.n, x.lda, x.incx); }, tri, trmv_cases},
    {"ZTRSV ", [](const Args& x) { return qel_blas_argcheck_ztrsv(x.a, x.b, x.c, x.n, x.lda, x.incx); }, tri, trmv_cases},
    {"DSYMM ", [](const Args& x) { return qel_blas_argcheck_dsymm(x.a, x.b, x.m, x.n, x.lda, x.ldb, x.ldc); }, lside, symm_cases},
    {"ZSYMM ", [](const Args& x) { return qel_blas_argcheck_zsymm(x.a, x.b, x.m, x.n, x.lda, x.ldb, x.ldc); }, lside, symm_cases},
    {"ZHEMM ", [](const Args& x) { return qel_blas_argcheck_zhemm(x.a, x.b, x.m, x.n, x.lda, x.ldb, x.ldc); }, lside, symm_cases},
    {"DSYRK ", [](const Args& x) { return qel_blas_argcheck_dsyrk(x.a, x.b, x.n, x.k, x.lda, x.ldc); }, tri, syrk_cases + syrk_t_cases + syrk_c_cases},
    {"ZSYRK ", [](const Args& x) { return qel_blas_argcheck_zsyrk(x.a, x.b, x.n, x.k, x.lda, x.ldc); }, tri, syrk_cases + syrk_t_cases + syrk_no_c},
    {"ZHERK ", [](const Args& x) { return qel_blas_argcheck_zherk(x.a, x.b, x.n, x.k, x.lda, x.ldc); }, tri, syrk_cases + syrk_c_cases + syrk_no_t},
    {"DSYR2K", [](const Args& x) { return qel_blas_argcheck_dsyr2k(x.a, x.b, x.n, x.k, x.lda, x.ldb, x.ldc); }, tri, syr2k_cases + syr2k_t_cases + syr2k_c_cases},
    {"ZSYR2K", [](const Args& x) { return qel_blas_argcheck_zsyr2k(x.a, x.b, x.n, x.k, x.lda, x.ldb, x.ldc); }, tri, syr2k_cases + syr2k_t_cases + syrk_no_c},
    {"ZHER2K", [](const Args& x) { return qel_blas_argcheck_zher2k(x.a, x.b, x.n, x.k, x.lda, x.ldb, x.ldc); }, tri, syr2k_cases + syr2k_c_cases + syrk_no_t},
    {"DTRMM ", [](const Args& x) { return qel_blas_argcheck_dtrmm(x.a, x.b, x.c, x.d, x.m, x.n, x.lda, x.ldb); }, lside4, trmm_cases},
    {"DTRSM ", [](const Args& x) { return qel_blas_argcheck_dtrsm(x.a, x.b, x.c, x.d, x.m, x.n, x.lda, x.ldb); }, lside4, trmm_cases},
    {"ZTRMM ", [](const Args& x) { return qel_blas_argcheck_ztrmm(x.a, x.b, x.c, x.d, x.m, x.n, x.lda, x.ldb); }, lside4, trmm_cases},
    {"ZTRSM ", [](const Args& x) { return qel_blas_argcheck_ztrsm(x.a, x.b, x.c, x.d, x.m, x.n, x.lda, x.ldb); }, lside4, trmm_cases},
};
// clang-format on

TEST(ArgCheck, EveryPositionOfEveryChecker) {
  for (const Checker& ch : checkers) {
    for (const Case& cs : ch.cases) {
      // A fresh copy for each case keeps one edit from leaking into the next.
      Args x = ch.base;
      cs.change(x);
      // Capture begins just before the call and ends just after it, so the text holds only the
      // checker's output and a failed expectation below still prints to the real stdout.
      testing::internal::CaptureStdout();
      const bool reported = ch.check(x);
      const std::string out = testing::internal::GetCapturedStdout();
      // For the gemm case "lda < m (N)" this builds "QEL ERROR: Parameter 8 was incorrect on entry
      // to DGEMM " and a newline. Comparing the whole text also proves that exactly one line is
      // printed, and nothing at all for accepted arguments.
      const std::string expected = cs.pos == 0 ? ""
                                               : "QEL ERROR: Parameter " + std::to_string(cs.pos) +
                                                     " was incorrect on entry to " + ch.name + "\n";
      // The return value and the text are checked separately, since a caller acts on the first and
      // a user sees the second. Expectations that do not abort let the remaining cases run after a
      // failure.
      EXPECT_EQ(reported, cs.pos != 0) << ch.name << ": " << cs.what;
      EXPECT_EQ(out, expected) << ch.name << ": " << cs.what;
    }
  }
}

// A handler the host installed is not consulted: the report reaches the default handler.
TEST(ArgCheck, ReportBypassesTheInstalledHandler) {
  // Static storage lets the handler below count its calls without a capture.
  static int calls = 0;
  qel_serv_set_xerbla([](std::string_view, Int) { ++calls; });
  testing::internal::CaptureStdout();
  // Here lda = 2 is below m = 3 and the rest is valid, so the one possible report is position 9.
  const bool reported = qel_blas_argcheck_dger(3, 4, 1, 1, 2);
  const std::string out = testing::internal::GetCapturedStdout();
  qel_serv_set_xerbla(nullptr);
  EXPECT_TRUE(reported);
  EXPECT_EQ(calls, 0);
  // Two blanks follow DGER because the name is padded to six characters.
  EXPECT_EQ(out, "QEL ERROR: Parameter 9 was incorrect on entry to DGER  \n");
}

// ASCII upper and lower case differ only in bit 0x20, so a comparison that merely ignores that bit
// would pass the letter pairs and wrongly match the pairs of non-letters at the end.
TEST(ArgCheck, LsameFoldsOnlyAsciiLetters) {
  EXPECT_TRUE(qel_blas_lsame('a', 'A'));
  EXPECT_TRUE(qel_blas_lsame('A', 'a'));
  EXPECT_TRUE(qel_blas_lsame('z', 'Z'));
  EXPECT_FALSE(qel_blas_lsame('N', 'T'));
  EXPECT_FALSE(qel_blas_lsame('{', '['));  // 0x7B and 0x5B differ by the case bit, but are no letters
  // 0x40 and 0x60 sit just before A and a, so this pair tests the lower edge of the letter range
  // as the braces test the upper one.
  EXPECT_FALSE(qel_blas_lsame('@', '`'));
  // 0xE1 and 0xC1 also differ by 0x20, and without their top bit they would be a and A. They must
  // stay distinct, and on platforms where char is signed they are negative.
  EXPECT_FALSE(qel_blas_lsame('\xE1', '\xC1'));
}

// The same letter means different things to different parsers: u is upper for uplo and unit for
// diag, and N is no transpose or non-unit. C stays distinct from T, so callers can tell a
// conjugate transpose from a plain one.
TEST(ArgCheck, ParsersReadAcceptedLetters) {
  EXPECT_EQ(parse_op('n'), Op::NoTrans);
  EXPECT_EQ(parse_op('T'), Op::Trans);
  EXPECT_EQ(parse_op('t'), Op::Trans);
  EXPECT_EQ(parse_op('C'), Op::ConjTrans);
  EXPECT_EQ(parse_op('c'), Op::ConjTrans);
  EXPECT_EQ(parse_uplo('u'), Uplo::Upper);
  EXPECT_EQ(parse_uplo('L'), Uplo::Lower);
  EXPECT_EQ(parse_side('l'), Side::Left);
  EXPECT_EQ(parse_side('R'), Side::Right);
  EXPECT_EQ(parse_diag('u'), Diag::Unit);
  EXPECT_EQ(parse_diag('N'), Diag::NonUnit);
}

}  // namespace
}  // namespace qel
