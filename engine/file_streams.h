#pragma once
// Streams handed to the format library: files on disk, a set of volumes read as one stream,
// an output file, and a stream that discards what it is given.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/com_object.h"

namespace velmor::engine {

// A read-only file; the descriptor is owned and closed with the object. Small reads are served
// from a read-ahead window, so that the format library's many small reads of one region (an
// entry's header, its name, its few bytes of data) cost one system call between them.
class InFileStream final : public ComObject<InFileStream, IInStream, IStreamGetSize> {
 public:
  // Null when the file cannot be opened (errno kept in *err).
  static ComPtr<InFileStream> Open(const std::filesystem::path& path, int* err = nullptr);

  HRESULT Read(void* data, uint32_t size, uint32_t* processed) override;
  HRESULT Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) override;
  HRESULT GetSize(uint64_t* size) override;

 private:
  friend class ComObject<InFileStream, IInStream, IStreamGetSize>;
  static constexpr uint32_t kWindowSize = 16 * 1024;
  InFileStream(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~InFileStream() override;
  // Reads at pos_ straight into data; the bytes read, or -1 with errno set.
  ssize_t ReadAt(void* data, uint32_t size);
  // Fills the window from pos_; false when the file could not be read there.
  bool FillWindow();
  int fd_;
  uint64_t size_;
  uint64_t pos_ = 0;
  std::unique_ptr<uint8_t[]> window_;  // made at the first small read
  uint64_t windowStart_ = 0;
  uint32_t windowLength_ = 0;
};

// Several files read as one continuous stream (a split archive's numbered volumes).
class MultiVolumeInStream final : public ComObject<MultiVolumeInStream, IInStream, IStreamGetSize> {
 public:
  // Opens every file in order; null if any cannot be opened.
  static ComPtr<MultiVolumeInStream> Open(const std::vector<std::filesystem::path>& volumes);

  HRESULT Read(void* data, uint32_t size, uint32_t* processed) override;
  HRESULT Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) override;
  HRESULT GetSize(uint64_t* size) override;

 private:
  friend class ComObject<MultiVolumeInStream, IInStream, IStreamGetSize>;
  struct Part {
    ComPtr<InFileStream> stream;
    uint64_t start;
    uint64_t size;
  };
  MultiVolumeInStream() = default;
  ~MultiVolumeInStream() override = default;
  std::vector<Part> parts_;
  uint64_t total_ = 0;
  uint64_t pos_ = 0;
};

// A file written by the engine. Write errors (a full disk) are reported to the library and
// remembered, so the caller can tell a disk error from a data error.
class OutFileStream final : public ComObject<OutFileStream, IOutStream> {
 public:
  // Creates (or truncates) the file with the given mode; null on failure (errno in *err).
  static ComPtr<OutFileStream> Create(const std::filesystem::path& path, int* err = nullptr, unsigned mode = 0644);

  HRESULT Write(const void* data, uint32_t size, uint32_t* processed) override;
  HRESULT Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) override;
  HRESULT SetSize(uint64_t newSize) override;

  // Closes the file (flushed to disk first when sync is set); false (errno in *err) when
  // anything failed, now or earlier.
  bool Commit(bool sync, int* err = nullptr);
  int LastError() const { return error_; }
  uint64_t BytesWritten() const { return written_; }
  int Descriptor() const { return fd_; }

 private:
  friend class ComObject<OutFileStream, IOutStream>;
  explicit OutFileStream(int fd) : fd_(fd) {}
  ~OutFileStream() override;
  int fd_;
  uint64_t pos_ = 0;
  uint64_t written_ = 0;
  int error_ = 0;
};

// Accepts every write and read as complete and does nothing; seeks land at 0. Nothing here
// can throw, so no guard is needed.
class DiscardStream final : public ComObject<DiscardStream, IOutStream, IInStream> {
 public:
  HRESULT Write(const void*, uint32_t size, uint32_t* processed) override {
    if (processed) *processed = size;
    return S_OK;
  }
  HRESULT Read(void*, uint32_t size, uint32_t* processed) override {
    if (processed) *processed = size;
    return S_OK;
  }
  HRESULT Seek(int64_t, uint32_t, uint64_t* newPosition) override {
    if (newPosition) *newPosition = 0;
    return S_OK;
  }
  HRESULT SetSize(uint64_t) override { return S_OK; }

 private:
  friend class ComObject<DiscardStream, IOutStream, IInStream>;
  ~DiscardStream() override = default;
};

// The position a Seek lands on (origin 0 set, 1 current, 2 end); false for an unknown origin
// or a position before the start.
bool SeekTarget(int64_t offset, uint32_t origin, uint64_t current, uint64_t size, uint64_t* target);

// "%.3d" in a volume name pattern replaced by the volume number (from 1), three digits.
std::string ExpandVolumePattern(const std::string& pattern, unsigned number);

// The existing volumes of a pattern, in order from 1 until the first missing number.
std::vector<std::filesystem::path> ExistingVolumes(const std::string& pattern);

}  // namespace velmor::engine
