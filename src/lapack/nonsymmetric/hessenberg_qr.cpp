// The Hessenberg QR driver, real and complex: checks, the eigenvalues that balancing isolated,
// the choice between the small-matrix and the multishift iteration, and the retry of a failed
// small iteration in a fixed 49 x 49 buffer on the stack.
#include "lapack/nonsymmetric/hessenberg_qr.h"

#include <algorithm>
#include <string_view>

#include "blas/dispatch/level1.h"
#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/ilaenv.h"
#include "lapack/base/machine.h"
#include "lapack/nonsymmetric/qr_calls.h"
#include "lapack/orthogonal/blas_calls.h"
#include "service/error.h"

namespace qel {

namespace {

constexpr Int nl = 49;  // order of the retry buffer
constexpr Int ntiny = 11;

/// Entry i (1-based) of the spectrum := the diagonal entry H(i, i).
void store_diagonal(MatrixView<double> H, Spectrum<double> w, Int i) {
  w.re[i - 1] = H(i, i), w.im[i - 1] = 0.0;
}
void store_diagonal(MatrixView<zcomplex> H, Spectrum<zcomplex> w, Int i) { w.w[i - 1] = H(i, i); }

/// The eigenvalues outside ilo..ihi, which balancing isolated.
void isolated(Int n, Int ilo, Int ihi, MatrixView<double> H, Spectrum<double> w) {
  for (Int i = 1; i <= ilo - 1; ++i) store_diagonal(H, w, i);
  for (Int i = ihi + 1; i <= n; ++i) store_diagonal(H, w, i);
}
void isolated(Int n, Int ilo, Int ihi, MatrixView<zcomplex> H, Spectrum<zcomplex> w) {
  if (ilo > 1) qel_blas_xzcopy(ilo - 1, H.data, H.ld + 1, w.w, 1);
  if (ihi < n) qel_blas_xzcopy(n - ihi, H.at(ihi + 1, ihi + 1), H.ld + 1, w.w + ihi, 1);
}

/// The larger of max(1, n) and the answer in work(1), as work(1).
template <Scalar T>
T size_answer(Int n, T answer) {
  return T{std::max(static_cast<double>(std::max<Int>(1, n)), real(answer))};
}

template <Scalar T>
void hseqr(char job, char compz, Int n, Int ilo, Int ihi, T* h, Int ldh, Spectrum<T> w, T* z, Int ldz,
           T* work, Int lwork, Int& info) {
  constexpr bool cx = is_complex<T>;
  // The complex routine has one eigenvalue array, so its later arguments sit one place earlier.
  constexpr Int shift = cx ? 1 : 0;
  SchurJob parsed_job = SchurJob::Eigenvalues;
  VectorJob parsed_compz = VectorJob::None;
  const bool lquery = lwork == -1;
  work[0] = orth::size_value<T>(std::max<Int>(1, n));
  info = 0;
  if (!read_schur_job(job, parsed_job)) {
    info = -1;
  } else if (!read_vector_job(compz, parsed_compz)) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (ilo < 1 || ilo > std::max<Int>(1, n)) {
    info = -4;
  } else if (ihi < std::min(ilo, n) || ihi > n) {
    info = -5;
  } else if (ldh < std::max<Int>(1, n)) {
    info = -7;
  } else if (ldz < 1 || (accumulates(parsed_compz) && ldz < std::max<Int>(1, n))) {
    info = -(11 - shift);
  } else if (lwork < std::max<Int>(1, n) && !lquery) {
    info = -(13 - shift);
  }
  if (info != 0) {
    qel_serv_xerbla(cx ? "ZHSEQR" : "DHSEQR", -info);
    return;
  }
  hessenberg_qr<T>(parsed_job, parsed_compz, n, ilo, ihi, h, ldh, w, z, ldz, work, lwork, info);
}

}  // namespace

template <Scalar T>
void hessenberg_qr(SchurJob job, VectorJob compz, Int n, Int ilo, Int ihi, T* h, Int ldh, Spectrum<T> w, T* z,
                   Int ldz, T* work, Int lwork, Int& info) {
  constexpr bool cx = is_complex<T>;
  const bool wantt = job == SchurJob::Schur;
  const bool initz = compz == VectorJob::FromIdentity;
  const bool wantz = accumulates(compz);
  const bool lquery = lwork == -1;
  work[0] = orth::size_value<T>(std::max<Int>(1, n));
  info = 0;
  if (n == 0) return;
  if (lquery) {
    hqr::laqr0(wantt, wantz, n, ilo, ihi, h, ldh, w, ilo, ihi, z, ldz, work, -1, info);
    work[0] = size_answer(n, work[0]);
    return;
  }
  const MatrixView<T> H{h, ldh};
  isolated(n, ilo, ihi, H, w);
  if (initz) laset(Region::Full, n, n, T{}, orth::one<T>, z, ldz);
  if (ilo == ihi) {
    store_diagonal(H, w, ilo);
    return;
  }
  // The real crossover comes from its own query (75); the complex one asks the block-size query,
  // which has no entry for the name and answers 1, so the floor 11 holds.
  const char letters[2] = {wantt ? 'S' : 'E', initz ? 'I' : (wantz ? 'V' : 'N')};
  const std::string_view opts{letters, 2};
  const Int nmin = std::max(ntiny, cx ? qel_lapack_ilaenv(1, "ZHSEQR", opts, n, ilo, ihi, lwork)
                                      : qel_lapack_ilaenv(12, "DHSEQR", opts, n, ilo, ihi, lwork));
  if (n > nmin) {
    hqr::laqr0(wantt, wantz, n, ilo, ihi, h, ldh, w, ilo, ihi, z, ldz, work, lwork, info);
  } else {
    hqr::lahqr(wantt, wantz, n, ilo, ihi, h, ldh, w, ilo, ihi, z, ldz, info);
    if (info > 0) {
      // The small iteration gave up at row kbot: the multishift one takes over from there.
      const Int kbot = info;
      if (n >= nl) {
        hqr::laqr0(wantt, wantz, n, ilo, kbot, h, ldh, w, ilo, ihi, z, ldz, work, lwork, info);
      } else {
        T hl[nl * nl], workl[nl];
        lacpy(Region::Full, n, n, h, ldh, hl, nl);
        hl[n + (n - 1) * nl] = T{};
        laset(Region::Full, nl, nl - n, T{}, T{}, hl + n * nl, nl);
        hqr::laqr0(wantt, wantz, nl, ilo, kbot, hl, nl, w, ilo, ihi, z, ldz, workl, nl, info);
        if (wantt || info != 0) lacpy(Region::Full, n, n, hl, nl, h, ldh);
      }
    }
  }
  if ((wantt || info != 0) && n > 2) laset(Region::Lower, n - 2, n - 2, T{}, T{}, H.at(3, 1), ldh);
  work[0] = size_answer(n, work[0]);
}

template void hessenberg_qr<double>(SchurJob, VectorJob, Int, Int, Int, double*, Int, Spectrum<double>,
                                    double*, Int, double*, Int, Int&);
template void hessenberg_qr<zcomplex>(SchurJob, VectorJob, Int, Int, Int, zcomplex*, Int, Spectrum<zcomplex>,
                                      zcomplex*, Int, zcomplex*, Int, Int&);

void qel_lapack_dhseqr(char job, char compz, Int n, Int ilo, Int ihi, double* h, Int ldh, double* wr,
                       double* wi, double* z, Int ldz, double* work, Int lwork, Int& info) {
  hseqr<double>(job, compz, n, ilo, ihi, h, ldh, {wr, wi}, z, ldz, work, lwork, info);
}

void qel_lapack_zhseqr(char job, char compz, Int n, Int ilo, Int ihi, zcomplex* h, Int ldh, zcomplex* w,
                       zcomplex* z, Int ldz, zcomplex* work, Int lwork, Int& info) {
  hseqr<zcomplex>(job, compz, n, ilo, ihi, h, ldh, {w}, z, ldz, work, lwork, info);
}

}  // namespace qel
