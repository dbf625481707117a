// The platform interface on Linux and other POSIX systems.
#include <cpuid.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace qel::platform {

std::size_t env_get(const char* name, char* buf, std::size_t size) {
  const char* v = std::getenv(name);
  if (v == nullptr) return 0;
  const std::size_t n = std::strlen(v);
  if (n >= size) return n + 1;
  std::memcpy(buf, v, n + 1);
  return n;
}

CpuidRegs cpuid(std::uint32_t leaf, std::uint32_t subleaf) {
  CpuidRegs r{};
  __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

bool affinity_masks(std::uint64_t& process, std::uint64_t& system) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
  process = 0;
  for (int i = 0; i < 64; ++i)
    if (CPU_ISSET(i, &set)) process |= std::uint64_t{1} << i;
  const long online = sysconf(_SC_NPROCESSORS_CONF);
  system = online >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (online > 0 ? online : 1)) - 1;
  return true;
}

bool bind_thread(std::uint64_t mask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int i = 0; i < 64; ++i)
    if ((mask >> i) & 1U) CPU_SET(i, &set);
  return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

void yield() { sched_yield(); }

bool tls_create(std::uint32_t& key, ThreadExitFn on_exit) {
  pthread_key_t k;
  if (pthread_key_create(&k, on_exit) != 0) return false;
  key = static_cast<std::uint32_t>(k);
  return true;
}
void* tls_get(std::uint32_t key) { return pthread_getspecific(static_cast<pthread_key_t>(key)); }
void tls_set(std::uint32_t key, void* value) { pthread_setspecific(static_cast<pthread_key_t>(key), value); }

void pin_module() {}  // linked with -z nodelete

unsigned long thread_locale() { return 1033; }

MessageModule open_message_module(const char*) { return nullptr; }
char* message_module_text(MessageModule, std::uint32_t, std::uint32_t) { return nullptr; }
void free_message_text(char* text) { std::free(text); }

}  // namespace qel::platform
