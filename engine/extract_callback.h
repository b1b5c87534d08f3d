#pragma once
// The callback the format library uses while it extracts. It decides each entry's target
// (through the archive's OnExtract event), refuses any path that would leave the destination,
// writes every file under a temporary name beside its target and renames it into place only
// when the library reports the entry intact, so that a failed, cancelled or wrong-password
// entry never leaves a truncated file or destroys the file it was to replace.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/temp_registry.h"
#include "engine/com_object.h"
#include "engine/compression_item.h"

namespace velmor::engine {

class TJclCompressionArchive;
class OutFileStream;
class EntryOutStream;
class ExtractHost;

class ExtractCallback final : public ComObject<ExtractCallback, IArchiveExtractCallback, ICryptoGetTextPassword> {
 public:
  // The archive's items receive the outcomes and on-disk names of the entries this callback
  // is given; everything shared with other readers goes through host.
  ExtractCallback(TJclCompressionArchive& archive, ExtractHost& host, std::filesystem::path destDir, bool keepPaths,
                  bool testOnly);
  // A callback that answers through the archive's own hooks (OnProgress, OnPassword, OnExtract,
  // OnOutputLimit) on the calling thread.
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
  struct OwnHost;
  ExtractCallback(TJclCompressionArchive& archive, std::unique_ptr<OwnHost> own, std::filesystem::path destDir,
                  bool keepPaths, bool testOnly);

  // The bodies of GetStream and SetOperationResult, which guard them.
  HRESULT StartEntry(uint32_t index, ISequentialOutStream** outStream, int32_t askExtractMode);
  HRESULT FinishEntry(int32_t opRes);
  HRESULT PrepareTarget(uint32_t index, ISequentialOutStream** outStream);
  // The entry's target inside the destination, from its stored name (only the file name when
  // not keeping paths). False when that would leave the destination; refusedName is then the
  // stored name under the destination, as text, to name the failed row.
  bool ResolveTarget(const TJclCompressionItem& item, std::filesystem::path* target, std::string* refusedName) const;
  // The outcome of an entry from the library's result.
  TJclCompressionOperationSuccess OutcomeOf(const TJclCompressionItem& item, int32_t opRes) const;
  // Makes sure a folder inside the destination exists as a real folder, creating what is
  // missing, and that no folder on the way is a link. folder is in normal form (as the target
  // is); each folder is checked once.
  enum class FolderState { Ok, Unsafe, Failed };
  FolderState EnsureSafeFolder(const std::filesystem::path& folder);
  // Notes the folders between the destination and folder that do not exist yet: the ones
  // the current entry is about to make.
  void NoteMissingFolders(const std::filesystem::path& folder);
  // The current entry failed: the folders made for it alone are taken away again (each
  // only while empty), so that a refused or failed entry leaves nothing behind.
  void RemoveEntryFolders();
  // Takes the host's folder lock (none with one reader), forgetting the folders checked so far
  // when another reader has removed folders since.
  std::unique_lock<std::mutex> LockFolders();
  void FinishFile(TJclCompressionItem& item, int32_t opRes);
  // A hard-link entry: links (or, where the file system has no hard links, copies) the file
  // an earlier entry of this run wrote; one outside the destination or not extracted is refused.
  void FinishHardLink(TJclCompressionItem& item, int32_t opRes);
  // The outcome of a hard-link entry when testing: its target must be an entry tested before.
  TJclCompressionOperationSuccess TestHardLink(const TJclCompressionItem& item) const;
  // Remembers an entry that ended well, as a possible target of later hard links.
  void NoteDone(const TJclCompressionItem& item);
  void DiscardTemp();

  TJclCompressionArchive& archive_;
  std::unique_ptr<OwnHost> ownHost_;
  ExtractHost* host_;
  std::filesystem::path destDir_;
  bool keepPaths_;
  bool testOnly_;
  uint64_t total_ = 0;

  // The entry in progress.
  int64_t current_ = -1;
  std::filesystem::path target_;
  std::filesystem::path temp_;
  ComPtr<OutFileStream> file_;
  common::TTempRegistration tempRegistration_;  // temp_, for removal on a signal
  ComPtr<EntryOutStream> entry_;              // file_ behind the declared-size cap
  ComPtr<ISequentialOutStream> replacement_;  // a stream the OnExtract handler put in place
  std::string linkData_;                      // body of a symbolic-link entry
  bool isLink_ = false;
  bool isHardLink_ = false;
  bool skipWrite_ = false;
  bool passwordGiven_ = false;  // the library asked for the password and was given one

  // Entries of this run that ended well: stored path (in normal form) -> where it is on disk
  // (empty when testing).
  std::unordered_map<std::string, std::filesystem::path> done_;
  // Stored paths (normal form) that some hard-link entry of the archive names.
  std::unordered_set<std::string> linkTargets_;

  std::vector<std::filesystem::path> entryFolders_;  // made for the current entry, deepest first

  std::vector<std::pair<std::filesystem::path, uint64_t>> folders_;
  std::unordered_set<std::string> sweptFolders_;  // folders cleared of stale temporary files
  std::string rootText_;  // the destination in normal form, without a trailing "/"
  // Folders checked so far: (parent's number, name) -> the folder's number; the destination is 0.
  std::unordered_map<std::string, uint32_t> safeFolders_;
  uint64_t folderGeneration_ = 0;
};

// Maps the library's per-entry result to the engine's outcome.
TJclCompressionOperationSuccess OutcomeFromResult(int32_t opRes);

}  // namespace velmor::engine
