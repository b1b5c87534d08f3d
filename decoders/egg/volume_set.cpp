/*
 * Reads the first four bytes as a little-endian signature and passes the path to the ALZ or EGG
 * volume finder; a file shorter than four bytes or with any other signature is a TypeMismatch.
 */
#include "volume_set.h"

#include <array>

#include "decode_error.h"
#include "format_signatures.h"

namespace velmor::egg {

std::unique_ptr<VolumeSource> OpenVolumeSet(const std::filesystem::path& path) {
  const std::vector<uint8_t> head = ReadFileRegion(path, 0, 4);
  if (head.size() == 4) {
    const uint32_t sig = static_cast<uint32_t>(head[0]) | (static_cast<uint32_t>(head[1]) << 8) |
                         (static_cast<uint32_t>(head[2]) << 16) | (static_cast<uint32_t>(head[3]) << 24);
    if (sig == kAlzArchive) return OpenAlzVolumes(path);
    if (sig == kEggArchive) return OpenEggVolumes(path);
  }
  throw DecodeError(Outcome::TypeMismatch, "not an EGG or ALZ archive");
}

}  // namespace velmor::egg
