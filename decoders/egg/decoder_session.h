#pragma once
// What one decoder handle holds: the event callback, the open archive with its entry list,
// and the password that worked last.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "archive_entry.h"
#include "byte_source.h"
#include "decode_error.h"
#include "password_keeper.h"
#include "unegg32_api.h"

namespace velmor::egg {

class DecoderSession {
 public:
  DecoderSession(EggEventProc eventProc, void* user);

  Outcome Open(const std::filesystem::path& archive);
  void Close();
  bool IsOpen() const { return source_ != nullptr; }
  bool Busy() const { return busy_; }

  uint32_t Count() const { return static_cast<uint32_t>(listing_.entries.size()); }
  bool FillHeader(uint32_t index, EggFileHeader* header) const;
  // EGG_DAMAGE_* bits: how the open archive's entry list ended (see EGG_GetArchiveDamage).
  uint32_t DamageFlags() const;

  // Extracts (writing files) or tests (decoding only) every entry; see EGG_Extract.
  Outcome Run(bool writeFiles);

 private:
  uint32_t Send(uint32_t message, EggCallbackData& data) const;
  PasswordAnswer AskPassword(uint32_t index) const;
  Outcome ExtractOne(uint32_t index, bool writeFiles, bool* cancelled);
  void WriteEntry(uint32_t index, const std::string& outputPath);

  EggEventProc eventProc_;
  void* user_;
  std::unique_ptr<ByteSource> source_;
  ArchiveListing listing_;
  std::vector<std::u16string> names_;
  std::vector<std::u16string> comments_;
  PasswordKeeper passwords_;
  mode_t umask_ = 077;  // the process's, read when an extraction begins
  bool busy_ = false;
};

}  // namespace velmor::egg
