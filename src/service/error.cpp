// Error reporting. Provisional body: built-in texts only.
#include "service/error.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace qel {
namespace {
constinit std::atomic<qel_xerbla_handler> g_handler{nullptr};

const char* builtin_text(std::int32_t n) {
  switch (n) {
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
}  // namespace

void qel_serv_set_xerbla(qel_xerbla_handler handler) { g_handler.store(handler); }

void qel_serv_xerbla(std::string_view name, Int info) {
  if (qel_xerbla_handler h = g_handler.load()) {
    h(name, info);
  } else {
    qel_serv_xerbla_default(name, info);
  }
}

void qel_serv_xerbla_default(std::string_view name, Int info) {
  const std::string n(name.substr(0, 20));
  const auto v = static_cast<std::int32_t>(info);
  if (v == 1000) {
    qel_serv_print(msg_no_memory, {n.c_str()});
  } else if (v == 1001) {
    qel_serv_print(msg_incompatible, {n.c_str()});
  } else if (v <= 0) {
    qel_serv_print(msg_condition, {-v, n.c_str()});
  } else {
    qel_serv_print(msg_bad_parameter, {v, n.c_str()});
  }
}

void qel_serv_cblas_xerbla(const char* routine, std::int32_t position) {
  qel_serv_print(msg_bad_parameter, {position, routine});
}

void qel_serv_print(std::int32_t n, std::initializer_list<MsgArg> args) {
  if (n == 0) {
    std::fputs("\n", stdout);
    std::fflush(nullptr);
    return;
  }
  std::string out;
  const MsgArg* a = args.begin();
  for (const char* t = builtin_text(n); *t != '\0'; ++t) {
    if (t[0] == '%' && (t[1] == 'd' || t[1] == 's') && a != args.end()) {
      out += a->kind == MsgArg::Kind::Number ? std::to_string(a->i) : std::string(a->s);
      ++a;
      ++t;
    } else {
      out += *t;
    }
  }
  std::fputs(out.c_str(), stdout);
  std::fputs("\n", stdout);
  std::fflush(nullptr);
}

}  // namespace qel
