// The platform interface on 64-bit Windows: the kernel services that the runtime services use.
#include <cpuid.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "platform/platform.h"

namespace qel::platform {

std::size_t env_get(const char* name, char* buf, std::size_t size) {
  // 0 when unset or empty; the length when it fits; the size it would need when it does not.
  return GetEnvironmentVariableA(name, buf, static_cast<DWORD>(size));
}

CpuidRegs cpuid(std::uint32_t leaf, std::uint32_t subleaf) {
  CpuidRegs r{};
  __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

bool affinity_masks(AffinityMasks& masks) {
  DWORD_PTR p = 0, s = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &p, &s)) return false;
  masks.process = p;
  masks.system = s;
  // Windows reads a thread's mask only by setting it: the thread goes back to the process mask.
  masks.thread = p;
  return true;
}

bool bind_thread(std::uint64_t mask) {
  return SetThreadAffinityMask(GetCurrentThread(), static_cast<DWORD_PTR>(mask)) != 0;
}

void yield() { Sleep(0); }

// Fiber-local storage, because its callback runs when a thread ends. The allocator is its one
// user, so one callback is kept.
namespace {
constinit std::atomic<ThreadExitFn> g_exit_fn{nullptr};
void NTAPI on_fls_exit(void* value) {
  if (value == nullptr) return;
  if (ThreadExitFn fn = g_exit_fn.load()) fn(value);
}
}  // namespace

bool tls_create(std::uint32_t& key, ThreadExitFn on_exit) {
  if (on_exit != nullptr) {
    ThreadExitFn none = nullptr;
    if (!g_exit_fn.compare_exchange_strong(none, on_exit) && none != on_exit) return false;
  }
  const DWORD index = FlsAlloc(on_exit != nullptr ? &on_fls_exit : nullptr);
  if (index == FLS_OUT_OF_INDEXES) return false;
  key = index;
  return true;
}
void* tls_get(std::uint32_t key) { return FlsGetValue(key); }
bool tls_set(std::uint32_t key, void* value) { return FlsSetValue(key, value) != 0; }

void pin_module() {
  static constinit std::atomic<bool> pinned{false};
  if (pinned.load(std::memory_order_acquire)) return;
  HMODULE self = nullptr;
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                         reinterpret_cast<LPCSTR>(&pin_module), &self))
    pinned.store(true, std::memory_order_release);
}

unsigned long thread_locale() { return GetThreadLocale(); }

MessageModule open_message_module(unsigned long locale) {
  char path[64];
  std::snprintf(path, sizeof path, "%lu\\qel_msg.dll", locale);
  // As a data file and image resource: only the message table is read, no code of it runs.
  return LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
}

void close_message_module(MessageModule module) { FreeLibrary(static_cast<HMODULE>(module)); }

char* message_module_text(MessageModule module, std::uint32_t id, std::uint32_t language) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, module,
      id, language, reinterpret_cast<LPSTR>(&text), 512, nullptr);
  if (n == 0) {
    if (text != nullptr) LocalFree(text);
    return nullptr;
  }
  return text;
}

void free_message_text(char* text) {
  if (text != nullptr) LocalFree(text);
}

}  // namespace qel::platform
