#pragma once
// The bit stream of LZX compressed data: 16-bit big-endian words, whose bits are taken
// least significant first, each new word placed above the bits still unread.
#include <array>
#include <cstdint>

#include "byte_source.h"

namespace velmor::lzx {

class BitReader {
 public:
  // Reads the packed data at [offset, offset + length) of the source, in bounded chunks.
  BitReader(ByteSource& source, uint64_t offset, uint64_t length);

  // The next n bits (n <= 32) without taking them. Past the end of the data the stream
  // reads as zero bits; Overrun() tells when such bits were taken.
  uint32_t Peek(unsigned n) {
    if (count_ < n) Refill();
    return static_cast<uint32_t>(bits_ & ((uint64_t{1} << n) - 1));
  }

  void Skip(unsigned n) {
    if (count_ < n) Refill();
    bits_ >>= n;
    count_ -= n;
    consumed_ += n;
  }

  uint32_t Read(unsigned n) {
    const uint32_t value = Peek(n);
    Skip(n);
    return value;
  }

  // True once more bits were taken than the data holds, beyond one word of allowance for a
  // writer that did not flush its last word (the CRC still judges the result).
  bool Overrun() const { return consumed_ > available_ + 16; }

 private:
  void Refill();
  uint8_t NextByte();

  ByteSource& source_;
  uint64_t next_;       // next archive offset to load into the buffer
  const uint64_t end_;  // end of the packed data
  std::array<uint8_t, 65536> buffer_{};
  size_t bufferPos_ = 0;
  size_t bufferLength_ = 0;
  uint64_t bits_ = 0;
  unsigned count_ = 0;
  uint64_t consumed_ = 0;
  const uint64_t available_;
};

}  // namespace velmor::lzx
