// Argument checkers of the level-2 and level-3 BLAS.
//
// The 30 checkers share eleven rule sets: each set is one function that runs its checks in order
// through `Checks`, which keeps the position of the first failure and reports it once. A checker
// only names its routine and hands its arguments to its set.
#include "interface/argcheck.h"

#include <algorithm>

#include "interface/iface.h"
#include "lapack/base/machine.h"
#include "service/error.h"

namespace qel {

// The option checks and the parsers in this file compare letters through this one forwarder, so
// they agree on what counts as a match.
bool qel_blas_lsame(char ca, char cb) { return qel_serv_lsame(ca, cb); }

// The checkers below do not report through this function; Checks::reported calls qel_iface_xerbla
// instead.
void qel_blas_xerbla(std::string_view name, Int info) { qel_serv_xerbla_default(name, info); }

namespace {

// Transpose letters of the general, triangular and real symmetric routines, and the narrower sets
// of the complex symmetric and Hermitian rank updates.
constexpr std::string_view any_trans = "NTC", sym_trans = "NT", herm_trans = "NC";

/// One argument check after another; the first that fails fixes the position, the rest are skipped.
class Checks {
 public:
  // The view is stored without copying the text, so the name must outlive the object. The checkers
  // pass string literals, which do.
  explicit Checks(std::string_view name) : name_(name) {}

  /// The option is one of `letters`, ignoring case.
  Checks& option(char c, std::string_view letters, Int pos) {
    // Testing info_ first skips the letter search once an earlier check has failed. An option
    // fails only when it matches none of the letters, so 'c' passes against "NTC" and 'X' does
    // not.
    if (info_ == 0 &&
        std::none_of(letters.begin(), letters.end(), [c](char l) { return qel_blas_lsame(c, l); })) {
      info_ = pos;
    }
    return *this;
  }
  /// A size is not negative.
  Checks& size(Int v, Int pos) { return fail_if(v < 0, pos); }
  /// An increment is not zero; negative increments walk the vector backwards.
  Checks& inc(Int v, Int pos) { return fail_if(v == 0, pos); }
  /// A leading dimension covers `rows` rows, and at least one.
  Checks& ld(Int v, Int rows, Int pos) { return fail_if(v < std::max<Int>(1, rows), pos); }

  /// Reports the first failure under the routine's name; true when it did.
  bool reported() const {
    // Zero can stand for "no failure" because argument positions count from 1.
    if (info_ == 0) return false;
    qel_iface_xerbla(name_, info_);
    return true;
  }

 private:
  // The first failure wins because info_ is written only while it is still 0, so the order of the
  // calls in a chain decides which argument gets reported. The condition itself is evaluated by
  // the caller even after a failure, which costs only a comparison. Returning *this lets the chain
  // continue.
  Checks& fail_if(bool bad, Int pos) {
    if (info_ == 0 && bad) info_ = pos;
    return *this;
  }

  // Passed to the error report exactly as given, including any trailing blanks.
  std::string_view name_;
  // Position of the first bad argument, or 0 while the checks have passed.
  Int info_ = 0;
};

// Positions follow the BLAS argument list, so they jump over the scalars and arrays that are not
// passed here: alpha and A are 6 and 7, B is 9, beta and C are 11 and 12. With transa 'N', m = 4,
// k = 3 and lda = 3, the earlier checks pass and position 8 is reported, because A has m rows.
// With transa 'T' the same lda is accepted, because A then has k rows.
bool gemm_rules(std::string_view name, char transa, char transb, Int m, Int n, Int k, Int lda, Int ldb,
                Int ldc) {
  // These are worked out before the letters are validated. A bad letter counts as transposed,
  // which does no harm: its own failure is recorded before the leading dimensions are compared.
  const bool nota = qel_blas_lsame(transa, 'N'), notb = qel_blas_lsame(transb, 'N');
  return Checks(name)
      .option(transa, any_trans, 1)
      .option(transb, any_trans, 2)
      .size(m, 3)
      .size(n, 4)
      .size(k, 5)
      .ld(lda, nota ? m : k, 8)
      .ld(ldb, notb ? k : n, 10)
      .ld(ldc, m, 13)
      .reported();
}

// lda is held against m whatever trans says, since A is stored as m by n in either case; trans
// only changes the vector lengths, which are not checked.
bool gemv_rules(std::string_view name, char trans, Int m, Int n, Int lda, Int incx, Int incy) {
  return Checks(name)
      .option(trans, any_trans, 1)
      .size(m, 2)
      .size(n, 3)
      .ld(lda, m, 6)
      .inc(incx, 8)
      .inc(incy, 11)
      .reported();
}

// The increments are checked before lda because the vectors precede the matrix in the argument
// list. With incx = 0 and an lda that is too small, position 5 is reported, not 9.
bool ger_rules(std::string_view name, Int m, Int n, Int incx, Int incy, Int lda) {
  return Checks(name).size(m, 1).size(n, 2).inc(incx, 5).inc(incy, 7).ld(lda, m, 9).reported();
}

// A is square of order n, so n serves both as the size and as the row count for lda.
bool symv_rules(std::string_view name, char uplo, Int n, Int lda, Int incx, Int incy) {
  return Checks(name).option(uplo, "UL", 1).size(n, 2).ld(lda, n, 5).inc(incx, 7).inc(incy, 10).reported();
}

// The single vector moves lda up to position 7, against 9 in the two-vector rules below.
bool syr_rules(std::string_view name, char uplo, Int n, Int incx, Int lda) {
  return Checks(name).option(uplo, "UL", 1).size(n, 2).inc(incx, 5).ld(lda, n, 7).reported();
}

bool syr2_rules(std::string_view name, char uplo, Int n, Int incx, Int incy, Int lda) {
  return Checks(name).option(uplo, "UL", 1).size(n, 2).inc(incx, 5).inc(incy, 7).ld(lda, n, 9).reported();
}

// Serves both the triangular products and the triangular solves, whose argument lists agree. There
// is no alpha in them, so lda is argument 6. A zero on the diagonal is not detected, as the matrix
// is never seen here.
bool trmv_rules(std::string_view name, char uplo, char trans, char diag, Int n, Int lda, Int incx) {
  return Checks(name)
      .option(uplo, "UL", 1)
      .option(trans, any_trans, 2)
      .option(diag, "UN", 3)
      .size(n, 4)
      .ld(lda, n, 6)
      .inc(incx, 8)
      .reported();
}

// The symmetric or Hermitian A has order m when it stands on the left and n on the right, while B
// and C are m by n either way. For m = 5 and n = 2, side 'R' needs lda of at least 2, but ldb and
// ldc of at least 5.
bool symm_rules(std::string_view name, char side, char uplo, Int m, Int n, Int lda, Int ldb, Int ldc) {
  const bool left = qel_blas_lsame(side, 'L');
  return Checks(name)
      .option(side, "LR", 1)
      .option(uplo, "UL", 2)
      .size(m, 3)
      .size(n, 4)
      .ld(lda, left ? m : n, 7)
      .ld(ldb, m, 9)
      .ld(ldc, m, 12)
      .reported();
}

// The caller supplies the accepted trans letters, since the real, complex symmetric and Hermitian
// updates differ there. C has order n; A has n rows when not transposed and k rows otherwise.
bool syrk_rules(std::string_view name, std::string_view trans_letters, char uplo, char trans, Int n, Int k,
                Int lda, Int ldc) {
  const bool notrans = qel_blas_lsame(trans, 'N');
  return Checks(name)
      .option(uplo, "UL", 1)
      .option(trans, trans_letters, 2)
      .size(n, 3)
      .size(k, 4)
      .ld(lda, notrans ? n : k, 7)
      .ld(ldc, n, 10)
      .reported();
}

bool syr2k_rules(std::string_view name, std::string_view trans_letters, char uplo, char trans, Int n, Int k,
                 Int lda, Int ldb, Int ldc) {
  // A and B have the same shape, so one row count serves both leading dimensions.
  const Int rows = qel_blas_lsame(trans, 'N') ? n : k;
  return Checks(name)
      .option(uplo, "UL", 1)
      .option(trans, trans_letters, 2)
      .size(n, 3)
      .size(k, 4)
      .ld(lda, rows, 7)
      .ld(ldb, rows, 9)
      .ld(ldc, n, 12)
      .reported();
}

// Here the side decides only the order of the triangle A: m on the left, n on the right. B is
// overwritten with the result, so there is no third matrix to check.
bool trmm_rules(std::string_view name, char side, char uplo, char transa, char diag, Int m, Int n, Int lda,
                Int ldb) {
  const bool left = qel_blas_lsame(side, 'L');
  return Checks(name)
      .option(side, "LR", 1)
      .option(uplo, "UL", 2)
      .option(transa, any_trans, 3)
      .option(diag, "UN", 4)
      .size(m, 5)
      .size(n, 6)
      .ld(lda, left ? m : n, 9)
      .ld(ldb, m, 11)
      .reported();
}

}  // namespace

// Names shorter than six characters are padded with blanks, as in "DGEMM ", while "DSYR2K" fills
// the width.
bool qel_blas_argcheck_dgemm(char transa, char transb, Int m, Int n, Int k, Int lda, Int ldb, Int ldc) {
  return gemm_rules("DGEMM ", transa, transb, m, n, k, lda, ldb, ldc);
}
bool qel_blas_argcheck_zgemm(char transa, char transb, Int m, Int n, Int k, Int lda, Int ldb, Int ldc) {
  return gemm_rules("ZGEMM ", transa, transb, m, n, k, lda, ldb, ldc);
}

bool qel_blas_argcheck_dgemv(char trans, Int m, Int n, Int lda, Int incx, Int incy) {
  return gemv_rules("DGEMV ", trans, m, n, lda, incx, incy);
}
bool qel_blas_argcheck_zgemv(char trans, Int m, Int n, Int lda, Int incx, Int incy) {
  return gemv_rules("ZGEMV ", trans, m, n, lda, incx, incy);
}

bool qel_blas_argcheck_dger(Int m, Int n, Int incx, Int incy, Int lda) {
  return ger_rules("DGER  ", m, n, incx, incy, lda);
}
bool qel_blas_argcheck_zgeru(Int m, Int n, Int incx, Int incy, Int lda) {
  return ger_rules("ZGERU ", m, n, incx, incy, lda);
}
bool qel_blas_argcheck_zgerc(Int m, Int n, Int incx, Int incy, Int lda) {
  return ger_rules("ZGERC ", m, n, incx, incy, lda);
}

bool qel_blas_argcheck_dsymv(char uplo, Int n, Int lda, Int incx, Int incy) {
  return symv_rules("DSYMV ", uplo, n, lda, incx, incy);
}
bool qel_blas_argcheck_zhemv(char uplo, Int n, Int lda, Int incx, Int incy) {
  return symv_rules("ZHEMV ", uplo, n, lda, incx, incy);
}

bool qel_blas_argcheck_dsyr(char uplo, Int n, Int incx, Int lda) {
  return syr_rules("DSYR  ", uplo, n, incx, lda);
}
bool qel_blas_argcheck_zher(char uplo, Int n, Int incx, Int lda) {
  return syr_rules("ZHER  ", uplo, n, incx, lda);
}

bool qel_blas_argcheck_dsyr2(char uplo, Int n, Int incx, Int incy, Int lda) {
  return syr2_rules("DSYR2 ", uplo, n, incx, incy, lda);
}
bool qel_blas_argcheck_zher2(char uplo, Int n, Int incx, Int incy, Int lda) {
  return syr2_rules("ZHER2 ", uplo, n, incx, incy, lda);
}

bool qel_blas_argcheck_dtrmv(char uplo, char trans, char diag, Int n, Int lda, Int incx) {
  return trmv_rules("DTRMV ", uplo, trans, diag, n, lda, incx);
}
// The solve differs from the product above only in the name that is reported.
bool qel_blas_argcheck_dtrsv(char uplo, char trans, char diag, Int n, Int lda, Int incx) {
  return trmv_rules("DTRSV ", uplo, trans, diag, n, lda, incx);
}
bool qel_blas_argcheck_ztrmv(char uplo, char trans, char diag, Int n, Int lda, Int incx) {
  return trmv_rules("ZTRMV ", uplo, trans, diag, n, lda, incx);
}
bool qel_blas_argcheck_ztrsv(char uplo, char trans, char diag, Int n, Int lda, Int incx) {
  return trmv_rules("ZTRSV ", uplo, trans, diag, n, lda, incx);
}

bool qel_blas_argcheck_dsymm(char side, char uplo, Int m, Int n, Int lda, Int ldb, Int ldc) {
  return symm_rules("DSYMM ", side, uplo, m, n, lda, ldb, ldc);
}
bool qel_blas_argcheck_zsymm(char side, char uplo, Int m, Int n, Int lda, Int ldb, Int ldc) {
  return symm_rules("ZSYMM ", side, uplo, m, n, lda, ldb, ldc);
}
bool qel_blas_argcheck_zhemm(char side, char uplo, Int m, Int n, Int lda, Int ldb, Int ldc) {
  return symm_rules("ZHEMM ", side, uplo, m, n, lda, ldb, ldc);
}

// The real update accepts 'C' as well as 'T', which mean the same for real data.
bool qel_blas_argcheck_dsyrk(char uplo, char trans, Int n, Int k, Int lda, Int ldc) {
  return syrk_rules("DSYRK ", any_trans, uplo, trans, n, k, lda, ldc);
}
// 'C' is rejected here at position 2, because a complex symmetric update has no conjugated form.
bool qel_blas_argcheck_zsyrk(char uplo, char trans, Int n, Int k, Int lda, Int ldc) {
  return syrk_rules("ZSYRK ", sym_trans, uplo, trans, n, k, lda, ldc);
}
// 'T' is rejected here at position 2, because a plain transpose would not give a Hermitian result.
bool qel_blas_argcheck_zherk(char uplo, char trans, Int n, Int k, Int lda, Int ldc) {
  return syrk_rules("ZHERK ", herm_trans, uplo, trans, n, k, lda, ldc);
}

bool qel_blas_argcheck_dsyr2k(char uplo, char trans, Int n, Int k, Int lda, Int ldb, Int ldc) {
  return syr2k_rules("DSYR2K", any_trans, uplo, trans, n, k, lda, ldb, ldc);
}
bool qel_blas_argcheck_zsyr2k(char uplo, char trans, Int n, Int k, Int lda, Int ldb, Int ldc) {
  return syr2k_rules("ZSYR2K", sym_trans, uplo, trans, n, k, lda, ldb, ldc);
}
// The letter sets follow the rank-k checkers above: this one takes 'N' and 'C' only.
bool qel_blas_argcheck_zher2k(char uplo, char trans, Int n, Int k, Int lda, Int ldb, Int ldc) {
  return syr2k_rules("ZHER2K", herm_trans, uplo, trans, n, k, lda, ldb, ldc);
}

bool qel_blas_argcheck_dtrmm(char side, char uplo, char transa, char diag, Int m, Int n, Int lda, Int ldb) {
  return trmm_rules("DTRMM ", side, uplo, transa, diag, m, n, lda, ldb);
}
bool qel_blas_argcheck_dtrsm(char side, char uplo, char transa, char diag, Int m, Int n, Int lda, Int ldb) {
  return trmm_rules("DTRSM ", side, uplo, transa, diag, m, n, lda, ldb);
}
bool qel_blas_argcheck_ztrmm(char side, char uplo, char transa, char diag, Int m, Int n, Int lda, Int ldb) {
  return trmm_rules("ZTRMM ", side, uplo, transa, diag, m, n, lda, ldb);
}
bool qel_blas_argcheck_ztrsm(char side, char uplo, char transa, char diag, Int m, Int n, Int lda, Int ldb) {
  return trmm_rules("ZTRSM ", side, uplo, transa, diag, m, n, lda, ldb);
}

// A letter other than N or T becomes ConjTrans without any complaint, so this must run only after
// a checker has accepted the option.
Op parse_op(char c) {
  if (qel_blas_lsame(c, 'N')) return Op::NoTrans;
  return qel_blas_lsame(c, 'T') ? Op::Trans : Op::ConjTrans;
}
// Whatever is not 'U' reads as Lower; only the earlier check makes that mean 'L'.
Uplo parse_uplo(char c) { return qel_blas_lsame(c, 'U') ? Uplo::Upper : Uplo::Lower; }
Side parse_side(char c) { return qel_blas_lsame(c, 'L') ? Side::Left : Side::Right; }
// The letter 'U' means Unit here but Upper in parse_uplo, so swapping the two arguments would go
// unnoticed.
Diag parse_diag(char c) { return qel_blas_lsame(c, 'U') ? Diag::Unit : Diag::NonUnit; }

}  // namespace qel
