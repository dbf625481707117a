// The exported LAPACK routines of the symmetric and Hermitian eigenproblems, each a frame around
// one body.
#include <algorithm>
#include <cstdint>

#include "interface/export.h"
#include "interface/lapack_frame.h"
#include "lapack/symmetric/syevd.h"

using qel::Int;
using qel::LapackFrame;

extern "C" {

QEL_EXPORT void dsyevd(const char* jobz, const char* uplo, const std::int32_t* n, double* a,
                       const std::int32_t* lda, double* w, double* work, const std::int32_t* lwork,
                       std::int32_t* iwork, const std::int32_t* liwork, std::int32_t* info) {
  LapackFrame f("DSYEVD", info, {lwork, liwork});
  const Int n_ = f.in(n), lda_ = f.in(lda), lwork_ = f.in(lwork), liwork_ = f.in(liwork);
  // A single -1 makes the whole call a query: lwork = -1 with liwork = 500 still gets one entry
  // here. If the allocation fails iw is null, but run then skips the body.
  Int* iw = f.int_workspace(iwork, std::max<Int>(1, liwork_));
  f.run([&](Int& inf) {
    qel::qel_lapack_dsyevd(*jobz, *uplo, n_, a, lda_, w, work, lwork_, iw, liwork_, inf);
  });
}

QEL_EXPORT void zheevd(const char* jobz, const char* uplo, const std::int32_t* n, void* a,
                       const std::int32_t* lda, double* w, void* work, const std::int32_t* lwork,
                       double* rwork, const std::int32_t* lrwork, std::int32_t* iwork,
                       const std::int32_t* liwork, std::int32_t* info) {
  LapackFrame f("ZHEEVD", info, {lwork, lrwork, liwork});
  const Int n_ = f.in(n), lda_ = f.in(lda), lwork_ = f.in(lwork), lrwork_ = f.in(lrwork),
            liwork_ = f.in(liwork);
  Int* iw = f.int_workspace(iwork, std::max<Int>(1, liwork_));
  // The casts convert no data; both arrays must already hold complex entries laid out as the body
  // expects.
  auto* za = static_cast<qel::zcomplex*>(a);
  auto* zw = static_cast<qel::zcomplex*>(work);
  f.run([&](Int& inf) {
    qel::qel_lapack_zheevd(*jobz, *uplo, n_, za, lda_, w, zw, lwork_, rwork, lrwork_, iw, liwork_, inf);
  });
}

}  // extern "C"
