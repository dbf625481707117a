// The benchmark registry. A routine joins with one line in its folder's bench source:
//
//   const bool registered = qel::bench::add("dgemm", qel::bench::Measure::flops, {256, 1024},
//       [](benchmark::State& state, qel::Int n) { ...; return 2.0 * n * n * n; });
//
// The body sets up a problem of size n, runs `for (auto _ : state)` over one call, and returns the
// work of one call: floating-point operations (Measure::flops) or bytes moved (Measure::bytes).
// The report gives each routine's rate as a share of the limit or of the streaming rate measured
// right after it in the same run. Measure::calls has nothing to compare with and reports the time
// of one call.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/types.h"

namespace qel::bench {

enum class Measure { flops, bytes, calls };

using Body = double (*)(benchmark::State& state, Int n);

struct Entry {
  std::string name;
  Measure measure;
  std::vector<Int> sizes;
  Body body;
  /// The library's thread count for this entry, 0 for the run's own count.
  int threads = 0;
};

/// Registers a routine's benchmark for each size; returns true so that it can start a variable.
bool add(const char* name, Measure measure, std::initializer_list<Int> sizes, Body body);
/// The same on `threads` threads of the library in every run, the OpenMP default left at the
/// run's count: a host that asks for fewer or more threads than the runtime would start.
bool add_on_threads(const char* name, Measure measure, int threads, std::initializer_list<Int> sizes,
                    Body body);
/// Every registered entry, in the order of registration.
const std::vector<Entry>& entries();

/// The machine's references for `threads` threads, best of `runs` runs of about `seconds` each:
/// the limit (independent mulpd and addpd on registers, flop/s) and the streaming rate
/// (y += a*x far out of cache, bytes/s).
double limit_flops(int threads, int runs, double seconds);
double stream_bytes(int threads, int runs, double seconds);

}  // namespace qel::bench
