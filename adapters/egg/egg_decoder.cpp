/*
 * Loads UnEGG32.so from a folder and resolves its entry points, keeping the one successful load in
 * a mutex-guarded process-wide slot that LoadedEggDecoder reads back for the adapters.
 */
#include "adapters/egg/egg_decoder.h"

#include <mutex>

namespace velmor::adapters {

namespace {

struct LoadedSlot {
  std::mutex lock;
  std::unique_ptr<EggDecoder> decoder;
};

LoadedSlot& Slot() {
  static LoadedSlot slot;
  return slot;
}

}  // namespace

std::unique_ptr<EggDecoder> EggDecoder::Load(const std::filesystem::path& folder) {
  auto library = SharedLibrary::Open(folder, kFileName);
  if (!library) return nullptr;
  std::unique_ptr<EggDecoder> d(new EggDecoder(std::move(library)));
  const SharedLibrary& lib = *d->library_;
  // Resolution stops at the first missing required entry point; returning null then destroys d
  // together with its SharedLibrary.
  const bool all = lib.Resolve("EGG_CreateEgg", &d->CreateEgg) && lib.Resolve("EGG_DestroyEgg", &d->DestroyEgg) &&
                   lib.Resolve("EGG_IsValidArchive", &d->IsValidArchive) &&
                   lib.Resolve("EGG_OpenArchive", &d->OpenArchive) &&
                   lib.Resolve("EGG_CloseArchive", &d->CloseArchive) && lib.Resolve("EGG_Extract", &d->Extract) &&
                   lib.Resolve("EGG_Test", &d->Test) && lib.Resolve("EGG_GetFileCount", &d->GetFileCount) &&
                   lib.Resolve("EGG_GetFileHeader", &d->GetFileHeader);
  if (!all) return nullptr;
  lib.Resolve("EGG_GetArchiveDamage", &d->GetArchiveDamage);  // optional: stays null when missing
  return d;
}

bool LoadEggDecoder(const std::filesystem::path& folder) {
  LoadedSlot& slot = Slot();
  const std::lock_guard lock(slot.lock);
  // A failed load leaves the slot empty, so a later call tries the folder again; once the slot is
  // filled, the folder argument is ignored.
  if (!slot.decoder) slot.decoder = EggDecoder::Load(folder);
  return slot.decoder != nullptr;
}

EggDecoder* LoadedEggDecoder() {
  LoadedSlot& slot = Slot();
  const std::lock_guard lock(slot.lock);
  return slot.decoder.get();
}

}  // namespace velmor::adapters
