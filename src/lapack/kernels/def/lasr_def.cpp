// The side-left rotation kernels of the def variant. CPU type 0: real scalar arithmetic; complex halves by
// separate scalar operations.
#include "lapack/kernels/common/lasr_left.h"
#include "lapack/symmetric/lasr.h"

namespace qel {

using lasr_left::apply;
using lasr_left::Pivot;
using RealE = lasr_left::RealElem;
using ComplexE = lasr_left::ComplexScalarElem;

// Every entry fixes its Pivot value and its flag as template arguments, so the choice of function
// is the choice of case and no test is made here at run time. c and s are only read, while a is
// updated in place.
void qel_lapack_dlasr_lvf_def(Int m, Int n, const double* c, const double* s, double* a, Int lda) {
  apply<RealE, Pivot::V, true>(m, n, c, s, a, lda);
}
void qel_lapack_dlasr_lvb_def(Int m, Int n, const double* c, const double* s, double* a, Int lda) {
  // Passes false where the lvf entry passes true, and is otherwise the same call. The signatures
  // match, so the compiler would not notice a swapped flag.
  apply<RealE, Pivot::V, false>(m, n, c, s, a, lda);
}
void qel_lapack_dlasr_ltf_def(Int m, Int n, const double* c, const double* s, double* a, Int lda) {
  apply<RealE, Pivot::T, true>(m, n, c, s, a, lda);
}
void qel_lapack_dlasr_ltb_def(Int m, Int n, const double* c, const double* s, double* a, Int lda) {
  apply<RealE, Pivot::T, false>(m, n, c, s, a, lda);
}
void qel_lapack_dlasr_lbf_def(Int m, Int n, const double* c, const double* s, double* a, Int lda) {
  apply<RealE, Pivot::B, true>(m, n, c, s, a, lda);
}
void qel_lapack_dlasr_lbb_def(Int m, Int n, const double* c, const double* s, double* a, Int lda) {
  apply<RealE, Pivot::B, false>(m, n, c, s, a, lda);
}
// The elements are complex here but c and s stay real. Scaling an element therefore takes two real
// multiplications, one per part, and no full complex product.
void qel_lapack_zlasr_lvf_def(Int m, Int n, const double* c, const double* s, zcomplex* a, Int lda) {
  apply<ComplexE, Pivot::V, true>(m, n, c, s, a, lda);
}
void qel_lapack_zlasr_lvb_def(Int m, Int n, const double* c, const double* s, zcomplex* a, Int lda) {
  apply<ComplexE, Pivot::V, false>(m, n, c, s, a, lda);
}
void qel_lapack_zlasr_ltf_def(Int m, Int n, const double* c, const double* s, zcomplex* a, Int lda) {
  apply<ComplexE, Pivot::T, true>(m, n, c, s, a, lda);
}
void qel_lapack_zlasr_ltb_def(Int m, Int n, const double* c, const double* s, zcomplex* a, Int lda) {
  apply<ComplexE, Pivot::T, false>(m, n, c, s, a, lda);
}
void qel_lapack_zlasr_lbf_def(Int m, Int n, const double* c, const double* s, zcomplex* a, Int lda) {
  apply<ComplexE, Pivot::B, true>(m, n, c, s, a, lda);
}
void qel_lapack_zlasr_lbb_def(Int m, Int n, const double* c, const double* s, zcomplex* a, Int lda) {
  // The type of a must agree with the element type: zcomplex goes with ComplexE, double with
  // RealE.
  apply<ComplexE, Pivot::B, false>(m, n, c, s, a, lda);
}

}  // namespace qel
