// The packed triangular solve: a threaded front that hands slabs of B to threads, and a body
// that solves column by column below the crossover and by unpacked row blocks above it.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "core/view.h"
#include "lapack/base/arguments.h"
#include "lapack/base/ilaenv.h"
#include "lapack/linear/options.h"
#include "lapack/linear/packed.h"
#include "lapack/linear/packed_solve.h"
#include "service/error.h"
#include "service/memory.h"
#include "service/threads.h"

namespace qel {
namespace {

template <Scalar T>
constexpr std::string_view tptrs_name = is_complex<T> ? "ZTPTRS" : "DTPTRS";

/// The parsed options of a solve.
struct Options {
  Uplo uplo;
  Op op;
  Diag diag;
};

template <Scalar T>
bool checked(char uplo, char trans, char diag, Int n, Int nrhs, Int ldb, Options& o, Int& info) {
  info = 0;
  if (!read_uplo(uplo, o.uplo)) {
    info = -1;
  } else if (!read_trans<T>(trans, o.op)) {
    info = -2;
  } else if (!read_diag(diag, o.diag)) {
    info = -3;
  } else if (n < 0) {
    info = -4;
  } else if (nrhs < 0) {
    info = -5;
  } else if (ldb < std::max<Int>(1, n)) {
    info = -8;
  }
  if (info != 0) qel_serv_xerbla(tptrs_name<T>, -info);
  return info == 0;
}

/// The first zero diagonal entry of a non-unit triangle (1-based), else 0.
template <Scalar T>
Int singular(const Options& o, Int n, const T* ap) {
  if (o.diag != Diag::NonUnit) return 0;
  Int jj = 0;
  for (Int j = 1; j <= n; ++j) {
    if (lin::zero_or_nan(ap[jj])) return j;  // a NaN counts as zero
    jj += o.uplo == Uplo::Upper ? j + 1 : n - j + 1;
  }
  return 0;
}

/// The solve on the calling thread once the diagonal has passed: column by column below the
/// crossover, by unpacked row blocks above it.
template <Scalar T>
void solve(const Options& o, Int n, Int nrhs, const T* ap, T* b_, Int ldb) {
  const MatrixView<T> b{b_, ldb};
  const auto level2 = [&] {
    for (Int j = 1; j <= nrhs; ++j) lin::tpsv(o.uplo, o.op, o.diag, n, ap, b.at(1, j), 1);
  };
  if (n <= qel_lapack_ilaenv(3, tptrs_name<T>, "  ", n, nrhs, -1, -1)) {
    level2();
    return;
  }
  const char letter = lin::option_letter(o.uplo);
  Int nb = qel_lapack_ilaenv(1, tptrs_name<T>, std::string_view(&letter, 1), n, nrhs, -1, -1);
  std::optional<WorkBlock> w(std::in_place, static_cast<std::size_t>(n * nb) * sizeof(T), 128);
  if (!*w) {
    // A quarter of the block, or the column-by-column solve when that is too thin.
    w.reset();
    nb /= 4;
    if (nb >= 8) w.emplace(static_cast<std::size_t>(n * nb) * sizeof(T), 128);
    if (nb < 8 || !*w) {
      level2();
      return;
    }
  }
  for (Int jj = 1; jj <= nrhs; jj += nb)
    packed::block_solve<T>(o.uplo, o.op, o.diag, n, nb, ap, std::min(nb, nrhs - jj + 1), b.at(1, jj), ldb,
                           w->as<T>());
}

}  // namespace

template <Scalar T>
void tptrs_seq(char uplo, char trans, char diag, Int n, Int nrhs, const T* ap, T* b, Int ldb, Int& info) {
  Options o{};
  if (!checked<T>(uplo, trans, diag, n, nrhs, ldb, o, info) || n == 0) return;
  info = singular<T>(o, n, ap);
  if (info == 0) solve<T>(o, n, nrhs, ap, b, ldb);
}

template <Scalar T>
void tptrs(char uplo, char trans, char diag, Int n, Int nrhs, const T* ap, T* b_, Int ldb, Int& info) {
  Options o{};
  if (!checked<T>(uplo, trans, diag, n, nrhs, ldb, o, info) || n == 0) return;
  info = singular<T>(o, n, ap);
  if (info != 0) return;
  const Int nthr = qel_serv_get_max_threads();
  if (nthr <= 1 || nrhs == 1) {
    solve<T>(o, n, nrhs, ap, b_, ldb);
    return;
  }
  // Slabs of an even width; the last one takes the rest.
  const Int w = nrhs / nthr / 2 * 2;
  const MatrixView<T> b{b_, ldb};
#pragma omp parallel num_threads(static_cast <int>(nthr))
  {
#pragma omp for schedule(static)
    for (Int t = 0; t < nthr; ++t) {
      const Int cols = t == nthr - 1 ? nrhs - t * w : w;
      if (cols > 0) solve<T>(o, n, cols, ap, b.at(1, t * w + 1), ldb);
    }
  }
}

template void tptrs_seq<double>(char, char, char, Int, Int, const double*, double*, Int, Int&);
template void tptrs<double>(char, char, char, Int, Int, const double*, double*, Int, Int&);
template void tptrs_seq<zcomplex>(char, char, char, Int, Int, const zcomplex*, zcomplex*, Int, Int&);
template void tptrs<zcomplex>(char, char, char, Int, Int, const zcomplex*, zcomplex*, Int, Int&);

}  // namespace qel
