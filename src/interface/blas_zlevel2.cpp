// The Fortran-style entries of the complex matrix-vector operations and their CBLAS functions.
//
// A CBLAS function checks its layout code first, then its other codes, sizes, leading dimension and
// increments in its own order, and reports the first bad one by its CBLAS position under its own
// name. A row-major request becomes the column-major request of the transposed problem. Where that
// problem would need the conjugate of the matrix, the function works on conjugates instead: it
// passes conjugated scalars, contiguous conjugated copies of input vectors, and conjugates an output
// vector in place before the call and back after it. Every check is made before anything is copied
// or conjugated, so a report leaves the caller's arrays as they were. A copy that cannot be
// allocated is reported as "Not enough work memory" under the function's name, and the call returns
// with every array as it was.
#include "interface/blas_zlevel2.h"

#include <algorithm>

#include "blas/dispatch/zlevel2.h"
#include "blas/drivers/zgemv_omp.h"
#include "interface/argcheck.h"
#include "interface/cblas_codes.h"
#include "interface/export.h"
#include "interface/level2_shared.h"
#include "qel/cblas.h"
#include "service/error.h"
#include "service/memory.h"

namespace qel {

void zgemv(const char* trans, const f_int* m, const f_int* n, const zcomplex* alpha, const zcomplex* a,
           const f_int* lda, const zcomplex* x, const f_int* incx, const zcomplex* beta, zcomplex* y,
           const f_int* incy) {
  level2::gemv_entry(qel_blas_argcheck_zgemv, qel_blas_zgemv, trans, m, n, alpha, a, lda, x, incx, beta, y,
                     incy);
}

void zgeru(const f_int* m, const f_int* n, const zcomplex* alpha, const zcomplex* x, const f_int* incx,
           const zcomplex* y, const f_int* incy, zcomplex* a, const f_int* lda) {
  level2::ger_entry(qel_blas_argcheck_zgeru, qel_blas_xzgeru, m, n, alpha, x, incx, y, incy, a, lda);
}

void zgerc(const f_int* m, const f_int* n, const zcomplex* alpha, const zcomplex* x, const f_int* incx,
           const zcomplex* y, const f_int* incy, zcomplex* a, const f_int* lda) {
  level2::ger_entry(qel_blas_argcheck_zgerc, qel_blas_xzgerc, m, n, alpha, x, incx, y, incy, a, lda);
}

void zhemv(const char* uplo, const f_int* n, const zcomplex* alpha, const zcomplex* a, const f_int* lda,
           const zcomplex* x, const f_int* incx, const zcomplex* beta, zcomplex* y, const f_int* incy) {
  level2::symv_entry(qel_blas_argcheck_zhemv, qel_blas_xzhemv, uplo, n, alpha, a, lda, x, incx, beta, y,
                     incy);
}

void zher(const char* uplo, const f_int* n, const double* alpha, const zcomplex* x, const f_int* incx,
          zcomplex* a, const f_int* lda) {
  level2::syr_entry(qel_blas_argcheck_zher, qel_blas_xzher, uplo, n, alpha, x, incx, a, lda);
}

void zher2(const char* uplo, const f_int* n, const zcomplex* alpha, const zcomplex* x, const f_int* incx,
           const zcomplex* y, const f_int* incy, zcomplex* a, const f_int* lda) {
  level2::syr2_entry(qel_blas_argcheck_zher2, qel_blas_xzher2, uplo, n, alpha, x, incx, y, incy, a, lda);
}

void ztrmv(const char* uplo, const char* trans, const char* diag, const f_int* n, const zcomplex* a,
           const f_int* lda, zcomplex* x, const f_int* incx) {
  level2::trxv_entry(qel_blas_argcheck_ztrmv, qel_blas_xztrmv, uplo, trans, diag, n, a, lda, x, incx);
}

void ztrsv(const char* uplo, const char* trans, const char* diag, const f_int* n, const zcomplex* a,
           const f_int* lda, zcomplex* x, const f_int* incx) {
  level2::trxv_entry(qel_blas_argcheck_ztrsv, qel_blas_xztrsv, uplo, trans, diag, n, a, lda, x, incx);
}

}  // namespace qel

namespace {

using qel::f_int;
using qel::Int;
using qel::zcomplex;

const zcomplex* zc(const void* p) { return static_cast<const zcomplex*>(p); }
zcomplex* zm(void* p) { return static_cast<zcomplex*>(p); }

using qel::level2::report;

/// The conjugate as the wrappers form it: the imaginary part becomes 0.0 minus itself.
zcomplex conj0(zcomplex z) { return {z.re, 0.0 - z.im}; }

/// The step between stored elements, formed in 64 bits (|INT_MIN| does not fit 32).
Int stride(int inc) { return inc < 0 ? -static_cast<Int>(inc) : static_cast<Int>(inc); }

/// A contiguous conjugated copy of the n-element vector x (increment inc), in logical order, in a
/// block from the host allocator; null when the block cannot be had.
class ConjCopy {
 public:
  ConjCopy(Int n, const zcomplex* x, int inc)
      : p_(static_cast<zcomplex*>(
            qel::qel_serv_malloc(static_cast<std::uint64_t>(n) * sizeof(zcomplex), 128))) {
    if (p_ == nullptr) return;
    const Int step = stride(inc);
    for (Int k = 0; k < n; ++k) {
      // Read forward from the start; a negative increment fills the copy from its end.
      const zcomplex v = conj0(x[k * step]);
      p_[inc < 0 ? n - 1 - k : k] = v;
    }
  }
  ~ConjCopy() { qel::qel_serv_free(p_); }
  ConjCopy(const ConjCopy&) = delete;
  ConjCopy& operator=(const ConjCopy&) = delete;
  explicit operator bool() const { return p_ != nullptr; }
  const zcomplex* get() const { return p_; }

 private:
  zcomplex* p_;
};

/// Replaces the imaginary parts of the n stored elements of x by 0.0 minus themselves.
void conjugate_in_place(Int n, zcomplex* x, int inc) {
  const Int step = stride(inc);
  if (step == 0) {
    x[0] = conj0(x[0]);
    return;
  }
  for (Int k = 0; k < n; ++k) x[k * step] = conj0(x[k * step]);
}

void report_no_memory(const char* name) { qel::qel_serv_print(qel::msg_no_memory, {name}); }

using TriangularEntry = void(const char* uplo, const char* trans, const char* diag, const f_int* n,
                             const zcomplex* a, const f_int* lda, zcomplex* x, const f_int* incx);

/// cblas_ztrmv and cblas_ztrsv: every check first, in CBLAS order, then the column-major request.
/// Row-major with the conjugate transpose works on conj(x) with the matrix read as it lies,
/// conj(x) := op(A')*conj(x), so x is conjugated in place before the call and back after it.
void triangular(TriangularEntry* entry, const char* name, int layout, int Uplo, int TransA, int Diag, int N,
                const void* A, int lda, void* X, int incX) {
  using namespace qel;
  char u, t, d;
  if (level2::bad_triangular(name, layout, Uplo, TransA, Diag, N, lda, incX, u, t, d)) return;
  const bool row = layout == cblas_row_major;
  const bool conjugate = row && TransA == cblas_conj_trans && N >= 1;
  if (conjugate) conjugate_in_place(N, zm(X), incX);
  entry(&u, &t, &d, &N, zc(A), &lda, zm(X), &incX);
  if (conjugate) conjugate_in_place(N, zm(X), incX);
}

const f_int kOne = 1;

}  // namespace

extern "C" {

QEL_EXPORT void cblas_zgemv(const enum CBLAS_LAYOUT layout, const enum CBLAS_TRANSPOSE TransA, const int M,
                            const int N, const void* alpha, const void* A, const int lda, const void* X,
                            const int incX, const void* beta, void* Y, const int incY) {
  using namespace qel;
  constexpr const char* name = "cblas_zgemv";
  if (layout == cblas_col_major) {
    if (!valid_trans(TransA)) return (void)report(name, 2);
    if (M < 0) return (void)report(name, 3);
    if (N < 0) return (void)report(name, 4);
    if (lda < std::max(1, M)) return (void)report(name, 7);
    if (incX == 0) return (void)report(name, 9);
    if (incY == 0) return (void)report(name, 12);
    const char trans = trans_letter(TransA);
    qel::zgemv(&trans, &M, &N, zc(alpha), zc(A), &lda, zc(X), &incX, zc(beta), zm(Y), &incY);
    return;
  }
  if (layout != cblas_row_major) return (void)report(name, 1);
  // Row-major: the sizes come before the transpose code.
  if (M < 0) return (void)report(name, 3);
  if (N < 0) return (void)report(name, 4);
  if (lda < std::max(1, N)) return (void)report(name, 7);
  if (incX == 0) return (void)report(name, 9);
  if (incY == 0) return (void)report(name, 12);
  if (!valid_trans(TransA)) return (void)report(name, 2);
  if (TransA != cblas_conj_trans) {
    const char trans = flipped_trans_letter(TransA);
    qel::zgemv(&trans, &N, &M, zc(alpha), zc(A), &lda, zc(X), &incX, zc(beta), zm(Y), &incY);
    return;
  }
  // y := alpha*A^H*x + beta*y on the row-major A is conj(y) := conj(alpha)*A'*conj(x) + conj(beta)*conj(y)
  // on its column-major view A'.
  const zcomplex calpha = conj0(*zc(alpha)), cbeta = conj0(*zc(beta));
  const char trans = 'N';
  if (M < 1) {
    qel::zgemv(&trans, &N, &M, &calpha, zc(A), &lda, zc(X), &incX, &cbeta, zm(Y), &incY);
    return;
  }
  const ConjCopy xc(M, zc(X), incX);
  if (!xc) return report_no_memory(name);
  if (N >= 1) conjugate_in_place(N, zm(Y), incY);
  qel::zgemv(&trans, &N, &M, &calpha, zc(A), &lda, xc.get(), &kOne, &cbeta, zm(Y), &incY);
  if (N >= 1) conjugate_in_place(N, zm(Y), incY);
}

QEL_EXPORT void cblas_zgeru(const enum CBLAS_LAYOUT layout, const int M, const int N, const void* alpha,
                            const void* X, const int incX, const void* Y, const int incY, void* A,
                            const int lda) {
  using namespace qel;
  constexpr const char* name = "cblas_zgeru";
  if (level2::bad_ger(name, layout, M, N, incX, incY, lda)) return;
  const bool row = layout == cblas_row_major;
  if (row) {
    qel::zgeru(&N, &M, zc(alpha), zc(Y), &incY, zc(X), &incX, zm(A), &lda);
  } else {
    qel::zgeru(&M, &N, zc(alpha), zc(X), &incX, zc(Y), &incY, zm(A), &lda);
  }
}

QEL_EXPORT void cblas_zgerc(const enum CBLAS_LAYOUT layout, const int M, const int N, const void* alpha,
                            const void* X, const int incX, const void* Y, const int incY, void* A,
                            const int lda) {
  using namespace qel;
  constexpr const char* name = "cblas_zgerc";
  if (level2::bad_ger(name, layout, M, N, incX, incY, lda)) return;
  const bool row = layout == cblas_row_major;
  if (!row) {
    qel::zgerc(&M, &N, zc(alpha), zc(X), &incX, zc(Y), &incY, zm(A), &lda);
    return;
  }
  // The transpose of A + alpha*x*y^H is A' + alpha*conj(y)*x^T.
  if (N < 1) {
    qel::zgeru(&N, &M, zc(alpha), zc(Y), &incY, zc(X), &incX, zm(A), &lda);
    return;
  }
  const ConjCopy yc(N, zc(Y), incY);
  if (!yc) return report_no_memory(name);
  qel::zgeru(&N, &M, zc(alpha), yc.get(), &kOne, zc(X), &incX, zm(A), &lda);
}

QEL_EXPORT void cblas_zhemv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N,
                            const void* alpha, const void* A, const int lda, const void* X, const int incX,
                            const void* beta, void* Y, const int incY) {
  using namespace qel;
  constexpr const char* name = "cblas_zhemv";
  if (level2::bad_symv(name, layout, Uplo, N, lda, incX, incY)) return;
  const bool row = layout == cblas_row_major;
  const char uplo = uplo_letter(Uplo, row);
  if (!row) {
    qel::zhemv(&uplo, &N, zc(alpha), zc(A), &lda, zc(X), &incX, zc(beta), zm(Y), &incY);
    return;
  }
  // The stored triangle read column-major with the flipped uplo is conj(A): conj(y) :=
  // conj(alpha)*conj(A)*conj(x) + conj(beta)*conj(y).
  const zcomplex calpha = conj0(*zc(alpha)), cbeta = conj0(*zc(beta));
  if (N < 1) {
    qel::zhemv(&uplo, &N, &calpha, zc(A), &lda, zc(X), &incX, &cbeta, zm(Y), &incY);
    return;
  }
  const ConjCopy xc(N, zc(X), incX);
  if (!xc) return report_no_memory(name);
  conjugate_in_place(N, zm(Y), incY);
  qel::zhemv(&uplo, &N, &calpha, zc(A), &lda, xc.get(), &kOne, &cbeta, zm(Y), &incY);
  conjugate_in_place(N, zm(Y), incY);
}

QEL_EXPORT void cblas_zher(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N,
                           const double alpha, const void* X, const int incX, void* A, const int lda) {
  using namespace qel;
  constexpr const char* name = "cblas_zher";
  if (level2::bad_syr(name, layout, Uplo, N, incX, lda)) return;
  const bool row = layout == cblas_row_major;
  const char uplo = uplo_letter(Uplo, row);
  if (!row || N < 1) {
    qel::zher(&uplo, &N, &alpha, zc(X), &incX, zm(A), &lda);
    return;
  }
  // The transpose of A + alpha*x*x^H is A' + alpha*conj(x)*conj(x)^H.
  const ConjCopy xc(N, zc(X), incX);
  if (!xc) return report_no_memory(name);
  qel::zher(&uplo, &N, &alpha, xc.get(), &kOne, zm(A), &lda);
}

QEL_EXPORT void cblas_zher2(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo, const int N,
                            const void* alpha, const void* X, const int incX, const void* Y, const int incY,
                            void* A, const int lda) {
  using namespace qel;
  constexpr const char* name = "cblas_zher2";
  if (level2::bad_syr2(name, layout, Uplo, N, incX, incY, lda)) return;
  const bool row = layout == cblas_row_major;
  const char uplo = uplo_letter(Uplo, row);
  if (!row || N < 1) {
    qel::zher2(&uplo, &N, zc(alpha), zc(X), &incX, zc(Y), &incY, zm(A), &lda);
    return;
  }
  // The transpose of A + alpha*x*y^H + conj(alpha)*y*x^H is
  // A' + alpha*conj(y)*conj(x)^H + conj(alpha)*conj(x)*conj(y)^H: the conjugated vectors trade places.
  const ConjCopy xc(N, zc(X), incX);
  if (!xc) return report_no_memory(name);
  const ConjCopy yc(N, zc(Y), incY);
  if (!yc) return report_no_memory(name);
  qel::zher2(&uplo, &N, zc(alpha), yc.get(), &kOne, xc.get(), &kOne, zm(A), &lda);
}

QEL_EXPORT void cblas_ztrmv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo,
                            const enum CBLAS_TRANSPOSE TransA, const enum CBLAS_DIAG Diag, const int N,
                            const void* A, const int lda, void* X, const int incX) {
  triangular(&qel::ztrmv, "cblas_ztrmv", layout, Uplo, TransA, Diag, N, A, lda, X, incX);
}

QEL_EXPORT void cblas_ztrsv(const enum CBLAS_LAYOUT layout, const enum CBLAS_UPLO Uplo,
                            const enum CBLAS_TRANSPOSE TransA, const enum CBLAS_DIAG Diag, const int N,
                            const void* A, const int lda, void* X, const int incX) {
  triangular(&qel::ztrsv, "cblas_ztrsv", layout, Uplo, TransA, Diag, N, A, lda, X, incX);
}

}  // extern "C"
