// Results recorded bit for bit: a hash of every output of a fixed set of calls, compared against
// the hash that the same calls gave under the same processor profile when the table was made. A
// change in the order of a sum, a block size, a threshold or a branch shows here even where a
// residual test stays within its bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/types.h"

namespace qel::test {

/// FNV-1a over the bytes of every output.
struct Hash {
  std::uint64_t h = 1469598103934665603ULL;
  void bytes(const void* p, std::size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= c[i];
      h *= 1099511628211ULL;
    }
  }
  template <class T>
  void add(const std::vector<T>& v) {
    bytes(v.data(), v.size() * sizeof(T));
  }
  template <class T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
};

/// A fixed stream of values in [-1, 1).
struct Stream {
  std::uint64_t s;
  double next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) * 0x1.0p-53 * 2 - 1;
  }
  template <class T>
  T value() {
    if constexpr (is_complex<T>) {
      const double re = next();
      return zcomplex{re, next()};
    } else {
      return next();
    }
  }
};

/// The hash each case gave, by processor profile and then by case name.
using RecordedTable = std::map<std::string, std::map<std::string, std::uint64_t>>;

/// Compares `got` with the hash that `table` holds for case `name` under the profile that
/// QEL_TEST_PROFILE names (type0 when unset); the message gives the entry to record.
void expect_recorded(const RecordedTable& table, const std::string& name, const Hash& got);

}  // namespace qel::test
