// The list of registered benchmarks.
#include "registry.h"

namespace qel::bench {
namespace {
// The list is built on the first call, so an add from another file's static initializer finds it
// ready, whatever order the files initialize in.
std::vector<Entry>& list() {
  static std::vector<Entry> all;
  return all;
}
}  // namespace

bool add(const char* name, Measure measure, std::initializer_list<Int> sizes, Body body) {
  // Leaves threads at 0, the run's own count.
  list().push_back(Entry{name, measure, std::vector<Int>(sizes), body});
  return true;
}

bool add_on_threads(const char* name, Measure measure, int threads, std::initializer_list<Int> sizes,
                    Body body) {
  list().push_back(Entry{name, measure, std::vector<Int>(sizes), body, threads});
  return true;
}

const std::vector<Entry>& entries() { return list(); }

}  // namespace qel::bench
