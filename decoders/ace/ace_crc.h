#pragma once
// ACE's CRC-32: the standard polynomial and start value, without the final inversion.
// Header checks use its low 16 bits; file CRCs are stored as the full value.
#include <cstddef>
#include <cstdint>
#include <span>

namespace velmor::ace {

class AceCrc {
 public:
  void Update(std::span<const uint8_t> bytes);
  uint32_t value() const { return state_; }

 private:
  uint32_t state_ = 0xFFFFFFFFu;
};

uint32_t AceCrc32(std::span<const uint8_t> bytes);

}  // namespace velmor::ace
