// The second stage of the generalized SVD: a cyclic Jacobi-type iteration on the l x l upper
// triangular blocks A13 = A(k+1:k+l, n-l+1:n) (its rows beyond m taken as zero) and
// B13 = B(1:l, n-l+1:n) that the preprocessing leaves. Each step zeroes one off-diagonal entry of
// both blocks by rotations of their rows (U, V) and of their common columns (Q); after every
// second sweep the rows of the two blocks are tested for parallelism. At convergence both blocks
// are diagonal up to a common triangular factor R, which the routine leaves in A.
#pragma once

#include "core/types.h"

namespace qel {

/// jobu "U" (update the given U), "I" (start U from the identity) or "N"; jobv "V", "I", "N";
/// jobq "Q", "I", "N" (any case). On convergence alpha(1:k) = 1, beta(1:k) = 0, the pairs
/// (alpha, beta) of the core in k+1..k+min(l, m-k) with alpha^2 + beta^2 = 1 and beta >= 0,
/// (0, 1) for k+l rows beyond m, (0, 0) beyond k+l; R in A(1:min(k+l, m), n-k-l+1:n). work holds
/// 2l elements; ncycle counts the sweeps. info: 0; 1 when 40 sweeps did not converge (ncycle 41,
/// alpha and beta not written); -i for a bad argument i (1 jobu, 2 jobv, 3 jobq, 4 m, 5 p, 6 n,
/// 10 lda, 12 ldb, 18 ldu, 20 ldv, 22 ldq). k and l are not checked.
template <Scalar T>
void tgsja(char jobu, char jobv, char jobq, Int m, Int p, Int n, Int k, Int l, T* a, Int lda, T* b, Int ldb,
           double tola, double tolb, double* alpha, double* beta, T* u, Int ldu, T* v, Int ldv, T* q, Int ldq,
           T* work, Int& ncycle, Int& info);
inline constexpr auto& qel_lapack_dtgsja = tgsja<double>;
inline constexpr auto& qel_lapack_ztgsja = tgsja<zcomplex>;

/// The smaller singular value of the n x 2 matrix (x y), by a reflector that reduces it to a
/// 2 x 2 triangle; 0 for n <= 1. x and y are overwritten (x with the reflector, x(1) = 1).
template <Scalar T>
void lapll(Int n, T* x, Int incx, T* y, Int incy, double& ssmin);
inline constexpr auto& qel_lapack_dlapll = lapll<double>;
inline constexpr auto& qel_lapack_zlapll = lapll<zcomplex>;

}  // namespace qel
