/*
 * Builds one random call of an export and judges what the call did to memory, standard output and
 * info. A case's generator depends on the seed and iteration alone, and every helper draws from it
 * in sequence, so the order of helper calls is part of what a replay reproduces. The helpers also
 * leave state for later steps: the position of a bad argument, whether the call is a query, and
 * the list of guarded arrays. Options therefore come before the matrices whose leading dimension
 * depends on them, and arrays are complete before `Case::call` snapshots them, runs the export and
 * compares. File-level globals hold the text of the running call, so that a signal handler can
 * print it without formatting anything.
 */
#include "sweep_support.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
#include <utility>

namespace qel::test::sweep {
namespace {

// As a double this pattern is a NaN, which is unequal even to itself, so canaries are compared as
// bytes and never as numbers.
constexpr std::uint64_t word_canary = 0x7FF4DEADBEEF1234ULL;
constexpr std::uint32_t int_canary = 0x7EADBEEFU;

// Any word size other than 8 is handled as 4.
void put_canary(std::byte* p, int word_bytes) {
  if (word_bytes == 8) {
    std::memcpy(p, &word_canary, 8);
  } else {
    std::memcpy(p, &int_canary, 4);
  }
}
bool is_canary_word(const std::byte* p, int word_bytes) {
  if (word_bytes == 8) return std::memcmp(p, &word_canary, 8) == 0;
  return std::memcmp(p, &int_canary, 4) == 0;
}

// The call that runs now, for the crash and hang report; written before each call.
char g_running[8192] = "(no call yet)";
// Starts as the length of the initial text, 13 characters, so the handler can write g_running even
// before the first call.
std::size_t g_running_len = 13;
std::uint64_t g_seed = 0, g_iteration = 0;

// Runs inside a signal handler, possibly with a corrupted heap, so it restricts itself to write,
// _exit, signal and raise on text prepared earlier; no stdio and no allocation.
void report_and_die(int sig) {
  const char* what =
      sig == SIGALRM ? "\nsweep: the call did not return in time: " : "\nsweep: the call crashed: ";
  (void)!write(2, what, std::strlen(what));
  (void)!write(2, g_running, g_running_len);
  (void)!write(2, "\n", 1);
  // The default action must be back before the raise, or the signal would enter this handler again
  // instead of ending the process with its own status. A timeout leaves with exit code 3.
  std::signal(sig, SIG_DFL);
  if (sig == SIGALRM) _exit(3);
  std::raise(sig);
}

}  // namespace

void install_crash_report() {
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM}) std::signal(sig, report_and_die);
}

namespace {

void set_running(const std::string& call) {
  const int n = std::snprintf(
      g_running, sizeof g_running,
      "seed %llu iteration %llu (replay with QEL_TEST_SWEEP_SEED=%llu "
      "QEL_TEST_SWEEP_ONE=%llu): %s",
      static_cast<unsigned long long>(g_seed), static_cast<unsigned long long>(g_iteration),
      static_cast<unsigned long long>(g_seed), static_cast<unsigned long long>(g_iteration), call.c_str());
  // snprintf returns the length the full text would have had, so a 9000-character call must be cut
  // to the 8191 that were stored; an encoding error (negative) becomes 0.
  g_running_len = std::min(sizeof g_running - 1, static_cast<std::size_t>(n < 0 ? 0 : n));
}

}  // namespace

// Called before the row builds its arguments, so a crash during building already names the right
// iteration. The two numbers must be stored before set_running, which formats them.
void set_iteration(std::uint64_t seed, std::uint64_t iteration) {
  g_seed = seed;
  g_iteration = iteration;
  set_running("(building the arguments)");
}

// Members initialize in declaration order: the buffer's size needs tail_bytes_, and data_ needs
// the buffer. Three doubles with a tail take 64 + 24 + 64 = 152 bytes.
Array::Array(std::string name, std::size_t words, int word_bytes, int phase, bool tail, bool readonly,
             std::size_t spare)
    : name_(std::move(name)),
      words_(words),
      word_bytes_(word_bytes),
      tail_bytes_(tail ? guard_bytes : 0),
      readonly_(readonly),
      spare_(spare),
      buffer_(guard_bytes + words * static_cast<std::size_t>(word_bytes) + tail_bytes_, phase),
      data_(static_cast<std::byte*>(buffer_.data()) + guard_bytes),
      padding_(words, false) {
  std::byte* p = static_cast<std::byte*>(buffer_.data());
  const std::size_t total = guard_bytes + words * static_cast<std::size_t>(word_bytes) + tail_bytes_;
  // Data words get the canary too, so an array that nobody fills, such as workspace, reaches the
  // export holding canaries.
  for (std::size_t k = 0; k < total; k += static_cast<std::size_t>(word_bytes)) put_canary(p + k, word_bytes);
}

Array::~Array() = default;

// Overwrites the word, so it must precede the snapshot and must not hit a word whose data matters;
// set_fixed sets the same mask but keeps the value. k is not range-checked.
void Array::set_padding(std::size_t k) {
  padding_[k] = true;
  put_canary(data_ + k * static_cast<std::size_t>(word_bytes_), word_bytes_);
}

void Array::snapshot() {
  const std::size_t n = words_ * static_cast<std::size_t>(word_bytes_);
  before_.assign(data_, data_ + n);
}

// Needs an earlier snapshot(), since the data words are compared with before_. Guards are compared
// with the canary itself and need none.
std::string Array::check(bool frozen) const {
  const std::size_t wb = static_cast<std::size_t>(word_bytes_);
  const std::byte* start = static_cast<const std::byte*>(buffer_.data());
  // Guard words are numbered by distance from the data: with 8-byte words, k = 56 is word 1, right
  // before the start, and k = 0 is word 8.
  for (std::size_t k = 0; k < guard_bytes; k += wb)
    if (!is_canary_word(start + k, word_bytes_))
      return name_ + ": guard word " + std::to_string((guard_bytes - k) / wb) +
             " before the start was written";
  for (std::size_t k = 0; k < tail_bytes_; k += wb)
    if (!is_canary_word(data_ + words_ * wb + k, word_bytes_))
      return name_ + ": guard word " + std::to_string(k / wb) + " after the end was written";
  for (std::size_t k = 0; k < words_; ++k) {
    // Bitwise, so an untouched NaN counts as unchanged, while 0.0 turned into -0.0 counts as a
    // change.
    const bool same = std::memcmp(data_ + k * wb, before_.data() + k * wb, wb) == 0;
    if (same) continue;
    if (padding_[k]) return name_ + ": padding word " + std::to_string(k) + " was written";
    if (readonly_) return name_ + ": read-only word " + std::to_string(k) + " was changed";
    // The first spare_ words stay writable even in a frozen call.
    if (frozen && k >= spare_) return name_ + ": word " + std::to_string(k) + " was changed";
  }
  return {};
}

// The unsigned arithmetic wraps, which is well defined. With bad_target_ in 0..15, a case with 5
// checked arguments turns bad in 5/16 of that quarter, about 8% of the time.
Case::Case(std::uint64_t seed, std::uint64_t iteration, std::string export_name)
    : rng_(seed * 0x9E3779B97F4A7C15ULL + iteration * 0xD1B54A32D192ED03ULL + 1),
      name_(std::move(export_name)) {
  rng_.discard(4);
  // One call in four has one bad argument: the one whose turn among the checked arguments is
  // bad_target_ (none when the export has fewer).
  if (chance(0.25)) bad_target_ = below(16);
}

// Each call with a positive position uses up one turn, so at most one returns true per case. A
// position of 0 or less means unchecked and uses no turn.
bool Case::bad(int position) {
  if (position <= 0) return false;
  if (checked_++ != bad_target_) return false;
  // data_bad may have set a position already, and the export is expected to report the lowest: 7
  // by its data and then 3 here gives 3.
  if (bad_pos_ == 0 || position < bad_pos_) bad_pos_ = position;
  desc_ << " [bad " << position << ']';
  return true;
}

void Case::data_bad(int position) {
  if (bad_pos_ != 0 && bad_pos_ < position) return;
  bad_pos_ = position;
  desc_ << " [bad " << position << " by its data]";
}

// Weighted draw among the pool entries that fit under `cap`. With cap 4 the weights add up to 26;
// r = 17 passes 0, 1 and 2 (4 + 6 + 6), leaving 1, which falls within the weight of 3. A negative
// cap leaves no entry and gives 0.
int Case::size(const char* name, int cap) {
  static constexpr std::pair<int, int> pool[] = {{0, 4},  {1, 6},  {2, 6},   {3, 5},  {4, 5},  {5, 4},
                                                 {7, 4},  {8, 4},  {13, 3},  {16, 2}, {17, 2}, {33, 2},
                                                 {65, 2}, {66, 1}, {129, 1}, {200, 1}};
  int total = 0;
  for (auto [v, w] : pool)
    if (v <= cap) total += w;
  int r = below(total), v = 0;
  for (auto [value, w] : pool) {
    // Must skip the same entries as the sum above, or r would run against weights that were never
    // counted.
    if (value > cap) continue;
    if (r < w) {
      v = value;
      break;
    }
    r -= w;
  }
  log(name, v);
  return v;
}

// The good size is drawn and logged first, so a bad case shows the name twice in the description;
// the last value is the one passed.
int Case::dim(int position, const char* name, int cap) {
  const int v = size(name, cap);
  if (bad(position)) {
    const int wrong = -1 - below(3);
    log(name, wrong);
    return wrong;
  }
  return v;
}

// For a minimum of 5 the good values are 5, 6, 7, 8 and 12, and the bad one is 4. For a minimum of
// 0 the bad one is 0 with floor_one and -1 without.
int Case::ld(int position, const char* name, int minimum, bool floor_one) {
  const int least = floor_one ? std::max(1, minimum) : minimum;
  if (bad(position)) {
    log(name, least - 1);
    return least - 1;
  }
  const int v = least + (chance(0.5) ? 0 : one_of({1, 2, 3, 7}));
  log(name, v);
  return v;
}

// An unchecked increment short-circuits past bad() and so takes no turn among the checked
// arguments.
int Case::inc(int position, const char* name, bool checked) {
  if (checked && bad(position)) {
    log(name, 0);
    return 0;
  }
  const int v = one_of({1, 1, 1, -1, -1, 2, -2, 3, -5});
  log(name, v);
  return v;
}

// `letters` must be non-empty capitals, because lower case is made by shifting from 'A' to 'a'.
char Case::opt(int position, const char* name, const char* letters) {
  if (bad(position)) {
    bad_option_ = true;
    log(name, '#');
    return '#';
  }
  const char c = letters[below(static_cast<int>(std::strlen(letters)))];
  const char v = chance(0.5) ? c : static_cast<char>(c - 'A' + 'a');
  log(name, v);
  return v;
}

int Case::code(int position, const char* name, std::initializer_list<int> codes) {
  if (bad(position)) {
    bad_option_ = true;
    // Within 0..127, which every CBLAS enumeration can hold: a value beyond its range would make
    // the cast to it undefined here, before the library sees it.
    const int wrong = one_of({0, 99, 127});
    log(name, wrong);
    return wrong;
  }
  const int v = one_of(codes);
  log(name, v);
  return v;
}

int Case::value(int position, const char* name, int good, int wrong) {
  const int v = bad(position) ? wrong : good;
  log(name, v);
  return v;
}

// Infinity is tried only after NaN was not chosen, so it comes up in about 1.9% of draws. Either
// one clears plain_ for the whole case.
double Case::scalar(const char* name) {
  double v;
  if (chance(0.03)) {
    v = std::numeric_limits<double>::quiet_NaN();
    plain_ = false;
  } else if (chance(0.02)) {
    v = chance(0.5) ? HUGE_VAL : -HUGE_VAL;
    plain_ = false;
  } else {
    v = one_of({0.0, 1.0, 1.0, -1.0, 0.5, 2.0, 0.0}) + (chance(0.4) ? uniform() : 0.0);
  }
  log(name, v);
  return v;
}

// Drawn once and remembered, so every workspace of one call agrees on the mode: 10% query, 30%
// minimum, 60% optimal.
Work Case::work_mode() {
  if (!work_chosen_) {
    work_chosen_ = true;
    const double r = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
    work_ = r < 0.1 ? Work::query : r < 0.4 ? Work::minimum : Work::optimal;
  }
  return work_;
}

// Call it after the arguments that `ask` uses are built and after allow_report, because in optimal
// mode it runs the export right here.
int Case::lwork(int position, const char* name, int minimum, const std::function<double()>& ask, bool known) {
  if (bad(position)) {
    log(name, minimum - 1);
    return minimum - 1;
  }
  int v = minimum;
  Work mode = work_mode();
  // Without a known minimum there is nothing exact to test at the lower limit, so the export is
  // asked instead.
  if (mode == Work::minimum && !known) mode = Work::optimal;
  switch (mode) {
    case Work::query:
      query_ = true;
      v = -1;
      break;
    case Work::minimum:
      break;
    case Work::optimal:
      // With a bad argument the query would only report it.
      if (bad_pos_ == 0) {
        // The query can crash or hang as well, so it is announced first; call() replaces the text
        // later.
        set_running(description() + " (workspace query)");
        testing::internal::CaptureStdout();
        const double answer = ask();
        const std::string out = testing::internal::GetCapturedStdout();
        if (!out.empty() && !allowed_report(out)) fail(std::string("the query printed: ") + out);
        // Written as a negation so that a NaN answer fails too. If the query printed something,
        // the size is not judged.
        if (!(answer >= minimum || !out.empty()))
          fail(std::string(name) + " query answered " + std::to_string(answer) + ", below the minimum " +
               std::to_string(minimum));
        // A NaN or an answer of 1e8 or more leaves v at the minimum, which also keeps the
        // conversion to int in range.
        if (answer > minimum && answer < 1e8) v = static_cast<int>(answer);
      }
      break;
  }
  log(name, v);
  return v;
}

// At least one word is allocated even for an empty array. Holding each Array by unique_ptr keeps
// the returned reference valid while arrays_ grows.
Array& Case::add(std::string name, std::size_t words, int word_bytes, bool readonly, std::size_t spare) {
  const int phase = chance(0.5) ? 0 : 8;
  arrays_.push_back(std::make_unique<Array>(std::move(name), std::max<std::size_t>(words, 1), word_bytes,
                                            phase, chance(0.5), readonly, spare));
  return *arrays_.back();
}

// `ld` counts entries and `w` doubles per entry: with ld 5 and w 2, entry (1, 2) starts at double
// (2 * 5 + 1) * 2 = 22. Only the rows x cols entries are written, so canaries in the gaps survive.
void Case::fill(double* p, int rows, int cols, int ld, int w, Data data) {
  auto at = [&](int i, int j) -> double* { return p + (static_cast<std::size_t>(j) * ld + i) * w; };
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < rows; ++i)
      for (int k = 0; k < w; ++k) at(i, j)[k] = uniform();
  if (data == Data::plain || rows == 0 || cols == 0 || !chance(0.15)) return;
  plain_ = false;
  // The number indexes `kinds` and selects the switch case, so both must keep the same order.
  const int kind = below(8);
  const int ri = below(rows), rj = below(cols);
  static constexpr const char* kinds[] = {"nan",  "inf",  "subnormal",       "huge",
                                          "tiny", "zero", "repeated-column", "zero-column"};
  desc_ << " [" << kinds[kind] << ']';
  auto scale_all = [&](double s) {
    for (int j = 0; j < cols; ++j)
      for (int i = 0; i < rows; ++i)
        for (int k = 0; k < w; ++k) at(i, j)[k] *= s;
  };
  switch (kind) {
    case 0:
      at(ri, rj)[0] = std::numeric_limits<double>::quiet_NaN();
      break;
    case 1:
      at(ri, rj)[below(w)] = chance(0.5) ? HUGE_VAL : -HUGE_VAL;
      break;
    case 2:
      // Entries are at most 1 in magnitude, so all land below 2^-1022, the smallest normal double.
      scale_all(0x1p-1060);
      break;
    case 3:
      scale_all(1e300);
      break;
    case 4:
      scale_all(1e-300);
      break;
    case 5:
      // Negative entries become -0.0, so both signs of zero occur.
      scale_all(0.0);
      break;
    case 6:
      // Changes nothing when rj is 0.
      for (int i = 0; i < rows; ++i)
        for (int k = 0; k < w; ++k) at(i, rj)[k] = at(i, 0)[k];
      break;
    default:
      for (int i = 0; i < rows; ++i)
        for (int k = 0; k < w; ++k) at(i, rj)[k] = 0.0;
      break;
  }
}

// Negative sizes from a bad argument are clamped here, for storage only. With 3 rows, 2 columns
// and ld 5, rows 3 and 4 of both columns become padding; an empty matrix is padding throughout.
double* Case::matrix(const char* name, int rows, int cols, int ld, int w, bool readonly, Data data) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  const int lds = std::max({ld, rows, 1});
  Array& a = add(name, static_cast<std::size_t>(std::max(cols, 1)) * lds * w, 8, readonly, 0);
  for (int j = 0; j < std::max(cols, 1); ++j)
    for (int i = 0; i < lds; ++i)
      if (i >= rows || j >= cols)
        for (int k = 0; k < w; ++k) a.set_padding((static_cast<std::size_t>(j) * lds + i) * w + k);
  fill(a.doubles(), rows, cols, lds, w, data);
  return a.doubles();
}

// A row-major matrix is stored as its column-major transpose: 3 x 5 becomes 5 x 3 with a minimum
// ld of 5.
Mat Case::cblas_matrix(int position, const char* name, bool row_major, int rows, int cols, int w,
                       bool readonly, Data data) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  // After a bad option the export may read the shape either way round, so ld must fit both, or it
  // could be a second bad argument.
  const int minimum = bad_option_ ? std::max(rows, cols) : row_major ? cols : rows;
  const int ldv = ld(position, name, minimum);
  double* p = row_major ? matrix(name, cols, rows, std::max(ldv, minimum), w, readonly, data)
                        : matrix(name, rows, cols, std::max(ldv, minimum), w, readonly, data);
  return {p, ldv};
}

// For n = 4 and inc = -2 the span is 7: entries 0, 2, 4 and 6 hold data, the others are padding.
// The sign does not affect the storage, and the lowest address is returned.
double* Case::vector(const char* name, int n, int inc, int w, bool readonly, Data data) {
  n = std::max(n, 0);
  const int step = std::max(std::abs(inc), 1);
  const int span = n == 0 ? 1 : (n - 1) * step + 1;
  Array& a = add(name, static_cast<std::size_t>(span) * w, 8, readonly, 0);
  for (int k = 0; k < span; ++k)
    if (n == 0 || k % step != 0)
      for (int q = 0; q < w; ++q) a.set_padding(static_cast<std::size_t>(k) * w + q);
  // Treats the vector as one row whose columns lie `step` apart, which skips the padding.
  fill(a.doubles(), 1, n, step, w, data);
  return a.doubles();
}

double* Case::array(const char* name, int count, int w, bool readonly, Data data) {
  count = std::max(count, 0);
  Array& a = add(name, static_cast<std::size_t>(std::max(count, 1)) * w, 8, readonly, 0);
  if (count == 0)
    for (int q = 0; q < w; ++q) a.set_padding(static_cast<std::size_t>(q));
  fill(a.doubles(), count, 1, count, w, data);
  return a.doubles();
}

// Left unfilled, so a routine that reads workspace before writing it picks up canary NaNs.
double* Case::work(const char* name, int count, int w) {
  Array& a =
      add(name, static_cast<std::size_t>(std::max(count, 1)) * w, 8, false, static_cast<std::size_t>(w));
  return a.doubles();
}

int* Case::int_work(const char* name, int count) {
  return add(name, static_cast<std::size_t>(std::max(count, 1)), 4, false, 1).ints();
}

// The ints hold canaries until the row stores its own values, which it must do before call().
int* Case::int_array(const char* name, int count, bool readonly) {
  Array& a = add(name, static_cast<std::size_t>(std::max(count, 0)), 4, readonly, 0);
  if (count <= 0) a.set_padding(0);
  return a.ints();
}

// Finds the array by its address and does nothing if none matches. `ld` must be the spacing used
// for storage. For n = 3 and upper, entries (1,0), (2,0) and (2,1) become fixed.
void Case::keep_out_of_triangle(const double* p, int n, int ld, int w, bool upper) {
  for (auto& a : arrays_) {
    if (a->doubles() != p) continue;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        if (upper ? i > j : i < j)
          for (int k = 0; k < w; ++k) a->set_fixed((static_cast<std::size_t>(j) * ld + i) * w + k);
  }
}

double* Case::zscalar(const char* name) {
  double* z = array(name, 1, 2, true);
  z[0] = scalar(name);
  z[1] = chance(0.5) ? 0.0 : scalar(name);
  return z;
}

// All its words are spare, so they may change even in a frozen call; the guards still apply.
int* Case::int_output(const char* name, int count) {
  return add(name, static_cast<std::size_t>(count), 4, false, static_cast<std::size_t>(count)).ints();
}

// Exactly one line is accepted, and it must begin with the report of a listed position.
bool Case::allowed_report(const std::string& out) const {
  return std::count(out.begin(), out.end(), '\n') == 1 &&
         std::any_of(reports_.begin(), reports_.end(), [&](int pos) {
           return out.rfind("QEL ERROR: Parameter " + std::to_string(pos) + " was incorrect on entry to ",
                            0) == 0;
         });
}

// Snapshots come last before the run, since anything stored in an array afterwards would look like
// a write by the export.
bool Case::call(const std::function<void()>& run) {
  for (auto& a : arrays_) a->snapshot();
  set_running(description());
  testing::internal::CaptureStdout();
  run();
  const std::string out = testing::internal::GetCapturedStdout();
  const bool frozen = bad_pos_ != 0 || query_;
  for (auto& a : arrays_)
    if (std::string fault = a->check(frozen); !fault.empty()) fail(fault);
  // A bad argument takes precedence over a query: the report is required even with lwork = -1.
  if (bad_pos_ != 0) {
    const std::string want =
        "QEL ERROR: Parameter " + std::to_string(bad_pos_) + " was incorrect on entry to ";
    if (out.rfind(want, 0) != 0 || std::count(out.begin(), out.end(), '\n') != 1)
      fail("expected the report of parameter " + std::to_string(bad_pos_) + ", printed: " + out);
  } else if (!out.empty() && !allowed_report(out)) {
    fail("a good call printed: " + out);
  }
  // Also false when an earlier step failed, such as the query in lwork.
  return !failed_;
}

// A bad argument at position 5 requires exactly -5. Otherwise the negated positions from
// allow_report are accepted too, for a query as well.
bool Case::info(int info, int lo, int hi, std::initializer_list<int> also) {
  bool ok;
  if (bad_pos_ != 0) {
    ok = info == -bad_pos_;
  } else if (query_) {
    ok = info == 0 || std::find(reports_.begin(), reports_.end(), -info) != reports_.end();
  } else {
    ok = (info >= lo && info <= hi) || std::find(also.begin(), also.end(), info) != also.end() ||
         std::find(reports_.begin(), reports_.end(), -info) != reports_.end();
  }
  if (!ok)
    fail("info " + std::to_string(info) + " is outside [" + std::to_string(lo) + ", " + std::to_string(hi) +
         "]");
  return ok;
}

// ADD_FAILURE does not leave the function, so one case can record several faults.
void Case::fail(const std::string& what) {
  failed_ = true;
  ADD_FAILURE() << description() << ": " << what;
}

}  // namespace qel::test::sweep
