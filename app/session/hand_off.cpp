#include "app/session/hand_off.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/dialog_logic/add_list_model.h"
#include "app/dialog_logic/extract_to_rules.h"
#include "app/session/elevated_hand_off.h"
#include "common/text_utf.h"

namespace velmor::app {
namespace {

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string WithoutLastExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool HasExtension(const std::string& path) {
  const std::string name = FileNameOf(path);
  const size_t dot = name.find_last_of('.');
  return dot != std::string::npos && dot + 1 < name.size();
}

std::string JoinFolder(std::string folder, const std::string& name) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + name;
}

// Reads a whole regular file of at most limit bytes. The last component is never followed as
// a link, and the open does not wait on a FIFO; the size is checked before and while reading.
bool ReadBoundedRegularFile(const std::filesystem::path& file, std::size_t limit, std::string* bytes) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= limit;
  if (ok) {
    bytes->resize(limit + 1);
    size_t have = 0;
    while (have < bytes->size()) {
      const ssize_t n = ::read(fd, bytes->data() + have, bytes->size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      have += static_cast<size_t>(n);
    }
    ok = ok && have <= limit;  // a file that grew past the limit while being read
    bytes->resize(ok ? have : 0);
  }
  ::close(fd);
  return ok;
}

// What went wrong with the archives of one command: a line for each, its file name and why.
class TTroubles {
 public:
  void Add(const std::string& archive, const std::string& why) { lines_.push_back(FileNameOf(archive) + ": " + why); }
  bool Any() const { return !lines_.empty(); }
  THandOffNotice Notice() const {
    THandOffNotice notice{_T("압축 풀기를 마치지 못했습니다."), {}};
    for (const std::string& line : lines_) notice.body += (notice.body.empty() ? "" : "\n") + line;
    return notice;
  }

 private:
  std::vector<std::string> lines_;
};

// Opens an archive for a command; when it does not open, notes why (nothing when the person
// declined a password: they know).
bool OpenOrNote(Tzip_dm& session, const std::string& archive, TTroubles& troubles) {
  session.OpenArchive(archive, false);
  if (session.Archive()) return true;
  if (const std::string why = OpenFailureText(session.LastOpenFailure()); !why.empty()) troubles.Add(archive, why);
  return false;
}

// True when the extraction just run left entries failed or found the archive damaged (what
// the person stopped, skipped or refused to go on with is not counted).
bool ExtractionFellShort(Tzip_dm& session, TExtractReport* report) {
  if (session.ExtractRefused()) return false;
  *report = session.BuildReport(false);
  return report->failed > 0 || !report->notice.empty();
}

// Extracts every entry without a window of the command's own, noting what fell short.
void ExtractNoting(Tzip_dm& session, const std::string& archive, const std::string& destination,
                   TTroubles& troubles) {
  session.ExtractArchive(destination, teqt_Req, true, true, false, false);
  TExtractReport report;
  if (!ExtractionFellShort(session, &report)) return;
  troubles.Add(archive, report.notice.empty() ? report.summary : report.notice + "\n" + report.summary);
}

void ExtractHere(Tzip_dm& session, const std::string& archive, const std::string& destination, TTroubles& troubles) {
  if (!OpenOrNote(session, archive, troubles)) return;
  ExtractNoting(session, archive, destination, troubles);
}

}  // namespace

int HandOffCode(const std::string& firstArgument) {
  if (firstArgument.rfind("CTM_", 0) != 0) return -1;
  const std::string rest = firstArgument.substr(4);
  if (rest.empty() || rest.size() > 9) return 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return 0;
  }
  return std::stoi(rest);
}

std::filesystem::path HandOffListPath() { return NestedArchiveFolder() / "VelmorTemp.temp"; }

std::optional<std::vector<std::string>> ReadHandOffList(const std::filesystem::path& file) {
  std::string bytes;
  if (!ReadBoundedRegularFile(file, kMaxHandOffListBytes, &bytes)) return std::nullopt;
  std::string text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string u;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      u += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    text = common::Utf16ToUtf8(u);
  } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
             static_cast<unsigned char>(bytes[1]) == 0xFF) {
    std::u16string u;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      u += static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]));
    }
    text = common::Utf16ToUtf8(u);
  } else {
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    text = bytes;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

THandOffResult RunHandOffCommand(Tzip_dm& session, const std::vector<std::string>& arguments,
                                 THandOffWindows& windows) {
  THandOffResult result;
  if (arguments.empty()) return result;
  const int code = HandOffCode(arguments[0]);
  if (code <= 1) return result;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(HandOffListPath(), ec))) return result;

  result.ran = true;
  if (arguments.size() >= 2 && arguments[1] == kAsAdministrator) {
    // This run is the user's: the command itself runs in a second run, as root.
    const std::string message = ElevatedOutcomeMessage(RunElevatedHandOff(arguments[0]));
    if (!message.empty()) {
      session.UI().ShowError(message);
      result.failed = true;
    }
    return result;
  }

  session.SetCTM_Bool(true);
  std::optional<std::vector<std::string>> read = ReadHandOffList(HandOffListPath());
  if (!read) {
    // A link, a FIFO, a device or an oversized file stands where the list should be.
    session.UI().ShowError(_T("작업 목록 파일을 읽을 수 없습니다.") + "\n" + HandOffListPath().string());
    result.failed = true;
    return result;
  }
  std::vector<std::string> list = std::move(*read);
  // Told at the end in one notice: the commands below show no window of their own that could.
  TTroubles troubles;

  switch (code) {
    case 2:
      if (!list.empty() && OpenOrNote(session, list[0], troubles)) {
        if (auto choice = windows.AskExtractTo(session)) {
          session.ExtractArchive(choice->destination, choice->duplicateAction, choice->useTree, true, true,
                                 choice->openFolder);
          // The report window has shown what failed.
          TExtractReport report;
          if (ExtractionFellShort(session, &report)) result.failed = true;
        }
      }
      break;
    case 3:
      if (list.size() == 2) ExtractHere(session, list[0], list[1], troubles);
      break;
    case 6:
      while (list.size() >= 2) {
        const std::string archive = list[0];
        const std::string folder = list[1];
        list.erase(list.begin(), list.begin() + 2);
        if (!HasExtension(archive)) continue;
        ExtractHere(session, archive,
                    JoinFolder(folder, SafeArchiveFolderName(archive, WithoutLastExtension(FileNameOf(archive)))),
                    troubles);
      }
      break;
    case 4:
      // Compress with the dialog: every line goes in under its own name, folders whole.
      if (!list.empty()) {
        if (auto choice = windows.AskNewArchive(PrefillLines(list))) {
          session.NewCreateArchive(choice->fileName, choice->addFiles, choice->compressionLevel, choice->password,
                                   choice->volumeSize);
          // A write that failed has said why itself.
          result.failed = session.FOperationResult != 0;
        }
      }
      break;
    case 5:
      // Compress directly: the last line is the archive to create, the others what goes in,
      // each under its own name at the top.
      if (list.size() >= 2) {
        const std::string target = list.back();
        list.pop_back();
        session.NewCreateArchive(target, list, 3, "", 0);
        result.failed = session.FOperationResult != 0;
      }
      break;
    case 8:
      if (list.size() >= 2 && OpenOrNote(session, list[0], troubles)) {
        ExtractNoting(session, list[0], session.GetSmartPath(list[1]), troubles);
      }
      break;
    default:
      // Codes without an action: the list is read and dropped, and the process ends.
      break;
  }

  if (troubles.Any()) {
    windows.Notify(troubles.Notice());
    result.failed = true;
  }
  if (session.ReadyUpdate()) windows.ShowUpdateNotice();
  return result;
}

}  // namespace velmor::app
