#pragma once
// Walks an ACE archive from its main header through every file header, across the
// volumes of a set, and joins the parts of a file split over volumes into one entry.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decoders/ace/ace_error.h"
#include "decoders/ace/archive_headers.h"
#include "decoders/ace/volume_source.h"

namespace velmor::ace {

// Where one part of a file's packed data lies.
struct DataSegment {
  size_t volume = 0;
  uint64_t offset = 0;
  uint64_t length = 0;
};

struct ArchiveEntry {
  FileHeader header;  // of the first part
  std::vector<DataSegment> segments;
  uint64_t packedTotal = 0;
  uint32_t crc = 0;       // of the last part: the one that covers the whole file
  bool complete = true;   // false when a part is missing
  bool isFolder() const { return (header.attributes & 0x10) != 0; }
  bool isEncrypted() const { return (header.flags & header_flag::kEncrypted) != 0; }
};

// Asked before the next volume of a set is opened. Answers false to stop there; may throw
// AceError(Cancelled).
class VolumeGate {
 public:
  virtual ~VolumeGate() = default;
  virtual bool AllowNextVolume(size_t index, const std::string& name) = 0;
};

struct ArchiveListing {
  MainHeader main;  // of the first volume read
  std::vector<std::unique_ptr<VolumeData>> volumes;
  std::vector<std::string> volumeNames;
  std::vector<ArchiveEntry> entries;
  std::optional<AceError> damage;  // set when the walk stopped early; entries before it stay
  bool solid() const { return (main.flags & header_flag::kSolid) != 0; }
};

// Throws AceError(NotAnArchive) when the first volume holds no main header and
// AceError(MissingVolume) when it cannot be opened; later problems land in `damage`.
ArchiveListing ScanArchive(const VolumeProvider& provider, VolumeGate& gate, uint64_t searchLimit);

}  // namespace velmor::ace
