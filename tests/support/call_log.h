// A log of the calls that a blocked routine makes to its complex multiply and to its block steps,
// for tests that hold the routine's loops against worked examples.
//
// A place is named by the array it lies in and its row and column offsets from 0 ("B172,0");
// a place in no named array is a work square, named by its leading dimension ("W/128").
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace qel::test {

struct NamedArray {
  char name;
  const zcomplex* base;
  std::size_t size;
  Int ld;
};

inline std::vector<std::string> call_log;
inline std::vector<NamedArray> call_arrays;

/// Empties the log and names the arrays that its places refer to.
inline void start_call_log(std::initializer_list<NamedArray> arrays) {
  call_log.clear();
  call_arrays = arrays;
}

inline std::string call_place(const zcomplex* p, Int ld) {
  const std::less<const zcomplex*> before;
  for (const NamedArray& x : call_arrays)
    if (!before(p, x.base) && before(p, x.base + x.size)) {
      const Int off = p - x.base;
      return x.name + std::to_string(off % x.ld) + "," + std::to_string(off / x.ld);
    }
  return "W/" + std::to_string(ld);
}

inline char op_letter(Op op) { return op == Op::NoTrans ? 'N' : op == Op::Trans ? 'T' : 'C'; }

/// A multiply that only records "<transa><transb> MxNxK <a> <b> <c>". A call with an empty
/// result changes nothing and is not recorded.
inline void logged_zgemm(Op ta, Op tb, Int m, Int n, Int k, zcomplex, const zcomplex* a, Int lda,
                         const zcomplex* b, Int ldb, zcomplex, zcomplex* c, Int ldc) {
  if (m < 1 || n < 1) return;
  call_log.push_back(std::string{op_letter(ta), op_letter(tb)} + " " + std::to_string(m) + "x" +
                     std::to_string(n) + "x" + std::to_string(k) + " " + call_place(a, lda) + " " +
                     call_place(b, ldb) + " " + call_place(c, ldc));
}

/// Records a block step on the m x n block at b: "<tag> MxN <b>".
inline void log_call_step(std::string_view tag, Int m, Int n, const zcomplex* b, Int ldb) {
  call_log.push_back(std::string{tag} + " " + std::to_string(m) + "x" + std::to_string(n) + " " +
                     call_place(b, ldb));
}

}  // namespace qel::test
