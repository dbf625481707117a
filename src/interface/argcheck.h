// Argument checkers of the level-2 and level-3 BLAS.
//
// The Fortran-style entry of each routine widens its integers and calls the routine's checker
// before any work. A checker looks only at the options, sizes, leading dimensions and increments
// (the scalars and arrays are never read, so they are not passed), reports the first bad argument
// by its 1-based position in the routine's BLAS argument list under the routine's six-character
// name, and answers true when it reported. Option letters are compared ignoring ASCII case.
#pragma once

#include <string_view>

#include "core/types.h"

namespace qel {

bool qel_blas_argcheck_dgemm(char transa, char transb, Int m, Int n, Int k, Int lda, Int ldb, Int ldc);
bool qel_blas_argcheck_zgemm(char transa, char transb, Int m, Int n, Int k, Int lda, Int ldb, Int ldc);

bool qel_blas_argcheck_dgemv(char trans, Int m, Int n, Int lda, Int incx, Int incy);
bool qel_blas_argcheck_zgemv(char trans, Int m, Int n, Int lda, Int incx, Int incy);

bool qel_blas_argcheck_dger(Int m, Int n, Int incx, Int incy, Int lda);
bool qel_blas_argcheck_zgeru(Int m, Int n, Int incx, Int incy, Int lda);
bool qel_blas_argcheck_zgerc(Int m, Int n, Int incx, Int incy, Int lda);

bool qel_blas_argcheck_dsymv(char uplo, Int n, Int lda, Int incx, Int incy);
bool qel_blas_argcheck_zhemv(char uplo, Int n, Int lda, Int incx, Int incy);

bool qel_blas_argcheck_dsyr(char uplo, Int n, Int incx, Int lda);
bool qel_blas_argcheck_zher(char uplo, Int n, Int incx, Int lda);

bool qel_blas_argcheck_dsyr2(char uplo, Int n, Int incx, Int incy, Int lda);
bool qel_blas_argcheck_zher2(char uplo, Int n, Int incx, Int incy, Int lda);

bool qel_blas_argcheck_dtrmv(char uplo, char trans, char diag, Int n, Int lda, Int incx);
bool qel_blas_argcheck_dtrsv(char uplo, char trans, char diag, Int n, Int lda, Int incx);
bool qel_blas_argcheck_ztrmv(char uplo, char trans, char diag, Int n, Int lda, Int incx);
bool qel_blas_argcheck_ztrsv(char uplo, char trans, char diag, Int n, Int lda, Int incx);

bool qel_blas_argcheck_dsymm(char side, char uplo, Int m, Int n, Int lda, Int ldb, Int ldc);
bool qel_blas_argcheck_zsymm(char side, char uplo, Int m, Int n, Int lda, Int ldb, Int ldc);
bool qel_blas_argcheck_zhemm(char side, char uplo, Int m, Int n, Int lda, Int ldb, Int ldc);

bool qel_blas_argcheck_dsyrk(char uplo, char trans, Int n, Int k, Int lda, Int ldc);
bool qel_blas_argcheck_zsyrk(char uplo, char trans, Int n, Int k, Int lda, Int ldc);
bool qel_blas_argcheck_zherk(char uplo, char trans, Int n, Int k, Int lda, Int ldc);

bool qel_blas_argcheck_dsyr2k(char uplo, char trans, Int n, Int k, Int lda, Int ldb, Int ldc);
bool qel_blas_argcheck_zsyr2k(char uplo, char trans, Int n, Int k, Int lda, Int ldb, Int ldc);
bool qel_blas_argcheck_zher2k(char uplo, char trans, Int n, Int k, Int lda, Int ldb, Int ldc);

bool qel_blas_argcheck_dtrmm(char side, char uplo, char transa, char diag, Int m, Int n, Int lda, Int ldb);
bool qel_blas_argcheck_dtrsm(char side, char uplo, char transa, char diag, Int m, Int n, Int lda, Int ldb);
bool qel_blas_argcheck_ztrmm(char side, char uplo, char transa, char diag, Int m, Int n, Int lda, Int ldb);
bool qel_blas_argcheck_ztrsm(char side, char uplo, char transa, char diag, Int m, Int n, Int lda, Int ldb);

/// Option-letter comparison of the interface layer: the first characters match ignoring case.
bool qel_blas_lsame(char ca, char cb);

/// The interface layer's error forwarder: passes the report on to the default handler, never to a
/// handler the host installed.
void qel_blas_xerbla(std::string_view name, Int info);

/// Parses option letters the checkers have accepted. Real routines read "C" as "T".
Op parse_op(char c);
Uplo parse_uplo(char c);
Side parse_side(char c);
Diag parse_diag(char c);

}  // namespace qel
