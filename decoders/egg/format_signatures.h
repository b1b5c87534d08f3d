#pragma once
// Record signatures of the two formats (little-endian u32 values).
#include <cstdint>

namespace velmor::egg {

// ALZ
inline constexpr uint32_t kAlzArchive = 0x015A4C41;   // "ALZ\1"
inline constexpr uint32_t kAlzFile = 0x015A4C42;      // "BLZ\1"
inline constexpr uint32_t kAlzEnd = 0x015A4C43;       // "CLZ\1"
inline constexpr uint32_t kAlzLastEnd = 0x025A4C43;   // "CLZ\2"
inline constexpr uint32_t kAlzMoreEnd = 0x035A4C43;   // "CLZ\3": a further volume follows
inline constexpr uint32_t kAlzComments = 0x015A4C45;  // "ELZ\1"

// EGG
inline constexpr uint32_t kEggArchive = 0x41474745;  // "EGGA"
inline constexpr uint32_t kEggFile = 0x0A8590E3;
inline constexpr uint32_t kEggBlock = 0x02B50C13;
inline constexpr uint32_t kEggEncrypt = 0x08D1470F;
inline constexpr uint32_t kEggWindowsInfo = 0x2C86950B;
inline constexpr uint32_t kEggPosixInfo = 0x1EE922E5;
inline constexpr uint32_t kEggFilename = 0x0A8591AC;
inline constexpr uint32_t kEggComment = 0x04C63672;
inline constexpr uint32_t kEggSplit = 0x24F5A262;
inline constexpr uint32_t kEggSolid = 0x24E5A060;
inline constexpr uint32_t kEggDummy = 0x07463307;
inline constexpr uint32_t kEggSkip = 0xFFFF0000;
inline constexpr uint32_t kEggGlobalEncrypt = 0x08D144A8;
inline constexpr uint32_t kEggEnd = 0x08E28222;

}  // namespace velmor::egg
