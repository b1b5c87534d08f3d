#pragma once
// Random-access reading of the archive's volume files, and the naming of the volumes of
// a set (name.ace, name.c00, name.c01, ...). The memory form serves the fuzz target.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velmor::ace {

class VolumeData {
 public:
  virtual ~VolumeData() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to out.size() bytes at offset; answers how many were read (fewer only at
  // the end). Throws AceError(ReadError) when the system fails.
  virtual size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const = 0;
};

// A volume file held open for reading.
class FileVolume : public VolumeData {
 public:
  // Answers nullptr when the file cannot be opened; errno tells why.
  static std::unique_ptr<FileVolume> Open(const std::string& path);
  ~FileVolume() override;
  FileVolume(const FileVolume&) = delete;
  FileVolume& operator=(const FileVolume&) = delete;

  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const override;

 private:
  FileVolume(int fd, uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  uint64_t size_;
};

class MemoryVolume : public VolumeData {
 public:
  explicit MemoryVolume(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const override;

 private:
  std::span<const uint8_t> bytes_;
};

// Where the volumes of one archive come from.
class VolumeProvider {
 public:
  virtual ~VolumeProvider() = default;
  // The name volume `index` would have (index 0 = the archive named by the caller).
  virtual std::string NameOf(size_t index) const = 0;
  virtual bool Exists(size_t index) const = 0;
  // Opens a volume; nullptr when it cannot be opened.
  virtual std::unique_ptr<VolumeData> Open(size_t index) const = 0;
};

// Volumes on disk: the first is the given path, the next ones replace the extension by
// ".c00", ".c01", ... (".C00" when the first extension is upper case); after ".c99"
// comes ".d00".
class FileVolumeProvider : public VolumeProvider {
 public:
  explicit FileVolumeProvider(std::string firstPath) : first_(std::move(firstPath)) {}
  std::string NameOf(size_t index) const override;
  bool Exists(size_t index) const override;
  std::unique_ptr<VolumeData> Open(size_t index) const override;

 private:
  std::string first_;
};

// A single volume in memory.
class MemoryVolumeProvider : public VolumeProvider {
 public:
  explicit MemoryVolumeProvider(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::string NameOf(size_t index) const override { return index == 0 ? "memory.ace" : "memory.c" + std::to_string(index); }
  bool Exists(size_t index) const override { return index == 0; }
  std::unique_ptr<VolumeData> Open(size_t index) const override;

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace velmor::ace
