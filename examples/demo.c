/* Loads the library as a host application does and uses its services. */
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
typedef void (*threads_fn)(int);
/* cblas_dgemm with its enumerations as ints: 102 column-major, 111 no transpose, 112 transposed. */
typedef void (*dgemm_fn)(int, int, int, int, int, int, double, const double*, int, const double*, int, double,
                         double*, int);

/* A value in [0, 1) with all 48 of its fraction bits random, so that products round. */
static double draw(void) {
  static unsigned s = 12345;
  const unsigned hi = (s = s * 1103515245u + 12345u) >> 8, lo = (s = s * 1103515245u + 12345u) >> 8;
  return (double)hi / 16777216.0 + (double)lo / 281474976710656.0;
}

/* C := 1.5*A*B' - 0.5*C on 300 x 200 x 250 through the module, and the largest error against a
 * long double product, in units of k*eps*(|alpha||A||B| + |beta||C|) per element. */
static int multiply(dgemm_fn dgemm) {
  enum { m = 300, n = 200, k = 250 };
  static double a[m * k], b[n * k], c[m * n], c0[m * n];
  for (int i = 0; i < m * k; ++i) a[i] = draw() - 0.5;
  for (int i = 0; i < n * k; ++i) b[i] = draw() - 0.5;
  for (int i = 0; i < m * n; ++i) c[i] = c0[i] = draw();
  dgemm(102, 111, 112, m, n, k, 1.5, a, m, b, n, -0.5, c, m);
  double worst = 0.0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      long double sum = 0, mag = 0;
      for (int l = 0; l < k; ++l) {
        const long double t = (long double)a[i + l * m] * b[j + l * n];
        sum += t;
        mag += t < 0 ? -t : t;
      }
      const long double ref = 1.5L * sum - 0.5L * c0[i + j * m];
      const long double err = c[i + j * m] > ref ? c[i + j * m] - ref : ref - c[i + j * m];
      const long double unit = k * 2.220446049250313e-16L * (1.5L * mag + 0.5L * c0[i + j * m]);
      const double r = (double)(err / unit);
      if (!(r <= worst)) worst = r;
    }
  printf("cblas_dgemm 300 x 200 x 250: residual %.3g (below 1 is within the rounding bound)\n", worst);
  return worst < 1.0 ? 0 : 1;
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
  if (!qel_malloc || !qel_free || !set_threads) {
    fprintf(stderr, "%s lacks a service export\n", path);
    return 1;
  }
  set_threads(4);
  double* v = (double*)qel_malloc(1000 * sizeof(double), 64);
  if (v == NULL) {
    fprintf(stderr, "QEL_malloc failed\n");
    return 1;
  }
  printf("QEL_malloc gave a block at an address that is %s64-byte aligned\n",
         ((uintptr_t)v % 64 == 0) ? "" : "NOT ");
  qel_free(v);
  printf("services work\n");
  dgemm_fn dgemm = (dgemm_fn)SYM(lib, "cblas_dgemm");
  if (dgemm == NULL) {
    printf("this build does not export cblas_dgemm yet\n");
    return 0;
  }
  return multiply(dgemm);
}
