#pragma once
// The entry record of the three decoder adapters and the list that owns the records, in the
// order the decoder reported them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmor::adapters {

struct TFile {
  std::string Name;          // entry path as the decoder reports it (UTF-8)
  std::string Comment;       // entry comment; empty unless the decoder supplies one
  int64_t PackedSize = 0;
  int64_t UnpackedSize = 0;
  uint32_t Attribute = 0;    // Windows file attributes; 0x10 marks a directory
  uint32_t CRC = 0;          // CRC-32 of the uncompressed data; 0 where the decoder gives none
  int64_t LastModified = 0;  // FILETIME
  bool Encrypted = false;
  bool Selected = false;     // takes part in the current extraction

  bool IsDirectory() const { return (Attribute & 0x10u) != 0; }
};

class TFileList {
 public:
  // Appends a record and takes ownership of it.
  void Add(std::unique_ptr<TFile> AFile) { FList.push_back(std::move(AFile)); }
  // Frees every record.
  void Clear() { FList.clear(); }
  size_t Count() const { return FList.size(); }
  // Frees and removes one record; an index out of range changes nothing.
  void Delete(size_t Index);
  TFile& Items(size_t Index) { return *FList.at(Index); }
  const TFile& Items(size_t Index) const { return *FList.at(Index); }

 private:
  std::vector<std::unique_ptr<TFile>> FList;
};

}  // namespace velmor::adapters
