#pragma once
// The one path-safety check that every extraction goes through, the decoders' included.
// An archive's stored path is outside input: it may be absolute, climb with "..", use
// backslashes, hide a NUL, or lead through a symbolic link. Nothing may be written
// outside the destination folder.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmor::common {

enum class PathVerdict {
  Ok,
  Empty,          // nothing left of the name
  Absolute,       // "/x", "\x", "C:x", "//server/x"
  ClimbsOut,      // a ".." component
  ControlChar,    // NUL or another control character in the name
  ThroughSymlink, // an existing folder on the way is a symbolic link (or not a folder)
  TooDeep,        // more components or bytes than any real folder tree holds (see below)
};

// The deepest entry path that extraction accepts, in components and in bytes of the cleaned
// relative path. The byte limit is the kernel's PATH_MAX: no longer path can be opened in one
// call. Deeper paths are refused as unsafe, so that a small archive cannot make the work or
// the memory spent on one entry grow with an absurd depth.
inline constexpr std::size_t kMaxEntryPathComponents = 1024;
inline constexpr std::size_t kMaxEntryPathBytes = 4096;

// Splits a stored entry path into safe components: "/" and "\" both separate, "." and empty
// components are dropped. Absolute paths, "..", control characters and paths deeper than the
// limits above are refused. Linear in the length of stored.
PathVerdict SplitEntryPath(std::string_view stored, std::string* relative);

// Joins a stored entry path to the destination root, refusing anything that would land
// outside it. The result is root/relative with "/" separators. Only names are checked here;
// the folders on disk are checked by CheckNoSymlinkOnTheWay.
PathVerdict ResolveEntryTarget(const std::filesystem::path& root, std::string_view stored,
                               std::filesystem::path* target);

// Verifies, on disk, that every component between root (exclusive) and target's parent
// (inclusive) that exists is a real folder and not a symbolic link. The target itself may be
// a link: it is replaced by rename, which never follows it.
PathVerdict CheckNoSymlinkOnTheWay(const std::filesystem::path& root, const std::filesystem::path& target);

// True when a symbolic link stored at linkPath (inside root) pointing at linkTarget would
// resolve inside root, judged by its text: absolute targets are refused.
bool LinkTargetStaysInside(const std::filesystem::path& root, const std::filesystem::path& linkPath,
                           std::string_view linkTarget);

// A short English description of a verdict, for logs and tests.
const char* PathVerdictText(PathVerdict v);

}  // namespace velmor::common
