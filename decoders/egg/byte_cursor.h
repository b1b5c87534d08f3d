#pragma once
// Sequential little-endian reading of header fields from a ByteSource, through a small
// read-ahead buffer. Reading or seeking past the end throws TruncatedError.
#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"

namespace velmor::egg {

class ByteCursor {
 public:
  ByteCursor(ByteSource& source, uint64_t position);

  uint64_t Position() const { return position_; }
  uint64_t Remaining() const { return size_ - position_; }
  bool AtEnd() const { return position_ >= size_; }
  void Seek(uint64_t position);
  void Skip(uint64_t count);

  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  uint64_t U64();
  // An unsigned little-endian number of width 1, 2, 4 or 8 bytes.
  uint64_t UnsignedOfWidth(unsigned width);
  // Reads count bytes (count is checked against the remaining input first).
  std::string Bytes(size_t count);

 private:
  void Need(size_t count);

  ByteSource& source_;
  uint64_t size_;
  uint64_t position_;
  std::vector<uint8_t> buffer_;
  uint64_t bufferStart_ = 0;
  size_t bufferLength_ = 0;
};

}  // namespace velmor::egg
