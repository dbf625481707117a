// The part of the QZ iteration that real and complex share: the tolerances, the tests at the
// bottom of the active block, and the search upward for a negligible subdiagonal entry of H or
// diagonal entry of T, with the rotations that split off a block at the top or chase a zero of
// T down to the bottom, where it deflates an infinite eigenvalue. Each iteration derives from it
// and adds its own shifts, sweeps and normalization of the deflated entries.
#pragma once

#include "core/types.h"
#include "core/view.h"

namespace qel::generalized {

/// Where a pass of the iteration goes after the bottom tests and the search.
enum class QzNext { deflate_one, zero_t_bottom, qz_step };

template <Scalar T>
class QzDeflation {
 protected:
  QzDeflation(bool schur, bool ilq, bool ilz, Int n, Int ilo, Int ihi, T* h, Int ldh, T* t, Int ldt, T* q,
              Int ldq, T* z, Int ldz)
      : schur_(schur),
        ilq_(ilq),
        ilz_(ilz),
        n_(n),
        ilo_(ilo),
        ihi_(ihi),
        H_{h, ldh},
        T_{t, ldt},
        Q_{q, ldq},
        Z_{z, ldz} {}

  /// The thresholds atol, btol below which entries count as zero, and the scales ascale,
  /// bscale, from the Frobenius norms of the active block (work: ihi-ilo+1 doubles of scratch).
  void tolerances(double* work);

  /// Starts the iteration on ilo..ihi with the given limit of steps.
  void start(Int maxit);

  /// The bottom of the active block: a negligible H(ilast, ilast-1), or T(ilast, ilast).
  QzNext bottom_tests();

  /// Looks upward from ilast; on qz_step, ifirst is the top of the unreduced block.
  QzNext search(Int& ifirst);

  /// T(ilast, ilast) = 0: a column rotation zeroes H(ilast, ilast-1).
  void zero_t_bottom();

  /// Moves the bottom of the active part up to new_last after a deflation.
  void next_block(Int new_last);

  const bool schur_, ilq_, ilz_;
  const Int n_, ilo_, ihi_;
  const MatrixView<T> H_, T_, Q_, Z_;
  double safmin_ = 0, ulp_ = 0, atol_ = 0, btol_ = 0, ascale_ = 0, bscale_ = 0;
  Int ilast_ = 0, ifrstm_ = 0, ilastm_ = 0, iiter_ = 0, maxit_ = 0;

 private:
  QzNext split_top(Int j, bool ilazr2, Int& ifirst);
  void chase_zero(Int j);
};

}  // namespace qel::generalized
