// Kernel dispatchers: one per kernel family, bound to the running CPU type's variant on first call.
//
// A dispatcher holds a table of four variants (def, sse3, ssse3, sse42) and one slot. The first
// call asks the CPU type, stores table[type] in the slot and calls it; later calls cost one load,
// one test and one indirect call. A race on the first call only repeats the same store. Families
// without a variant of some CPU type name the typed `noop` there.
#pragma once

#include <array>
#include <atomic>

#include "service/cpu.h"

namespace qel {

template <class Fn>
class Dispatcher;

template <class R, class... Args>
class Dispatcher<R(Args...)> {
 public:
  using Fn = R(Args...);

  constexpr Dispatcher(Fn* def, Fn* sse3, Fn* ssse3, Fn* sse42) : table_{def, sse3, ssse3, sse42} {}

  R operator()(Args... args) const {
    Fn* f = slot_.load(std::memory_order_relaxed);
    if (f == nullptr) [[unlikely]] {
      f = table_[static_cast<unsigned>(qel_serv_cpu_detect())];
      slot_.store(f, std::memory_order_relaxed);
    }
    return f(args...);
  }

  /// The variant that CPU type `t` runs, for tests that call each type's code directly.
  Fn* variant(qel_cpu_type t) const { return table_[static_cast<unsigned>(t)]; }

 private:
  std::array<Fn*, 4> table_;
  mutable std::atomic<Fn*> slot_{nullptr};
};

/// The empty variant of a family that has none for some CPU type: does nothing, returns nothing.
template <class Fn>
struct Noop;
template <class... Args>
struct Noop<void(Args...)> {
  static void call(Args...) {}
};
/// `qel_blas_noop<F>` is the typed no-op of family signature F.
template <class Fn>
inline constexpr Fn* qel_blas_noop = &Noop<Fn>::call;

}  // namespace qel
