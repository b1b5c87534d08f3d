#pragma once
// The initial Blowfish tables: pi's hexadecimal digits.
#include <cstddef>
#include <cstdint>

namespace velmor::ace {

constexpr size_t kBlowfishPiWords = 18 + 4 * 256;
extern const uint32_t kBlowfishPiDigits[kBlowfishPiWords];

}  // namespace velmor::ace
