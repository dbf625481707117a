// Spin-then-sleep semaphores and mutex locks for the Windows module's OpenMP runtime.
//
// The module links GCC's OpenMP runtime statically, from the POSIX-threads flavour of MinGW-w64.
// It starts and ends every parallel region, and passes every barrier, through winpthreads'
// semaphores and mutexes, which sleep in the system at once; under Wine every sleep, wake and
// release is a request to one server process that serves all threads in turn. The module's link
// binds the runtime's calls of the names in windows_waits.wrap to the __wrap_ forms below: a post
// that finds nobody asleep makes no system call, a waiter spins a bounded while before it sleeps,
// and a semaphore's sleepers sleep on a condition variable, which needs no system object and
// no server request. Who waits for whom, and so every result and schedule, stays as it was.
//
// A semaphore is a pointer-sized word that the runtime only hands to these functions. It points
// to a count with a lock and a condition variable behind it, or, when sem_init could have no
// memory for them, holds an odd word with the count in its upper bits.
#include <windows.h>
// After windows.h: pthread.h defines macros for names that the system headers declare.
#include <immintrin.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <new>

#include "platform/windows_waits.h"

// winpthreads' own lock, which the link leaves under this name.
extern "C" int __real_pthread_mutex_lock(pthread_mutex_t* mutex);

namespace qel::platform {
namespace {

static_assert(std::atomic_ref<void*>::required_alignment == alignof(void*));

// The end of the current stretch of sleeping at once, in performance-counter ticks; 0 before any.
constinit std::atomic<std::int64_t> g_sleep_until{0};

std::int64_t ticks() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

std::int64_t ticks_per_second() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return f.QuadPart;
}

// Calls `attempt` until it succeeds, with Pauses pause instructions between tries, or until
// `wait_spin_pauses` pauses have passed; true when it succeeded. A round of 64 pauses that takes
// `wait_lost_processor_us` or more means that the system gave the processor to another thread
// meanwhile: other work is waiting for it. A spinning thread then only draws on the processor
// time that the scheduler shares out, and the thread it waits for gets less; sleeping costs
// nothing of it and is woken at once. So the waiter goes to sleep, and every wait of the next
// `wait_sleep_at_once_ms` sleeps after its first attempt. A busy machine is found again by the
// first full spin after that. Yielding instead does not help: a scheduler that moves a yielding
// thread behind the other ready ones, as Linux's does under Wine, keeps the waiter from the
// processor when its token comes.
template <int Pauses, class Attempt>
bool spin(Attempt attempt) {
  if (attempt()) return true;
  std::int64_t last = ticks();
  if (last < g_sleep_until.load(std::memory_order_relaxed)) return false;
  const std::int64_t per_second = ticks_per_second();
  const std::int64_t lost = per_second * wait_lost_processor_us / 1000000;
  for (std::int64_t paused = 0; paused < wait_spin_pauses; paused += 64) {
    for (int i = 0; i < 64 / Pauses; ++i) {
      for (int p = 0; p < Pauses; ++p) _mm_pause();
      if (attempt()) return true;
    }
    const std::int64_t now = ticks();
    if (now - last >= lost) {
      note_processor_shared(now + per_second * wait_sleep_at_once_ms / 1000);
      return false;
    }
    last = now;
  }
  return false;
}

int fail(int error) {
  errno = error;
  return -1;
}

// A count with a sleeping place behind it. The count holds the free tokens, or minus the number
// of threads asleep; only a post that finds sleepers hands out a wake, one for one of them.
// `wakes`, under `lock`, counts the wakes handed out and not yet taken. The sleepers wait on the
// condition variable, whose waits and wakes neither create a system object nor, under Wine,
// pass through the server, whose one queue serves every thread's requests in turn: a wake and
// its answer between two threads took 9 us there on a busy machine, through system semaphores
// 72 us. A cache line of its own, so that the spinning on one semaphore leaves the others alone.
struct alignas(64) Semaphore {
  std::atomic<std::int64_t> count{0};
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE woken = CONDITION_VARIABLE_INIT;
  std::int64_t wakes = 0;
};

// Semaphores given back by sem_destroy, kept for the next sem_init: the runtime makes and destroys
// one for every parallel region, and this spares the heap those calls. A given-back one has no
// sleepers and no wake left, since every wake was taken by a sleeper that has returned. A slot
// holds one or none; exchange and compare-and-swap hand it over whole.
constexpr int spare_slots = 16;
constinit std::atomic<Semaphore*> g_spare[spare_slots]{};

// A spare semaphore, or null. Acquire pairs with the release of spare_give.
Semaphore* spare_take() {
  for (std::atomic<Semaphore*>& slot : g_spare)
    if (slot.load(std::memory_order_relaxed) != nullptr)
      if (Semaphore* s = slot.exchange(nullptr, std::memory_order_acquire)) return s;
  return nullptr;
}

// Keeps `s` for a later sem_init; false when every slot is taken. Release: the thread that takes
// it sees it as this one left it.
bool spare_give(Semaphore* s) {
  for (std::atomic<Semaphore*>& slot : g_spare) {
    Semaphore* none = nullptr;
    if (slot.load(std::memory_order_relaxed) == nullptr &&
        slot.compare_exchange_strong(none, s, std::memory_order_release, std::memory_order_relaxed))
      return true;
  }
  return false;
}

// Takes a free token by compare-and-swap; false when none is free. Acquire on success: the
// thread sees what the poster of the token wrote before its post.
bool take(Semaphore& s) {
  std::int64_t c = s.count.load(std::memory_order_relaxed);
  while (c > 0)
    if (s.count.compare_exchange_weak(c, c - 1, std::memory_order_acquire, std::memory_order_relaxed))
      return true;
  return false;
}

// The in-word form: the count doubled, plus one, so that the word is odd and never a pointer.
bool in_word(void* w) { return (reinterpret_cast<std::uintptr_t>(w) & 1) != 0; }
std::int64_t word_count(void* w) {
  return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(w) >> 1);
}
void* count_word(std::int64_t count) {
  return reinterpret_cast<void*>((static_cast<std::uintptr_t>(count) << 1) | 1);
}

// As take, on the word itself; acquire on success for the same reason.
bool take_in_word(std::atomic_ref<void*> word) {
  void* w = word.load(std::memory_order_relaxed);
  while (word_count(w) > 0)
    if (word.compare_exchange_weak(w, count_word(word_count(w) - 1), std::memory_order_acquire,
                                   std::memory_order_relaxed))
      return true;
  return false;
}

// The word of `sem`, or null for a null pointer as for a destroyed semaphore: each entry below
// reports EINVAL for both. Relaxed loads are enough, since a semaphore reaches other threads only
// after its sem_init, through the runtime's own synchronization, and its form never changes.
void* load_word(sem_t* sem) {
  return sem != nullptr ? std::atomic_ref<void*>(*sem).load(std::memory_order_relaxed) : nullptr;
}

}  // namespace

void note_processor_shared(std::int64_t until) {
  std::int64_t seen = g_sleep_until.load(std::memory_order_relaxed);
  while (seen < until && !g_sleep_until.compare_exchange_weak(seen, until, std::memory_order_relaxed,
                                                              std::memory_order_relaxed)) {
  }
}

bool waits_sleep_at_once() { return ticks() < g_sleep_until.load(std::memory_order_relaxed); }

void semaphore_init_in_word(void** sem, unsigned value) {
  std::atomic_ref<void*>(*sem).store(count_word(value), std::memory_order_relaxed);
}

std::int64_t semaphore_count(void* const* sem) {
  void* w = std::atomic_ref<void*>(*const_cast<void**>(sem)).load(std::memory_order_relaxed);
  if (w == nullptr) return 0;
  if (in_word(w)) return word_count(w);
  return static_cast<Semaphore*>(w)->count.load(std::memory_order_relaxed);
}

// The forms that the link binds the runtime's calls to, with C linkage under the __wrap_ names.

extern "C" int __wrap_sem_init(sem_t* sem, int pshared, unsigned value) {
  if (sem == nullptr || value > static_cast<unsigned>(SEM_VALUE_MAX)) return fail(EINVAL);
  // As winpthreads: no semaphores shared between processes.
  if (pshared != 0) return fail(EPERM);
  // The runtime does not look at what sem_init returns, so a semaphore that cannot have its
  // memory keeps its count in the word and polls: slower, never wrong.
  Semaphore* s = spare_take();
  if (s == nullptr) s = new (std::nothrow) Semaphore;
  if (s == nullptr) {
    semaphore_init_in_word(sem, value);
    return 0;
  }
  s->count.store(value, std::memory_order_relaxed);
  std::atomic_ref<void*>(*sem).store(s, std::memory_order_relaxed);
  return 0;
}

extern "C" int __wrap_sem_destroy(sem_t* sem) {
  void* w = load_word(sem);
  if (w == nullptr) return fail(EINVAL);
  if (!in_word(w)) {
    Semaphore* s = static_cast<Semaphore*>(w);
    if (s->count.load(std::memory_order_relaxed) < 0) return fail(EBUSY);
    if (!spare_give(s)) delete s;
  }
  std::atomic_ref<void*>(*sem).store(nullptr, std::memory_order_relaxed);
  return 0;
}

extern "C" int __wrap_sem_wait(sem_t* sem) {
  void* w = load_word(sem);
  if (w == nullptr) return fail(EINVAL);
  if (in_word(w)) {
    const std::atomic_ref<void*> word(*sem);
    if (spin<1>([&] { return take_in_word(word); })) return 0;
    while (!take_in_word(word)) Sleep(1);
    return 0;
  }
  Semaphore& s = *static_cast<Semaphore*>(w);
  if (spin<1>([&] { return take(s); })) return 0;
  // Takes a token when one has come free meanwhile, or else counts this thread among the
  // sleepers. Acquire: in the first case this pairs with the post's release, as in take.
  if (s.count.fetch_sub(1, std::memory_order_acquire) > 0) return 0;
  // The post that finds this thread counted hands out a wake for it. The lock orders memory, so
  // the poster's writes are seen here.
  AcquireSRWLockExclusive(&s.lock);
  while (s.wakes == 0) SleepConditionVariableSRW(&s.woken, &s.lock, INFINITE, 0);
  --s.wakes;
  ReleaseSRWLockExclusive(&s.lock);
  return 0;
}

extern "C" int __wrap_sem_trywait(sem_t* sem) {
  void* w = load_word(sem);
  if (w == nullptr) return fail(EINVAL);
  const bool took =
      in_word(w) ? take_in_word(std::atomic_ref<void*>(*sem)) : take(*static_cast<Semaphore*>(w));
  return took ? 0 : fail(EAGAIN);
}

extern "C" int __wrap_sem_post(sem_t* sem) {
  void* w = load_word(sem);
  if (w == nullptr) return fail(EINVAL);
  if (in_word(w)) {
    // Release: the taker of this token sees what this thread wrote before the post.
    const std::atomic_ref<void*> word(*sem);
    while (!word.compare_exchange_weak(w, count_word(word_count(w) + 1), std::memory_order_release,
                                       std::memory_order_relaxed)) {
    }
    return 0;
  }
  Semaphore& s = *static_cast<Semaphore*>(w);
  // Release, as above. Once the token is free its taker may destroy the semaphore; a sleeper can
  // only return through the lock, so the wake is given while the lock is held and nothing of
  // the semaphore is touched after its release.
  if (s.count.fetch_add(1, std::memory_order_release) < 0) {
    AcquireSRWLockExclusive(&s.lock);
    ++s.wakes;
    WakeConditionVariable(&s.woken);
    ReleaseSRWLockExclusive(&s.lock);
  }
  return 0;
}

extern "C" int __wrap_sem_getvalue(sem_t* sem, int* value) {
  if (value == nullptr || load_word(sem) == nullptr) return fail(EINVAL);
  // Sleepers are not counted below zero: the value is the number of free tokens.
  const std::int64_t c = semaphore_count(sem);
  *value = c <= 0 ? 0 : (c < INT_MAX ? static_cast<int>(c) : INT_MAX);
  return 0;
}

extern "C" int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex) {
  // Tries every 16 pauses, which leaves the owner's unlock mostly uncontended. Anything but EBUSY
  // ends the spin: 0 is the lock taken; an error is one that the blocking lock reports as well.
  int r = EBUSY;
  spin<16>([&] {
    r = pthread_mutex_trylock(mutex);
    return r != EBUSY;
  });
  return r == 0 ? 0 : __real_pthread_mutex_lock(mutex);
}

}  // namespace qel::platform
