#pragma once
// The archive objects of the engine, in three families:
//   TJclDecompressArchive  read and extract
//   TJclUpdateArchive      read, extract, add, delete and rewrite (formats 7z.so can write)
//   TJclCompressArchive    a new archive being written
// An object is made for one archive file (or one set of numbered volumes) and one format.
#include <atomic>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/com_guard.h"
#include "engine/com_ptr.h"
#include "engine/compression_item.h"
#include "engine/extract_request.h"
#include "engine/format_registry.h"
#include "engine/legacy_names.h"
#include "engine/sevenzip_interfaces.h"

namespace velmor::engine {

class ArchiveOutStream;

struct TJclCompressionVolume {
  std::string FileName;     // the volume's path
  std::string TmpFileName;  // the temporary file written during an update
  uint64_t Size = 0;
};

// What the format library reported about the archive as a whole (not about one entry's data)
// while opening it and during the last extraction or test.
struct ArchiveDamage {
  bool headersError = false;   // headers that could not be read: entries after them are missing
  bool unexpectedEnd = false;  // the archive ends before its data does
  bool dataAfterEnd = false;   // bytes follow the archive's end (possibly more entries)
  bool Any() const { return headersError || unexpectedEnd || dataAfterEnd; }
};

// The guard against archives that expand without bound: once an extraction has written more
// than floorBytes, it may write at most ratio bytes per byte of the archive's files before the
// person is asked whether to go on.
struct OutputLimit {
  uint64_t ratio = 1000;
  uint64_t floorBytes = uint64_t{1} << 30;  // 1 GiB
  // True when written bytes from an archive of archiveBytes pass the limit.
  bool Passed(uint64_t written, uint64_t archiveBytes) const {
    if (written <= floorBytes) return false;
    const uint64_t allowed =
        ratio == 0 ? 0 : archiveBytes > UINT64_MAX / ratio ? UINT64_MAX : archiveBytes * ratio;
    return written > allowed;
  }
};

// What the format library says about an archive as a whole, for its properties window. Each
// field is empty when the format does not say (our own decoders' formats say nothing).
struct ArchiveInfo {
  std::optional<bool> solid;
  std::string method;   // the archive's method ("LZMA2:24"), else its entries' distinct methods
  std::string comment;  // the archive's comment
};

class TJclCompressionArchive {
 public:
  // VolumeName is a file name, or a pattern with "%.3d" when VolumeMask is set; VolumeMaxSize
  // is the size of one volume (0: a single file).
  TJclCompressionArchive(const TJclCompressionArchiveFormat& format, std::string volumeName, uint64_t volumeMaxSize,
                         bool volumeMask);
  virtual ~TJclCompressionArchive();
  TJclCompressionArchive(const TJclCompressionArchive&) = delete;
  TJclCompressionArchive& operator=(const TJclCompressionArchive&) = delete;

  const TJclCompressionArchiveFormat& Format() const { return format_; }
  // The format's display name, such as "GZip archive".
  const std::string& ArchiveName() const { return format_.DisplayName; }

  size_t VolumeCount() const { return volumes_.size(); }
  TJclCompressionVolume& Volumes(size_t i) { return volumes_[i]; }
  const TJclCompressionVolume& Volumes(size_t i) const { return volumes_[i]; }
  const std::string& VolumeName() const { return volumeName_; }
  bool VolumeMask() const { return volumeMask_; }
  uint64_t VolumeMaxSize() const { return volumeMaxSize_; }

  size_t ItemCount() const { return items_.size(); }
  TJclCompressionItem& Items(size_t i) { return items_[i]; }
  const TJclCompressionItem& Items(size_t i) const { return items_[i]; }

  // The name an unnamed single stream gets: the archive's file name without its last
  // extension, plus what the format adds for that extension (x.tgz -> x.tar).
  std::string GetNestedArchiveName(const TJclCompressionItem& item) const;

  // The archive's solid flag, method and comment as the library reports them (archive_info.cpp).
  // Never throws; empty fields when the archive is not open through the library.
  ArchiveInfo ReadArchiveInfo();
  // The method of the entry at engine index i ("Deflate", "LZMA2:24 BCJ"); empty when unknown.
  std::string ItemMethod(size_t i);

  // Clears every entry's outcome.
  void ClearOperationSuccess();

  // Reading, for the decompression and update families (a new archive has nothing to read).
  // Reads the archive's directory; raises EJclCompressionError when it is not of this format.
  virtual void ListFiles();
  // Extracts every entry (each is marked selected) into the folder; raises at the end when an
  // entry failed (the outcomes stay on the entries).
  virtual void ExtractAll(const std::string& destDir, bool autoCreateSubDir);
  // Extracts the selected entries into the folder; raises at the end when one failed.
  virtual void ExtractSelected(const std::string& destDir, bool autoCreateSubDir);
  // Decodes the selected entries without writing anything; raises when one failed.
  virtual void TestSelected();

  // Extracts (or tests) what the request names, asking the observer every question, and
  // reports each entry's outcome (also kept on the entries' OperationSuccess; where an entry
  // went is worked out by EntryTargetPath, not kept). Raises
  // only when the archive cannot be opened; a stop or a failed entry is in the report. An
  // archive whose entries can be read independently (see EntriesReadIndependently) is read by
  // several readers at once when the request or the worker rule allows.
  virtual ExtractReport Extract(const ExtractRequest& request, ExtractObserver& observer);
  // The library's answer to the last Extract as a whole (S_OK, E_ABORT when stopped, ...).
  HRESULT LastExtractResult() const { return lastExtractResult_; }
  // Whether these entries may be extracted by several readers at once: a ZIP, 7z, RAR, ISO or
  // UDF archive, not solid and not a volume set, without links among the entries and without
  // two entries that would be written to the same place.
  bool EntriesReadIndependently(const std::vector<uint32_t>& indices, bool keepPaths);
  // Adds a per-entry result that speaks of the archive as a whole to the damage found.
  void NoteEntryResult(int32_t opRes);

  std::string Password;
  NameDecoding NameCodePage;
  // Set from any thread to stop the running operation at the next callback.
  std::atomic<bool> CancelCurrentOperation{false};
  // The entry being processed (engine order), -1 when none.
  std::atomic<int> CurrentItemIndex{-1};
  // Progress of the running operation in bytes (value, maximum). Runs on the engine's thread.
  std::function<void(int64_t value, int64_t maxValue)> OnProgress;
  // Damage found in the archive itself when it was opened and by the last extraction or test.
  const ArchiveDamage& Damage() const { return damage_; }
  // The size of the archive's file(s) on disk.
  uint64_t ArchiveBytes() const;

  // The output guard of extractions, and the question asked (at most once per extraction, on
  // the engine's thread) when the bytes written pass it: true goes on, false stops the
  // extraction. Without a handler the extraction stops. OutputLimitAccepted set before an
  // extraction (the person already agreed) means nobody is asked.
  OutputLimit Limit;
  std::function<bool(uint64_t written, uint64_t archiveBytes)> OnOutputLimit;
  bool OutputLimitAccepted = false;
  // Set when the last extraction stopped because the output guard was refused.
  bool StoppedByOutputLimit = false;
  // Counts bytes written by the running extraction; false when it must stop (the guard was
  // passed and refused; the operation is then cancelled).
  bool NoteBytesWritten(uint64_t bytes);

  // Asked when the library needs a password and Password is empty; false declines (the
  // operation is then aborted). The password given is kept in Password.
  std::function<bool(std::string& password)> OnPassword;
  // The first exception that a callback of the running operation caught (a handler above
  // threw, or memory ran out) instead of letting it cross into the library.
  CallFailure LibraryCallFailure;

 protected:
  // Opens the reader on the archive's file or volumes (once), then lists the entries.
  void OpenAndList();
  // A new reader on the archive's file or volumes, for a worker of an extraction; null when
  // it cannot be opened.
  ComPtr<IInArchive> OpenAnotherReader();
  // Extracts the entries with the given indexes (all when indices is null).
  void ExtractItems(const std::vector<uint32_t>* indices, const std::string& destDir, bool keepPaths, bool testOnly);
  // Raises when a selected entry failed.
  void CheckOperationSuccess() const;
  // Raises the failure a callback caught during the operation, if any: EJclCompressionAbort
  // for a cancel, otherwise EJclCompressionError naming the step and what went wrong.
  void RaiseLibraryCallFailure(const char* step) const;
  ComPtr<IInArchive>& Reader() { return reader_; }
  void ReleaseReader();

  friend class ExtractCallback;
  friend class OpenCallback;
  friend class CallingThreadHost;

  const TJclCompressionArchiveFormat& format_;
  std::string volumeName_;
  uint64_t volumeMaxSize_;
  bool volumeMask_;
  std::vector<TJclCompressionVolume> volumes_;
  // The listed entries' names; declared before items_ so that it outlives them.
  TextArena names_;
  std::vector<TJclCompressionItem> items_;
  // Counts the changes to items_ other than appending (a new listing, a deletion).
  uint64_t itemsGeneration_ = 0;
  ComPtr<IInArchive> reader_;
  bool opened_ = false;
  bool passwordAsked_ = false;  // the open callback asked once; a decline is not asked again
  ArchiveDamage damage_;
  uint64_t bytesWritten_ = 0;  // by the running extraction
  HRESULT lastExtractResult_ = S_OK;
  // The number of readers for the entries of a request (1 unless they can be read independently).
  unsigned WorkersFor(const ExtractRequest& request, const std::vector<uint32_t>& indices);
  // Runs the library's extraction of the entries (all when indices is null) with the archive's
  // own reader on this thread.
  HRESULT ExtractWithOneReader(const std::vector<uint32_t>* indices, const std::filesystem::path& dest, bool keepPaths,
                               bool testOnly, ExtractObserver& observer);
  // Adds the library's error and warning flags for the archive to damage_ (those of the given
  // reader: the archive classes that hold their reader themselves).
  void ReadDamageFlags();
  void ReadDamageFlags(IInArchive& reader);

 public:
  // The destination and keep-paths flag of the running extraction (empty / true otherwise).
  std::string DestinationDir;
  bool AutoCreateSubDir = true;
  // Called for each entry before its data is written: the target file name can be changed, a
  // stream put in place of the file (the engine then writes there), or the entry's
  // OperationSuccess set to osSkip so that nothing is written.
  std::function<bool(uint32_t index, std::string& fileName, ComPtr<ISequentialOutStream>& stream)> OnExtract;
  // Whether OnExtract could change anything for an entry with this target (unset: always).
  // Called on the extraction's reader threads, possibly at once: it may look only at its
  // arguments and the disk.
  std::function<bool(const std::string& fileName, bool isFolder)> OnExtractNeeded;

 private:
  void LoadItems();
  void DecodeLegacyNames(const std::vector<bool>& rawName);
};

class TJclDecompressArchive : public TJclCompressionArchive {
 public:
  using TJclCompressionArchive::TJclCompressionArchive;
};

// How added items whose names clash with existing ones are handled.
enum class TJclDuplicateCheck { dcNone, dcExisting, dcAll };

// Per-format write settings; unset values keep the library's defaults.
struct TJclCompressionSettings {
  std::optional<uint32_t> level;   // "x"
  std::string method;              // "m", e.g. "Deflate"
  std::optional<uint32_t> threads; // "mt"
  std::string zipEncryption;       // "em" for ZIP with a password, e.g. "AES256"
};

// Marks an item that is not (yet) in the archive file.
constexpr uint32_t kNewItemIndex = 0xFFFFFFFFu;

class TJclCompressArchive : public TJclCompressionArchive {
 public:
  using TJclCompressionArchive::TJclCompressionArchive;

  // Adds a file from disk under a name inside the archive. Raises when the file cannot be
  // read at all (it is opened again when the archive is written).
  void AddFile(const std::string& packedName, const std::string& fileName);
  // Adds a folder: the folder itself, its files (addFilesInDir) and, with recurse, its
  // sub-folders and their files. Symbolic links are stored as links, never followed.
  void AddDirectory(const std::string& packedName, const std::string& dirName, bool recurseIntoDir,
                    bool addFilesInDir);
  TJclDuplicateCheck DuplicateCheck = TJclDuplicateCheck::dcAll;
  TJclCompressionSettings Settings;
  // Permission bits a new archive is created with (less the umask); 0600 for a private copy.
  unsigned NewFileMode = 0666;

  // Writes the archive: every item added, and for an update every item kept. The new archive
  // is written beside the target under a temporary name, flushed, and renamed into place only
  // when the library reports success; on failure or cancel the partial file is removed and
  // what stood there before is untouched. Raises EJclCompressionError (EJclCompressionAbort
  // when cancelled), naming a source file that could not be read.
  virtual void Compress();

 protected:
  void AppendItem(TJclCompressionItem item);
  // Applies Settings, has the writer write items_ into out and flushes it. On any failure the
  // partial output is removed and the error raised, naming an unreadable source file.
  void WriteItems(IOutArchive& writer, ArchiveOutStream& out);

  friend class UpdateCallback;

 private:
  // The index of the first item with this folded name and kind, if any. The lookup table is
  // rebuilt when items_ changed other than through AppendItem, so adding n items costs O(n)
  // rather than comparing every new name with every item already there.
  std::optional<size_t> FindDuplicate(const std::string& key);
  std::unordered_map<std::string, size_t> duplicateIndex_;
  size_t indexedItems_ = 0;
  uint64_t indexedGeneration_ = ~uint64_t{0};
};

class TJclUpdateArchive : public TJclCompressArchive {
 public:
  using TJclCompressArchive::TJclCompressArchive;

  // Removes an item (engine order); the rest move up.
  void DeleteItem(size_t index);
  // Whether Compress puts the new archive in place of the old one itself. When false the new
  // archive stays at Volumes(0).TmpFileName for the caller to move.
  bool ReplaceVolumes = true;

  void Compress() override;
};

}  // namespace velmor::engine
