#pragma once
// The folders an extracted entry needs, made one by one below the destination and
// remembered, so that an entry that is refused or fails afterwards (a name the file system
// will not take, a write error, damaged data) takes them away again: a refused entry
// leaves nothing behind.
#include <filesystem>
#include <vector>

namespace velmor::common {

class MadeFolders {
 public:
  // Makes folder and the missing folders leading to it from root (root itself is made
  // with everything above it when missing, and is never taken away). Every folder on the
  // way that exists must be a real folder, not a symbolic link. False when folder does not
  // lie below root or one folder cannot be made; those made so far stay remembered.
  bool Create(const std::filesystem::path& root, const std::filesystem::path& folder);
  // Removes the remembered folders, deepest first, each only while it is empty.
  void RemoveAll();
  // Forgets the remembered folders: they stay.
  void Keep() { made_.clear(); }
  // Remembers a folder the caller made, to be removed with the others.
  void Note(std::filesystem::path folder) { made_.push_back(std::move(folder)); }
  bool Any() const { return !made_.empty(); }
  // Like RemoveAll; true when at least one folder was removed.
  bool RemoveAllCounting();

 private:
  std::vector<std::filesystem::path> made_;
};

}  // namespace velmor::common
