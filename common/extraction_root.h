#pragma once
// The destination folder of one extraction, as every extracting writer sees it: stored entry
// paths are judged and joined to it (safe_path.h), and the folders an entry needs are made
// below it one by one, each checked to be a real folder and not a symbolic link, and taken
// away again when the entry fails (made_folders.h). The engine's callback, the adapters and
// the three decoder libraries go through this one gate.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/made_folders.h"
#include "common/safe_path.h"

namespace velmor::common {

enum class FolderOutcome {
  Ok,
  Unsafe,  // a folder on the way is a symbolic link or not a folder, or the target leaves the root
  Failed,  // a folder could not be made (errno tells why)
  Unchecked,  // PrepareFolder(lookOnly): not all of the way is known yet
};

class ExtractionRoot {
 public:
  explicit ExtractionRoot(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }

  // The target of a stored path ('/' or '\' separated); with flatten, only its last name.
  PathVerdict Resolve(std::string_view stored, bool flatten, std::filesystem::path* target) const;

  // Checks that no folder on the way from the root to target is a link (or anything but a
  // folder), then makes the missing folders leading to target (isFolder: target itself too).
  FolderOutcome PrepareFolders(const std::filesystem::path& target, bool isFolder);

  // For a writer that puts many entries into one destination: folder (in normal form, as
  // Resolve gives targets) and the folders leading to it from the root are checked and made
  // as PrepareFolders does, but each folder found real is kept in a record and not looked at
  // on disk again. With lookOnly nothing is touched on disk: Unchecked when a folder on the
  // way is not in the record yet.
  FolderOutcome PrepareFolder(const std::filesystem::path& folder, bool lookOnly = false);
  // Empties that record (another writer took folders away).
  void ForgetCheckedFolders() { checked_.clear(); }

  // The folders made for the current entry stay (it succeeded, or a new entry starts).
  void KeepFolders() { made_.Keep(); }
  // True while folders made for the current entry are remembered.
  bool MadeAny() const { return made_.Any(); }
  // The current entry failed: the folders made for it alone are taken away again (and the
  // record of checked folders is emptied). True when one was removed.
  bool RemoveFolders();

 private:
  std::filesystem::path root_;
  std::string rootText_;  // root_ in normal form, without a trailing "/"
  MadeFolders made_;
  // Folders checked so far: (parent's number, name) -> the folder's number; the root is 0.
  std::unordered_map<std::string, uint32_t> checked_;
};

}  // namespace velmor::common
