/*
 * Builds a single-level lookup table from a list of code lengths. The table is indexed by the next
 * maxLength bits that Decode peeks from the stream. The lengths are first checked to form a
 * complete prefix code. Each symbol then gets its canonical code, which is written bit-reversed
 * into every table slot it covers.
 */
#include "lzx_huffman.h"

#include <array>

namespace velmor::lzx {
namespace {

uint32_t ReverseBits(uint32_t code, unsigned length) {
  uint32_t reversed = 0;
  for (unsigned i = 0; i < length; ++i) {
    reversed = reversed << 1 | (code & 1u);
    code >>= 1;
  }
  return reversed;
}

}  // namespace

bool HuffmanDecoder::Build(std::span<const uint8_t> lengths) {
  tableBits_ = 0;
  if (lengths.size() > 2048) return false;  // symbol << 5 must fit the table entry

  std::array<uint32_t, kMaxCodeLength + 1> count{};
  unsigned maxLength = 0;
  for (const uint8_t length : lengths) {
    if (length > kMaxCodeLength) return false;
    ++count[length];
    if (length > maxLength) maxLength = length;
  }
  if (maxLength == 0) return false;

  // Kraft sum: the code must be neither over-subscribed nor incomplete.
  int64_t left = 1;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    // Example: lengths {1,2,2} give left = 2-1 = 1, then 2-2 = 0, and it stays 0 up to length 16.
    // Unused symbols (length 0) are not counted.
    left = left * 2 - count[length];
    if (left < 0) return false;
  }
  if (left != 0) return false;

  std::array<uint32_t, kMaxCodeLength + 2> nextCode{};
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    // Example: one code of length 1 and two of length 2 give nextCode[2] = (0+1)<<1 = 2, so the
    // codes are 0, 10 and 11.
    nextCode[length + 1] = (nextCode[length] + count[length]) << 1;
  }

  table_.assign(size_t{1} << maxLength, 0);
  for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const unsigned length = lengths[symbol];
    if (length == 0) continue;
    const uint32_t code = nextCode[length]++;
    const auto entry = static_cast<uint16_t>(symbol << 5 | length);
    // The code is reversed so that its first stream bit is the index's lowest bit. Every slot
    // sharing those low bits, at a step of 2^length, decodes to the same symbol.
    for (size_t slot = ReverseBits(code, length); slot < table_.size(); slot += size_t{1} << length) {
      table_[slot] = entry;
    }
  }
  tableBits_ = maxLength;
  return true;
}

}  // namespace velmor::lzx
