// The solve with a packed Cholesky factor: a threaded front that gives whole column blocks of B
// to threads, each with its own slice of one shared work array (or none), and the sequential body.
#include <omp.h>

#include <algorithm>
#include <string_view>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/ilaenv.h"
#include "lapack/linear/packed.h"
#include "lapack/linear/packed_solve.h"
#include "service/error.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {
namespace {

template <Scalar T>
constexpr std::string_view pptrs_name = is_complex<T> ? "ZPPTRS" : "DPPTRS";

template <Scalar T>
bool checked(char uplo, Int n, Int nrhs, Int ldb, Uplo& ul, Int& info) {
  info = 0;
  if (!read_uplo(uplo, ul)) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  } else if (nrhs < 0) {
    info = -3;
  } else if (ldb < std::max<Int>(1, n)) {
    info = -6;
  }
  if (info != 0) qel_serv_xerbla(pptrs_name<T>, -info);
  return info == 0;
}

/// Both triangular solves of one right-hand side through the level-2 packed solve.
template <Scalar T>
void level2_solve(Uplo ul, Int n, Int nrhs, const T* ap, T* b, Int ldb) {
  const Op first = ul == Uplo::Upper ? lin::op_c<T> : Op::NoTrans;
  const Op second = ul == Uplo::Upper ? Op::NoTrans : lin::op_c<T>;
  for (Int j = 0; j < nrhs; ++j) {
    lin::tpsv(ul, first, Diag::NonUnit, n, ap, b + j * ldb, 1);
    lin::tpsv(ul, second, Diag::NonUnit, n, ap, b + j * ldb, 1);
  }
}

/// Both stages of the blocked step on jb columns of B, with the work slice w (n*nb elements).
template <Scalar T>
void blocked_step(Uplo ul, Int n, Int nb, const T* ap, Int jb, T* b, Int ldb, T* w) {
  const Op first = ul == Uplo::Upper ? lin::op_c<T> : Op::NoTrans;
  const Op second = ul == Uplo::Upper ? Op::NoTrans : lin::op_c<T>;
  packed::block_solve<T>(ul, first, Diag::NonUnit, n, nb, ap, jb, b, ldb, w);
  packed::block_solve<T>(ul, second, Diag::NonUnit, n, nb, ap, jb, b, ldb, w);
}

Int blocks(Int nrhs, Int width) { return nrhs / width + (nrhs % width > 0 ? 1 : 0); }

/// The solve on the calling thread, n and nrhs positive.
template <Scalar T>
void solve_seq(Uplo ul, Int n, Int nrhs, const T* ap, T* b, Int ldb) {
  if (n <= qel_lapack_ilaenv(3, pptrs_name<T>, "  ", n, nrhs, -1, -1)) {
    level2_solve<T>(ul, n, nrhs, ap, b, ldb);
    return;
  }
  const Int nb = qel_lapack_ilaenv(1, pptrs_name<T>, "Memory", n, nrhs, 1, 0);
  const WorkBlock w(static_cast<std::size_t>(n * nb) * sizeof(T), 128);
  if (w) {
    for (Int jj = 1; jj <= nrhs; jj += nb)
      blocked_step<T>(ul, n, nb, ap, std::min(nb, nrhs - jj + 1), b + (jj - 1) * ldb, ldb, w.as<T>());
    return;
  }
  const Int nb1 = qel_lapack_ilaenv(1, pptrs_name<T>, "No Memory", n, nrhs, 1, -1);
  for (Int jj = 1; jj <= nrhs; jj += nb1)
    packed::level1_solve<T>(ul, n, ap, std::min(nb1, nrhs - jj + 1), b + (jj - 1) * ldb, ldb);
}

}  // namespace

template <Scalar T>
void pptrs_seq(char uplo, Int n, Int nrhs, const T* ap, T* b, Int ldb, Int& info) {
  Uplo ul = Uplo::Upper;
  if (checked<T>(uplo, n, nrhs, ldb, ul, info) && n > 0 && nrhs > 0) solve_seq<T>(ul, n, nrhs, ap, b, ldb);
}

template <Scalar T>
void pptrs(char uplo, Int n, Int nrhs, const T* ap, T* b, Int ldb, Int& info) {
  Uplo ul = Uplo::Upper;
  if (!checked<T>(uplo, n, nrhs, ldb, ul, info) || n == 0 || nrhs == 0) return;
  if (qel_serv_get_max_threads() <= 1) {
    solve_seq<T>(ul, n, nrhs, ap, b, ldb);
    return;
  }
  if (n <= qel_lapack_ilaenv(3, pptrs_name<T>, "  ", n, nrhs, -1, -1)) {
    level2_solve<T>(ul, n, nrhs, ap, b, ldb);
    return;
  }
  const Int nthr = std::max<Int>(1, qel_serv_get_max_threads());
  const Int nb = qel_lapack_ilaenv(1, pptrs_name<T>, "Memory", n, nrhs, nthr, 0);
  const WorkBlock w(static_cast<std::size_t>(n * nb * nthr) * sizeof(T), 128);
  if (w) {
    const Int nblk = blocks(nrhs, nb);
    T* slices = w.as<T>();
#pragma omp parallel num_threads(static_cast <int>(nthr))
    {
      // The region asked for nthr threads, so every thread number names a slice.
      T* slice = slices + static_cast<Int>(omp_get_thread_num()) * n * nb;
#pragma omp for schedule(static)
      for (Int k = 0; k < nblk; ++k)
        blocked_step<T>(ul, n, nb, ap, std::min(nb, nrhs - k * nb), b + k * nb * ldb, ldb, slice);
    }
    return;
  }
  const Int nb1 = qel_lapack_ilaenv(1, pptrs_name<T>, "No Memory", n, nrhs, nthr, -1);
  const Int nblk = blocks(nrhs, nb1);
#pragma omp parallel num_threads(static_cast <int>(nthr))
  {
#pragma omp for schedule(static)
    for (Int k = 0; k < nblk; ++k)
      packed::level1_solve<T>(ul, n, ap, std::min(nb1, nrhs - k * nb1), b + k * nb1 * ldb, ldb);
  }
}

template void pptrs_seq<double>(char, Int, Int, const double*, double*, Int, Int&);
template void pptrs<double>(char, Int, Int, const double*, double*, Int, Int&);
template void pptrs_seq<zcomplex>(char, Int, Int, const zcomplex*, zcomplex*, Int, Int&);
template void pptrs<zcomplex>(char, Int, Int, const zcomplex*, zcomplex*, Int, Int&);

}  // namespace qel
