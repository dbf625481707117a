// The generalized singular value decomposition of the m x n A and the p x n B:
//   U^H*A*Q = D1*[0 R], V^H*B*Q = D2*[0 R],
// U, V, Q orthogonal (unitary), R (k+l) x (k+l) upper triangular and nonsingular, D1 and D2
// diagonal with the pairs (alpha(i), beta(i)), alpha^2 + beta^2 = 1. The driver derives the rank
// tolerances from the norms of A and B, runs the preprocessing and the Jacobi-type iteration, and
// records the order of the core pairs by decreasing alpha without moving them.
#pragma once

#include "core/types.h"

namespace qel {

/// jobu "U" or "N", jobv "V" or "N", jobq "Q" or "N" (any case). k + l is the numerical rank of
/// (A; B), l that of B. alpha(1:k) = 1, beta(1:k) = 0; the core pairs in k+1..k+min(l, m-k);
/// (0, 1) beyond m up to k+l; (0, 0) beyond k+l. R is left in A(1:k+l, n-k-l+1:n) when
/// m >= k + l; otherwise its first m rows are there and the rest in B(m-k+1:l, n+m-k-l+1:n).
/// iwork (n): on return entries k+1..k+min(l, m-k) record the sort: exchanging alpha(i) with
/// alpha(iwork(i)) for i = k+1, k+2, ... orders those pairs by decreasing alpha. work: real data
/// max(3n, m, p) + n elements; complex data max(n, m, p) + n elements and rwork 2n doubles. A
/// and B are not scaled. info: 0; 1 when the iteration did not converge; -i for a bad argument
/// i (1 jobu, 2 jobv, 3 jobq, 4 m, 5 n, 6 p, 10 lda, 12 ldb, 16 ldu, 18 ldv, 20 ldq; 9 or 11 when
/// A or B holds an infinity or a NaN).
template <Scalar T>
void ggsvd(char jobu, char jobv, char jobq, Int m, Int n, Int p, Int& k, Int& l, T* a, Int lda, T* b, Int ldb,
           double* alpha, double* beta, T* u, Int ldu, T* v, Int ldv, T* q, Int ldq, T* work, double* rwork,
           Int* iwork, Int& info);

inline void qel_lapack_dggsvd(char jobu, char jobv, char jobq, Int m, Int n, Int p, Int& k, Int& l, double* a,
                              Int lda, double* b, Int ldb, double* alpha, double* beta, double* u, Int ldu,
                              double* v, Int ldv, double* q, Int ldq, double* work, Int* iwork, Int& info) {
  ggsvd<double>(jobu, jobv, jobq, m, n, p, k, l, a, lda, b, ldb, alpha, beta, u, ldu, v, ldv, q, ldq, work,
                nullptr, iwork, info);
}
inline constexpr auto& qel_lapack_zggsvd = ggsvd<zcomplex>;

}  // namespace qel
