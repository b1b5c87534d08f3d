#pragma once
// Commands handed over by the file manager's menu: the program is started with "CTM_<n>" and
// reads its paths from the hand-off list file, runs the command without the main window and
// ends. The list file: AppData/Velmor/VelmorTemp.temp, one path a line (CR LF written, LF
// alone also read), in the locale's encoding (UTF-8); a byte-order mark selects UTF-16.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/session/zip_dm_unit.h"

namespace velmor::app {

// n for a first argument "CTM_<n>" (case as typed; 0 when the rest is not a number), and -1
// for anything else.
int HandOffCode(const std::string& firstArgument);

std::filesystem::path HandOffListPath();

// The largest list file that is read; a menu command lists a few thousand paths at most.
inline constexpr std::size_t kMaxHandOffListBytes = 16u << 20;

// The lines of a list file; empty lines count, a final line break ends the last line.
// nullopt when the file is refused: missing or unreadable, a symbolic link, anything but a
// regular file (a FIFO or a device is never waited on or read), or larger than the limit.
std::optional<std::vector<std::string>> ReadHandOffList(const std::filesystem::path& file);

// What the person chose in the extract-to dialog.
struct TExtractToChoice {
  std::string destination;
  TExtract_Q_Type duplicateAction = teqt_Req;
  bool useTree = true;
  bool openFolder = true;
};

// What the person chose in the new-archive dialog.
struct TNewArchiveChoice {
  std::string fileName;
  std::vector<std::string> addFiles;  // the dialog's add list
  int compressionLevel = 5;
  std::string password;
  int64_t volumeSize = 0;  // 0: one file
};

// What a command tells the person when it could not do everything and no window of its own
// says so: a short summary and a line for each archive it concerns (its file name and why).
struct THandOffNotice {
  std::string summary;
  std::string body;
};

// The windows a hand-off command may need besides the session's own.
class THandOffWindows {
 public:
  virtual ~THandOffWindows() = default;
  // The extract-to dialog for the open archive; nullopt when cancelled.
  virtual std::optional<TExtractToChoice> AskExtractTo(Tzip_dm& session) = 0;
  // The new-archive dialog prefilled with an add list; nullopt when cancelled.
  virtual std::optional<TNewArchiveChoice> AskNewArchive(const std::vector<std::string>& addList) {
    (void)addList;
    return std::nullopt;
  }
  // The update notice, shown modally after a command when a newer version was found.
  virtual void ShowUpdateNotice() {}
  // Tells the person that a command which shows no window of its own (extract here, to a
  // folder each, smart extract; or any before its dialog) could not do everything: an archive
  // that did not open, entries that failed, a damaged archive. At most once, at the end.
  virtual void Notify(const THandOffNotice& notice) { (void)notice; }
};

// How a hand-off command ended.
struct THandOffResult {
  bool ran = false;  // false: normal mode
  // Something was not done for a reason the person did not choose (what they cancel, decline
  // or stop is their choice); they were told.
  bool failed = false;
  explicit operator bool() const { return ran; }
  // The process's exit status: 1 after a failure, else 0.
  int ExitStatus() const { return failed ? 1 : 0; }
};

// Runs the hand-off command named by the first argument. Not ran means normal mode (no CTM_
// argument, a code of 1 or less, or no list file); ran means the command ran (or was a code
// without an action) and the process should end with the result's exit status. With
// kAsAdministrator as the second argument the command is handed on to a run as root
// (elevated_hand_off.h), and what kept it from running is said through the session's UI.
THandOffResult RunHandOffCommand(Tzip_dm& session, const std::vector<std::string>& arguments,
                                 THandOffWindows& windows);

}  // namespace velmor::app
