// The CBLAS enumeration codes and the option letters they become for the column-major request.
//
// A row-major request is handed on as the column-major request of the transposed problem: the
// triangle and side codes flip, the diagonal keeps its letter, and a transpose code keeps or
// flips its letter as the wrapper's routine needs (`trans_letter` gives both readings).
#pragma once

#include <cstdint>

namespace qel {

inline constexpr std::int32_t cblas_row_major = 101, cblas_col_major = 102;
inline constexpr std::int32_t cblas_no_trans = 111, cblas_trans = 112, cblas_conj_trans = 113;
inline constexpr std::int32_t cblas_upper = 121, cblas_lower = 122;
inline constexpr std::int32_t cblas_non_unit = 131, cblas_unit = 132;
inline constexpr std::int32_t cblas_left = 141, cblas_right = 142;

inline constexpr bool valid_layout(std::int32_t c) { return c == cblas_row_major || c == cblas_col_major; }
inline constexpr bool valid_trans(std::int32_t c) { return c >= cblas_no_trans && c <= cblas_conj_trans; }
inline constexpr bool valid_uplo(std::int32_t c) { return c == cblas_upper || c == cblas_lower; }
inline constexpr bool valid_diag(std::int32_t c) { return c == cblas_non_unit || c == cblas_unit; }
inline constexpr bool valid_side(std::int32_t c) { return c == cblas_left || c == cblas_right; }

/// "N", "T" or "C" for a valid transpose code.
inline constexpr char trans_letter(std::int32_t c) {
  return c == cblas_no_trans ? 'N' : (c == cblas_trans ? 'T' : 'C');
}
/// The letter of the transposed problem where the matrix itself is read transposed: 111 gives
/// "T", 112 and 113 give "N" (the complex wrappers add their conjugations).
inline constexpr char flipped_trans_letter(std::int32_t c) { return c == cblas_no_trans ? 'T' : 'N'; }
/// "U" or "L"; a row-major request flips the triangle.
inline constexpr char uplo_letter(std::int32_t c, bool row_major) {
  return (c == cblas_upper) != row_major ? 'U' : 'L';
}
/// "N" or "U", whatever the layout.
inline constexpr char diag_letter(std::int32_t c) { return c == cblas_unit ? 'U' : 'N'; }
/// "L" or "R"; a row-major request flips the side.
inline constexpr char side_letter(std::int32_t c, bool row_major) {
  return (c == cblas_left) != row_major ? 'L' : 'R';
}

}  // namespace qel
