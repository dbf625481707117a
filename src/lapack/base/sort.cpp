// Sorting and merging of double vectors.
#include "lapack/base/sort.h"

#include <utility>

#include "lapack/base/machine.h"
#include "service/error.h"

namespace qel {

namespace {

/// Runs of at most this many steps (end - start) are insertion-sorted.
constexpr Int select_run = 20;

/// The median of the first, last and middle elements, by the comparisons of the classic rule.
double median_of_three(double d1, double d2, double d3) {
  if (d1 < d2) {
    if (d3 < d1) return d1;
    if (d3 < d2) return d3;
    return d2;
  }
  if (d3 < d2) return d2;
  if (d3 < d1) return d3;
  return d1;
}

/// Sorts d(start..end) (1-based) with `before(a, b)`: a strictly belongs before b.
template <class Before>
void quicksort(double* d, Int n, Before before) {
  // The smaller part is always taken next, so 64 pending pairs cover every 64-bit n.
  Int stack[64][2];
  Int top = 0;
  stack[0][0] = 1, stack[0][1] = n;
  const auto D = [d](Int i) -> double& { return d[i - 1]; };
  while (top >= 0) {
    const Int start = stack[top][0], end = stack[top][1];
    --top;
    if (end - start <= 0) continue;
    if (end - start <= select_run) {
      for (Int i = start + 1; i <= end; ++i)
        for (Int j = i; j > start && before(D(j), D(j - 1)); --j) std::swap(D(j), D(j - 1));
      continue;
    }
    const double pivot = median_of_three(D(start), D(end), D((start + end) / 2));
    Int i = start - 1, j = end + 1;
    for (;;) {
      // Written as "while strictly on the wrong side", so that a NaN pivot or element stops both
      // scans instead of letting one run off the array.
      do {
        --j;
      } while (before(pivot, D(j)));
      do {
        ++i;
      } while (before(D(i), pivot));
      if (i >= j) break;
      std::swap(D(i), D(j));
    }
    if (j - start > end - j - 1) {
      ++top, stack[top][0] = start, stack[top][1] = j;
      ++top, stack[top][0] = j + 1, stack[top][1] = end;
    } else {
      ++top, stack[top][0] = j + 1, stack[top][1] = end;
      ++top, stack[top][0] = start, stack[top][1] = j;
    }
  }
}

}  // namespace

void qel_lapack_dlasrt(char id, Int n, double* d, Int& info) {
  info = 0;
  const bool decreasing = qel_serv_lsame(id, 'D');
  if (!decreasing && !qel_serv_lsame(id, 'I')) {
    info = -1;
  } else if (n < 0) {
    info = -2;
  }
  if (info != 0) {
    qel_serv_xerbla("DLASRT", -info);
    return;
  }
  sort_values(decreasing ? SortOrder::Decreasing : SortOrder::Increasing, n, d);
}

void sort_values(SortOrder order, Int n, double* d) {
  if (n <= 1) return;
  if (order == SortOrder::Increasing) {
    quicksort(d, n, [](double a, double b) { return a < b; });
  } else {
    quicksort(d, n, [](double a, double b) { return a > b; });
  }
}

void qel_lapack_dlamrg(Int n1, Int n2, const double* a, Int dtrd1, Int dtrd2, Int* index) {
  Int n1sv = n1, n2sv = n2;
  Int ind1 = dtrd1 > 0 ? 1 : n1;
  Int ind2 = dtrd2 > 0 ? n1 + 1 : n1 + n2;
  Int i = 1;
  while (n1sv > 0 && n2sv > 0) {
    if (a[ind1 - 1] <= a[ind2 - 1]) {
      index[i - 1] = ind1, ind1 += dtrd1, --n1sv;
    } else {
      index[i - 1] = ind2, ind2 += dtrd2, --n2sv;
    }
    ++i;
  }
  if (n1sv == 0) {
    for (; n2sv > 0; --n2sv, ++i, ind2 += dtrd2) index[i - 1] = ind2;
  } else {
    for (; n1sv > 0; --n1sv, ++i, ind1 += dtrd1) index[i - 1] = ind1;
  }
}

[[gnu::noinline]] double qel_lapack_dlamc3(double a, double b) {
  volatile double s = a + b;
  return s;
}

}  // namespace qel
