#pragma once
// UNACEV2.so, the ACE decoder library: its entry points, loaded from one folder.
#include <filesystem>
#include <memory>
#include <mutex>

#include "adapters/shared_library.h"
#include "decoders/ace/unacev2_api.h"

namespace velmor::adapters {

class AceDecoder {
 public:
  static constexpr const char* kFileName = "UNACEV2.so";

  using InitDllFn = int32_t (*)(tACEInitDllStruc*);
  using ReadArchiveDataFn = int32_t (*)(const char*, tACEReadArchiveDataStruc*);
  using ListFn = int32_t (*)(const char*, tACEListStruc*);
  using TestFn = int32_t (*)(const char*, tACETestStruc*);
  using ExtractFn = int32_t (*)(const char*, tACEExtractStruc*);

  // Loads folder/UNACEV2.so; null when it is missing or lacks one of the five entry points
  // (ACEInitDll, ACEReadArchiveData, ACEList, ACETest, ACEExtract).
  static std::unique_ptr<AceDecoder> Load(const std::filesystem::path& folder);

  InitDllFn InitDll = nullptr;
  ReadArchiveDataFn ReadArchiveData = nullptr;
  ListFn List = nullptr;
  TestFn Test = nullptr;
  ExtractFn Extract = nullptr;

  // The library keeps the configuration block of its latest ACEInitDll for the whole
  // process, so each call re-registers its own block and runs under this lock.
  std::recursive_mutex& CallLock() { return lock_; }

 private:
  explicit AceDecoder(std::unique_ptr<SharedLibrary> library) : library_(std::move(library)) {}
  std::unique_ptr<SharedLibrary> library_;
  std::recursive_mutex lock_;
};

// The process-wide decoder: once loaded it answers at once; kept until the process ends.
bool LoadAceDecoder(const std::filesystem::path& folder);
AceDecoder* LoadedAceDecoder();

}  // namespace velmor::adapters
