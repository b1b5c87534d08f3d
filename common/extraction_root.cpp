#include "common/extraction_root.h"

#include <cerrno>
#include <string>

namespace velmor::common {

PathVerdict ExtractionRoot::Resolve(std::string_view stored, bool flatten, std::filesystem::path* target) const {
  std::string relative;
  const PathVerdict verdict = SplitEntryPath(stored, &relative);
  if (verdict != PathVerdict::Ok) return verdict;
  if (flatten) {
    const size_t slash = relative.find_last_of('/');
    if (slash != std::string::npos) relative.erase(0, slash + 1);
  }
  return ResolveEntryTarget(root_, relative, target);
}

FolderOutcome ExtractionRoot::PrepareFolders(const std::filesystem::path& target, bool isFolder) {
  // For a folder entry the target itself is on the way: judge it as the parent of a name in it.
  const std::filesystem::path probe = isFolder ? target / "x" : target;
  if (CheckNoSymlinkOnTheWay(root_, probe) != PathVerdict::Ok) return FolderOutcome::Unsafe;
  const std::filesystem::path folder = probe.parent_path();
  if (folder.empty()) return FolderOutcome::Ok;
  errno = 0;
  if (!made_.Create(root_, folder)) {
    const int error = errno != 0 ? errno : EIO;
    // MadeFolders also refuses a link that appeared on the way meanwhile.
    if (CheckNoSymlinkOnTheWay(root_, probe) != PathVerdict::Ok) return FolderOutcome::Unsafe;
    errno = error;
    return FolderOutcome::Failed;
  }
  return FolderOutcome::Ok;
}

}  // namespace velmor::common
