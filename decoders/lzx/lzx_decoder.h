#pragma once
// The LZX "normal" (compressed) mode: LZ77 over a 64 KiB window with prefix codes, in
// blocks that each state their output length. One decoder serves one merged group: its
// state (window, code lengths, last offset) runs on from member to member.
#include <array>
#include <cstdint>
#include <span>

#include "byte_source.h"
#include "lzx_bit_reader.h"
#include "lzx_huffman.h"

namespace velmor::lzx {

class LzxDecoder {
 public:
  LzxDecoder(ByteSource& source, uint64_t offset, uint32_t packedSize);

  // Fills out with the next bytes of the group's unpacked stream. Throws LzxFailure:
  // E_BAD_DATA for damaged data, E_EREAD when the archive cannot be read.
  void Read(std::span<uint8_t> out);

 private:
  static constexpr uint32_t kWindowSize = 65536;
  static constexpr uint32_t kWindowMask = kWindowSize - 1;
  static constexpr unsigned kMainSymbols = 768;  // 256 literals + 32 offset slots x 16 length slots
  static constexpr unsigned kPretreeSymbols = 20;
  static constexpr unsigned kAlignedSymbols = 8;

  void ReadBlockHeader();
  void ReadMainLengths();
  // Reads the delta-coded lengths of symbols [first, end) through a fresh pretree. extra is
  // 1 for the literals and 0 for the match symbols; it lengthens every run by one.
  void ReadLengthPass(unsigned first, unsigned end, unsigned extra);
  void StartMatch(unsigned matchSymbol);
  void Put(uint8_t byte, uint8_t* out);
  void CheckInput() const;

  BitReader in_;
  std::array<uint8_t, kWindowSize> window_{};
  uint32_t windowPos_ = 0;
  std::array<uint8_t, kMainSymbols> mainLengths_{};
  std::array<uint8_t, kAlignedSymbols> alignedLengths_{};
  std::array<uint8_t, kPretreeSymbols> pretreeLengths_{};
  HuffmanDecoder main_;
  HuffmanDecoder aligned_;
  HuffmanDecoder pretree_;
  unsigned blockType_ = 0;
  uint32_t blockRemaining_ = 0;  // output bytes left in the current block
  uint32_t lastOffset_ = 1;
  uint32_t matchRemaining_ = 0;  // bytes of the current match not yet copied
  uint32_t matchOffset_ = 0;
};

}  // namespace velmor::lzx
