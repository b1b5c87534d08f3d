#pragma once
// Talks to the caller through the four callbacks of the configuration block: fills the
// callback records, calls, and turns the answers into decisions. Missing error or request
// callbacks count as "cancel", as the interface prescribes; a "cancel" answer to any
// callback throws AceError(Cancelled).
#include <cstdint>
#include <string>

#include "decoders/ace/archive_scanner.h"
#include "unacev2_api.h"

namespace velmor::ace {

enum class Answer { Yes, No, Cancel };

class CallbackBridge : public VolumeGate {
 public:
  CallbackBridge(tACEInitDllStruc* config, uint32_t operation);

  // The archive record handed to the callbacks; follows the volume being read.
  void SetArchive(const MainHeader& main, const std::string& volumeName);

  void Info(uint32_t code);
  void InfoFileListAdd(const std::string& name);
  // Reports an error; answers whether the caller lets the operation go on.
  bool ArchiveError(uint32_t code);
  bool FileError(uint32_t code, const ArchiveEntry& entry, const std::string& name);
  bool GlobalError(uint32_t code);

  void StartArchive();
  void StartFile(const ArchiveEntry& entry, const std::string& name, const std::string& destination);
  void EndFile(const ArchiveEntry& entry, const std::string& name, const std::string& destination);
  void Progress(const ArchiveEntry& entry, const std::string& name, const uint8_t* data, uint32_t size,
                uint64_t fileDone, uint64_t totalDone, uint64_t totalSize);
  void CrcChecked(const ArchiveEntry& entry, const std::string& name, const std::string& destination, bool ok);

  Answer AskOverwrite(const ArchiveEntry& entry, const std::string& name, const std::string& destination);
  // Asks for a password; on Yes, *password holds GlobalData.DecryptPassword.
  Answer AskPassword(const ArchiveEntry& entry, const std::string& name, std::string* password);
  bool AllowNextVolume(size_t index, const std::string& name) override;

  // Stores a comment (already in the ANSI code page) in GlobalData.Comment; an empty
  // text with hasComment false records "no comment".
  void SetComment(const std::string& text, bool hasComment);
  // The password the configuration block holds, "" when none.
  std::string ConfiguredPassword() const;
  uint32_t SearchLimit() const;

 private:
  tACEFileDataStruc FileRecord(const ArchiveEntry& entry, const std::string& name, const std::string& destination);
  static void ThrowIfCancel(int32_t answer);

  tACEGlobalDataStruc* global_;
  uint32_t operation_;
  tACEArchiveDataStruc archive_{};
  std::string archiveName_;
  std::string advert_;
  // The record's texts point into these while a callback runs.
  std::string nameBuffer_;
  std::string destinationBuffer_;
};

}  // namespace velmor::ace
