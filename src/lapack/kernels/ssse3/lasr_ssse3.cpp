// The side-left rotation kernels of the ssse3 variant. CPU types 1 to 3 share these: real scalar arithmetic;
// complex elements as packed pairs with c and s duplicated by movddup.
#include "lapack/kernels/common/lasr_left.h"
#include "lapack/symmetric/lasr.h"

namespace qel {

using lasr_left::apply;
using lasr_left::Pivot;
using RealE = lasr_left::RealElem;
using ComplexE = lasr_left::ComplexPackedElem<Sse3>;

// RealElem takes no lane type, so the six real entries name the same specializations of apply as
// the def variant does. A change to its arithmetic reaches both variants.
void qel_lapack_dlasr_lvf_ssse3(Int m, Int n, const double* c, const double* s, double* a, Int lda) {
  apply<RealE, Pivot::V, true>(m, n, c, s, a, lda);
}
void qel_lapack_dlasr_lvb_ssse3(Int m, Int n, const double* c, const double* s, double* a, Int lda) {
  apply<RealE, Pivot::V, false>(m, n, c, s, a, lda);
}
void qel_lapack_dlasr_ltf_ssse3(Int m, Int n, const double* c, const double* s, double* a, Int lda) {
  apply<RealE, Pivot::T, true>(m, n, c, s, a, lda);
}
void qel_lapack_dlasr_ltb_ssse3(Int m, Int n, const double* c, const double* s, double* a, Int lda) {
  apply<RealE, Pivot::T, false>(m, n, c, s, a, lda);
}
void qel_lapack_dlasr_lbf_ssse3(Int m, Int n, const double* c, const double* s, double* a, Int lda) {
  apply<RealE, Pivot::B, true>(m, n, c, s, a, lda);
}
void qel_lapack_dlasr_lbb_ssse3(Int m, Int n, const double* c, const double* s, double* a, Int lda) {
  apply<RealE, Pivot::B, false>(m, n, c, s, a, lda);
}
// A zcomplex is two doubles and fills one 16-byte register, so the packed pair is the real and
// imaginary part of a single element. With c = 0.6 duplicated to (0.6, 0.6), the element (3, 4)
// scales to (1.8, 2.4) in one multiplication.
void qel_lapack_zlasr_lvf_ssse3(Int m, Int n, const double* c, const double* s, zcomplex* a, Int lda) {
  apply<ComplexE, Pivot::V, true>(m, n, c, s, a, lda);
}
void qel_lapack_zlasr_lvb_ssse3(Int m, Int n, const double* c, const double* s, zcomplex* a, Int lda) {
  // As in the real entries, false marks the b form and true the f form.
  apply<ComplexE, Pivot::V, false>(m, n, c, s, a, lda);
}
void qel_lapack_zlasr_ltf_ssse3(Int m, Int n, const double* c, const double* s, zcomplex* a, Int lda) {
  apply<ComplexE, Pivot::T, true>(m, n, c, s, a, lda);
}
void qel_lapack_zlasr_ltb_ssse3(Int m, Int n, const double* c, const double* s, zcomplex* a, Int lda) {
  apply<ComplexE, Pivot::T, false>(m, n, c, s, a, lda);
}
void qel_lapack_zlasr_lbf_ssse3(Int m, Int n, const double* c, const double* s, zcomplex* a, Int lda) {
  apply<ComplexE, Pivot::B, true>(m, n, c, s, a, lda);
}
void qel_lapack_zlasr_lbb_ssse3(Int m, Int n, const double* c, const double* s, zcomplex* a, Int lda) {
  // ComplexE is the alias that sets this variant apart from def; the Pivot values and flags are
  // paired with the suffixes in the same way.
  apply<ComplexE, Pivot::B, false>(m, n, c, s, a, lda);
}

}  // namespace qel
