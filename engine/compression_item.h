#pragma once
// One entry of an archive, as the engine lists it. Items are owned by their archive object;
// the session and the browser hold pointers to them.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/compact_text.h"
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
  osMemoryLimit,        // decoding the entry needs more memory than Velmor allows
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
    case TJclCompressionOperationSuccess::osMemoryLimit:
      return true;
    default:
      return false;
  }
}

// Times are Windows FILETIME values (100 ns since 1601-01-01 UTC); 0 when the format has none.
using FileTime = uint64_t;

// One entry, 64 bytes: an archive may list millions. The name is a CompactText, kept in the
// archive's name arena when the engine lists it (a copy owns its name; a moved entry must not
// outlive its archive); link targets, extension, creation and access times, which most entries
// lack, live in one side block made only when one is set; the flags are bits.
class TJclCompressionItem {
 public:
  TJclCompressionItem() = default;
  TJclCompressionItem(const TJclCompressionItem& other);
  TJclCompressionItem(TJclCompressionItem&&) noexcept = default;
  TJclCompressionItem& operator=(const TJclCompressionItem& other);
  TJclCompressionItem& operator=(TJclCompressionItem&&) noexcept = default;
  ~TJclCompressionItem() = default;

  // Path inside the archive, UTF-8. After the session opens an archive it is in normal form:
  // "/" separates components and a leading "./" is gone; the leading "/" of an absolute stored
  // path stays, so that extraction sees it and refuses the entry.
  CompactText PackedName;
  // Path on disk of a file to add. Extraction keeps no path per entry (a million entries would
  // each hold one); EntryTargetPath works out where an entry went.
  RareText FileName;

  // Link target for symbolic-link entries (empty otherwise).
  const std::string& SymLink() const { return rare_ ? rare_->symLink.str() : EmptyText(); }
  void SetSymLink(std::string target);
  // Stored path of the entry a hard-link entry names (empty otherwise), as the archive stores it.
  const std::string& HardLink() const { return rare_ ? rare_->hardLink.str() : EmptyText(); }
  void SetHardLink(std::string target);
  // Extension of the packed name as the format reports it (used for unnamed single streams).
  const std::string& PackedExtension() const { return rare_ ? rare_->packedExtension.str() : EmptyText(); }
  void SetPackedExtension(std::string extension);
  FileTime CreationTime() const { return rare_ ? rare_->creationTime : 0; }
  void SetCreationTime(FileTime time);
  FileTime LastAccessTime() const { return rare_ ? rare_->lastAccessTime : 0; }
  void SetLastAccessTime(FileTime time);

  uint64_t FileSize = 0;
  uint64_t PackedSize = 0;
  FileTime LastWriteTime = 0;
  uint32_t Attributes = 0;       // Windows attributes; high 16 bits hold Unix mode when flagged
  uint32_t CRC = 0;
  uint32_t Index = 0;            // position in the engine's own order
  // st_mode from formats that carry it (0 when none); file type and permission bits fit in
  // 16 bits, higher bits of a stored value mean nothing.
  uint16_t PosixAttributes = 0;

  TJclCompressionOperationSuccess OperationSuccess = TJclCompressionOperationSuccess::osNoOperation;
  TJclCompressionItemKind Kind : 1 = TJclCompressionItemKind::ikFile;
  bool HasCRC : 1 = false;
  bool Encrypted : 1 = false;
  bool Selected : 1 = false;
  bool IsSymLink : 1 = false;
  // FileSize is the size the archive declares (false when the format does not know it, as for
  // some single compressed streams): extraction never writes more than a declared size.
  bool SizeKnown : 1 = false;
  // A folder entry that names the archive's own root ("." or "./" of "tar cf x.tar ."): it is
  // not listed and extraction makes nothing for it.
  bool RootEntry : 1 = false;
  // PackedSize is this entry's own: false when the format reports none, when the entry shares
  // a packed block with others (solid 7z gives the block's whole size to its first entry and 0
  // to the rest), or when the format stores without compressing (a tar entry's "packed" size
  // is its header and padding). A compression ratio means something only when true.
  bool OwnPackedSize : 1 = true;

  bool Directory() const { return Kind == TJclCompressionItemKind::ikDirectory; }

 private:
  // Texts as RareText, so that a block made for a time alone stays small (48 bytes).
  struct RareFields {
    RareText symLink;
    RareText hardLink;
    RareText packedExtension;
    FileTime creationTime = 0;
    FileTime lastAccessTime = 0;
  };
  static const std::string& EmptyText();
  // The side block, made on the first non-empty value.
  RareFields& Rare();

  std::unique_ptr<RareFields> rare_;
};

// The listing of a million entries is sized by this record; it grows only for a good reason.
static_assert(sizeof(TJclCompressionItem) <= 64, "an archive entry's record is meant to stay within 64 bytes");

}  // namespace velmor::engine
