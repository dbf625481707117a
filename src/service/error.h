// Error reporting: the replaceable error entry, the default handler and the message catalogue.
//
// LAPACK bodies report through `qel_serv_xerbla`, which calls the installed handler or the
// default; the BLAS checkers reach the default handler directly; the CBLAS functions use
// `qel_serv_cblas_xerbla`. Every road ends in `qel_serv_print`, which prints one catalogue line on
// standard output. Reporting never stops the computation's caller from returning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "core/types.h"

namespace qel {

/// Message numbers of the catalogue that the library prints.
inline constexpr std::int32_t msg_newline = 0, msg_bad_parameter = 6, msg_condition = 7, msg_no_memory = 8,
                              msg_incompatible = 9;

/// Positions with a meaning of their own: 1000 no work memory, 1001 incompatible options.
inline constexpr Int info_no_memory = 1000, info_incompatible = 1001;

/// A handler receives the routine's name (six characters, blank-padded) and the position of the
/// bad argument, or a condition code.
using qel_xerbla_handler = void (*)(std::string_view name, Int info);

void qel_serv_xerbla(std::string_view name, Int info);
void qel_serv_set_xerbla(qel_xerbla_handler handler);
void qel_serv_xerbla_default(std::string_view name, Int info);
/// Prints message 6 for parameter `position` of CBLAS function `routine` ("cblas_dgemm").
void qel_serv_cblas_xerbla(const char* routine, std::int32_t position);

/// One argument of a catalogue message: an integer for %d or a zero-terminated string for %s.
struct MsgArg {
  enum class Kind : std::uint8_t { Number, Text } kind;
  std::int32_t i = 0;
  const char* s = nullptr;
  MsgArg(std::int32_t v) : kind(Kind::Number), i(v) {}  // NOLINT(google-explicit-constructor)
  MsgArg(const char* v) : kind(Kind::Text), s(v) {}     // NOLINT(google-explicit-constructor)
};

/// Formats message `n` with `args` and prints it with a newline; message 0 prints a newline.
/// Without arguments the text is printed as it stands. A formatted line of 512 characters or more
/// ends the process with exit code 8 after two lines that say so.
void qel_serv_print(std::int32_t n, std::initializer_list<MsgArg> args = {});

/// The print buffer: a formatted message and its terminating zero.
inline constexpr std::size_t msg_buffer_size = 512;
using MsgBuffer = char[msg_buffer_size];

/// The text of message `n`: the message module's when it has a usable one (copied into `copy`),
/// else the built-in one. The module is looked for once, under the thread's locale.
const char* qel_serv_msg_text(std::int32_t n, MsgBuffer& copy);
/// The built-in text of message `n`; empty for the numbers that this library never prints.
const char* qel_serv_msg_builtin(std::int32_t n);
/// True when `text` has exactly the conversions of `builtin`, in the same order: a module text
/// is used only then, so that it can never make the formatter read what the caller did not pass.
bool qel_serv_msg_conversions_match(std::string_view text, std::string_view builtin);

}  // namespace qel
