#pragma once
// TPlugInArchive: archives read through a WCX packer plug-in behind 7-Zip's archive-reader
// interface (slot 0: Unlzx.wcx for Amiga LZX). Open lists the archive by walking the entry
// nodes the plug-in keeps behind its handle. Extract opens the archive a second time and
// walks it with ReadHeader and ProcessFile, giving each chosen entry the target that the
// archive object's extraction rules decide (the plug-in writes it under a temporary name and
// renames it into place only when its size and CRC match).
#include <array>
#include <string>

#include "adapters/file_list_in_archive.h"
#include "adapters/lzx/plugin_slots.h"

namespace velmor::adapters {

class TPlugInArchive final : public TFileListInArchive {
 public:
  explicit TPlugInArchive(engine::TJclCompressionArchive* AArchive);

  // Lists volume 0 of the archive object (the stream and callback are not used). S_OK;
  // E_NOTIMPL when the plug-in cannot open it.
  HRESULT Open(engine::IInStream* stream, const uint64_t* maxCheckStartPosition,
               engine::IArchiveOpenCallback* openCallback) override;
  // Releases the plug-in's handle and forgets the entries; S_OK.
  HRESULT Close() override;
  // Extracts (testMode 0) or tests (testMode 1) the listed entries, every entry when
  // numItems equals the count; numItems 0xFFFFFFFF does nothing. E_FAIL without an open
  // archive or when the plug-in fails as a whole, E_ABORT when cancelled, else S_OK.
  HRESULT Extract(const uint32_t* indices, uint32_t numItems, int32_t testMode,
                  engine::IArchiveExtractCallback* extractCallback) override;

  int PluginIndex = 0;  // the slot that serves this adapter

  struct Run;  // one walk through the archive with ProcessFile (defined in the .cpp)

 private:
  ~TPlugInArchive() override;
  bool HasListing() const override { return FPlugin_Handle != nullptr; }
  static int ProcessDataProc(char* fileName, int size);

  void* FPlugin_Handle = nullptr;
  engine::ComPtr<engine::IArchiveExtractCallback> FExtractCallback;
  std::array<char, 256> Comment{};
};

// Row 2's factory: a TPlugInArchive on plug-in slot 0.
engine::ComPtr<engine::IInArchive> CreatePluginInArchive(engine::TJclCompressionArchive& archive);

}  // namespace velmor::adapters
