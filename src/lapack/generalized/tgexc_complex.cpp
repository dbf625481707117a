// One swap takes the 2-by-2 windows (S, T) of the pair at j1: a rotation from the right built
// from the eigenvalue of the lower entry, a rotation from the left from the larger of the two
// windows, then a weak test (what the rotations leave below the diagonal) and a strong test (how
// well the rotated windows give back the originals), both against a threshold tied to the
// windows' norm. A comparison with a NaN fails, so a window that overflowed is refused.
#include "lapack/generalized/tgexc_complex.h"

#include <algorithm>
#include <cmath>

#include "core/view.h"
#include "lapack/base/copy.h"
#include "lapack/base/machine.h"
#include "lapack/base/norms.h"
#include "lapack/base/rotation.h"
#include "lapack/base/zrot.h"
#include "service/error.h"

namespace qel {

namespace {

// The norm scale * sqrt(sumsq) of the 8 entries of two 2-by-2 windows side by side.
double windows_norm(const zcomplex (&w)[8]) {
  double scale = 0.0, sum = 1.0;
  qel_lapack_zlassq(8, w, 1, scale, sum);
  return scale * std::sqrt(sum);
}

}  // namespace

void qel_lapack_ztgex2(bool wantq, bool wantz, Int n, zcomplex* a, Int lda, zcomplex* b, Int ldb, zcomplex* q,
                       Int ldq, zcomplex* z, Int ldz, Int j1, Int& info) {
  info = 0;
  if (n <= 1) return;
  const MatrixView<zcomplex> A{a, lda}, B{b, ldb}, Q{q, ldq}, Z{z, ldz};

  // The windows, S in work(1..4) and T in work(5..8), each with leading dimension 2.
  zcomplex work[8];
  zcomplex* const s = work;
  zcomplex* const t = work + 4;
  qel_lapack_zlacpy(Region::Full, 2, 2, A.at(j1, j1), lda, s, 2);
  qel_lapack_zlacpy(Region::Full, 2, 2, B.at(j1, j1), ldb, t, 2);
  const MatrixView<zcomplex> S{s, 2}, T{t, 2};

  const double eps = qel_lapack_dlamch('P');
  const double smlnum = qel_lapack_dlamch('S') / eps;
  const double thresh = std::max(10.0 * eps * windows_norm(work), smlnum);

  // The rotation from the right that moves the eigenvalue of the lower entry to the top.
  const zcomplex f = S(2, 2) * T(1, 1) - T(2, 2) * S(1, 1);
  const zcomplex g = S(2, 2) * T(1, 2) - T(2, 2) * S(1, 2);
  const double sa = modulus(S(2, 2)), sb = modulus(T(2, 2));
  double cz, cq;
  zcomplex sz, sq, r;
  qel_lapack_zlartg(g, f, cz, sz, r);
  sz = -sz;
  qel_lapack_xzrot(2, S.at(1, 1), 1, S.at(1, 2), 1, cz, conj(sz));
  qel_lapack_xzrot(2, T.at(1, 1), 1, T.at(1, 2), 1, cz, conj(sz));

  // The rotation from the left, from the window with the larger lower entry.
  if (sa >= sb)
    qel_lapack_zlartg(S(1, 1), S(2, 1), cq, sq, r);
  else
    qel_lapack_zlartg(T(1, 1), T(2, 1), cq, sq, r);
  qel_lapack_xzrot(2, S.at(1, 1), 2, S.at(2, 1), 2, cq, sq);
  qel_lapack_xzrot(2, T.at(1, 1), 2, T.at(2, 1), 2, cq, sq);

  // Weak test: what stays below the diagonal.
  const double below = modulus(S(2, 1)) + modulus(T(2, 1));
  if (!(below <= thresh)) {
    info = 1;
    return;
  }

  // Strong test: the rotations undone on a copy must give back the windows.
  zcomplex back[8];
  std::copy(work, work + 8, back);
  qel_lapack_xzrot(2, back, 1, back + 2, 1, cz, -conj(sz));
  qel_lapack_xzrot(2, back + 4, 1, back + 6, 1, cz, -conj(sz));
  qel_lapack_xzrot(2, back, 2, back + 1, 2, cq, -sq);
  qel_lapack_xzrot(2, back + 4, 2, back + 5, 2, cq, -sq);
  for (Int i = 1; i <= 2; ++i)
    for (Int j = 1; j <= 2; ++j) {
      back[(i - 1) + (j - 1) * 2] -= A(j1 + i - 1, j1 + j - 1);
      back[4 + (i - 1) + (j - 1) * 2] -= B(j1 + i - 1, j1 + j - 1);
    }
  if (!(windows_norm(back) <= thresh)) {
    info = 1;
    return;
  }

  // Accepted: the rotations on the whole pair and on the Schur vectors.
  qel_lapack_xzrot(j1 + 1, A.at(1, j1), 1, A.at(1, j1 + 1), 1, cz, conj(sz));
  qel_lapack_xzrot(j1 + 1, B.at(1, j1), 1, B.at(1, j1 + 1), 1, cz, conj(sz));
  qel_lapack_xzrot(n - j1 + 1, A.at(j1, j1), lda, A.at(j1 + 1, j1), lda, cq, sq);
  qel_lapack_xzrot(n - j1 + 1, B.at(j1, j1), ldb, B.at(j1 + 1, j1), ldb, cq, sq);
  A(j1 + 1, j1) = zcomplex{};
  B(j1 + 1, j1) = zcomplex{};
  if (wantz) qel_lapack_xzrot(n, Z.at(1, j1), 1, Z.at(1, j1 + 1), 1, cz, conj(sz));
  if (wantq) qel_lapack_xzrot(n, Q.at(1, j1), 1, Q.at(1, j1 + 1), 1, cq, conj(sq));
}

void qel_lapack_ztgexc(bool wantq, bool wantz, Int n, zcomplex* a, Int lda, zcomplex* b, Int ldb, zcomplex* q,
                       Int ldq, zcomplex* z, Int ldz, Int ifst, Int& ilst, Int& info) {
  info = 0;
  if (n < 0) {
    info = -3;
  } else if (lda < std::max<Int>(1, n)) {
    info = -5;
  } else if (ldb < std::max<Int>(1, n)) {
    info = -7;
  } else if (ldq < 1 || (wantq && ldq < std::max<Int>(1, n))) {
    info = -9;
  } else if (ldz < 1 || (wantz && ldz < std::max<Int>(1, n))) {
    info = -11;
  } else if (ifst < 1 || ifst > n) {
    info = -12;
  } else if (ilst < 1 || ilst > n) {
    info = -13;
  }
  if (info != 0) {
    qel_serv_xerbla("ZTGEXC", -info);
    return;
  }
  if (n <= 1 || ifst == ilst) return;

  if (ifst < ilst) {
    // Down: the entry at `here` swaps with the one below until it stands at ilst.
    for (Int here = ifst;; ++here) {
      qel_lapack_ztgex2(wantq, wantz, n, a, lda, b, ldb, q, ldq, z, ldz, here, info);
      if (info != 0 || here + 1 >= ilst) {
        ilst = here;
        return;
      }
    }
  }
  // Up: the entry at here+1 swaps with the one above.
  for (Int here = ifst - 1;; --here) {
    qel_lapack_ztgex2(wantq, wantz, n, a, lda, b, ldb, q, ldq, z, ldz, here, info);
    if (info != 0 || here - 1 < ilst) {
      ilst = here;
      return;
    }
  }
}

}  // namespace qel
