// The frame of every Fortran-style LAPACK export.
//
// An export takes every argument by address, integers and logicals as 32-bit values; the body it
// wraps takes 64-bit integers. `LapackFrame` does everything between the two: it widens the
// integer scalars, gives each integer or logical array a 64-bit temporary from the work allocator,
// installs the interface error handler, calls the body and narrows what the body wrote back.
//
// Writing an export
// -----------------
//   extern "C" QEL_EXPORT void dgetrf(const std::int32_t* m, const std::int32_t* n, double* a,
//                                     const std::int32_t* lda, std::int32_t* ipiv, std::int32_t* info) {
//     LapackFrame f("DGETRF", info);
//     const Int m_ = f.in(m), n_ = f.in(n), lda_ = f.in(lda);
//     Int* piv = f.out_array(ipiv, std::min(m_, n_));
//     f.run([&](Int& inf) { qel_lapack_dgetrf(m_, n_, a, lda_, piv, inf); });
//   }
//
// 1. Construct the frame first with the body's six-character, blank-padded name and the caller's
//    info. An export with workspace sizes passes their addresses too, `{lwork, liwork}`: a size of
//    -1 asks a workspace query.
// 2. Widen the scalars: `in` for inputs (logicals too), `out` for outputs (sdim, rank, ilo, ...),
//    `in_out` for values the body may change (ifst, ilst). `out` and `in_out` return a reference
//    to hand to the body; both start from the caller's value and are stored back in every call,
//    so one that the body did not write comes back as it was.
// 3. Make the array temporaries, with the count the export assumes (the caller's length):
//      out_array      pivots and other results: count entries narrowed back;
//      in_array       pivots read by the body: count entries widened in, nothing back;
//      in_out_array   column pivots: count entries each way;
//      int_workspace  an integer workspace whose entry 0 may carry an answer (iwork);
//      bool_workspace a logical workspace (bwork), made only when `used`;
//      select_array   selection flags read by the body (select), made only when `used`.
//    `picks_subset(option)` is the test for `used`: the option is "S" or "s", the only mode in
//    which the body sorts or reads the flags. An array not made reaches the body as null.
//    A count below 1 copies nothing; an iwork sized by liwork counts max(1, liwork), so that the
//    answer of a query with liwork = -1 reaches iwork[0].
// 4. `run` calls the body with the frame's info; everything else happens there.
// 5. Exports with a selection function put it in the routine's slot first with a
//    `SelectionScope` and hand the body the slot's adaptor (`qel_iface_dselect2` ...).
//
// The hidden lengths of the character options are neither declared nor read, so callers may pass
// them or not; character options and real or complex arrays go to the body unchanged.
//
// What `run` guarantees
// ---------------------
// - A temporary the heap refuses: the body is not called; code 1000 is reported under the
//   routine's name, info becomes -1000 and nothing else of the caller's is touched.
// - Otherwise `qel_iface_xerbla` is installed and the body runs; then every integer output is
//   stored (a query and a bad argument included), the arrays copied back as their kinds say, and
//   info is stored last.
// - A negative info (a bad argument) copies no array back, not even a workspace's entry 0: the
//   temporaries may hold anything, and the caller's array behind a bad size (liwork = 0) may
//   hold no entry at all.
// - A workspace query makes one-entry temporaries, copies no array in, and copies back only
//   entry 0 of an integer workspace, which carries the answer. Callers may pass dummies. An
//   answer beyond the 32-bit range is stored as the range's end, never as its wrapped low half.
// - Entry 0 of every temporary starts as 0; a workspace's entry 0 is copied back only when its
//   count is at least 1, so a caller's empty array is never written.
// - Only bit 0 of a logical counts; the frame itself tests none.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "core/types.h"

namespace qel {

/// The caller's selection functions: Fortran LOGICAL results of 32 bits, arguments by address.
/// An eigenvalue is selected when bit 0 of the result is set.
using dselect2_fn = std::int32_t (*)(const double* wr, const double* wi);
using dselect3_fn = std::int32_t (*)(const double* alphar, const double* alphai, const double* beta);
using zselect1_fn = std::int32_t (*)(const void* w);  // w points to one complex eigenvalue

/// The selection slots of `dgees`, `dgges` and `zgees`. Each thread has its own, so concurrent
/// calls with different functions do not meet; an export saves and restores its slot round the
/// call, so a selection function may itself call the export.
extern constinit thread_local dselect2_fn dgees_user_select;
extern constinit thread_local dselect3_fn dgges_user_selctg;
extern constinit thread_local zselect1_fn zgees_user_select;

/// The adaptors the bodies receive in place of the caller's function: each calls the function in
/// its slot with the same pointers and returns its result sign-extended. The body must call them
/// on the export's thread. An empty slot (the caller passed null) selects nothing.
Int qel_iface_dselect2(const double* wr, const double* wi);
Int qel_iface_dselect3(const double* alphar, const double* alphai, const double* beta);
Int qel_iface_zselect1(const zcomplex* w);

/// Holds the caller's function in a selection slot for the duration of one export call.
template <class Fn>
class SelectionScope {
 public:
  SelectionScope(Fn& slot, Fn fn) : slot_(slot), saved_(slot) { slot_ = fn; }
  ~SelectionScope() { slot_ = saved_; }
  SelectionScope(const SelectionScope&) = delete;
  SelectionScope& operator=(const SelectionScope&) = delete;

 private:
  Fn& slot_;
  Fn saved_;
};

/// The option asks for a subset ("S" or "s"): the mode in which bwork and select are used.
constexpr bool picks_subset(const char* option) { return *option == 'S' || *option == 's'; }

class LapackFrame {
 public:
  LapackFrame(std::string_view name, std::int32_t* info,
              std::initializer_list<const std::int32_t*> work_sizes = {});
  ~LapackFrame();
  LapackFrame(const LapackFrame&) = delete;
  LapackFrame& operator=(const LapackFrame&) = delete;

  /// True when one of the workspace sizes is -1.
  bool query() const { return query_; }

  static Int in(const std::int32_t* v) { return *v; }
  Int& out(std::int32_t* v) { return scalar(v); }
  Int& in_out(std::int32_t* v) { return scalar(v); }

  Int* out_array(std::int32_t* a, Int count) { return array(Kind::output, nullptr, a, count); }
  Int* in_array(const std::int32_t* a, Int count) { return array(Kind::input, a, nullptr, count); }
  Int* in_out_array(std::int32_t* a, Int count) { return array(Kind::in_out, a, a, count); }
  Int* int_workspace(std::int32_t* a, Int count) { return array(Kind::int_work, nullptr, a, count); }
  Int* bool_workspace(std::int32_t* a, Int count, bool used) {
    return used ? array(Kind::bool_work, nullptr, a, count) : nullptr;
  }
  Int* select_array(const std::int32_t* a, Int count, bool used) {
    return used ? array(Kind::select, a, nullptr, count) : nullptr;
  }

  /// Calls `body(info)` unless a temporary is missing, then narrows everything back.
  template <class Body>
  void run(Body&& body) {
    if (!begin()) return;
    body(info_);
    finish();
  }

 private:
  enum class Kind : std::uint8_t { output, input, in_out, int_work, bool_work, select };
  struct Scalar {
    std::int32_t* caller;
    Int value;  // the caller's value widened, then what the body writes
  };
  struct Temp {
    Kind kind;
    std::int32_t* to;  // the caller's array that receives entries, or null
    Int count;
    Int* block;
  };

  Int& scalar(std::int32_t* v);
  // `from` is the caller's array that fills the temporary (input kinds), `to` the one that receives it.
  Int* array(Kind kind, const std::int32_t* from, std::int32_t* to, Int count);
  bool begin();
  void finish();

  std::string_view name_;
  std::int32_t* info_caller_;
  Int info_;
  bool query_ = false;
  bool missing_ = false;  // a temporary could not be made
  int n_scalars_ = 0, n_temps_ = 0;
  std::array<Scalar, 4> scalars_{};
  std::array<Temp, 6> temps_{};  // one of each kind; an export has at most one
  Int spare_ = 0;                // handed out when the scalar slots are exhausted, which also fails the call
};

}  // namespace qel
