/*
 * Builds the hand-off file's path and writes its lines joined with CR LF through an atomic file
 * write. Every failure or exception becomes false.
 */
#include "shellext/hand_off_file.h"

#include <system_error>

#include "common/atomic_file_write.h"

namespace velmor::shell {

std::filesystem::path HandOffFile(const std::filesystem::path& appData) { return appData / "Velmor" / "VelmorTemp.temp"; }

bool WriteHandOffFile(const std::filesystem::path& appData, const std::vector<std::string>& lines) noexcept {
  try {
    const std::filesystem::path file = HandOffFile(appData);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return false;
    std::string text;
    // An empty list writes an empty file.
    for (const std::string& line : lines) text += line + "\r\n";
    return common::WriteFileAtomically(file, text);
  } catch (...) {
    return false;
  }
}

}  // namespace velmor::shell
