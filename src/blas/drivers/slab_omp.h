// The slab front of the threaded triangular solve and multiply, real and complex.
//
// The front asks the BLAS thread count P; with one thread, or when the CPU type's go/no-go rule
// finds the problem too small, the whole problem goes to the single-thread routine. Otherwise B is
// cut into P slabs along the dimension the operation keeps independent (columns when A is on the
// left, rows when it is on the right): slab i starts at i*c and is c wide, the last one takes
// the rest; for the real routines on CPU types 2 and 3 c is a multiple of 4 (right side always,
// left side when m > 512), for the complex ones it is the plain quotient. The region loops over
// slab numbers, so a smaller team than P still covers every slab, and skips an empty slab.
#pragma once

#include <omp.h>

#include "core/types.h"
#include "service/cpu.h"
#include "service/threads.h"

namespace qel::slab {

/// What a go/no-go rule sees: the CPU type, the side, the sizes, the slab width c and the
/// measures T = k(k+1)/256 and U = k*c/128 of the triangle's order k.
struct Problem {
  qel_cpu_type type;
  bool left;
  Int m, n, c;
  double t, u;
};
using Rule = bool (*)(const Problem&);

/// The problem with slab width c on p threads.
inline Problem with_width(qel_cpu_type type, bool left, Int m, Int n, Int c) {
  const double kd = static_cast<double>(left ? m : n);
  return {type, left, m, n, c, kd * (kd + 1.0) / 256.0, kd * static_cast<double>(c) / 128.0};
}

/// The slab width and measures of a real problem split over p threads.
inline Problem measure(qel_cpu_type type, bool left, Int m, Int n, Int p) {
  Int c = (left ? n : m) / p;
  if ((type == cpu_ssse3 || type == cpu_sse42) && (!left || m > 512)) c = c / 4 * 4;
  return with_width(type, left, m, n, c);
}

/// The same for a complex problem, whose slab width is the plain quotient on every CPU type.
inline Problem measure_plain(qel_cpu_type type, bool left, Int m, Int n, Int p) {
  return with_width(type, left, m, n, (left ? n : m) / p);
}
using Measure = Problem (*)(qel_cpu_type, bool, Int, Int, Int);

/// `run(start, width)` on every non-empty slab of s elements cut p ways: slab i starts at i*c
/// and is c wide, the last one takes the rest. One region over the slab numbers.
template <class Run>
void split(Int p, Int s, Int c, const Run& run) {
#pragma omp parallel num_threads(static_cast <int>(p))
#pragma omp for schedule(static)
  for (Int i = 0; i < p; ++i) {
    const Int start = i * c;
    const Int width = i < p - 1 ? c : s - start;
    if (width <= 0 || start >= s) continue;
    run(start, width);
  }
}

/// B := solve or product on the m x n matrix B, by `single` on the whole or on P slabs of the
/// width that `how` measures.
template <Scalar T, class Single>
void trxm_front(Measure how, Rule go, const Single& single, Side side, Uplo uplo, Op transa, Diag diag, Int m,
                Int n, T alpha, const T* a, Int lda, T* b, Int ldb) {
  if (n == 0) return;
  const Int p = qel_serv_domain_get_max_threads(domain_blas);
  if (p <= 1) {
    single(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  const bool left = side == Side::Left;
  const Problem pr = how(qel_serv_cpu_detect(), left, m, n, p);
  if (!go(pr)) {
    single(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
    return;
  }
  split(p, left ? n : m, pr.c, [&](Int start, Int width) {
    if (left) {
      single(side, uplo, transa, diag, m, width, alpha, a, lda, b + start * ldb, ldb);
    } else {
      single(side, uplo, transa, diag, width, n, alpha, a, lda, b + start, ldb);
    }
  });
}

}  // namespace qel::slab
