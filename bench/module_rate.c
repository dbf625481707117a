/* module_rate: the rates of cblas_dgemm (order 1000) and dgetrf (order 2000) through the module,
 * loaded at run time as a host loads it. The same source builds for Linux and for Windows, so that
 * the Windows module under Wine can be held against the Linux library on one machine.
 *
 * Usage: module_rate [module path] [threads] [zgesdd]. Prints one line per routine: its name, the
 * best rate of five runs in GFLOP/s (dgemm 2n^3, dgetrf 2n^3/3 operations). With "zgesdd" it
 * times zgesdd jobz "A" of order 600 instead, a driver that opens thousands of short parallel
 * regions, and prints the best time of two calls in seconds (scripts/bench_busy.sh). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#define OPEN(name) ((void*)LoadLibraryA(name))
#define SYM(h, name) ((void*)GetProcAddress((HMODULE)(h), name))
static double now(void) {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return (double)t.QuadPart / (double)f.QuadPart;
}
#else
#include <dlfcn.h>
#include <time.h>
#define OPEN(name) dlopen(name, RTLD_NOW | RTLD_LOCAL)
#define SYM(h, name) dlsym(h, name)
static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}
#endif

typedef void (*threads_fn)(int);
typedef void (*dgemm_fn)(int, int, int, int, int, int, double, const double*, int, const double*, int, double,
                         double*, int);
typedef void (*dgetrf_fn)(const int*, const int*, double*, const int*, int*, int*);
typedef void (*zgesdd_fn)(const char*, const int*, const int*, double*, const int*, double*, double*,
                          const int*, double*, const int*, double*, const int*, double*, int*, int*);

enum { runs = 5 };

/* A well-conditioned matrix of a fixed pattern: entries in [-1, 1) from a linear congruence, and
 * n added to the diagonal, so that the factorization's pivots stay put and every run does the same
 * work. */
static void fill(double* a, int n, unsigned seed) {
  uint64_t s = seed;
  for (size_t i = 0; i < (size_t)n * n; ++i) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    a[i] = (double)(s >> 11) / 9007199254740992.0 * 2.0 - 1.0;
  }
  for (int i = 0; i < n; ++i) a[(size_t)i * n + i] += n;
}

/* The best time of two calls of zgesdd jobz "A" of order n on the given arrays (sizes as the
 * routine documents them); 0 when the workspace query or a call fails. */
static double zgesdd_best(zgesdd_fn zgesdd, int n, double* a, double* u, double* vt, double* s, double* rwork,
                          int* iwork) {
  const size_t nn = (size_t)n * n;
  double query[2] = {0.0, 0.0}, best = 0.0;
  int info = 0, lwork = -1;
  zgesdd("A", &n, &n, a, &n, s, u, &n, vt, &n, query, &lwork, rwork, iwork, &info);
  lwork = (int)query[0];
  double* work = info == 0 ? malloc(sizeof(double) * 2 * (size_t)lwork) : NULL;
  for (int r = 0; work != NULL && r < 2; ++r) {
    fill(a, n, 4); /* a pattern over both halves of the array: real and imaginary parts mixed */
    fill(a + nn, n, 5);
    const double t0 = now();
    zgesdd("A", &n, &n, a, &n, s, u, &n, vt, &n, work, &lwork, rwork, iwork, &info);
    const double t = now() - t0;
    if (info != 0) {
      best = 0.0;
      break;
    }
    if (r == 0 || t < best) best = t;
  }
  free(work);
  return best;
}

/* zgesdd jobz "A" of order 600 through the module: the best time of two calls, 0 on a failure. */
static double zgesdd_seconds(void* lib) {
  const int n = 600;
  const size_t nn = (size_t)n * n;
  zgesdd_fn zgesdd = (zgesdd_fn)SYM(lib, "zgesdd");
  double* a = malloc(sizeof(double) * 2 * nn);
  double* u = malloc(sizeof(double) * 2 * nn);
  double* vt = malloc(sizeof(double) * 2 * nn);
  double* s = malloc(sizeof(double) * n);
  double* rwork = malloc(sizeof(double) * (5 * nn + 5 * n));
  int* iwork = malloc(sizeof(int) * 8 * n);
  const double best =
      zgesdd != NULL && a != NULL && u != NULL && vt != NULL && s != NULL && rwork != NULL && iwork != NULL
          ? zgesdd_best(zgesdd, n, a, u, vt, s, rwork, iwork)
          : 0.0;
  free(a);
  free(u);
  free(vt);
  free(s);
  free(rwork);
  free(iwork);
  return best;
}

int main(int argc, char** argv) {
#ifdef QEL_MODULE_NAME
  const char* path = argc > 1 ? argv[1] : QEL_MODULE_NAME;
#else
  const char* path = argc > 1 ? argv[1] : "TN100000_BLASLAPACK.dll";
#endif
  const int threads = argc > 2 ? atoi(argv[2]) : 1;
  void* lib = OPEN(path);
  if (lib == NULL) {
    fprintf(stderr, "cannot load %s\n", path);
    return 1;
  }
  threads_fn set_threads = (threads_fn)SYM(lib, "QEL_Set_Num_Threads");
  dgemm_fn dgemm = (dgemm_fn)SYM(lib, "cblas_dgemm");
  dgetrf_fn dgetrf = (dgetrf_fn)SYM(lib, "dgetrf");
  if (set_threads == NULL || dgemm == NULL || dgetrf == NULL) {
    fprintf(stderr, "%s lacks an export\n", path);
    return 1;
  }
  set_threads(threads);
  if (argc > 3 && strcmp(argv[3], "zgesdd") == 0) {
    const double t = zgesdd_seconds(lib);
    if (t <= 0.0) {
      fprintf(stderr, "zgesdd failed\n");
      return 1;
    }
    printf("zgesdd/600\t%.3f\n", t);
    return 0;
  }

  const int ng = 1000, nf = 2000;
  double* a = malloc(sizeof(double) * nf * nf);
  double* b = malloc(sizeof(double) * ng * ng);
  double* c = malloc(sizeof(double) * ng * ng);
  int* ipiv = malloc(sizeof(int) * nf);
  if (a == NULL || b == NULL || c == NULL || ipiv == NULL) {
    fprintf(stderr, "out of memory\n");
    return 1;
  }

  double best = 0.0;
  fill(a, ng, 1);
  fill(b, ng, 2);
  for (int r = 0; r < runs; ++r) {
    const double t0 = now();
    dgemm(102, 111, 111, ng, ng, ng, 1.0, a, ng, b, ng, 0.0, c, ng);
    const double rate = 2.0 * ng * ng * ng / (now() - t0) * 1e-9;
    if (rate > best) best = rate;
  }
  printf("dgemm/%d\t%.2f\n", ng, best);

  best = 0.0;
  for (int r = 0; r < runs; ++r) {
    fill(a, nf, 3);
    int info = 0;
    const double t0 = now();
    dgetrf(&nf, &nf, a, &nf, ipiv, &info);
    const double rate = 2.0 * nf * nf * (double)nf / 3.0 / (now() - t0) * 1e-9;
    if (info != 0) {
      fprintf(stderr, "dgetrf reported info = %d\n", info);
      return 1;
    }
    if (rate > best) best = rate;
  }
  printf("dgetrf/%d\t%.2f\n", nf, best);
  free(a);
  free(b);
  free(c);
  free(ipiv);
  return 0;
}
