// The machinery of the random sweep over the exports: one random case of one export, with its
// arguments drawn from a seeded generator and every array in guarded memory.
//
// A table row builds its call through a `Case`: sizes, leading dimensions, increments, options
// and arrays come from the case's helpers, which log each value (so that a failure names the
// whole call) and, at one randomly chosen checked argument, may give a bad value in place of a
// good one. `Case::call` then runs the export and checks what every call must do: the guard
// words around each array and the padding inside it are untouched, read-only arrays come back
// bit for bit, a bad argument is reported with its position and changes nothing, a good call
// prints nothing, and a workspace query writes only work(1).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/guarded.h"

namespace qel::test::sweep {

/// How a workspace size is chosen: what a query answers, the documented minimum, or a query
/// call itself (lwork = -1), which must write only work(1).
enum class Work { optimal, minimum, query };

/// One array of 8-byte words (doubles, or pairs for complex) or 4-byte ints, with guard words
/// on both sides and a mask of the words that the routine may write.
class Array {
 public:
  /// `tail` puts canary words after the data; without it the data ends at an unreadable page.
  Array(std::string name, std::size_t words, int word_bytes, int phase, bool tail, bool readonly,
        std::size_t spare);
  ~Array();
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;

  std::byte* bytes() const { return data_; }
  double* doubles() const { return reinterpret_cast<double*>(data_); }
  int* ints() const { return reinterpret_cast<int*>(data_); }
  std::size_t words() const { return words_; }
  const std::string& name() const { return name_; }
  /// The words that a workspace query may write (work(1)); 0 for other arrays.
  std::size_t spare() const { return spare_; }
  /// Marks word k as padding: it holds a canary that must survive every call.
  void set_padding(std::size_t k);
  /// Marks word k as one that the routine must not change, though it holds data.
  void set_fixed(std::size_t k) { padding_[k] = true; }

  void snapshot();
  /// The first fault found since the snapshot, or an empty string: a changed guard or padding
  /// word, a changed read-only word, or (with `frozen`) any changed word but the spare ones.
  std::string check(bool frozen) const;

 private:
  static constexpr std::size_t guard_bytes = 64;
  std::string name_;
  std::size_t words_;
  int word_bytes_;
  std::size_t tail_bytes_;
  bool readonly_;
  std::size_t spare_;
  GuardedBuffer buffer_;
  std::byte* data_;
  std::vector<bool> padding_;
  std::vector<std::byte> before_;
};

/// A matrix argument: its address and the leading dimension passed with it.
struct Mat {
  double* p;
  int ld;
};

/// The kinds of values an array may be filled with. `plain` is finite, well-scaled random data;
/// `any` is that most of the time, and rarely NaN, infinities, subnormals, entries near 1e+-300,
/// all zeros, or a repeated column.
enum class Data { any, plain };

class Case {
 public:
  Case(std::uint64_t seed, std::uint64_t iteration, std::string export_name);

  std::mt19937_64& rng() { return rng_; }
  bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p; }
  int below(int n) { return n <= 0 ? 0 : static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  template <class T>
  T one_of(std::initializer_list<T> values) {
    return values.begin()[below(static_cast<int>(values.size()))];
  }
  double uniform() { return std::uniform_real_distribution<double>(-1.0, 1.0)(rng_); }

  /// Appends `name=value` to the case's description.
  template <class T>
  void log(const char* name, const T& value) {
    desc_ << ' ' << name << '=' << value;
  }
  std::string description() const { return name_ + desc_.str(); }

  /// True when the checked argument at `position` is the one this case makes bad.
  bool bad(int position);
  int bad_position() const { return bad_pos_; }
  /// True once any option argument was made bad: leading dimensions then fit every reading.
  bool bad_option() const { return bad_option_; }
  bool query() const { return query_; }
  /// True when every array so far holds plain data and no scalar is special.
  bool plain() const { return plain_; }

  /// A size from {0, 1, 2, small, a few past the block and threading thresholds}, at most `cap`.
  int size(const char* name, int cap = 200);
  /// A size as `size`, checked at `position` (bad: negative).
  int dim(int position, const char* name, int cap = 200);
  /// A leading dimension of at least max(1, minimum), or of at least `minimum` without
  /// `floor_one` (a rule of ld >= n), checked at `position` (bad: one short).
  int ld(int position, const char* name, int minimum, bool floor_one = true);
  /// An increment of either sign; with `checked`, a bad one is 0.
  int inc(int position, const char* name, bool checked = true);
  /// An option letter from `letters`, in either case; a bad one is '#'.
  char opt(int position, const char* name, const char* letters);
  /// A CBLAS code from `codes`; a bad one is none of them.
  int code(int position, const char* name, std::initializer_list<int> codes);
  /// A general checked value: `good`, or `wrong` when this argument is the bad one.
  int value(int position, const char* name, int good, int wrong);
  /// A scalar: 0, 1, -1, random, and rarely NaN or infinity.
  double scalar(const char* name);
  /// The number of work entries: the queried, the minimum or a query, checked at `position`
  /// (bad: one below the minimum). `ask` runs the export's query with lwork = -1 and returns
  /// work(1). Without a `known` minimum the queried size stands in for it.
  int lwork(int position, const char* name, int minimum, const std::function<double()>& ask,
            bool known = true);
  Work work_mode();
  /// Makes this call a workspace query, for rows that set their sizes themselves.
  void query_all() { query_ = true; }

  /// A column-major rows x cols matrix of `w` doubles per entry (2 for complex), leading
  /// dimension ld (a bad ld is widened for the storage).
  double* matrix(const char* name, int rows, int cols, int ld, int w, bool readonly, Data data = Data::any);
  /// A CBLAS matrix of rows x cols in the given layout; the leading dimension is checked at
  /// `position`.
  Mat cblas_matrix(int position, const char* name, bool row_major, int rows, int cols, int w, bool readonly,
                   Data data = Data::any);
  /// A strided vector of n entries with increment inc.
  double* vector(const char* name, int n, int inc, int w, bool readonly, Data data = Data::any);
  /// A plain array of `count` entries of `w` doubles.
  double* array(const char* name, int count, int w, bool readonly, Data data = Data::plain);
  /// A work array of `count` entries (at least 1) of `w` doubles; a query may write its first.
  double* work(const char* name, int count, int w);
  int* int_work(const char* name, int count);
  int* int_array(const char* name, int count, bool readonly);
  /// An integer output (sdim, rank, m, k and l, ilo and ihi): the exports narrow it back on every
  /// return, a bad argument or a query included.
  int* int_output(const char* name, int count);

  /// Makes the entries of the n x n column-major matrix at p outside the kept triangle (upper
  /// or lower, the diagonal included) ones that the call must not change.
  void keep_out_of_triangle(const double* p, int n, int ld, int w, bool upper);
  /// A complex scalar (two doubles), each part as `scalar`.
  double* zscalar(const char* name);

  /// Makes the argument at `position` bad whatever its value (an ifst for an empty matrix): the
  /// call must report the first bad argument and change nothing.
  void data_bad(int position);
  /// Argument positions that the data may make the routine report (an infinity or a NaN in a
  /// matrix that the routine refuses), with info -position.
  void allow_report(std::initializer_list<int> positions) { reports_.assign(positions); }

  /// Runs the export and checks what every call must do; false when a check failed.
  bool call(const std::function<void()>& run);
  /// Checks info: -position for a bad argument, 0 for a query, else within [lo, hi] or one of
  /// `also` (values that the data may give).
  bool info(int info, int lo, int hi, std::initializer_list<int> also = {});
  /// Fails the case with a message; the description is added.
  void fail(const std::string& what);
  bool failed() const { return failed_; }

 private:
  Array& add(std::string name, std::size_t words, int word_bytes, bool readonly, std::size_t spare);
  void fill(double* p, int rows, int cols, int ld, int w, Data data);
  bool allowed_report(const std::string& out) const;

  std::mt19937_64 rng_;
  std::string name_;
  std::ostringstream desc_;
  int bad_target_ = -1, checked_ = 0, bad_pos_ = 0;
  Work work_ = Work::optimal;
  bool work_chosen_ = false;
  bool bad_option_ = false, query_ = false, plain_ = true, failed_ = false;
  std::vector<std::unique_ptr<Array>> arrays_;
  std::vector<int> reports_;
};

/// One row of the table: an export (or a family of twins) and the builder of one random call.
struct Row {
  const char* name;
  void (*run)(Case&);
};

/// The table of every export: the CBLAS functions, then the LAPACK routines and the services.
std::vector<Row> blas_rows();
std::vector<Row> lapack_rows();

/// Makes a crash or a hang print the call that was running, with the seed and the iteration.
void install_crash_report();
void set_iteration(std::uint64_t seed, std::uint64_t iteration);

}  // namespace qel::test::sweep
