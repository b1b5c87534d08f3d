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

void ExtractHere(Tzip_dm& session, const std::string& archive, const std::string& destination) {
  session.OpenArchive(archive, false);
  if (!session.Archive()) return;
  session.ExtractArchive(destination, teqt_Req, true, true, false, false);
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

bool RunHandOffCommand(Tzip_dm& session, const std::vector<std::string>& arguments, THandOffWindows& windows) {
  if (arguments.empty()) return false;
  const int code = HandOffCode(arguments[0]);
  if (code <= 1) return false;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(HandOffListPath(), ec))) return false;

  if (arguments.size() >= 2 && arguments[1] == kAsAdministrator) {
    // This run is the user's: the command itself runs in a second run, as root.
    const std::string message = ElevatedOutcomeMessage(RunElevatedHandOff(arguments[0]));
    if (!message.empty()) session.UI().ShowError(message);
    return true;
  }

  session.SetCTM_Bool(true);
  std::optional<std::vector<std::string>> read = ReadHandOffList(HandOffListPath());
  if (!read) {
    // A link, a FIFO, a device or an oversized file stands where the list should be.
    session.UI().ShowError(_T("작업 목록 파일을 읽을 수 없습니다.") + "\n" + HandOffListPath().string());
    return true;
  }
  std::vector<std::string> list = std::move(*read);

  switch (code) {
    case 2:
      if (!list.empty()) {
        session.OpenArchive(list[0], false);
        if (session.Archive()) {
          if (auto choice = windows.AskExtractTo(session)) {
            session.ExtractArchive(choice->destination, choice->duplicateAction, choice->useTree, true, true,
                                   choice->openFolder);
          }
        }
      }
      break;
    case 3:
      if (list.size() == 2) ExtractHere(session, list[0], list[1]);
      break;
    case 6:
      while (list.size() >= 2) {
        const std::string archive = list[0];
        const std::string folder = list[1];
        list.erase(list.begin(), list.begin() + 2);
        if (!HasExtension(archive)) continue;
        ExtractHere(session, archive,
                    JoinFolder(folder, SafeArchiveFolderName(archive, WithoutLastExtension(FileNameOf(archive)))));
      }
      break;
    case 4:
      // Compress with the dialog: every line goes in under its own name, folders whole.
      if (!list.empty()) {
        if (auto choice = windows.AskNewArchive(PrefillLines(list))) {
          session.NewCreateArchive(choice->fileName, choice->addFiles, choice->compressionLevel, choice->password,
                                   choice->volumeSize);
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
      }
      break;
    case 8:
      if (list.size() >= 2) {
        session.OpenArchive(list[0], false);
        if (session.Archive()) {
          session.ExtractArchive(session.GetSmartPath(list[1]), teqt_Req, true, true, false, false);
        }
      }
      break;
    default:
      // Codes without an action: the list is read and dropped, and the process ends.
      break;
  }

  if (session.ReadyUpdate()) windows.ShowUpdateNotice();
  return true;
}

}  // namespace velmor::app
