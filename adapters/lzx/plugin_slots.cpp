/*
 * Keeps a fixed table of plug-in libraries behind one mutex. LoadPlugin opens a library and
 * resolves its eight entry points into a slot, and Loaded hands a slot out only after all eight
 * resolved. UnloadPlugin resets slots to their empty state. One function-local static table serves
 * the whole process.
 */
#include "adapters/lzx/plugin_slots.h"

namespace velmor::adapters {

bool TPluginSlots::LoadPlugin(int slot, const std::filesystem::path& folder, const std::string& fileName) {
  if (slot < 0 || slot >= kSlotCount) return false;
  {
    const std::lock_guard lock(lock_);
    TPluginSlot& s = slots_[static_cast<size_t>(slot)];
    if (s.Loaded) return true;
    // A module already held by the slot is reused instead of opening the file again.
    if (!s.Module) s.Module = SharedLibrary::Open(folder, fileName);
    if (!s.Module) return false;
    const SharedLibrary& lib = *s.Module;
    // The && chain stops at the first missing entry point, so Loaded stays false and later names
    // are not looked up.
    s.Loaded = lib.Resolve("OpenArchive", &s.OpenArchive) && lib.Resolve("ReadHeader", &s.ReadHeader) &&
               lib.Resolve("ProcessFile", &s.ProcessFile) && lib.Resolve("CloseArchive", &s.CloseArchive) &&
               lib.Resolve("SetChangeVolProc", &s.SetChangeVolProc) &&
               lib.Resolve("SetProcessDataProc", &s.SetProcessDataProc) &&
               lib.Resolve("GetPackerCaps", &s.GetPackerCaps) &&
               lib.Resolve("PackSetDefaultParams", &s.PackSetDefaultParams);
    if (s.Loaded) return true;
  }
  // The lock's scope ends first because UnloadPlugin takes the same mutex. Resetting the slot
  // drops the module and any entry points already resolved.
  UnloadPlugin(slot);
  return false;
}

void TPluginSlots::UnloadPlugin(int slot) {
  const std::lock_guard lock(lock_);
  for (int i = 0; i < kSlotCount; ++i) {
    if (slot != -1 && i != slot) continue;
    slots_[static_cast<size_t>(i)] = TPluginSlot{};  // entry points cleared, module released
  }
}

const TPluginSlot* TPluginSlots::Loaded(int slot) const {
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  const std::lock_guard lock(lock_);
  const TPluginSlot& s = slots_[static_cast<size_t>(slot)];
  // The pointer refers to the table's own entry, not a copy; the lock covers only this check.
  return s.Loaded ? &s : nullptr;
}

TPluginSlots& PluginSlots() {
  static TPluginSlots slots;
  return slots;
}

}  // namespace velmor::adapters
