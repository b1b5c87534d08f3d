/*
 * Loads the ACE decoder library from a folder and resolves its five entry points into an
 * AceDecoder. It also keeps one such decoder for the whole process in a static slot guarded by a
 * mutex. LoadAceDecoder loads only while the slot is empty, so a failed load leaves it empty and a
 * later call may try another folder. Nothing here ever clears the slot, so pointers from
 * LoadedAceDecoder stay usable.
 */
#include "adapters/ace/ace_decoder.h"

namespace velmor::adapters {

namespace {

struct LoadedSlot {
  std::mutex lock;
  std::unique_ptr<AceDecoder> decoder;
};

LoadedSlot& Slot() {
  static LoadedSlot slot;
  return slot;
}

}  // namespace

std::unique_ptr<AceDecoder> AceDecoder::Load(const std::filesystem::path& folder) {
  auto library = SharedLibrary::Open(folder, kFileName);
  if (!library) return nullptr;
  std::unique_ptr<AceDecoder> decoder(new AceDecoder(std::move(library)));
  // The reference points into the decoder, which owns the library, so it stays valid through the
  // lookups below.
  const SharedLibrary& lib = *decoder->library_;
  // && stops at the first symbol that cannot be resolved. Any miss returns null, which releases
  // the partly filled decoder together with its library.
  const bool all = lib.Resolve("ACEInitDll", &decoder->InitDll) &&
                   lib.Resolve("ACEReadArchiveData", &decoder->ReadArchiveData) &&
                   lib.Resolve("ACEList", &decoder->List) && lib.Resolve("ACETest", &decoder->Test) &&
                   lib.Resolve("ACEExtract", &decoder->Extract);
  if (!all) return nullptr;
  return decoder;
}

bool LoadAceDecoder(const std::filesystem::path& folder) {
  LoadedSlot& slot = Slot();
  const std::lock_guard lock(slot.lock);
  if (!slot.decoder) slot.decoder = AceDecoder::Load(folder);
  return slot.decoder != nullptr;
}

AceDecoder* LoadedAceDecoder() {
  LoadedSlot& slot = Slot();
  const std::lock_guard lock(slot.lock);
  return slot.decoder.get();
}

}  // namespace velmor::adapters
