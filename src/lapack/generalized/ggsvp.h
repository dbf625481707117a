// The first stage of the generalized SVD of the m x n A and the p x n B: orthogonal (unitary) U,
// V, Q and the numerical ranks k, l such that, with the columns split as (n-k-l, k, l),
//   U^H*A*Q = [0 A12 A13; 0 0 A23; 0 0 0] (rows k, l, m-k-l) and V^H*B*Q = [0 0 B13; 0 0 0],
// A12 (k x k), A23 and B13 (l x l) upper triangular; A23 is cut to its first m-k rows when
// m < k + l. k + l is the rank of (A; B), l that of B, both judged against tola and tolb by
// column-pivoted QR. The Jacobi-type iteration of the generalized SVD continues from here.
#pragma once

#include "core/types.h"

namespace qel {

/// jobu "U" or "N", jobv "V" or "N", jobq "Q" or "N" (any case). iwork (n) and tau (n) are
/// scratch; work holds max(3n, m, p) elements for real data and max(n, m, p) for complex data,
/// whose column norms take rwork (2n doubles; the real routine takes none). The rank tests
/// measure |x|, complex entries by |re| + |im|. info: 0, or -i for a bad argument i (1 jobu,
/// 2 jobv, 3 jobq, 4 m, 5 p, 6 n, 8 lda, 10 ldb, 16 ldu, 18 ldv, 20 ldq).
template <Scalar T>
void ggsvp(char jobu, char jobv, char jobq, Int m, Int p, Int n, T* a, Int lda, T* b, Int ldb, double tola,
           double tolb, Int& k, Int& l, T* u, Int ldu, T* v, Int ldv, T* q, Int ldq, Int* iwork,
           double* rwork, T* tau, T* work, Int& info);

inline void qel_lapack_dggsvp(char jobu, char jobv, char jobq, Int m, Int p, Int n, double* a, Int lda,
                              double* b, Int ldb, double tola, double tolb, Int& k, Int& l, double* u,
                              Int ldu, double* v, Int ldv, double* q, Int ldq, Int* iwork, double* tau,
                              double* work, Int& info) {
  ggsvp<double>(jobu, jobv, jobq, m, p, n, a, lda, b, ldb, tola, tolb, k, l, u, ldu, v, ldv, q, ldq, iwork,
                nullptr, tau, work, info);
}
inline constexpr auto& qel_lapack_zggsvp = ggsvp<zcomplex>;

}  // namespace qel
