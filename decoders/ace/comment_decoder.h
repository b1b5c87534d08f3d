#pragma once
// Archive and file comments are packed with a Huffman code of their own plus copies from
// the last place where the same pair of preceding bytes occurred.
#include <cstdint>
#include <span>
#include <string>

namespace velmor::ace {

// The comment's stored bytes (OEM code page). Throws AceError(Damaged) on bad data.
std::string DecodeComment(std::span<const uint8_t> packed);

}  // namespace velmor::ace
