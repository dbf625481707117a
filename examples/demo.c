/* Loads the library as a host application does, uses its services, multiplies two matrices and
 * solves a tridiagonal system with many right-hand sides and a dense system, and prints the scaled
 * residuals. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#ifdef _WIN32
#include <windows.h>
#define OPEN(name) ((void*)LoadLibraryA(name))
#define SYM(h, name) ((void*)GetProcAddress((HMODULE)(h), name))
#else
#include <dlfcn.h>
#define OPEN(name) dlopen(name, RTLD_NOW | RTLD_LOCAL)
#define SYM(h, name) dlsym(h, name)
#endif

typedef void* (*malloc_fn)(size_t, int);
typedef void (*free_fn)(void*);
typedef void (*dgemm_fn)(int, int, int, int, int, int, double, const double*, int, const double*, int, double,
                         double*, int);
typedef void (*threads_fn)(int);
typedef void (*dgttrf_fn)(const int*, double*, double*, double*, double*, int*, int*);
typedef void (*dgttrs_fn)(const char*, const int*, const int*, const double*, const double*, const double*,
                          const double*, const int*, double*, const int*, int*);

enum { n = 1000, nrhs = 256 };

/* The tridiagonal matrix of the example: 2 + i/n on the diagonal, -1 beside it. */
static double diag(int i) { return 2.0 + (double)i / n; }

/* |B - A*X| / (|A| |X| n eps): |A| its largest row sum, |B - A*X| and |X| their largest entries. */
static double residual(const double* b, const double* x) {
  double worst = 0.0, xmax = 0.0;
  for (int j = 0; j < nrhs; ++j)
    for (int i = 0; i < n; ++i) {
      const double* xj = x + (size_t)j * n;
      double ax = diag(i) * xj[i];
      if (i > 0) ax -= xj[i - 1];
      if (i < n - 1) ax -= xj[i + 1];
      const double r = fabs(b[(size_t)j * n + i] - ax);
      if (r > worst) worst = r;
      if (fabs(xj[i]) > xmax) xmax = fabs(xj[i]);
    }
  return worst / ((diag(n - 1) + 2.0) * xmax * n * 2.220446049250313e-16);
}

/* C := A*B for 400 x 400 matrices of a fixed pattern, checked against a plain triple loop. */
static int multiply(void* lib) {
  dgemm_fn dgemm = (dgemm_fn)SYM(lib, "cblas_dgemm");
  if (dgemm == NULL) {
    fprintf(stderr, "the module lacks cblas_dgemm\n");
    return 0;
  }
  enum { m = 400 };
  static double a[m * m], bb[m * m], c[m * m];
  for (int i = 0; i < m * m; ++i) {
    a[i] = (double)((i * 7) % 11) - 5.0;
    bb[i] = (double)((i * 3) % 13) / 6.0 - 1.0;
  }
  dgemm(102 /* column-major */, 111, 111, m, m, m, 1.0, a, m, bb, m, 0.0, c, m);
  double worst = 0.0, size = 0.0;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      double s = 0.0, t = 0.0;
      for (int l = 0; l < m; ++l) {
        s += a[i + l * m] * bb[l + j * m];
        t += fabs(a[i + l * m] * bb[l + j * m]);
      }
      if (fabs(c[i + j * m] - s) > worst) worst = fabs(c[i + j * m] - s);
      if (t > size) size = t;
    }
  const double r = worst / (size * 2.220446049250313e-16);
  printf("multiplied two %d x %d matrices: |C - A*B| / (|A||B| eps) = %.3g (%s)\n", m, m, r,
         r < m ? "good" : "BAD");
  return r < m;
}

/* Solves A*x = b for a dense 500 x 500 system with dgesv and prints the scaled residual
 * |b - A*x| / (|A| |x| n eps), |A| the largest row sum, the others the largest entries. */
static int solve_dense(void* lib) {
  typedef void (*dgesv_fn)(const int*, const int*, double*, const int*, int*, double*, const int*, int*);
  dgesv_fn dgesv = (dgesv_fn)SYM(lib, "dgesv");
  if (dgesv == NULL) {
    fprintf(stderr, "the module lacks dgesv\n");
    return 0;
  }
  enum { m = 500 };
  static double a[m * m], lu[m * m], x[m], rhs[m];
  static int piv[m];
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) a[i + j * m] = lu[i + j * m] = sin(0.37 * i + 1.7 * j) + (i == j ? 2.0 : 0.0);
  for (int i = 0; i < m; ++i) x[i] = rhs[i] = cos(0.11 * i);
  const int nn = m, one = 1;
  int info = -1;
  dgesv(&nn, &one, lu, &nn, piv, x, &nn, &info);
  if (info != 0) {
    printf("dgesv failed: info = %d\n", info);
    return 0;
  }
  double worst = 0.0, anorm = 0.0, xmax = 0.0;
  for (int i = 0; i < m; ++i) {
    double ax = 0.0, row = 0.0;
    for (int j = 0; j < m; ++j) {
      ax += a[i + j * m] * x[j];
      row += fabs(a[i + j * m]);
    }
    if (fabs(rhs[i] - ax) > worst) worst = fabs(rhs[i] - ax);
    if (row > anorm) anorm = row;
    if (fabs(x[i]) > xmax) xmax = fabs(x[i]);
  }
  const double r = worst / (anorm * xmax * m * 2.220446049250313e-16);
  printf("solved a dense system of order %d with dgesv: |b - A*x| / (|A| |x| n eps) = %.3g (%s)\n", m, r,
         r < 30.0 ? "good" : "BAD");
  return r < 30.0;
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "../" QEL_MODULE_NAME;
  void* lib = OPEN(path);
  if (lib == NULL) {
    fprintf(stderr, "cannot load %s\n", path);
    return 1;
  }
  malloc_fn qel_malloc = (malloc_fn)SYM(lib, "QEL_malloc");
  free_fn qel_free = (free_fn)SYM(lib, "QEL_free");
  threads_fn set_threads = (threads_fn)SYM(lib, "QEL_Set_Num_Threads");
  dgttrf_fn dgttrf = (dgttrf_fn)SYM(lib, "dgttrf");
  dgttrs_fn dgttrs = (dgttrs_fn)SYM(lib, "dgttrs");
  if (!qel_malloc || !qel_free || !set_threads || !dgttrf || !dgttrs) {
    fprintf(stderr, "%s lacks an export\n", path);
    return 1;
  }
  set_threads(4);

  /* All arrays from the library's aligned allocator: the factors, the pivots, B and X. */
  const size_t bytes = (size_t)n * nrhs * sizeof(double);
  double* dl = (double*)qel_malloc(4 * n * sizeof(double), 64);
  int* ipiv = (int*)qel_malloc(n * sizeof(int), 64);
  double* b = (double*)qel_malloc(bytes, 64);
  double* x = (double*)qel_malloc(bytes, 64);
  if (dl == NULL || ipiv == NULL || b == NULL || x == NULL) {
    fprintf(stderr, "QEL_malloc failed\n");
    return 1;
  }
  printf("QEL_malloc gave blocks at addresses that are %s64-byte aligned\n",
         ((uintptr_t)dl | (uintptr_t)b | (uintptr_t)x) % 64 == 0 ? "" : "NOT ");
  double *d = dl + n, *du = d + n, *du2 = du + n;
  for (int i = 0; i < n; ++i) {
    d[i] = diag(i);
    dl[i] = du[i] = -1.0;
  }
  for (size_t k = 0; k < (size_t)n * nrhs; ++k) b[k] = x[k] = sin((double)k);

  int info = 0;
  const int nn = n, nr = nrhs;
  dgttrf(&nn, dl, d, du, du2, ipiv, &info);
  if (info == 0) dgttrs("N", &nn, &nr, dl, d, du, du2, ipiv, x, &nn, &info);
  if (info != 0) {
    printf("the solve failed: info = %d\n", info);
    return 1;
  }
  const double r = residual(b, x);
  printf("solved a tridiagonal system of order %d with %d right-hand sides on up to 4 threads\n", n, nrhs);
  printf("scaled residual |B - A*X| / (|A| |X| n eps) = %.3g (%s)\n", r, r < 30.0 ? "good" : "BAD");
  qel_free(x);
  qel_free(b);
  qel_free(ipiv);
  qel_free(dl);
  const int multiplied = multiply(lib), solved = solve_dense(lib);
  return r < 30.0 && multiplied && solved ? 0 : 1;
}
