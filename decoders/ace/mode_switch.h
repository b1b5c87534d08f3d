#pragma once
// ACE 2.0 "blocked" data is one bit stream in which a type code switches between
// compression modes; each mode may carry parameters.
#include <cstdint>

#include "decoders/ace/bit_reader.h"

namespace velmor::ace {

enum BlockMode : uint8_t {
  kModeLz77 = 0,
  kModeDelta = 1,  // LZ77 data that is a byte-wise delta of interleaved planes
  kModeExe = 2,    // LZ77 data with x86 CALL/JMP targets made relative
  kModeSound8 = 3,
  kModeSound16 = 4,
  kModeSound32A = 5,
  kModeSound32B = 6,
  kModePicture = 7,
};

struct ModeSwitch {
  uint8_t mode = kModeLz77;
  uint8_t deltaDistance = 0;  // delta: bytes per interleaved sample
  uint32_t deltaLength = 0;   // delta: bytes in the block
  uint8_t exeMode = 0;        // exe: 0 = 16-bit CALL targets, otherwise 32-bit
};

inline ModeSwitch ReadModeSwitch(BitReader& bits) {
  ModeSwitch next;
  next.mode = static_cast<uint8_t>(bits.Read(8));
  if (next.mode == kModeDelta) {
    next.deltaDistance = static_cast<uint8_t>(bits.Read(8));
    next.deltaLength = bits.Read(17);
  } else if (next.mode == kModeExe) {
    next.exeMode = static_cast<uint8_t>(bits.Read(8));
  }
  return next;
}

inline bool IsSoundMode(uint8_t mode) { return mode >= kModeSound8 && mode <= kModeSound32B; }

}  // namespace velmor::ace
