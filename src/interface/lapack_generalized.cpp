// The exported LAPACK routines of the generalized eigenproblems, each a frame around one body.
#include <cstdint>

#include "core/types.h"
#include "interface/export.h"
#include "interface/lapack_frame.h"
#include "lapack/generalized/gges.h"
#include "lapack/generalized/ggev.h"
#include "lapack/generalized/gghrd.h"
#include "lapack/generalized/ggsvd.h"
#include "lapack/generalized/hgeqz.h"
#include "lapack/generalized/reorder_real.h"
#include "lapack/generalized/tgevc.h"
#include "lapack/generalized/tgexc_complex.h"

using qel::Int;
using qel::LapackFrame;
using qel::zcomplex;

extern "C" {

// Reduces the pair (a, b) to Hessenberg-triangular form, the input that dhgeqz iterates on and
// whose result dtgevc reads for eigenvectors. The route is the one the other exports here share:
// build the frame with the routine's name and info, turn the integer arguments from pointers into
// Int values, then let f.run call the body. Matrices go through as the caller's own pointers, so
// the body works on them in place.
QEL_EXPORT void dgghrd(const char* compq, const char* compz, const std::int32_t* n, const std::int32_t* ilo,
                       const std::int32_t* ihi, double* a, const std::int32_t* lda, double* b,
                       const std::int32_t* ldb, double* q, const std::int32_t* ldq, double* z,
                       const std::int32_t* ldz, std::int32_t* info) {
  LapackFrame f("DGGHRD", info);
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), lda_ = f.in(lda), ldb_ = f.in(ldb),
            ldq_ = f.in(ldq), ldz_ = f.in(ldz);
  // The body reports through inf, an Int that run supplies, and not through info, which only the
  // frame's constructor receives. The lambda captures by reference, so it is usable only while
  // this call's locals live.
  f.run([&](Int& inf) {
    // Dereferencing passes one character per option, so a longer string such as "Vectors" counts
    // as its first letter.
    qel::qel_lapack_dgghrd(*compq, *compz, n_, ilo_, ihi_, a, lda_, b, ldb_, q, ldq_, z, ldz_, inf);
  });
}

// Complex twin of dgghrd. The matrices come as void*, so the exported signature names no complex
// type. The casts in the body call change the pointer type and no data, which means the caller's
// arrays must already have the layout of zcomplex.
QEL_EXPORT void zgghrd(const char* compq, const char* compz, const std::int32_t* n, const std::int32_t* ilo,
                       const std::int32_t* ihi, void* a, const std::int32_t* lda, void* b,
                       const std::int32_t* ldb, void* q, const std::int32_t* ldq, void* z,
                       const std::int32_t* ldz, std::int32_t* info) {
  LapackFrame f("ZGGHRD", info);
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), lda_ = f.in(lda), ldb_ = f.in(ldb),
            ldq_ = f.in(ldq), ldz_ = f.in(ldz);
  f.run([&](Int& inf) {
    qel::qel_lapack_zgghrd(*compq, *compz, n_, ilo_, ihi_, static_cast<zcomplex*>(a), lda_,
                           static_cast<zcomplex*>(b), ldb_, static_cast<zcomplex*>(q), ldq_,
                           static_cast<zcomplex*>(z), ldz_, inf);
  });
}

// Runs the QZ iteration on the pair left by dgghrd. A real pair can have complex eigenvalues, so
// each comes back in three parts as (alphar + i*alphai)/beta. The division is left to the caller
// because beta may be zero, which stands for an infinite eigenvalue. For example, 3, 4 and 2 give
// 1.5 + 2i.
QEL_EXPORT void dhgeqz(const char* job, const char* compq, const char* compz, const std::int32_t* n,
                       const std::int32_t* ilo, const std::int32_t* ihi, double* h, const std::int32_t* ldh,
                       double* t, const std::int32_t* ldt, double* alphar, double* alphai, double* beta,
                       double* q, const std::int32_t* ldq, double* z, const std::int32_t* ldz, double* work,
                       const std::int32_t* lwork, std::int32_t* info) {
  // lwork goes to the frame as well as through f.in below. By LAPACK convention an lwork of -1
  // asks for the workspace size instead of a solution. Routines without an lwork argument leave
  // this list out.
  LapackFrame f("DHGEQZ", info, {lwork});
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), ldh_ = f.in(ldh), ldt_ = f.in(ldt),
            ldq_ = f.in(ldq), ldz_ = f.in(ldz), lwork_ = f.in(lwork);
  f.run([&](Int& inf) {
    qel::qel_lapack_dhgeqz(*job, *compq, *compz, n_, ilo_, ihi_, h, ldh_, t, ldt_, alphar, alphai, beta, q,
                           ldq_, z, ldz_, work, lwork_, inf);
  });
}

// Computes eigenvectors of the pair (s, p), which is const and so only read. mm is the room the
// caller has in columns of vl and vr, while m returns how many columns are used, hence f.in for
// the one and f.out for the other.
QEL_EXPORT void dtgevc(const char* side, const char* howmny, const std::int32_t* select,
                       const std::int32_t* n, const double* s, const std::int32_t* lds, const double* p,
                       const std::int32_t* ldp, double* vl, const std::int32_t* ldvl, double* vr,
                       const std::int32_t* ldvr, const std::int32_t* mm, std::int32_t* m, double* work,
                       std::int32_t* info) {
  LapackFrame f("DTGEVC", info);
  const Int n_ = f.in(n), lds_ = f.in(lds), ldp_ = f.in(ldp), ldvl_ = f.in(ldvl), ldvr_ = f.in(ldvr),
            mm_ = f.in(mm);
  // The body writes the column count through an Int&, while m points at a std::int32_t, so the
  // reference has to come from the frame.
  Int& m_ = f.out(m);
  // LAPACK looks at select only when howmny asks for chosen vectors, so a caller who wants all of
  // them may pass an array with nothing useful in it. The third argument tells the frame which
  // case holds.
  const Int* sel = f.select_array(select, n_, qel::picks_subset(howmny));
  f.run([&](Int& inf) {
    qel::qel_lapack_dtgevc(*side, *howmny, sel, n_, s, lds_, p, ldp_, vl, ldvl_, vr, ldvr_, mm_, m_, work,
                           inf);
  });
}

// Takes a general pair (a, b) and does in one call what dgghrd, dhgeqz and dtgevc do in steps,
// overwriting a and b. The eigenvalues have the same three-part form as in dhgeqz.
QEL_EXPORT void dggev(const char* jobvl, const char* jobvr, const std::int32_t* n, double* a,
                      const std::int32_t* lda, double* b, const std::int32_t* ldb, double* alphar,
                      double* alphai, double* beta, double* vl, const std::int32_t* ldvl, double* vr,
                      const std::int32_t* ldvr, double* work, const std::int32_t* lwork, std::int32_t* info) {
  // The trailing blank pads the name to six characters, the length of the other routine names
  // given to frames here.
  LapackFrame f("DGGEV ", info, {lwork});
  const Int n_ = f.in(n), lda_ = f.in(lda), ldb_ = f.in(ldb), ldvl_ = f.in(ldvl), ldvr_ = f.in(ldvr),
            lwork_ = f.in(lwork);
  f.run([&](Int& inf) {
    qel::qel_lapack_dggev(*jobvl, *jobvr, n_, a, lda_, b, ldb_, alphar, alphai, beta, vl, ldvl_, vr, ldvr_,
                          work, lwork_, inf);
  });
}

// Generalized singular value decomposition of an m by n matrix a and a p by n matrix b. k and l
// are results, not sizes to be given: their sum is the effective rank of a stacked on b, so k = 1
// and l = 2 mean rank 3.
QEL_EXPORT void dggsvd(const char* jobu, const char* jobv, const char* jobq, const std::int32_t* m,
                       const std::int32_t* n, const std::int32_t* p, std::int32_t* k, std::int32_t* l,
                       double* a, const std::int32_t* lda, double* b, const std::int32_t* ldb, double* alpha,
                       double* beta, double* u, const std::int32_t* ldu, double* v, const std::int32_t* ldv,
                       double* q, const std::int32_t* ldq, double* work, std::int32_t* iwork,
                       std::int32_t* info) {
  LapackFrame f("DGGSVD", info);
  const Int m_ = f.in(m), n_ = f.in(n), p_ = f.in(p), lda_ = f.in(lda), ldb_ = f.in(ldb), ldu_ = f.in(ldu),
            ldv_ = f.in(ldv), ldq_ = f.in(ldq);
  Int& k_ = f.out(k);
  Int& l_ = f.out(l);
  // iwork is more than scratch: LAPACK returns the ordering of the singular values in it, so it is
  // taken as an output array. Its length is n_, which must therefore be read first.
  Int* sort = f.out_array(iwork, n_);
  f.run([&](Int& inf) {
    qel::qel_lapack_dggsvd(*jobu, *jobv, *jobq, m_, n_, p_, k_, l_, a, lda_, b, ldb_, alpha, beta, u, ldu_, v,
                           ldv_, q, ldq_, work, sort, inf);
  });
}

// Complex twin of dggsvd. alpha and beta stay double because the generalized singular values are
// given by pairs of real numbers, and rwork is a separate real workspace that needs no cast.
QEL_EXPORT void zggsvd(const char* jobu, const char* jobv, const char* jobq, const std::int32_t* m,
                       const std::int32_t* n, const std::int32_t* p, std::int32_t* k, std::int32_t* l,
                       void* a, const std::int32_t* lda, void* b, const std::int32_t* ldb, double* alpha,
                       double* beta, void* u, const std::int32_t* ldu, void* v, const std::int32_t* ldv,
                       void* q, const std::int32_t* ldq, void* work, double* rwork, std::int32_t* iwork,
                       std::int32_t* info) {
  LapackFrame f("ZGGSVD", info);
  const Int m_ = f.in(m), n_ = f.in(n), p_ = f.in(p), lda_ = f.in(lda), ldb_ = f.in(ldb), ldu_ = f.in(ldu),
            ldv_ = f.in(ldv), ldq_ = f.in(ldq);
  Int& k_ = f.out(k);
  Int& l_ = f.out(l);
  Int* sort = f.out_array(iwork, n_);
  f.run([&](Int& inf) {
    qel::qel_lapack_zggsvd(*jobu, *jobv, *jobq, m_, n_, p_, k_, l_, static_cast<zcomplex*>(a), lda_,
                           static_cast<zcomplex*>(b), ldb_, alpha, beta, static_cast<zcomplex*>(u), ldu_,
                           static_cast<zcomplex*>(v), ldv_, static_cast<zcomplex*>(q), ldq_,
                           static_cast<zcomplex*>(work), rwork, sort, inf);
  });
}

// Complex QZ iteration. One complex alpha holds what dhgeqz splits into alphar and alphai, and a
// real rwork is added, so a change to one argument list cannot simply be copied to the other.
QEL_EXPORT void zhgeqz(const char* job, const char* compq, const char* compz, const std::int32_t* n,
                       const std::int32_t* ilo, const std::int32_t* ihi, void* h, const std::int32_t* ldh,
                       void* t, const std::int32_t* ldt, void* alpha, void* beta, void* q,
                       const std::int32_t* ldq, void* z, const std::int32_t* ldz, void* work,
                       const std::int32_t* lwork, double* rwork, std::int32_t* info) {
  LapackFrame f("ZHGEQZ", info, {lwork});
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), ldh_ = f.in(ldh), ldt_ = f.in(ldt),
            ldq_ = f.in(ldq), ldz_ = f.in(ldz), lwork_ = f.in(lwork);
  f.run([&](Int& inf) {
    // After the casts the arrays share one type and the sizes another, so the compiler would
    // accept q and z, or ldq_ and ldz_, in the wrong order. The sequence has to be kept in step
    // with the body by hand.
    qel::qel_lapack_zhgeqz(*job, *compq, *compz, n_, ilo_, ihi_, static_cast<zcomplex*>(h), ldh_,
                           static_cast<zcomplex*>(t), ldt_, static_cast<zcomplex*>(alpha),
                           static_cast<zcomplex*>(beta), static_cast<zcomplex*>(q), ldq_,
                           static_cast<zcomplex*>(z), ldz_, static_cast<zcomplex*>(work), lwork_, rwork, inf);
  });
}

// Complex twin of dtgevc, with the same roles for select, mm and m and an extra real workspace,
// rwork.
QEL_EXPORT void ztgevc(const char* side, const char* howmny, const std::int32_t* select,
                       const std::int32_t* n, const void* s, const std::int32_t* lds, const void* p,
                       const std::int32_t* ldp, void* vl, const std::int32_t* ldvl, void* vr,
                       const std::int32_t* ldvr, const std::int32_t* mm, std::int32_t* m, void* work,
                       double* rwork, std::int32_t* info) {
  LapackFrame f("ZTGEVC", info);
  const Int n_ = f.in(n), lds_ = f.in(lds), ldp_ = f.in(ldp), ldvl_ = f.in(ldvl), ldvr_ = f.in(ldvr),
            mm_ = f.in(mm);
  Int& m_ = f.out(m);
  const Int* sel = f.select_array(select, n_, qel::picks_subset(howmny));
  f.run([&](Int& inf) {
    // s and p arrive as const void*, and static_cast cannot drop const, so they become const
    // zcomplex*. vl and vr are writable because they receive the vectors.
    qel::qel_lapack_ztgevc(*side, *howmny, sel, n_, static_cast<const zcomplex*>(s), lds_,
                           static_cast<const zcomplex*>(p), ldp_, static_cast<zcomplex*>(vl), ldvl_,
                           static_cast<zcomplex*>(vr), ldvr_, mm_, m_, static_cast<zcomplex*>(work), rwork,
                           inf);
  });
}

// Moves a diagonal element of a complex triangular pair from position ifst to ilst. Diagonal
// blocks are 1 by 1 in the complex form, so ifst never needs adjusting and is a plain input,
// unlike in dtgexc.
QEL_EXPORT void ztgexc(const std::int32_t* wantq, const std::int32_t* wantz, const std::int32_t* n, void* a,
                       const std::int32_t* lda, void* b, const std::int32_t* ldb, void* q,
                       const std::int32_t* ldq, void* z, const std::int32_t* ldz, const std::int32_t* ifst,
                       std::int32_t* ilst, std::int32_t* info) {
  LapackFrame f("ZTGEXC", info);
  // Logicals: bit 0 alone counts.
  const bool wantq_ = (f.in(wantq)&1) != 0, wantz_ = (f.in(wantz)&1) != 0;
  const Int n_ = f.in(n), lda_ = f.in(lda), ldb_ = f.in(ldb), ldq_ = f.in(ldq), ldz_ = f.in(ldz),
            ifst_ = f.in(ifst);
  // Carries the wanted position in and the final position out, so it needs both directions.
  Int& ilst_ = f.in_out(ilst);
  f.run([&](Int& inf) {
    qel::qel_lapack_ztgexc(wantq_, wantz_, n_, static_cast<zcomplex*>(a), lda_, static_cast<zcomplex*>(b),
                           ldb_, static_cast<zcomplex*>(q), ldq_, static_cast<zcomplex*>(z), ldz_, ifst_,
                           ilst_, inf);
  });
}

// Complex twin of dggev: the eigenvalues are the ratios alpha/beta of two complex arrays, again
// left undivided.
QEL_EXPORT void zggev(const char* jobvl, const char* jobvr, const std::int32_t* n, void* a,
                      const std::int32_t* lda, void* b, const std::int32_t* ldb, void* alpha, void* beta,
                      void* vl, const std::int32_t* ldvl, void* vr, const std::int32_t* ldvr, void* work,
                      const std::int32_t* lwork, double* rwork, std::int32_t* info) {
  LapackFrame f("ZGGEV ", info, {lwork});
  const Int n_ = f.in(n), lda_ = f.in(lda), ldb_ = f.in(ldb), ldvl_ = f.in(ldvl), ldvr_ = f.in(ldvr),
            lwork_ = f.in(lwork);
  f.run([&](Int& inf) {
    qel::qel_lapack_zggev(*jobvl, *jobvr, n_, static_cast<zcomplex*>(a), lda_, static_cast<zcomplex*>(b),
                          ldb_, static_cast<zcomplex*>(alpha), static_cast<zcomplex*>(beta),
                          static_cast<zcomplex*>(vl), ldvl_, static_cast<zcomplex*>(vr), ldvr_,
                          static_cast<zcomplex*>(work), lwork_, rwork, inf);
  });
}

// Generalized Schur factorization with optional ordering of the eigenvalues. The body is not given
// selctg but the fixed function qel_iface_dselect3. The caller's pointer goes to the scope
// instead, together with dgges_user_selctg.
QEL_EXPORT void dgges(const char* jobvsl, const char* jobvsr, const char* sort, qel::dselect3_fn selctg,
                      const std::int32_t* n, double* a, const std::int32_t* lda, double* b,
                      const std::int32_t* ldb, std::int32_t* sdim, double* alphar, double* alphai,
                      double* beta, double* vsl, const std::int32_t* ldvsl, double* vsr,
                      const std::int32_t* ldvsr, double* work, const std::int32_t* lwork, std::int32_t* bwork,
                      std::int32_t* info) {
  // Must stay ahead of the frame. Locals are destroyed in reverse order, so the scope outlives f
  // and covers the whole run of the body, during which the selector may be called.
  qel::SelectionScope<qel::dselect3_fn> scope(qel::dgges_user_selctg, selctg);
  LapackFrame f("DGGES ", info, {lwork});
  const Int n_ = f.in(n), lda_ = f.in(lda), ldb_ = f.in(ldb), ldvsl_ = f.in(ldvsl), ldvsr_ = f.in(ldvsr),
            lwork_ = f.in(lwork);
  Int& sdim_ = f.out(sdim);
  // LAPACK uses bwork only when sort asks for ordering, so the flag tells the frame whether the
  // caller's array matters. The body gets the returned Int* and not bwork itself.
  Int* bw = f.bool_workspace(bwork, n_, qel::picks_subset(sort));
  f.run([&](Int& inf) {
    qel::qel_lapack_dgges(*jobvsl, *jobvsr, *sort, &qel::qel_iface_dselect3, n_, a, lda_, b, ldb_, sdim_,
                          alphar, alphai, beta, vsl, ldvsl_, vsr, ldvsr_, work, lwork_, bw, inf);
  });
}

// Real counterpart of ztgexc. The real form can have 2 by 2 diagonal blocks for complex pairs, and
// an ifst on the second row of one is moved to its first row. With a block in rows 3 and 4, ifst =
// 4 comes back as 3, which is why ifst is writable here.
QEL_EXPORT void dtgexc(const std::int32_t* wantq, const std::int32_t* wantz, const std::int32_t* n, double* a,
                       const std::int32_t* lda, double* b, const std::int32_t* ldb, double* q,
                       const std::int32_t* ldq, double* z, const std::int32_t* ldz, std::int32_t* ifst,
                       std::int32_t* ilst, double* work, const std::int32_t* lwork, std::int32_t* info) {
  LapackFrame f("DTGEXC", info, {lwork});
  // Only the lowest bit is tested: 1, 3 and -1 are true, 0 and 2 are false. The inner parentheses
  // are needed because != binds tighter than &.
  const bool wantq_ = (f.in(wantq)&1) != 0, wantz_ = (f.in(wantz)&1) != 0;
  const Int n_ = f.in(n), lda_ = f.in(lda), ldb_ = f.in(ldb), ldq_ = f.in(ldq), ldz_ = f.in(ldz),
            lwork_ = f.in(lwork);
  Int& ifst_ = f.in_out(ifst);
  Int& ilst_ = f.in_out(ilst);
  f.run([&](Int& inf) {
    qel::qel_lapack_dtgexc(wantq_, wantz_, n_, a, lda_, b, ldb_, q, ldq_, z, ldz_, ifst_, ilst_, work, lwork_,
                           inf);
  });
}

}  // extern "C"
