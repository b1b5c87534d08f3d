#pragma once
// TEGGInArchive: EGG and ALZ archives read through UnEGG32.so behind 7-Zip's archive-reader
// interface. The decoder keeps the open archive behind a handle and extracts every entry in
// one call, asking the adapter for each entry's output path and for the password. The
// adapter answers the output path from the archive object's extraction rules (destination,
// path safety, OnExtract with the duplicate policy: skip, rename or stop), and reports each
// entry's start and outcome to the engine's extract callback. The decoder writes every file
// under a temporary name and renames it into place only when it is complete and checked.
#include <vector>

#include "adapters/egg/egg_decoder.h"
#include "adapters/file_list_in_archive.h"

namespace velmor::adapters {

class TEGGInArchive final : public TFileListInArchive {
 public:
  TEGGInArchive(engine::TJclCompressionArchive* AArchive, EggDecoder& decoder);

  // Opens volume 0 of the archive object through the decoder (the stream is not read) and
  // reads every entry header. S_OK; E_NOTIMPL when the decoder rejects the file.
  HRESULT Open(engine::IInStream* stream, const uint64_t* maxCheckStartPosition,
               engine::IArchiveOpenCallback* openCallback) override;
  // Ends the decoder handle and forgets the entries; S_OK.
  HRESULT Close() override;
  // numItems 0xFFFFFFFF does nothing (S_OK). Otherwise extracts (testMode 0) or tests
  // (testMode 1) the listed entries, every entry when numItems equals the count. S_OK when the
  // decoder handled every entry, E_ABORT when cancelled, E_FAIL otherwise.
  HRESULT Extract(const uint32_t* indices, uint32_t numItems, int32_t testMode,
                  engine::IArchiveExtractCallback* extractCallback) override;

  struct Run;  // one running EGG_Extract or EGG_Test (defined in the .cpp)

 private:
  ~TEGGInArchive() override;

  bool HasListing() const override { return FEGG_Handle != nullptr; }
  std::wstring ExtensionOf(const TFile& file) const override;

  static uint32_t EventProc(void* user, uint32_t message, EggCallbackData* data);
  uint32_t OnEvent(uint32_t message, EggCallbackData& data);
  // The entry list position of a decoder index; -1 when its header could not be read.
  long ListIndex(uint32_t decoderIndex) const;

  EggDecoder& decoder_;
  egg_handle FEGG_Handle = nullptr;
  int32_t FEggType = 0;
  engine::ComPtr<engine::IArchiveExtractCallback> FExtractCallback;
  int64_t FExtractProcess = 0;
  std::vector<long> listIndex_;  // decoder index -> entry list position
  Run* run_ = nullptr;
};

// Row 3's factory: a TEGGInArchive over the process-wide decoder, or null when none loaded.
engine::ComPtr<engine::IInArchive> CreateEggInArchive(engine::TJclCompressionArchive& archive);

}  // namespace velmor::adapters
