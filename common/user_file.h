#pragma once
// Reading and replacing small text files that belong to the user (the registry store's files,
// mimeapps.list). Such a file may be missing, unreadable, a folder, a symbolic link (dotfile
// managers link ~/.config files into a repository) or read-only on purpose. The rules:
//   - a missing file reads as empty;
//   - a symbolic link is followed for reading, and writing replaces the link's target (the
//     link itself stays), atomically, in the target's own folder;
//   - a file that exists but cannot be read is never replaced, so nothing in it is lost;
//   - a read-only file is respected: it is not replaced.
// Every failure comes back as a short English sentence naming the file.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace velmor::common {

struct UserFileRead {
  bool ok = false;       // false: the file exists but could not be read; do not replace it
  bool existed = false;  // a file (or a link to one) was there
  std::string bytes;
  std::string problem;   // set when !ok
};

// A file longer than maxBytes is not read whole: ok is false (so it is never replaced) and
// bytes holds its first maxBytes.
UserFileRead ReadUserFile(const std::filesystem::path& file,
                          std::uintmax_t maxBytes = std::numeric_limits<std::uintmax_t>::max()) noexcept;

// Replaces the file's contents (creating it, and its folders when missing unless makeFolders
// is false). Returns false with *problem set when it could not; the old contents are then
// untouched.
bool WriteUserFile(const std::filesystem::path& file, std::string_view bytes, std::string* problem,
                   bool makeFolders = true) noexcept;

}  // namespace velmor::common
