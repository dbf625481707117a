// The frame that the real and the complex SVD drivers share: the job letter, the argument and
// workspace checks with the query protocol, the scan for entries that are not finite, the scaling
// of A into the safe range and of the singular values back, and the workspace tables, which are
// kept as data (terms of sizes and block-size queries, evaluated for one shape).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/types.h"
#include "lapack/base/work_size.h"
#include "lapack/svd/gesdd.h"

namespace qel::svd {

enum class Job : std::uint8_t { N, O, S, A };

/// A size polynomial in the matrix dimensions: mm*M^2 + nn*N^2 + mn*M*N + m*M + n*N, stopping
/// at the end of the range for the largest dimensions.
struct Poly {
  int mm = 0, nn = 0, mn = 0, m = 0, n = 0;
  Int at(Int rows, Int cols) const {
    const WorkSize r = rows, c = cols;
    return (mm * r * r + nn * c * c + mn * r * c + m * r + n * c).value();
  }
};

/// Shorthands for the polynomials of the tables: M(k) = k*M, N(k) = k*N, MM = M^2, NN = N^2,
/// MN = M*N, and sums of them.
namespace table {
constexpr Poly M(int k = 1) { return {.m = k}; }
constexpr Poly N(int k = 1) { return {.n = k}; }
constexpr Poly operator+(Poly a, Poly b) {
  return {a.mm + b.mm, a.nn + b.nn, a.mn + b.mn, a.m + b.m, a.n + b.n};
}
inline constexpr Poly MM = {.mm = 1}, NN = {.nn = 1}, MN = {.mn = 1}, None = {};
}  // namespace table

/// One workspace term: base + mult * nb, nb the block-size answer for the routine `name` with
/// the options `opts` and the sizes a1..a3 ('M', 'N', or '-' for -1; a term without a query has
/// no name).
struct Term {
  Poly base, mult;
  std::string_view name, opts;
  char a1 = '-', a2 = '-', a3 = '-';
  Int at(Int rows, Int cols) const;
};

/// One case of a workspace table: maxwrk = max(terms, floor) + extra, minwrk the larger of its
/// two polynomials; up to five terms, queried in their order.
struct SizeRow {
  Term terms[5];
  Poly floor, extra;
  Poly minwrk[2];
};

/// Evaluates a row for an m x n matrix; maxwrk is raised to minwrk.
SvdWork evaluate(const SizeRow& row, Int m, Int n);

/// The job of a valid letter (first character, any case); `valid` is false for another one.
struct JobLetter {
  Job job;
  bool valid;
};
JobLetter parse_job(char jobz);

/// Checks the arguments, sizes the workspace and answers a query, storing work(1) on every
/// return. True when the driver is to compute: no error, no query, no empty matrix; job is then
/// the job of the letter.
template <Scalar T>
bool enter(std::string_view name, char jobz, Int m, Int n, Int lda, Int ldu, Int ldvt, Int lwork, T* work,
           SvdWork (*sizes)(Job, Int, Int), Job& job, SvdWork& ws, Int& info);

/// The scaling of A into [2^-459, 2^459] in largest entry (modulus), and of s back.
struct Scaling {
  double anrm, smlnum, bignum;
  bool scaled;
};
template <Scalar T>
Scaling scale_into_range(Int m, Int n, T* a, Int lda);
void scale_back(const Scaling& sc, Int minmn, double* s);

}  // namespace qel::svd
