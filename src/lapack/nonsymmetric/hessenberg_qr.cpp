// The Hessenberg QR driver: checks, the eigenvalues that balancing isolated, the choice between
// the double-shift and the multishift iteration, and the retry of a failed small iteration in a
// fixed 49 x 49 buffer on the stack.
#include "lapack/nonsymmetric/hessenberg_qr.h"

#include <algorithm>

#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/nonsymmetric/double_shift_qr.h"
#include "lapack/nonsymmetric/multishift_qr.h"
#include "service/error.h"

namespace qel {

namespace {
constexpr Int nl = 49;  // order of the retry buffer
constexpr Int ntiny = 11;
}  // namespace

void qel_lapack_dhseqr(char job, char compz, Int n, Int ilo, Int ihi, double* h, Int ldh, double* wr,
                       double* wi, double* z, Int ldz, double* work, Int lwork, Int& info) {
  const bool wantt = qel_serv_lsame(job, 'S');
  const bool initz = qel_serv_lsame(compz, 'I');
  const bool wantz = initz || qel_serv_lsame(compz, 'V');
  const bool lquery = lwork == -1;
  work[0] = static_cast<double>(std::max<Int>(1, n));
  info = 0;
  if (!qel_serv_lsame(job, 'E') && !wantt) {
    info = -1;
  } else if (!qel_serv_lsame(compz, 'N') && !wantz) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (ilo < 1 || ilo > std::max<Int>(1, n)) {
    info = -4;
  } else if (ihi < std::min(ilo, n) || ihi > n) {
    info = -5;
  } else if (ldh < std::max<Int>(1, n)) {
    info = -7;
  } else if (ldz < 1 || (wantz && ldz < std::max<Int>(1, n))) {
    info = -11;
  } else if (lwork < std::max<Int>(1, n) && !lquery) {
    info = -13;
  }
  if (info != 0) {
    qel_serv_xerbla("DHSEQR", -info);
    return;
  }
  if (n == 0) return;
  if (lquery) {
    qel_lapack_dlaqr0(wantt, wantz, n, ilo, ihi, h, ldh, wr, wi, ilo, ihi, z, ldz, work, -1, info);
    work[0] = std::max(static_cast<double>(std::max<Int>(1, n)), work[0]);
    return;
  }
  const MatrixView<double> H{h, ldh};
  for (Int i = 1; i <= ilo - 1; ++i) wr[i - 1] = H(i, i), wi[i - 1] = 0.0;
  for (Int i = ihi + 1; i <= n; ++i) wr[i - 1] = H(i, i), wi[i - 1] = 0.0;
  if (initz) qel_lapack_dlaset('A', n, n, 0.0, 1.0, z, ldz);
  if (ilo == ihi) {
    wr[ilo - 1] = H(ilo, ilo), wi[ilo - 1] = 0.0;
    return;
  }
  const char opts[3] = {job, compz, '\0'};
  const Int nmin = std::max(ntiny, qel_lapack_ilaenv(12, "DHSEQR", opts, n, ilo, ihi, lwork));
  if (n > nmin) {
    qel_lapack_dlaqr0(wantt, wantz, n, ilo, ihi, h, ldh, wr, wi, ilo, ihi, z, ldz, work, lwork, info);
  } else {
    qel_lapack_dlahqr(wantt, wantz, n, ilo, ihi, h, ldh, wr, wi, ilo, ihi, z, ldz, info);
    if (info > 0) {
      // The double-shift iteration gave up at row kbot: the multishift one takes over from there.
      const Int kbot = info;
      if (n >= nl) {
        qel_lapack_dlaqr0(wantt, wantz, n, ilo, kbot, h, ldh, wr, wi, ilo, ihi, z, ldz, work, lwork, info);
      } else {
        double hl[nl * nl], workl[nl];
        qel_lapack_dlacpy('A', n, n, h, ldh, hl, nl);
        hl[n + (n - 1) * nl] = 0.0;
        qel_lapack_dlaset('A', nl, nl - n, 0.0, 0.0, hl + n * nl, nl);
        qel_lapack_dlaqr0(wantt, wantz, nl, ilo, kbot, hl, nl, wr, wi, ilo, ihi, z, ldz, workl, nl, info);
        if (wantt || info != 0) qel_lapack_dlacpy('A', n, n, hl, nl, h, ldh);
      }
    }
  }
  if ((wantt || info != 0) && n > 2) qel_lapack_dlaset('L', n - 2, n - 2, 0.0, 0.0, H.at(3, 1), ldh);
  work[0] = std::max(static_cast<double>(std::max<Int>(1, n)), work[0]);
}

}  // namespace qel
