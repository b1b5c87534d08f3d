#pragma once
// ACE's encryption: Blowfish in CBC mode with a zero IV, restarted for every file. The
// 160-bit key is one SHA-1-like compression of the password (at most 50 bytes) with
// little-endian words, a non-standard padding and no rotation in the message schedule.
// The rounds come from nettle; its Blowfish works on big-endian halves, ACE's on
// little-endian ones, so blocks are byte-swapped around it.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <nettle/blowfish.h>

#include "decoders/ace/byte_input.h"

namespace velmor::ace {

std::array<uint32_t, 5> DeriveAceKey(std::string_view password);

class AceBlowfish {
 public:
  explicit AceBlowfish(std::string_view password);
  // Decrypts whole 8-byte blocks in place, continuing the CBC chain.
  void Decrypt(std::span<uint8_t> blocks);

 private:
  blowfish_ctx context_{};
  std::array<uint8_t, 8> chain_{};
};

// Decrypts the bytes of another input. The ciphertext must be whole blocks.
class DecryptingInput : public ByteInput {
 public:
  DecryptingInput(ByteInput& inner, std::string_view password) : inner_(inner), cipher_(password) {}
  size_t Read(std::span<uint8_t> out) override;

 private:
  ByteInput& inner_;
  AceBlowfish cipher_;
  std::vector<uint8_t> plain_ = std::vector<uint8_t>(16384);
  size_t plainPos_ = 0;
  size_t plainLen_ = 0;
};

}  // namespace velmor::ace
