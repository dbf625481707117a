// The Fortran-style entries of the real matrix-vector operations: every argument by pointer,
// integers 32-bit. Each widens its integers, runs its routine's argument checker (which reports the
// first bad argument under the routine's name) and, when nothing was reported, calls the routine's
// threaded front or dispatcher. Option letters are read from their first byte only.
#pragma once

#include "core/types.h"
#include "interface/blas_entry.h"

namespace qel {

void dgemv(const char* trans, const f_int* m, const f_int* n, const double* alpha, const double* a,
           const f_int* lda, const double* x, const f_int* incx, const double* beta, double* y,
           const f_int* incy);
void dger(const f_int* m, const f_int* n, const double* alpha, const double* x, const f_int* incx,
          const double* y, const f_int* incy, double* a, const f_int* lda);
void dsymv(const char* uplo, const f_int* n, const double* alpha, const double* a, const f_int* lda,
           const double* x, const f_int* incx, const double* beta, double* y, const f_int* incy);
void dsyr(const char* uplo, const f_int* n, const double* alpha, const double* x, const f_int* incx,
          double* a, const f_int* lda);
void dsyr2(const char* uplo, const f_int* n, const double* alpha, const double* x, const f_int* incx,
           const double* y, const f_int* incy, double* a, const f_int* lda);
void dtrmv(const char* uplo, const char* trans, const char* diag, const f_int* n, const double* a,
           const f_int* lda, double* x, const f_int* incx);
void dtrsv(const char* uplo, const char* trans, const char* diag, const f_int* n, const double* a,
           const f_int* lda, double* x, const f_int* incx);

}  // namespace qel
