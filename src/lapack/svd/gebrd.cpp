// The bidiagonal reduction drivers: the unblocked one-reflector-pair loop and the blocked loop of
// panels with their two trailing multiplies, for real and complex data.
//
// A complex row reflector is built on the conjugated row, which is conjugated back once the
// reflector has been applied, so that the row keeps conj(u) as the stored vector. A reflector
// applied from the left takes the conjugate of its factor.
#include "lapack/svd/gebrd.h"

#include <algorithm>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/orthogonal/blas_calls.h"
#include "lapack/orthogonal/reflector.h"
#include "service/error.h"

namespace qel {

namespace {

using orth::gemm;

}  // namespace

template <Scalar T>
void gebd2(Int m, Int n, T* a, Int lda, double* d, double* e, T* tauq, T* taup, T* work, Int& info) {
  if (!shape_args_ok(is_complex<T> ? "ZGEBD2" : "DGEBD2", m, n, lda, info)) return;
  const MatrixView<T> A{a, lda};
  const VectorView<double> D{d}, E{e};
  const VectorView<T> TQ{tauq}, TP{taup};
  const T one{1.0};
  if (m >= n) {
    for (Int i = 1; i <= n; ++i) {
      T alpha = A(i, i);
      larfg(m - i + 1, alpha, A.at(std::min(i + 1, m), i), 1, TQ(i));
      D(i) = real(alpha);
      A(i, i) = one;
      if (i < n) larf(Side::Left, m - i + 1, n - i, A.at(i, i), 1, conj(TQ(i)), A.at(i, i + 1), lda, work);
      A(i, i) = T{D(i)};
      if (i < n) {
        lacgv(n - i, A.at(i, i + 1), lda);
        alpha = A(i, i + 1);
        larfg(n - i, alpha, A.at(i, std::min(i + 2, n)), lda, TP(i));
        E(i) = real(alpha);
        A(i, i + 1) = one;
        larf(Side::Right, m - i, n - i, A.at(i, i + 1), lda, TP(i), A.at(i + 1, i + 1), lda, work);
        lacgv(n - i, A.at(i, i + 1), lda);
        A(i, i + 1) = T{E(i)};
      } else {
        TP(i) = T{};
      }
    }
  } else {
    for (Int i = 1; i <= m; ++i) {
      lacgv(n - i + 1, A.at(i, i), lda);
      T alpha = A(i, i);
      larfg(n - i + 1, alpha, A.at(i, std::min(i + 1, n)), lda, TP(i));
      D(i) = real(alpha);
      A(i, i) = one;
      if (i < m) larf(Side::Right, m - i, n - i + 1, A.at(i, i), lda, TP(i), A.at(i + 1, i), lda, work);
      lacgv(n - i + 1, A.at(i, i), lda);
      A(i, i) = T{D(i)};
      if (i < m) {
        alpha = A(i + 1, i);
        larfg(m - i, alpha, A.at(std::min(i + 2, m), i), 1, TQ(i));
        E(i) = real(alpha);
        A(i + 1, i) = one;
        larf(Side::Left, m - i, n - i, A.at(i + 1, i), 1, conj(TQ(i)), A.at(i + 1, i + 1), lda, work);
        A(i + 1, i) = T{E(i)};
      } else {
        TQ(i) = T{};
      }
    }
  }
}

template <Scalar T>
void gebrd(Int m, Int n, T* a, Int lda, double* d, double* e, T* tauq, T* taup, T* work, Int lwork,
           Int& info) {
  constexpr std::string_view name = is_complex<T> ? "ZGEBRD" : "DGEBRD";
  info = 0;
  Int nb = std::max<Int>(1, qel_lapack_ilaenv(1, name, " ", m, n, -1, -1));
  const Int lwkopt = (m + n) * nb;
  work[0] = orth::size_value<T>(lwkopt);
  info = shape_error(m, n, lda);
  if (info == 0 && lwork < std::max<Int>({1, m, n}) && lwork != -1) info = -10;
  if (info != 0) {
    qel_serv_xerbla(name, -info);
    return;
  }
  if (lwork == -1) return;
  const Int minmn = std::min(m, n);
  if (minmn == 0) {
    work[0] = T{1.0};
    return;
  }

  // Panel width and crossover: a short workspace narrows the panels or drops them.
  double ws = static_cast<double>(std::max(m, n));
  const Int ldwrkx = m, ldwrky = n;
  Int nx = minmn;
  if (nb > 1 && nb < minmn) {
    nx = std::max(nb, qel_lapack_ilaenv(3, name, " ", m, n, -1, -1));
    if (nx < minmn) {
      ws = static_cast<double>((m + n) * nb);
      if (static_cast<double>(lwork) < ws) {
        const Int nbmin = qel_lapack_ilaenv(2, name, " ", m, n, -1, -1);
        if (lwork >= (m + n) * nbmin) {
          nb = lwork / (m + n);
        } else {
          nb = 1;
          nx = minmn;
        }
      }
    }
  }

  const MatrixView<T> A{a, lda};
  const VectorView<double> D{d}, E{e};
  const VectorView<T> TQ{tauq}, TP{taup};
  // The panel's X (m rows) and Y (n rows), nb columns each, in work.
  const MatrixView<T> X{work, ldwrkx}, Y{work + ldwrkx * nb, ldwrky};
  const T one{1.0};
  Int i = 1;
  for (; i <= minmn - nx; i += nb) {
    labrd(m - i + 1, n - i + 1, nb, A.at(i, i), lda, D.at(i), E.at(i), TQ.at(i), TP.at(i), X.data, ldwrkx,
          Y.data, ldwrky);
    // A := A - V*Y^H - X*U^H on the trailing block; the rows of A already hold conj(u).
    const Int mr = m - i - nb + 1, nr = n - i - nb + 1;
    gemm(Op::NoTrans, orth::op_c<T>, mr, nr, nb, typed::minus_one<T>, A.at(i + nb, i), lda, Y.at(nb + 1, 1),
         ldwrky, one, A.at(i + nb, i + nb), lda);
    gemm(Op::NoTrans, Op::NoTrans, mr, nr, nb, typed::minus_one<T>, X.at(nb + 1, 1), ldwrkx, A.at(i, i + nb),
         lda, one, A.at(i + nb, i + nb), lda);
    for (Int j = i; j <= i + nb - 1; ++j) {
      A(j, j) = T{D(j)};
      if (m >= n) {
        A(j, j + 1) = T{E(j)};
      } else {
        A(j + 1, j) = T{E(j)};
      }
    }
  }
  Int iinfo = 0;
  gebd2(m - i + 1, n - i + 1, A.at(i, i), lda, D.at(i), E.at(i), TQ.at(i), TP.at(i), work, iinfo);
  work[0] = T{ws};
}

template void gebd2<double>(Int, Int, double*, Int, double*, double*, double*, double*, double*, Int&);
template void gebd2<zcomplex>(Int, Int, zcomplex*, Int, double*, double*, zcomplex*, zcomplex*, zcomplex*,
                              Int&);
template void gebrd<double>(Int, Int, double*, Int, double*, double*, double*, double*, double*, Int, Int&);
template void gebrd<zcomplex>(Int, Int, zcomplex*, Int, double*, double*, zcomplex*, zcomplex*, zcomplex*,
                              Int, Int&);

}  // namespace qel
