// The Windows module's spin-then-sleep semaphores and mutex lock, called by the names that the
// OpenMP runtime calls and bound to them at link time as in the module, and hammered from several
// threads: counts balance exactly, a waiter asleep after its spin is woken by a later post,
// trywait and getvalue see the free tokens, a null or destroyed semaphore is refused, and a
// waiter that loses its processor while it spins makes the waits sleep at once. Each semaphore
// case runs on both forms: a count with a sleeping place behind it, and the count in the word
// alone, as sem_init leaves a semaphore that can have no memory.
#include <windows.h>
// After windows.h, as in the library.
#include <immintrin.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>
#include <vector>

#include "check.h"
#include "platform/windows_waits.h"

namespace {

using qel::platform::semaphore_count;

enum class Form { counted, in_word };
const Form forms[] = {Form::counted, Form::in_word};
const char* name(Form f) { return f == Form::counted ? "counted" : "in the word"; }

void make(sem_t* s, Form f, unsigned value) {
  if (f == Form::counted)
    CHECK(sem_init(s, 0, value) == 0, "sem_init failed with errno %d", errno);
  else
    qel::platform::semaphore_init_in_word(s, value);
}

// How long a waiter spins on this processor before it sleeps, in whole milliseconds and at least
// one: the time of the spin's pauses, measured once. Sleeps that must outlast a spin are twice it.
int spin_ms() {
  static const int ms = [] {
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    for (std::int64_t i = 0; i < qel::platform::wait_spin_pauses; ++i) _mm_pause();
    QueryPerformanceCounter(&t1);
    return 1 + static_cast<int>((t1.QuadPart - t0.QuadPart) * 1000 / f.QuadPart);
  }();
  return ms;
}

// Polls `done` for up to ten seconds; a lost wake shows as a failure here, not as a hang.
template <class Done>
bool within_ten_seconds(Done done) {
  for (int ms = 0; ms < 10000; ++ms) {
    if (done()) return true;
    Sleep(1);
  }
  return done();
}

// Free tokens as trywait and getvalue see them, and the arguments that sem_init refuses.
void test_tokens(Form f) {
  sem_t s;
  make(&s, f, 2);
  int v = -1;
  CHECK(sem_getvalue(&s, &v) == 0 && v == 2, "%s: getvalue gave %d, not 2", name(f), v);
  CHECK(sem_trywait(&s) == 0 && sem_trywait(&s) == 0, "%s: trywait did not take two tokens", name(f));
  errno = 0;
  CHECK(sem_trywait(&s) == -1 && errno == EAGAIN, "%s: trywait without a token: errno %d", name(f), errno);
  CHECK(sem_post(&s) == 0 && sem_getvalue(&s, &v) == 0 && v == 1, "%s: after a post getvalue gave %d",
        name(f), v);
  CHECK(sem_wait(&s) == 0 && sem_getvalue(&s, &v) == 0 && v == 0, "%s: after a wait getvalue gave %d",
        name(f), v);
  CHECK(semaphore_count(&s) == 0, "%s: count %lld", name(f), static_cast<long long>(semaphore_count(&s)));
  CHECK(sem_destroy(&s) == 0, "%s: destroy failed", name(f));
  if (f != Form::counted) return;
  errno = 0;
  CHECK(sem_init(&s, 0, static_cast<unsigned>(SEM_VALUE_MAX) + 1u) == -1 && errno == EINVAL,
        "a value above the maximum: errno %d", errno);
  errno = 0;
  CHECK(sem_init(&s, 1, 0) == -1 && errno == EPERM, "a semaphore shared between processes: errno %d", errno);
}

// A null pointer and a destroyed semaphore of either form: every call reports EINVAL, and so does
// getvalue without a place for the value.
void test_no_semaphore() {
  const struct {
    const char* name;
    int (*call)(sem_t*);
  } calls[] = {{"wait", [](sem_t* s) { return sem_wait(s); }},
               {"trywait", [](sem_t* s) { return sem_trywait(s); }},
               {"post", [](sem_t* s) { return sem_post(s); }},
               {"destroy", [](sem_t* s) { return sem_destroy(s); }},
               {"getvalue", [](sem_t* s) {
                  int v = 0;
                  return sem_getvalue(s, &v);
                }}};
  sem_t destroyed[2];
  for (int i = 0; i < 2; ++i) {
    make(&destroyed[i], forms[i], 1);
    CHECK(sem_destroy(&destroyed[i]) == 0, "%s: destroy failed", name(forms[i]));
  }
  for (sem_t* s : {static_cast<sem_t*>(nullptr), &destroyed[0], &destroyed[1]})
    for (const auto& c : calls) {
      errno = 0;
      CHECK(c.call(s) == -1 && errno == EINVAL, "%s on %s: errno %d", c.name,
            s == nullptr ? "a null pointer" : "a destroyed semaphore", errno);
    }
  sem_t s;
  make(&s, Form::counted, 1);
  errno = 0;
  CHECK(sem_getvalue(&s, nullptr) == -1 && errno == EINVAL, "getvalue without a place: errno %d", errno);
  CHECK(semaphore_count(&s) == 1, "getvalue without a place changed the count");
  sem_destroy(&s);
}

// A waiter that has spun out and gone to sleep is woken by a post made afterwards; while it
// sleeps, getvalue gives 0 and destroy refuses. In the word a waiter polls instead of sleeping.
void test_sleeper(Form f) {
  sem_t s;
  make(&s, f, 0);
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    sem_wait(&s);
    woke.store(true);
  });
  if (f == Form::counted) {
    CHECK(within_ten_seconds([&] { return semaphore_count(&s) < 0; }), "the waiter did not go to sleep");
    int v = -1;
    CHECK(sem_getvalue(&s, &v) == 0 && v == 0, "getvalue with a sleeper gave %d", v);
    errno = 0;
    CHECK(sem_destroy(&s) == -1 && errno == EBUSY, "destroy with a sleeper: errno %d", errno);
  } else {
    Sleep(20 + 2 * spin_ms());
  }
  CHECK(!woke.load(), "%s: the waiter returned without a token", name(f));
  sem_post(&s);
  const bool woken = within_ten_seconds([&] { return woke.load(); });
  CHECK(woken, "%s: the post did not wake the waiter", name(f));
  if (!woken) sem_post(&s);
  waiter.join();
  CHECK(semaphore_count(&s) == 0, "%s: count %lld after the wake", name(f),
        static_cast<long long>(semaphore_count(&s)));
  sem_destroy(&s);
}

// Producers post in bursts, with pauses longer than the spin so that waiters go to sleep between
// them; consumers take with wait and with trywait. Every token is taken once and none is left.
void test_balance(Form f) {
  constexpr int producers = 4, consumers = 4, per_thread = 20000;
  sem_t s;
  make(&s, f, 0);
  std::atomic<int> finished{0};
  std::vector<std::thread> team;
  for (int p = 0; p < producers; ++p)
    team.emplace_back([&] {
      for (int i = 1; i <= per_thread; ++i) {
        sem_post(&s);
        if (i % 2000 == 0) Sleep(2 * spin_ms());
      }
    });
  for (int c = 0; c < consumers; ++c)
    team.emplace_back([&, c] {
      for (int i = 0; i < per_thread; ++i) {
        if (c % 2 == 0)
          sem_wait(&s);
        else
          while (sem_trywait(&s) != 0) SwitchToThread();
      }
      finished.fetch_add(1);
    });
  const bool all = within_ten_seconds([&] { return finished.load() == consumers; });
  CHECK(all, "%s: %d of %d consumers finished: tokens were lost", name(f), finished.load(), consumers);
  if (!all)
    for (int i = 0; i < consumers * per_thread; ++i) sem_post(&s);
  for (std::thread& t : team) t.join();
  if (all) {
    CHECK(semaphore_count(&s) == 0, "%s: count %lld at the end", name(f),
          static_cast<long long>(semaphore_count(&s)));
    errno = 0;
    CHECK(sem_trywait(&s) == -1 && errno == EAGAIN, "%s: a token was left over", name(f));
  }
  sem_destroy(&s);
}

// Threads add to a plain counter under the lock; one in every 4000 holds it long enough that the
// others spin out and sleep. A statically initialised mutex works as well, and an error of the
// blocking lock comes through.
void test_mutex() {
  constexpr int threads = 8, per_thread = 20000;
  static pthread_mutex_t shared = PTHREAD_MUTEX_INITIALIZER;
  long total = 0;
  std::vector<std::thread> team;
  for (int t = 0; t < threads; ++t)
    team.emplace_back([&] {
      for (int i = 1; i <= per_thread; ++i) {
        pthread_mutex_lock(&shared);
        ++total;
        if (i % 4000 == 0) Sleep(2 * spin_ms());
        pthread_mutex_unlock(&shared);
      }
    });
  for (std::thread& t : team) t.join();
  CHECK(total == static_cast<long>(threads) * per_thread, "the sum under the lock is %ld", total);

  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
  pthread_mutex_t checked;
  pthread_mutex_init(&checked, &attr);
  CHECK(pthread_mutex_lock(&checked) == 0, "an error-checking mutex was not taken");
  const int again = pthread_mutex_lock(&checked);
  CHECK(again == EDEADLK, "taking an error-checking mutex twice gave %d", again);
  pthread_mutex_unlock(&checked);
  pthread_mutex_destroy(&checked);
  pthread_mutexattr_destroy(&attr);
}

// A waiter that spins on a processor which another thread keeps busy loses it to that thread
// within a time slice; from then on the waits sleep after their first attempt. The two threads
// share the lowest processor of the process, and the busy one runs for far longer than a slice.
void test_lost_processor() {
  DWORD_PTR process = 0, system = 0;
  CHECK(GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0, "no affinity mask");
  const DWORD_PTR one = process & (~process + 1);
  const DWORD_PTR before = SetThreadAffinityMask(GetCurrentThread(), one);
  sem_t s;
  make(&s, Form::counted, 0);
  std::thread waiter([&] {
    SetThreadAffinityMask(GetCurrentThread(), one);
    sem_wait(&s);
  });
  LARGE_INTEGER f, t0, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t0);
  do QueryPerformanceCounter(&t);
  while (!qel::platform::waits_sleep_at_once() && (t.QuadPart - t0.QuadPart) < f.QuadPart);
  CHECK(qel::platform::waits_sleep_at_once(), "a waiter that lost its processor for a second kept spinning");
  sem_post(&s);
  waiter.join();
  SetThreadAffinityMask(GetCurrentThread(), before);
  sem_destroy(&s);
}

}  // namespace

int main() {
  for (Form f : forms) {
    test_tokens(f);
    test_sleeper(f);
    test_balance(f);
  }
  test_no_semaphore();
  test_mutex();
  // Last, since the waits sleep at once for a while after it: the same counts and wakes then.
  test_lost_processor();
  CHECK(qel::platform::waits_sleep_at_once(), "the waits no longer sleep at once for the second balance");
  for (Form f : forms) test_balance(f);
  test_mutex();
  return check_report();
}
