// The Fortran-style level-3 BLAS entries that the CBLAS functions call.
//
// Each takes the classic argument list (everything by address, 32-bit integers, options as one
// character), widens the integers once, lets the routine's checker report a bad argument, and
// calls the internal routine. They are internal, not exported.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace qel {

// C is m by n and k is the inner size the two factors share. With m = 2, k = 4 and a transposed A,
// the array holds 4 rows and 2 columns, so lda must be at least 4.
void dgemm(const char* transa, const char* transb, const std::int32_t* m, const std::int32_t* n,
           const std::int32_t* k, const double* alpha, const double* a, const std::int32_t* lda,
           const double* b, const std::int32_t* ldb, const double* beta, double* c, const std::int32_t* ldc);
// On entry b holds the right-hand sides and on return the solution; a caller that still needs the
// original must copy it first.
void dtrsm(const char* side, const char* uplo, const char* transa, const char* diag, const std::int32_t* m,
           const std::int32_t* n, const double* alpha, const double* a, const std::int32_t* lda, double* b,
           const std::int32_t* ldb);
// The signature equals that of dtrsm, so calling one in place of the other compiles without
// complaint.
void dtrmm(const char* side, const char* uplo, const char* transa, const char* diag, const std::int32_t* m,
           const std::int32_t* n, const double* alpha, const double* a, const std::int32_t* lda, double* b,
           const std::int32_t* ldb);

// The side places A to the left or right of b; c is a separate m by n output.
void dsymm(const char* side, const char* uplo, const std::int32_t* m, const std::int32_t* n,
           const double* alpha, const double* a, const std::int32_t* lda, const double* b,
           const std::int32_t* ldb, const double* beta, double* c, const std::int32_t* ldc);
// Only the triangle of c chosen by uplo is updated, so the opposite one may hold unrelated data.
void dsyrk(const char* uplo, const char* trans, const std::int32_t* n, const std::int32_t* k,
           const double* alpha, const double* a, const std::int32_t* lda, const double* beta, double* c,
           const std::int32_t* ldc);
// Two factors of equal shape contribute a product and its mirror image, which keeps c symmetric.
void dsyr2k(const char* uplo, const char* trans, const std::int32_t* n, const std::int32_t* k,
            const double* alpha, const double* a, const std::int32_t* lda, const double* b,
            const std::int32_t* ldb, const double* beta, double* c, const std::int32_t* ldc);

// The scalars are passed as complex values by address, so pointers to plain doubles are not
// accepted.
void zgemm(const char* transa, const char* transb, const std::int32_t* m, const std::int32_t* n,
           const std::int32_t* k, const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda,
           const zcomplex* b, const std::int32_t* ldb, const zcomplex* beta, zcomplex* c,
           const std::int32_t* ldc);

// Like dtrsm it works in place on b, and a conjugate transpose is a distinct operation here.
void ztrsm(const char* side, const char* uplo, const char* transa, const char* diag, const std::int32_t* m,
           const std::int32_t* n, const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda,
           zcomplex* b, const std::int32_t* ldb);
void ztrmm(const char* side, const char* uplo, const char* transa, const char* diag, const std::int32_t* m,
           const std::int32_t* n, const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda,
           zcomplex* b, const std::int32_t* ldb);
// The imaginary parts on the diagonal of a Hermitian matrix are taken as zero by the BLAS
// definition.
void zhemm(const char* side, const char* uplo, const std::int32_t* m, const std::int32_t* n,
           const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda, const zcomplex* b,
           const std::int32_t* ldb, const zcomplex* beta, zcomplex* c, const std::int32_t* ldc);
// Use this one when mirrored elements are equal rather than conjugate.
void zsymm(const char* side, const char* uplo, const std::int32_t* m, const std::int32_t* n,
           const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda, const zcomplex* b,
           const std::int32_t* ldb, const zcomplex* beta, zcomplex* c, const std::int32_t* ldc);
// Note the mixed types: the scalars are double while the matrices are complex.
void zherk(const char* uplo, const char* trans, const std::int32_t* n, const std::int32_t* k,
           const double* alpha, const zcomplex* a, const std::int32_t* lda, const double* beta, zcomplex* c,
           const std::int32_t* ldc);
// Differs from zherk in the type of both scalars, so the two are not interchangeable in a call.
void zsyrk(const char* uplo, const char* trans, const std::int32_t* n, const std::int32_t* k,
           const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda, const zcomplex* beta,
           zcomplex* c, const std::int32_t* ldc);
// Only beta is real here; alpha is complex, unlike in zherk.
void zher2k(const char* uplo, const char* trans, const std::int32_t* n, const std::int32_t* k,
            const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda, const zcomplex* b,
            const std::int32_t* ldb, const double* beta, zcomplex* c, const std::int32_t* ldc);
// Symmetric counterpart of zher2k, told apart in the signature by its complex beta alone.
void zsyr2k(const char* uplo, const char* trans, const std::int32_t* n, const std::int32_t* k,
            const zcomplex* alpha, const zcomplex* a, const std::int32_t* lda, const zcomplex* b,
            const std::int32_t* ldb, const zcomplex* beta, zcomplex* c, const std::int32_t* ldc);

}  // namespace qel
