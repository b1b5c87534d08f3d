#pragma once
// Random-access reading of an archive, from a file or from memory (tests and fuzzing).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace velmor::lzx {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Total size in bytes, fixed when the source was opened.
  virtual uint64_t Size() const = 0;
  // Reads exactly out.size() bytes at offset. False on a short read or an I/O error.
  virtual bool ReadAt(uint64_t offset, std::span<uint8_t> out) = 0;
};

// Opens a regular file read-only. Null when it cannot be opened or is not a regular file.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& path);

// A view of bytes owned by the caller, which must outlive the source.
std::unique_ptr<ByteSource> MakeMemorySource(std::span<const uint8_t> bytes);

}  // namespace velmor::lzx
