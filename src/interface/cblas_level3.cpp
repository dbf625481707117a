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

}  // namespace

extern "C" {

QEL_EXPORT void cblas_dgemm(cblas_layout layout, cblas_transpose TransA, cblas_transpose TransB, int M, int N,
                            int K, double alpha, const double* A, int lda, const double* B, int ldb,
                            double beta, double* C, int ldc) {
  constexpr const char* name = "cblas_dgemm";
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
    qel::dgemm(tb, ta, &N, &M, &K, &alpha, B, &ldb, A, &lda, &beta, C, &ldc);
  } else if (layout == CblasColMajor) {
    if (lda < std::max(1, an ? M : K)) return qel::qel_serv_cblas_xerbla(name, 9);
    if (ldb < std::max(1, bn ? K : N)) return qel::qel_serv_cblas_xerbla(name, 11);
    if (ldc < std::max(1, M)) return qel::qel_serv_cblas_xerbla(name, 14);
    qel::dgemm(ta, tb, &M, &N, &K, &alpha, A, &lda, B, &ldb, &beta, C, &ldc);
  } else {
    qel::qel_serv_cblas_xerbla(name, 1);
  }
}

QEL_EXPORT void cblas_zgemm(cblas_layout layout, cblas_transpose TransA, cblas_transpose TransB, int M, int N,
                            int K, const void* alpha, const void* A, int lda, const void* B, int ldb,
                            const void* beta, void* C, int ldc) {
  constexpr const char* name = "cblas_zgemm";
  const char* const ta = trans_char(TransA);
  const char* const tb = trans_char(TransB);
  const bool an = TransA == CblasNoTrans, bn = TransB == CblasNoTrans;
  const auto* al = static_cast<const qel::zcomplex*>(alpha);
  const auto* be = static_cast<const qel::zcomplex*>(beta);
  const auto* a = static_cast<const qel::zcomplex*>(A);
  const auto* b = static_cast<const qel::zcomplex*>(B);
  auto* c = static_cast<qel::zcomplex*>(C);
  if (ta == nullptr) return qel::qel_serv_cblas_xerbla(name, 2);
  if (tb == nullptr) return qel::qel_serv_cblas_xerbla(name, 3);
  if (M < 0) return qel::qel_serv_cblas_xerbla(name, 4);
  if (N < 0) return qel::qel_serv_cblas_xerbla(name, 5);
  if (K < 0) return qel::qel_serv_cblas_xerbla(name, 6);
  if (layout == CblasRowMajor) {
    if (lda < std::max(1, an ? K : M)) return qel::qel_serv_cblas_xerbla(name, 9);
    if (ldb < std::max(1, bn ? N : K)) return qel::qel_serv_cblas_xerbla(name, 11);
    if (ldc < std::max(1, N)) return qel::qel_serv_cblas_xerbla(name, 14);
    // C' = op(B)' op(A)': the operands, their options and M with N swap (a conjugated operand
    // stays conjugated).
    qel::zgemm(tb, ta, &N, &M, &K, al, b, &ldb, a, &lda, be, c, &ldc);
  } else if (layout == CblasColMajor) {
    if (lda < std::max(1, an ? M : K)) return qel::qel_serv_cblas_xerbla(name, 9);
    if (ldb < std::max(1, bn ? K : N)) return qel::qel_serv_cblas_xerbla(name, 11);
    if (ldc < std::max(1, M)) return qel::qel_serv_cblas_xerbla(name, 14);
    qel::zgemm(ta, tb, &M, &N, &K, al, a, &lda, b, &ldb, be, c, &ldc);
  } else {
    qel::qel_serv_cblas_xerbla(name, 1);
  }
}

}  // extern "C"
