// Generalized eigenvectors of a complex triangular pair by scaled back-substitution. For each
// eigenvalue b/a of a diagonal pair the system (a*S - b*P) x = 0 is solved upward (right
// vectors) or, conjugate-transposed, downward (left vectors); tiny pivots are raised to a floor,
// and the running vector is rescaled whenever the next division or update could overflow,
// judged by the column sums of S and P above the diagonal.
#include <algorithm>
#include <cmath>

#include "blas/dispatch/zlevel2.h"
#include "core/view.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/base/selection.h"
#include "lapack/generalized/arguments.h"
#include "lapack/generalized/tgevc.h"
#include "service/error.h"

namespace qel {

namespace {

// The eigenvalue of one diagonal pair as coefficients with acoeff*S - bcoeff*P singular,
// scaled so that the back-substitution neither overflows nor loses the vector to underflow.
struct Coefficients {
  double acoeff = 0, acoefa = 0, bcoefa = 0, dmin = 0;
  zcomplex bcoeff{};
};

class ComplexTgevc {
 public:
  ComplexTgevc(Int n, const zcomplex* s, Int lds, const zcomplex* p, Int ldp, zcomplex* work, double* rwork)
      : n_(n),
        S_{const_cast<zcomplex*>(s), lds},
        P_{const_cast<zcomplex*>(p), ldp},
        W_{work, 1},
        R_{rwork, 1} {}

  void constants() {
    safmin_ = qel_lapack_dlamch('S');
    big_ = 1.0 / safmin_;
    qel_lapack_dlabad(safmin_, big_);
    ulp_ = qel_lapack_dlamch('E') * qel_lapack_dlamch('B');
    small_ = safmin_ * static_cast<double>(n_) / ulp_;
    big_ = 1.0 / small_;
    bignum_ = 1.0 / (safmin_ * static_cast<double>(n_));

    anorm_ = abs1(S_(1, 1));
    bnorm_ = abs1(P_(1, 1));
    R_(1) = 0.0;
    R_(n_ + 1) = 0.0;
    for (Int j = 2; j <= n_; ++j) {
      double sa = 0.0, sb = 0.0;
      for (Int i = 1; i <= j - 1; ++i) {
        sa += abs1(S_(i, j));
        sb += abs1(P_(i, j));
      }
      R_(j) = sa;
      R_(n_ + j) = sb;
      anorm_ = std::max(anorm_, sa + abs1(S_(j, j)));
      bnorm_ = std::max(bnorm_, sb + abs1(P_(j, j)));
    }
    ascale_ = 1.0 / std::max(anorm_, safmin_);
    bscale_ = 1.0 / std::max(bnorm_, safmin_);
  }

  /// Both diagonal entries at most safmin: any vector will do, and the unit vector is given.
  bool singular(Int je) const { return abs1(S_(je, je)) <= safmin_ && std::fabs(P_(je, je).re) <= safmin_; }

  Coefficients coefficients(Int je) const {
    Coefficients c;
    const double pre = P_(je, je).re;
    const double temp = 1.0 / std::max({abs1(S_(je, je)) * ascale_, std::fabs(pre) * bscale_, safmin_});
    const zcomplex salpha = (temp * S_(je, je)) * ascale_;
    const double sbeta = (temp * pre) * bscale_;
    c.acoeff = sbeta * ascale_;
    c.bcoeff = salpha * bscale_;
    const bool lsa = std::fabs(sbeta) >= safmin_ && std::fabs(c.acoeff) < small_;
    const bool lsb = abs1(salpha) >= safmin_ && abs1(c.bcoeff) < small_;
    double scale = 1.0;
    if (lsa) scale = (small_ / std::fabs(sbeta)) * std::min(anorm_, big_);
    if (lsb) scale = std::max(scale, (small_ / abs1(salpha)) * std::min(bnorm_, big_));
    if (lsa || lsb) {
      scale = std::min(scale, 1.0 / (safmin_ * std::max({1.0, std::fabs(c.acoeff), abs1(c.bcoeff)})));
      c.acoeff = lsa ? ascale_ * (scale * sbeta) : scale * c.acoeff;
      c.bcoeff = lsb ? bscale_ * (scale * salpha) : scale * c.bcoeff;
    }
    c.acoefa = std::fabs(c.acoeff);
    c.bcoefa = abs1(c.bcoeff);
    c.dmin = std::max({ulp_ * c.acoefa * anorm_, ulp_ * c.bcoefa * bnorm_, safmin_});
    return c;
  }

  /// The left vector of eigenvalue je in column col of V: y^H (a S - b P) = 0 solved downward
  /// from y(je) = 1, then multiplied by V's columns je..n when `back`.
  void left(Int je, const Coefficients& c, bool back, const MatrixView<zcomplex>& V, Int col) const {
    for (Int jr = 1; jr <= n_; ++jr) W_(jr) = zcomplex{};
    W_(je) = zcomplex{1.0, 0.0};
    double xmax = 1.0;
    for (Int j = je + 1; j <= n_; ++j) {
      // The sums below are formed before the coefficients are applied, so the column sums alone
      // bound them too: with entries of S or P near the overflow threshold they would overflow
      // where the scaled sum does not.
      double temp = 1.0 / xmax;
      if (c.acoefa * R_(j) + c.bcoefa * R_(n_ + j) > bignum_ * temp ||
          std::max(R_(j), R_(n_ + j)) > bignum_ * temp) {
        for (Int jr = je; jr <= j - 1; ++jr) W_(jr) = temp * W_(jr);
        xmax = 1.0;
      }
      zcomplex suma{}, sumb{};
      for (Int jr = je; jr <= j - 1; ++jr) {
        suma += conj(S_(jr, j)) * W_(jr);
        sumb += conj(P_(jr, j)) * W_(jr);
      }
      zcomplex sum = c.acoeff * suma - conj(c.bcoeff) * sumb;
      zcomplex d = conj(c.acoeff * S_(j, j) - c.bcoeff * P_(j, j));
      if (abs1(d) <= c.dmin) d = zcomplex{c.dmin, 0.0};
      if (abs1(d) < 1.0 && abs1(sum) >= bignum_ * abs1(d)) {
        temp = 1.0 / abs1(sum);
        for (Int jr = je; jr <= j - 1; ++jr) W_(jr) = temp * W_(jr);
        xmax = temp * xmax;
        sum = temp * sum;
      }
      W_(j) = qel_lapack_zladiv(-sum, d);
      xmax = std::max(xmax, abs1(W_(j)));
    }
    if (back) {
      qel_blas_xzgemv(Op::NoTrans, n_, n_ + 1 - je, zcomplex{1.0, 0.0}, V.at(1, je), V.ld, W_.at(je), 1,
                      zcomplex{}, W_.at(n_ + 1), 1);
      store(W_.at(n_ + 1), 1, n_, V, col);
    } else {
      store(W_.at(1), je, n_, V, col);
    }
  }

  /// The right vector of eigenvalue je in column col of V: (a S - b P) x = 0 solved upward
  /// from x(je) = 1, then multiplied by V's columns 1..je when `back`.
  void right(Int je, const Coefficients& c, bool back, const MatrixView<zcomplex>& V, Int col) const {
    for (Int jr = 1; jr <= n_; ++jr) W_(jr) = zcomplex{};
    for (Int jr = 1; jr <= je - 1; ++jr) W_(jr) = c.acoeff * S_(jr, je) - c.bcoeff * P_(jr, je);
    W_(je) = zcomplex{1.0, 0.0};
    for (Int j = je - 1; j >= 1; --j) {
      zcomplex d = c.acoeff * S_(j, j) - c.bcoeff * P_(j, j);
      if (abs1(d) <= c.dmin) d = zcomplex{c.dmin, 0.0};
      if (abs1(d) < 1.0 && abs1(W_(j)) >= bignum_ * abs1(d)) {
        const double temp = 1.0 / abs1(W_(j));
        for (Int jr = 1; jr <= je; ++jr) W_(jr) = temp * W_(jr);
      }
      W_(j) = qel_lapack_zladiv(-W_(j), d);
      if (j > 1) {
        if (abs1(W_(j)) > 1.0 && c.acoefa * R_(j) + c.bcoefa * R_(n_ + j) >= bignum_ / abs1(W_(j))) {
          const double temp = 1.0 / abs1(W_(j));
          for (Int jr = 1; jr <= je; ++jr) W_(jr) = temp * W_(jr);
        }
        const zcomplex ca = c.acoeff * W_(j), cb = c.bcoeff * W_(j);
        for (Int jr = 1; jr <= j - 1; ++jr) W_(jr) = W_(jr) + ca * S_(jr, j) - cb * P_(jr, j);
      }
    }
    if (back) {
      qel_blas_xzgemv(Op::NoTrans, n_, je, zcomplex{1.0, 0.0}, V.at(1, 1), V.ld, W_.at(1), 1, zcomplex{},
                      W_.at(n_ + 1), 1);
      store(W_.at(n_ + 1), 1, n_, V, col);
    } else {
      store(W_.at(1), 1, je, V, col);
    }
  }

  /// Column col := the unit vector with 1 in row col.
  void unit(const MatrixView<zcomplex>& V, Int col) const {
    for (Int jr = 1; jr <= n_; ++jr) V(jr, col) = zcomplex{};
    V(col, col) = zcomplex{1.0, 0.0};
  }

 private:
  // Rows from..to of column col := rows from..to of x (x counted from 1) scaled to largest
  // |re| + |im| = 1; the other rows are zero. A vector whose entries are all at most safmin
  // leaves the whole column zero.
  void store(const zcomplex* x, Int from, Int to, const MatrixView<zcomplex>& V, Int col) const {
    double xmax = 0.0;
    for (Int jr = from; jr <= to; ++jr) xmax = std::max(xmax, abs1(x[jr - 1]));
    if (!(xmax > safmin_)) to = from - 1;
    const double xscale = 1.0 / xmax;
    for (Int jr = 1; jr <= n_; ++jr) V(jr, col) = (jr >= from && jr <= to) ? xscale * x[jr - 1] : zcomplex{};
  }

  const Int n_;
  const MatrixView<zcomplex> S_, P_;
  const VectorView<zcomplex> W_;  // the vector being built, then its back-transformed copy
  const VectorView<double> R_;    // the column sums of S above the diagonal, then those of P
  double safmin_ = 0, big_ = 0, ulp_ = 0, small_ = 0, bignum_ = 0, anorm_ = 0, bnorm_ = 0, ascale_ = 0,
         bscale_ = 0;
};

}  // namespace

Int schur_pair_error(Int n, const zcomplex*, Int, const zcomplex* p, Int ldp) {
  const MatrixView<zcomplex> P{const_cast<zcomplex*>(p), ldp};
  bool real_diagonal = true;
  for (Int j = 1; j <= n; ++j) real_diagonal = real_diagonal && P(j, j).im == 0.0;
  return real_diagonal ? 0 : -7;
}

void qel_lapack_ztgevc(char side, char howmny, const Int* select, Int n, const zcomplex* s, Int lds,
                       const zcomplex* p, Int ldp, zcomplex* vl, Int ldvl, zcomplex* vr, Int ldvr, Int mm,
                       Int& m, zcomplex* work, double* rwork, Int& info) {
  EigenvectorSide parsed_side = EigenvectorSide::Both;
  EigenvectorSet parsed_howmny = EigenvectorSet::All;
  const auto form_error = [&] { return schur_pair_error(n, s, lds, p, ldp); };
  const auto columns = [&](EigenvectorSet how) { return wanted_columns(how, select, n); };
  info = generalized::eigenvector_error(side, howmny, n, lds, ldp, ldvl, ldvr, mm, form_error, columns,
                                        parsed_side, parsed_howmny);
  if (info != 0) {
    qel_serv_xerbla("ZTGEVC", -info);
    return;
  }
  pencil_eigenvectors(parsed_side, parsed_howmny, select, n, s, lds, p, ldp, vl, ldvl, vr, ldvr, m, work,
                      rwork, info);
}

void pencil_eigenvectors(EigenvectorSide side, EigenvectorSet howmny, const Int* select, Int n,
                         const zcomplex* s, Int lds, const zcomplex* p, Int ldp, zcomplex* vl, Int ldvl,
                         zcomplex* vr, Int ldvr, Int& m, zcomplex* work, double* rwork, Int& info) {
  const bool back = howmny == EigenvectorSet::BackTransformed;
  const auto wanted = [&](Int j) { return howmny != EigenvectorSet::Selected || (select[j - 1] & 1) != 0; };
  const Int im = wanted_columns(howmny, select, n);
  info = 0;
  m = im;
  if (n == 0) return;

  ComplexTgevc t(n, s, lds, p, ldp, work, rwork);
  t.constants();
  if (wants_left(side)) {
    const MatrixView<zcomplex> VL{vl, ldvl};
    Int ieig = 0;
    for (Int je = 1; je <= n; ++je) {
      if (!wanted(je)) continue;
      ++ieig;
      if (t.singular(je))
        t.unit(VL, ieig);
      else
        t.left(je, t.coefficients(je), back, VL, ieig);
    }
  }
  if (wants_right(side)) {
    const MatrixView<zcomplex> VR{vr, ldvr};
    Int ieig = im + 1;
    for (Int je = n; je >= 1; --je) {
      if (!wanted(je)) continue;
      --ieig;
      if (t.singular(je))
        t.unit(VR, ieig);
      else
        t.right(je, t.coefficients(je), back, VR, ieig);
    }
  }
}

}  // namespace qel
