#pragma once
// TACEInArchive: ACE archives read through UNACEV2.so behind 7-Zip's archive-reader
// interface. Open lets the decoder walk the archive and collects one entry per file it
// reports; Extract hands the decoder the chosen entry names, the destination and the
// password, and the decoder writes the files itself (each under a temporary name, renamed
// into place once complete and checked). The adapter joins that to the engine: every entry's
// target goes through the archive object's extraction rules (destination, path safety,
// OnExtract with the duplicate policy), the decoder's overwrite question is answered from
// that decision, and each entry's outcome is reported to the engine's extract callback.
#include <memory>
#include <string>

#include "adapters/ace/ace_decoder.h"
#include "adapters/file_list_in_archive.h"

namespace velmor::adapters {

class TACEInArchive final : public TFileListInArchive {
 public:
  // Configures the decoder for this adapter (ACEInitDll with its own block). requestPassword
  // is the fallback offered when the decoder asks for a password (see AcePasswordOffers).
  TACEInArchive(engine::TJclCompressionArchive* AArchive, AceDecoder& decoder, std::string requestPassword);

  // Lists volume 0 of the archive object (the stream is not read). S_OK with the entries;
  // E_NOTIMPL when the decoder fails or reports an error.
  HRESULT Open(engine::IInStream* stream, const uint64_t* maxCheckStartPosition,
               engine::IArchiveOpenCallback* openCallback) override;
  // Forgets the entries; S_OK.
  HRESULT Close() override;
  // Extracts (testMode 0) or tests (testMode 1) the listed entries; numItems equal to the
  // entry count means every entry, 0xFFFFFFFF (no list) extracts nothing. Per-entry outcomes
  // go to the callback. S_OK, E_FAIL when the decoder reported an error, E_ABORT when cancelled.
  HRESULT Extract(const uint32_t* indices, uint32_t numItems, int32_t testMode,
                  engine::IArchiveExtractCallback* extractCallback) override;

  struct Run;  // the state of one running decoder call (defined in the .cpp)

 private:
  ~TACEInArchive() override;

  // Runs ACEList, ACEExtract or ACETest with this adapter's block and callbacks.
  int32_t CallDecoder(Run& run, const std::string& archive, const std::string& names, const std::string& destination,
                      bool flatten);
  void ExtractStaged(Run& run, const std::string& archive);
  std::string VolumeZero() const;

  static int32_t InfoCallbackProc(tACEInfoCallbackProcStruc* info);
  static int32_t ErrorCallbackProc(tACEErrorCallbackProcStruc* error);
  static int32_t RequestCallbackProc(tACERequestCallbackProcStruc* request);
  static int32_t StateCallbackProc(tACEStateCallbackProcStruc* state);
  static TACEInArchive* From(const tACEGlobalDataStruc* global);

  int32_t OnError(uint32_t type, uint32_t code);
  int32_t OnRequest(uint32_t type, uint32_t code);
  int32_t OnState(tACEStateCallbackProcStruc* state);
  // For a callback that caught an exception (call only inside the catch block): keeps the
  // reason for the running operation and answers the decoder to stop.
  int32_t Stop() noexcept;

  std::string PathOf(const TFile& file) const override;

  AceDecoder& decoder_;
  tACEInitDllStruc FDllData{};
  std::string FTempDir;
  std::unique_ptr<char[]> FCommentBuf;
  std::string FACEFileList;  // the listing's name list: empty, which lists every entry
  bool FError = false;
  engine::ComPtr<engine::IArchiveExtractCallback> FExtractCallback;
  std::string requestPassword_;
  std::string offeredPassword_;  // what DecryptPassword points at after a password request
  Run* run_ = nullptr;
};

// Row 1's factory: a TACEInArchive over the process-wide decoder, or null when none loaded.
engine::ComPtr<engine::IInArchive> CreateAceInArchive(engine::TJclCompressionArchive& archive);

// The password the ACE adapter offers when the decoder asks and the archive's own password
// did not do (the "acepassword" setting). Never logged.
void SetAceRequestPassword(std::string password);
std::string AceRequestPassword();

}  // namespace velmor::adapters
