/*
 * Carries out a command passed as the first argument in the form "CTM_" plus digits, taking its
 * paths from a list file in the nested-archive folder. HandOffCode reads the code from the
 * argument. ReadHandOffList turns the file's text into lines. RunHandOffCommand chooses the action
 * by code and asks through THandOffWindows when a dialog is needed. Each action opens or creates
 * archives through the session passed in.
 */
#include "app/hand_off.h"

#include <fstream>
#include <sstream>

#include "app/add_list_model.h"
#include "common/text_utf.h"

namespace velmor::app {
namespace {

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Cuts at the last dot only: "a.tar.gz" gives "a.tar", ".cfg" gives "", and a name with no dot
// comes back whole.
std::string WithoutLastExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Looks only at the file name, so a dot in a folder name does not count; "a.zip" is true, "a." and
// "a" are false.
bool HasExtension(const std::string& path) {
  const std::string name = FileNameOf(path);
  const size_t dot = name.find_last_of('.');
  return dot != std::string::npos && dot + 1 < name.size();
}

// Adds a slash only when one is missing: both ("out", "x") and ("out/", "x") give "out/x".
std::string JoinFolder(std::string folder, const std::string& name) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + name;
}

// An archive that fails to open ends the call quietly, with nothing extracted.
void ExtractHere(Tzip_dm& session, const std::string& archive, const std::string& destination) {
  session.OpenArchive(archive, false);
  if (!session.Archive()) return;
  session.ExtractArchive(destination, teqt_Req, true, true, false, false);
}

}  // namespace

// Returns -1 when the argument does not start with "CTM_", and 0 when the rest is empty,
// non-numeric or longer than nine characters. The nine-digit limit keeps stoi within int range,
// since 999999999 is below 2^31. So "CTM_6" gives 6, "CTM_x" gives 0 and "open" gives -1.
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

// A leading FF FE mark means UTF-16 little-endian and FE FF means big-endian. Otherwise a UTF-8
// byte-order mark is stripped and the bytes are kept as they are.
std::vector<std::string> ReadHandOffList(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  std::string text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string u;
    // Each byte pair after the mark is one code unit, so FF FE 41 00 gives "A"; an odd last byte
    // is dropped.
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
  // Splits on newlines and drops a trailing carriage return, so "a\r\nb\n" gives {"a", "b"}. Blank
  // lines inside are kept, so "a\n\nb" gives {"a", "", "b"}.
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

// Returns false, with nothing done, when there is no argument, the code is 1 or less (malformed
// input included) or the list file is missing. Otherwise it returns true, even when the list was
// too short to act on.
bool RunHandOffCommand(Tzip_dm& session, const std::vector<std::string>& arguments, THandOffWindows& windows) {
  if (arguments.empty()) return false;
  const int code = HandOffCode(arguments[0]);
  if (code <= 1) return false;
  std::error_code ec;
  if (!std::filesystem::exists(HandOffListPath(), ec)) return false;

  session.SetCTM_Bool(true);
  std::vector<std::string> list = ReadHandOffList(HandOffListPath());

  switch (code) {
    case 2:
      // Only the first line is used, as the archive to open; the extraction runs only if the
      // dialog gives an answer.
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
      // Needs exactly two lines, the archive and then the destination; any other count does
      // nothing.
      if (list.size() == 2) ExtractHere(session, list[0], list[1]);
      break;
    case 6:
      // Lines come in pairs of archive and folder. "/in/a.zip" with "/out" extracts to "/out/a".
      // An archive name without an extension is skipped, and an unpaired last line is ignored.
      while (list.size() >= 2) {
        const std::string archive = list[0];
        const std::string folder = list[1];
        list.erase(list.begin(), list.begin() + 2);
        if (!HasExtension(archive)) continue;
        ExtractHere(session, archive, JoinFolder(folder, WithoutLastExtension(FileNameOf(archive))));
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
        // With a single line nothing is created, since nothing would go in.
        const std::string target = list.back();
        list.pop_back();
        session.NewCreateArchive(target, list, 3, "", 0);
      }
      break;
    case 8:
      if (list.size() >= 2) {
        session.OpenArchive(list[0], false);
        if (session.Archive()) {
          // Opens the first line; the destination comes from GetSmartPath of the second line.
          session.ExtractArchive(session.GetSmartPath(list[1]), teqt_Req, true, true, false, false);
        }
      }
      break;
    default:
      // Codes without an action: the list is read and dropped, and the process ends.
      break;
  }

  // Checked after every code, including codes that have no action.
  if (session.ReadyUpdate()) windows.ShowUpdateNotice();
  return true;
}

}  // namespace velmor::app
