// Scalar and option types shared by every layer.
//
// Inside the library integers are 64-bit (`Int`), complex numbers are `zcomplex` (two doubles, real
// part first) and options are enums parsed once where the arguments are checked. The exported
// boundary converts to and from the 32-bit, character-coded forms.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace qel {

using Int = std::int64_t;

/// A double complex number. The product is the plain four-multiply form, the quotient and the
/// modulus are left to the routines that need them, because their rounding is part of the result.
struct alignas(8) zcomplex {
  double re = 0.0;
  double im = 0.0;

  friend constexpr zcomplex operator+(zcomplex a, zcomplex b) { return {a.re + b.re, a.im + b.im}; }
  friend constexpr zcomplex operator-(zcomplex a, zcomplex b) { return {a.re - b.re, a.im - b.im}; }
  friend constexpr zcomplex operator-(zcomplex a) { return {-a.re, -a.im}; }
  friend constexpr zcomplex operator*(zcomplex a, zcomplex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
  }
  friend constexpr zcomplex operator*(double s, zcomplex a) { return {s * a.re, s * a.im}; }
  friend constexpr zcomplex operator*(zcomplex a, double s) { return {a.re * s, a.im * s}; }
  constexpr zcomplex& operator+=(zcomplex b) { return *this = *this + b; }
  constexpr zcomplex& operator-=(zcomplex b) { return *this = *this - b; }
  constexpr zcomplex& operator*=(zcomplex b) { return *this = *this * b; }
  friend constexpr bool operator==(zcomplex a, zcomplex b) { return a.re == b.re && a.im == b.im; }
};
static_assert(sizeof(zcomplex) == 16 && alignof(zcomplex) == 8);

/// Conjugate with the sign bit of the imaginary part flipped (-0.0 stays distinguishable).
constexpr zcomplex conj(zcomplex a) { return {a.re, -a.im}; }
constexpr double conj(double a) { return a; }
constexpr double real(zcomplex a) { return a.re; }
constexpr double real(double a) { return a; }

template <class T>
concept Scalar = std::same_as<T, double> || std::same_as<T, zcomplex>;

template <Scalar T>
inline constexpr bool is_complex = std::is_same_v<T, zcomplex>;

/// x as an element of type T (imaginary part +0.0).
template <Scalar T>
constexpr T from_real(double x) {
  if constexpr (is_complex<T>) {
    return T{x, 0.0};
  } else {
    return x;
  }
}

enum class Op : std::uint8_t { NoTrans, Trans, ConjTrans };
enum class Uplo : std::uint8_t { Upper, Lower };
enum class Side : std::uint8_t { Left, Right };
enum class Diag : std::uint8_t { NonUnit, Unit };

/// The exact test for 0: a complex value passes only when both parts compare equal to 0.0, either
/// sign counting; a NaN (part) never passes.
constexpr bool is_zero(double x) { return x == 0.0; }
constexpr bool is_zero(zcomplex z) { return z.re == 0.0 && z.im == 0.0; }
/// The exact test for 1: the imaginary part must compare equal to 0.0; a NaN (part) never passes.
constexpr bool is_one(double x) { return x == 1.0; }
constexpr bool is_one(zcomplex z) { return z.re == 1.0 && z.im == 0.0; }

/// Address of element (r, s), counted from 0, of op(X) for X stored with leading dimension ld.
template <class T>
constexpr T* op_at(Op t, T* x, Int ld, Int r, Int s) {
  return t == Op::NoTrans ? x + r + s * ld : x + s + r * ld;
}

/// Option letters as the Fortran-style entries receive them; only the first byte counts.
constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace qel
