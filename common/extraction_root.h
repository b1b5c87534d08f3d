#pragma once
// The destination folder of one extraction, as every extracting writer sees it: stored entry
// paths are judged and joined to it (safe_path.h), and the folders an entry needs are made
// below it one by one, each checked to be a real folder and not a symbolic link, and taken
// away again when the entry fails (made_folders.h). The engine's callback, the adapters and
// the three decoder libraries go through this one gate.
#include <filesystem>
#include <string_view>

#include "common/made_folders.h"
#include "common/safe_path.h"

namespace velmor::common {

enum class FolderOutcome {
  Ok,
  Unsafe,  // a folder on the way is a symbolic link or not a folder, or the target leaves the root
  Failed,  // a folder could not be made (errno tells why)
};

class ExtractionRoot {
 public:
  explicit ExtractionRoot(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& Root() const { return root_; }

  // The target of a stored path ('/' or '\' separated); with flatten, only its last name.
  PathVerdict Resolve(std::string_view stored, bool flatten, std::filesystem::path* target) const;

  // Checks that no folder on the way from the root to target is a link (or anything but a
  // folder), then makes the missing folders leading to target (isFolder: target itself too).
  FolderOutcome PrepareFolders(const std::filesystem::path& target, bool isFolder);

  // The folders made for the current entry stay (it succeeded, or a new entry starts).
  void KeepFolders() { made_.Keep(); }
  // The current entry failed: the folders made for it alone are taken away again.
  void RemoveFolders() { made_.RemoveAll(); }

 private:
  std::filesystem::path root_;
  MadeFolders made_;
};

}  // namespace velmor::common
