/* Links the installed library directly and uses its services. */
#include <stdint.h>
#include <stdio.h>

#include <qel/cblas.h>
#include <qel/lapack.h>
#include <qel/service.h>

int main(void) {
  QEL_Set_Num_Threads(2);
  double* v = (double*)QEL_malloc(100 * sizeof(double), 128);
  if (v == NULL || (uintptr_t)v % 128 != 0) {
    printf("QEL_malloc gave %p\n", (void*)v);
    return 1;
  }
  for (int i = 0; i < 100; ++i) v[i] = i;
  QEL_free(v);
  printf("the installed library works\n");
  return 0;
}
