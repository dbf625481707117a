/* Loads the library as a host application does and uses its services. */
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
typedef void (*dgemm_fn)(int, int, int, int, int, int, double, const double*, int, const double*, int, double,
                         double*, int);
typedef void (*free_fn)(void*);
typedef void (*threads_fn)(int);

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

  /* C := A*B for 400 x 400 matrices of a fixed pattern, checked against a plain triple loop. */
  dgemm_fn dgemm = (dgemm_fn)SYM(lib, "cblas_dgemm");
  if (dgemm == NULL) {
    fprintf(stderr, "%s lacks cblas_dgemm\n", path);
    return 1;
  }
  enum { n = 400 };
  static double a[n * n], b[n * n], c[n * n];
  for (int i = 0; i < n * n; ++i) {
    a[i] = (double)((i * 7) % 11) - 5.0;
    b[i] = (double)((i * 3) % 13) / 6.0 - 1.0;
  }
  dgemm(102 /* column-major */, 111, 111, n, n, n, 1.0, a, n, b, n, 0.0, c, n);
  double worst = 0.0, size = 0.0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      double s = 0.0, t = 0.0;
      for (int l = 0; l < n; ++l) {
        s += a[i + l * n] * b[l + j * n];
        t += fabs(a[i + l * n] * b[l + j * n]);
      }
      const double d = fabs(c[i + j * n] - s);
      if (d > worst) worst = d;
      if (t > size) size = t;
    }
  printf("cblas_dgemm %dx%d: max |C - A*B| / (max sum |a||b|) = %.2e\n", n, n, worst / size);
  return worst / size < 1e-13 ? 0 : 1;
}
