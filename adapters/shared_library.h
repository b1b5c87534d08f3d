#pragma once
// A decoder library loaded by its full path (the program's own folder joined with its file
// name): never by bare name and never through the system's library search. The module is
// released with the object. A library that offers VelmorForwardTempNames is given this
// program's temporary-file registration on loading.
#include <filesystem>
#include <memory>
#include <string>

namespace velmor::adapters {

class SharedLibrary {
 public:
  // Null when the file is missing or cannot be loaded.
  static std::unique_ptr<SharedLibrary> Open(const std::filesystem::path& folder, const std::string& fileName);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of an exported entry point; null when the library lacks it.
  void* Symbol(const char* name) const;
  // Resolves an entry point into a typed function pointer; false when it is missing.
  template <class Fn>
  bool Resolve(const char* name, Fn* out) const {
    *out = reinterpret_cast<Fn>(Symbol(name));
    return *out != nullptr;
  }

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace velmor::adapters
