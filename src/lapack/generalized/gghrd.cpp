// Hessenberg-triangular reduction: for each column of A, rotations of adjacent rows from the
// bottom up zero it below the subdiagonal; each row rotation fills in one entry below B's
// diagonal, which a column rotation removes at once.
#include "lapack/generalized/gghrd.h"

#include <algorithm>

#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/generalized/arguments.h"
#include "lapack/generalized/rotations.h"
#include "service/error.h"

namespace qel {

// Checks the arguments in order and reports the first bad one as minus its position, before any
// matrix is touched; the reduction itself is left to reduce_hessenberg_triangular.
template <Scalar T>
void gghrd(char compq, char compz, Int n, Int ilo, Int ihi, T* a, Int lda, T* b, Int ldb, T* q, Int ldq, T* z,
           Int ldz, Int& info) {
  VectorJob jobq = VectorJob::None, jobz = VectorJob::None;
  info = 0;
  if (!read_vector_job(compq, jobq)) {
    info = -1;
  } else if (!read_vector_job(compz, jobz)) {
    info = -2;
  } else if (n < 0) {
    info = -3;
  } else if (ilo < 1) {
    info = -4;
  } else if (ihi > n || ihi < ilo - 1) {
    // An empty range, ihi = ilo - 1, passes, so n = 0 is accepted with ilo = 1 and ihi = 0.
    info = -5;
  } else if (lda < std::max<Int>(1, n)) {
    info = -7;
  } else if (ldb < std::max<Int>(1, n)) {
    info = -9;
  } else if ((accumulates(jobq) && ldq < n) || ldq < 1) {
    info = -11;
  } else if ((accumulates(jobz) && ldz < n) || ldz < 1) {
    info = -13;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZGGHRD" : "DGGHRD", -info);
    return;
  }
  reduce_hessenberg_triangular(jobq, jobz, n, ilo, ihi, a, lda, b, ldb, q, ldq, z, ldz);
}

// Each rotation is applied to both A and B, which keeps the pair equivalent to the input. A must
// already be zero below the diagonal outside rows and columns ilo..ihi, since those entries are
// neither cleared nor fully rotated.
template <Scalar T>
void reduce_hessenberg_triangular(VectorJob jobq, VectorJob jobz, Int n, Int ilo, Int ihi, T* a, Int lda,
                                  T* b, Int ldb, T* q, Int ldq, T* z, Int ldz) {
  const T zero{}, one{1.0};
  if (jobq == VectorJob::FromIdentity) laset<T>(Region::Full, n, n, zero, one, q, ldq);
  if (jobz == VectorJob::FromIdentity) laset<T>(Region::Full, n, n, zero, one, z, ldz);
  // Comes after the identity fills, so that n = 1 still returns Q and Z set.
  if (n <= 1) return;

  const MatrixView<T> A{a, lda}, B{b, ldb}, Q{q, ldq}, Z{z, ldz};
  // A caller may leave QR reflectors below B's diagonal, as the drivers do; the rotations would
  // mix them in as matrix entries.
  for (Int j = 1; j <= n - 1; ++j)
    for (Int i = j + 1; i <= n; ++i) B(i, j) = zero;

  const bool wantq = accumulates(jobq), wantz = accumulates(jobz);
  // With ilo = 1 and ihi = 4, jcol = 1 takes jrow = 4, 3 and jcol = 2 takes jrow = 4; fewer than
  // three active rows need no rotation.
  for (Int jcol = ilo; jcol <= ihi - 2; ++jcol) {
    // The column rotation touches columns jrow-1 and jrow, both right of jcol, so zeros already
    // made survive.
    for (Int jrow = ihi; jrow >= jcol + 2; --jrow) {
      // Rows jrow-1, jrow: zero A(jrow, jcol).
      double cs;
      T sn, r;
      generalized::lartg<T>(A(jrow - 1, jcol), A(jrow, jcol), cs, sn, r);
      A(jrow - 1, jcol) = r;
      A(jrow, jcol) = zero;
      generalized::rot<T>(n - jcol, A.at(jrow - 1, jcol + 1), lda, A.at(jrow, jcol + 1), lda, cs, sn);
      // Starts at column jrow-1, where the fill-in appears: n = 4, jrow = 4 gives two entries,
      // columns 3 and 4.
      generalized::rot<T>(n + 2 - jrow, B.at(jrow - 1, jrow - 1), ldb, B.at(jrow, jrow - 1), ldb, cs, sn);
      // Q takes the inverse of the row rotation from the right, hence the conjugated sine.
      if (wantq) generalized::rot<T>(n, Q.at(1, jrow - 1), 1, Q.at(1, jrow), 1, cs, conj(sn));

      // Columns jrow, jrow-1: zero the fill-in B(jrow, jrow-1).
      generalized::lartg<T>(B(jrow, jrow), B(jrow, jrow - 1), cs, sn, r);
      B(jrow, jrow) = r;
      B(jrow, jrow - 1) = zero;
      // Stops at row ihi, below which both columns are zero.
      generalized::rot<T>(ihi, A.at(1, jrow), 1, A.at(1, jrow - 1), 1, cs, sn);
      generalized::rot<T>(jrow - 1, B.at(1, jrow), 1, B.at(1, jrow - 1), 1, cs, sn);
      if (wantz) generalized::rot<T>(n, Z.at(1, jrow), 1, Z.at(1, jrow - 1), 1, cs, sn);
    }
  }
}

template void reduce_hessenberg_triangular<double>(VectorJob, VectorJob, Int, Int, Int, double*, Int, double*,
                                                   Int, double*, Int, double*, Int);
template void reduce_hessenberg_triangular<zcomplex>(VectorJob, VectorJob, Int, Int, Int, zcomplex*, Int,
                                                     zcomplex*, Int, zcomplex*, Int, zcomplex*, Int);
template void gghrd<double>(char, char, Int, Int, Int, double*, Int, double*, Int, double*, Int, double*, Int,
                            Int&);
template void gghrd<zcomplex>(char, char, Int, Int, Int, zcomplex*, Int, zcomplex*, Int, zcomplex*, Int,
                              zcomplex*, Int, Int&);

}  // namespace qel
