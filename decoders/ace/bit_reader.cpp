/*
 * Bits are kept left-aligned in a 64-bit window and refilled from the byte input one little-endian
 * word at a time. Once the input runs out, Refill supplies zero words and counts them in pastEnd_,
 * and Skip calls CheckPadding once reading reaches into them. ReadLong splits wide reads into two
 * parts.
 */
#include "decoders/ace/bit_reader.h"

#include "decoders/ace/ace_error.h"

namespace velmor::ace {
namespace {
constexpr unsigned kMaxBitsPastEnd = 64;
}

void BitReader::Refill() {
  // Refills only while 32 or fewer bits are held, so a whole 32-bit word always fits below the
  // valid bits.
  while (count_ <= 32) {
    if (bufferPos_ + 4 > bufferLen_) {
      // Keep a partial word and top up the buffer.
      const size_t left = bufferLen_ - bufferPos_;
      for (size_t i = 0; i < left; ++i) buffer_[i] = buffer_[bufferPos_ + i];
      bufferPos_ = 0;
      bufferLen_ = left;
      if (!ended_) {
        const size_t got = input_.Read(std::span(buffer_).subspan(left));
        bufferLen_ += got;
        if (got == 0) ended_ = true;
      }
      // Zero-pads a short tail up to a whole word, so a final 1 to 3 bytes still form one word.
      if (ended_ && bufferLen_ % 4 != 0) {
        while (bufferLen_ % 4 != 0) buffer_[bufferLen_++] = 0;
      }
      if (bufferLen_ < 4) {
        // Input exhausted: supply zeros, but only so far.
        count_ += 32;
        pastEnd_ += 32;
        continue;
      }
    }
    const uint32_t word = static_cast<uint32_t>(buffer_[bufferPos_]) | (static_cast<uint32_t>(buffer_[bufferPos_ + 1]) << 8) |
                          (static_cast<uint32_t>(buffer_[bufferPos_ + 2]) << 16) |
                          (static_cast<uint32_t>(buffer_[bufferPos_ + 3]) << 24);
    bufferPos_ += 4;
    bits_ |= static_cast<uint64_t>(word) << (32 - count_);
    count_ += 32;
  }
}

void BitReader::CheckPadding() const {
  // This is the number of padding bits already consumed. Skip calls this only when count_ <
  // pastEnd_, so the subtraction stays positive.
  const unsigned consumedPadding = pastEnd_ - count_;
  if (consumedPadding > kMaxBitsPastEnd) throw AceError(AceFailure::Truncated, "compressed data ends early");
}

uint32_t BitReader::ReadLong(unsigned n) {
  // Wider reads take the top n-16 bits first and then 16 more; for n=32 that is 16 and 16.
  if (n <= 24) return n == 0 ? 0 : Read(n);
  const uint32_t high = Read(n - 16);
  return (high << 16) | Read(16);
}

}  // namespace velmor::ace
