// The exported LAPACK routines of the non-symmetric eigenproblem, each a frame around one body.
#include <cstdint>

#include "interface/export.h"
#include "interface/lapack_frame.h"
#include "lapack/nonsymmetric/balance.h"
#include "lapack/nonsymmetric/complex_drivers.h"
#include "lapack/nonsymmetric/complex_schur.h"
#include "lapack/nonsymmetric/hessenberg.h"
#include "lapack/nonsymmetric/real_drivers.h"
#include "lapack/nonsymmetric/schur_swap.h"
#include "lapack/nonsymmetric/sylvester.h"
#include "qel/lapack.h"

using qel::Int;
using qel::LapackFrame;
using qel::zcomplex;

extern "C" {

// Balances a matrix ahead of an eigenvalue computation by permuting and scaling it in place. The
// results ilo, ihi and scale belong together: ilo and ihi bound the part that dgehrd and dorghr
// still have to work on, and dgebak needs all three to carry eigenvectors back to the original
// matrix.
QEL_EXPORT void dgebal(const char* job, const int* n, double* a, const int* lda, int* ilo, int* ihi,
                       double* scale, int* info) {
  LapackFrame f("DGEBAL", info);
  const Int n_ = f.in(n), lda_ = f.in(lda);
  // The body writes ilo and ihi through Int references from the frame, since the caller's pointers
  // are to int. scale is a plain double array and goes straight through.
  Int& ilo_ = f.out(ilo);
  Int& ihi_ = f.out(ihi);
  f.run([&](Int& inf) { qel::qel_lapack_dgebal(*job, n_, a, lda_, ilo_, ihi_, scale, inf); });
}

// Complex twin of dgebal. scale stays double because the permutations and scaling factors are real
// even for a complex matrix.
QEL_EXPORT void zgebal(const char* job, const int* n, void* a, const int* lda, int* ilo, int* ihi,
                       double* scale, int* info) {
  LapackFrame f("ZGEBAL", info);
  const Int n_ = f.in(n), lda_ = f.in(lda);
  Int& ilo_ = f.out(ilo);
  Int& ihi_ = f.out(ihi);
  f.run([&](Int& inf) {
    qel::qel_lapack_zgebal(*job, n_, static_cast<zcomplex*>(a), lda_, ilo_, ihi_, scale, inf);
  });
}

// Undoes the balancing on the rows of v. job, ilo, ihi and scale must be those of the dgebal call,
// otherwise the wrong rows are scaled or swapped. n is the number of rows of v and m the number of
// its columns, that is, of vectors.
QEL_EXPORT void dgebak(const char* job, const char* side, const int* n, const int* ilo, const int* ihi,
                       const double* scale, const int* m, double* v, const int* ldv, int* info) {
  LapackFrame f("DGEBAK", info);
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), m_ = f.in(m), ldv_ = f.in(ldv);
  f.run([&](Int& inf) { qel::qel_lapack_dgebak(*job, *side, n_, ilo_, ihi_, scale, m_, v, ldv_, inf); });
}

// Complex twin of dgebak; only v is complex and needs the cast.
QEL_EXPORT void zgebak(const char* job, const char* side, const int* n, const int* ilo, const int* ihi,
                       const double* scale, const int* m, void* v, const int* ldv, int* info) {
  LapackFrame f("ZGEBAK", info);
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), m_ = f.in(m), ldv_ = f.in(ldv);
  f.run([&](Int& inf) {
    qel::qel_lapack_zgebak(*job, *side, n_, ilo_, ihi_, scale, m_, static_cast<zcomplex*>(v), ldv_, inf);
  });
}

// Reduces a to Hessenberg form by reflectors, whose vectors stay in a below the first subdiagonal
// and whose factors go to tau. Copy the Hessenberg part before calling dorghr, which overwrites a.
QEL_EXPORT void dgehrd(const int* n, const int* ilo, const int* ihi, double* a, const int* lda, double* tau,
                       double* work, const int* lwork, int* info) {
  // Handing lwork to the frame as well marks the routines where a caller may ask for the workspace
  // size, by LAPACK convention with lwork = -1.
  LapackFrame f("DGEHRD", info, {lwork});
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), lda_ = f.in(lda), lwork_ = f.in(lwork);
  f.run([&](Int& inf) { qel::qel_lapack_dgehrd(n_, ilo_, ihi_, a, lda_, tau, work, lwork_, inf); });
}

// Builds the orthogonal matrix from the reflectors that dgehrd left in a and tau, so n, ilo and
// ihi must be the same as in that call. tau is only read, a is replaced by the result.
QEL_EXPORT void dorghr(const int* n, const int* ilo, const int* ihi, double* a, const int* lda,
                       const double* tau, double* work, const int* lwork, int* info) {
  LapackFrame f("DORGHR", info, {lwork});
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), lda_ = f.in(lda), lwork_ = f.in(lwork);
  f.run([&](Int& inf) { qel::qel_lapack_dorghr(n_, ilo_, ihi_, a, lda_, tau, work, lwork_, inf); });
}

// Complex twin of dgehrd. tau is complex here too, so a, tau and work are all cast.
QEL_EXPORT void zgehrd(const int* n, const int* ilo, const int* ihi, void* a, const int* lda, void* tau,
                       void* work, const int* lwork, int* info) {
  LapackFrame f("ZGEHRD", info, {lwork});
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), lda_ = f.in(lda), lwork_ = f.in(lwork);
  f.run([&](Int& inf) {
    qel::qel_lapack_zgehrd(n_, ilo_, ihi_, static_cast<zcomplex*>(a), lda_, static_cast<zcomplex*>(tau),
                           static_cast<zcomplex*>(work), lwork_, inf);
  });
}

// Complex twin of dorghr, taking its reflectors from zgehrd. tau is const void*, so its cast keeps
// the const that static_cast could not remove.
QEL_EXPORT void zunghr(const int* n, const int* ilo, const int* ihi, void* a, const int* lda, const void* tau,
                       void* work, const int* lwork, int* info) {
  LapackFrame f("ZUNGHR", info, {lwork});
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), lda_ = f.in(lda), lwork_ = f.in(lwork);
  f.run([&](Int& inf) {
    qel::qel_lapack_zunghr(n_, ilo_, ihi_, static_cast<zcomplex*>(a), lda_, static_cast<const zcomplex*>(tau),
                           static_cast<zcomplex*>(work), lwork_, inf);
  });
}

// Moves a diagonal block of a real Schur form from ifst to ilst by swapping neighbours. Both
// positions can change: one that points at the second row of a 2 by 2 block is corrected, and a
// block in rows 2 and 3 turns ifst = 3 into 2.
QEL_EXPORT void dtrexc(const char* compq, const int* n, double* t, const int* ldt, double* q, const int* ldq,
                       int* ifst, int* ilst, double* work, int* info) {
  LapackFrame f("DTREXC", info);
  const Int n_ = f.in(n), ldt_ = f.in(ldt), ldq_ = f.in(ldq);
  Int& ifst_ = f.in_out(ifst);
  Int& ilst_ = f.in_out(ilst);
  f.run([&](Int& inf) { qel::qel_lapack_dtrexc(*compq, n_, t, ldt_, q, ldq_, ifst_, ilst_, work, inf); });
}

// Solves the Sylvester equation op(a)*x + isgn*x*op(b) = scale*c, with the solution replacing c.
// isgn is +1 or -1, so its sign has to survive the conversion to Int.
QEL_EXPORT void dtrsyl(const char* trana, const char* tranb, const int* isgn, const int* m, const int* n,
                       const double* a, const int* lda, const double* b, const int* ldb, double* c,
                       const int* ldc, double* scale, int* info) {
  LapackFrame f("DTRSYL", info);
  const Int isgn_ = f.in(isgn), m_ = f.in(m), n_ = f.in(n), lda_ = f.in(lda), ldb_ = f.in(ldb),
            ldc_ = f.in(ldc);
  f.run([&](Int& inf) {
    // scale is a result and is dereferenced here, so it must point at a real double. It can be
    // below 1 to keep x from overflowing: the caller must then divide x by it to solve for c
    // itself.
    qel::qel_lapack_dtrsyl(*trana, *tranb, isgn_, m_, n_, a, lda_, b, ldb_, c, ldc_, *scale, inf);
  });
}

// Complex twin of dtrexc. A complex Schur form is fully triangular, with no 2 by 2 blocks to
// correct for, so ifst and ilst are const and read with f.in. There is no work array either.
QEL_EXPORT void ztrexc(const char* compq, const int* n, void* t, const int* ldt, void* q, const int* ldq,
                       const int* ifst, const int* ilst, int* info) {
  LapackFrame f("ZTREXC", info);
  const Int n_ = f.in(n), ldt_ = f.in(ldt), ldq_ = f.in(ldq), ifst_ = f.in(ifst), ilst_ = f.in(ilst);
  f.run([&](Int& inf) {
    qel::qel_lapack_ztrexc(*compq, n_, static_cast<zcomplex*>(t), ldt_, static_cast<zcomplex*>(q), ldq_,
                           ifst_, ilst_, inf);
  });
}

// Complex twin of dtrsyl. a and b are inputs and keep const through their casts, c is overwritten,
// and scale remains a real result.
QEL_EXPORT void ztrsyl(const char* trana, const char* tranb, const int* isgn, const int* m, const int* n,
                       const void* a, const int* lda, const void* b, const int* ldb, void* c, const int* ldc,
                       double* scale, int* info) {
  LapackFrame f("ZTRSYL", info);
  const Int isgn_ = f.in(isgn), m_ = f.in(m), n_ = f.in(n), lda_ = f.in(lda), ldb_ = f.in(ldb),
            ldc_ = f.in(ldc);
  f.run([&](Int& inf) {
    qel::qel_lapack_ztrsyl(*trana, *tranb, isgn_, m_, n_, static_cast<const zcomplex*>(a), lda_,
                           static_cast<const zcomplex*>(b), ldb_, static_cast<zcomplex*>(c), ldc_, *scale,
                           inf);
  });
}

// Eigenvalues and optional eigenvectors of a general matrix, which is overwritten. Complex
// eigenvalues of a real matrix come in conjugate pairs, so they are split into wr and wi: 1 + 2i
// and 1 - 2i give wr = 1, 1 and wi = 2, -2.
QEL_EXPORT void dgeev(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda,
                      double* wr, double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr,
                      double* work, const int* lwork, int* info) {
  LapackFrame f("DGEEV ", info, {lwork});
  const Int n_ = f.in(n), lda_ = f.in(lda), ldvl_ = f.in(ldvl), ldvr_ = f.in(ldvr), lwork_ = f.in(lwork);
  f.run([&](Int& inf) {
    qel::qel_lapack_dgeev(*jobvl, *jobvr, n_, a, lda_, wr, wi, vl, ldvl_, vr, ldvr_, work, lwork_, inf);
  });
}

// Schur factorization with optional ordering. The caller's select takes the real and imaginary
// parts of an eigenvalue, but the body is given the fixed function qel_iface_dselect2, and select
// goes to the scope with dgees_user_select.
QEL_EXPORT void dgees(const char* jobvs, const char* sort, qel::dselect2_fn select, const int* n, double* a,
                      const int* lda, int* sdim, double* wr, double* wi, double* vs, const int* ldvs,
                      double* work, const int* lwork, int* bwork, int* info) {
  // Declared ahead of the frame so that it is destroyed after it, which keeps the selection in
  // place for as long as the body may ask for it.
  qel::SelectionScope<qel::dselect2_fn> scope(qel::dgees_user_select, select);
  LapackFrame f("DGEES ", info, {lwork});
  const Int n_ = f.in(n), lda_ = f.in(lda), ldvs_ = f.in(ldvs), lwork_ = f.in(lwork);
  Int& sdim_ = f.out(sdim);
  // The flag comes from sort because LAPACK uses bwork only when eigenvalues are to be ordered.
  Int* bw = f.bool_workspace(bwork, n_, qel::picks_subset(sort));
  f.run([&](Int& inf) {
    qel::qel_lapack_dgees(*jobvs, *sort, &qel::qel_iface_dselect2, n_, a, lda_, sdim_, wr, wi, vs, ldvs_,
                          work, lwork_, bw, inf);
  });
}

// Complex twin of dgeev. A single complex w replaces wr and wi, and the extra rwork is real and
// goes through uncast.
QEL_EXPORT void zgeev(const char* jobvl, const char* jobvr, const int* n, void* a, const int* lda, void* w,
                      void* vl, const int* ldvl, void* vr, const int* ldvr, void* work, const int* lwork,
                      double* rwork, int* info) {
  LapackFrame f("ZGEEV ", info, {lwork});
  const Int n_ = f.in(n), lda_ = f.in(lda), ldvl_ = f.in(ldvl), ldvr_ = f.in(ldvr), lwork_ = f.in(lwork);
  f.run([&](Int& inf) {
    qel::qel_lapack_zgeev(*jobvl, *jobvr, n_, static_cast<zcomplex*>(a), lda_, static_cast<zcomplex*>(w),
                          static_cast<zcomplex*>(vl), ldvl_, static_cast<zcomplex*>(vr), ldvr_,
                          static_cast<zcomplex*>(work), lwork_, rwork, inf);
  });
}

// Complex twin of dgees. The selector takes one complex eigenvalue instead of two reals, so it has
// its own function type, its own slot zgees_user_select and its own function for the body,
// qel_iface_zselect1. These three have to be changed together.
QEL_EXPORT void zgees(const char* jobvs, const char* sort, qel::zselect1_fn select, const int* n, void* a,
                      const int* lda, int* sdim, void* w, void* vs, const int* ldvs, void* work,
                      const int* lwork, double* rwork, int* bwork, int* info) {
  qel::SelectionScope<qel::zselect1_fn> scope(qel::zgees_user_select, select);
  LapackFrame f("ZGEES ", info, {lwork});
  const Int n_ = f.in(n), lda_ = f.in(lda), ldvs_ = f.in(ldvs), lwork_ = f.in(lwork);
  Int& sdim_ = f.out(sdim);
  Int* bw = f.bool_workspace(bwork, n_, qel::picks_subset(sort));
  f.run([&](Int& inf) {
    qel::qel_lapack_zgees(*jobvs, *sort, &qel::qel_iface_zselect1, n_, static_cast<zcomplex*>(a), lda_, sdim_,
                          static_cast<zcomplex*>(w), static_cast<zcomplex*>(vs), ldvs_,
                          static_cast<zcomplex*>(work), lwork_, rwork, bw, inf);
  });
}

}  // extern "C"
