#pragma once
// Drives bin/UNACEV2.so the way the ACE adapter does: one configuration block with the
// four callbacks, list and extract blocks, and answers to the requests chosen per test.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "decoders/ace/unacev2_api.h"

namespace velmor::test {

struct ListedEntry {
  std::string name;
  std::string comment;  // the entry's comment as GlobalData.Comment held it
  uint32_t flags = 0;
  uint32_t crc = 0;
  uint32_t time = 0;
  uint32_t attributes = 0;
  uint64_t packedSize = 0;
  uint64_t size = 0;
};

struct CallbackLog {
  std::vector<ListedEntry> listed;                     // state STARTFILE during a list call
  std::vector<std::pair<uint32_t, uint32_t>> errors;   // (structure type, code)
  std::vector<uint32_t> requests;                      // request codes asked
  std::vector<std::pair<std::string, bool>> crcChecks; // (entry, CRC good)
};

class AceSession {
 public:
  AceSession();
  AceSession(const AceSession&) = delete;
  AceSession& operator=(const AceSession&) = delete;

  int List(const std::filesystem::path& archive);
  // names: entry paths separated by "\r"; "*" = all.
  int Extract(const std::filesystem::path& archive, const std::filesystem::path& destination,
              const std::string& names = "*", const std::string& password = "", bool excludePath = false);
  int Test(const std::filesystem::path& archive, const std::string& password = "");
  // ACEReadArchiveData; *record is the library's record, or null.
  int ReadArchiveData(const std::filesystem::path& archive, const tACEArchiveDataStruc** record);

  std::string archiveComment() const { return commentBuffer_; }
  int32_t commentState() const { return config_.GlobalData.Comment.State; }

  // Answers to the request callback.
  int32_t overwriteAnswer = ACE_CALLBACK_RETURN_OK;
  int32_t passwordAnswer = ACE_CALLBACK_RETURN_OK;
  std::string offeredPassword = "quillbranchy";  // what a password request sets

  CallbackLog log;

 private:
  static AceSession* From(const tACEGlobalDataStruc* global);
  static int32_t OnInfo(tACEInfoCallbackProcStruc* info);
  static int32_t OnError(tACEErrorCallbackProcStruc* error);
  static int32_t OnRequest(tACERequestCallbackProcStruc* request);
  static int32_t OnState(tACEStateCallbackProcStruc* state);

  tACEInitDllStruc config_{};
  char commentBuffer_[8192] = {};
  std::string offeredStorage_;
};

// A small ACE archive with stored members, built here so that a test can choose names
// and contents the samples do not have.
struct StoredMember {
  std::string rawName;  // bytes as stored
  std::string data;
  uint32_t attributes = 0x20;
};
std::string BuildStoredAce(const std::vector<StoredMember>& members);

// Formats an MS-DOS date and time the way the sample dumps print it.
std::string FormatDosTime(uint32_t dos);

}  // namespace velmor::test
