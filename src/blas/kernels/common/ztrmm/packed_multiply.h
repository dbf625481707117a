// The complex multiply of CPU type 2 on a left operand that its caller has already packed, times
// alpha, into the multiply's row-pair panel layout. The triangular multiply and solve of that type
// pack a row block of B once and add its products with several blocks of the triangle through it:
// only op(B) is copied here, once per block of up to 2000 columns, and each block is one kernel call
// over all rows and the whole depth.
#pragma once

#include "core/types.h"

namespace qel {

/// C := alpha*op(A)*op(B) + beta*C for the m x n block of C, where `apacked` holds alpha*op(A) in
/// row pairs at pair stride `ldapacked` (as `qel_blas_ssse3_zgemm_copya_n` packs it, with the same
/// alpha) and `a`, `lda` hold the same op(A) without alpha: the small sizes and an odd last row are
/// taken from there. k is at most 224 (the callers pass at most 128). Without its work block the
/// whole product comes from the small multiply on the plain operands.
void qel_blas_ssse3_zgemm_packed_a(Op transa, Op transb, Int m, Int n, Int k, zcomplex alpha,
                                   const zcomplex* a, Int lda, const zcomplex* apacked, Int ldapacked,
                                   const zcomplex* b, Int ldb, zcomplex beta, zcomplex* c, Int ldc);

}  // namespace qel
