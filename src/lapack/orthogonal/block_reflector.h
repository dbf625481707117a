// Block reflectors: H = I - V*T*V^T (complex: I - V*T*V^H) for k elementary reflectors, its
// triangular factor T and its application to a matrix.
//
// Direction Forward means H = H(1)...H(k) with T upper triangular; Backward H = H(k)...H(1) with T
// lower. Storage Columnwise keeps reflector i in column i of V (n x k), Rowwise in row i (k x n).
// The unit entries (V(i,i) forward, position n-k+i backward) and the zeros beyond them are never
// read, so V may be the factored matrix itself.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace qel {

enum class Direct : std::uint8_t { Forward, Backward };
enum class Storev : std::uint8_t { Columnwise, Rowwise };

/// T (k x k, the triangle of `direct` and its diagonal) of the block reflector of order n made of
/// the k reflectors in V and tau, in blocks: the coupling with the earlier (later) reflectors is
/// one multiply per block, the block's own triangle matrix-vector work. Nothing for n = 0 or k = 0.
/// The complex routine copies each reflector into a work vector of n elements from the allocator;
/// without it the copies go through a small local buffer in pieces, giving the same T.
template <Scalar T>
void larft(Direct direct, Storev storev, Int n, Int k, const T* v, Int ldv, const T* tau, T* t, Int ldt);
inline constexpr auto& qel_lapack_dlarft = larft<double>;
inline constexpr auto& qel_lapack_zlarft = larft<zcomplex>;

/// The same T built one reflector at a time with matrix-vector products, full-length vectors.
/// V's unit entries are set to 1 during the call and restored.
void qel_lapack_dlarft_unb(Direct direct, Storev storev, Int n, Int k, double* v, Int ldv, const double* tau,
                           double* t, Int ldt);

/// C := H*C, H^T*C (side Left) or C*H, C*H^T (side Right), C m x n, through three triangular
/// and two general multiplies (complex: H^H; on the left every trans but NoTrans means H^H, on the
/// right trans goes to the multiply by T as it is). work is n x k (left) or m x k (right) with
/// leading dimension ldwork. Nothing for m <= 0 or n <= 0.
template <Scalar T>
void larfb(Side side, Op trans, Direct direct, Storev storev, Int m, Int n, Int k, const T* v, Int ldv,
           const T* t, Int ldt, T* c, Int ldc, T* work, Int ldwork);
inline constexpr auto& qel_lapack_dlarfb = larfb<double>;
inline constexpr auto& qel_lapack_zlarfb = larfb<zcomplex>;

}  // namespace qel
