// Spin-then-sleep semaphores and mutex locks for the Windows module's OpenMP runtime.
//
// The module's link binds the runtime's semaphore calls and its mutex lock to the __wrap_ forms
// of windows_waits.cpp. Besides the constants of the spin, this gives their test the state in
// which every wait sleeps after its first attempt, the form that a semaphore takes when sem_init
// can have no memory, and a look at its count.
#pragma once

#include <cstdint>

namespace qel::platform {

/// How many pause instructions a waiting thread spins through before it sleeps: the count with
/// which the runtime of the Linux build spins on its futex word, so that the two modules wait
/// alike on one processor (about 11 ms on the processors measured, where 1 ms left the threads
/// of a multiply asleep through the uneven ends of their shares).
inline constexpr std::int64_t wait_spin_pauses = 300000;

/// A round of 64 pauses of a spin that lasts this long, in microseconds, means that the spinning
/// thread lost its processor to another meanwhile: far longer than the round itself (about 2 us)
/// or an interrupt, and shorter than any time slice of the system's scheduler.
inline constexpr std::int64_t wait_lost_processor_us = 200;

/// How long, in milliseconds, every wait sleeps after its first attempt once a spinning thread has
/// lost its processor. The first full spin after it looks at the machine again.
inline constexpr std::int64_t wait_sleep_at_once_ms = 1000;

/// Makes every wait sleep after its first attempt until the performance counter reaches `until`
/// (or a later end already set), as a spin that lost its processor does.
void note_processor_shared(std::int64_t until);

/// True while every wait sleeps after its first attempt.
bool waits_sleep_at_once();

/// Makes `*sem` a semaphore of `value` tokens held in the word itself: no memory, and waiters that
/// find no token poll instead of sleeping.
void semaphore_init_in_word(void** sem, unsigned value);

/// The count behind the semaphore `*sem`: its free tokens, or minus the number of its sleepers.
std::int64_t semaphore_count(void* const* sem);

}  // namespace qel::platform
