/*
 * Finds the volumes of a split ALZ archive and describes them as segments of one stream.
 * OpenAlzVolumes reads the 8-byte header of the given path and goes back to the .alz volume when a
 * later volume was given. It then follows .a00, .a01 and so on while each volume's trailer ends in
 * the more-volumes signature. The first segment keeps its header and later ones skip theirs, and
 * every non-final trailer is cut off, so the segments join into a single ALZ stream.
 */
#include <cctype>

#include "decode_error.h"
#include "format_signatures.h"
#include "volume_set.h"

namespace velmor::egg {

namespace {

constexpr uint64_t kHeaderSize = 8;
constexpr uint64_t kTrailerSize = 16;
constexpr unsigned kMaxVolumes = 2601;  // .alz, then .a00 to .z99

uint32_t LoadU32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

struct VolumeHead {
  bool valid = false;
  unsigned index = 0;
};

VolumeHead ReadHead(const std::filesystem::path& file) {
  const std::vector<uint8_t> bytes = ReadFileRegion(file, 0, kHeaderSize);
  VolumeHead head;
  if (bytes.size() == kHeaderSize && LoadU32(bytes, 0) == kAlzArchive) {
    head.valid = true;
    // The volume number sits at bytes 6 and 7, little-endian, after the signature and the version.
    head.index = static_cast<unsigned>(bytes[6]) | (static_cast<unsigned>(bytes[7]) << 8);
  }
  return head;
}

// True when the volume's trailer says that another volume follows.
bool MoreVolumesFollow(const std::filesystem::path& file, uint64_t size) {
  // A file shorter than a header plus a trailer cannot end in a continuation trailer.
  if (size < kHeaderSize + kTrailerSize) return false;
  const std::vector<uint8_t> tail = ReadFileRegion(file, size - 4, 4);
  return tail.size() == 4 && LoadU32(tail, 0) == kAlzMoreEnd;
}

bool IsUpper(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  // Only the first letter after the dot is checked, so "X.ALZ" and "X.A00" both give upper-case
  // names for the set.
  return ext.size() > 1 && std::isupper(static_cast<unsigned char>(ext[1]));
}

std::filesystem::path VolumePath(const std::filesystem::path& any, unsigned index, bool upper) {
  std::filesystem::path p = any;
  p.replace_extension(AlzVolumeExtension(index, upper));
  return p;
}

}  // namespace

std::string AlzVolumeExtension(unsigned index, bool upper) {
  std::string ext;
  if (index == 0) {
    ext = ".alz";
  } else {
    const unsigned n = index - 1;
    // Example: index 1 gives ".a00", index 100 gives ".a99" and index 101 gives ".b00".
    ext = {'.', static_cast<char>('a' + n / 100), static_cast<char>('0' + (n % 100) / 10),
           static_cast<char>('0' + n % 10)};
  }
  if (upper) {
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return ext;
}

std::unique_ptr<VolumeSource> OpenAlzVolumes(const std::filesystem::path& path) {
  const VolumeHead given = ReadHead(path);
  if (!given.valid) throw DecodeError(Outcome::TypeMismatch, "not an ALZ archive");
  const bool upper = IsUpper(path);
  std::filesystem::path first = path;
  // Even when a later volume is opened, the set starts at volume 0, whose header must carry volume
  // number 0.
  if (given.index != 0) {
    first = VolumePath(path, 0, upper);
    const VolumeHead head = ReadHead(first);
    if (!head.valid || head.index != 0) throw DecodeError(Outcome::Io, "first ALZ volume not found");
  }

  std::vector<VolumeSegment> segments;
  const uint64_t firstSize = FileSizeOrZero(first);
  bool more = MoreVolumesFollow(first, firstSize);
  // The first volume is taken from offset 0 with its header, minus the trailer when more volumes
  // follow.
  segments.push_back({first, 0, more ? firstSize - kTrailerSize : firstSize});
  for (unsigned index = 1; more && index < kMaxVolumes; ++index) {
    const std::filesystem::path file = VolumePath(first, index, upper);
    std::error_code ec;
    // The set ends at the first missing file, wrong volume number or too-small volume, and the
    // segments found so far are kept.
    if (!std::filesystem::is_regular_file(file, ec)) break;
    const VolumeHead head = ReadHead(file);
    if (!head.valid || head.index != index) break;
    const uint64_t size = FileSizeOrZero(file);
    more = MoreVolumesFollow(file, size);
    const uint64_t end = more ? size - kTrailerSize : size;
    if (end < kHeaderSize) break;
    // Later volumes skip their header, so their data joins the previous volume's.
    segments.push_back({file, kHeaderSize, end - kHeaderSize});
  }
  return std::make_unique<VolumeSource>(std::move(segments));
}

}  // namespace velmor::egg
