#include "adapters/shared_library.h"

#include <dlfcn.h>

#include "common/temp_registry.h"

namespace velmor::adapters {

std::unique_ptr<SharedLibrary> SharedLibrary::Open(const std::filesystem::path& folder, const std::string& fileName) {
  if (folder.empty() || fileName.empty() || fileName.find('/') != std::string::npos) return nullptr;
  // An absolute path: dlopen then loads exactly this file and searches nowhere.
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(folder / fileName, ec);
  if (ec || !std::filesystem::is_regular_file(path, ec)) return nullptr;
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  // Our decoder libraries write part files; their names go into this program's table, which
  // the signal handler reads (each library has its own copy of that table otherwise).
  using Forward = void (*)(common::TempNameRegistrar, common::TempSlotRelease);
  if (const auto forward = reinterpret_cast<Forward>(::dlsym(handle, "VelmorForwardTempNames"))) {
    forward(&common::RegisterTempNameForLibrary, &common::UnregisterTempForLibrary);
  }
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary() {
  if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::Symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

}  // namespace velmor::adapters
