#pragma once
// Where extracted entries land. Every stored path goes through the common path-safety
// check; folders on the way are created one by one and must not be links. A file is
// written under a temporary name in its own folder and renamed over its target only
// once it is complete and checked, so a failed entry leaves nothing behind.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "common/made_folders.h"
#include "common/safe_path.h"
#include "decoders/ace/member_decoder.h"

namespace velmor::ace {

class ExtractionFolder {
 public:
  explicit ExtractionFolder(std::filesystem::path root) : root_(std::move(root)) {}

  // The target of a stored path ('\' or '/' separated); with flatten only its last name.
  common::PathVerdict Resolve(std::string_view stored, bool flatten, std::filesystem::path* target) const;
  // Creates the folders leading to target. False when one is a link or cannot be made.
  bool PrepareParents(const std::filesystem::path& target);
  // Creates a folder entry's folder (and those leading to it).
  bool MakeFolder(const std::filesystem::path& target);
  // The folders made for the current entry stay (it succeeded, or a new entry starts).
  void KeepFolders() { made_.Keep(); }
  // The current entry failed: the folders made for it alone are taken away again.
  void RemoveFolders() { made_.RemoveAll(); }

 private:
  std::filesystem::path root_;
  common::MadeFolders made_;
};

// A file being extracted, under a temporary name beside its target.
class PartFile : public OutputSink {
 public:
  // nullptr when the temporary file cannot be created (errno tells why).
  static std::unique_ptr<PartFile> Create(const std::filesystem::path& target);
  ~PartFile() override;
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // A write the disk refuses is remembered (WriteError) and the rest of the file dropped, so
  // that decoding goes on and the entry can be reported on its own.
  void Write(std::span<const uint8_t> bytes) override;
  // errno of the first refused write, 0 when none.
  int WriteError() const { return writeError_; }
  // Starts the file again (a retry with another password).
  void Restart();
  // Sets the time (MS-DOS format, local time), renames the file over its target and
  // applies the read-only attribute. False when that fails or a write failed; the part file
  // is gone then.
  bool Commit(uint32_t dosTime, bool readOnly);

 private:
  PartFile(int fd, std::filesystem::path part, std::filesystem::path target)
      : fd_(fd), part_(std::move(part)), target_(std::move(target)) {}
  int fd_;
  std::filesystem::path part_;
  std::filesystem::path target_;
  bool committed_ = false;
  int writeError_ = 0;
};

// Discards what it is given (decoding for a test, or to carry a solid archive's
// dictionary past an entry that is not extracted).
class NullSink : public OutputSink {
 public:
  void Write(std::span<const uint8_t>) override {}
};

}  // namespace velmor::ace
