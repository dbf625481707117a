// The Fortran-style entries of the complex matrix-vector operations: every argument by pointer,
// integers 32-bit. Each widens its integers, runs its routine's argument checker (which reports the
// first bad argument under the routine's name) and, when nothing was reported, calls the routine's
// threaded front or dispatcher. Option letters are read from their first byte only.
#pragma once

#include "core/types.h"
#include "interface/blas_entry.h"

namespace qel {

void zgemv(const char* trans, const f_int* m, const f_int* n, const zcomplex* alpha, const zcomplex* a,
           const f_int* lda, const zcomplex* x, const f_int* incx, const zcomplex* beta, zcomplex* y,
           const f_int* incy);
void zgeru(const f_int* m, const f_int* n, const zcomplex* alpha, const zcomplex* x, const f_int* incx,
           const zcomplex* y, const f_int* incy, zcomplex* a, const f_int* lda);
void zgerc(const f_int* m, const f_int* n, const zcomplex* alpha, const zcomplex* x, const f_int* incx,
           const zcomplex* y, const f_int* incy, zcomplex* a, const f_int* lda);
void zhemv(const char* uplo, const f_int* n, const zcomplex* alpha, const zcomplex* a, const f_int* lda,
           const zcomplex* x, const f_int* incx, const zcomplex* beta, zcomplex* y, const f_int* incy);
void zher(const char* uplo, const f_int* n, const double* alpha, const zcomplex* x, const f_int* incx,
          zcomplex* a, const f_int* lda);
void zher2(const char* uplo, const f_int* n, const zcomplex* alpha, const zcomplex* x, const f_int* incx,
           const zcomplex* y, const f_int* incy, zcomplex* a, const f_int* lda);
void ztrmv(const char* uplo, const char* trans, const char* diag, const f_int* n, const zcomplex* a,
           const f_int* lda, zcomplex* x, const f_int* incx);
void ztrsv(const char* uplo, const char* trans, const char* diag, const f_int* n, const zcomplex* a,
           const f_int* lda, zcomplex* x, const f_int* incx);

}  // namespace qel
