#pragma once
// A forward-only source of bytes: a file's packed data, possibly spread over volumes and
// possibly encrypted.
#include <cstddef>
#include <cstdint>
#include <span>

namespace velmor::ace {

class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // Fills as much of out as there is data for; answers the count, 0 at the end.
  virtual size_t Read(std::span<uint8_t> out) = 0;
};

}  // namespace velmor::ace
