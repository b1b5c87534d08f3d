#pragma once
// The LZ77 dictionary: the most recent output, shared by every mode of a file and, in a
// solid archive, carried from one file to the next. It grows to the largest dictionary a
// file asks for (at most 4 MiB) and refuses references to data it never held.
#include <cstdint>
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
