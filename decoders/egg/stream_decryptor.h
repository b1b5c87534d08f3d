#pragma once
// Decryption of an entry's stored bytes, in order, across all of its blocks.
#include <cstdint>
#include <span>

namespace velmor::egg {

class StreamDecryptor {
 public:
  virtual ~StreamDecryptor() = default;
  // Decrypts in place; called with the stored bytes in order, in pieces of any size.
  virtual void Decrypt(std::span<uint8_t> data) = 0;
  // After the last byte: whether the stored authentication code matches (true when the
  // cipher has none).
  virtual bool Authentic() const { return true; }
};

}  // namespace velmor::egg
