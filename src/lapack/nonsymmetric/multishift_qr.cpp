// The multishift QR driver and aggressive early deflation, each written once with a flag for the
// level: the top level (dlaqr0, dlaqr3) may recurse into the lower one (dlaqr4, dlaqr2), which
// uses the double-shift QR only.
#include "lapack/nonsymmetric/multishift_qr.h"

#include <algorithm>
#include <cmath>

#include "blas/dispatch/level1.h"
#include "blas/drivers/dgemm_omp.h"
#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/nonsymmetric/double_shift_qr.h"
#include "lapack/nonsymmetric/hessenberg.h"
#include "lapack/nonsymmetric/multishift_sweep.h"
#include "lapack/nonsymmetric/schur_swap.h"
#include "lapack/orthogonal/reflector.h"

namespace qel {

namespace {

constexpr Int ntiny = 11, kexnw = 5, kexsh = 6;
constexpr double wilk1 = 0.75, wilk2 = -0.4375;

/// The size of the diagonal block at row i of a quasi-triangular T: |T(i,i)|, plus the pair's
/// sqrt|T(i+1,i)| sqrt|T(i,i+1)| when `pair`.
double block_size(MatrixView<double> T, Int i, bool pair) {
  double ev = std::fabs(T(i, i));
  if (pair) ev += std::sqrt(std::fabs(T(i + 1, i))) * std::sqrt(std::fabs(T(i, i + 1)));
  return ev;
}

template <bool Top>
void deflate(bool wantt, bool wantz, Int n, Int ktop, Int kbot, Int nw, double* h, Int ldh, Int iloz,
             Int ihiz, double* z, Int ldz, Int& ns, Int& nd, double* sr, double* si, double* v, Int ldv,
             Int nh, double* t, Int ldt, Int nv, double* wv, Int ldwv, double* work, Int lwork) {
  Int jw = std::min(nw, kbot - ktop + 1);
  Int lwkopt = 1;
  if (jw > 2) {
    double answer = 0.0;
    Int inf = 0;
    qel_lapack_dgehrd(jw, 1, jw - 1, t, ldt, work, &answer, -1, inf);
    const auto lwk1 = static_cast<Int>(answer);
    qel_lapack_dorghr(jw, 1, jw - 1, t, ldt, work, &answer, -1, inf);
    const auto lwk2 = static_cast<Int>(answer);
    lwkopt = jw + std::max(lwk1, lwk2);
    if constexpr (Top) {
      qel_lapack_dlaqr4(true, true, jw, 1, jw, t, ldt, sr, si, 1, jw, v, ldv, &answer, -1, inf);
      lwkopt = std::max(lwkopt, static_cast<Int>(answer));
    }
  }
  if (lwork == -1) {
    work[0] = static_cast<double>(lwkopt);
    return;
  }
  ns = 0, nd = 0;
  if (ktop > kbot || nw < 1) return;
  const MatrixView<double> H{h, ldh}, Z{z, ldz}, V{v, ldv}, T{t, ldt};
  const double safmin = qel_lapack_dlamch('S'), ulp = qel_lapack_dlamch('P');
  const double smlnum = safmin * (static_cast<double>(n) / ulp);
  jw = std::min(nw, kbot - ktop + 1);
  const Int kwtop = kbot - jw + 1;
  double s = kwtop == ktop ? 0.0 : H(kwtop, kwtop - 1);
  if (kbot == kwtop) {
    sr[kwtop - 1] = H(kwtop, kwtop), si[kwtop - 1] = 0.0, ns = 1, nd = 0;
    if (std::fabs(s) <= std::max(smlnum, ulp * std::fabs(H(kwtop, kwtop)))) {
      ns = 0, nd = 1;
      if (kwtop > ktop) H(kwtop, kwtop - 1) = 0.0;
    }
    return;
  }
  // The window's Schur form, its transformation accumulated in V.
  qel_lapack_dlacpy('U', jw, jw, H.at(kwtop, kwtop), ldh, t, ldt);
  qel_blas_xdcopy(jw - 1, H.at(kwtop + 1, kwtop), ldh + 1, T.at(2, 1), ldt + 1);
  qel_lapack_dlaset('A', jw, jw, 0.0, 1.0, v, ldv);
  Int infqr = 0;
  bool nested = false;
  if constexpr (Top) nested = jw > qel_lapack_ilaenv(12, "DLAQR3", "SV", jw, 1, jw, lwork);
  if (nested) {
    qel_lapack_dlaqr4(true, true, jw, 1, jw, t, ldt, sr + kwtop - 1, si + kwtop - 1, 1, jw, v, ldv, work,
                      lwork, infqr);
  } else {
    qel_lapack_dlahqr(true, true, jw, 1, jw, t, ldt, sr + kwtop - 1, si + kwtop - 1, 1, jw, v, ldv, infqr);
  }
  for (Int j = 1; j <= jw - 3; ++j) T(j + 2, j) = 0.0, T(j + 3, j) = 0.0;
  if (jw > 2) T(jw, jw - 2) = 0.0;
  // Deflation detection: a block deflates when its spike entries are negligible; otherwise it is
  // moved up out of the way.
  ns = jw;
  Int ilst = infqr + 1;
  while (ilst <= ns) {
    const bool bulge = ns > 1 && T(ns, ns - 1) != 0.0;
    Int ifst = ns, info = 0;
    double foo = std::fabs(T(ns, ns));
    if (bulge) foo += std::sqrt(std::fabs(T(ns, ns - 1))) * std::sqrt(std::fabs(T(ns - 1, ns)));
    if (foo == 0.0) foo = std::fabs(s);
    const double spike =
        bulge ? std::max(std::fabs(s * V(1, ns)), std::fabs(s * V(1, ns - 1))) : std::fabs(s * V(1, ns));
    if (spike <= std::max(smlnum, ulp * foo)) {
      ns -= bulge ? 2 : 1;
    } else {
      qel_lapack_dtrexc('V', jw, t, ldt, v, ldv, ifst, ilst, work, info);
      ilst += bulge ? 2 : 1;
    }
  }
  if (ns == 0) s = 0.0;
  if (ns < jw) {
    // Bubble sort of the undeflated blocks by decreasing size.
    bool sorted = false;
    Int i = ns + 1;
    const auto next = [&](Int at, Int end) { return at == end || T(at + 1, at) == 0.0 ? at + 1 : at + 2; };
    while (!sorted) {
      sorted = true;
      const Int kend = i - 1;
      i = infqr + 1;
      Int k = next(i, ns);
      while (k <= kend) {
        const double evi = block_size(T, i, k != i + 1);
        const double evk = block_size(T, k, !(k == kend || T(k + 1, k) == 0.0));
        if (evi >= evk) {
          i = k;
        } else {
          sorted = false;
          Int ifst = i, ilst2 = k, info = 0;
          qel_lapack_dtrexc('V', jw, t, ldt, v, ldv, ifst, ilst2, work, info);
          i = info == 0 ? ilst2 : k;
        }
        k = next(i, kend);
      }
    }
  }
  for (Int i = jw; i >= infqr + 1;) {
    if (i == infqr + 1 || T(i, i - 1) == 0.0) {
      sr[kwtop + i - 2] = T(i, i), si[kwtop + i - 2] = 0.0;
      --i;
    } else {
      double aa = T(i - 1, i - 1), cc = T(i, i - 1), bb = T(i - 1, i), dd = T(i, i), cs, sn;
      qel_lapack_dlanv2(aa, bb, cc, dd, sr[kwtop + i - 3], si[kwtop + i - 3], sr[kwtop + i - 2],
                        si[kwtop + i - 2], cs, sn);
      i -= 2;
    }
  }
  if (ns < jw || s == 0.0) {
    if (ns > 1 && s != 0.0) {
      // Reflect the spike back to a multiple of e1 and return T to Hessenberg form.
      qel_blas_xdcopy(ns, v, ldv, work, 1);
      double beta = work[0], tau = 0.0;
      qel_lapack_dlarfg(ns, beta, work + 1, 1, tau);
      work[0] = 1.0;
      qel_lapack_dlaset('L', jw - 2, jw - 2, 0.0, 0.0, T.at(3, 1), ldt);
      qel_lapack_dlarf(Side::Left, ns, jw, work, 1, tau, t, ldt, work + jw);
      qel_lapack_dlarf(Side::Right, ns, ns, work, 1, tau, t, ldt, work + jw);
      qel_lapack_dlarf(Side::Right, jw, ns, work, 1, tau, v, ldv, work + jw);
      Int info = 0;
      qel_lapack_dgehrd(jw, 1, ns, t, ldt, work, work + jw, lwork - jw, info);
    }
    if (kwtop > 1) H(kwtop, kwtop - 1) = s * V(1, 1);
    qel_lapack_dlacpy('U', jw, jw, t, ldt, H.at(kwtop, kwtop), ldh);
    qel_blas_xdcopy(jw - 1, T.at(2, 1), ldt + 1, H.at(kwtop + 1, kwtop), ldh + 1);
    if (ns > 1 && s != 0.0) {
      Int info = 0;
      qel_lapack_dorghr(jw, 1, ns, t, ldt, work, work + jw, lwork - jw, info);
      qel_blas_dgemm(Op::NoTrans, Op::NoTrans, jw, ns, ns, 1.0, v, ldv, t, ldt, 0.0, wv, ldwv);
      qel_lapack_dlacpy('A', jw, ns, wv, ldwv, v, ldv);
    }
    const Int ltop = wantt ? 1 : ktop;
    for (Int krow = ltop; krow <= kwtop - 1; krow += nv) {
      const Int kln = std::min(nv, kwtop - krow);
      qel_blas_dgemm(Op::NoTrans, Op::NoTrans, kln, jw, jw, 1.0, H.at(krow, kwtop), ldh, v, ldv, 0.0, wv,
                     ldwv);
      qel_lapack_dlacpy('A', kln, jw, wv, ldwv, H.at(krow, kwtop), ldh);
    }
    if (wantt) {
      for (Int kcol = kbot + 1; kcol <= n; kcol += nh) {
        const Int kln = std::min(nh, n - kcol + 1);
        qel_blas_dgemm(Op::Trans, Op::NoTrans, jw, kln, jw, 1.0, v, ldv, H.at(kwtop, kcol), ldh, 0.0, t, ldt);
        qel_lapack_dlacpy('A', jw, kln, t, ldt, H.at(kwtop, kcol), ldh);
      }
    }
    if (wantz) {
      for (Int krow = iloz; krow <= ihiz; krow += nv) {
        const Int kln = std::min(nv, ihiz - krow + 1);
        qel_blas_dgemm(Op::NoTrans, Op::NoTrans, kln, jw, jw, 1.0, Z.at(krow, kwtop), ldz, v, ldv, 0.0, wv,
                       ldwv);
        qel_lapack_dlacpy('A', kln, jw, wv, ldwv, Z.at(krow, kwtop), ldz);
      }
    }
  }
  nd = jw - ns;
  ns = ns - infqr;
  work[0] = static_cast<double>(lwkopt);
}

/// The shifts of one sweep: exceptional ones, or the window's, topped up from the trailing block
/// when too few, sorted, paired. Returns ns and ks.
template <bool Top>
void choose_shifts(Int n, MatrixView<double> H, Int ktop, Int kbot, Int ndfl, Int nmin, Int nsmax, Int nsr,
                   double* wr, double* wi, double* work, Int lwork, Int& ns, Int& ks) {
  ns = std::min({nsmax, nsr, std::max<Int>(2, kbot - ktop)});
  ns -= ns % 2;
  double cs, sn;
  if (ndfl % kexsh == 0) {
    ks = kbot - ns + 1;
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
    if (kbot - ks + 1 <= ns / 2) {
      ks = kbot - ns + 1;
      const Int kt = n - ns + 1;
      qel_lapack_dlacpy('A', ns, ns, H.at(ks, ks), H.ld, H.at(kt, 1), H.ld);
      double zdum[1] = {0.0};
      Int inf = 0;
      if (Top && ns > nmin) {
        qel_lapack_dlaqr4(false, false, ns, 1, ns, H.at(kt, 1), H.ld, wr + ks - 1, wi + ks - 1, 1, 1, zdum, 1,
                          work, lwork, inf);
      } else {
        qel_lapack_dlahqr(false, false, ns, 1, ns, H.at(kt, 1), H.ld, wr + ks - 1, wi + ks - 1, 1, 1, zdum, 1,
                          inf);
      }
      ks += inf;
      if (ks >= kbot) {
        double aa = H(kbot - 1, kbot - 1), cc = H(kbot, kbot - 1), bb = H(kbot - 1, kbot), dd = H(kbot, kbot);
        qel_lapack_dlanv2(aa, bb, cc, dd, wr[kbot - 2], wi[kbot - 2], wr[kbot - 1], wi[kbot - 1], cs, sn);
        ks = kbot - 1;
      }
    }
    if (kbot - ks + 1 > ns) {
      bool sorted = false;
      for (Int k = kbot; k >= ks + 1 && !sorted; --k) {
        sorted = true;
        for (Int i = ks; i <= k - 1; ++i) {
          if (std::fabs(wr[i - 1]) + std::fabs(wi[i - 1]) < std::fabs(wr[i]) + std::fabs(wi[i])) {
            sorted = false;
            std::swap(wr[i - 1], wr[i]);
            std::swap(wi[i - 1], wi[i]);
          }
        }
      }
    }
    for (Int i = kbot; i >= ks + 2; i -= 2) {
      if (wi[i - 1] != -wi[i - 2]) {
        double sw = wr[i - 1];
        wr[i - 1] = wr[i - 2], wr[i - 2] = wr[i - 3], wr[i - 3] = sw;
        sw = wi[i - 1];
        wi[i - 1] = wi[i - 2], wi[i - 2] = wi[i - 3], wi[i - 3] = sw;
      }
    }
  }
  if (kbot - ks + 1 == 2 && wi[kbot - 1] == 0.0) {
    if (std::fabs(wr[kbot - 1] - H(kbot, kbot)) < std::fabs(wr[kbot - 2] - H(kbot, kbot))) {
      wr[kbot - 2] = wr[kbot - 1];
    } else {
      wr[kbot - 1] = wr[kbot - 2];
    }
  }
  ns = std::min(ns, kbot - ks + 1);
  ns -= ns % 2;
  ks = kbot - ns + 1;
}

template <bool Top>
void multishift(bool wantt, bool wantz, Int n, Int ilo, Int ihi, double* h, Int ldh, double* wr, double* wi,
                Int iloz, Int ihiz, double* z, Int ldz, double* work, Int lwork, Int& info) {
  info = 0;
  if (n == 0) {
    work[0] = 1.0;
    return;
  }
  if (n <= ntiny) {
    if (lwork != -1) qel_lapack_dlahqr(wantt, wantz, n, ilo, ihi, h, ldh, wr, wi, iloz, ihiz, z, ldz, info);
    work[0] = 1.0;
    return;
  }
  const char jbcmpz[3] = {wantt ? 'S' : 'E', wantz ? 'V' : 'N', '\0'};
  const std::string_view name = Top ? "DLAQR0" : "DLAQR4";
  const auto query = [&](Int ispec) { return qel_lapack_ilaenv(ispec, name, jbcmpz, n, ilo, ihi, lwork); };
  const auto window = Top ? &deflate<true> : &deflate<false>;
  Int nwr = std::max<Int>(2, query(13));
  nwr = std::min({ihi - ilo + 1, (n - 1) / 3, nwr});
  Int nsr = std::min({query(15), (n + 6) / 9, ihi - ilo});
  nsr = std::max<Int>(2, nsr - nsr % 2);
  Int ls = 0, ld = 0;
  window(wantt, wantz, n, ilo, ihi, nwr + 1, h, ldh, iloz, ihiz, z, ldz, ls, ld, wr, wi, h, ldh, n, h, ldh, n,
         h, ldh, work, -1);
  const Int lwkopt = std::max(3 * nsr / 2, static_cast<Int>(work[0]));
  if (lwork == -1) {
    work[0] = static_cast<double>(lwkopt);
    return;
  }
  const Int nmin = std::max(ntiny, query(12));
  const Int nibble = std::max<Int>(0, query(14));
  const Int kacc22 = std::min<Int>(2, std::max<Int>(0, query(16)));
  const Int nwmax = std::min((n - 1) / 3, lwork / 2);
  Int nsmax = std::min((n + 6) / 9, 2 * lwork / 3);
  nsmax -= nsmax % 2;
  const Int itmax = 30 * std::max<Int>(10, ihi - ilo + 1);
  const MatrixView<double> H{h, ldh};
  Int ndfl = 1, kbot = ihi, nw = nwr;
  bool nwinc = true;
  for (Int it = 1; it <= itmax; ++it) {
    if (kbot < ilo) break;
    Int ktop = ilo;
    for (Int k = kbot; k >= ilo + 1; --k) {
      if (H(k, k - 1) == 0.0) {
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
            if (std::fabs(H(kwtop, kwtop - 1)) > std::fabs(H(kwtop - 1, kwtop - 2))) ++nw;
          }
        }
      }
    } else if (nwinc && nw < std::min(nwmax, nh)) {
      nw = std::min({nwmax, nh, 2 * nw});
    } else {
      nwinc = false;
      if (nw == nh && nh > 2) nw = nh - 1;
    }
    // The deflation window's scratch lies below the subdiagonal of H.
    const Int kv = n - nw + 1, kt = nw + 1, nho = n - 2 * nw - 1, kwv = nw + 2, nve = n - 2 * nw - 1;
    window(wantt, wantz, n, ktop, kbot, nw, h, ldh, iloz, ihiz, z, ldz, ls, ld, wr, wi, H.at(kv, 1), ldh, nho,
           H.at(kv, kt), ldh, nve, H.at(kwv, 1), ldh, work, lwork);
    kbot -= ld;
    Int ks = kbot - ls + 1;
    if (ld == 0 || (100 * ld <= nw * nibble && kbot - ktop + 1 > std::min(nmin, nwmax))) {
      Int ns = 0;
      choose_shifts<Top>(n, H, ktop, kbot, ndfl, nmin, nsmax, nsr, wr, wi, work, lwork, ns, ks);
      const Int kdu = 3 * ns - 3, ku = n - kdu + 1, kwh = kdu + 1, nhs = n - 2 * kdu - 3, kws = kdu + 4,
                nvs = n - 2 * kdu - 3;
      qel_lapack_dlaqr5(wantt, wantz, kacc22, n, ktop, kbot, ns, wr + ks - 1, wi + ks - 1, h, ldh, iloz, ihiz,
                        z, ldz, work, 3, H.at(ku, 1), ldh, nvs, H.at(kws, 1), ldh, nhs, H.at(ku, kwh), ldh);
    }
    ndfl = ld > 0 ? 1 : ndfl + 1;
  }
  // A failure only when rows are left: the last iteration may have deflated the rest.
  if (kbot >= ilo) info = kbot;
  work[0] = static_cast<double>(lwkopt);
}

}  // namespace

void qel_lapack_dlaqr0(bool wantt, bool wantz, Int n, Int ilo, Int ihi, double* h, Int ldh, double* wr,
                       double* wi, Int iloz, Int ihiz, double* z, Int ldz, double* work, Int lwork,
                       Int& info) {
  multishift<true>(wantt, wantz, n, ilo, ihi, h, ldh, wr, wi, iloz, ihiz, z, ldz, work, lwork, info);
}

void qel_lapack_dlaqr4(bool wantt, bool wantz, Int n, Int ilo, Int ihi, double* h, Int ldh, double* wr,
                       double* wi, Int iloz, Int ihiz, double* z, Int ldz, double* work, Int lwork,
                       Int& info) {
  multishift<false>(wantt, wantz, n, ilo, ihi, h, ldh, wr, wi, iloz, ihiz, z, ldz, work, lwork, info);
}

void qel_lapack_dlaqr3(bool wantt, bool wantz, Int n, Int ktop, Int kbot, Int nw, double* h, Int ldh,
                       Int iloz, Int ihiz, double* z, Int ldz, Int& ns, Int& nd, double* sr, double* si,
                       double* v, Int ldv, Int nh, double* t, Int ldt, Int nv, double* wv, Int ldwv,
                       double* work, Int lwork) {
  deflate<true>(wantt, wantz, n, ktop, kbot, nw, h, ldh, iloz, ihiz, z, ldz, ns, nd, sr, si, v, ldv, nh, t,
                ldt, nv, wv, ldwv, work, lwork);
}

void qel_lapack_dlaqr2(bool wantt, bool wantz, Int n, Int ktop, Int kbot, Int nw, double* h, Int ldh,
                       Int iloz, Int ihiz, double* z, Int ldz, Int& ns, Int& nd, double* sr, double* si,
                       double* v, Int ldv, Int nh, double* t, Int ldt, Int nv, double* wv, Int ldwv,
                       double* work, Int lwork) {
  deflate<false>(wantt, wantz, n, ktop, kbot, nw, h, ldh, iloz, ihiz, z, ldz, ns, nd, sr, si, v, ldv, nh, t,
                 ldt, nv, wv, ldwv, work, lwork);
}

}  // namespace qel
