#pragma once
// The callback the format library uses while it extracts. It decides each entry's target
// (through the archive's OnExtract event), refuses any path that would leave the destination,
// writes every file under a temporary name beside its target and renames it into place only
// when the library reports the entry intact, so that a failed, cancelled or wrong-password
// entry never leaves a truncated file or destroys the file it was to replace.
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/com_object.h"
#include "engine/compression_item.h"

namespace velmor::engine {

class TJclCompressionArchive;
class OutFileStream;

class ExtractCallback final : public ComObject<ExtractCallback, IArchiveExtractCallback, ICryptoGetTextPassword> {
 public:
  ExtractCallback(TJclCompressionArchive& archive, std::filesystem::path destDir, bool keepPaths, bool testOnly);

  HRESULT SetTotal(uint64_t total) override;
  HRESULT SetCompleted(const uint64_t* completeValue) override;
  HRESULT GetStream(uint32_t index, ISequentialOutStream** outStream, int32_t askExtractMode) override;
  HRESULT PrepareOperation(int32_t askExtractMode) override;
  HRESULT SetOperationResult(int32_t opRes) override;
  HRESULT CryptoGetTextPassword(BSTR* password) override;

  // Stamps the folders created by the extraction with their stored times (after all files).
  void FinishFolders();

 private:
  friend class ComObject<ExtractCallback, IArchiveExtractCallback, ICryptoGetTextPassword>;
  ~ExtractCallback() override;

  HRESULT PrepareTarget(uint32_t index, ISequentialOutStream** outStream);
  // Makes sure a folder inside the destination exists as a real folder, creating what is
  // missing, and that no folder on the way is a link. Each folder is checked once.
  enum class FolderState { Ok, Unsafe, Failed };
  FolderState EnsureSafeFolder(const std::filesystem::path& folder);
  // Notes the folders between the destination and folder that do not exist yet: the ones
  // the current entry is about to make.
  void NoteMissingFolders(const std::filesystem::path& folder);
  // The current entry failed: the folders made for it alone are taken away again (each
  // only while empty), so that a refused or failed entry leaves nothing behind.
  void RemoveEntryFolders();
  void FinishFile(TJclCompressionItem& item, int32_t opRes);
  void DiscardTemp();

  TJclCompressionArchive& archive_;
  std::filesystem::path destDir_;
  bool keepPaths_;
  bool testOnly_;
  uint64_t total_ = 0;

  // The entry in progress.
  int64_t current_ = -1;
  std::filesystem::path target_;
  std::filesystem::path temp_;
  ComPtr<OutFileStream> file_;
  ComPtr<ISequentialOutStream> replacement_;  // a stream the OnExtract handler put in place
  std::string linkData_;                      // body of a symbolic-link entry
  bool isLink_ = false;
  bool skipWrite_ = false;
  std::vector<std::filesystem::path> entryFolders_;  // made for the current entry, deepest first

  std::vector<std::pair<std::filesystem::path, uint64_t>> folders_;
  std::unordered_set<std::string> safeFolders_;
};

// Maps the library's per-entry result to the engine's outcome.
TJclCompressionOperationSuccess OutcomeFromResult(int32_t opRes);

}  // namespace velmor::engine
