#pragma once
// The unpacked bytes of one data group, read front to back.
#include <cstdint>
#include <memory>
#include <span>

#include "byte_source.h"
#include "lzx_catalog.h"

namespace velmor::lzx {

class GroupStream {
 public:
  virtual ~GroupStream() = default;
  // Fills out with the next bytes of the group. Throws LzxFailure (E_BAD_DATA, E_EREAD).
  virtual void Read(std::span<uint8_t> out) = 0;
};

// A stream for the group's packing mode; null for a mode this decoder does not know.
// The source must outlive the stream.
std::unique_ptr<GroupStream> OpenGroupStream(ByteSource& source, const DataGroup& group);

}  // namespace velmor::lzx
