/* A few lines of test harness for the plain C programs that run under Wine: each CHECK that
 * fails prints its place and its message; the program's exit code is the number of failures. */
#ifndef QEL_WINE_CHECK_H
#define QEL_WINE_CHECK_H

#include <stdio.h>

static int check_failures = 0, check_count = 0;

#define CHECK(cond, ...)                                              \
  do {                                                                \
    ++check_count;                                                    \
    if (!(cond)) {                                                    \
      ++check_failures;                                               \
      printf("%s:%d: CHECK(%s) failed: ", __FILE__, __LINE__, #cond); \
      printf(__VA_ARGS__);                                            \
      printf("\n");                                                   \
    }                                                                 \
  } while (0)

static int check_report(void) {
  printf("%d passed, %d failed\n", check_count - check_failures, check_failures);
  fflush(stdout);
  return check_failures;
}

#endif
