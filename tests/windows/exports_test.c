/* The Windows module as a host sees it: loaded by name from the program's folder, its services
 * called through GetProcAddress, and loaded, called and freed over and over. */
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

/* A product large enough to open a parallel region inside the module, once it exports one. */
static void threaded_call(HMODULE m) {
  dgemm_fn dgemm = (dgemm_fn)GetProcAddress(m, "cblas_dgemm");
  if (dgemm == NULL) return;
  enum { n = 256 };
  static double a[n * n], b[n * n], c[n * n];
  for (int i = 0; i < n * n; ++i) a[i] = 1.0, b[i] = 2.0, c[i] = -1.0;
  dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a, n, b, n, 0.0, c, n);
  int wrong = 0;
  for (int i = 0; i < n * n; ++i) wrong += c[i] != 2.0 * n;
  CHECK(wrong == 0, "cblas_dgemm got %d entries wrong", wrong);
}

/* Idle OpenMP workers of an earlier call still run in the module, so the module pins itself on
 * first use: the host's FreeLibrary must leave it mapped, and the next load finds it. */
static void test_reload(void) {
  for (int round = 0; round < 20; ++round) {
    HMODULE m = LoadLibraryA(module_name);
    CHECK(m != NULL, "round %d: LoadLibrary failed with %lu", round, GetLastError());
    if (m == NULL) return;
    test_threads(m);
    threaded_call(m);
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
  FreeLibrary(m);
  test_reload();
  return check_report();
}
