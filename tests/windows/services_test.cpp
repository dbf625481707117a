// The runtime services on Windows: message texts from a real resource module, read through
// FormatMessageA, the allocator's thread-exit callback, the environment buffer rule, and the
// core count's walk over the affinity mask.
//
// "services_test locale" prints the thread's locale identifier; "services_test builtin" and
// "services_test module" print the messages that run.sh compares with the texts it expects,
// then the self-checks. The exit code is the number of failed self-checks.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "service/error.h"
#include "service/memory.h"
#include "service/threads.h"

namespace {

int g_failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++g_failures;
  }
}

void print_messages() {
  using namespace qel;
  qel_serv_print(1);
  qel_serv_xerbla_default("DGEMM ", 3);
  qel_serv_print(2);
  qel_serv_print(3, {5});
  qel_serv_xerbla_default("DGEMM ", -2);
  qel_serv_xerbla_default("DGEMM ", 1000);
  qel_serv_xerbla_default("DGEMM ", 1001);
  qel_serv_print(9, {"a name of thirty-two characters."});
}

void check_thread_exit() {
  const std::int32_t before = qel::qel_serv_mm_record_count();
  std::int32_t during = -1;
  std::thread t([&] {
    void* p = qel::qel_serv_mm_alloc(1000, 128);
    check(p != nullptr && reinterpret_cast<std::uintptr_t>(p) % 128 == 0, "a 128-byte aligned work block");
    during = qel::qel_serv_mm_record_count();
    qel::qel_serv_mm_free(p);
  });
  t.join();
  check(during == before + 1, "the thread has a record while it runs");
  check(qel::qel_serv_mm_record_count() == before, "an ending thread gives its record back");
}

void check_environment() {
  char buf[32];
  SetEnvironmentVariableA("QEL_TEST_VALUE", "0123456789012345678901234567890123456789");
  check(qel::platform::env_get("QEL_TEST_VALUE", buf, sizeof buf) >= sizeof buf,
        "an overlong value reports its size");
  SetEnvironmentVariableA("QEL_TEST_VALUE", "2");
  check(qel::platform::env_get("QEL_TEST_VALUE", buf, sizeof buf) == 1 && std::strcmp(buf, "2") == 0,
        "a short value");
  SetEnvironmentVariableA("QEL_TEST_VALUE", nullptr);
  check(qel::platform::env_get("QEL_TEST_VALUE", buf, sizeof buf) == 0, "an unset variable");
}

void check_core_count() {
  const std::int32_t cores = qel::qel_serv_physical_cores();
  check(cores >= 1 && cores <= 64, "a core count of 1 to 64");
  DWORD_PTR process = 0, system = 0;
  check(GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0, "the affinity masks");
  const DWORD_PTR after_walk = SetThreadAffinityMask(GetCurrentThread(), process);
  check(after_walk == process, "the walk leaves the thread on the process mask");
  check(qel::qel_serv_get_max_threads() >= 1, "a thread count");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "locale") {
    std::printf("%lu\n", qel::platform::thread_locale());
    return 0;
  }
  if (mode != "builtin" && mode != "module") {
    std::fprintf(stderr, "usage: services_test locale|builtin|module\n");
    return 2;
  }
  print_messages();
  check_thread_exit();
  check_environment();
  check_core_count();
  std::fflush(stdout);
  return g_failures;
}
