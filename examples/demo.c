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
  return 0;
}
