#pragma once
// ACE's Huffman codes. A table is sent as a list of code widths, itself coded with a
// small Huffman code of widths; codes are assigned from the widths in the order of ACE's
// own quicksort (symbols of equal width are not in symbol order), so the decoder must
// sort exactly the same way to rebuild the same codes.
#include <cstdint>
#include <vector>

#include "decoders/ace/bit_reader.h"

namespace velmor::ace {

class HuffmanTable {
 public:
  // Reads a table for symbols 0..maxSymbol whose codes are at most maxWidth bits long.
  void Read(BitReader& bits, unsigned maxWidth, unsigned maxSymbol);

  unsigned Decode(BitReader& bits) const {
    const unsigned symbol = lookup_[bits.Peek(maxWidth_)];
    bits.Skip(widths_[symbol]);
    return symbol;
  }

  // Builds the lookup from widths[0..count); may set a lone symbol's width to 1, as the
  // format does. Throws AceError(Damaged) when the widths overflow the code space.
  void Build(std::vector<uint8_t> widths, unsigned maxWidth);

 private:
  std::vector<uint16_t> lookup_;
  std::vector<uint8_t> widths_;
  unsigned maxWidth_ = 1;
};

}  // namespace velmor::ace
