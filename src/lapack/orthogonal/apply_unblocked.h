// Multiplication of a matrix C by the Q of a QR, LQ, QL or RQ factorization, one reflector at a
// time: the unblocked appliers, for small problems and for what the blocked ones leave over.
//
// Q is never formed; the k reflectors are read where the factorization left them in A. Each
// reflector's unit entry of A is set to 1 for the duration of its application and then restored,
// so A comes back as it went in, but two calls sharing one A must not run at the same time.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace qel {

/// Where a factorization stores its reflectors.
enum class ReflectorLayout : std::uint8_t { QR, LQ, QL, RQ };

/// C := op(Q)*C (side "L") or C*op(Q) (side "R"), op(Q) = Q for trans "N" and Q^T for "T" (complex:
/// Q^H for "C"; first letters, any case). QR, QL: A is nq x k; LQ, RQ: A is k x nq, nq = m (left)
/// or n (right). The complex LQ and RQ rows hold conjugated vectors and are conjugated in place for
/// the duration of their use. work holds n (left) or m (right) elements. info: 0, or -p for a bad
/// argument p (1, 2, 3, 4, 5, 7, 10).
template <Scalar T, ReflectorLayout L>
void orm2x(char side, char trans, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc, T* work,
           Int& info);
/// The same application with side and trans parsed (trans Op::NoTrans or the transposing form of
/// the element type) and the arguments trusted.
template <Scalar T, ReflectorLayout L>
void apply_reflectors(Side side, Op trans, Int m, Int n, Int k, T* a, Int lda, const T* tau, T* c, Int ldc,
                      T* work);
inline constexpr auto& qel_lapack_dorm2r = orm2x<double, ReflectorLayout::QR>;
inline constexpr auto& qel_lapack_dorml2 = orm2x<double, ReflectorLayout::LQ>;
inline constexpr auto& qel_lapack_dorm2l = orm2x<double, ReflectorLayout::QL>;
inline constexpr auto& qel_lapack_dormr2 = orm2x<double, ReflectorLayout::RQ>;
inline constexpr auto& qel_lapack_zunm2r = orm2x<zcomplex, ReflectorLayout::QR>;
inline constexpr auto& qel_lapack_zunml2 = orm2x<zcomplex, ReflectorLayout::LQ>;
inline constexpr auto& qel_lapack_zunm2l = orm2x<zcomplex, ReflectorLayout::QL>;
inline constexpr auto& qel_lapack_zunmr2 = orm2x<zcomplex, ReflectorLayout::RQ>;

}  // namespace qel
