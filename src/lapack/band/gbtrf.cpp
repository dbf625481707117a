// Band LU: the unblocked factorization, and the blocked one on the calling thread or the team.
//
// The blocked factorization sees the active part as a 3 x 3 partition: the block of jb columns
// (A11, A21, A31), the next columns inside the band (A12, A22, A32) and the following ones up to
// the last column touched (A13, A23, A33). A31's strict lower part and A13's strict upper part lie
// outside the band storage, so A31 is worked in `work31` while its block is factored, and the
// lower triangle of A13 in `work13` while it is updated. The calling thread factors every block
// and does every interchange; the team only zeroes, copies and solves column slabs, and the
// threaded multiply spreads the updates. The slab count is the thread count asked for, and the
// slabs are numbered, so a team shorter than asked still does them all.
#include "lapack/band/gbtrf.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/view.h"
#include "lapack/band/band_blas.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/pivot.h"
#include "service/error.h"
#include "service/progress.h"
#include "service/threads.h"

namespace qel {
namespace {

template <Scalar T>
constexpr std::string_view routine(std::string_view real, std::string_view complex) {
  return is_complex<T> ? complex : real;
}

/// The position of the first bad argument of the factorizations, or 0.
Int check(Int m, Int n, Int kl, Int ku, Int ldab) {
  if (m < 0) return 1;
  if (n < 0) return 2;
  if (kl < 0) return 3;
  if (ku < 0) return 4;
  if (ldab < 2 * kl + ku + 1) return 6;
  return 0;
}

/// The calling thread alone: one slab, plain loops.
struct OnCaller {
  static constexpr bool threaded = false;
  Int slabs = 1;
  template <class F>
  void for_each(Int count, F&& f) const {
    for (Int c = 1; c <= count; ++c) f(c);
  }
};

/// The team: each loop a parallel region with a static schedule over numbered iterations.
struct OnTeam {
  static constexpr bool threaded = true;
  Int slabs;
  template <class F>
  void for_each(Int count, F&& f) const {
#pragma omp parallel for schedule(static) num_threads(static_cast <int>(slabs))
    for (Int c = 1; c <= count; ++c) f(c);
  }
};

/// x(1..km) := x / p, the multipliers below the pivot p: one multiplication by the reciprocal,
/// or, where a part of that reciprocal overflows (only for |p| near or below 2^-1024; 0 * inf
/// would be NaN), one division each. Every pivot with a finite reciprocal takes the multiplication.
template <Scalar T>
void form_multipliers(Int km, T p, T* x) {
  if (reciprocal_overflows(p)) {
    divide_each(km, p, x);
  } else {
    bandops::scal(km, reciprocal(p), x, 1);
  }
}

/// B := inv(L)*B for the unit lower jb x jb triangle L, in the team's column slabs of B.
template <Scalar T, class Team>
void solve_slabs(const Team& team, Int jb, Int width, const T* l, Int ldl, T* b, Int ldb) {
  const Int chunk = width / team.slabs;
  team.for_each(team.slabs, [&](Int s) {
    const Int first = (s - 1) * chunk + 1, last = s == team.slabs ? width : s * chunk;
    if (last >= first)
      bandops::trsm(Side::Left, Uplo::Lower, Op::NoTrans, Diag::Unit, jb, last - first + 1, bandops::one<T>,
                    l, ldl, b + (first - 1) * ldb, ldb);
  });
}

/// The blocked factorization with block size nb (kl >= nb > 1), on the calling thread or the team.
template <Scalar T, class Team>
void gbtrf_blocked(const Team& team, Int nb, Int m, Int n, Int kl, Int ku, T* ab, Int ldab, Int* ipiv_,
                   Int& info) {
  using namespace bandops;
  constexpr Int ldw = 65;
  std::array<T, 65 * 64> work13, work31;
  const MatrixView<T> AB{ab, ldab}, W13{work13.data(), ldw}, W31{work31.data(), ldw};
  const VectorView<Int> ipiv{ipiv_};
  const Int kv = ku + kl, ldr = ldab - 1;  // ldr: one column right along a row of A
  const std::string_view stage =
      Team::threaded ? routine<T>("DGBTRF", "ZGBTRF") : routine<T>("XDGBTRF", "XZGBTRF");

  team.for_each(nb, [&](Int c) {
    for (Int i = 1; i <= c - 1; ++i) W13(i, c) = T{};
  });
  team.for_each(nb, [&](Int c) {
    for (Int i = c + 1; i <= nb; ++i) W31(i, c) = T{};
  });
  // The fill-in positions of the first columns that lie inside the matrix.
  const Int fill_first = ku + 2, fill_last = std::min(kv, n);
  team.for_each(std::max<Int>(0, fill_last - fill_first + 1), [&](Int t) {
    const Int c = fill_first + t - 1;
    for (Int i = kv - c + 2; i <= kl; ++i) AB(i, c) = T{};
  });

  Int ju = 1;
  const Int mn = std::min(m, n);
  for (Int j = 1; j <= mn; j += nb) {
    const Int jb = std::min(nb, mn - j + 1);
    const Int i2 = std::min(kl - jb, m - j - jb + 1), i3 = std::min(jb, m - j - kl + 1);

    for (Int jj = j; jj <= j + jb - 1; ++jj) {
      if (jj + kv <= n)
        for (Int i = 1; i <= kl; ++i) AB(i, jj + kv) = T{};
      const Int km = std::min(kl, m - jj);
      const Int jp = iamax(km + 1, AB.at(kv + 1, jj), 1);
      ipiv(jj) = jp + jj - j;
      if (!zero_or_nan(AB(kv + jp, jj))) {
        ju = std::max(ju, std::min(jj + ku + jp - 1, n));
        if (jp != 1) {
          if (jp + jj - 1 < j + kl) {
            swap(jb, AB.at(kv + 1 + jj - j, j), ldr, AB.at(kv + jp + jj - j, j), ldr);
          } else {
            swap(jj - j, AB.at(kv + 1 + jj - j, j), ldr, W31.at(jp + jj - j - kl, 1), ldw);
            swap(j + jb - jj, AB.at(kv + 1, jj), ldr, AB.at(kv + jp, jj), ldr);
          }
        }
        form_multipliers(km, AB(kv + 1, jj), AB.at(kv + 2, jj));
        const Int jm = std::min(ju, j + jb - 1);
        if (jm > jj)
          geru(km, jm - jj, minus_one<T>, AB.at(kv + 2, jj), 1, AB.at(kv, jj + 1), ldr, AB.at(kv + 1, jj + 1),
               ldr);
      } else if (info == 0) {
        info = jj;
      }
      const Int nw = std::min(jj - j + 1, i3);
      if (nw > 0) copy(nw, AB.at(kv + kl + 1 - jj + j, jj), 1, W31.at(1, jj - j + 1), 1);
    }

    if (qel_serv_progress(0, static_cast<std::int32_t>(j + jb - 1), stage) & 1) return;

    if (j + jb <= n) {
      const Int j2 = std::min(ju - j + 1, kv) - jb, j3 = std::max<Int>(0, ju - j - kv + 1);
      // The block's interchanges on A12, A22, A32 (pivots still counted from the block's first row).
      laswp(j2, AB.at(kv + 1 - jb, j + jb), ldr, 1, jb, ipiv.at(j), 1);
      for (Int i = j; i <= j + jb - 1; ++i) ipiv(i) += j - 1;
      // ... and on A13, A23, A33, column by column.
      for (Int i = 1; i <= j3; ++i) {
        const Int c = j - 1 + jb + j2 + i;
        for (Int ii = j + i - 1; ii <= j + jb - 1; ++ii) {
          const Int ip = ipiv(ii);
          if (ip != ii) std::swap(AB(kv + 1 + ii - c, c), AB(kv + 1 + ip - c, c));
        }
      }
      if (j2 > 0) {
        solve_slabs(team, jb, j2, AB.at(kv + 1, j), ldr, AB.at(kv + 1 - jb, j + jb), ldr);
        if (i2 > 0)
          gemm(Op::NoTrans, Op::NoTrans, i2, j2, jb, minus_one<T>, AB.at(kv + 1 + jb, j), ldr,
               AB.at(kv + 1 - jb, j + jb), ldr, one<T>, AB.at(kv + 1, j + jb), ldr);
        if (i3 > 0)
          gemm(Op::NoTrans, Op::NoTrans, i3, j2, jb, minus_one<T>, W31.data, ldw, AB.at(kv + 1 - jb, j + jb),
               ldr, one<T>, AB.at(kv + kl + 1 - jb, j + jb), ldr);
      }
      if (j3 > 0) {
        team.for_each(j3, [&](Int c) {
          for (Int ii = c; ii <= jb; ++ii) W13(ii, c) = AB(ii - c + 1, c + j + kv - 1);
        });
        solve_slabs(team, jb, j3, AB.at(kv + 1, j), ldr, W13.data, ldw);
        if (i2 > 0)
          gemm(Op::NoTrans, Op::NoTrans, i2, j3, jb, minus_one<T>, AB.at(kv + 1 + jb, j), ldr, W13.data, ldw,
               one<T>, AB.at(1 + jb, j + kv), ldr);
        if (i3 > 0)
          gemm(Op::NoTrans, Op::NoTrans, i3, j3, jb, minus_one<T>, W31.data, ldw, W13.data, ldw, one<T>,
               AB.at(1 + kl, j + kv), ldr);
        for (Int c = 1; c <= j3; ++c)
          for (Int ii = c; ii <= jb; ++ii) AB(ii - c + 1, c + j + kv - 1) = W13(ii, c);
      }
    } else {
      for (Int i = j; i <= j + jb - 1; ++i) ipiv(i) += j - 1;
    }

    // Bring A31 back into the band: undo the interchanges in the earlier columns, copy it back.
    for (Int jj = j + jb - 1; jj >= j; --jj) {
      const Int jp = ipiv(jj) - jj + 1;
      if (jp != 1) {
        if (jp + jj - 1 < j + kl) {
          swap(jj - j, AB.at(kv + 1 + jj - j, j), ldr, AB.at(kv + jp + jj - j, j), ldr);
        } else {
          swap(jj - j, AB.at(kv + 1 + jj - j, j), ldr, W31.at(jp + jj - j - kl, 1), ldw);
        }
      }
      const Int nw = std::min(i3, jj - j + 1);
      if (nw > 0) copy(nw, W31.at(1, jj - j + 1), 1, AB.at(kv + kl + 1 - jj + j, jj), 1);
    }
  }
}

/// The block size of the blocked factorizations: 32 when ku > 64, else 1.
Int block_size(std::string_view name, Int m, Int n, Int kl, Int ku) {
  return std::min<Int>(qel_lapack_ilaenv(1, name, " ", m, n, kl, ku), 64);
}

}  // namespace

template <Scalar T>
void gbtf2(Int m, Int n, Int kl, Int ku, T* ab, Int ldab, Int* ipiv_, Int& info) {
  using namespace bandops;
  info = -check(m, n, kl, ku, ldab);
  if (info != 0) {
    qel_serv_xerbla(routine<T>("DGBTF2", "ZGBTF2"), -info);
    return;
  }
  if (m == 0 || n == 0) return;
  const MatrixView<T> AB{ab, ldab};
  const VectorView<Int> ipiv{ipiv_};
  const Int kv = ku + kl, ldr = ldab - 1;
  for (Int j = ku + 2; j <= std::min(kv, n); ++j)
    for (Int i = kv - j + 2; i <= kl; ++i) AB(i, j) = T{};
  Int ju = 1;
  for (Int j = 1; j <= std::min(m, n); ++j) {
    if (j + kv <= n)
      for (Int i = 1; i <= kl; ++i) AB(i, j + kv) = T{};
    const Int km = std::min(kl, m - j);
    const Int jp = iamax(km + 1, AB.at(kv + 1, j), 1);
    ipiv(j) = jp + j - 1;
    if (zero_or_nan(AB(kv + jp, j))) {
      if (info == 0) info = j;
      continue;
    }
    ju = std::max(ju, std::min(j + ku + jp - 1, n));
    if (jp != 1) swap(ju - j + 1, AB.at(kv + jp, j), ldr, AB.at(kv + 1, j), ldr);
    if (km > 0) {
      form_multipliers(km, AB(kv + 1, j), AB.at(kv + 2, j));
      if (ju > j)
        geru(km, ju - j, minus_one<T>, AB.at(kv + 2, j), 1, AB.at(kv, j + 1), ldr, AB.at(kv + 1, j + 1), ldr);
    }
  }
}

template <Scalar T>
void gbtrf_seq(Int m, Int n, Int kl, Int ku, T* ab, Int ldab, Int* ipiv, Int& info) {
  const Int nb = block_size(routine<T>("DGBTRF", "ZGBTRF"), m, n, kl, ku);
  if (nb <= 1 || nb > kl) {
    gbtf2(m, n, kl, ku, ab, ldab, ipiv, info);
    return;
  }
  gbtrf_blocked(OnCaller{}, nb, m, n, kl, ku, ab, ldab, ipiv, info);
}

template <Scalar T>
void gbtrf(Int m, Int n, Int kl, Int ku, T* ab, Int ldab, Int* ipiv, Int& info) {
  info = -check(m, n, kl, ku, ldab);
  if (info != 0) {
    qel_serv_xerbla(routine<T>("DGBTRF", "ZGBTRF"), -info);
    return;
  }
  if (m == 0 || n == 0) return;
  const Int nthr = std::max<Int>(1, qel_serv_get_max_threads());
  if (nthr < 2) {
    gbtrf_seq(m, n, kl, ku, ab, ldab, ipiv, info);
    return;
  }
  const Int nb = block_size(routine<T>("DGBTRF", "ZGBTRF"), m, n, kl, ku);
  if (nb <= 1 || nb > kl) {
    gbtf2(m, n, kl, ku, ab, ldab, ipiv, info);
    return;
  }
  gbtrf_blocked(OnTeam{nthr}, nb, m, n, kl, ku, ab, ldab, ipiv, info);
}

template void gbtf2<double>(Int, Int, Int, Int, double*, Int, Int*, Int&);
template void gbtf2<zcomplex>(Int, Int, Int, Int, zcomplex*, Int, Int*, Int&);
template void gbtrf_seq<double>(Int, Int, Int, Int, double*, Int, Int*, Int&);
template void gbtrf<double>(Int, Int, Int, Int, double*, Int, Int*, Int&);
template void gbtrf_seq<zcomplex>(Int, Int, Int, Int, zcomplex*, Int, Int*, Int&);
template void gbtrf<zcomplex>(Int, Int, Int, Int, zcomplex*, Int, Int*, Int&);

}  // namespace qel
