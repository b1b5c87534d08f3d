#pragma once
// The table of WCX packer plug-ins: 11 slots, each a plug-in library with its entry points.
// Start-up fills slot 0 with Unlzx.wcx for Amiga LZX archives; the others stay empty.
#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "adapters/shared_library.h"
#include "decoders/lzx/unlzx_api.h"

namespace velmor::adapters {

struct TPluginSlot {
  using OpenArchiveFn = void* (*)(tOpenArchiveData*);
  using ReadHeaderFn = int (*)(void*, tHeaderData*);
  using ProcessFileFn = int (*)(void*, int, char*, char*);
  using CloseArchiveFn = int (*)(void*);
  using SetChangeVolProcFn = void (*)(void*, tChangeVolProc);
  using SetProcessDataProcFn = void (*)(void*, tProcessDataProc);
  using GetPackerCapsFn = int (*)();
  using PackSetDefaultParamsFn = void (*)(PackDefaultParamStruct*);

  std::unique_ptr<SharedLibrary> Module;
  bool Loaded = false;
  OpenArchiveFn OpenArchive = nullptr;
  ReadHeaderFn ReadHeader = nullptr;
  ProcessFileFn ProcessFile = nullptr;
  CloseArchiveFn CloseArchive = nullptr;
  SetChangeVolProcFn SetChangeVolProc = nullptr;
  SetProcessDataProcFn SetProcessDataProc = nullptr;
  GetPackerCapsFn GetPackerCaps = nullptr;
  PackSetDefaultParamsFn PackSetDefaultParams = nullptr;
};

class TPluginSlots {
 public:
  static constexpr int kSlotCount = 11;
  static constexpr const char* kLzxPlugin = "Unlzx.wcx";

  // Loads folder/fileName into a slot. True at once when the slot is loaded already; false
  // when the file is missing or lacks one of the eight entry points (the slot is then empty).
  bool LoadPlugin(int slot, const std::filesystem::path& folder, const std::string& fileName);
  // Empties one slot, or every slot with -1.
  void UnloadPlugin(int slot);
  // The slot when it holds a loaded plug-in; null otherwise.
  const TPluginSlot* Loaded(int slot) const;

 private:
  mutable std::mutex lock_;
  std::array<TPluginSlot, kSlotCount> slots_{};
};

// The process-wide plug-in table.
TPluginSlots& PluginSlots();

}  // namespace velmor::adapters
