/* The Windows module as a host sees it: loaded by name from the program's folder, its services
 * called through GetProcAddress, and loaded, called and freed over and over. */
#include <math.h>
#include <stdint.h>
#include <string.h>
#include <windows.h>

#include "check.h"
#include "qel/cblas.h"

static const char module_name[] = "TN100000_BLASLAPACK.dll";

typedef void* (*malloc_fn)(size_t, int);
typedef void (*free_fn)(void*);
typedef void (*threads_fn)(int);
typedef void (*dgemm_fn)(cblas_layout, cblas_transpose, cblas_transpose, int, int, int, double, const double*,
                         int, const double*, int, double, double*, int);
typedef void (*zhemm_fn)(cblas_layout, cblas_side, cblas_uplo, int, int, const void*, const void*, int,
                         const void*, int, const void*, void*, int);
typedef void (*zsyrk_fn)(cblas_layout, cblas_uplo, cblas_transpose, int, int, const void*, const void*, int,
                         const void*, void*, int);
typedef void (*dgetrf_fn)(const int*, const int*, double*, const int*, int*, int*);
typedef void (*dgttrf_fn)(const int*, double*, double*, double*, double*, int*, int*);
typedef void (*dgttrs_fn)(const char*, const int*, const int*, const double*, const double*, const double*,
                          const double*, const int*, double*, const int*, int*);

static FARPROC get(HMODULE m, const char* name) {
  FARPROC f = GetProcAddress(m, name);
  CHECK(f != NULL, "the module lacks the export %s", name);
  return f;
}

/* Each alignment gives a block of at least size bytes whose address is a multiple of the expected
 * alignment (a negative one counts as a huge value that is no power of two, hence 32), and the
 * whole block can be written. */
static void test_malloc(HMODULE m) {
  malloc_fn qel_malloc = (malloc_fn)get(m, "QEL_malloc");
  free_fn qel_free = (free_fn)get(m, "QEL_free");
  if (qel_malloc == NULL || qel_free == NULL) return;
  static const struct {
    int align;
    uintptr_t multiple;
  } cases[] = {{128, 128}, {64, 64}, {16, 16}, {48, 32}, {6, 32}, {4, 8}, {0, 8}, {-1, 32}};
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    unsigned char* p = (unsigned char*)qel_malloc(1000, cases[i].align);
    CHECK(p != NULL, "QEL_malloc(1000, %d) gave null", cases[i].align);
    if (p == NULL) continue;
    CHECK((uintptr_t)p % cases[i].multiple == 0, "QEL_malloc(1000, %d) gave %p", cases[i].align, (void*)p);
    memset(p, 0xA5, 1000);
    qel_free(p);
  }
  CHECK(qel_malloc(0, 64) == NULL, "a block of size 0 is null");
  CHECK(qel_malloc(SIZE_MAX - 4, 64) == NULL, "a size whose bookkeeping wraps gives null");
  CHECK(qel_malloc(SIZE_MAX, 0) == NULL, "the largest size gives null");
  qel_free(NULL);
}

/* Thread counts of 0 and below are ignored; none of the calls may fail. */
static void test_threads(HMODULE m) {
  threads_fn set_threads = (threads_fn)get(m, "QEL_Set_Num_Threads");
  if (set_threads == NULL) return;
  set_threads(0);
  set_threads(-3);
  set_threads(4);
}

/* A tridiagonal solve with enough right-hand sides to spread them over a parallel region inside
 * the module: A = tridiag(-1, 4, -1) and B = A * ones, so every entry of X is 1. */
static void threaded_call(HMODULE m) {
  dgttrf_fn dgttrf = (dgttrf_fn)get(m, "dgttrf");
  dgttrs_fn dgttrs = (dgttrs_fn)get(m, "dgttrs");
  if (dgttrf == NULL || dgttrs == NULL) return;
  enum { n = 100, nrhs = 512 };
  static double dl[n - 1], d[n], du[n - 1], du2[n - 2], b[n * nrhs];
  static int ipiv[n];
  for (int i = 0; i < n; ++i) d[i] = 4.0;
  for (int i = 0; i < n - 1; ++i) dl[i] = du[i] = -1.0;
  for (int i = 0; i < n * nrhs; ++i) b[i] = (i % n == 0 || i % n == n - 1) ? 3.0 : 2.0;
  const int nn = n, nr = nrhs;
  int info = -1;
  dgttrf(&nn, dl, d, du, du2, ipiv, &info);
  CHECK(info == 0, "dgttrf gave info %d", info);
  dgttrs("N", &nn, &nr, dl, d, du, du2, ipiv, b, &nn, &info);
  CHECK(info == 0, "dgttrs gave info %d", info);
  int wrong = 0;
  for (int i = 0; i < n * nrhs; ++i) wrong += !(fabs(b[i] - 1.0) < 1e-13);
  CHECK(wrong == 0, "dgttrs got %d entries wrong", wrong);
}

/* A product that the threaded multiply splits over the team: A has entries i + 2j, B is all
 * ones, so C(i, j) = n*i + n(n-1) exactly in doubles (n = 300), on every CPU type's path. */
static void threaded_product(HMODULE m) {
  dgemm_fn dgemm = (dgemm_fn)get(m, "cblas_dgemm");
  if (dgemm == NULL) return;
  enum { n = 300 };
  static double a[n * n], b[n * n], c[n * n];
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) a[i + j * n] = i + 2.0 * j, b[i + j * n] = 1.0, c[i + j * n] = -1.0;
  dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a, n, b, n, 0.0, c, n);
  int wrong = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) wrong += c[i + j * n] != (double)n * i + (double)n * (n - 1);
  CHECK(wrong == 0, "cblas_dgemm got %d entries wrong", wrong);
}

/* The complex Hermitian multiply and symmetric update keep squares of 256 KiB in their frames, on
 * the module's worker threads too. With small integers every sum is exact: A Hermitian with
 * A(i, j) = (i + 2j, i - j) above the diagonal and real part 3i on it (its imaginary part is not
 * read), B all ones, so C(i, j) is the row sum of A; the update of A = (1, 1) everywhere (n x k) gives (0,
 * 2k) in every element. */
static void threaded_complex(HMODULE m) {
  zhemm_fn zhemm = (zhemm_fn)get(m, "cblas_zhemm");
  zsyrk_fn zsyrk = (zsyrk_fn)get(m, "cblas_zsyrk");
  if (zhemm == NULL || zsyrk == NULL) return;
  enum { n = 300, k = 40 };
  static double a[2 * n * n], b[2 * n * n], c[2 * n * n];
  const double one[2] = {1.0, 0.0}, zero[2] = {0.0, 0.0};
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      double* x = a + 2 * (i + j * n);
      x[0] = i <= j ? i + 2.0 * j : -7.0;
      x[1] = i < j ? (double)(i - j) : -7.0;
      b[2 * (i + j * n)] = 1.0, b[2 * (i + j * n) + 1] = 0.0;
    }
  zhemm(CblasColMajor, CblasLeft, CblasUpper, n, n, one, a, n, b, n, zero, c, n);
  int wrong = 0;
  for (int i = 0; i < n; ++i) {
    double re = 0.0, im = 0.0;
    for (int l = 0; l < n; ++l) {
      const int r = i < l ? i : l, s = i < l ? l : i;
      re += r + 2.0 * s;
      im += r == s ? 0.0 : (i < l ? r - s : s - r);
    }
    for (int j = 0; j < n; ++j) wrong += c[2 * (i + j * n)] != re || c[2 * (i + j * n) + 1] != im;
  }
  CHECK(wrong == 0, "cblas_zhemm got %d entries wrong", wrong);
  for (int i = 0; i < 2 * n * k; ++i) a[i] = 1.0;
  for (int i = 0; i < 2 * n * n; ++i) c[i] = -1.0;
  zsyrk(CblasColMajor, CblasLower, CblasNoTrans, n, k, one, a, n, zero, c, n);
  wrong = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double* x = c + 2 * (i + j * n);
      wrong += i >= j ? x[0] != 0.0 || x[1] != 2.0 * k : x[0] != -1.0 || x[1] != -1.0;
    }
  CHECK(wrong == 0, "cblas_zsyrk got %d entries wrong", wrong);
}

/* The threaded LU of a matrix that needs row interchanges: P*A = L*U to a scaled residual
 * ||P*A - L*U||_1 / (n eps ||A||_1) below 30. */
static void threaded_lu(HMODULE m, int threads) {
  dgetrf_fn dgetrf = (dgetrf_fn)get(m, "dgetrf");
  if (dgetrf == NULL) return;
  enum { n = 300 };
  static double a[n * n], lu[n * n];
  static int ipiv[n];
  uint64_t state = 12345;
  for (int i = 0; i < n * n; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    lu[i] = a[i] = (double)(state >> 11) / 9007199254740992.0 * 2.0 - 1.0;
  }
  const int nn = n;
  int info = -1;
  dgetrf(&nn, &nn, lu, &nn, ipiv, &info);
  CHECK(info == 0, "%d threads: dgetrf gave info %d", threads, info);
  if (info != 0) return;
  for (int i = 0; i < n; ++i) {
    const int p = ipiv[i] - 1;
    CHECK(p >= i && p < n, "%d threads: pivot %d of row %d", threads, ipiv[i], i + 1);
    if (p < i || p >= n) return;
    for (int j = 0; j < n; ++j) {
      const double t = a[i + j * n];
      a[i + j * n] = a[p + j * n], a[p + j * n] = t;
    }
  }
  double residual = 0.0, norm = 0.0;
  for (int j = 0; j < n; ++j) {
    double col = 0.0, acol = 0.0;
    for (int i = 0; i < n; ++i) {
      double sum = i <= j ? lu[i + j * n] : 0.0;
      const int last = i < j ? i : j;
      for (int k = 0; k < last + (i > j); ++k) sum += lu[i + k * n] * lu[k + j * n];
      col += fabs(a[i + j * n] - sum);
      acol += fabs(a[i + j * n]);
    }
    if (!(col <= residual)) residual = col;
    if (acol > norm) norm = acol;
  }
  residual /= n * 2.220446049250313e-16 * norm;
  CHECK(residual < 30.0, "%d threads: dgetrf's residual is %g", threads, residual);
}

/* The threaded multiply and LU on teams of 1, 2, 8 and 13 threads, fewer and more than the
 * processors of most machines, so that every wait of the runtime is met. */
static void thread_counts(HMODULE m) {
  threads_fn set_threads = (threads_fn)get(m, "QEL_Set_Num_Threads");
  if (set_threads == NULL) return;
  static const int counts[] = {1, 2, 8, 13};
  for (size_t i = 0; i < sizeof counts / sizeof counts[0]; ++i) {
    set_threads(counts[i]);
    threaded_product(m);
    threaded_lu(m, counts[i]);
  }
  set_threads(4);
}

/* Idle OpenMP workers of a threaded call still run in the module, so the module pins itself
 * before its first region: after such a call the host's FreeLibrary must leave it mapped. Every
 * round loads, calls and frees it; the process must survive them all. */
static void test_reload(void) {
  for (int round = 0; round < 20; ++round) {
    HMODULE m = LoadLibraryA(module_name);
    CHECK(m != NULL, "round %d: LoadLibrary failed with %lu", round, GetLastError());
    if (m == NULL) return;
    test_threads(m);
    threaded_call(m);
    threaded_product(m);
    CHECK(FreeLibrary(m), "round %d: FreeLibrary failed", round);
    CHECK(GetModuleHandleA(module_name) != NULL, "round %d: the module was unloaded", round);
  }
}

int main(void) {
  HMODULE m = LoadLibraryA(module_name);
  CHECK(m != NULL, "cannot load %s (error %lu)", module_name, GetLastError());
  if (m == NULL) return check_report();
  test_malloc(m);
  test_threads(m);
  threaded_call(m);
  threaded_product(m);
  threaded_complex(m);
  thread_counts(m);
  FreeLibrary(m);
  test_reload();
  return check_report();
}
