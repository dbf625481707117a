// Error reporting: the handler slot, the default handler, and the printing of catalogue messages.
//
// A message text comes from the optional message module of the thread's locale when that has a
// usable one, else from the built-in catalogue. Texts are formatted by a bounded formatter that
// knows only %d, %s and %%, so a text can neither run past the print buffer nor read an argument
// that the caller did not pass. Reports from several threads format in their own buffers.
#include "service/error.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace qel {
namespace {

constinit std::atomic<qel_xerbla_handler> g_handler{nullptr};

// The message module, looked for once: 0 not yet, 1 none, 2 found (held in g_module).
constinit std::atomic<std::int32_t> g_module_state{0};
constinit std::atomic<platform::MessageModule> g_module{nullptr};

constexpr std::int32_t kCatalogueSize = 1074;
constexpr std::uint32_t kModuleIdBase = 0x80000000U;
constexpr std::uint32_t kModuleLanguage = 1033;  // English, United States

platform::MessageModule message_module() {
  std::int32_t state = g_module_state.load(std::memory_order_acquire);
  if (state == 0) {
    platform::MessageModule m = platform::open_message_module(platform::thread_locale());
    if (m != nullptr) {
      platform::MessageModule none = nullptr;
      if (!g_module.compare_exchange_strong(none, m)) platform::close_message_module(m);  // lost the race
    }
    state = g_module.load() != nullptr ? 2 : 1;
    g_module_state.store(state, std::memory_order_release);
  }
  return state == 2 ? g_module.load(std::memory_order_relaxed) : nullptr;
}

/// The next conversion of a printf format at or after `from`: its whole text, or an empty view
/// when there is none. A trailing lone % counts as a conversion of its own.
std::string_view next_conversion(std::string_view f, std::size_t& from) {
  while (from < f.size()) {
    const std::size_t start = f.find('%', from);
    if (start == std::string_view::npos) break;
    std::size_t i = start + 1;
    if (i < f.size() && f[i] == '%') {
      from = i + 1;
      continue;
    }
    while (i < f.size() && std::strchr("-+ #0'", f[i]) != nullptr) ++i;
    while (i < f.size() && ((f[i] >= '0' && f[i] <= '9') || f[i] == '*' || f[i] == '.')) ++i;
    while (i < f.size() && std::strchr("hlLqjzt", f[i]) != nullptr) ++i;
    if (i < f.size()) ++i;
    from = i;
    return f.substr(start, i - start);
  }
  from = f.size();
  return {};
}

/// Appends to a bounded buffer and counts what would have been written.
struct Sink {
  char* out;
  std::size_t cap;
  std::size_t len = 0;
  void put(std::string_view s) {
    if (len < cap) {
      const std::size_t n = s.size() < cap - len ? s.size() : cap - len;
      std::memcpy(out + len, s.data(), n);
    }
    len += s.size();
  }
};

/// Formats `text` with `args` into `buf` (always terminated) and returns the full length.
std::size_t format(const char* text, std::initializer_list<MsgArg> args, MsgBuffer& buf) {
  Sink sink{buf, msg_buffer_size - 1};
  const MsgArg* arg = args.begin();
  const std::string_view t(text);
  std::size_t i = 0;
  while (i < t.size()) {
    const std::size_t pct = t.find('%', i);
    sink.put(t.substr(i, pct == std::string_view::npos ? t.npos : pct - i));
    if (pct == std::string_view::npos) break;
    const char c = pct + 1 < t.size() ? t[pct + 1] : '\0';
    if (c == '%') {
      sink.put("%");
    } else if ((c == 'd' || c == 's') && arg != args.end()) {
      if (arg->kind == MsgArg::Kind::Number) {
        char num[16];
        const int n = std::snprintf(num, sizeof num, "%d", static_cast<int>(arg->i));
        sink.put(std::string_view(num, static_cast<std::size_t>(n)));
      } else if (arg->s != nullptr) {
        sink.put(arg->s);
      }
      ++arg;
    } else if (c != 'd' && c != 's') {
      sink.put(t.substr(pct, c == '\0' ? 1 : 2));  // not a conversion of ours: kept as it stands
    }
    i = pct + (c == '\0' ? 1 : 2);
  }
  buf[sink.len < msg_buffer_size ? sink.len : msg_buffer_size - 1] = '\0';
  return sink.len;
}

[[noreturn]] void overflow(std::int32_t n, std::size_t length) {
  std::fputs("\nQEL INTERNAL ERROR: message buffer overflow.", stdout);
  std::fflush(nullptr);
  std::printf("\n       Message N %d   Lenght: %d   Buffer size: %d\n", static_cast<int>(n),
              static_cast<int>(length), static_cast<int>(msg_buffer_size));
  std::fflush(nullptr);
  std::exit(8);
}

}  // namespace

const char* qel_serv_msg_builtin(std::int32_t n) {
  switch (n) {
    case 0:
      return "\n";
    case 6:
      return "QEL ERROR: Parameter %d was incorrect on entry to %s";
    case 7:
      return "QEL INTERNAL ERROR: Condition %d detected in function %s";
    case 8:
      return "QEL INTERNAL ERROR: Not enough work memory in function %s";
    case 9:
      return "QEL ERROR: Incompatible optional parameters on entry to %s";
    default:
      return "";
  }
}

bool qel_serv_msg_conversions_match(std::string_view text, std::string_view builtin) {
  std::size_t i = 0, j = 0;
  for (;;) {
    const std::string_view a = next_conversion(text, i), b = next_conversion(builtin, j);
    if (a != b) return false;
    if (a.empty()) return true;
  }
}

const char* qel_serv_msg_text(std::int32_t n, MsgBuffer& copy) {
  const char* builtin = qel_serv_msg_builtin(n);
  if (n <= 0 || n >= kCatalogueSize) return builtin;
  const platform::MessageModule module = message_module();
  if (module == nullptr) return builtin;
  char* text =
      platform::message_module_text(module, kModuleIdBase + static_cast<std::uint32_t>(n), kModuleLanguage);
  if (text == nullptr) return builtin;
  std::size_t len = std::strlen(text);
  if (len >= 2 && text[len - 2] == '\r' && text[len - 1] == '\n') len -= 2;
  const bool usable =
      len < msg_buffer_size && qel_serv_msg_conversions_match(std::string_view(text, len), builtin);
  if (usable) {
    std::memcpy(copy, text, len);
    copy[len] = '\0';
  }
  platform::free_message_text(text);
  return usable ? copy : builtin;
}

void qel_serv_print(std::int32_t n, std::initializer_list<MsgArg> args) {
  if (n == 0) {
    std::fputs("\n", stdout);
    std::fflush(nullptr);
    return;
  }
  MsgBuffer copy, line;
  const char* text = qel_serv_msg_text(n, copy);
  std::size_t length;
  if (args.size() > 0) {
    length = format(text, args, line);
    // A module text whose line does not fit gives way to the built-in one.
    if (length >= msg_buffer_size && text == copy) length = format(qel_serv_msg_builtin(n), args, line);
    text = line;
  } else {
    length = std::strlen(text);
  }
  if (length >= msg_buffer_size) overflow(n, length);
  std::fputs(text, stdout);
  std::fputs("\n", stdout);
  std::fflush(nullptr);
}

void qel_serv_set_xerbla(qel_xerbla_handler handler) { g_handler.store(handler); }

void qel_serv_xerbla(std::string_view name, Int info) {
  if (qel_xerbla_handler h = g_handler.load()) {
    h(name, info);
  } else {
    qel_serv_xerbla_default(name, info);
  }
}

void qel_serv_xerbla_default(std::string_view name, Int info) {
  char local[21];
  const std::size_t len = name.size() < 20 ? name.size() : 20;
  std::memcpy(local, name.data(), len);
  local[len] = '\0';
  // The low half of the position, as the 32-bit callers pass it.
  const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(info)));
  if (v == 1000) {
    qel_serv_print(msg_no_memory, {local});
  } else if (v == 1001) {
    qel_serv_print(msg_incompatible, {local});
  } else if (v <= 0) {
    // The condition is -v, with the most negative value kept as it is rather than overflowing.
    qel_serv_print(msg_condition, {static_cast<std::int32_t>(0U - static_cast<std::uint32_t>(v)), local});
  } else {
    qel_serv_print(msg_bad_parameter, {v, local});
  }
}

void qel_serv_cblas_xerbla(const char* routine, std::int32_t position) {
  qel_serv_print(msg_bad_parameter, {position, routine});
}

}  // namespace qel
