// The exported LAPACK routines of the singular value decomposition, each a frame around one body.
#include <algorithm>
#include <cstdint>

#include "interface/export.h"
#include "interface/lapack_frame.h"
#include "lapack/svd/gelsd.h"
#include "lapack/svd/gesdd.h"

using qel::Int;
using qel::LapackFrame;

extern "C" {

// Each entry takes its arguments by pointer in the Fortran manner, widens the integers to Int
// through a LapackFrame, obtains an Int workspace from that frame in place of the caller's 32-bit
// iwork, and runs the body in a lambda that reports through the frame's inf. The frame comes first
// because the other steps are its methods, and the dimensions are read before the workspace they
// size. Floating-point arrays go to the body uncopied.
QEL_EXPORT void dgesdd(const char* jobz, const std::int32_t* m, const std::int32_t* n, double* a,
                       const std::int32_t* lda, double* s, double* u, const std::int32_t* ldu, double* vt,
                       const std::int32_t* ldvt, double* work, const std::int32_t* lwork, std::int32_t* iwork,
                       std::int32_t* info) {
  LapackFrame f("DGESDD", info, {lwork});
  const Int m_ = f.in(m), n_ = f.in(n), lda_ = f.in(lda), ldu_ = f.in(ldu), ldvt_ = f.in(ldvt),
            lwork_ = f.in(lwork);
  // Clamping at zero keeps a negative dimension from giving a negative length: m = 5, n = 3 asks
  // for 24 integers, m = -1 for 1.
  Int* iw = f.int_workspace(iwork, std::max<Int>(1, 8 * std::max<Int>(0, std::min(m_, n_))));
  f.run([&](Int& inf) {
    qel::qel_lapack_dgesdd(*jobz, m_, n_, a, lda_, s, u, ldu_, vt, ldvt_, work, lwork_, iw, inf);
  });
}

QEL_EXPORT void zgesdd(const char* jobz, const std::int32_t* m, const std::int32_t* n, void* a,
                       const std::int32_t* lda, double* s, void* u, const std::int32_t* ldu, void* vt,
                       const std::int32_t* ldvt, void* work, const std::int32_t* lwork, double* rwork,
                       std::int32_t* iwork, std::int32_t* info) {
  LapackFrame f("ZGESDD", info, {lwork});
  const Int m_ = f.in(m), n_ = f.in(n), lda_ = f.in(lda), ldu_ = f.in(ldu), ldvt_ = f.in(ldvt),
            lwork_ = f.in(lwork);
  Int* iw = f.int_workspace(iwork, std::max<Int>(1, 8 * std::max<Int>(0, std::min(m_, n_))));
  // The exported signature carries complex arrays as void*, so they are cast here; s and rwork are
  // real and stay double.
  auto* za = static_cast<qel::zcomplex*>(a);
  auto* zu = static_cast<qel::zcomplex*>(u);
  auto* zvt = static_cast<qel::zcomplex*>(vt);
  auto* zw = static_cast<qel::zcomplex*>(work);
  f.run([&](Int& inf) {
    qel::qel_lapack_zgesdd(*jobz, m_, n_, za, lda_, s, zu, ldu_, zvt, ldvt_, zw, lwork_, rwork, iw, inf);
  });
}

QEL_EXPORT void dgelsd(const std::int32_t* m, const std::int32_t* n, const std::int32_t* nrhs, double* a,
                       const std::int32_t* lda, double* b, const std::int32_t* ldb, double* s,
                       const double* rcond, std::int32_t* rank, double* work, const std::int32_t* lwork,
                       std::int32_t* iwork, std::int32_t* info) {
  LapackFrame f("DGELSD", info, {lwork});
  const Int m_ = f.in(m), n_ = f.in(n), nrhs_ = f.in(nrhs), lda_ = f.in(lda), ldb_ = f.in(ldb),
            lwork_ = f.in(lwork);
  // Sized from n, which covers the levels of the solver's tree; a query returns the size.
  const Int liwork = std::max<Int>(1, qel::qel_lapack_dgelsd_liwork(m_, n_));
  Int& rank_ = f.out(rank);
  Int* iw = f.int_workspace(iwork, liwork);
  f.run([&](Int& inf) {
    qel::qel_lapack_dgelsd(m_, n_, nrhs_, a, lda_, b, ldb_, s, *rcond, rank_, work, lwork_, iw, inf);
    // Stored after the body returns, so on a workspace query (lwork = -1) this size is what iw[0]
    // holds last.
    if (lwork_ == -1) iw[0] = liwork;
  });
}

}  // extern "C"
