#pragma once
// A folder of the system's temporary folder that only this user can enter (mode 0700), for
// files that hold archive contents while an operation runs. It is removed with everything in
// it when the object goes, whether the operation succeeded or not.
#include <filesystem>

namespace velmor::app {

class TPrivateTempFolder {
 public:
  // Creates TMPDIR/velmor-XXXXXX with mkdtemp; Path() is empty when that failed.
  TPrivateTempFolder();
  ~TPrivateTempFolder();
  TPrivateTempFolder(const TPrivateTempFolder&) = delete;
  TPrivateTempFolder& operator=(const TPrivateTempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace velmor::app
