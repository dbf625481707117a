// The complex rotation of CPU types 2 and 3 (one code): t1 = c*x + sr*y and t2 = c*y - sr*x
// lane by lane, then si*(yi, yr) subtracted from t1's real lane and added to its imaginary lane,
// and si*(xi, xr) likewise on t2. Both vectors 16-byte aligned: four pairs a step with aligned
// accesses; otherwise one pair at a time.
#include <cstdint>

#include "core/lanes.h"
#include "lapack/base/zrot.h"

namespace qel {
namespace {

struct VectorPair {
  __m128d c, sr, si;

  [[gnu::always_inline]] void apply(double* x, double* y) const {
    const __m128d xv = _mm_load_pd(x), yv = _mm_load_pd(y);
    const __m128d t1 = _mm_add_pd(_mm_mul_pd(c, xv), _mm_mul_pd(sr, yv));
    const __m128d t2 = _mm_sub_pd(_mm_mul_pd(c, yv), _mm_mul_pd(sr, xv));
    const __m128d yswap = _mm_shuffle_pd(yv, yv, 1), xswap = _mm_shuffle_pd(xv, xv, 1);
    _mm_store_pd(x, Sse3::addsub(t1, _mm_mul_pd(si, yswap)));
    _mm_store_pd(y, Sse3::addsub(t2, _mm_mul_pd(si, xswap)));
  }
};

/// `Pairs` pairs at once, each 16-byte aligned, at element strides incx and incy.
template <int Pairs>
[[gnu::always_inline]] inline void step(const VectorPair& v, zcomplex* x, Int incx, zcomplex* y, Int incy) {
#pragma GCC unroll 4
  for (int p = 0; p < Pairs; ++p) v.apply(&x[p * incx].re, &y[p * incy].re);
}

}  // namespace

void qel_lapack_zrot_sse42(Int n, zcomplex* cx, Int incx, zcomplex* cy, Int incy, double c, zcomplex s) {
  if (n <= 0) return;
  const VectorPair v{_mm_set1_pd(c), _mm_set1_pd(s.re), _mm_set1_pd(s.im)};
  if (incx * incy == 1 && aligned16(cx) && aligned16(cy)) {
    // Both increments 1 or both -1: the same pairs as a forward walk.
    incx = incy = 1;
  } else {
    cx = incx < 0 ? cx + (1 - n) * incx : cx;
    cy = incy < 0 ? cy + (1 - n) * incy : cy;
    if (incx == 0 || incy == 0 || !aligned16(cx) || !aligned16(cy)) {
      for (Int i = 0; i < n; ++i) {
        alignas(16) double x[2] = {cx[i * incx].re, cx[i * incx].im};
        alignas(16) double y[2] = {cy[i * incy].re, cy[i * incy].im};
        v.apply(x, y);
        cx[i * incx] = zcomplex{x[0], x[1]};
        cy[i * incy] = zcomplex{y[0], y[1]};
      }
      return;
    }
  }
  Int i = 0;
  for (; n - i >= 4; i += 4) step<4>(v, cx + i * incx, incx, cy + i * incy, incy);
  if (n - i >= 2) {
    step<2>(v, cx + i * incx, incx, cy + i * incy, incy);
    i += 2;
  }
  if (n - i == 1) step<1>(v, cx + i * incx, incx, cy + i * incy, incy);
}

void qel_lapack_zrot_ssse3(Int n, zcomplex* cx, Int incx, zcomplex* cy, Int incy, double c, zcomplex s) {
  qel_lapack_zrot_sse42(n, cx, incx, cy, incy, c, s);
}

}  // namespace qel
