// The exported LAPACK routines of the non-symmetric eigenproblem, each a frame around one body.
#include <cstdint>

#include "interface/export.h"
#include "interface/lapack_frame.h"
#include "lapack/nonsymmetric/balance.h"
#include "lapack/nonsymmetric/hessenberg.h"
#include "qel/lapack.h"

using qel::Int;
using qel::LapackFrame;
using qel::zcomplex;

extern "C" {

QEL_EXPORT void dgebal(const char* job, const int* n, double* a, const int* lda, int* ilo, int* ihi,
                       double* scale, int* info) {
  LapackFrame f("DGEBAL", info);
  const Int n_ = f.in(n), lda_ = f.in(lda);
  Int& ilo_ = f.out(ilo);
  Int& ihi_ = f.out(ihi);
  f.run([&](Int& inf) { qel::qel_lapack_dgebal(*job, n_, a, lda_, ilo_, ihi_, scale, inf); });
}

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

QEL_EXPORT void dgebak(const char* job, const char* side, const int* n, const int* ilo, const int* ihi,
                       const double* scale, const int* m, double* v, const int* ldv, int* info) {
  LapackFrame f("DGEBAK", info);
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), m_ = f.in(m), ldv_ = f.in(ldv);
  f.run([&](Int& inf) { qel::qel_lapack_dgebak(*job, *side, n_, ilo_, ihi_, scale, m_, v, ldv_, inf); });
}

QEL_EXPORT void zgebak(const char* job, const char* side, const int* n, const int* ilo, const int* ihi,
                       const double* scale, const int* m, void* v, const int* ldv, int* info) {
  LapackFrame f("ZGEBAK", info);
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), m_ = f.in(m), ldv_ = f.in(ldv);
  f.run([&](Int& inf) {
    qel::qel_lapack_zgebak(*job, *side, n_, ilo_, ihi_, scale, m_, static_cast<zcomplex*>(v), ldv_, inf);
  });
}

QEL_EXPORT void dgehrd(const int* n, const int* ilo, const int* ihi, double* a, const int* lda, double* tau,
                       double* work, const int* lwork, int* info) {
  LapackFrame f("DGEHRD", info, {lwork});
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), lda_ = f.in(lda), lwork_ = f.in(lwork);
  f.run([&](Int& inf) { qel::qel_lapack_dgehrd(n_, ilo_, ihi_, a, lda_, tau, work, lwork_, inf); });
}

QEL_EXPORT void dorghr(const int* n, const int* ilo, const int* ihi, double* a, const int* lda,
                       const double* tau, double* work, const int* lwork, int* info) {
  LapackFrame f("DORGHR", info, {lwork});
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), lda_ = f.in(lda), lwork_ = f.in(lwork);
  f.run([&](Int& inf) { qel::qel_lapack_dorghr(n_, ilo_, ihi_, a, lda_, tau, work, lwork_, inf); });
}

}  // extern "C"
