#pragma once
// Writing archives: a new archive from an add list, adding to and deleting from an open one.
// The engine writes on a worker while the window keeps handling events and the progress
// window shows how far it is. An existing file is never overwritten by a new archive, and an
// archive that changes is written beside itself and moved over the old one only when the
// write is complete: a failure or a cancel leaves the old archive as it was, and says why.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/session/archive_opener.h"
#include "app/session/session_ui.h"
#include "engine/compression_archive.h"

namespace velmor::app {

// What a write changes: the open archive (the writer replaces the object as a write goes and
// reopens the written file afterwards), the compressed file it was unpacked from, and whoever
// keeps pointers into the archive's entries (told after each replacement).
struct TWriteTarget {
  std::unique_ptr<engine::TJclCompressionArchive>& archive;
  TNestedSource& nested;
  std::function<void()> replaced;
};

class ArchiveWriter {
 public:
  // opener reopens what was written; target is the archive the writes go to.
  ArchiveWriter(TSessionUI& ui, ArchiveOpener& opener, TWriteTarget target);
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // Creates an archive (format from the name's extension) from an add list; afterwards the
  // new archive is open, or nothing when it could not be written. A name that exists is
  // never overwritten: a free one beside it is used (for volumes, one free for the whole
  // set). A password for a format that cannot encrypt writes nothing and leaves the open
  // archive open. gzip and bzip2 wrap a folder or several files into a tar first.
  void Create(const std::string& fileName, const std::vector<std::string>& addFiles, int compressionLevel,
              const std::string& password, int64_t volumeSize);
  // Adds the add list's items below basePath of the open archive, which must be writable.
  // After a cancel the archive is open again as it stands on disk.
  void Add(const std::string& basePath, const std::vector<std::string>& addFiles);
  // Removes the selected entries; removing every entry deletes the archive's file(s).
  void DeleteSelected();
  // The worker's step: makes the engine write the open archive; sets Result and LastError.
  void Compress();

  // 0 after a write that succeeded, E_FAIL after one that failed; and why it failed.
  int32_t Result() const { return result_; }
  const std::string& LastError() const { return lastError_; }

 private:
  void Fail(const std::string& why);
  void ReportWriteFailure(const std::string& what);
  void ApplyCompressionSettings(engine::TJclCompressArchive& archive, int level) const;
  // Runs Compress on a worker while the window keeps handling events.
  void RunWorker(TProgressUI* progress);
  void Release();
  // Reopens a file just written, keeping what it was unpacked from.
  void ReopenWritten(const std::string& fileName);
  // The file the engine reads: the first volume's (for x.tar.gz the unpacked tar).
  std::string OpenFileName() const;
  // Refuses a change to an archive whose compressed outer file cannot be written again.
  bool RefuseUnwritableNested();
  // Writes innerFile as the single stream of the compressed file the open archive came from,
  // on the worker with the progress window; the file is replaced only when the new one is
  // complete. False on failure or cancel.
  bool RecompressNested(const std::string& innerFile, TProgressUI* progress);

  TSessionUI& ui_;
  ArchiveOpener& opener_;
  TWriteTarget target_;
  int32_t result_ = 0;
  std::string lastError_;
};

}  // namespace velmor::app
