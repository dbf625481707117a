// The kernels of the tridiagonal reduction and their dispatchers.
//
// Column-block kernels: the symmetric (Hermitian) matrix-vector product and rank-2 update
// restricted to one block of columns of one stored triangle of an m x m matrix. Lower: the block
// is columns 1..n, rows j..m of column j, with a at the block's first diagonal element. Upper: the
// block is columns m-n+1..m, rows 1..j of column j, with a at A(1, 1). x and y always have unit
// stride. Diagonal-block kernels: C := C - A*B^H - B*A^H on the uplo triangle of one diagonal
// block (the same column-block shape), always subtracting. Sizes below 1 return at once. The
// order of the operations on every element is fixed by each family's template in
// lapack/kernels/common; the CPU types differ only where those templates say.
#pragma once

#include "core/types.h"
#include "service/dispatch.h"

namespace qel {

/// y := beta*y + alpha*B*x, B the symmetric matrix of the block's stored entries.
using dsymv_blk_fn = void(Uplo uplo, Int m, Int n, double alpha, const double* a, Int lda, const double* x,
                          double beta, double* y);
/// A := A + alpha*(x*y^T + y*x^T) on the block's stored entries.
using dsyr2_blk_fn = void(Uplo uplo, Int m, Int n, double alpha, const double* x, const double* y, double* a,
                          Int lda);
/// y := beta*y + alpha*H*x, H the Hermitian matrix of the block (real diagonal).
using zhemv_blk_fn = void(Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* a, Int lda,
                          const zcomplex* x, zcomplex beta, zcomplex* y);
/// A := A + alpha*x*y^H + conj(alpha)*y*x^H on the block, the diagonal's imaginary part included.
using zher2_blk_fn = void(Uplo uplo, Int m, Int n, zcomplex alpha, const zcomplex* x, const zcomplex* y,
                          zcomplex* a, Int lda);
/// C := C - A*B^T - B*A^T on the block of width n of the m x m diagonal block C; A, B m x k.
using dsyr2k_blk_fn = void(Uplo uplo, Int m, Int k, Int n, const double* a, Int lda, const double* b, Int ldb,
                           double* c, Int ldc);
/// C := C - A*B^H - B*A^H likewise; the diagonal's imaginary part is updated, not cleared.
using zher2k_blk_fn = void(Uplo uplo, Int m, Int k, Int n, const zcomplex* a, Int lda, const zcomplex* b,
                           Int ldb, zcomplex* c, Int ldc);

extern Dispatcher<dsymv_blk_fn> qel_lapack_xdsymv_blk;
extern Dispatcher<dsyr2_blk_fn> qel_lapack_xdsyr2_blk;
extern Dispatcher<zhemv_blk_fn> qel_lapack_xzhemv_blk;
extern Dispatcher<zher2_blk_fn> qel_lapack_xzher2_blk;
extern Dispatcher<dsyr2k_blk_fn> qel_lapack_xdsyr2k_blk;
extern Dispatcher<zher2k_blk_fn> qel_lapack_xzher2k_blk;

dsymv_blk_fn qel_lapack_dsymv_blk_def, qel_lapack_dsymv_blk_sse3, qel_lapack_dsymv_blk_ssse3,
    qel_lapack_dsymv_blk_sse42;
dsyr2_blk_fn qel_lapack_dsyr2_blk_def, qel_lapack_dsyr2_blk_sse3, qel_lapack_dsyr2_blk_ssse3,
    qel_lapack_dsyr2_blk_sse42;
zhemv_blk_fn qel_lapack_zhemv_blk_def, qel_lapack_zhemv_blk_sse3, qel_lapack_zhemv_blk_ssse3,
    qel_lapack_zhemv_blk_sse42;
zher2_blk_fn qel_lapack_zher2_blk_def, qel_lapack_zher2_blk_sse3, qel_lapack_zher2_blk_ssse3,
    qel_lapack_zher2_blk_sse42;
dsyr2k_blk_fn qel_lapack_dsyr2k_blk_def, qel_lapack_dsyr2k_blk_sse3, qel_lapack_dsyr2k_blk_ssse3,
    qel_lapack_dsyr2k_blk_sse42;
zher2k_blk_fn qel_lapack_zher2k_blk_def, qel_lapack_zher2k_blk_sse3, qel_lapack_zher2k_blk_ssse3,
    qel_lapack_zher2k_blk_sse42;

}  // namespace qel
