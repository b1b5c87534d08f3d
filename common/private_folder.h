#pragma once
// Folders that hold copies of archive contents: readable by this user only.
#include <filesystem>
#include <string>

#include "common/temp_registry.h"

namespace velmor::common {

// What becomes of a folder that exists already and that others may read, enter or write:
// Refuse it (a folder that only this program makes, always 0700, is not one it made), or
// Narrow it to 0700 (a folder that the file manager's menu and earlier versions made with
// the default permissions).
enum class TExistingFolder { Refuse, Narrow };

// Makes folder with mode 0700 (and its missing parents) and checks it: a real folder, not a
// link, owned by this user, with nothing for group or others (see TExistingFolder for one
// found with more). False when any of that fails: the folder is not to be used then.
bool EnsurePrivateFolder(const std::filesystem::path& folder, TExistingFolder existing = TExistingFolder::Refuse);

// The folder for this user's working files (entries opened from the list, dragged out, the
// list file of a command run as administrator): "velmor" in the user's runtime folder
// ($XDG_RUNTIME_DIR) when that is an absolute path to a folder of this user that nobody else
// may enter, otherwise "velmor" in the cache folder ($XDG_CACHE_HOME, default ~/.cache). Never
// a fixed name in the shared temporary folder, where another user could take the name first.
// Not made here: EnsurePrivateFolder does that.
std::filesystem::path UserWorkFolder();

// The folder for this user's files that outlive a log-in (a downloaded update's installer):
// "velmor" in the cache folder. Not made here.
std::filesystem::path UserCacheFolder();

// A new folder made by mkdtemp (mode 0700) in parent, named "<prefix><pid>-XXXXXX". It is
// registered for removal on a signal, and removed with everything in it when the object ends;
// folders of the same form left by processes that have ended are removed when it is made.
class TPrivateTempFolder {
 public:
  explicit TPrivateTempFolder(const std::filesystem::path& parent, const std::string& prefix = "velmor-");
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
