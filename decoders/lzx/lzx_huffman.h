#pragma once
// Prefix-code decoding for LZX: canonical codes (shorter codes first, then by symbol), whose
// first bit in the stream is the code's most significant bit.
#include <cstdint>
#include <span>
#include <vector>

#include "lzx_bit_reader.h"

namespace velmor::lzx {

class HuffmanDecoder {
 public:
  static constexpr unsigned kMaxCodeLength = 16;

  // Builds the decoder from code lengths (0 = the symbol is unused). False unless every
  // length is at most kMaxCodeLength and the lengths form a complete prefix code, which
  // every LZX table must be.
  bool Build(std::span<const uint8_t> lengths);

  bool built() const { return tableBits_ != 0; }

  // The next symbol. Only after a successful Build.
  unsigned Decode(BitReader& in) const {
    const uint16_t entry = table_[in.Peek(tableBits_)];
    in.Skip(entry & 31u);
    return entry >> 5;
  }

 private:
  // Indexed by the next tableBits_ stream bits: symbol << 5 | code length.
  std::vector<uint16_t> table_;
  unsigned tableBits_ = 0;
};

}  // namespace velmor::lzx
