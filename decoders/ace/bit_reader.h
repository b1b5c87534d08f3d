#pragma once
// The bit order of ACE's compressed data: the stream is cut into 32-bit little-endian
// words and each word is read from its most significant bit down. A short last word is
// padded with zeros; past the end up to 64 zero bits may be peeked (Huffman lookups near
// the end need them), and consuming more than that is an error, so every decoding loop
// ends on truncated input.
#include <array>
#include <cstdint>

#include "decoders/ace/byte_input.h"

namespace velmor::ace {

class BitReader {
 public:
  explicit BitReader(ByteInput& input) : input_(input) {}

  // The next n bits (1..24) as an unsigned value, without consuming them.
  uint32_t Peek(unsigned n) {
    if (n == 0) return 0;
    if (count_ < n) Refill();
    return static_cast<uint32_t>(bits_ >> (64 - n));
  }
  void Skip(unsigned n) {
    if (count_ < n) Refill();
    bits_ <<= n;
    count_ -= n;
    // Bits handed out from the zero padding count against the allowance.
    if (pastEnd_ > 0 && count_ < pastEnd_) CheckPadding();
  }
  uint32_t Read(unsigned n) {
    const uint32_t v = Peek(n);
    Skip(n);
    return v;
  }
  // Up to 32 bits.
  uint32_t ReadLong(unsigned n);

 private:
  void Refill();
  void CheckPadding() const;

  ByteInput& input_;
  uint64_t bits_ = 0;        // the next bits, left-aligned
  unsigned count_ = 0;       // how many of them are valid
  unsigned pastEnd_ = 0;     // zero bits supplied after the input ended
  bool ended_ = false;
  std::array<uint8_t, 4096> buffer_{};
  size_t bufferPos_ = 0;
  size_t bufferLen_ = 0;
};

}  // namespace velmor::ace
