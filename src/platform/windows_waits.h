// Spin-then-sleep semaphores and mutex locks for the Windows module's OpenMP runtime.
//
// The module's link binds the runtime's semaphore calls and its mutex lock to the __wrap_ forms
// of windows_waits.cpp. These two entries are for their test: the form that a semaphore takes
// when sem_init can have neither memory nor a system semaphore, and a look at its count.
#pragma once

#include <cstdint>

namespace qel::platform {

/// How long a waiting thread spins before it sleeps, in microseconds.
inline constexpr std::int64_t wait_spin_microseconds = 1000;

/// Makes `*sem` a semaphore of `value` tokens held in the word itself: no memory and no system
/// semaphore, and waiters that find no token poll instead of sleeping.
void semaphore_init_in_word(void** sem, unsigned value);

/// The count behind the semaphore `*sem`: its free tokens, or minus the number of its sleepers.
std::int64_t semaphore_count(void* const* sem);

}  // namespace qel::platform
