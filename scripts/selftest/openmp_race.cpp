// A parallel region with an unsynchronised sum. Built like the ThreadSanitizer tests, it must
// run on a team of four and be reported as a data race: otherwise that check sees no threads.
#include <omp.h>

#include <cstdio>

int main() {
  int team = 0;
  long sum = 0;
#pragma omp parallel num_threads(4)
  {
#pragma omp single
    team = omp_get_num_threads();
    for (int i = 0; i < 1000; ++i) sum += i;
  }
  std::printf("team of %d, sum %ld\n", team, sum);
  return 0;
}
