#pragma once
// Folders that hold copies of archive contents: readable by this user only.
#include <filesystem>

#include "common/temp_registry.h"

namespace velmor::common {

// Makes folder (and its missing parents) and checks it: a real folder, not a link, owned by
// this user, with the permissions narrowed to 0700. False when any of that fails.
bool EnsurePrivateFolder(const std::filesystem::path& folder);

// A new folder made by mkdtemp (mode 0700) in parent, named "velmor-<pid>-XXXXXX". It is
// registered for removal on a signal, and removed with everything in it when the object ends;
// folders of the same form left by processes that have ended are removed when it is made.
class TPrivateTempFolder {
 public:
  explicit TPrivateTempFolder(const std::filesystem::path& parent);
  ~TPrivateTempFolder();
  TPrivateTempFolder(const TPrivateTempFolder&) = delete;
  TPrivateTempFolder& operator=(const TPrivateTempFolder&) = delete;

  // Empty when the folder could not be made.
  const std::filesystem::path& Path() const { return path_; }
  // Registers a file made inside the folder, so that a signal removes it before the folder.
  void RegisterFile(const std::filesystem::path& file);

 private:
  std::filesystem::path path_;
  TTempRegistration folder_;
  TTempRegistration file_;
};

}  // namespace velmor::common
