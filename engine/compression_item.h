#pragma once
// One entry of an archive, as the engine lists it. Items are owned by their archive object;
// the session and the browser hold pointers to them.
#include <cstdint>
#include <string>

#include "engine/rare_text.h"

namespace velmor::engine {

enum class TJclCompressionItemKind : uint8_t { ikFile, ikDirectory };

// Outcome of the last operation on one entry.
enum class TJclCompressionOperationSuccess : uint8_t {
  osNoOperation,
  osOK,
  osUnsupportedMethod,
  osDataError,
  osCRCError,
  osUnknownError,
  osSkip,  // set before the entry's data is asked for: the engine writes nothing for it
  // Failures the engine tells apart for the report and the command line:
  osWrongPassword,
  osUnsafePath,  // the stored path would leave the destination, or names a device
  osWriteError,  // the disk refused the data (read-only, no permission, a folder in the way)
  osDiskFull,    // the disk (or the user's quota) ran out of space while the entry was written
  osLinkTargetMissing,  // a hard link whose target was not extracted (before it) by this run
};

// True for the outcomes that count as a failed entry.
constexpr bool IsFailure(TJclCompressionOperationSuccess s) {
  switch (s) {
    case TJclCompressionOperationSuccess::osUnsupportedMethod:
    case TJclCompressionOperationSuccess::osDataError:
    case TJclCompressionOperationSuccess::osCRCError:
    case TJclCompressionOperationSuccess::osWrongPassword:
    case TJclCompressionOperationSuccess::osUnsafePath:
    case TJclCompressionOperationSuccess::osWriteError:
    case TJclCompressionOperationSuccess::osDiskFull:
    case TJclCompressionOperationSuccess::osLinkTargetMissing:
      return true;
    default:
      return false;
  }
}

// Times are Windows FILETIME values (100 ns since 1601-01-01 UTC); 0 when the format has none.
using FileTime = uint64_t;

class TJclCompressionItem {
 public:
  // Path inside the archive, UTF-8. After the session opens an archive it is in normal form:
  // "/" separates components and a leading "./" is gone; the leading "/" of an absolute stored
  // path stays, so that extraction sees it and refuses the entry.
  std::string PackedName;
  // Path on disk: where the entry was (or will be) extracted, or the file to add.
  RareText FileName;
  // Link target for symbolic-link entries (empty otherwise).
  RareText SymLink;
  // Stored path of the entry a hard-link entry names (empty otherwise), as the archive stores it.
  RareText HardLink;
  // Extension of the packed name as the format reports it (used for unnamed single streams).
  RareText PackedExtension;

  uint64_t FileSize = 0;
  uint64_t PackedSize = 0;
  // PackedSize is this entry's own: false when the format reports none, when the entry shares
  // a packed block with others (solid 7z gives the block's whole size to its first entry and 0
  // to the rest), or when the format stores without compressing (a tar entry's "packed" size
  // is its header and padding). A compression ratio means something only when true.
  bool OwnPackedSize = true;
  FileTime CreationTime = 0;
  FileTime LastAccessTime = 0;
  FileTime LastWriteTime = 0;
  uint32_t Attributes = 0;      // Windows attributes; high 16 bits hold Unix mode when flagged
  uint32_t PosixAttributes = 0; // st_mode from formats that carry it (0 when none)
  uint32_t CRC = 0;
  uint32_t Index = 0;           // position in the engine's own order

  TJclCompressionItemKind Kind = TJclCompressionItemKind::ikFile;
  TJclCompressionOperationSuccess OperationSuccess = TJclCompressionOperationSuccess::osNoOperation;
  bool HasCRC = false;
  bool Encrypted = false;
  bool Selected = false;
  bool IsSymLink = false;
  // FileSize is the size the archive declares (false when the format does not know it, as for
  // some single compressed streams): extraction never writes more than a declared size.
  bool SizeKnown = false;
  // A folder entry that names the archive's own root ("." or "./" of "tar cf x.tar ."): it is
  // not listed and extraction makes nothing for it.
  bool RootEntry = false;

  bool Directory() const { return Kind == TJclCompressionItemKind::ikDirectory; }
};

}  // namespace velmor::engine
