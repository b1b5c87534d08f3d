#pragma once
// The archive as one logical byte stream: a memory buffer, or pieces of one or more volume
// files laid end to end (split archives).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace velmor::egg {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Copies up to out.size() bytes from offset; answers the count, short only at the end.
  // Throws DecodeError(Io) when a volume cannot be read.
  virtual size_t ReadAt(uint64_t offset, std::span<uint8_t> out) = 0;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) override;

 private:
  std::span<const uint8_t> bytes_;
};

// A piece of a volume file that belongs to the logical stream.
struct VolumeSegment {
  std::filesystem::path file;
  uint64_t fileOffset = 0;
  uint64_t length = 0;
};

// Reads the segments in order as one stream. Keeps at most one file open at a time.
class VolumeSource final : public ByteSource {
 public:
  explicit VolumeSource(std::vector<VolumeSegment> segments);
  ~VolumeSource() override;
  VolumeSource(const VolumeSource&) = delete;
  VolumeSource& operator=(const VolumeSource&) = delete;

  uint64_t Size() const override { return total_; }
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) override;
  size_t VolumeCount() const { return segments_.size(); }

 private:
  int OpenSegment(size_t index);

  std::vector<VolumeSegment> segments_;
  std::vector<uint64_t> starts_;  // logical start of each segment
  uint64_t total_ = 0;
  size_t openIndex_ = 0;
  int openFd_ = -1;
};

// Reads a whole small region of a file (volume headers and trailers); answers the bytes read.
std::vector<uint8_t> ReadFileRegion(const std::filesystem::path& file, uint64_t offset, size_t length);
uint64_t FileSizeOrZero(const std::filesystem::path& file);

}  // namespace velmor::egg
