// Stand-in tables of the real multiply's dispatched families for the front and partition tests.
//
// Every CPU type's slot holds a test member: the single-thread multiply is the type 0 driver, and
// the tile workers, block sizes and copies follow their contracts (the packed layouts of CPU type 2)
// in plain loops. Each worker call is recorded, so a test can see which partition ran and how it
// cut C.
#pragma once

#include <mutex>
#include <vector>

#include "core/types.h"

namespace qel::test {

enum class Worker { Single, Tile, TileSse41, Tile1d, Abcopy };

struct Call {
  Worker worker;
  Int row0, col0, rows, cols, k;
};

/// The calls since the last `reset`, with their place in the C registered there.
class Recorder {
 public:
  void reset(const double* c, Int ldc);
  void record(Worker w, const double* c, Int rows, Int cols, Int k);
  std::vector<Call> calls(Worker w) const;
  std::size_t count(Worker w) const { return calls(w).size(); }

 private:
  mutable std::mutex mu_;
  const double* c_ = nullptr;
  Int ldc_ = 1;
  std::vector<Call> calls_;
};

Recorder& recorder();

}  // namespace qel::test
