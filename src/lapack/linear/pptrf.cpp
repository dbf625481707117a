// The packed Cholesky factorization, threaded and sequential: one code with a thread count.
//
// Three algorithms: the unblocked packed one up to the crossover; above it the "Memory" path,
// which unpacks one block column (upper) or block row (lower) of the factor at a time into a
// panel W and each trailing block into a private buffer, and works on them with level-3 calls;
// and, when that memory cannot be had, the "No Memory" left-looking forms on the packed array
// itself. With T > 1 threads the trailing blocks of each step (Memory) or the columns of each
// block (No Memory) are shared out in a parallel region; the diagonal block, info and the
// progress hook stay on the calling thread.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/view.h"
#include "lapack/base/ilaenv.h"
#include "lapack/linear/herk_call.h"
#include "lapack/linear/options.h"
#include "lapack/linear/packed.h"
#include "lapack/linear/potf2.h"
#include "service/memory.h"
#include "service/progress.h"
#include "service/threads.h"

namespace qel {
namespace {

template <Scalar T>
constexpr std::string_view pptrf_name = is_complex<T> ? "ZPPTRF" : "DPPTRF";

/// The packed matrix with 1-based access to the stored triangle.
template <Scalar T>
struct Packed {
  T* ap;
  Int n;
  bool upper;
  T& operator()(Int i, Int j) const { return *at(i, j); }
  T* at(Int i, Int j) const {
    return upper ? ap + (i - 1) + j * (j - 1) / 2 : ap + (i - 1) + (j - 1) * (2 * n - j) / 2;
  }
};

template <Scalar T>
void unblocked(bool upper, Int n, T* ap, Int& info) {
  const VectorView<T> p{ap};
  if (upper) {
    Int jj = 0;
    for (Int j = 1; j <= n; ++j) {
      const Int jc = jj + 1;
      jj += j;
      if (j > 1) lin::tpsv(Uplo::Upper, lin::op_c<T>, Diag::NonUnit, j - 1, ap, p.at(jc), 1);
      const double ajj = real(p(jj)) - real(lin::dotc(j - 1, p.at(jc), 1, p.at(jc), 1));
      if (!(ajj > 0.0)) {
        p(jj) = lin::from_real<T>(ajj);
        info = j;
        return;
      }
      p(jj) = lin::from_real<T>(std::sqrt(ajj));
    }
    return;
  }
  Int jj = 1;
  for (Int j = 1; j <= n; ++j) {
    double ajj = real(p(jj));
    if (!(ajj > 0.0)) {
      p(jj) = lin::from_real<T>(ajj);
      info = j;
      return;
    }
    ajj = std::sqrt(ajj);
    p(jj) = lin::from_real<T>(ajj);
    if (j < n) {
      lin::rscal(n - j, 1.0 / ajj, p.at(jj + 1), 1);
      lin::hpr(Uplo::Lower, n - j, -1.0, p.at(jj + 1), 1, p.at(jj + n - j + 1));
      jj += n - j + 1;
    }
  }
}

/// The "Memory" path: w holds (nthr + 1)*n*nb elements, the panel first, then one trailing-block
/// buffer per thread. Returns early, info 0, when the progress hook asks to stop.
template <Scalar T>
void with_memory(bool upper, Int n, T* ap, Int& info, Int nb, T* w, Int nthr) {
  const Uplo ul = upper ? Uplo::Upper : Uplo::Lower;
  const Int slab = n * nb;
  for (Int j = 1; j <= n; j += nb) {
    const Int jb = std::min(nb, n - j + 1);
    // The panel, its diagonal block updated by the finished part and factored.
    T* diag;
    Int ldd;
    if (upper) {
      unpack_block<T>(ul, ap, n, 1, j, j + jb - 1, jb, w, n);
      diag = w + (j - 1);
      ldd = n;
      lin::herk(Uplo::Upper, lin::op_c<T>, jb, j - 1, -1.0, w, n, 1.0, diag, n);
    } else {
      unpack_block<T>(ul, ap, n, j, 1, jb, j + jb - 1, w, jb);
      diag = w + (j - 1) * jb;
      ldd = jb;
      lin::herk(Uplo::Lower, Op::NoTrans, jb, j - 1, -1.0, w, jb, 1.0, diag, jb);
    }
    potf2_kernel(upper ? Uplo::Upper : Uplo::Lower, jb, diag, ldd, info);
    if (info != 0) {
      info += j - 1;
      return;
    }
    if ((qel_serv_progress(0, static_cast<std::int32_t>(j + jb - 1), pptrf_name<T>) & 1) != 0) return;
    if (j + jb <= n) {
      const Int count = (n - j) / jb;
      // One trailing block of columns (upper) or rows (lower), in the buffer w2.
      const auto trailing = [&](Int q, T* w2) {
        const Int jj = j + jb + q * jb, kb = std::min(jb, n - jj + 1);
        if (upper) {
          unpack_block<T>(ul, ap, n, 1, jj, j + jb - 1, kb, w2, n);
          lin::gemm(lin::op_c<T>, Op::NoTrans, jb, kb, j - 1, lin::from_real<T>(-1.0), w, n, w2, n,
                    lin::one<T>, w2 + (j - 1), n);
          lin::trsm(Side::Left, Uplo::Upper, lin::op_c<T>, Diag::NonUnit, jb, kb, lin::one<T>, diag, n,
                    w2 + (j - 1), n);
          pack_block<T>(ul, ap, n, j, jj, jb, kb, w2 + (j - 1), n);
        } else {
          unpack_block<T>(ul, ap, n, jj, 1, kb, j + jb - 1, w2, kb);
          lin::gemm(Op::NoTrans, lin::op_c<T>, kb, jb, j - 1, lin::from_real<T>(-1.0), w2, kb, w, jb,
                    lin::one<T>, w2 + (j - 1) * kb, kb);
          lin::trsm(Side::Right, Uplo::Lower, lin::op_c<T>, Diag::NonUnit, kb, jb, lin::one<T>, diag, jb,
                    w2 + (j - 1) * kb, kb);
          pack_block<T>(ul, ap, n, jj, j, kb, jb, w2 + (j - 1) * kb, kb);
        }
      };
      if (nthr == 1) {
        for (Int q = 0; q < count; ++q) trailing(q, w + slab);
      } else {
#pragma omp parallel num_threads(static_cast <int>(nthr))
        {
          // The region asked for nthr threads, so every thread number names a buffer.
          T* w2 = w + (1 + static_cast<Int>(omp_get_thread_num())) * slab;
#pragma omp for schedule(static)
          for (Int q = 0; q < count; ++q) trailing(q, w2);
        }
      }
    }
    pack_block<T>(ul, ap, n, j, j, jb, jb, diag, ldd);
  }
}

/// The columns of one block that thread t of p owns: contiguous groups, in order.
struct Owned {
  Int first, last;  // inclusive, in 0-based offsets within the block; empty when first > last
};
Owned owned(Int jb, Int p, Int t) {
  // Column c (0-based) belongs to floor(c * p / jb).
  Int first = (t * jb + p - 1) / p, last = ((t + 1) * jb + p - 1) / p - 1;
  return {first, std::min(last, jb - 1)};
}

/// Runs body(owned columns) for the columns of a block over nthr threads, or on the caller.
template <class Body>
void share_columns(Int jb, Int nthr, Body body) {
  if (nthr == 1) {
    body(Owned{0, jb - 1});
    return;
  }
#pragma omp parallel num_threads(static_cast <int>(nthr))
  body(owned(jb, omp_get_num_threads(), omp_get_thread_num()));
}

/// x / d for a diagonal entry d of the factor, whose imaginary part is zero.
inline double divide(double x, double d) { return x / d; }
inline zcomplex divide(zcomplex x, zcomplex d) { return {x.re / d.re, x.im / d.re}; }

/// The "No Memory" paths: left-looking on the packed array, columns of each block shared out.
template <Scalar T>
void without_memory(bool upper, Int n, T* ap, Int& info, Int nb, Int nthr) {
  const Packed<T> a{ap, n, upper};
  if (upper) {
    // A(i, jj) from the finished rows above it.
    const auto row_update = [&](Int i, Int jj) {
      a(i, jj) = divide(a(i, jj) - lin::dotc(i - 1, a.at(1, i), 1, a.at(1, jj), 1), a(i, i));
    };
    for (Int j = 1; j <= n; j += nb) {
      const Int jb = std::min(nb, n - j + 1);
      share_columns(jb, nthr, [&](Owned o) {
        for (Int i = 1; i < j; ++i)
          for (Int jj = j + o.first; jj <= j + o.last; ++jj) row_update(i, jj);
      });
      for (Int jj = j; jj < j + jb; ++jj) {
        for (Int i = j; i < jj; ++i) row_update(i, jj);
        const double ajj = real(a(jj, jj)) - real(lin::dotc(jj - 1, a.at(1, jj), 1, a.at(1, jj), 1));
        if (!(ajj > 0.0)) {
          a(jj, jj) = lin::from_real<T>(ajj);
          info = jj;
          return;
        }
        a(jj, jj) = lin::from_real<T>(std::sqrt(ajj));
      }
    }
    return;
  }
  // Column jj from column i: A(jj:n, jj) -= conj(A(jj, i)) * A(jj:n, i).
  const auto col_update = [&](Int i, Int jj) {
    lin::axpy(n - jj + 1, -conj(a(jj, i)), a.at(jj, i), 1, a.at(jj, jj), 1);
  };
  // The pivot of column jj after its updates: false when it fails.
  const auto finish = [&](Int jj) {
    const double ajj = real(a(jj, jj));
    if (!(ajj > 0.0)) {
      info = jj;
      return false;
    }
    const double r = std::sqrt(ajj);
    a(jj, jj) = lin::from_real<T>(r);
    lin::rscal(n - jj, 1.0 / r, a.at(jj + 1, jj), 1);
    return true;
  };
  const Int nl = std::max<Int>(n - 128, 0);
  for (Int j = 1; j <= nl; j += nb) {
    const Int jb = std::min(nb, nl - j + 1);
    share_columns(jb, nthr, [&](Owned o) {
      for (Int i = 1; i < j; ++i)
        for (Int jj = j + o.first; jj <= j + o.last; ++jj) col_update(i, jj);
    });
    for (Int jj = j; jj < j + jb; ++jj) {
      for (Int i = j; i < jj; ++i) col_update(i, jj);
      if (!finish(jj)) return;
    }
  }
  for (Int jj = nl + 1; jj <= n; ++jj) {
    for (Int i = 1; i < jj; ++i) col_update(i, jj);
    if (!finish(jj)) return;
  }
}

/// The blocked paths with nthr threads (1 for the sequential routine).
template <Scalar T>
void blocked(bool upper, Int n, T* ap, Int& info, Int nthr) {
  const Int nb = qel_lapack_ilaenv(1, pptrf_name<T>, "Memory", n, nthr, -1, -1);
  const WorkBlock w(static_cast<std::size_t>((nthr + 1) * n * nb) * sizeof(T), 128);
  if (w) {
    with_memory<T>(upper, n, ap, info, nb, w.as<T>(), nthr);
    return;
  }
  without_memory<T>(upper, n, ap, info, qel_lapack_ilaenv(1, pptrf_name<T>, "No Memory", n, nthr, -1, -1),
                    nthr);
}

}  // namespace

template <Scalar T>
void pptrf_seq(char uplo, Int n, T* ap, Int& info) {
  Uplo ul = Uplo::Upper;
  if (!lin::packed_args_ok(pptrf_name<T>, uplo, n, ul, info) || n == 0) return;
  const bool upper = ul == Uplo::Upper;
  if (n <= qel_lapack_ilaenv(3, pptrf_name<T>, " ", -1, -1, -1, -1)) {
    unblocked<T>(upper, n, ap, info);
    return;
  }
  blocked<T>(upper, n, ap, info, 1);
}

template <Scalar T>
void pptrf(char uplo, Int n, T* ap, Int& info) {
  Uplo ul = Uplo::Upper;
  if (!lin::packed_args_ok(pptrf_name<T>, uplo, n, ul, info) || n == 0) return;
  if (qel_serv_get_max_threads() <= 1) {
    pptrf_seq<T>(uplo, n, ap, info);
    return;
  }
  const bool upper = ul == Uplo::Upper;
  if (n <= qel_lapack_ilaenv(3, pptrf_name<T>, " ", -1, -1, -1, -1)) {
    unblocked<T>(upper, n, ap, info);
    return;
  }
  blocked<T>(upper, n, ap, info, std::max<Int>(1, qel_serv_get_max_threads()));
}

template void pptrf_seq<double>(char, Int, double*, Int&);
template void pptrf<double>(char, Int, double*, Int&);
template void pptrf_seq<zcomplex>(char, Int, zcomplex*, Int&);
template void pptrf<zcomplex>(char, Int, zcomplex*, Int&);

}  // namespace qel
