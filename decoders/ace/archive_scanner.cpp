/*
 * Builds an ArchiveListing by walking headers. ScanArchive finds the main header in the first
 * volume, then Walker reads each volume's headers in order, records every file part as a
 * DataSegment, and opens the next volume while the main header says multi-volume and the gate
 * agrees. pending_ carries from one volume to the next whether the last entry still expects a
 * continuation part. Any AceError except Cancelled is stored in damage, the pending entry is
 * marked incomplete, and the entries found before the error stay listed.
 */
#include "decoders/ace/archive_scanner.h"

namespace velmor::ace {
namespace {

// OpenNextVolume stops once the index reaches this count.
constexpr size_t kMaxVolumes = 2600;  // .c00 ... .z99

class Walker {
 public:
  // volumeStart_ starts just after the first volume's main header, which ScanArchive stores in out
  // before constructing the Walker.
  Walker(const VolumeProvider& provider, VolumeGate& gate, ArchiveListing& out)
      : provider_(provider), gate_(gate), out_(out), volumeStart_(out.main.end) {}

  void Run() {
    for (size_t index = 0;; ++index) {
      WalkVolume(index);
      if (!(out_.main.flags & header_flag::kMultiVolume)) break;
      if (!OpenNextVolume(index + 1)) break;
    }
    // Reached when the walk ends normally while a part is still expected, for example after the
    // gate refused the next volume.
    if (pending_) throw AceError(AceFailure::MissingVolume, "a file continues in a volume that is missing");
  }

  void MarkPendingIncomplete() {
    if (pending_) out_.entries.back().complete = false;
  }

 private:
  void WalkVolume(size_t index) {
    const VolumeData& volume = *out_.volumes[index];
    uint64_t offset = volumeStart_;
    // A few bytes after the last header that cannot hold another one are padding.
    constexpr uint64_t kSmallestHeader = 7;
    // Each offset set below stays within the volume, so the subtraction cannot wrap. In a 100-byte
    // volume whose last record ends at 95, the remaining 5 bytes are skipped.
    while (volume.Size() - offset >= kSmallestHeader) {
      const RawHeader raw = ReadRawHeader(volume, offset);
      switch (raw.type) {
        case static_cast<uint8_t>(HeaderType::File32):
        case static_cast<uint8_t>(HeaderType::File64): {
          const FileHeader file = ParseFileHeader(raw);
          // The size is compared against what remains after the header rather than added to the
          // offset, so a huge packedSize cannot overflow.
          if (file.packedSize > volume.Size() - file.dataOffset) {
            throw AceError(AceFailure::Truncated, "archive ends inside a file's data");
          }
          AddFilePart(index, file);
          offset = file.dataOffset + file.packedSize;
          break;
        }
        case static_cast<uint8_t>(HeaderType::Main):
          // ThrowDamaged never returns, so there is no fall-through into default.
          ThrowDamaged("second main header in a volume");
        default: {
          // Every other type, recovery records included, is skipped along with the data its added
          // size declares.
          const uint64_t extra = ParseAddSize(raw);
          if (extra > volume.Size() - raw.end) throw AceError(AceFailure::Truncated, "archive ends inside a record");
          offset = raw.end + extra;
        }
      }
    }
  }

  void AddFilePart(size_t volume, const FileHeader& file) {
    const DataSegment segment{volume, file.dataOffset, file.packedSize};
    const bool continues = (file.flags & header_flag::kContinuesInNext) != 0;
    if (file.flags & header_flag::kContinuedFromPrevious) {
      if (!pending_) {
        // The set was opened at a later volume: the start of this file is not here.
        if (!sawFirstHeader_ && volume == 0) {
          sawFirstHeader_ = true;
          return;
        }
        ThrowDamaged("file part without its beginning");
      }
      ArchiveEntry& entry = out_.entries.back();
      entry.segments.push_back(segment);
      entry.packedTotal += file.packedSize;
      // Each continuation part overwrites crc, so the entry ends with the last part's value.
      entry.crc = file.crc;
      pending_ = continues;
      return;
    }
    sawFirstHeader_ = true;
    if (pending_) ThrowDamaged("a split file is not continued");
    ArchiveEntry entry;
    entry.header = file;
    entry.segments.push_back(segment);
    entry.packedTotal = file.packedSize;
    entry.crc = file.crc;
    out_.entries.push_back(std::move(entry));
    pending_ = continues;
  }

  bool OpenNextVolume(size_t index) {
    if (index >= kMaxVolumes) return false;
    // While a file is pending, Exists is not consulted, so a missing continuation volume becomes a
    // MissingVolume error instead of a quiet stop.
    if (!pending_ && !provider_.Exists(index)) return false;
    const std::string name = provider_.NameOf(index);
    if (!gate_.AllowNextVolume(index, name)) return false;
    auto volume = provider_.Open(index);
    if (!volume) throw AceError(AceFailure::MissingVolume, "cannot open volume " + name);
    // A later volume must have its main header starting at offset 0 through 7.
    const auto main = FindMainHeader(*volume, 7);
    if (!main) ThrowDamaged("volume without main header");
    // The check is modulo 256 against the first volume's number plus the index: if the first
    // volume is 3, index 2 must carry 5.
    if (main->volumeNumber != static_cast<uint8_t>(out_.main.volumeNumber + index)) ThrowDamaged("volume out of order");
    volumeStart_ = main->end;
    out_.volumes.push_back(std::move(volume));
    out_.volumeNames.push_back(name);
    return true;
  }

  const VolumeProvider& provider_;
  VolumeGate& gate_;
  ArchiveListing& out_;
  uint64_t volumeStart_;
  bool pending_ = false;
  bool sawFirstHeader_ = false;
};

}  // namespace

ArchiveListing ScanArchive(const VolumeProvider& provider, VolumeGate& gate, uint64_t searchLimit) {
  ArchiveListing listing;
  auto first = provider.Open(0);
  if (!first) throw AceError(AceFailure::MissingVolume, "cannot open " + provider.NameOf(0));
  const auto main = FindMainHeader(*first, searchLimit);
  if (!main) throw AceError(AceFailure::NotAnArchive, "not an ACE archive");
  listing.main = *main;
  listing.volumes.push_back(std::move(first));
  listing.volumeNames.push_back(provider.NameOf(0));
  Walker walker(provider, gate, listing);
  try {
    walker.Run();
  } catch (const AceError& e) {
    // Cancelled propagates so the caller stops; any other error keeps the partial listing.
    if (e.failure() == AceFailure::Cancelled) throw;
    walker.MarkPendingIncomplete();
    listing.damage = e;
  }
  return listing;
}

}  // namespace velmor::ace
