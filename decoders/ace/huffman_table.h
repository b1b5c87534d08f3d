#pragma once
// ACE's Huffman codes. A table is sent as a list of code widths, itself coded with a
// small Huffman code of widths; codes are assigned from the widths in the order of ACE's
// own quicksort (symbols of equal width are not in symbol order), so the decoder must
// sort exactly the same way to rebuild the same codes.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "decoders/ace/bit_reader.h"

namespace velmor::ace {

class HuffmanTable {
 public:
  // A table never has more symbols than its 9-bit last index can name.
  static constexpr size_t kMaxSymbols = 512;

  // Reads a table for symbols 0..maxSymbol whose codes are at most maxWidth bits long.
  void Read(BitReader& bits, unsigned maxWidth, unsigned maxSymbol);

  unsigned Decode(BitReader& bits) const {
    const uint32_t entry = lookup_[bits.Peek(maxWidth_)];
    bits.Skip(entry >> 16);
    return entry & 0xFFFF;
  }

  // Builds the lookup from the widths (at most kMaxSymbols); may set a lone symbol's width
  // to 1, as the format does. Throws AceError(Damaged) when the widths overflow the code
  // space.
  void Build(std::span<const uint8_t> widths, unsigned maxWidth);

 private:
  // Indexed by the next maxWidth_ bits: the symbol in the low half, its code width above.
  std::vector<uint32_t> lookup_;
  unsigned maxWidth_ = 1;
};

}  // namespace velmor::ace
