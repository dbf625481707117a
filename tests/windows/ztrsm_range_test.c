/* The Windows module's cblas_ztrsm on diagonals whose squared modulus lies outside the double
 * range, on the CPU type that each run chooses with QEL_DEBUG_CPU_TYPE (the machine's own type
 * when unset): types 2 and 3 divide in the extended exponent range, which the cross compiler's
 * long double must give them; types 0 and 1 multiply by a reciprocal formed there, and divide
 * where that reciprocal overflows in double. */
#include <math.h>
#include <windows.h>

#include "check.h"
#include "qel/cblas.h"

typedef void (*ztrsm_fn)(cblas_layout, cblas_side, cblas_uplo, cblas_transpose, cblas_diag, int, int,
                         const void*, const void*, int, void*, int);

typedef struct {
  double re, im;
} z_t;

/* A diagonal of (3e200, 4e200) divides (5e200, 0) into (0.6, -0.8), (0.6, 0.8) under the conjugate,
 * within a few units in the last place; one of 2^-1040 divides (2^-1000, 2^-1000) into (2^40, 2^40)
 * exactly. Every side, triangle and op, on orders that reach the blocked paths. */
static void range_diagonals(ztrsm_fn ztrsm) {
  enum { k = 40, free_order = 7 };
  static z_t a[k * k], b[k * free_order];
  const double tiny = ldexp(1.0, -1040), small = ldexp(1.0, -1000), big = ldexp(1.0, 40);
  const struct {
    z_t d, b, x, x_conj;
    double ulps;
  } diagonals[] = {{{3e200, 4e200}, {5e200, 0.0}, {0.6, -0.8}, {0.6, 0.8}, 4.0},
                   {{tiny, 0.0}, {small, small}, {big, big}, {big, big}, 0.0}};
  static const cblas_side sides[] = {CblasLeft, CblasRight};
  static const cblas_uplo uplos[] = {CblasUpper, CblasLower};
  static const cblas_transpose ops[] = {CblasNoTrans, CblasTrans, CblasConjTrans};
  const z_t one = {1.0, 0.0};
  for (int g = 0; g < 2; ++g)
    for (int s = 0; s < 2; ++s)
      for (int u = 0; u < 2; ++u)
        for (int t = 0; t < 3; ++t) {
          for (int i = 0; i < k * k; ++i) a[i] = (z_t){0.0, 0.0};
          for (int i = 0; i < k; ++i) a[i + i * k] = diagonals[g].d;
          const int rows = sides[s] == CblasLeft ? k : free_order,
                    cols = sides[s] == CblasLeft ? free_order : k;
          for (int i = 0; i < rows * cols; ++i) b[i] = diagonals[g].b;
          ztrsm(CblasColMajor, sides[s], uplos[u], ops[t], CblasNonUnit, rows, cols, &one, a, k, b, rows);
          const z_t x = ops[t] == CblasConjTrans ? diagonals[g].x_conj : diagonals[g].x;
          const double tol = diagonals[g].ulps * 2.3e-16;
          int wrong = 0;
          for (int i = 0; i < rows * cols; ++i)
            wrong += !(fabs(b[i].re - x.re) <= tol * fabs(x.re) && fabs(b[i].im - x.im) <= tol * fabs(x.im));
          CHECK(wrong == 0, "diagonal %d, side %d, uplo %d, op %d: %d entries wrong, the first (%g, %g)", g,
                sides[s], uplos[u], ops[t], wrong, b[0].re, b[0].im);
        }
}

int main(void) {
  HMODULE m = LoadLibraryA("TN100000_BLASLAPACK.dll");
  CHECK(m != NULL, "cannot load the module (error %lu)", GetLastError());
  if (m == NULL) return check_report();
  ztrsm_fn ztrsm = (ztrsm_fn)GetProcAddress(m, "cblas_ztrsm");
  CHECK(ztrsm != NULL, "the module lacks cblas_ztrsm");
  if (ztrsm != NULL) range_diagonals(ztrsm);
  FreeLibrary(m);
  return check_report();
}
