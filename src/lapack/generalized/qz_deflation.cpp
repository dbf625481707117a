// The deflation search of the QZ iteration, for real and complex pairs. The complex iteration
// measures the entries of H by |re| + |im| and the diagonal of T by its modulus, except in the
// split at the top, which also uses |re| + |im|; the real one uses |x| throughout.
#include "lapack/generalized/qz_deflation.h"

#include <algorithm>
#include <cmath>

#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/generalized/rotations.h"
#include "lapack/nonsymmetric/hessenberg_norm.h"

namespace qel::generalized {

namespace {

// The size of a diagonal entry of T in the zero tests.
double t_size(double x) { return std::fabs(x); }
double t_size(zcomplex x) { return modulus(x); }

}  // namespace

template <Scalar T>
void QzDeflation<T>::tolerances(double* work) {
  const Int in = ihi_ + 1 - ilo_;
  safmin_ = qel_lapack_dlamch('S');
  ulp_ = qel_lapack_dlamch('E') * qel_lapack_dlamch('B');
  const double anorm = lanhs<T>(Norm::Frobenius, in, H_.at(ilo_, ilo_), H_.ld, work);
  const double bnorm = lanhs<T>(Norm::Frobenius, in, T_.at(ilo_, ilo_), T_.ld, work);
  atol_ = std::max(safmin_, ulp_ * anorm);
  btol_ = std::max(safmin_, ulp_ * bnorm);
  ascale_ = 1.0 / std::max(safmin_, anorm);
  bscale_ = 1.0 / std::max(safmin_, bnorm);
}

template <Scalar T>
void QzDeflation<T>::start(Int maxit) {
  ilast_ = ihi_;
  ifrstm_ = schur_ ? 1 : ilo_;
  ilastm_ = schur_ ? n_ : ihi_;
  iiter_ = 0;
  maxit_ = maxit;
}

template <Scalar T>
QzNext QzDeflation<T>::bottom_tests() {
  if (ilast_ == ilo_) return QzNext::deflate_one;
  if (abs1(H_(ilast_, ilast_ - 1)) <= atol_) {
    H_(ilast_, ilast_ - 1) = T{};
    return QzNext::deflate_one;
  }
  if (t_size(T_(ilast_, ilast_)) <= btol_) {
    T_(ilast_, ilast_) = T{};
    return QzNext::zero_t_bottom;
  }
  return QzNext::qz_step;
}

template <Scalar T>
QzNext QzDeflation<T>::search(Int& ifirst) {
  for (Int j = ilast_ - 1; j >= ilo_; --j) {
    bool ilazro;
    if (j == ilo_) {
      ilazro = true;
    } else if (abs1(H_(j, j - 1)) <= atol_) {
      H_(j, j - 1) = T{};
      ilazro = true;
    } else {
      ilazro = false;
    }
    // Strictly below btol here, unlike the bottom test.
    if (t_size(T_(j, j)) < btol_) {
      T_(j, j) = T{};
      // Two small consecutive subdiagonal entries: H(j, j-1) becomes negligible once the split
      // rotation has acted on it.
      bool ilazr2 = false;
      if (!ilazro) {
        if constexpr (is_complex<T>) {
          ilazr2 = abs1(H_(j, j - 1)) * (ascale_ * abs1(H_(j + 1, j))) <= abs1(H_(j, j)) * (ascale_ * atol_);
        } else {
          double temp = std::fabs(H_(j, j - 1)), temp2 = std::fabs(H_(j, j));
          const double tempr = std::max(temp, temp2);
          if (tempr < 1.0 && tempr != 0.0) {
            temp /= tempr;
            temp2 /= tempr;
          }
          ilazr2 = temp * std::fabs(H_(j + 1, j)) * ascale_ <= temp2 * atol_ * ascale_;
        }
      }
      if (ilazro || ilazr2) return split_top(j, ilazr2, ifirst);
      chase_zero(j);
      return QzNext::zero_t_bottom;
    }
    if (ilazro) {
      ifirst = j;
      return QzNext::qz_step;
    }
  }
  ifirst = ilo_;  // not reached: j = ilo always exits above
  return QzNext::qz_step;
}

// A zero T(j, j) at the top of an unreduced part: rotations from the left split off H's 1-by-1
// block at j, moving the zero of T down while T's diagonal stays below btol.
template <Scalar T>
QzNext QzDeflation<T>::split_top(Int j, bool ilazr2, Int& ifirst) {
  for (Int jch = j; jch <= ilast_ - 1; ++jch) {
    double c;
    T s, r;
    lartg<T>(H_(jch, jch), H_(jch + 1, jch), c, s, r);
    H_(jch, jch) = r;
    H_(jch + 1, jch) = T{};
    rot<T>(ilastm_ - jch, H_.at(jch, jch + 1), H_.ld, H_.at(jch + 1, jch + 1), H_.ld, c, s);
    rot<T>(ilastm_ - jch, T_.at(jch, jch + 1), T_.ld, T_.at(jch + 1, jch + 1), T_.ld, c, s);
    if (ilq_) rot<T>(n_, Q_.at(1, jch), 1, Q_.at(1, jch + 1), 1, c, conj(s));
    if (ilazr2) H_(jch, jch - 1) = H_(jch, jch - 1) * c;
    ilazr2 = false;
    if (abs1(T_(jch + 1, jch + 1)) >= btol_) {
      if (jch + 1 >= ilast_) return QzNext::deflate_one;
      ifirst = jch + 1;
      return QzNext::qz_step;
    }
    T_(jch + 1, jch + 1) = T{};
  }
  return QzNext::zero_t_bottom;
}

// Chases the zero T(j, j) down to T(ilast, ilast), restoring H's Hessenberg form behind it.
// The column rotation that removes the fill-in H(jch+1, jch-1) sets row jch+1 itself, so it acts
// on rows ifrstm..jch of H; in T both columns are zero in row jch, so rows ifrstm..jch-1.
template <Scalar T>
void QzDeflation<T>::chase_zero(Int j) {
  for (Int jch = j; jch <= ilast_ - 1; ++jch) {
    double c;
    T s, r;
    lartg<T>(T_(jch, jch + 1), T_(jch + 1, jch + 1), c, s, r);
    T_(jch, jch + 1) = r;
    T_(jch + 1, jch + 1) = T{};
    if (jch < ilastm_ - 1)
      rot<T>(ilastm_ - jch - 1, T_.at(jch, jch + 2), T_.ld, T_.at(jch + 1, jch + 2), T_.ld, c, s);
    rot<T>(ilastm_ - jch + 2, H_.at(jch, jch - 1), H_.ld, H_.at(jch + 1, jch - 1), H_.ld, c, s);
    if (ilq_) rot<T>(n_, Q_.at(1, jch), 1, Q_.at(1, jch + 1), 1, c, conj(s));
    lartg<T>(H_(jch + 1, jch), H_(jch + 1, jch - 1), c, s, r);
    H_(jch + 1, jch) = r;
    H_(jch + 1, jch - 1) = T{};
    rot<T>(jch + 1 - ifrstm_, H_.at(ifrstm_, jch), 1, H_.at(ifrstm_, jch - 1), 1, c, s);
    rot<T>(jch - ifrstm_, T_.at(ifrstm_, jch), 1, T_.at(ifrstm_, jch - 1), 1, c, s);
    if (ilz_) rot<T>(n_, Z_.at(1, jch), 1, Z_.at(1, jch - 1), 1, c, s);
  }
}

template <Scalar T>
void QzDeflation<T>::zero_t_bottom() {
  double c;
  T s, r;
  lartg<T>(H_(ilast_, ilast_), H_(ilast_, ilast_ - 1), c, s, r);
  H_(ilast_, ilast_) = r;
  H_(ilast_, ilast_ - 1) = T{};
  rot<T>(ilast_ - ifrstm_, H_.at(ifrstm_, ilast_), 1, H_.at(ifrstm_, ilast_ - 1), 1, c, s);
  rot<T>(ilast_ - ifrstm_, T_.at(ifrstm_, ilast_), 1, T_.at(ifrstm_, ilast_ - 1), 1, c, s);
  if (ilz_) rot<T>(n_, Z_.at(1, ilast_), 1, Z_.at(1, ilast_ - 1), 1, c, s);
}

template <Scalar T>
void QzDeflation<T>::next_block(Int new_last) {
  ilast_ = new_last;
  if (ilast_ < ilo_) return;
  iiter_ = 0;
  if (!schur_) {
    ilastm_ = ilast_;
    if (ifrstm_ > ilast_) ifrstm_ = ilo_;
  }
}

template class QzDeflation<double>;
template class QzDeflation<zcomplex>;

}  // namespace qel::generalized
