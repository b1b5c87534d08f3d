/*
 * Checks archive entry paths in two stages. SplitEntryPath and ResolveEntryTarget judge the stored
 * text alone and join a cleaned relative path to the destination. CheckNoSymlinkOnTheWay then
 * inspects the folders already on disk with lstat. LinkTargetStaysInside judges a stored link's
 * target by walking its components as a stack from the link's folder. SplitComponents serves both
 * text checks, so "/" and "\" separate the same way everywhere.
 */
#include "common/safe_path.h"

#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace velmor::common {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool HasDrivePrefix(std::string_view s) {
  // Only an ASCII letter before ":" makes a drive prefix; "1:x" stays an ordinary relative name.
  return s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

// Splits on both separators; components are views into s.
std::vector<std::string_view> SplitComponents(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Letting i reach s.size() flushes the last component, and runs of separators yield nothing, so
  // "a\\\\b/" gives {"a","b"}.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || IsSeparator(s[i])) {
      if (i > start) parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

PathVerdict SplitEntryPath(std::string_view stored, std::string* relative) {
  relative->clear();
  // Control characters are checked first, so a name holding both one and ".." reports ControlChar.
  for (unsigned char c : stored) {
    if (c < 0x20) return PathVerdict::ControlChar;
  }
  if (!stored.empty() && IsSeparator(stored.front())) return PathVerdict::Absolute;
  if (HasDrivePrefix(stored)) return PathVerdict::Absolute;
  size_t components = 0;
  for (std::string_view part : SplitComponents(stored)) {
    if (part == ".") continue;
    // A ".." is refused wherever it stands, even in "a/../b", which would resolve inside.
    if (part == "..") {
      relative->clear();
      return PathVerdict::ClimbsOut;
    }
    if (!relative->empty()) *relative += '/';
    relative->append(part);
    // Both limits are tested after each append, so the loop stops at the 1025th component or the
    // first byte past 4096.
    if (++components > kMaxEntryPathComponents || relative->size() > kMaxEntryPathBytes) {
      relative->clear();
      return PathVerdict::TooDeep;
    }
  }
  return relative->empty() ? PathVerdict::Empty : PathVerdict::Ok;
}

PathVerdict ResolveEntryTarget(const std::filesystem::path& root, std::string_view stored,
                               std::filesystem::path* target) {
  std::string relative;
  const PathVerdict v = SplitEntryPath(stored, &relative);
  if (v != PathVerdict::Ok) return v;
  *target = root / relative;
  return PathVerdict::Ok;
}

PathVerdict CheckNoSymlinkOnTheWay(const std::filesystem::path& root, const std::filesystem::path& target) {
  const std::filesystem::path rel = target.lexically_relative(root);
  // An empty result (no relative form) or a leading ".." means the target is not below root.
  if (rel.empty() || *rel.begin() == "..") return PathVerdict::ClimbsOut;
  std::filesystem::path current = root;
  std::vector<std::filesystem::path> parts(rel.begin(), rel.end());
  // Every component but the last is a folder on the way.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    current /= parts[i];
    struct stat st {};
    // A missing folder ends the walk with Ok, since no deeper folder can exist below it yet.
    if (lstat(current.c_str(), &st) != 0) return PathVerdict::Ok;  // the rest does not exist yet
    // lstat does not follow links, so a link to a folder shows as a link; a regular file on the
    // way is refused as well.
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) return PathVerdict::ThroughSymlink;
  }
  return PathVerdict::Ok;
}

bool LinkTargetStaysInside(const std::filesystem::path& root, const std::filesystem::path& linkPath,
                           std::string_view linkTarget) {
  if (linkTarget.empty()) return false;
  for (unsigned char c : linkTarget) {
    if (c < 0x20) return false;
  }
  if (IsSeparator(linkTarget.front()) || HasDrivePrefix(linkTarget)) return false;
  const std::filesystem::path rootNorm = root.lexically_normal();
  const std::filesystem::path relLink = linkPath.lexically_normal().lexically_relative(rootNorm);
  if (relLink.empty() || *relLink.begin() == "..") return false;
  // Walk the link's folder, then the target's components; never rise above the root.
  std::vector<std::string> stack;
  for (auto it = relLink.begin(); it != relLink.end(); ++it) stack.push_back(it->string());
  stack.pop_back();  // the link's own name
  for (std::string_view part : SplitComponents(linkTarget)) {
    if (part == ".") continue;
    if (part == "..") {
      // The stack starts as the link's folder relative to root. For "sub/ln" pointing at
      // "../../x", the first ".." empties it and the second finds it empty, so the answer is
      // false.
      if (stack.empty()) return false;
      stack.pop_back();
    } else {
      stack.emplace_back(part);
    }
  }
  return true;
}

const char* PathVerdictText(PathVerdict v) {
  switch (v) {
    case PathVerdict::Ok: return "ok";
    case PathVerdict::Empty: return "empty name";
    case PathVerdict::Absolute: return "absolute path";
    case PathVerdict::ClimbsOut: return "path climbs out of the destination";
    case PathVerdict::ControlChar: return "control character in the name";
    case PathVerdict::ThroughSymlink: return "path passes through a symbolic link";
    case PathVerdict::TooDeep: return "path nested too deeply";
  }
  return "?";
}

}  // namespace velmor::common
