/*
 * Hands a file-manager command on to a second run as root and reports why it could not run.
 * RunElevatedHandOff reads the hand-off list and rewrites it into a fresh private folder, with a
 * copy of the settings file beside it. That folder becomes the second run's XDG_CONFIG_HOME on the
 * pkexec command line that ElevatedCommandLine builds. The exit status of that command maps to a
 * TElevatedOutcome, and ElevatedOutcomeMessage turns the outcome into the text shown to the
 * person.
 */
#include "app/session/elevated_hand_off.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "app/session/hand_off.h"
#include "app/session/work_folders.h"
#include "app/settings/translation.h"
#include "common/atomic_file_write.h"
#include "common/platform_folders.h"
#include "common/private_folder.h"
#include "common/run_program.h"

namespace velmor::app {

std::vector<std::string> ElevatedCommandLine(const std::string& argument, const std::filesystem::path& configFolder) {
  // pkexec clears the environment, so env re-sets the needed variables as NAME=value arguments
  // before starting this program.
  std::vector<std::string> line = {"pkexec", "/usr/bin/env"};
  for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "LANG"}) {
    // Only variables that are set and non-empty are passed, so an unset WAYLAND_DISPLAY adds no
    // empty assignment.
    if (const char* v = std::getenv(name); v && *v) line.push_back(std::string(name) + "=" + v);
  }
  line.push_back("XDG_CONFIG_HOME=" + configFolder.string());
  line.push_back(common::ProgramPath().string());
  line.push_back(argument);
  return line;
}

TElevatedOutcome RunElevatedHandOff(const std::string& argument,
                                    const std::function<int(const std::vector<std::string>&)>& run) {
  const std::optional<std::vector<std::string>> list = ReadHandOffList(HandOffListPath());
  if (!list) return TElevatedOutcome::NoListFile;

  const std::filesystem::path base = common::UserWorkFolder();
  if (!common::EnsurePrivateFolder(base)) return TElevatedOutcome::NoFolder;
  // Removed with everything in it when this scope ends (and on a signal before that).
  const common::TPrivateTempFolder folder(base, "admin-");
  if (folder.Path().empty()) return TElevatedOutcome::NoFolder;
  std::string text;
  // The lines are written back with CRLF endings, which ReadHandOffList strips again when the
  // second run reads them.
  for (const std::string& line : *list) text += line + "\r\n";
  std::error_code ec;
  std::filesystem::create_directory(folder.Path() / "Velmor", ec);
  // A failure to make the subfolder or to write the list counts as NoFolder, and the folder is
  // removed on return.
  if (ec || !common::WriteFileAtomically(folder.Path() / "Velmor" / "VelmorTemp.temp", text)) {
    return TElevatedOutcome::NoFolder;
  }
  const auto settings = common::AppDataDir() / "Kestrune" / "Velmor" / "Velmor.ini";
  // symlink_status makes a link at the settings path count as absent; copy errors only go into ec
  // and do not stop the hand-off.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(settings, ec))) {
    std::filesystem::create_directories(folder.Path() / "Kestrune" / "Velmor", ec);
    std::filesystem::copy_file(settings, folder.Path() / "Kestrune" / "Velmor" / "Velmor.ini", ec);
  }

  const std::vector<std::string> command = ElevatedCommandLine(argument, folder.Path());
  // Any status other than -1, 126 or 127, including a failing status of the second run itself,
  // counts as Ran.
  switch (run ? run(command) : common::RunProgram(command)) {
    case -1: return TElevatedOutcome::NoPkexec;
    case 126: return TElevatedOutcome::Declined;
    case 127: return TElevatedOutcome::NotAuthorised;
    default: return TElevatedOutcome::Ran;
  }
}

std::string ElevatedOutcomeMessage(TElevatedOutcome outcome) {
  switch (outcome) {
    case TElevatedOutcome::NoPkexec:
      return _T("관리자 권한으로 실행하려면 pkexec가 필요합니다. pkexec 패키지를 설치하십시오.");
    case TElevatedOutcome::NotAuthorised:
      return _T("관리자 권한을 얻지 못했습니다. 인증 에이전트(polkit)가 실행되고 있지 않거나 요청이 거부되었습니다.");
    case TElevatedOutcome::NoListFile:
      return _T("작업 목록 파일을 읽을 수 없습니다.") + "\n" + HandOffListPath().string();
    case TElevatedOutcome::NoFolder:
      return _T("관리자 권한으로 실행할 작업 폴더를 만들 수 없습니다.") + "\n" + common::UserWorkFolder().string();
    case TElevatedOutcome::Ran:
    case TElevatedOutcome::Declined:
      break;
  }
  // Ran and Declined fall through to an empty text, which the caller takes as nothing to show.
  return {};
}

}  // namespace velmor::app
