// Guarded arrays: the test fixture for every routine that takes a matrix or a vector.
//
// The elements a routine may read hold the test's values; the padding rows of each column
// (between the row count and the leading dimension) hold canaries that must come back unchanged;
// and the array ends just before an unreadable page, so a read past the end faults. The start can
// be put on either 16-byte phase, since a caller's array is aligned to 8 bytes only.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/types.h"

namespace qel::test {

/// Where the unreadable pages lie: behind the end only, or also just before the start.
enum class Guard : std::uint8_t { behind, both_sides };

/// Raw memory of `bytes` whose end touches an unreadable page, its start on the given 16-byte
/// phase (0 or 8). The bytes between the end of the data and the page are part of the padding.
/// With both sides guarded the start touches an unreadable page instead (phase 0), and the end
/// touches the other one when `bytes` is a whole number of pages.
class GuardedBuffer {
 public:
  GuardedBuffer(std::size_t bytes, int phase, Guard guard = Guard::behind);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;
  void* data() const { return data_; }

 private:
  void* map_ = nullptr;
  std::size_t map_bytes_ = 0;
  void* data_ = nullptr;
};

/// A canary that no routine computes: a NaN with a payload of our own.
inline double canary() {
  const std::uint64_t bits = 0x7FF4DEADBEEF1234ULL;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
inline bool is_canary(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof d);
  return bits == 0x7FF4DEADBEEF1234ULL;
}
inline bool is_canary(zcomplex z) { return is_canary(z.re) && is_canary(z.im); }

inline double quiet_nan() { return std::nan(""); }

/// A column-major m x n matrix with leading dimension ld in guarded memory. Entries start as
/// canaries; fill the ones the routine may read with `fill_random` or by hand.
template <Scalar T>
class GuardedMatrix {
 public:
  GuardedMatrix(Int m, Int n, Int ld, int phase = 0, Guard guard = Guard::behind)
      : m_(m), n_(n), ld_(ld < 1 ? 1 : ld), buf_(bytes(m, n, ld_), phase, guard) {
    T* p = data();
    for (std::size_t i = 0; i < elements(); ++i) p[i] = make_canary();
  }

  T* data() const { return static_cast<T*>(buf_.data()); }
  Int rows() const { return m_; }
  Int cols() const { return n_; }
  Int ld() const { return ld_; }
  T& operator()(Int i, Int j) const { return data()[i + j * ld_]; }

  /// Fills every entry (i, j), i < m, j < n, with values uniform in [-1, 1).
  void fill_random(std::uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (Int j = 0; j < n_; ++j)
      for (Int i = 0; i < m_; ++i) {
        if constexpr (is_complex<T>) {
          const double re = u(gen);
          (*this)(i, j) = T{re, u(gen)};
        } else {
          (*this)(i, j) = u(gen);
        }
      }
  }

  /// True when every padding entry (rows m..ld-1 of each column, and the tail) is still a canary.
  bool padding_intact() const {
    const T* p = data();
    for (std::size_t k = 0; k < elements(); ++k) {
      const Int i = static_cast<Int>(k) % ld_, j = static_cast<Int>(k) / ld_;
      if ((i >= m_ || j >= n_) && !is_canary(p[k])) return false;
    }
    return true;
  }

  std::vector<T> copy() const {
    std::vector<T> v(elements());
    std::memcpy(v.data(), data(), v.size() * sizeof(T));
    return v;
  }

 private:
  static T make_canary() {
    if constexpr (is_complex<T>) {
      return T{canary(), canary()};
    } else {
      return canary();
    }
  }
  static std::size_t bytes(Int m, Int n, Int ld) {
    const Int cols = n < 1 ? 1 : n;
    const Int last = (m < 1 ? 1 : m);
    return static_cast<std::size_t>((cols - 1) * ld + last) * sizeof(T);
  }
  std::size_t elements() const { return bytes(m_, n_, ld_) / sizeof(T); }

  Int m_, n_, ld_;
  GuardedBuffer buf_;
};

/// A vector of n entries with increment inc (either sign) in guarded memory; the entries between
/// the strided elements are canaries.
template <Scalar T>
class GuardedVector {
 public:
  GuardedVector(Int n, Int inc, int phase = 0) : n_(n), inc_(inc), mat_(1, span(n, inc), 1, phase) {}
  /// Element i (0-based, in the order the routine walks it).
  T& operator[](Int i) const {
    const Int step = inc_ < 0 ? -inc_ : inc_;
    const Int pos = inc_ >= 0 ? i * step : (n_ - 1 - i) * step;
    return mat_.data()[pos];
  }
  T* data() const { return mat_.data(); }
  Int inc() const { return inc_; }
  Int size() const { return n_; }
  void fill_random(std::uint64_t seed) {
    GuardedMatrix<T> tmp(n_, 1, n_ < 1 ? 1 : n_);
    tmp.fill_random(seed);
    for (Int i = 0; i < n_; ++i) (*this)[i] = tmp(i, 0);
  }
  bool padding_intact() const {
    const Int step = inc_ < 0 ? -inc_ : inc_;
    for (Int k = 0; k < span(n_, inc_); ++k)
      if (k > 0 && (step == 0 || k % step != 0 || k / step >= n_) && !is_canary(mat_.data()[k])) return false;
    return true;
  }

 private:
  static Int span(Int n, Int inc) {
    const Int step = inc < 0 ? -inc : inc;
    return n < 1 ? 1 : (n - 1) * step + 1;
  }
  Int n_, inc_;
  GuardedMatrix<T> mat_;
};

}  // namespace qel::test
