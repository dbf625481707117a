/* runtime_costs: what the OpenMP runtime and the system charge for the steps that a threaded call
 * repeats, on the team sizes given. The same source builds for Linux and for Windows, so that the
 * runtime of the Windows module can be held against the Linux one on one machine.
 *
 * Usage: runtime_costs [probe,probe...] [threads...] (default all probes on 2 4 8). Prints one line per probe
 * and team size: the name, the team size and the best of 25 short rounds in nanoseconds per operation: short,
 * so that on a busy machine some round runs with the whole team on processors.
 *
 *   region        an empty parallel region
 *   loop_region   a region with a static loop of one iteration per thread, as the drivers open
 *   barrier       a barrier inside a region
 *   num_threads   omp_get_num_threads inside a region (per call, per thread)
 *   in_parallel   omp_in_parallel inside a region (per call, per thread)
 *   tls           a thread-local variable read (per read, per thread)
 *   tls_api       the system's thread-local slot read (per read, per thread)
 *   yield         giving up the time slice (per call, per thread)
 *   critical      a critical section with an empty body, every thread contending (per entry)
 *   omp_lock      omp_set_lock and omp_unset_lock, every thread contending (per entry)
 *   poll_critical one thread does tasks of 20 us and records each under the critical section
 *                 while the others ask it in a loop, yielding between asks: the time each record
 *                 adds to its task
 *   poll_atomic   the same, the others waiting on an atomic word for a change before they ask */
#include <omp.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
static double now(void) {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return (double)t.QuadPart / (double)f.QuadPart;
}
static void yield_slice(void) { Sleep(0); }
static DWORD slot;
static void slot_make(void) {
  slot = TlsAlloc();
  TlsSetValue(slot, &slot);
}
static void* slot_get(void) { return TlsGetValue(slot); }
#else
#include <pthread.h>
#include <sched.h>
#include <time.h>
static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}
static void yield_slice(void) { sched_yield(); }
static pthread_key_t slot;
static void slot_make(void) {
  pthread_key_create(&slot, NULL);
  pthread_setspecific(slot, &slot);
}
static void* slot_get(void) { return pthread_getspecific(slot); }
#endif

enum { rounds = 25 };

static _Thread_local int tls_word = 1;
static volatile long sink;

/* Spins for `seconds` of work that touches no shared word. */
static void work(double seconds) {
  const double end = now() + seconds;
  while (now() < end) {
  }
}

static double region(int t, int reps) {
  const double t0 = now();
  for (int r = 0; r < reps; ++r) {
#pragma omp parallel num_threads(t)
    sink = 0;
  }
  return (now() - t0) / reps;
}

static double loop_region(int t, int reps) {
  const double t0 = now();
  for (int r = 0; r < reps; ++r) {
#pragma omp parallel num_threads(t)
#pragma omp for schedule(static)
    for (int i = 0; i < t; ++i) sink = i;
  }
  return (now() - t0) / reps;
}

static double barrier(int t, int reps) {
  double elapsed = 0.0;
#pragma omp parallel num_threads(t)
  {
#pragma omp barrier
    const double t0 = now();
    for (int r = 0; r < reps; ++r) {
#pragma omp barrier
    }
#pragma omp master
    elapsed = now() - t0;
  }
  return elapsed / reps;
}

/* Called through a pointer, so that the compiler can neither fold the runtime's queries (it knows
 * them to be constant within a region) nor hoist a thread-local address out of the loop. */
static int read_tls(void) { return tls_word; }
static int read_slot(void) { return slot_get() != NULL; }
static int give_up_slice(void) {
  yield_slice();
  return 1;
}

/* Each thread of the team calls `fn` reps times; the slowest thread's time per call. */
static double per_thread(int t, int reps, int (*fn)(void)) {
  double slowest = 0.0;
#pragma omp parallel num_threads(t)
  {
    long acc = 0;
#pragma omp barrier
    const double t0 = now();
    for (int r = 0; r < reps; ++r) acc += fn();
    const double mine = now() - t0;
    sink = acc;
#pragma omp critical(runtime_costs_max)
    if (mine > slowest) slowest = mine;
  }
  return slowest / reps;
}

static double num_threads(int t, int reps) { return per_thread(t, reps, omp_get_num_threads); }
static double in_parallel(int t, int reps) { return per_thread(t, reps, omp_in_parallel); }
static double tls(int t, int reps) { return per_thread(t, reps, read_tls); }
static double tls_api(int t, int reps) { return per_thread(t, reps, read_slot); }
static double yield(int t, int reps) { return per_thread(t, reps, give_up_slice); }

static double critical(int t, int reps) {
  long count = 0;
  const double t0 = now();
#pragma omp parallel num_threads(t)
  for (int r = 0; r < reps; ++r) {
#pragma omp critical(runtime_costs_probe)
    ++count;
  }
  sink = count;
  return (now() - t0) / ((double)reps * t);
}

static double omp_lock(int t, int reps) {
  omp_lock_t lock;
  omp_init_lock(&lock);
  long count = 0;
  const double t0 = now();
#pragma omp parallel num_threads(t)
  for (int r = 0; r < reps; ++r) {
    omp_set_lock(&lock);
    ++count;
    omp_unset_lock(&lock);
  }
  omp_destroy_lock(&lock);
  sink = count;
  return (now() - t0) / ((double)reps * t);
}

/* The task loop's pattern: thread 0 works and records, the others poll. With `atomic_wait` the
 * pollers ask only after the record count moved since their last ask. */
static double poll(int t, int tasks, int atomic_wait) {
  const double task = 20e-6;
  atomic_long done = 0;
  double elapsed = 0.0;
#pragma omp parallel num_threads(t)
  {
#pragma omp barrier
    if (omp_get_thread_num() == 0) {
      const double t0 = now();
      for (int i = 0; i < tasks; ++i) {
        work(task);
#pragma omp critical(runtime_costs_table)
        atomic_fetch_add(&done, 1);
      }
      elapsed = now() - t0;
    } else {
      long seen = -1;
      for (;;) {
        if (atomic_wait)
          while (atomic_load(&done) == seen) {
          }
        long d;
#pragma omp critical(runtime_costs_table)
        d = atomic_load(&done);
        if (d >= tasks) break;
        seen = d;
        if (!atomic_wait) yield_slice();
      }
    }
  }
  return elapsed / tasks - task;
}
static double poll_critical(int t, int reps) { return poll(t, reps, 0); }
static double poll_atomic(int t, int reps) { return poll(t, reps, 1); }

/* Whether `name` is one of the comma-separated names of `list`. */
static int listed(const char* list, const char* name) {
  const size_t n = strlen(name);
  for (const char* p = list; *p != '\0';) {
    const char* end = strchr(p, ',');
    const size_t len = end != NULL ? (size_t)(end - p) : strlen(p);
    if (len == n && strncmp(p, name, n) == 0) return 1;
    if (end == NULL) break;
    p = end + 1;
  }
  return 0;
}

struct Probe {
  const char* name;
  double (*run)(int t, int reps);
  int reps;
};

int main(int argc, char** argv) {
  static const int fallback[] = {2, 4, 8};
  int teams[16], nteams = 0, first = 1;
  const char* only = NULL;
  if (argc > 1 && (argv[1][0] < '0' || argv[1][0] > '9')) only = argv[first++];
  for (int i = first; i < argc && nteams < 16; ++i) teams[nteams++] = atoi(argv[i]);
  if (nteams == 0)
    for (; nteams < 3; ++nteams) teams[nteams] = fallback[nteams];
  slot_make();
  const struct Probe probes[] = {
      {"region", region, 100},
      {"loop_region", loop_region, 100},
      {"barrier", barrier, 100},
      {"num_threads", num_threads, 100000},
      {"in_parallel", in_parallel, 100000},
      {"tls", tls, 100000},
      {"tls_api", tls_api, 100000},
      {"yield", yield, 1000},
      {"critical", critical, 1000},
      {"omp_lock", omp_lock, 1000},
      {"poll_critical", poll_critical, 100},
      {"poll_atomic", poll_atomic, 100},
  };
  for (size_t p = 0; p < sizeof probes / sizeof probes[0]; ++p) {
    if (only != NULL && !listed(only, probes[p].name)) continue;
    for (int i = 0; i < nteams; ++i) {
      const int t = teams[i];
      probes[p].run(t, probes[p].reps / 10 + 1); /* warm the team */
      double best = 1e30;
      for (int r = 0; r < rounds; ++r) {
        const double s = probes[p].run(t, probes[p].reps);
        if (s < best) best = s;
      }
      printf("%s\t%d\t%.1f\n", probes[p].name, t, best * 1e9);
      fflush(stdout);
    }
  }
  return 0;
}
