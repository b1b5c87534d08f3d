#pragma once
// The callback the format library uses while it extracts. It decides each entry's target
// (through the archive's OnExtract event), refuses any path that would leave the destination,
// writes every file under a temporary name beside its target and renames it into place only
// when the library reports the entry intact, so that a failed, cancelled or wrong-password
// entry never leaves a truncated file or destroys the file it was to replace.
#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/atomic_file_write.h"
#include "common/extraction_root.h"
#include "engine/com_object.h"
#include "engine/compression_item.h"
#include "engine/extract_planner.h"

namespace velmor::engine {

class TJclCompressionArchive;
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
  // The name that decides the entry's target (see ExtractPlanner).
  std::string StoredNameOf(const TJclCompressionItem& item) const;
  // The outcome of an entry from the library's result.
  TJclCompressionOperationSuccess OutcomeOf(const TJclCompressionItem& item, int32_t opRes) const;
  // The current entry failed: the folders made for it alone are taken away again (each
  // only while empty), so that a refused or failed entry leaves nothing behind.
  void RemoveEntryFolders();
  // The host's folder lock (none with one reader), shared or exclusive; taking it forgets the
  // folders checked so far when another reader has removed folders since.
  struct FolderHold {
    std::shared_lock<std::shared_mutex> shared;
    std::unique_lock<std::shared_mutex> exclusive;
  };
  void HoldFolders(FolderHold& hold, bool exclusive);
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
  ExtractPlanner planner_;
  // Checks and makes the folders entries need, remembering those checked and those made for
  // the current entry.
  common::ExtractionRoot root_;
  uint64_t total_ = 0;

  // The entry in progress.
  int64_t current_ = -1;
  std::filesystem::path target_;
  std::shared_ptr<common::AtomicFile> file_;  // the file entry being written
  mode_t umask_;                               // the process's, read when the extraction begins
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

  std::vector<std::pair<std::filesystem::path, uint64_t>> folders_;
  std::unordered_set<std::string> sweptFolders_;  // folders cleared of stale temporary files
  uint64_t folderGeneration_ = 0;
};

// Maps the library's per-entry result to the engine's outcome.
TJclCompressionOperationSuccess OutcomeFromResult(int32_t opRes);

}  // namespace velmor::engine
