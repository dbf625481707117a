// The exported LAPACK routines of the orthogonal factorizations, each a frame around one body.
#include <cstdint>

#include "interface/export.h"
#include "interface/lapack_frame.h"
#include "lapack/orthogonal/generate.h"
#include "lapack/orthogonal/lq.h"
#include "lapack/orthogonal/pivoted_qr.h"

using qel::Int;
using qel::LapackFrame;
using qel::zcomplex;

extern "C" {

// Factors a into L*Q in place: L ends up on and below the diagonal, the reflectors that make up Q
// to its right, and their factors in tau. dorglq later turns a and tau into Q itself, so L must be
// copied out before that.
QEL_EXPORT void dgelqf(const std::int32_t* m, const std::int32_t* n, double* a, const std::int32_t* lda,
                       double* tau, double* work, const std::int32_t* lwork, std::int32_t* info) {
  LapackFrame f("DGELQF", info, {lwork});
  const Int m_ = f.in(m), n_ = f.in(n), lda_ = f.in(lda), lwork_ = f.in(lwork);
  f.run([&](Int& inf) { qel::qel_lapack_dgelqf(m_, n_, a, lda_, tau, work, lwork_, inf); });
}

// QR factorization with column pivoting. Its reflectors in a and tau are the kind that dorgqr
// expands into Q.
QEL_EXPORT void dgeqp3(const std::int32_t* m, const std::int32_t* n, double* a, const std::int32_t* lda,
                       std::int32_t* jpvt, double* tau, double* work, const std::int32_t* lwork,
                       std::int32_t* info) {
  LapackFrame f("DGEQP3", info, {lwork});
  const Int m_ = f.in(m), n_ = f.in(n), lda_ = f.in(lda), lwork_ = f.in(lwork);
  // jpvt works in both directions. On entry a nonzero entry marks a column to be moved to the
  // front, on return it holds the permutation. With n = 3 and 0, 1, 0, column 2 is moved to the
  // front, so the incoming values must reach the body.
  Int* piv = f.in_out_array(jpvt, n_);
  f.run([&](Int& inf) { qel::qel_lapack_dgeqp3(m_, n_, a, lda_, piv, tau, work, lwork_, inf); });
}

// Builds the first n columns of Q from k reflectors stored in the columns of a, which needs m >= n
// >= k. tau is only read, while a is overwritten.
QEL_EXPORT void dorgqr(const std::int32_t* m, const std::int32_t* n, const std::int32_t* k, double* a,
                       const std::int32_t* lda, const double* tau, double* work, const std::int32_t* lwork,
                       std::int32_t* info) {
  LapackFrame f("DORGQR", info, {lwork});
  const Int m_ = f.in(m), n_ = f.in(n), k_ = f.in(k), lda_ = f.in(lda), lwork_ = f.in(lwork);
  f.run([&](Int& inf) { qel::qel_lapack_dorgqr(m_, n_, k_, a, lda_, tau, work, lwork_, inf); });
}

// Row-wise counterpart of dorgqr for the output of dgelqf: it builds the first m rows of Q, so the
// sizes must satisfy n >= m >= k. The argument lists are identical, so a mix-up of the two
// compiles.
QEL_EXPORT void dorglq(const std::int32_t* m, const std::int32_t* n, const std::int32_t* k, double* a,
                       const std::int32_t* lda, const double* tau, double* work, const std::int32_t* lwork,
                       std::int32_t* info) {
  LapackFrame f("DORGLQ", info, {lwork});
  const Int m_ = f.in(m), n_ = f.in(n), k_ = f.in(k), lda_ = f.in(lda), lwork_ = f.in(lwork);
  f.run([&](Int& inf) { qel::qel_lapack_dorglq(m_, n_, k_, a, lda_, tau, work, lwork_, inf); });
}

// Complex twin of dgelqf; a, tau and work are typed as zcomplex, so no casts are needed.
QEL_EXPORT void zgelqf(const std::int32_t* m, const std::int32_t* n, zcomplex* a, const std::int32_t* lda,
                       zcomplex* tau, zcomplex* work, const std::int32_t* lwork, std::int32_t* info) {
  LapackFrame f("ZGELQF", info, {lwork});
  const Int m_ = f.in(m), n_ = f.in(n), lda_ = f.in(lda), lwork_ = f.in(lwork);
  f.run([&](Int& inf) { qel::qel_lapack_zgelqf(m_, n_, a, lda_, tau, work, lwork_, inf); });
}

// Complex twin of dgeqp3, with jpvt again read and written. The added rwork is real and sits
// before info in both the signature and the body call.
QEL_EXPORT void zgeqp3(const std::int32_t* m, const std::int32_t* n, zcomplex* a, const std::int32_t* lda,
                       std::int32_t* jpvt, zcomplex* tau, zcomplex* work, const std::int32_t* lwork,
                       double* rwork, std::int32_t* info) {
  LapackFrame f("ZGEQP3", info, {lwork});
  const Int m_ = f.in(m), n_ = f.in(n), lda_ = f.in(lda), lwork_ = f.in(lwork);
  Int* piv = f.in_out_array(jpvt, n_);
  f.run([&](Int& inf) { qel::qel_lapack_zgeqp3(m_, n_, a, lda_, piv, tau, work, lwork_, rwork, inf); });
}

// Complex twin of dorgqr, for reflectors such as those from zgeqp3; the result has orthonormal
// columns in the complex sense.
QEL_EXPORT void zungqr(const std::int32_t* m, const std::int32_t* n, const std::int32_t* k, zcomplex* a,
                       const std::int32_t* lda, const zcomplex* tau, zcomplex* work,
                       const std::int32_t* lwork, std::int32_t* info) {
  LapackFrame f("ZUNGQR", info, {lwork});
  const Int m_ = f.in(m), n_ = f.in(n), k_ = f.in(k), lda_ = f.in(lda), lwork_ = f.in(lwork);
  f.run([&](Int& inf) { qel::qel_lapack_zungqr(m_, n_, k_, a, lda_, tau, work, lwork_, inf); });
}

// Complex twin of dorglq, fed by zgelqf. As there, k is the number of reflectors and thus the
// number of tau entries used.
QEL_EXPORT void zunglq(const std::int32_t* m, const std::int32_t* n, const std::int32_t* k, zcomplex* a,
                       const std::int32_t* lda, const zcomplex* tau, zcomplex* work,
                       const std::int32_t* lwork, std::int32_t* info) {
  LapackFrame f("ZUNGLQ", info, {lwork});
  const Int m_ = f.in(m), n_ = f.in(n), k_ = f.in(k), lda_ = f.in(lda), lwork_ = f.in(lwork);
  f.run([&](Int& inf) { qel::qel_lapack_zunglq(m_, n_, k_, a, lda_, tau, work, lwork_, inf); });
}

}  // extern "C"
