#include "decoders/ace/sliding_window.h"

#include <algorithm>

namespace velmor::ace {

void SlidingWindow::Reserve(unsigned bits) {
  bits = std::clamp(bits, kMinBits, kMaxBits);
  const size_t size = size_t{1} << bits;
  if (size <= data_.size()) return;
  // Re-lay the kept bytes in order at the start of the larger ring.
  std::vector<uint8_t> grown(size, 0);
  const uint64_t keep = available_;
  for (uint64_t i = 0; i < keep; ++i) grown[i] = Back(keep - i);
  data_ = std::move(grown);
  mask_ = size - 1;
  pos_ = keep & mask_;
}

}  // namespace velmor::ace
