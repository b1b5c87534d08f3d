#pragma once
// Decompression of one data block (stored, raw deflate, bzip2, LZMA, ALZip's bzip2), streamed in bounded
// chunks: memory use does not depend on the block's sizes.
#include <cstdint>
#include <span>

#include "archive_entry.h"

namespace velmor::egg {

// The block's stored bytes, already decrypted. Read answers 0 at the end of the block.
class PackedInput {
 public:
  virtual ~PackedInput() = default;
  virtual size_t Read(std::span<uint8_t> out) = 0;
};

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void Write(std::span<const uint8_t> data) = 0;
};

// Decodes the whole block into sink. Throws DecodeError(Damaged) when the data is corrupt,
// ends early, or yields more or fewer bytes than unpackedSize; DecodeError(Unsupported) for
// a method this library does not decode; DecodeError(MemoryLimit) for data that needs more
// memory than the library allows or can get.
void DecodeBlock(Compression compression, PackedInput& input, uint64_t unpackedSize, OutputSink& sink);

inline constexpr size_t kChunkSize = 64 * 1024;

// The largest LZMA dictionary this library allocates (128 MiB: twice what the largest presets
// of 7-Zip and xz use). A block's dictionary is its declared size, but never more than the
// block's unpacked size; a block that would still need more is refused for the memory it
// needs (DecodeError(MemoryLimit)) before anything is allocated.
inline constexpr uint32_t kMaxLzmaDictionary = 128u * 1024 * 1024;

}  // namespace velmor::egg
