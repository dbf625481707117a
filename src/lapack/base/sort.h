// Sorting and merging of double vectors, shared by the eigenvalue and singular value solvers.
//
// `qel_lapack_dlasrt` sorts in place by quicksort with an explicit stack and insertion sort for
// runs of up to 21 elements; `qel_lapack_dlamrg` builds the permutation that merges two sorted
// runs without moving them; `qel_lapack_dlamc3` is a sum that the compiler cannot fold into the
// operations around it; `sort_pairs` sorts eigenvalues with their vectors in step.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace qel {

/// The order a sort puts its values in: id "I" or "D".
enum class SortOrder : std::uint8_t { Increasing, Decreasing };

/// Sorts d(1..n) increasing (id "I") or decreasing ("D"), either case. info = -1 for another id,
/// -2 for n < 0, both reported under "DLASRT"; 0 otherwise. Not stable; a NaN pivot stops the
/// partition scans, so a NaN anywhere leaves the order unspecified but the call always ends.
void qel_lapack_dlasrt(char id, Int n, double* d, Int& info);
/// The same with id parsed and n >= 0 trusted.
void sort_values(SortOrder order, Int n, double* d);

/// index(1..n1+n2) := the order that merges the runs a(1..n1) and a(n1+1..n1+n2), each increasing
/// in its walking direction (stride 1 forward, -1 from its last element); ties take run 1 first.
void qel_lapack_dlamrg(Int n1, Int n2, const double* a, Int dtrd1, Int dtrd2, Int* index);

/// Selection sort of d(1..n) ascending, calling swap(i, k) (1-based) for every exchange so that
/// the caller's columns move in step; strict less-than, so the first of equal values stays.
template <class Swap>
void sort_pairs(Int n, double* d, Swap&& swap) {
  double* const D = d - 1;
  for (Int ii = 2; ii <= n; ++ii) {
    const Int i = ii - 1;
    Int k = i;
    double p = D[i];
    for (Int j = ii; j <= n; ++j) {
      if (D[j] < p) {
        k = j;
        p = D[j];
      }
    }
    if (k != i) {
      D[k] = D[i];
      D[i] = p;
      swap(i, k);
    }
  }
}

/// a + b rounded to double, out of line.
double qel_lapack_dlamc3(double a, double b);

}  // namespace qel
