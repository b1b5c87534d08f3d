#include "common/extraction_root.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace velmor::common {

ExtractionRoot::ExtractionRoot(std::filesystem::path root) : root_(std::move(root)) {
  std::filesystem::path normal = root_.lexically_normal();
  if (normal.has_parent_path() && normal.filename().empty()) normal = normal.parent_path();
  rootText_ = normal.empty() ? std::string(".") : normal.native();
}

bool ExtractionRoot::RemoveFolders() {
  if (!made_.RemoveAllCounting()) return false;
  // The record is keyed by (parent, name): a removed folder and everything numbered below it
  // must be checked (and made) again.
  checked_.clear();
  return true;
}

FolderOutcome ExtractionRoot::PrepareFolder(const std::filesystem::path& folder, bool lookOnly) {
  const std::string& full = folder.native();
  const std::string& root = rootText_;
  if (full == root) return FolderOutcome::Ok;
  size_t pos = root.size();
  if (full.size() <= pos || full.compare(0, pos, root) != 0) return FolderOutcome::Unsafe;
  if (root.back() != '/') {
    if (full[pos] != '/') return FolderOutcome::Unsafe;
    ++pos;
  }
  // Down from the root one name at a time. A folder checked before is found by (parent, name),
  // so each step costs its name's length and the record grows with the bytes of names, never
  // with depth times length.
  uint32_t node = 0;
  std::string key;
  while (pos < full.size()) {
    size_t end = full.find('/', pos);
    if (end == std::string::npos) end = full.size();
    const std::string_view name(full.data() + pos, end - pos);
    pos = end + 1;
    if (name.empty()) continue;
    if (name == "." || name == "..") return FolderOutcome::Unsafe;
    key.assign(reinterpret_cast<const char*>(&node), sizeof node);
    key.append(name);
    if (const auto known = checked_.find(key); known != checked_.end()) {
      node = known->second;
      continue;
    }
    if (lookOnly) return FolderOutcome::Unchecked;
    const std::string path = full.substr(0, end);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return FolderOutcome::Failed;
      if (::mkdir(path.c_str(), 0777) == 0) {
        made_.Note(path);
      } else if (errno != EEXIST) {
        return FolderOutcome::Failed;
      }
      if (::lstat(path.c_str(), &st) != 0) return FolderOutcome::Failed;
    }
    // A link (or anything but a real folder) on the way could lead outside the root.
    if (!S_ISDIR(st.st_mode)) return FolderOutcome::Unsafe;
    node = static_cast<uint32_t>(checked_.size() + 1);
    checked_.emplace(key, node);
  }
  return FolderOutcome::Ok;
}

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
