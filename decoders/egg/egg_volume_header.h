#pragma once
// The header at the start of every EGG volume: "EGGA", u16 version, u32 header ID,
// u32 reserved, then fields (Split, Solid, ...) up to an End marker.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "byte_cursor.h"

namespace velmor::egg {

struct EggVolumeHeader {
  uint32_t headerId = 0;
  bool split = false;
  uint32_t previousId = 0;  // 0: none
  uint32_t nextId = 0;      // 0: none
  bool solid = false;
  uint64_t dataStart = 0;   // position just after the header's End marker
};

// Reads the header from the cursor's position (0). Throws DecodeError(TypeMismatch) when
// the signature is wrong and DecodeError(Damaged) when the header is broken.
EggVolumeHeader ReadEggVolumeHeader(ByteCursor& cursor);

// The same for a file on disk; nullopt when it is not a readable EGG volume.
std::optional<EggVolumeHeader> ReadEggVolumeHeaderOf(const std::filesystem::path& file);

}  // namespace velmor::egg
