#pragma once
// UnEGG32.so, the EGG and ALZ decoder library: its entry points, loaded from one folder.
#include <filesystem>
#include <memory>

#include "adapters/shared_library.h"
#include "decoders/egg/unegg32_api.h"

namespace velmor::adapters {

class EggDecoder {
 public:
  static constexpr const char* kFileName = "UnEGG32.so";

  using CreateEggFn = uint32_t (*)(egg_handle*, EggEventProc, void*);
  using DestroyEggFn = uint32_t (*)(egg_handle*);
  using IsValidArchiveFn = uint32_t (*)(const char16_t*, int32_t*);
  using OpenArchiveFn = uint32_t (*)(egg_handle, const char16_t*);
  using CloseArchiveFn = uint32_t (*)(egg_handle);
  using ExtractFn = uint32_t (*)(egg_handle);
  using TestFn = uint32_t (*)(egg_handle);
  using GetFileCountFn = uint32_t (*)(egg_handle, uint32_t*);
  using GetFileHeaderFn = uint32_t (*)(egg_handle, uint32_t, EggFileHeader*);
  using GetArchiveDamageFn = uint32_t (*)(egg_handle, uint32_t*);

  // Loads folder/UnEGG32.so; null when it is missing or lacks one of the nine entry points.
  // EGG_GetArchiveDamage is optional (a library without it reports no damage).
  static std::unique_ptr<EggDecoder> Load(const std::filesystem::path& folder);

  CreateEggFn CreateEgg = nullptr;
  DestroyEggFn DestroyEgg = nullptr;
  IsValidArchiveFn IsValidArchive = nullptr;
  OpenArchiveFn OpenArchive = nullptr;
  CloseArchiveFn CloseArchive = nullptr;
  ExtractFn Extract = nullptr;
  TestFn Test = nullptr;
  GetFileCountFn GetFileCount = nullptr;
  GetFileHeaderFn GetFileHeader = nullptr;
  GetArchiveDamageFn GetArchiveDamage = nullptr;  // null when the library lacks it

 private:
  explicit EggDecoder(std::unique_ptr<SharedLibrary> library) : library_(std::move(library)) {}
  std::unique_ptr<SharedLibrary> library_;
};

// The process-wide decoder: once loaded it answers at once; kept until the process ends.
bool LoadEggDecoder(const std::filesystem::path& folder);
EggDecoder* LoadedEggDecoder();

}  // namespace velmor::adapters
