/*
 * Loads the format library with dlopen, resolves its three exported entry points into function
 * pointers, and forwards format queries and object creation through them. Instance keeps one load
 * of the default copy for the whole process.
 */
#include "engine/sevenzip_library.h"

#include <dlfcn.h>

#include "common/platform_folders.h"

namespace velmor::engine {

std::filesystem::path SevenZipLibrary::DefaultPath() { return common::ProgramDir() / "7z.so"; }

// The function-local static runs Load once, thread-safely; a failed load stays cached as null for
// the rest of the process, and its message is dropped.
SevenZipLibrary* SevenZipLibrary::Instance() {
  static const std::unique_ptr<SevenZipLibrary> instance = [] {
    std::string error;
    return Load(DefaultPath(), &error);
  }();
  return instance.get();
}

std::unique_ptr<SevenZipLibrary> SevenZipLibrary::Load(const std::filesystem::path& path, std::string* error) {
  // A relative path is refused, so dlopen never falls back to its own search of library folders.
  if (!path.is_absolute() || !std::filesystem::exists(path)) {
    if (error) *error = "not found: " + path.string();
    return nullptr;
  }
  // RTLD_NOW resolves every symbol at load, so missing dependencies fail here; RTLD_LOCAL keeps
  // the library's symbols out of the global namespace.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) *error = dlerror();
    return nullptr;
  }
  std::unique_ptr<SevenZipLibrary> lib(new SevenZipLibrary());
  lib->handle_ = handle;
  lib->createObject_ = reinterpret_cast<CreateObjectFn>(dlsym(handle, "CreateObject"));
  lib->getNumberOfFormats_ = reinterpret_cast<GetNumberOfFormatsFn>(dlsym(handle, "GetNumberOfFormats"));
  lib->getHandlerProperty2_ = reinterpret_cast<GetHandlerProperty2Fn>(dlsym(handle, "GetHandlerProperty2"));
  if (!lib->createObject_ || !lib->getNumberOfFormats_ || !lib->getHandlerProperty2_) {
    if (error) *error = "missing entry point in " + path.string();
    return nullptr;
  }
  return lib;
}

SevenZipLibrary::~SevenZipLibrary() {
  // The library is kept loaded for the life of the process: objects it created may still be
  // released by static destructors, and 7z.so's own threads may still be winding down.
}

uint32_t SevenZipLibrary::NumberOfFormats() const {
  uint32_t n = 0;
  // Any result but S_OK reads as zero formats.
  if (getNumberOfFormats_(&n) != S_OK) return 0;
  return n;
}

HRESULT SevenZipLibrary::GetHandlerProperty(uint32_t index, PROPID prop, PROPVARIANT* value) const {
  return getHandlerProperty2_(index, prop, value);
}

}  // namespace velmor::engine
