#include "decoders/ace/ace_crc.h"

#include <algorithm>

#include <zlib.h>

namespace velmor::ace {

// zlib keeps the inverted register between calls, so the ACE register is its complement.
void AceCrc::Update(std::span<const uint8_t> bytes) {
  uLong standard = ~state_ & 0xFFFFFFFFu;
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t step = std::min<size_t>(bytes.size() - done, 1u << 30);
    standard = crc32(standard, bytes.data() + done, static_cast<uInt>(step));
    done += step;
  }
  state_ = ~static_cast<uint32_t>(standard);
}

uint32_t AceCrc32(std::span<const uint8_t> bytes) {
  AceCrc crc;
  crc.Update(bytes);
  return crc.value();
}

}  // namespace velmor::ace
