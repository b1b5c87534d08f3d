/*
 * Reads little-endian header fields one after another from a ByteSource, through a read-ahead
 * window of at least 64 KiB so that small fields do not each cost a ReadAt. Every reader calls
 * Need first, which checks the bytes remaining against the source's size and refills the window
 * when the requested bytes are not all inside it.
 */
#include "byte_cursor.h"

#include "decode_error.h"

namespace velmor::egg {

namespace {
constexpr size_t kReadAhead = 64 * 1024;
}

ByteCursor::ByteCursor(ByteSource& source, uint64_t position)
    : source_(source), size_(source.Size()), position_(position) {}

void ByteCursor::Seek(uint64_t position) {
  if (position > size_) ThrowTruncated("seek past the end of the archive");
  position_ = position;
}

void ByteCursor::Skip(uint64_t count) {
  if (count > Remaining()) ThrowTruncated("archive ends inside a record");
  position_ += count;
}

void ByteCursor::Need(size_t count) {
  if (count > Remaining()) ThrowTruncated("archive ends inside a header");
  // The window already covers position_ through position_ + count, so no read is needed.
  if (position_ >= bufferStart_ && position_ + count <= bufferStart_ + bufferLength_) return;
  // A field larger than the read-ahead gets a window of its own size.
  const size_t want = count > kReadAhead ? count : kReadAhead;
  buffer_.resize(want);
  bufferStart_ = position_;
  bufferLength_ = source_.ReadAt(position_, buffer_);
  // The remaining-size check passed, so fewer bytes than count here means the source delivered
  // less than its Size() promised.
  if (bufferLength_ < count) ThrowTruncated("archive ends inside a header");
}

uint8_t ByteCursor::U8() {
  Need(1);
  return buffer_[position_++ - bufferStart_];
}

uint64_t ByteCursor::UnsignedOfWidth(unsigned width) {
  Need(width);
  const size_t at = static_cast<size_t>(position_ - bufferStart_);
  uint64_t value = 0;
  // Byte i fills bits 8i and up: the bytes 34 12 read with width 2 give 0x1234.
  for (unsigned i = 0; i < width; ++i) value |= static_cast<uint64_t>(buffer_[at + i]) << (8 * i);
  position_ += width;
  return value;
}

uint16_t ByteCursor::U16() { return static_cast<uint16_t>(UnsignedOfWidth(2)); }
uint32_t ByteCursor::U32() { return static_cast<uint32_t>(UnsignedOfWidth(4)); }
uint64_t ByteCursor::U64() { return UnsignedOfWidth(8); }

std::string ByteCursor::Bytes(size_t count) {
  Need(count);
  const size_t at = static_cast<size_t>(position_ - bufferStart_);
  std::string out(reinterpret_cast<const char*>(buffer_.data() + at), count);
  position_ += count;
  return out;
}

}  // namespace velmor::egg
