#pragma once
// One open archive as the WCX entry points see it: the handle with its entry list, the
// ReadHeader cursor and the extraction of the current entry.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "byte_source.h"
#include "common/atomic_file_write.h"
#include "group_stream.h"
#include "lzx_catalog.h"
#include "unlzx_api.h"

namespace velmor::lzx {

class LzxSession {
 public:
  // Reads the archive's catalogue and builds the entry list. Null with *error set (a WCX
  // code) when the archive cannot be read.
  static std::unique_ptr<LzxSession> Open(std::unique_ptr<ByteSource> source, const std::string& archiveName,
                                          int* error);

  LzxSession(const LzxSession&) = delete;
  LzxSession& operator=(const LzxSession&) = delete;

  // The public handle; its Owner points back at this session.
  LzxArchiveHandle* handle() { return &handle_; }
  static LzxSession* FromHandle(void* handle);

  const Catalog& catalog() const { return catalog_; }

  int ReadHeader(tHeaderData* header);
  int ProcessFile(int operation, const char* destPath, const char* destName);

  void SetProcessDataProc(tProcessDataProc proc) { processData_ = proc; }
  void SetChangeVolProc(tChangeVolProc proc) { changeVol_ = proc; }

 private:
  LzxSession(std::unique_ptr<ByteSource> source, const std::string& archiveName, Catalog catalog);

  // Where the current entry goes: E_SUCCESS and *target, or E_ECREATE for a refused path.
  int ResolveTarget(const CatalogEntry& entry, const char* destPath, const char* destName,
                    std::string* target) const;
  // Decodes the entry's data, checks size and CRC and hands it to the file (null: test).
  int Unpack(const CatalogEntry& entry, class PendingFile* file);
  // Decodes the entry into a temporary file beside target and renames it over target.
  int WriteFile(const CatalogEntry& entry, const std::string& target);
  // Positions the group stream at the entry's first byte, reopening it when needed.
  int SeekGroup(const CatalogEntry& entry);

  std::unique_ptr<ByteSource> source_;
  Catalog catalog_;
  std::vector<LzxEntryNode> nodes_;
  LzxArchiveHandle handle_{};
  std::string archiveName_;

  size_t nextEntry_ = 0;
  bool hasCurrent_ = false;
  size_t currentEntry_ = 0;

  // The group being decoded and how far its unpacked stream has been read.
  std::unique_ptr<GroupStream> stream_;
  uint32_t streamGroup_ = kNoGroup;
  uint64_t streamPosition_ = 0;
  bool streamBroken_ = false;

  const mode_t umask_ = common::CurrentUmask();  // read when the archive is opened

  tProcessDataProc processData_ = nullptr;
  tChangeVolProc changeVol_ = nullptr;  // kept; LZX has no volumes to ask for
};

}  // namespace velmor::lzx
