// Band solve with the LU factors: the threaded split, the blocked solve and the unblocked one.
//
// A dense view of the band: the array that starts at ab(r0, c0), read with leading dimension
// ldab-1, has as entry (i, j) the element ab(r0+i-j, c0+j-1), which is U(c0-kd+r0+i-1, c0+j-1):
// one row of U per view row. So every rectangle or triangle of U inside the band is a dense
// matrix for the level-3 routines. The blocked solve cuts the off-diagonal part of each block
// row (no transpose) or block column (transpose) of U into a rectangle that lies wholly inside
// the band and a corner triangle that the band's edge cuts; the corner is applied by a triangular
// multiply on a copy of the right-hand sides, or, where the top (or right) edge of the matrix
// cuts it too, by a product with a zero-padded copy of the triangle.
#include "lapack/band/gbtrs.h"

#include <omp.h>

#include <algorithm>
#include <string_view>

#include "core/view.h"
#include "lapack/band/band_blas.h"
#include "lapack/base/arguments.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "service/error.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {
namespace {

template <Scalar T>
constexpr std::string_view name = is_complex<T> ? "ZGBTRS" : "DGBTRS";

/// Sets info and reports the first bad argument; true when there is one.
template <Scalar T>
bool bad_arguments(char trans, Int n, Int kl, Int ku, Int nrhs, Int ldab, Int ldb, Op& op, Int& info) {
  info = 0;
  if (!read_trans<T>(trans, op)) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (kl < 0) {
    info = -3;
  } else if (ku < 0) {
    info = -4;
  } else if (nrhs < 0) {
    info = -5;
  } else if (ldab < 2 * kl + ku + 1) {
    info = -7;
  } else if (ldb < std::max<Int>(1, n)) {
    info = -10;
  }
  if (info != 0) qel_serv_xerbla(name<T>, -info);
  return info != 0;
}

/// B(j, 1..cols) := B(j, 1..cols) - B(j+1..j+lm, 1..cols)^op * l, op the transpose or the
/// conjugate transpose (through conjugating the target row around a conjugated product).
template <Scalar T>
void transposed_column_update(Op op, Int lm, Int cols, const T* l, const T* bj1, T* bj, Int ldb) {
  using namespace bandops;
  if constexpr (is_complex<T>) {
    if (op == Op::ConjTrans) {
      qel_lapack_zlacgv(cols, bj, ldb);
      gemv(Op::ConjTrans, lm, cols, minus_one<T>, bj1, ldb, l, 1, one<T>, bj, ldb);
      qel_lapack_zlacgv(cols, bj, ldb);
      return;
    }
  }
  gemv(Op::Trans, lm, cols, minus_one<T>, bj1, ldb, l, 1, one<T>, bj, ldb);
}

}  // namespace

template <Scalar T>
void gbtrs_unb(char trans, Int n, Int kl, Int ku, Int nrhs, const T* ab, Int ldab, const Int* ipiv, T* b,
               Int ldb, Int& info) {
  Op op = Op::NoTrans;
  if (bad_arguments<T>(trans, n, kl, ku, nrhs, ldab, ldb, op, info)) return;
  band_solve_unblocked<T>(op, n, kl, ku, nrhs, ab, ldab, ipiv, b, ldb);
}

template <Scalar T>
void band_solve_unblocked(Op op, Int n, Int kl, Int ku, Int nrhs, const T* ab, Int ldab, const Int* ipiv,
                          T* b, Int ldb) {
  using namespace bandops;
  if (n == 0 || nrhs == 0) return;
  const MatrixView<const T> AB{ab, ldab};
  const MatrixView<T> B{b, ldb};
  const Int kd = kl + ku + 1;
  if (op == Op::NoTrans) {
    if (kl > 0)
      for (Int j = 1; j <= n - 1; ++j) {
        const Int lm = std::min(kl, n - j), l = ipiv[j - 1];
        if (l != j) swap(nrhs, B.at(l, 1), ldb, B.at(j, 1), ldb);
        geru(lm, nrhs, minus_one<T>, AB.at(kd + 1, j), 1, B.at(j, 1), ldb, B.at(j + 1, 1), ldb);
      }
    for (Int i = 1; i <= nrhs; ++i)
      tbsv(Uplo::Upper, Op::NoTrans, Diag::NonUnit, n, kl + ku, ab, ldab, B.at(1, i), 1);
    return;
  }
  for (Int i = 1; i <= nrhs; ++i) tbsv(Uplo::Upper, op, Diag::NonUnit, n, kl + ku, ab, ldab, B.at(1, i), 1);
  if (kl > 0)
    for (Int j = n - 1; j >= 1; --j) {
      const Int lm = std::min(kl, n - j), l = ipiv[j - 1];
      transposed_column_update(op, lm, nrhs, AB.at(kd + 1, j), B.at(j + 1, 1), B.at(j, 1), ldb);
      if (l != j) swap(nrhs, B.at(l, 1), ldb, B.at(j, 1), ldb);
    }
}

template <Scalar T>
void gbtrs_seq(char trans, Int n, Int kl, Int ku, Int nrhs, const T* ab, Int ldab, const Int* ipiv, T* b,
               Int ldb, Int& info) {
  Op op = Op::NoTrans;
  if (bad_arguments<T>(trans, n, kl, ku, nrhs, ldab, ldb, op, info)) return;
  band_solve_blocked<T>(op, n, kl, ku, nrhs, ab, ldab, ipiv, b, ldb);
}

template <Scalar T>
void band_solve_blocked(Op op, Int n, Int kl, Int ku, Int nrhs, const T* ab, Int ldab, const Int* ipiv, T* b,
                        Int ldb) {
  using namespace bandops;
  if (n == 0 || nrhs == 0) return;
  const Int kv = kl + ku, kd = kv + 1, ldr = ldab - 1;
  Int nb = std::min(qel_lapack_ilaenv(1, name<T>, " ", n, kv, nrhs, -1), kv);
  if (nb < 2) nb = 1;
  if (nb == 1) {
    band_solve_unblocked<T>(op, n, kl, ku, nrhs, ab, ldab, ipiv, b, ldb);
    return;
  }
  WorkBlock block(static_cast<std::size_t>(nb * nb) * sizeof(T));
  if (!block) {
    band_solve_unblocked<T>(op, n, kl, ku, nrhs, ab, ldab, ipiv, b, ldb);
    return;
  }
  const MatrixView<const T> AB{ab, ldab};
  const MatrixView<T> B{b, ldb}, W{block.as<T>(), nb};
  for (Int J = 1; J <= nrhs; J += nb) {
    const Int jb = std::min(nb, nrhs - J + 1);
    if (op == Op::NoTrans) {
      if (kl > 0)
        for (Int j = 1; j <= n - 1; ++j) {
          const Int lm = std::min(kl, n - j), l = ipiv[j - 1];
          if (l != j) swap(jb, B.at(l, J), ldb, B.at(j, J), ldb);
          geru(lm, jb, minus_one<T>, AB.at(kd + 1, j), 1, B.at(j, J), ldb, B.at(j + 1, J), ldb);
        }
      for (Int K = n; K >= 1; K -= nb) {
        const Int kb = std::min(K, nb);
        trsm(Side::Left, Uplo::Upper, Op::NoTrans, Diag::NonUnit, kb, jb, one<T>, AB.at(kd, K - kb + 1), ldr,
             B.at(K - kb + 1, J), ldb);
        const Int m2 = std::min(K - kb, kv - kb);
        gemm(Op::NoTrans, Op::NoTrans, m2, jb, kb, minus_one<T>, AB.at(kd - m2, K - kb + 1), ldr,
             B.at(K - kb + 1, J), ldb, one<T>, B.at(K - kb - m2 + 1, J), ldb);
        const Int mt = std::min(kb, K - kb - m2);
        if (mt == kb) {
          for (Int c = 1; c <= jb; ++c) copy(kb, B.at(K - kb + 1, J + c - 1), 1, W.at(1, c), 1);
          trmm(Side::Left, Uplo::Lower, Op::NoTrans, Diag::NonUnit, kb, jb, minus_one<T>,
               AB.at(1, K - kb + 1), ldr, W.data, nb);
          for (Int c = 1; c <= jb; ++c) axpy(kb, one<T>, W.at(1, c), 1, B.at(K - kv - kb + 1, J + c - 1), 1);
        } else {
          for (Int jj = 1; jj <= kb; ++jj) {
            for (Int i = 1; i <= jj - 1; ++i) W(i, jj) = T{};
            const Int cnt = std::min(mt, kb - jj + 1);
            copy(cnt, AB.at(kb - cnt - jj + 2, K - kb + jj), 1, W.at(kb - cnt + 1, jj), 1);
          }
          gemm(Op::NoTrans, Op::NoTrans, mt, jb, kb, minus_one<T>, W.at(kb - mt + 1, 1), nb,
               B.at(K - kb + 1, J), ldb, one<T>, B.at(K - kb - m2 - mt + 1, J), ldb);
        }
      }
    } else {
      for (Int K = 1; K <= n; K += nb) {
        const Int kb = std::min(nb, n - K + 1);
        trsm(Side::Left, Uplo::Upper, op, Diag::NonUnit, kb, jb, one<T>, AB.at(kd, K), ldr, B.at(K, J), ldb);
        const Int m2 = std::min(kv - kb, n - K - kb + 1);
        gemm(op, Op::NoTrans, m2, jb, kb, minus_one<T>, AB.at(kd - kb, K + kb), ldr, B.at(K, J), ldb, one<T>,
             B.at(K + kb, J), ldb);
        const Int mt = std::max<Int>(0, std::min(kb, n - K - kv + 1));
        if (mt == kb) {
          for (Int c = 1; c <= jb; ++c) copy(kb, B.at(K, J + c - 1), 1, W.at(1, c), 1);
          trmm(Side::Left, Uplo::Lower, op, Diag::NonUnit, kb, jb, minus_one<T>, AB.at(1, K + kv), ldr,
               W.data, nb);
          for (Int c = 1; c <= jb; ++c) axpy(kb, one<T>, W.at(1, c), 1, B.at(K + kv, J + c - 1), 1);
        } else {
          for (Int jj = 0; jj <= mt - 1; ++jj) {
            for (Int i = 1; i <= jj; ++i) W(i, jj + 1) = T{};
            copy(kb - jj, AB.at(1, K + kv + jj), 1, W.at(jj + 1, jj + 1), 1);
          }
          gemm(op, Op::NoTrans, mt, jb, kb, minus_one<T>, W.data, nb, B.at(K, J), ldb, one<T>,
               B.at(K + kv, J), ldb);
        }
      }
      if (kl > 0)
        for (Int j = n - 1; j >= 1; --j) {
          const Int lm = std::min(kl, n - j), l = ipiv[j - 1];
          transposed_column_update(op, lm, jb, AB.at(kd + 1, j), B.at(j + 1, J), B.at(j, J), ldb);
          if (l != j) swap(jb, B.at(l, J), ldb, B.at(j, J), ldb);
        }
    }
  }
}

template <Scalar T>
void gbtrs(char trans, Int n, Int kl, Int ku, Int nrhs, const T* ab, Int ldab, const Int* ipiv, T* b, Int ldb,
           Int& info) {
  Op op = Op::NoTrans;
  if (bad_arguments<T>(trans, n, kl, ku, nrhs, ldab, ldb, op, info)) return;
  band_solve<T>(op, n, kl, ku, nrhs, ab, ldab, ipiv, b, ldb);
}

template <Scalar T>
void band_solve(Op op, Int n, Int kl, Int ku, Int nrhs, const T* ab, Int ldab, const Int* ipiv, T* b,
                Int ldb) {
  if (n == 0 || nrhs == 0) return;
  const Int nthr = std::max<Int>(1, qel_serv_get_max_threads());
  if (nthr < 2 || nrhs == 1) {
    band_solve_blocked<T>(op, n, kl, ku, nrhs, ab, ldab, ipiv, b, ldb);
    return;
  }
  const Int nx = qel_lapack_ilaenv(3, name<T>, " ", n, kl + ku, nrhs, -1);
  if (nrhs < nx) {
    band_solve_blocked<T>(op, n, kl, ku, nrhs, ab, ldab, ipiv, b, ldb);
    return;
  }
  const Int cw = nrhs / nthr / 2 * 2;
  // Chunks are numbered, not taken from the thread number: a short team still solves them all.
#pragma omp parallel for schedule(static) num_threads(static_cast <int>(nthr))
  for (Int i = 0; i < nthr; ++i) {
    const Int first = i * cw, cols = i == nthr - 1 ? nrhs - (nthr - 1) * cw : cw;
    band_solve_blocked<T>(op, n, kl, ku, cols, ab, ldab, ipiv, b + first * ldb, ldb);
  }
}

template void gbtrs<double>(char, Int, Int, Int, Int, const double*, Int, const Int*, double*, Int, Int&);
template void gbtrs_seq<double>(char, Int, Int, Int, Int, const double*, Int, const Int*, double*, Int, Int&);
template void gbtrs_unb<double>(char, Int, Int, Int, Int, const double*, Int, const Int*, double*, Int, Int&);
template void gbtrs_unb<zcomplex>(char, Int, Int, Int, Int, const zcomplex*, Int, const Int*, zcomplex*, Int,
                                  Int&);
template void gbtrs<zcomplex>(char, Int, Int, Int, Int, const zcomplex*, Int, const Int*, zcomplex*, Int,
                              Int&);
template void gbtrs_seq<zcomplex>(char, Int, Int, Int, Int, const zcomplex*, Int, const Int*, zcomplex*, Int,
                                  Int&);
template void band_solve<double>(Op, Int, Int, Int, Int, const double*, Int, const Int*, double*, Int);
template void band_solve<zcomplex>(Op, Int, Int, Int, Int, const zcomplex*, Int, const Int*, zcomplex*, Int);
template void band_solve_blocked<double>(Op, Int, Int, Int, Int, const double*, Int, const Int*, double*,
                                         Int);
template void band_solve_blocked<zcomplex>(Op, Int, Int, Int, Int, const zcomplex*, Int, const Int*,
                                           zcomplex*, Int);
template void band_solve_unblocked<double>(Op, Int, Int, Int, Int, const double*, Int, const Int*, double*,
                                           Int);
template void band_solve_unblocked<zcomplex>(Op, Int, Int, Int, Int, const zcomplex*, Int, const Int*,
                                             zcomplex*, Int);

}  // namespace qel
