// The exported LAPACK routines of the generalized eigenproblems, each a frame around one body.
#include <cstdint>

#include "core/types.h"
#include "interface/export.h"
#include "interface/lapack_frame.h"
#include "lapack/generalized/gghrd.h"

using qel::Int;
using qel::LapackFrame;
using qel::zcomplex;

extern "C" {

QEL_EXPORT void dgghrd(const char* compq, const char* compz, const std::int32_t* n, const std::int32_t* ilo,
                       const std::int32_t* ihi, double* a, const std::int32_t* lda, double* b,
                       const std::int32_t* ldb, double* q, const std::int32_t* ldq, double* z,
                       const std::int32_t* ldz, std::int32_t* info) {
  LapackFrame f("DGGHRD", info);
  const Int n_ = f.in(n), ilo_ = f.in(ilo), ihi_ = f.in(ihi), lda_ = f.in(lda), ldb_ = f.in(ldb),
            ldq_ = f.in(ldq), ldz_ = f.in(ldz);
  f.run([&](Int& inf) {
    qel::qel_lapack_dgghrd(*compq, *compz, n_, ilo_, ihi_, a, lda_, b, ldb_, q, ldq_, z, ldz_, inf);
  });
}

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

}  // extern "C"
