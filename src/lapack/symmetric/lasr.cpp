// One sequence of plane rotations on a real or complex matrix, and the dispatchers of the
// side-left kernels.
#include "lapack/symmetric/lasr.h"

#include <algorithm>

#include "blas/dispatch/level1.h"
#include "lapack/base/machine.h"
#include "service/error.h"

namespace qel {

// Applies one sequence of plane rotations to a matrix from the left or the right. `lasr` turns the
// option letters into enums, reports the first bad argument and hands valid calls to `lasr_apply`,
// which library code can also call directly. From there a left-side call goes through a table to
// one of the dispatched kernels, which does the whole sequence, while a right-side call loops here
// over pairs of columns. The dispatchers are constant-initialised, so they hold their kernel lists
// before any dynamic initialisation runs.
constinit Dispatcher<dlasr_left_fn> qel_lapack_xdlasr_lvf{
    &qel_lapack_dlasr_lvf_def, &qel_lapack_dlasr_lvf_sse3, &qel_lapack_dlasr_lvf_ssse3,
    &qel_lapack_dlasr_lvf_sse42};
constinit Dispatcher<dlasr_left_fn> qel_lapack_xdlasr_lvb{
    &qel_lapack_dlasr_lvb_def, &qel_lapack_dlasr_lvb_sse3, &qel_lapack_dlasr_lvb_ssse3,
    &qel_lapack_dlasr_lvb_sse42};
constinit Dispatcher<dlasr_left_fn> qel_lapack_xdlasr_ltf{
    &qel_lapack_dlasr_ltf_def, &qel_lapack_dlasr_ltf_sse3, &qel_lapack_dlasr_ltf_ssse3,
    &qel_lapack_dlasr_ltf_sse42};
constinit Dispatcher<dlasr_left_fn> qel_lapack_xdlasr_ltb{
    &qel_lapack_dlasr_ltb_def, &qel_lapack_dlasr_ltb_sse3, &qel_lapack_dlasr_ltb_ssse3,
    &qel_lapack_dlasr_ltb_sse42};
constinit Dispatcher<dlasr_left_fn> qel_lapack_xdlasr_lbf{
    &qel_lapack_dlasr_lbf_def, &qel_lapack_dlasr_lbf_sse3, &qel_lapack_dlasr_lbf_ssse3,
    &qel_lapack_dlasr_lbf_sse42};
constinit Dispatcher<dlasr_left_fn> qel_lapack_xdlasr_lbb{
    &qel_lapack_dlasr_lbb_def, &qel_lapack_dlasr_lbb_sse3, &qel_lapack_dlasr_lbb_ssse3,
    &qel_lapack_dlasr_lbb_sse42};
constinit Dispatcher<zlasr_left_fn> qel_lapack_xzlasr_lvf{
    &qel_lapack_zlasr_lvf_def, &qel_lapack_zlasr_lvf_sse3, &qel_lapack_zlasr_lvf_ssse3,
    &qel_lapack_zlasr_lvf_sse42};
constinit Dispatcher<zlasr_left_fn> qel_lapack_xzlasr_lvb{
    &qel_lapack_zlasr_lvb_def, &qel_lapack_zlasr_lvb_sse3, &qel_lapack_zlasr_lvb_ssse3,
    &qel_lapack_zlasr_lvb_sse42};
constinit Dispatcher<zlasr_left_fn> qel_lapack_xzlasr_ltf{
    &qel_lapack_zlasr_ltf_def, &qel_lapack_zlasr_ltf_sse3, &qel_lapack_zlasr_ltf_ssse3,
    &qel_lapack_zlasr_ltf_sse42};
constinit Dispatcher<zlasr_left_fn> qel_lapack_xzlasr_ltb{
    &qel_lapack_zlasr_ltb_def, &qel_lapack_zlasr_ltb_sse3, &qel_lapack_zlasr_ltb_ssse3,
    &qel_lapack_zlasr_ltb_sse42};
constinit Dispatcher<zlasr_left_fn> qel_lapack_xzlasr_lbf{
    &qel_lapack_zlasr_lbf_def, &qel_lapack_zlasr_lbf_sse3, &qel_lapack_zlasr_lbf_ssse3,
    &qel_lapack_zlasr_lbf_sse42};
constinit Dispatcher<zlasr_left_fn> qel_lapack_xzlasr_lbb{
    &qel_lapack_zlasr_lbb_def, &qel_lapack_zlasr_lbb_sse3, &qel_lapack_zlasr_lbb_ssse3,
    &qel_lapack_zlasr_lbb_sse42};

namespace {

/// The kernel table of one element type, [pivot V, T, B][direct F, B].
template <Scalar T>
const auto& left_kernels() {
  // The two branches return tables of different types, so `if constexpr` is needed: it discards
  // one of them and lets `const auto&` deduce a single return type.
  if constexpr (is_complex<T>) {
    static constexpr const Dispatcher<zlasr_left_fn>* table[3][2] = {
        {&qel_lapack_xzlasr_lvf, &qel_lapack_xzlasr_lvb},
        {&qel_lapack_xzlasr_ltf, &qel_lapack_xzlasr_ltb},
        {&qel_lapack_xzlasr_lbf, &qel_lapack_xzlasr_lbb}};
    return table;
  } else {
    // Rows must follow the enumerator order of `RotationPivot`, because `lasr_apply` indexes them
    // with the enum's numeric value. The table is static, so the returned reference stays valid.
    static constexpr const Dispatcher<dlasr_left_fn>* table[3][2] = {
        {&qel_lapack_xdlasr_lvf, &qel_lapack_xdlasr_lvb},
        {&qel_lapack_xdlasr_ltf, &qel_lapack_xdlasr_ltb},
        {&qel_lapack_xdlasr_lbf, &qel_lapack_xdlasr_lbb}};
    return table;
  }
}

// Columns are contiguous, hence both strides are 1; the overload pair lets the template call `rot`
// for either element type.
inline void rot(Int m, double* x, double* y, double c, double s) { qel_blas_xdrot(m, x, 1, y, 1, c, s); }
inline void rot(Int m, zcomplex* x, zcomplex* y, double c, double s) { qel_blas_xzdrot(m, x, 1, y, 1, c, s); }

}  // namespace

template <Scalar T>
void lasr_apply(Side side, RotationPivot pivot, Direct direct, Int m, Int n, const double* c, const double* s,
                T* a, Int lda) {
  // Empty matrices stop here, before a kernel is chosen. A single column on the right passes this
  // test but gets zero loop steps.
  if (m == 0 || n == 0) return;
  const int piv = static_cast<int>(pivot);
  const bool forward = direct == Direct::Forward;
  if (side == Side::Left) {
    (*left_kernels<T>()[piv][forward ? 0 : 1])(m, n, c, s, a, lda);
    return;
  }
  for (Int step = 0; step < n - 1; ++step) {
    // Direction changes only the order of visits; rotation j keeps its own c[j] and s[j]. With n =
    // 4, forward takes j = 0, 1, 2 and backward 2, 1, 0.
    const Int j = forward ? step : n - 2 - step;
    const double cj = c[j], sj = s[j];
    // For n = 4 and j = 1 the column pair, counted from 0, is (1, 2) for Variable, (0, 2) for Top
    // and (1, 3) for Bottom. The two columns are distinct in each case, since j stays within 0 ..
    // n-2.
    T* x = a + (pivot == RotationPivot::Top ? 0 : j) * lda;
    T* y = a + (pivot == RotationPivot::Bottom ? n - 1 : j + 1) * lda;
    rot(m, x, y, cj, sj);
  }
}

template <Scalar T>
void lasr(char side, char pivot, char direct, Int m, Int n, const double* c, const double* s, T* a, Int lda) {
  const bool left = qel_serv_lsame(side, 'L');
  const int piv = qel_serv_lsame(pivot, 'V')   ? 0
                  : qel_serv_lsame(pivot, 'T') ? 1
                  : qel_serv_lsame(pivot, 'B') ? 2
                                               : -1;
  const bool forward = qel_serv_lsame(direct, 'F');
  Int info = 0;
  // Codes are argument positions, and the else-if chain reports the first failure only. `left` and
  // `forward` being false does not yet prove 'R' or 'B', so those letters are tested here.
  if (!left && !qel_serv_lsame(side, 'R')) {
    info = 1;
  } else if (piv < 0) {
    info = 2;
  } else if (!forward && !qel_serv_lsame(direct, 'B')) {
    info = 3;
  } else if (m < 0) {
    info = 4;
  } else if (n < 0) {
    // The leading dimension is checked against m for both sides, as A has m rows either way, and
    // must be at least 1 even when m is 0.
    info = 5;
  } else if (lda < std::max<Int>(1, m)) {
    info = 9;
  }
  if (info != 0) {
    qel_serv_xerbla(is_complex<T> ? "ZLASR " : "DLASR ", info);
    // A is left untouched; there is no info argument, so the error handler is the only report.
    return;
  }
  // `piv` is 0, 1 or 2 by now, so the cast yields a real enumerator.
  lasr_apply(left ? Side::Left : Side::Right, static_cast<RotationPivot>(piv),
             forward ? Direct::Forward : Direct::Backward, m, n, c, s, a, lda);
}

template void lasr<double>(char, char, char, Int, Int, const double*, const double*, double*, Int);
template void lasr<zcomplex>(char, char, char, Int, Int, const double*, const double*, zcomplex*, Int);
// The template bodies exist only in this source file, so callers elsewhere, such as the column
// blocks of the multi-sweep applier, link against these instantiations.
template void lasr_apply<double>(Side, RotationPivot, Direct, Int, Int, const double*, const double*, double*,
                                 Int);
template void lasr_apply<zcomplex>(Side, RotationPivot, Direct, Int, Int, const double*, const double*,
                                   zcomplex*, Int);

}  // namespace qel
