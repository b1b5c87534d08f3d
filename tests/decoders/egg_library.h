#pragma once
// Drives UnEGG32.so through its C entry points exactly as the EGG/ALZ adapter does: the
// library is dlopen()ed by path from the program folder, every name resolved with dlsym.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "unegg32_api.h"

namespace velmor::test {

struct EggEntryInfo {
  std::string name;
  std::string comment;
  uint64_t packedSize = 0;
  uint64_t unpackedSize = 0;
  uint32_t attribute = 0;
  uint32_t crc = 0;
  uint32_t method = 0;
  int64_t lastModified = 0;
  int64_t encrypted = 0;
};

struct EggEvent {
  uint32_t message = 0;
  uint32_t index = 0;
  int32_t result = 0;  // EGG_EVENT_ENTRY_FINISH only
};

// The entry points of the loaded library: the nine of the original interface and the damage query.
struct EggFunctions {
  decltype(&EGG_IsValidArchive) isValidArchive = nullptr;
  decltype(&EGG_CreateEgg) createEgg = nullptr;
  decltype(&EGG_DestroyEgg) destroyEgg = nullptr;
  decltype(&EGG_OpenArchive) openArchive = nullptr;
  decltype(&EGG_CloseArchive) closeArchive = nullptr;
  decltype(&EGG_Extract) extract = nullptr;
  decltype(&EGG_Test) test = nullptr;
  decltype(&EGG_GetFileCount) getFileCount = nullptr;
  decltype(&EGG_GetFileHeader) getFileHeader = nullptr;
  decltype(&EGG_GetArchiveDamage) getArchiveDamage = nullptr;
};

// Loaded once per test process; fails the test when the library or a name is missing.
const EggFunctions& EggLibrary();

std::u16string ToUtf16(const std::string& utf8);
std::string FromUtf16(const char16_t* text);

// One decoder handle with a recording callback.
class EggHandle {
 public:
  EggHandle();
  ~EggHandle();
  EggHandle(const EggHandle&) = delete;
  EggHandle& operator=(const EggHandle&) = delete;

  uint32_t Open(const std::filesystem::path& archive);
  uint32_t Close();
  // Every entry's header; fails the test when the count or a header cannot be read.
  std::vector<EggEntryInfo> List();
  uint32_t Extract();
  uint32_t Test();
  // The EGG_DAMAGE_* bits of the open archive; fails the test when they cannot be read.
  uint32_t Damage();

  // Answers to the callback. Output path: nullopt skips the entry (answer 2).
  std::function<std::optional<std::string>(uint32_t index)> outputPath;
  // Passwords handed out in turn; the last one repeats. Empty: the question is declined.
  std::vector<std::string> passwords;
  // Extracts everything below destination, entry paths appended (as the adapter forms them).
  void ExtractAllTo(const std::filesystem::path& destination);

  std::vector<EggEvent> events;
  int passwordQuestions = 0;
  egg_handle raw() const { return handle_; }

 private:
  static uint32_t OnEvent(void* user, uint32_t message, EggCallbackData* data);
  uint32_t Handle(uint32_t message, EggCallbackData* data);

  egg_handle handle_ = nullptr;
  std::vector<std::string> names_;
};

// CRC-32 and size of a file, read in chunks (extracted files can be large).
struct FileDigest {
  uint64_t size = 0;
  uint32_t crc = 0;
};
FileDigest DigestFile(const std::filesystem::path& file);

// Files in a folder tree whose name marks an unfinished extraction.
std::vector<std::filesystem::path> LeftoverPartFiles(const std::filesystem::path& root);

}  // namespace velmor::test
