// The multishift QR driver and aggressive early deflation, real and complex, each written once
// with a flag for the level: the top level (laqr0, laqr3) may recurse into the lower one (laqr4,
// laqr2), which uses the small-matrix QR only. What really differs between real and complex
// data stays apart: the real Schur form's 2 x 2 blocks in the deflation test, the sort and the
// eigenvalues read back, and the choice of shifts.
#include "lapack/nonsymmetric/multishift_qr.h"

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/nonsymmetric/complex_schur.h"
#include "lapack/nonsymmetric/hessenberg.h"
#include "lapack/nonsymmetric/multishift_sweep.h"
#include "lapack/nonsymmetric/qr_calls.h"
#include "lapack/nonsymmetric/schur_swap.h"
#include "lapack/orthogonal/blas_calls.h"
#include "lapack/orthogonal/reflector.h"

namespace qel {

namespace {

using orth::op_c;
using orth::size_value;

// ndfl is 1 after a deflation and grows by one with each iteration that deflates nothing. At kexnw
// the window starts to grow, and each multiple of kexsh brings exceptional shifts. Orders up to
// ntiny skip the multishift machinery.
constexpr Int ntiny = 11, kexnw = 5, kexsh = 6;
// With ss the size of two neighbouring subdiagonals, the real exceptional pair is the spectrum of
// a 2 x 2 block with diagonal H(i,i) + 0.75 ss and off-diagonals ss and -0.4375 ss. The product is
// negative, so the pair is complex.
constexpr double wilk1 = 0.75, wilk2 = -0.4375;

void laqr5(bool wantt, bool wantz, Int kacc22, Int n, Int ktop, Int kbot, Int nshfts, Spectrum<double> s,
           double* h, Int ldh, Int iloz, Int ihiz, double* z, Int ldz, double* v, Int ldv, double* u, Int ldu,
           Int nv, double* wv, Int ldwv, Int nh, double* wh, Int ldwh) {
  qel_lapack_dlaqr5(wantt, wantz, kacc22, n, ktop, kbot, nshfts, s.re, s.im, h, ldh, iloz, ihiz, z, ldz, v,
                    ldv, u, ldu, nv, wv, ldwv, nh, wh, ldwh);
}
void laqr5(bool wantt, bool wantz, Int kacc22, Int n, Int ktop, Int kbot, Int nshfts, Spectrum<zcomplex> s,
           zcomplex* h, Int ldh, Int iloz, Int ihiz, zcomplex* z, Int ldz, zcomplex* v, Int ldv, zcomplex* u,
           Int ldu, Int nv, zcomplex* wv, Int ldwv, Int nh, zcomplex* wh, Int ldwh) {
  qel_lapack_zlaqr5(wantt, wantz, kacc22, n, ktop, kbot, nshfts, s.w, h, ldh, iloz, ihiz, z, ldz, v, ldv, u,
                    ldu, nv, wv, ldwv, nh, wh, ldwh);
}

/// Entry i (0-based) of the spectrum := the real or complex value x.
void store(Spectrum<double> w, Int i, double x) { w.re[i] = x, w.im[i] = 0.0; }
void store(Spectrum<zcomplex> w, Int i, zcomplex x) { w.w[i] = x; }

// Declared ahead because deflate and extra_shifts call it while it calls them. They pass Top =
// false, and that level goes to lahqr instead, so the recursion is at most two levels deep.
template <Scalar T, bool Top>
void multishift(bool wantt, bool wantz, Int n, Int ilo, Int ihi, T* h, Int ldh, Spectrum<T> w, Int iloz,
                Int ihiz, T* z, Int ldz, T* work, Int lwork, Int& info);

/// The size of the diagonal block at row i of a quasi-triangular T: |T(i,i)|, plus the pair's
/// sqrt|T(i+1,i)| sqrt|T(i,i+1)| when `pair`.
double block_size(MatrixView<double> T, Int i, bool pair) {
  double ev = std::fabs(T(i, i));
  // The roots are taken before multiplying so that the product cannot overflow or underflow: two
  // entries of 1e200 give 1e200, while their direct product would be infinite.
  if (pair) ev += std::sqrt(std::fabs(T(i + 1, i))) * std::sqrt(std::fabs(T(i, i + 1)));
  return ev;
}

/// Deflation detection in a real window: a block deflates when its spike entries are negligible;
/// otherwise it is moved up out of the way. Then the undeflated blocks are bubble-sorted by
/// decreasing size and the window's eigenvalues read back. Returns ns.
Int detect_and_sort(Int jw, Int infqr, double s, MatrixView<double> T, MatrixView<double> V, Int kwtop,
                    Spectrum<double> sh, double smlnum, double ulp, double* work) {
  // Only the upper triangle and the first subdiagonal were copied into T, so the two diagonals
  // below may hold leftovers. Swapping blocks of order up to 2 needs them zero. For jw = 5 the
  // loop clears (3,1), (4,1), (4,2) and (5,2), and the next line (5,3).
  for (Int j = 1; j <= jw - 3; ++j) T(j + 2, j) = 0.0, T(j + 3, j) = 0.0;
  if (jw > 2) T(jw, jw - 2) = 0.0;
  Int ns = jw;
  // Rows 1..infqr did not converge and stay where they are. ns falls from below as blocks deflate
  // and ilst rises from above as blocks are kept, so each pass settles one block and the loop ends
  // when they cross.
  Int ilst = infqr + 1;
  while (ilst <= ns) {
    // A nonzero subdiagonal entry means a 2 x 2 block, which deflates or moves as a whole. The
    // test on ns keeps the index off column 0.
    const bool bulge = ns > 1 && T(ns, ns - 1) != 0.0;
    Int ifst = ns, info = 0;
    double foo = std::fabs(T(ns, ns));
    if (bulge) foo += std::sqrt(std::fabs(T(ns, ns - 1))) * std::sqrt(std::fabs(T(ns - 1, ns)));
    if (foo == 0.0) foo = std::fabs(s);
    // The Schur transformation spreads the single entry s left of the window into a spike, s times
    // the first row of V. For a pair the larger of its two spike entries must pass.
    const double spike =
        bulge ? std::max(std::fabs(s * V(1, ns)), std::fabs(s * V(1, ns - 1))) : std::fabs(s * V(1, ns));
    if (spike <= std::max(smlnum, ulp * foo)) {
      ns -= bulge ? 2 : 1;
    } else {
      // Moving the kept block up to ilst shifts the blocks between down, which brings an untested
      // one to row ns.
      move_schur_block(VectorJob::Update, jw, T.data, T.ld, V.data, V.ld, ifst, ilst, work, info);
      ilst += bulge ? 2 : 1;
    }
  }
  // If nothing deflated and s is nonzero, the caller discards T and V, so sorting is needed only
  // after a deflation.
  if (ns < jw) {
    bool sorted = false;
    Int i = ns + 1;
    // Gives the first row of the block after the one at `at`. The check against end comes first,
    // so T is not read past the range.
    const auto next = [&](Int at, Int end) { return at == end || T(at + 1, at) == 0.0 ? at + 1 : at + 2; };
    while (!sorted) {
      sorted = true;
      // The previous pass ended with i at its last block, so the range now stops just above it.
      // The first pass covers all rows up to ns.
      const Int kend = i - 1;
      i = infqr + 1;
      Int k = next(i, ns);
      while (k <= kend) {
        const double evi = block_size(T, i, k != i + 1);
        const double evk = block_size(T, k, !(k == kend || T(k + 1, k) == 0.0));
        // Equal sizes stay in place. Swapping them would clear `sorted` on every pass and the loop
        // would not end.
        if (evi >= evk) {
          i = k;
        } else {
          sorted = false;
          Int ifst = i, ilst2 = k, info = 0;
          move_schur_block(VectorJob::Update, jw, T.data, T.ld, V.data, V.ld, ifst, ilst2, work, info);
          // After a swap the smaller block sits at ilst2 and is compared with the next one. If the
          // swap failed, the scan goes on from k.
          i = info == 0 ? ilst2 : k;
        }
        k = next(i, kend);
      }
    }
  }
  // The eigenvalues are read again because the moves have reordered the blocks. Going upwards, a
  // nonzero T(i,i-1) marks the lower row of a pair. Window row i is row kwtop+i-1 of H, hence the
  // 0-based index kwtop+i-2.
  for (Int i = jw; i >= infqr + 1;) {
    if (i == infqr + 1 || T(i, i - 1) == 0.0) {
      store(sh, kwtop + i - 2, T(i, i));
      --i;
    } else {
      double aa = T(i - 1, i - 1), cc = T(i, i - 1), bb = T(i - 1, i), dd = T(i, i), cs, sn;
      // Works on local copies, so T itself keeps its block; only the two eigenvalues are used and
      // the rotation is dropped.
      qel_lapack_dlanv2(aa, bb, cc, dd, sh.re[kwtop + i - 3], sh.im[kwtop + i - 3], sh.re[kwtop + i - 2],
                        sh.im[kwtop + i - 2], cs, sn);
      i -= 2;
    }
  }
  return ns;
}

/// The same in a complex window, where every block is 1 x 1: one test per eigenvalue, then a
/// selection sort of the undeflated diagonal by decreasing |Re| + |Im|.
Int detect_and_sort(Int jw, Int infqr, zcomplex s, MatrixView<zcomplex> T, MatrixView<zcomplex> V, Int kwtop,
                    Spectrum<zcomplex> sh, double smlnum, double ulp, zcomplex*) {
  Int ns = jw, ilst = infqr + 1;
  // Each pass either lowers ns or raises ilst, so jw - infqr passes test each converged eigenvalue
  // once.
  for (Int knt = infqr + 1; knt <= jw; ++knt) {
    double foo = abs1(T(ns, ns));
    if (foo == 0.0) foo = abs1(s);
    if (abs1(s) * abs1(V(1, ns)) <= std::max(smlnum, ulp * foo)) {
      --ns;
    } else {
      move_schur_block(VectorJob::Update, jw, T.data, T.ld, V.data, V.ld, ns, ilst);
      ++ilst;
    }
  }
  if (ns < jw) {
    for (Int i = infqr + 1; i <= ns; ++i) {
      Int ifst = i;
      for (Int j = i + 1; j <= ns; ++j)
        if (abs1(T(j, j)) > abs1(T(ifst, ifst))) ifst = j;
      if (ifst != i) {
        // This is a move and not an exchange: the entries from i to ifst-1 each slide down one
        // row.
        move_schur_block(VectorJob::Update, jw, T.data, T.ld, V.data, V.ld, ifst, i);
      }
    }
  }
  for (Int i = infqr + 1; i <= jw; ++i) sh.w[kwtop + i - 2] = T(i, i);
  return ns;
}

/// One aggressive early deflation step on the trailing window of rows ktop..kbot.
template <Scalar T, bool Top>
void deflate(bool wantt, bool wantz, Int n, Int ktop, Int kbot, Int nw, T* h, Int ldh, Int iloz, Int ihiz,
             T* z, Int ldz, Int& ns, Int& nd, Spectrum<T> sh, T* v, Int ldv, Int nh, T* t, Int ldt, Int nv,
             T* wv, Int ldwv, T* work, Int lwork) {
  // The size query comes first and reads no matrix entry here. The leading jw elements of work
  // hold the reflector or tau while gehrd and orghr use the rest, hence jw plus the larger answer.
  Int jw = std::min(nw, kbot - ktop + 1);
  Int lwkopt = 1;
  if (jw > 2) {
    T answer{};
    Int inf = 0;
    gehrd(jw, 1, jw - 1, t, ldt, work, &answer, -1, inf);
    const auto lwk1 = static_cast<Int>(real(answer));
    orghr(jw, 1, jw - 1, t, ldt, work, &answer, -1, inf);
    const auto lwk2 = static_cast<Int>(real(answer));
    lwkopt = jw + std::max(lwk1, lwk2);
    if constexpr (Top) {
      multishift<T, false>(true, true, jw, 1, jw, t, ldt, sh, 1, jw, v, ldv, &answer, -1, inf);
      lwkopt = std::max(lwkopt, static_cast<Int>(real(answer)));
    }
  }
  // A query returns before ns and nd are set, so the caller must not rely on them.
  if (lwork == -1) {
    work[0] = size_value<T>(lwkopt);
    return;
  }
  ns = 0, nd = 0;
  if (ktop > kbot || nw < 1) return;
  const MatrixView<T> H{h, ldh}, Z{z, ldz}, V{v, ldv}, W{t, ldt};
  const double safmin = qel_lapack_dlamch('S'), ulp = qel_lapack_dlamch('P');
  const double smlnum = safmin * (static_cast<double>(n) / ulp);
  jw = std::min(nw, kbot - ktop + 1);
  const Int kwtop = kbot - jw + 1;
  // s is the one entry that ties the window to the rows above. A window starting at ktop has no
  // such tie, and for ktop = 1 the entry would lie in column 0.
  T s = kwtop == ktop ? T{} : H(kwtop, kwtop - 1);
  // A window of one row needs no Schur form: it deflates when its subdiagonal entry is negligible
  // against the diagonal, and that entry is then set to exact zero so that the driver's scan finds
  // the split.
  if (kbot == kwtop) {
    store(sh, kwtop - 1, H(kwtop, kwtop));
    ns = 1, nd = 0;
    if (abs1(s) <= std::max(smlnum, ulp * abs1(H(kwtop, kwtop)))) {
      ns = 0, nd = 1;
      if (kwtop > ktop) H(kwtop, kwtop - 1) = T{};
    }
    return;
  }
  // The window's Schur form, its transformation accumulated in V.
  lacpy(Region::Upper, jw, jw, H.at(kwtop, kwtop), ldh, t, ldt);
  // A stride of ld + 1 walks down a diagonal, so this copies the first subdiagonal that the
  // upper-triangle copy left out.
  orth::copy(jw - 1, H.at(kwtop + 1, kwtop), ldh + 1, W.at(2, 1), ldt + 1);
  laset(Region::Full, jw, jw, T{}, orth::one<T>, v, ldv);
  Int infqr = 0;
  bool nested = false;
  if constexpr (Top) {
    nested = jw > qel_lapack_ilaenv(12, is_complex<T> ? "ZLAQR3" : "DLAQR3", "SV", jw, 1, jw, lwork);
  }
  if (nested) {
    // The offset puts the eigenvalue of window row 1 in entry kwtop of the spectrum. A positive
    // infqr means the leading infqr rows did not converge; it is carried on and not treated as an
    // error.
    multishift<T, false>(true, true, jw, 1, jw, t, ldt, sh + (kwtop - 1), 1, jw, v, ldv, work, lwork, infqr);
  } else {
    hqr::lahqr(true, true, jw, 1, jw, t, ldt, sh + (kwtop - 1), 1, jw, v, ldv, infqr);
  }
  ns = detect_and_sort(jw, infqr, s, W, V, kwtop, sh, smlnum, ulp, work);
  // With every block deflated the whole spike is negligible, and a zero s makes the write to
  // H(kwtop, kwtop-1) below cut the window off.
  if (ns == 0) s = T{};
  // If nothing deflated and the spike remains, H and Z are left untouched and the window has
  // served only to supply shifts.
  if (ns < jw || orth::is_zero(s)) {
    // A spike of one entry is already a multiple of e1, so the reflection is needed only for two
    // or more.
    const bool reflect = ns > 1 && !orth::is_zero(s);
    if (reflect) {
      // Reflect the spike back to a multiple of e1 and return the window to Hessenberg form.
      orth::copy(ns, v, ldv, work, 1);
      // The spike is s times the conjugated first row of V, so the row is conjugated before the
      // reflector is built from it.
      orth::lacgv(ns, work, 1);
      T beta = work[0], tau{};
      larfg(ns, beta, work + 1, 1, tau);
      work[0] = orth::one<T>;
      // Entries below the subdiagonal must be zero before the reflector is applied, or leftovers
      // there would be mixed into the window.
      laset(Region::Lower, jw - 2, jw - 2, T{}, T{}, W.at(3, 1), ldt);
      // T becomes H^H T H on its leading ns rows and columns, and V becomes V H. The left factor
      // takes conj(tau), the right one tau; for real data they are the same.
      larf(Side::Left, ns, jw, work, 1, conj(tau), t, ldt, work + jw);
      larf(Side::Right, ns, ns, work, 1, tau, t, ldt, work + jw);
      larf(Side::Right, jw, ns, work, 1, tau, v, ldv, work + jw);
      Int info = 0;
      // Leaves tau in work[0..] and the reflectors below the subdiagonal of t. Both must survive
      // until orghr, so nothing in between may write to work or t.
      gehrd(jw, 1, ns, t, ldt, work, work + jw, lwork - jw, info);
    }
    // The reflection has gathered the spike in V(1,1), so this single entry replaces it. The
    // reduction to Hessenberg form leaves the first row alone, so V(1,1) is final before Q is
    // multiplied in.
    if (kwtop > 1) H(kwtop, kwtop - 1) = s * conj(V(1, 1));
    // The window goes back to H before t is reused, first for Q and then as scratch for the
    // columns to the right. Only the upper triangle and the subdiagonal are copied, since t holds
    // reflectors below.
    lacpy(Region::Upper, jw, jw, t, ldt, H.at(kwtop, kwtop), ldh);
    orth::copy(jw - 1, W.at(2, 1), ldt + 1, H.at(kwtop + 1, kwtop), ldh + 1);
    const T one = orth::one<T>, zero = orth::zero<T>;
    if (reflect) {
      Int info = 0;
      orghr(jw, 1, ns, t, ldt, work, work + jw, lwork - jw, info);
      // V := V Q on the first ns columns, formed in wv because the product cannot overwrite its
      // own factor.
      orth::gemm(Op::NoTrans, Op::NoTrans, jw, ns, ns, one, v, ldv, t, ldt, zero, wv, ldwv);
      lacpy(Region::Full, jw, ns, wv, ldwv, v, ldv);
    }
    // The full Schur form needs the rows from 1 on; for eigenvalues alone only the active block
    // matters, so the rows above ktop are skipped.
    const Int ltop = wantt ? 1 : ktop;
    // Works in strips of at most nv rows, the height of wv. With ltop = 1, kwtop = 26 and nv = 10
    // the strips are 1..10, 11..20 and 21..25.
    for (Int krow = ltop; krow <= kwtop - 1; krow += nv) {
      const Int kln = std::min(nv, kwtop - krow);
      orth::gemm(Op::NoTrans, Op::NoTrans, kln, jw, jw, one, H.at(krow, kwtop), ldh, v, ldv, zero, wv, ldwv);
      lacpy(Region::Full, kln, jw, wv, ldwv, H.at(krow, kwtop), ldh);
    }
    if (wantt) {
      for (Int kcol = kbot + 1; kcol <= n; kcol += nh) {
        const Int kln = std::min(nh, n - kcol + 1);
        orth::gemm(op_c<T>, Op::NoTrans, jw, kln, jw, one, v, ldv, H.at(kwtop, kcol), ldh, zero, t, ldt);
        lacpy(Region::Full, jw, kln, t, ldt, H.at(kwtop, kcol), ldh);
      }
    }
    if (wantz) {
      for (Int krow = iloz; krow <= ihiz; krow += nv) {
        const Int kln = std::min(nv, ihiz - krow + 1);
        orth::gemm(Op::NoTrans, Op::NoTrans, kln, jw, jw, one, Z.at(krow, kwtop), ldz, v, ldv, zero, wv,
                   ldwv);
        lacpy(Region::Full, kln, jw, wv, ldwv, Z.at(krow, kwtop), ldz);
      }
    }
  }
  nd = jw - ns;
  // Unconverged rows give no shifts. With jw = 10, infqr = 2 and ns = 7 before this line, nd is 3
  // and 5 shifts remain; for kbot = 100 they are entries 93..97, just above the deflated 98..100.
  ns = ns - infqr;
  work[0] = size_value<T>(lwkopt);
}

/// The bubble sort of shifts ks..kbot (1-based) by decreasing size, the smallest to the bottom;
/// equal sizes are not swapped, so a conjugate pair stays adjacent.
template <Scalar T>
void sort_shifts(Spectrum<T> w, Int ks, Int kbot) {
  bool sorted = false;
  for (Int k = kbot; k >= ks + 1 && !sorted; --k) {
    sorted = true;
    for (Int i = ks; i <= k - 1; ++i) {
      if (w.size(i - 1) < w.size(i)) {
        sorted = false;
        w.swap(i - 1, i);
      }
    }
  }
}

/// The eigenvalues of the ns x ns block of H at (ks, ks), copied to H(n-ns+1, 1), as extra
/// shifts in w(ks..); returns how many leading ones did not converge.
template <Scalar T, bool Top>
Int extra_shifts(Int n, MatrixView<T> H, Int ks, Int ns, Int nmin, Spectrum<T> w, T* work, Int lwork) {
  // The copy goes to the bottom left corner of H, below the subdiagonal, because the iteration
  // destroys it. For n = 90 and ns = 10 that is rows 81..90, columns 1..10.
  const Int kt = n - ns + 1;
  lacpy(Region::Full, ns, ns, H.at(ks, ks), H.ld, H.at(kt, 1), H.ld);
  T zdum[1] = {};
  Int inf = 0;
  if (Top && ns > nmin) {
    multishift<T, false>(false, false, ns, 1, ns, H.at(kt, 1), H.ld, w + (ks - 1), 1, 1, zdum, 1, work, lwork,
                         inf);
  } else {
    hqr::lahqr(false, false, ns, 1, ns, H.at(kt, 1), H.ld, w + (ks - 1), 1, 1, zdum, 1, inf);
  }
  return inf;
}

/// The shifts of one real sweep: exceptional ones, or the window's, topped up from the trailing
/// block when too few, sorted, paired. Returns ns and ks.
template <bool Top>
void choose_shifts(Int n, MatrixView<double> H, Int ktop, Int kbot, Int ndfl, Int nmin, Int nsmax, Int nsr,
                   Spectrum<double> w, double* work, Int lwork, Int& ns, Int& ks) {
  double* wr = w.re;
  double* wi = w.im;
  // The count is capped by workspace, by the recommended number and by the block, then made even
  // since shifts are used in pairs: a block with kbot - ktop = 7 allows at most 6.
  ns = std::min({nsmax, nsr, std::max<Int>(2, kbot - ktop)});
  ns -= ns % 2;
  double cs, sn;
  if (ndfl % kexsh == 0) {
    ks = kbot - ns + 1;
    // H(i-1, i-2) must lie inside the active block, so i stops at ktop + 2. When ks equals ktop
    // the top pair is left out and gets H(ks+1, ks+1) twice below. With H(i,i) = 2 and ss = 4, a
    // pair is about 5 ± 2.65i.
    for (Int i = kbot; i >= std::max(ks + 1, ktop + 2); i -= 2) {
      const double ss = std::fabs(H(i, i - 1)) + std::fabs(H(i - 1, i - 2));
      double aa = wilk1 * ss + H(i, i), bb = ss, cc = wilk2 * ss, dd = aa;
      qel_lapack_dlanv2(aa, bb, cc, dd, wr[i - 2], wi[i - 2], wr[i - 1], wi[i - 1], cs, sn);
    }
    if (ks == ktop) {
      wr[ks] = H(ks + 1, ks + 1), wi[ks] = 0.0;
      wr[ks - 1] = wr[ks], wi[ks - 1] = wi[ks];
    }
  } else {
    // When the window left at most half the wanted shifts, they are all replaced by eigenvalues of
    // the trailing ns x ns block. ks then moves past those that did not converge, and if fewer
    // than two are left the trailing 2 x 2 block supplies a pair.
    if (kbot - ks + 1 <= ns / 2) {
      ks = kbot - ns + 1;
      ks += extra_shifts<double, Top>(n, H, ks, ns, nmin, w, work, lwork);
      if (ks >= kbot) {
        double aa = H(kbot - 1, kbot - 1), cc = H(kbot, kbot - 1), bb = H(kbot - 1, kbot), dd = H(kbot, kbot);
        qel_lapack_dlanv2(aa, bb, cc, dd, wr[kbot - 2], wi[kbot - 2], wr[kbot - 1], wi[kbot - 1], cs, sn);
        ks = kbot - 1;
      }
    }
    if (kbot - ks + 1 > ns) sort_shifts(w, ks, kbot);
    // Pairs real shifts with real ones and conjugates with conjugates. If rows i-1 and i do not
    // match, the three entries from i-2 rotate: imaginary parts (1, -1, 0) become (0, 1, -1). This
    // relies on conjugates being adjacent.
    for (Int i = kbot; i >= ks + 2; i -= 2) {
      if (wi[i - 1] != -wi[i - 2]) {
        double sw = wr[i - 1];
        wr[i - 1] = wr[i - 2], wr[i - 2] = wr[i - 3], wr[i - 3] = sw;
        sw = wi[i - 1];
        wi[i - 1] = wi[i - 2], wi[i - 2] = wi[i - 3], wi[i - 3] = sw;
      }
    }
  }
  // With just two real shifts, the one nearer H(kbot, kbot) is used twice. The pairing above means
  // a zero imaginary part at kbot implies a real partner.
  if (kbot - ks + 1 == 2 && wi[kbot - 1] == 0.0) {
    if (std::fabs(wr[kbot - 1] - H(kbot, kbot)) < std::fabs(wr[kbot - 2] - H(kbot, kbot))) {
      wr[kbot - 2] = wr[kbot - 1];
    } else {
      wr[kbot - 1] = wr[kbot - 2];
    }
  }
  // Takes the last ns entries. If 7 shifts are held in 94..100 and 10 were wanted, ns becomes 6
  // and ks 95.
  ns = std::min(ns, kbot - ks + 1);
  ns -= ns % 2;
  ks = kbot - ns + 1;
}

/// The shifts of one complex sweep: exceptional ones, or the window's, topped up from the
/// trailing block when too few, and sorted. Returns ns and ks.
template <bool Top>
void choose_shifts(Int n, MatrixView<zcomplex> H, Int ktop, Int kbot, Int ndfl, Int nmin, Int nsmax, Int nsr,
                   Spectrum<zcomplex> sw, zcomplex* work, Int lwork, Int& ns, Int& ks) {
  zcomplex* w = sw.w;
  ns = std::min({nsmax, nsr, std::max<Int>(2, kbot - ktop)});
  ns -= ns % 2;
  if (ndfl % kexsh == 0) {
    ks = kbot - ns + 1;
    // Shifts come in equal pairs, the diagonal entry moved along the real axis by 0.75 of the size
    // of its subdiagonal neighbour.
    for (Int i = kbot; i >= ks + 1; i -= 2) {
      w[i - 1] = {H(i, i).re + wilk1 * abs1(H(i, i - 1)), H(i, i).im};
      w[i - 2] = w[i - 1];
    }
  } else {
    if (kbot - ks + 1 <= ns / 2) {
      ks = kbot - ns + 1;
      ks += extra_shifts<zcomplex, Top>(n, H, ks, ns, nmin, sw, work, lwork);
      if (ks >= kbot) {
        // The two eigenvalues of the trailing 2 x 2 block, computed directly.
        const double s = abs1(H(kbot - 1, kbot - 1)) + abs1(H(kbot, kbot - 1)) + abs1(H(kbot - 1, kbot)) +
                         abs1(H(kbot, kbot));
        // Dividing by s keeps the products in range. The eigenvalues are half the trace plus and
        // minus sqrt(-det) of the centred block. For rows (2, 1) and (1, 2), s = 6, tr2 = 1/3 and
        // the root is 1/6, giving 3 and 1.
        const zcomplex aa = over(H(kbot - 1, kbot - 1), s), bb = over(H(kbot - 1, kbot), s),
                       cc = over(H(kbot, kbot - 1), s), dd = over(H(kbot, kbot), s);
        const zcomplex tr2 = over(aa + dd, 2.0);
        const zcomplex det = (aa - tr2) * (dd - tr2) - bb * cc;
        const zcomplex rtdisc = principal_sqrt(-det);
        w[kbot - 2] = (tr2 + rtdisc) * s;
        w[kbot - 1] = (tr2 - rtdisc) * s;
        ks = kbot - 1;
      }
    }
    if (kbot - ks + 1 > ns) sort_shifts(sw, ks, kbot);
  }
  if (kbot - ks + 1 == 2) {
    if (abs1(w[kbot - 1] - H(kbot, kbot)) < abs1(w[kbot - 2] - H(kbot, kbot))) {
      w[kbot - 2] = w[kbot - 1];
    } else {
      w[kbot - 1] = w[kbot - 2];
    }
  }
  ns = std::min(ns, kbot - ks + 1);
  ns -= ns % 2;
  ks = kbot - ns + 1;
}

// Each iteration finds the active block ktop..kbot, picks a window size, deflates at the bottom,
// and sweeps with the window's leftover eigenvalues as shifts if too little deflated. On failure
// info is the last kbot, so rows kbot+1..ihi have converged.
template <Scalar T, bool Top>
void multishift(bool wantt, bool wantz, Int n, Int ilo, Int ihi, T* h, Int ldh, Spectrum<T> w, Int iloz,
                Int ihiz, T* z, Int ldz, T* work, Int lwork, Int& info) {
  info = 0;
  if (n == 0) {
    work[0] = orth::one<T>;
    return;
  }
  if (n <= ntiny) {
    if (lwork != -1) hqr::lahqr(wantt, wantz, n, ilo, ihi, h, ldh, w, iloz, ihiz, z, ldz, info);
    work[0] = orth::one<T>;
    return;
  }
  const char jbcmpz[3] = {wantt ? 'S' : 'E', wantz ? 'V' : 'N', '\0'};
  const std::string_view name = is_complex<T> ? (Top ? "ZLAQR0" : "ZLAQR4") : (Top ? "DLAQR0" : "DLAQR4");
  const auto query = [&](Int ispec) { return qel_lapack_ilaenv(ispec, name, jbcmpz, n, ilo, ihi, lwork); };
  const auto window = &deflate<T, Top>;
  Int nwr = std::max<Int>(2, query(13));
  nwr = std::min({ihi - ilo + 1, (n - 1) / 3, nwr});
  Int nsr = std::min({query(15), (n + 6) / 9, ihi - ilo});
  nsr = std::max<Int>(2, nsr - nsr % 2);
  Int ls = 0, ld = 0;
  // Asks for one row more than nwr because the window may be widened by one below. As a query it
  // writes only work[0], so h can stand in for the scratch arrays.
  window(wantt, wantz, n, ilo, ihi, nwr + 1, h, ldh, iloz, ihiz, z, ldz, ls, ld, w, h, ldh, n, h, ldh, n, h,
         ldh, work, -1);
  const Int lwkopt = std::max(3 * nsr / 2, static_cast<Int>(real(work[0])));
  if (lwork == -1) {
    work[0] = size_value<T>(lwkopt);
    return;
  }
  const Int nmin = std::max(ntiny, query(12));
  const Int nibble = std::max<Int>(0, query(14));
  const Int kacc22 = std::min<Int>(2, std::max<Int>(0, query(16)));
  // A third of n leaves room below the subdiagonal for V, T and at least nw rows of WV. Half of
  // lwork covers the jw elements of tau plus as many of scratch.
  const Int nwmax = std::min((n - 1) / 3, lwork / 2);
  // The sweep keeps 3 elements of work for each pair of shifts, so lwork elements serve 2/3 lwork
  // shifts: 90 elements allow 60.
  Int nsmax = std::min((n + 6) / 9, 2 * lwork / 3);
  nsmax -= nsmax % 2;
  const Int itmax = 30 * std::max<Int>(10, ihi - ilo + 1);
  const MatrixView<T> H{h, ldh};
  Int ndfl = 1, kbot = ihi, nw = nwr;
  bool nwinc = true;
  for (Int it = 1; it <= itmax; ++it) {
    if (kbot < ilo) break;
    Int ktop = ilo;
    // The active block starts below the lowest exact zero on the subdiagonal, or at ilo if there
    // is none.
    for (Int k = kbot; k >= ilo + 1; --k) {
      if (orth::is_zero(H(k, k - 1))) {
        ktop = k;
        break;
      }
    }
    const Int nh = kbot - ktop + 1;
    if (ndfl < kexnw || nh < nw) {
      nwinc = true;
      if (nh <= std::min(nmin, nwmax)) {
        nw = nh;
      } else {
        nw = std::min({nwr, nh, nwmax});
        if (nw < nwmax) {
          if (nw >= nh - 1) {
            nw = nh;
          } else {
            const Int kwtop = kbot - nw + 1;
            // Widens the window by one row when that puts the smaller of two neighbouring
            // subdiagonals at its edge, since a smaller s makes deflation likelier. The branch
            // above ensures at least two rows of the block lie over the window.
            if (abs1(H(kwtop, kwtop - 1)) > abs1(H(kwtop - 1, kwtop - 2))) ++nw;
          }
        }
      }
    } else if (nwinc && nw < std::min(nwmax, nh)) {
      // Without deflation the window doubles, such as 10, 20, 40, up to its limits. After that
      // nwinc stays false and the size is only trimmed by one when it equals the block, until a
      // deflation or a smaller block resets it.
      nw = std::min({nwmax, nh, 2 * nw});
    } else {
      nwinc = false;
      if (nw == nh && nh > 2) nw = nh - 1;
    }
    // The deflation window's scratch lies below the subdiagonal of H.
    const Int kv = n - nw + 1, kt = nw + 1, nho = n - 2 * nw - 1, kwv = nw + 2, nve = n - 2 * nw - 1;
    // The scratch blocks do not overlap. For n = 100 and nw = 10, V takes rows 91..100 of columns
    // 1..10, T starts at (91, 11) with 79 columns, and WV takes rows 12..90 of columns 1..10.
    window(wantt, wantz, n, ktop, kbot, nw, h, ldh, iloz, ihiz, z, ldz, ls, ld, w, H.at(kv, 1), ldh, nho,
           H.at(kv, kt), ldh, nve, H.at(kwv, 1), ldh, work, lwork);
    kbot -= ld;
    Int ks = kbot - ls + 1;
    // The sweep is skipped when the window deflated enough or the rest fits in one window. With
    // nibble 14 and nw = 20, ld = 3 gives 300 > 280 and goes straight to a new window, while ld =
    // 2 still sweeps.
    if (ld == 0 || (100 * ld <= nw * nibble && kbot - ktop + 1 > std::min(nmin, nwmax))) {
      Int ns = 0;
      choose_shifts<Top>(n, H, ktop, kbot, ndfl, nmin, nsmax, nsr, w, work, lwork, ns, ks);
      const Int kdu = 3 * ns - 3, ku = n - kdu + 1, kwh = kdu + 1, nhs = n - 2 * kdu - 3, kws = kdu + 4,
                nvs = n - 2 * kdu - 3;
      // The sweep's scratch also lies below the subdiagonal. For n = 100 and ns = 10, kdu is 27: U
      // starts at (74, 1), WH at (74, 28) with 43 columns, and WV fills rows 31..73. The small
      // reflectors go in work, three to a column.
      laqr5(wantt, wantz, kacc22, n, ktop, kbot, ns, w + (ks - 1), h, ldh, iloz, ihiz, z, ldz, work, 3,
            H.at(ku, 1), ldh, nvs, H.at(kws, 1), ldh, nhs, H.at(ku, kwh), ldh);
    }
    ndfl = ld > 0 ? 1 : ndfl + 1;
  }
  // A failure only when rows are left: the last iteration may have deflated the rest.
  if (kbot >= ilo) info = kbot;
  // The calls in the loop used work as scratch, so the size answer is written again.
  work[0] = size_value<T>(lwkopt);
}

}  // namespace

void qel_lapack_dlaqr0(bool wantt, bool wantz, Int n, Int ilo, Int ihi, double* h, Int ldh, double* wr,
                       double* wi, Int iloz, Int ihiz, double* z, Int ldz, double* work, Int lwork,
                       Int& info) {
  multishift<double, true>(wantt, wantz, n, ilo, ihi, h, ldh, {wr, wi}, iloz, ihiz, z, ldz, work, lwork,
                           info);
}

// The lower level takes its windows and extra shifts from lahqr whatever their size, so it does
// not call itself.
void qel_lapack_dlaqr4(bool wantt, bool wantz, Int n, Int ilo, Int ihi, double* h, Int ldh, double* wr,
                       double* wi, Int iloz, Int ihiz, double* z, Int ldz, double* work, Int lwork,
                       Int& info) {
  multishift<double, false>(wantt, wantz, n, ilo, ihi, h, ldh, {wr, wi}, iloz, ihiz, z, ldz, work, lwork,
                            info);
}

void qel_lapack_zlaqr0(bool wantt, bool wantz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh, zcomplex* w,
                       Int iloz, Int ihiz, zcomplex* z, Int ldz, zcomplex* work, Int lwork, Int& info) {
  multishift<zcomplex, true>(wantt, wantz, n, ilo, ihi, h, ldh, {w}, iloz, ihiz, z, ldz, work, lwork, info);
}

void qel_lapack_zlaqr4(bool wantt, bool wantz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh, zcomplex* w,
                       Int iloz, Int ihiz, zcomplex* z, Int ldz, zcomplex* work, Int lwork, Int& info) {
  multishift<zcomplex, false>(wantt, wantz, n, ilo, ihi, h, ldh, {w}, iloz, ihiz, z, ldz, work, lwork, info);
}

// On return the deflated eigenvalues are entries kbot-nd+1..kbot of sr and si, and the ns usable
// shifts lie directly above them.
void qel_lapack_dlaqr3(bool wantt, bool wantz, Int n, Int ktop, Int kbot, Int nw, double* h, Int ldh,
                       Int iloz, Int ihiz, double* z, Int ldz, Int& ns, Int& nd, double* sr, double* si,
                       double* v, Int ldv, Int nh, double* t, Int ldt, Int nv, double* wv, Int ldwv,
                       double* work, Int lwork) {
  deflate<double, true>(wantt, wantz, n, ktop, kbot, nw, h, ldh, iloz, ihiz, z, ldz, ns, nd, {sr, si}, v, ldv,
                        nh, t, ldt, nv, wv, ldwv, work, lwork);
}

// Its size answer covers the reduction and the forming of Q, but no nested multishift run.
void qel_lapack_dlaqr2(bool wantt, bool wantz, Int n, Int ktop, Int kbot, Int nw, double* h, Int ldh,
                       Int iloz, Int ihiz, double* z, Int ldz, Int& ns, Int& nd, double* sr, double* si,
                       double* v, Int ldv, Int nh, double* t, Int ldt, Int nv, double* wv, Int ldwv,
                       double* work, Int lwork) {
  deflate<double, false>(wantt, wantz, n, ktop, kbot, nw, h, ldh, iloz, ihiz, z, ldz, ns, nd, {sr, si}, v,
                         ldv, nh, t, ldt, nv, wv, ldwv, work, lwork);
}

void qel_lapack_zlaqr3(bool wantt, bool wantz, Int n, Int ktop, Int kbot, Int nw, zcomplex* h, Int ldh,
                       Int iloz, Int ihiz, zcomplex* z, Int ldz, Int& ns, Int& nd, zcomplex* sh, zcomplex* v,
                       Int ldv, Int nh, zcomplex* t, Int ldt, Int nv, zcomplex* wv, Int ldwv, zcomplex* work,
                       Int lwork) {
  deflate<zcomplex, true>(wantt, wantz, n, ktop, kbot, nw, h, ldh, iloz, ihiz, z, ldz, ns, nd, {sh}, v, ldv,
                          nh, t, ldt, nv, wv, ldwv, work, lwork);
}

// t must hold the jw x jw window as well as strips of nh columns, and wv the jw x ns product as
// well as strips of nv rows.
void qel_lapack_zlaqr2(bool wantt, bool wantz, Int n, Int ktop, Int kbot, Int nw, zcomplex* h, Int ldh,
                       Int iloz, Int ihiz, zcomplex* z, Int ldz, Int& ns, Int& nd, zcomplex* sh, zcomplex* v,
                       Int ldv, Int nh, zcomplex* t, Int ldt, Int nv, zcomplex* wv, Int ldwv, zcomplex* work,
                       Int lwork) {
  deflate<zcomplex, false>(wantt, wantz, n, ktop, kbot, nw, h, ldh, iloz, ihiz, z, ldz, ns, nd, {sh}, v, ldv,
                           nh, t, ldt, nv, wv, ldwv, work, lwork);
}

}  // namespace qel
