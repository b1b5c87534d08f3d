#pragma once
// The LZ77 dictionary: the most recent output, shared by every mode of a file and, in a
// solid archive, carried from one file to the next. It grows to the largest dictionary a
// file asks for (at most 4 MiB) and refuses references to data it never held.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace velmor::ace {

class SlidingWindow {
 public:
  static constexpr unsigned kMinBits = 10;
  static constexpr unsigned kMaxBits = 22;

  // Makes room for a dictionary of 2^bits bytes (clamped to 10..22), keeping the data.
  void Reserve(unsigned bits);
  // Forgets the data (a new file of a non-solid archive).
  void Forget() { available_ = 0; }

  void Put(uint8_t byte) {
    data_[pos_] = byte;
    pos_ = (pos_ + 1) & mask_;
    if (available_ < data_.size()) ++available_;
  }
  // Puts every byte of bytes, in order.
  void Append(std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) {
      data_[pos_] = byte;
      pos_ = (pos_ + 1) & mask_;
    }
    available_ = std::min<uint64_t>(data_.size(), available_ + bytes.size());
  }
  // Repeats the data `distance` (1-based) bytes back into out and the window, byte by byte
  // so that a copy may overlap what it writes; the caller checks CanReach first.
  void Copy(uint64_t distance, std::span<uint8_t> out) {
    uint8_t* const data = data_.data();
    uint64_t pos = pos_;
    const uint64_t mask = mask_;
    const uint64_t from = (pos - distance) & mask;
    if (distance >= out.size() && from + out.size() <= data_.size() && pos + out.size() <= data_.size()) {
      // No overlap and no wrap: one block copy.
      std::memcpy(data + pos, data + from, out.size());
      std::memcpy(out.data(), data + from, out.size());
      pos = (pos + out.size()) & mask;
    } else {
      for (uint8_t& o : out) {
        const uint8_t byte = data[(pos - distance) & mask];
        data[pos] = byte;
        o = byte;
        pos = (pos + 1) & mask;
      }
    }
    pos_ = pos;
    available_ = std::min<uint64_t>(data_.size(), available_ + out.size());
  }
  // The byte `distance` (1-based) back; the caller checks CanReach first.
  uint8_t Back(uint64_t distance) const { return data_[(pos_ - distance) & mask_]; }
  bool CanReach(uint64_t distance) const { return distance >= 1 && distance <= available_; }

 private:
  std::vector<uint8_t> data_;
  uint64_t mask_ = 0;
  uint64_t pos_ = 0;
  uint64_t available_ = 0;
};

}  // namespace velmor::ace
