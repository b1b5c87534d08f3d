#pragma once
// Opening a file as an archive: finding the engine class that reads it, the password
// questions while the library rejects the password, and the step into the tar inside a
// compressed single stream (x.tar.gz). The opener hands the archive object over and keeps
// only why the last open failed.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/session/session_ui.h"
#include "engine/compression_archive.h"

namespace velmor::app {

// Why an open left no archive.
enum class TOpenFailure {
  None,
  NoSuchFile,     // nothing is at the path (or a link that leads nowhere)
  NotAnArchive,   // no format could read it (unknown, damaged, unreadable)
  WrongPassword,  // the library asked for a password and rejected the one given
  NoPassword,     // the library asked for a password and none was given
};

// Why a file could not be opened, translated, to tell the person: "not an archive or damaged",
// "no such file". Empty when there is nothing to tell: the open succeeded, or the person
// declined the password (or gave up after a wrong one), which they know already.
std::string OpenFailureText(TOpenFailure failure);

// The compressed file an archive was unpacked from (x.tar.gz for the x.tar inside it):
// changes to the archive are written back into it.
struct TNestedSource {
  std::string outerName;  // empty when the archive was opened as it is
  const engine::TJclCompressionArchiveFormat* outerFormat = nullptr;
  std::string streamName;  // the name stored for the stream, often none

  bool Empty() const { return outerName.empty(); }
  // Whether the compressed file's format can be written again.
  bool Writable() const { return outerFormat && outerFormat->CreateOutArchive != nullptr; }
};

struct TOpenedArchive {
  std::unique_ptr<engine::TJclCompressionArchive> archive;  // null when nothing opened
  TNestedSource nested;
  // The first entry is stored without a name and is listed under the name the library
  // derives (the extraction of a format that refuses nameless entries does not use it).
  bool firstEntryUnnamed = false;
};

// Unselects every entry of an archive and clears its outcome and on-disk file name.
void ClearEntryStates(engine::TJclCompressionArchive& archive);

class ArchiveOpener {
 public:
  // nameDecoding says, at each open, how names without the UTF-8 flag are decoded;
  // nestedFolder is where the tar inside a compressed single stream is unpacked to.
  ArchiveOpener(TSessionUI& ui, std::function<engine::NameDecoding()> nameDecoding, std::filesystem::path nestedFolder);
  ArchiveOpener(const ArchiveOpener&) = delete;
  ArchiveOpener& operator=(const ArchiveOpener&) = delete;

  // Opens a file with the password questions: a password the library rejects is asked for
  // again (AskPasswordAgain), and nothing else is shown. Unless noNestedStep, a compressed
  // single stream holding a tar opens as that tar (unpacked into the nested folder), with
  // the compressed file as its nested source; when the tar cannot be opened, the compressed
  // file opens as it is. A nameless single entry takes the name the library derives.
  TOpenedArchive Open(const std::string& fileName, bool noNestedStep);
  TOpenFailure LastFailure() const { return lastFailure_; }

  // Finds the engine classes for a file name and creates the archive object: for reading,
  // the first class that lists it (by name, then by content), its entry names in normal
  // form; for compressing, a new archive of the name's format. Null when none fits. Asks
  // for a password only when the library does.
  std::unique_ptr<engine::TJclCompressionArchive> Create(const std::string& fileName, bool compress);

 private:
  // Creates the archive while the library rejects the password it asked for, asking again.
  std::unique_ptr<engine::TJclCompressionArchive> CreateWithPassword(const std::string& fileName);
  // Gives a new archive object the password handling and name decoding of this open.
  void PrepareForReading(engine::TJclCompressionArchive& archive);

  TSessionUI& ui_;
  std::function<engine::NameDecoding()> nameDecoding_;
  std::filesystem::path nestedFolder_;
  TOpenFailure lastFailure_ = TOpenFailure::None;

  // The password typed during the current open, reused for every format it tries, and
  // whether the person already declined one.
  std::string password_;
  bool passwordDeclined_ = false;
  bool passwordUsed_ = false;  // a password was handed to the library during this try
};

}  // namespace velmor::app
