// The platform interface on Linux and other POSIX systems.
#include <cpuid.h>
#include <omp.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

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

namespace {

/// The first 64 processors of the affinity mask of thread `tid` (0: the calling thread).
bool thread_mask(pid_t tid, std::uint64_t& mask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(tid, sizeof set, &set) != 0) return false;
  mask = 0;
  for (int i = 0; i < 64; ++i)
    if (CPU_ISSET(i, &set)) mask |= std::uint64_t{1} << i;
  return true;
}

/// The first 64 processors of the OpenMP runtime's places; none when it binds no threads. A place
/// of more processors than the buffer holds is left out, which can only narrow the mask.
std::uint64_t place_mask() {
  std::uint64_t mask = 0;
  int ids[1024];
  const int places = omp_get_num_places();
  for (int p = 0; p < places; ++p) {
    const int count = omp_get_place_num_procs(p);
    if (count <= 0 || count > static_cast<int>(std::size(ids))) continue;
    omp_get_place_proc_ids(p, ids);
    for (int i = 0; i < count; ++i)
      if (ids[i] >= 0 && ids[i] < 64) mask |= std::uint64_t{1} << ids[i];
  }
  return mask;
}

}  // namespace

// Linux keeps a mask for each thread and none for the process. A bound thread must not make the
// process look narrowed, and a mask that every thread was started with (taskset, a container's
// cpuset) must. The process mask is therefore the union of the masks that show what the process
// may run on: the main thread's, which is the one the process started with unless that thread was
// bound since; the calling thread's, which holds every processor when a host has bound its main
// thread and calls from a worker it left unbound; and the processors of the OpenMP places, which
// the runtime made from the mask the process started with when OMP_PROC_BIND binds the main thread
// at start. A host that has bound both its main thread and the calling thread itself, without
// OpenMP places, looks narrowed: the kernel keeps no trace of the wider masks they had.
//
// The places are asked for first. A runtime may bind a thread when it first meets it (the LLVM
// runtime binds the main thread to its first place then, and gives a new thread the process's
// processors), and the masks read after that are the ones the thread keeps and the walk must
// restore.
bool affinity_masks(AffinityMasks& masks) {
  const std::uint64_t places = place_mask();
  if (!thread_mask(0, masks.thread)) return false;
  std::uint64_t main_thread = 0;  // stays empty when the main thread has ended
  thread_mask(getpid(), main_thread);
  masks.process = main_thread | masks.thread | places;
  // The system mask: the processors that are online.
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  masks.system = online >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (online > 0 ? online : 1)) - 1;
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
bool tls_set(std::uint32_t key, void* value) {
  return pthread_setspecific(static_cast<pthread_key_t>(key), value) == 0;
}

void pin_module() {}  // linked with -z nodelete

// No locale identifier of the Windows kind here: English, United States.
unsigned long thread_locale() { return 1033; }

// The message module is a small text file, read whole once and only parsed, never run. Each line
// is "<identifier> <language> <text>", the identifier in hexadecimal with 0x or in decimal, the
// text running to the end of the line; other lines are ignored. A file above 64 KiB is not read.
namespace {

constexpr std::size_t kMaxModuleBytes = 64 * 1024;

struct TextModule {
  std::size_t size;
  char data[1];
};

/// Reads a number at `p` (hexadecimal after 0x, else decimal) no greater than 0xFFFFFFFF.
bool read_number(const char*& p, const char* end, std::uint32_t& out) {
  unsigned base = 10;
  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  std::uint64_t v = 0;
  const char* start = p;
  for (; p < end; ++p) {
    unsigned d;
    if (*p >= '0' && *p <= '9') {
      d = static_cast<unsigned>(*p - '0');
    } else if (base == 16 && *p >= 'a' && *p <= 'f') {
      d = static_cast<unsigned>(*p - 'a' + 10);
    } else if (base == 16 && *p >= 'A' && *p <= 'F') {
      d = static_cast<unsigned>(*p - 'A' + 10);
    } else {
      break;
    }
    v = v * base + d;
    if (v > 0xFFFFFFFFU) return false;
  }
  out = static_cast<std::uint32_t>(v);
  return p > start;
}

}  // namespace

MessageModule open_message_module(unsigned long locale) {
  char path[64];
  std::snprintf(path, sizeof path, "%lu/qel_msg.txt", locale);
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return nullptr;
  auto* m = static_cast<TextModule*>(std::malloc(sizeof(TextModule) + kMaxModuleBytes));
  if (m != nullptr) {
    m->size = std::fread(m->data, 1, kMaxModuleBytes + 1, f);
    if (m->size > kMaxModuleBytes || std::ferror(f)) {
      std::free(m);
      m = nullptr;
    }
  }
  std::fclose(f);
  return m;
}

void close_message_module(MessageModule module) { std::free(module); }

char* message_module_text(MessageModule module, std::uint32_t id, std::uint32_t language) {
  const auto* m = static_cast<const TextModule*>(module);
  const char* p = m->data;
  const char* const end = m->data + m->size;
  while (p < end) {
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (eol == nullptr) eol = end;
    const char* q = p;
    std::uint32_t line_id, line_language;
    if (read_number(q, eol, line_id) && q < eol && *q++ == ' ' && read_number(q, eol, line_language) &&
        q < eol && *q++ == ' ' && line_id == id && line_language == language) {
      const char* text_end = (eol > q && eol[-1] == '\r') ? eol - 1 : eol;
      const auto n = static_cast<std::size_t>(text_end - q);
      char* text = static_cast<char*>(std::malloc(n + 1));
      if (text == nullptr) return nullptr;
      std::memcpy(text, q, n);
      text[n] = '\0';
      return text;
    }
    p = eol + 1;
  }
  return nullptr;
}

void free_message_text(char* text) { std::free(text); }

}  // namespace qel::platform
