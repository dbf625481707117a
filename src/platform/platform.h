// The only interface between the library and the operating system.
//
// posix.cpp and windows.cpp implement it; nothing else in the library includes a system header
// beyond the C and C++ standard libraries and OpenMP.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel::platform {

/// Copies the value of environment variable `name` into `buf` (at most `size` bytes with the
/// terminating zero) and returns its length, as GetEnvironmentVariableA does: 0 when the variable
/// is unset or empty, `size` or more when the value does not fit (the buffer is then undefined).
std::size_t env_get(const char* name, char* buf, std::size_t size);

/// The four registers that CPUID returns for (leaf, subleaf).
struct CpuidRegs {
  std::uint32_t eax, ebx, ecx, edx;
};
CpuidRegs cpuid(std::uint32_t leaf, std::uint32_t subleaf);

/// The processors that the process may run on, those of the system, and those of the calling
/// thread, which the core count binds the thread back to when its walk ends.
struct AffinityMasks {
  std::uint64_t process, system, thread;
};
/// False when the masks cannot be read.
bool affinity_masks(AffinityMasks& masks);
/// Binds the calling thread to the processors of `mask`; false when the system refuses.
bool bind_thread(std::uint64_t mask);
/// Gives up the rest of the time slice (Sleep(0)).
void yield();

/// A thread-local slot with a destructor run when a thread that stored a non-null value ends.
/// Windows keeps one such destructor for the process (the allocator's).
using ThreadExitFn = void (*)(void*);
bool tls_create(std::uint32_t& key, ThreadExitFn on_exit);
void* tls_get(std::uint32_t key);
/// False when the value was not stored: the system may need memory for the slot and not get it.
bool tls_set(std::uint32_t key, void* value);

/// Keeps the module that holds this code loaded until the process ends, so that idle OpenMP
/// workers never run in unmapped code after the host unloads it.
void pin_module();

/// The calling thread's locale identifier (1033 for English, United States).
unsigned long thread_locale();

/// The message module of `locale`: a table of message texts by identifier and language, opened
/// for reading only (no code of it runs); null when there is none. On Windows it is the resource
/// module "<locale>\qel_msg.dll", elsewhere the text file "<locale>/qel_msg.txt", both found from
/// the current directory.
using MessageModule = void*;
MessageModule open_message_module(unsigned long locale);
void close_message_module(MessageModule module);
/// Text of message `id` in `language` from the module, allocated by the system, or null; give it
/// back with free_message_text.
char* message_module_text(MessageModule module, std::uint32_t id, std::uint32_t language);
void free_message_text(char* text);

}  // namespace qel::platform
