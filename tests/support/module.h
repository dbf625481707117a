// The shipped module, loaded at run time as a host loads it (dlopen, RTLD_LOCAL), for the tests
// that go through its exports only.
#pragma once

#include <dlfcn.h>

#include <string>

namespace qel::test {

class Module {
 public:
  explicit Module(const char* path = QEL_MODULE_PATH) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~Module() { close(); }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  explicit operator bool() const { return handle_ != nullptr; }
  /// The export `name` as a function of type `Fn`, or null when the module lacks it.
  template <class Fn>
  Fn* get(const char* name) const {
    return handle_ ? reinterpret_cast<Fn*>(dlsym(handle_, name)) : nullptr;
  }
  /// Unloads now; the destructor then does nothing.
  void close() {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
  }
  static std::string last_error() {
    const char* e = dlerror();
    return e ? e : "";
  }

 private:
  void* handle_;
};

/// True while the module at `path` is mapped in this process (asked without loading it).
inline bool module_mapped(const char* path = QEL_MODULE_PATH) {
  void* h = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (h == nullptr) return false;
  dlclose(h);
  return true;
}

}  // namespace qel::test
