// The CBLAS level-3 functions: check the codes, sizes and leading dimensions, report the first bad
// one under the function's own name, and call the Fortran-style entry, a row-major request as the
// column-major request for the transposed problem.
#include <algorithm>
#include <cstdint>

#include "core/types.h"
#include "interface/blas_level3.h"
#include "interface/export.h"
#include "qel/cblas.h"
#include "service/error.h"

namespace {

/// The option character of a transpose code, or null for a code that is not one.
const char* trans_char(int code) {
  switch (code) {
    case CblasNoTrans:
      return "N";
    case CblasTrans:
      return "T";
    case CblasConjTrans:
      return "C";
    default:
      return nullptr;
  }
}

/// The option characters of the side, triangle and diagonal codes (null for a bad code); a
/// row-major request flips the side and the triangle.
const char* side_char(int code, bool flip) {
  if (code != CblasLeft && code != CblasRight) return nullptr;
  return (code == CblasLeft) != flip ? "L" : "R";
}
const char* uplo_char(int code, bool flip) {
  if (code != CblasUpper && code != CblasLower) return nullptr;
  return (code == CblasUpper) != flip ? "U" : "L";
}
const char* diag_char(int code) {
  if (code == CblasNonUnit) return "N";
  if (code == CblasUnit) return "U";
  return nullptr;
}

template <class T>
using trxm_entry_fn = void(const char*, const char*, const char*, const char*, const std::int32_t*,
                           const std::int32_t*, const T*, const T*, const std::int32_t*, T*,
                           const std::int32_t*);

/// The triangular multiply and solve: Side 2, Uplo 3, TransA 4, Diag 5, M 6, N 7, then lda 10 and
/// ldb 12 against the layout; a row-major B is the column-major N x M B' with A on the other side.
template <class T>
void cblas_trxm(const char* name, trxm_entry_fn<T>* entry, int layout, int side, int uplo, int transa,
                int diag, int m, int n, const T* alpha, const T* a, int lda, T* b, int ldb) {
  const bool row = layout == CblasRowMajor;
  const char* const ta = trans_char(transa);
  if (side_char(side, false) == nullptr) return qel::qel_serv_cblas_xerbla(name, 2);
  if (uplo_char(uplo, false) == nullptr) return qel::qel_serv_cblas_xerbla(name, 3);
  if (ta == nullptr) return qel::qel_serv_cblas_xerbla(name, 4);
  if (diag_char(diag) == nullptr) return qel::qel_serv_cblas_xerbla(name, 5);
  if (m < 0) return qel::qel_serv_cblas_xerbla(name, 6);
  if (n < 0) return qel::qel_serv_cblas_xerbla(name, 7);
  if (!row && layout != CblasColMajor) return qel::qel_serv_cblas_xerbla(name, 1);
  const int ka = side == CblasLeft ? m : n;
  if (lda < std::max(1, ka)) return qel::qel_serv_cblas_xerbla(name, 10);
  if (ldb < std::max(1, row ? n : m)) return qel::qel_serv_cblas_xerbla(name, 12);
  if (row) {
    entry(side_char(side, true), uplo_char(uplo, true), ta, diag_char(diag), &n, &m, alpha, a, &lda, b, &ldb);
  } else {
    entry(side_char(side, false), uplo_char(uplo, false), ta, diag_char(diag), &m, &n, alpha, a, &lda, b,
          &ldb);
  }
}

/// The general multiply of either element type: check the codes, sizes and leading dimensions in
/// the CBLAS order and call the Fortran-style entry; a row-major request multiplies the transposed
/// operands in swapped order (a conjugated operand stays conjugated).
template <class T, auto Entry>
void cblas_gemm(const char* name, int layout, int TransA, int TransB, int M, int N, int K, const T* alpha,
                const T* A, int lda, const T* B, int ldb, const T* beta, T* C, int ldc) {
  const char* const ta = trans_char(TransA);
  const char* const tb = trans_char(TransB);
  const bool an = TransA == CblasNoTrans, bn = TransB == CblasNoTrans;
  if (ta == nullptr) return qel::qel_serv_cblas_xerbla(name, 2);
  if (tb == nullptr) return qel::qel_serv_cblas_xerbla(name, 3);
  if (M < 0) return qel::qel_serv_cblas_xerbla(name, 4);
  if (N < 0) return qel::qel_serv_cblas_xerbla(name, 5);
  if (K < 0) return qel::qel_serv_cblas_xerbla(name, 6);
  if (layout == CblasRowMajor) {
    if (lda < std::max(1, an ? K : M)) return qel::qel_serv_cblas_xerbla(name, 9);
    if (ldb < std::max(1, bn ? N : K)) return qel::qel_serv_cblas_xerbla(name, 11);
    if (ldc < std::max(1, N)) return qel::qel_serv_cblas_xerbla(name, 14);
    // C' = op(B)' op(A)': the operands, their options and M with N swap.
    Entry(tb, ta, &N, &M, &K, alpha, B, &ldb, A, &lda, beta, C, &ldc);
  } else if (layout == CblasColMajor) {
    if (lda < std::max(1, an ? M : K)) return qel::qel_serv_cblas_xerbla(name, 9);
    if (ldb < std::max(1, bn ? K : N)) return qel::qel_serv_cblas_xerbla(name, 11);
    if (ldc < std::max(1, M)) return qel::qel_serv_cblas_xerbla(name, 14);
    Entry(ta, tb, &M, &N, &K, alpha, A, &lda, B, &ldb, beta, C, &ldc);
  } else {
    qel::qel_serv_cblas_xerbla(name, 1);
  }
}

/// The symmetric and Hermitian multiplies: Side 2, Uplo 3, M 4, N 5, then lda 8, ldb 10 and ldc
/// 13 against the layout; a row-major request is the column-major one with M and N, the side and
/// the triangle swapped (the transposed view of a Hermitian triangle is Hermitian again).
template <class T, class Entry>
void cblas_symm(const char* name, Entry entry, int layout, int side, int uplo, int m, int n, const T* alpha,
                const T* a, int lda, const T* b, int ldb, const T* beta, T* c, int ldc) {
  const bool row = layout == CblasRowMajor;
  if (side_char(side, false) == nullptr) return qel::qel_serv_cblas_xerbla(name, 2);
  if (uplo_char(uplo, false) == nullptr) return qel::qel_serv_cblas_xerbla(name, 3);
  if (m < 0) return qel::qel_serv_cblas_xerbla(name, 4);
  if (n < 0) return qel::qel_serv_cblas_xerbla(name, 5);
  if (!row && layout != CblasColMajor) return qel::qel_serv_cblas_xerbla(name, 1);
  const int ka = side == CblasLeft ? m : n, rows = row ? n : m;
  if (lda < std::max(1, ka)) return qel::qel_serv_cblas_xerbla(name, 8);
  if (ldb < std::max(1, rows)) return qel::qel_serv_cblas_xerbla(name, 10);
  if (ldc < std::max(1, rows)) return qel::qel_serv_cblas_xerbla(name, 13);
  if (row) {
    entry(side_char(side, true), uplo_char(uplo, true), &n, &m, alpha, a, &lda, b, &ldb, beta, c, &ldc);
  } else {
    entry(side_char(side, false), uplo_char(uplo, false), &m, &n, alpha, a, &lda, b, &ldb, beta, c, &ldc);
  }
}

/// The transposes a rank-k or rank-2k update takes: all three for real data, 111 and 112 for the
/// complex symmetric ones, 111 and 113 for the Hermitian ones.
enum class Update { Real, Symmetric, Hermitian };

/// The transpose character of an update, or null for a code the update does not take.
const char* update_trans(int code, Update kind) {
  if (kind == Update::Real) return trans_char(code);
  const bool herm = kind == Update::Hermitian;
  if (code == CblasNoTrans) return "N";
  if (code == (herm ? CblasConjTrans : CblasTrans)) return herm ? "C" : "T";
  return nullptr;
}

/// The first bad argument of an update, or 0: Uplo 2, Trans 3, N 4, K 5, the layout 1, then
/// lda 8, ldb 10 (rank-2k updates, ldb not null) and ldc at `ldc_pos`.
int update_error(int layout, int uplo, int trans, Update kind, int n, int k, int lda, const int* ldb, int ldc,
                 int ldc_pos) {
  const bool row = layout == CblasRowMajor;
  if (uplo_char(uplo, false) == nullptr) return 2;
  if (update_trans(trans, kind) == nullptr) return 3;
  if (n < 0) return 4;
  if (k < 0) return 5;
  if (!row && layout != CblasColMajor) return 1;
  const int ka = (trans == CblasNoTrans) != row ? n : k;
  if (lda < std::max(1, ka)) return 8;
  if (ldb != nullptr && *ldb < std::max(1, ka)) return 10;
  if (ldc < std::max(1, n)) return ldc_pos;
  return 0;
}

/// The form a valid update passes on: its own, or for a row-major request the other one.
const char* update_form(int layout, int trans, Update kind) {
  if (layout != CblasRowMajor) return update_trans(trans, kind);
  if (trans != CblasNoTrans) return "N";
  return kind == Update::Hermitian ? "C" : "T";
}

}  // namespace

extern "C" {

QEL_EXPORT void cblas_dgemm(cblas_layout layout, cblas_transpose TransA, cblas_transpose TransB, int M, int N,
                            int K, double alpha, const double* A, int lda, const double* B, int ldb,
                            double beta, double* C, int ldc) {
  cblas_gemm<double, &qel::dgemm>("cblas_dgemm", layout, TransA, TransB, M, N, K, &alpha, A, lda, B, ldb,
                                  &beta, C, ldc);
}

QEL_EXPORT void cblas_zgemm(cblas_layout layout, cblas_transpose TransA, cblas_transpose TransB, int M, int N,
                            int K, const void* alpha, const void* A, int lda, const void* B, int ldb,
                            const void* beta, void* C, int ldc) {
  using qel::zcomplex;
  cblas_gemm<zcomplex, &qel::zgemm>("cblas_zgemm", layout, TransA, TransB, M, N, K,
                                    static_cast<const zcomplex*>(alpha), static_cast<const zcomplex*>(A), lda,
                                    static_cast<const zcomplex*>(B), ldb, static_cast<const zcomplex*>(beta),
                                    static_cast<zcomplex*>(C), ldc);
}

QEL_EXPORT void cblas_dtrsm(cblas_layout layout, cblas_side Side, cblas_uplo Uplo, cblas_transpose TransA,
                            cblas_diag Diag, int M, int N, double alpha, const double* A, int lda, double* B,
                            int ldb) {
  cblas_trxm<double>("cblas_dtrsm", qel::dtrsm, layout, Side, Uplo, TransA, Diag, M, N, &alpha, A, lda, B,
                     ldb);
}

QEL_EXPORT void cblas_dtrmm(cblas_layout layout, cblas_side Side, cblas_uplo Uplo, cblas_transpose TransA,
                            cblas_diag Diag, int M, int N, double alpha, const double* A, int lda, double* B,
                            int ldb) {
  cblas_trxm<double>("cblas_dtrmm", qel::dtrmm, layout, Side, Uplo, TransA, Diag, M, N, &alpha, A, lda, B,
                     ldb);
}

QEL_EXPORT void cblas_ztrsm(cblas_layout layout, cblas_side Side, cblas_uplo Uplo, cblas_transpose TransA,
                            cblas_diag Diag, int M, int N, const void* alpha, const void* A, int lda, void* B,
                            int ldb) {
  using qel::zcomplex;
  cblas_trxm<zcomplex>("cblas_ztrsm", qel::ztrsm, layout, Side, Uplo, TransA, Diag, M, N,
                       static_cast<const zcomplex*>(alpha), static_cast<const zcomplex*>(A), lda,
                       static_cast<zcomplex*>(B), ldb);
}

QEL_EXPORT void cblas_ztrmm(cblas_layout layout, cblas_side Side, cblas_uplo Uplo, cblas_transpose TransA,
                            cblas_diag Diag, int M, int N, const void* alpha, const void* A, int lda, void* B,
                            int ldb) {
  using qel::zcomplex;
  cblas_trxm<zcomplex>("cblas_ztrmm", qel::ztrmm, layout, Side, Uplo, TransA, Diag, M, N,
                       static_cast<const zcomplex*>(alpha), static_cast<const zcomplex*>(A), lda,
                       static_cast<zcomplex*>(B), ldb);
}

QEL_EXPORT void cblas_dsymm(cblas_layout layout, cblas_side Side, cblas_uplo Uplo, int M, int N, double alpha,
                            const double* A, int lda, const double* B, int ldb, double beta, double* C,
                            int ldc) {
  cblas_symm<double>("cblas_dsymm", qel::dsymm, layout, Side, Uplo, M, N, &alpha, A, lda, B, ldb, &beta, C,
                     ldc);
}

QEL_EXPORT void cblas_dsyrk(cblas_layout layout, cblas_uplo Uplo, cblas_transpose Trans, int N, int K,
                            double alpha, const double* A, int lda, double beta, double* C, int ldc) {
  if (const int bad = update_error(layout, Uplo, Trans, Update::Real, N, K, lda, nullptr, ldc, 11))
    return qel::qel_serv_cblas_xerbla("cblas_dsyrk", bad);
  // Row-major: the flipped triangle of C' with the transposed form.
  const char* const tr = update_form(layout, Trans, Update::Real);
  qel::dsyrk(uplo_char(Uplo, layout == CblasRowMajor), tr, &N, &K, &alpha, A, &lda, &beta, C, &ldc);
}

QEL_EXPORT void cblas_dsyr2k(cblas_layout layout, cblas_uplo Uplo, cblas_transpose Trans, int N, int K,
                             double alpha, const double* A, int lda, const double* B, int ldb, double beta,
                             double* C, int ldc) {
  if (const int bad = update_error(layout, Uplo, Trans, Update::Real, N, K, lda, &ldb, ldc, 13))
    return qel::qel_serv_cblas_xerbla("cblas_dsyr2k", bad);
  const char* const tr = update_form(layout, Trans, Update::Real);
  qel::dsyr2k(uplo_char(Uplo, layout == CblasRowMajor), tr, &N, &K, &alpha, A, &lda, B, &ldb, &beta, C, &ldc);
}

QEL_EXPORT void cblas_zsymm(cblas_layout layout, cblas_side Side, cblas_uplo Uplo, int M, int N,
                            const void* alpha, const void* A, int lda, const void* B, int ldb,
                            const void* beta, void* C, int ldc) {
  using qel::zcomplex;
  cblas_symm<zcomplex>("cblas_zsymm", qel::zsymm, layout, Side, Uplo, M, N,
                       static_cast<const zcomplex*>(alpha), static_cast<const zcomplex*>(A), lda,
                       static_cast<const zcomplex*>(B), ldb, static_cast<const zcomplex*>(beta),
                       static_cast<zcomplex*>(C), ldc);
}

QEL_EXPORT void cblas_zhemm(cblas_layout layout, cblas_side Side, cblas_uplo Uplo, int M, int N,
                            const void* alpha, const void* A, int lda, const void* B, int ldb,
                            const void* beta, void* C, int ldc) {
  using qel::zcomplex;
  cblas_symm<zcomplex>("cblas_zhemm", qel::zhemm, layout, Side, Uplo, M, N,
                       static_cast<const zcomplex*>(alpha), static_cast<const zcomplex*>(A), lda,
                       static_cast<const zcomplex*>(B), ldb, static_cast<const zcomplex*>(beta),
                       static_cast<zcomplex*>(C), ldc);
}

QEL_EXPORT void cblas_zsyrk(cblas_layout layout, cblas_uplo Uplo, cblas_transpose Trans, int N, int K,
                            const void* alpha, const void* A, int lda, const void* beta, void* C, int ldc) {
  using qel::zcomplex;
  if (const int bad = update_error(layout, Uplo, Trans, Update::Symmetric, N, K, lda, nullptr, ldc, 11))
    return qel::qel_serv_cblas_xerbla("cblas_zsyrk", bad);
  const char* const tr = update_form(layout, Trans, Update::Symmetric);
  qel::zsyrk(uplo_char(Uplo, layout == CblasRowMajor), tr, &N, &K, static_cast<const zcomplex*>(alpha),
             static_cast<const zcomplex*>(A), &lda, static_cast<const zcomplex*>(beta),
             static_cast<zcomplex*>(C), &ldc);
}

QEL_EXPORT void cblas_zherk(cblas_layout layout, cblas_uplo Uplo, cblas_transpose Trans, int N, int K,
                            double alpha, const void* A, int lda, double beta, void* C, int ldc) {
  using qel::zcomplex;
  if (const int bad = update_error(layout, Uplo, Trans, Update::Hermitian, N, K, lda, nullptr, ldc, 11))
    return qel::qel_serv_cblas_xerbla("cblas_zherk", bad);
  const char* const tr = update_form(layout, Trans, Update::Hermitian);
  qel::zherk(uplo_char(Uplo, layout == CblasRowMajor), tr, &N, &K, &alpha, static_cast<const zcomplex*>(A),
             &lda, &beta, static_cast<zcomplex*>(C), &ldc);
}

QEL_EXPORT void cblas_zsyr2k(cblas_layout layout, cblas_uplo Uplo, cblas_transpose Trans, int N, int K,
                             const void* alpha, const void* A, int lda, const void* B, int ldb,
                             const void* beta, void* C, int ldc) {
  using qel::zcomplex;
  if (const int bad = update_error(layout, Uplo, Trans, Update::Symmetric, N, K, lda, &ldb, ldc, 13))
    return qel::qel_serv_cblas_xerbla("cblas_zsyr2k", bad);
  const char* const tr = update_form(layout, Trans, Update::Symmetric);
  qel::zsyr2k(uplo_char(Uplo, layout == CblasRowMajor), tr, &N, &K, static_cast<const zcomplex*>(alpha),
              static_cast<const zcomplex*>(A), &lda, static_cast<const zcomplex*>(B), &ldb,
              static_cast<const zcomplex*>(beta), static_cast<zcomplex*>(C), &ldc);
}

QEL_EXPORT void cblas_zher2k(cblas_layout layout, cblas_uplo Uplo, cblas_transpose Trans, int N, int K,
                             const void* alpha, const void* A, int lda, const void* B, int ldb, double beta,
                             void* C, int ldc) {
  using qel::zcomplex;
  if (const int bad = update_error(layout, Uplo, Trans, Update::Hermitian, N, K, lda, &ldb, ldc, 13))
    return qel::qel_serv_cblas_xerbla("cblas_zher2k", bad);
  const char* const tr = update_form(layout, Trans, Update::Hermitian);
  const bool row = layout == CblasRowMajor;
  const zcomplex* const al = static_cast<const zcomplex*>(alpha);
  // Read as the column-major update of the flipped triangle, the two scalars trade places: the
  // conjugate of alpha restores them (its imaginary part as 0 - im, so a zero stays +0).
  const zcomplex flipped{al->re, 0.0 - al->im};
  qel::zher2k(uplo_char(Uplo, row), tr, &N, &K, row ? &flipped : al, static_cast<const zcomplex*>(A), &lda,
              static_cast<const zcomplex*>(B), &ldb, &beta, static_cast<zcomplex*>(C), &ldc);
}

}  // extern "C"
