// Multiplication of a matrix C by the Q of a QR, LQ, QL or RQ factorization, one reflector at a
// time: the unblocked appliers, for small problems and for what the blocked ones leave over.
//
// Q is never formed; the k reflectors are read where the factorization left them in A. Each
// reflector's unit entry of A is set to 1 for the duration of its application and then restored,
// so A comes back as it went in, but two calls sharing one A must not run at the same time.
#pragma once

#include "core/types.h"

namespace qel {

/// Where a factorization stores its reflectors.
enum class ReflectorLayout : std::uint8_t { QR, LQ, QL, RQ };

/// C := op(Q)*C (side "L") or C*op(Q) (side "R"), op(Q) = Q for trans "N" and Q^T for "T" (first
/// letters, any case). QR, QL: A is nq x k; LQ, RQ: A is k x nq, nq = m (left) or n (right). work
/// holds n (left) or m (right) elements. info: 0, or -p for a bad argument p (1, 2, 3, 4, 5, 7, 10).
template <ReflectorLayout L>
void orm2x(char side, char trans, Int m, Int n, Int k, double* a, Int lda, const double* tau, double* c,
           Int ldc, double* work, Int& info);
inline constexpr auto& qel_lapack_dorm2r = orm2x<ReflectorLayout::QR>;
inline constexpr auto& qel_lapack_dorml2 = orm2x<ReflectorLayout::LQ>;
inline constexpr auto& qel_lapack_dorm2l = orm2x<ReflectorLayout::QL>;
inline constexpr auto& qel_lapack_dormr2 = orm2x<ReflectorLayout::RQ>;

}  // namespace qel
