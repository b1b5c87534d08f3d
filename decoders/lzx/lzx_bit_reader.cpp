/*
 * Refill keeps bits_ topped up with 16-bit words, each assembled high byte first and placed above
 * the unread bits. NextByte feeds it from a 64 KiB buffer that is reloaded from the source.
 */
#include "lzx_bit_reader.h"

#include <algorithm>

#include "lzx_failure.h"
#include "unlzx_api.h"

namespace velmor::lzx {

BitReader::BitReader(ByteSource& source, uint64_t offset, uint64_t length)
    : source_(source), next_(offset), end_(offset + length), available_(length * 8) {}

uint8_t BitReader::NextByte() {
  if (bufferPos_ == bufferLength_) {
    if (next_ >= end_) return 0;  // beyond the data: zero bits, counted by Overrun()
    const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), end_ - next_));
    if (!source_.ReadAt(next_, std::span<uint8_t>(buffer_.data(), n))) throw LzxFailure(E_EREAD);
    next_ += n;
    bufferPos_ = 0;
    bufferLength_ = n;
  }
  return buffer_[bufferPos_++];
}

void BitReader::Refill() {
  // Refilling stops once more than 48 bits wait, so up to 64 are held and any Peek of up to 32
  // bits is satisfied.
  while (count_ <= 48) {
    const uint32_t high = NextByte();
    const uint32_t word = high << 8 | NextByte();
    bits_ |= uint64_t{word} << count_;
    count_ += 16;
  }
}

}  // namespace velmor::lzx
