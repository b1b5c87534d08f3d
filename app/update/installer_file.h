#pragma once
// The downloaded installer: where it is kept, and whether it is the file the document named.
#include <filesystem>
#include <optional>
#include <string>

namespace velmor::update {

// The folder downloads go into: "update" in the user's cache folder (common::UserCacheFolder),
// kept between log-ins so that a broken download resumes; it and the folder it lies in are
// 0700 and owned by this user, so that no other user can plant, swap or block the file. Empty
// when it cannot be made.
std::filesystem::path InstallerFolder();

// Where the installer is kept in folder: the server's "SaveAsName" when it is a plain file
// name (no folder part, not "." or "..", no control characters, at most 200 bytes); otherwise,
// and when it is empty, a new unique file "~XXXXXX" made in folder. nullopt when no unique
// file can be made.
std::optional<std::filesystem::path> InstallerPath(const std::filesystem::path& folder, const std::string& saveAsName);

// The file's SHA-256 as 64 lower-case hex digits; empty when it cannot be read.
std::string FileSha256(const std::filesystem::path& file);

// True when the file's SHA-256 equals expected (hex digits, any case, blanks around ignored).
// An empty or malformed expected value never matches.
bool InstallerMatches(const std::filesystem::path& file, const std::string& expected);

}  // namespace velmor::update
