// Spin-then-sleep semaphores and mutex locks for the Windows module's OpenMP runtime.
//
// The module's link binds the runtime's semaphore calls and its mutex lock to the __wrap_ forms
// of windows_waits.cpp. These two entries are for their test: the form that a semaphore takes
// when sem_init can have neither memory nor a system semaphore, and a look at its count.
#pragma once

#include <cstdint>

namespace qel::platform {

/// How many pause instructions a waiting thread spins through before it sleeps: the count with
/// which the runtime of the Linux build spins on its futex word, so that the two modules wait
/// alike on one processor (about 11 ms on the processors measured, where 1 ms left the threads
/// of a multiply asleep through the uneven ends of their shares).
inline constexpr std::int64_t wait_spin_pauses = 300000;

/// Makes `*sem` a semaphore of `value` tokens held in the word itself: no memory and no system
/// semaphore, and waiters that find no token poll instead of sleeping.
void semaphore_init_in_word(void** sem, unsigned value);

/// The count behind the semaphore `*sem`: its free tokens, or minus the number of its sleepers.
std::int64_t semaphore_count(void* const* sem);

}  // namespace qel::platform
