#pragma once
// EGG's AES encryption (WinZip AE style): PBKDF2-HMAC-SHA1 with 1000 rounds derives the AES
// key, the HMAC key and a 2-byte password verifier from the password and the salt; the data
// is AES-CTR with a 128-bit little-endian counter starting at 1, running on across all
// blocks of the file; the first 10 bytes of HMAC-SHA1 over the ciphertext authenticate it.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "stream_decryptor.h"

namespace velmor::egg {

class EggAesDecryptor final : public StreamDecryptor {
 public:
  // keyBits is 128 or 256; the salt is 8 or 16 bytes. Answers nullptr when the derived
  // verifier differs from the stored one (a wrong password).
  static std::unique_ptr<EggAesDecryptor> Open(std::string_view password, unsigned keyBits,
                                               std::span<const uint8_t> salt,
                                               std::span<const uint8_t, 2> verifier,
                                               std::span<const uint8_t, 10> authCode);
  ~EggAesDecryptor() override;

  void Decrypt(std::span<uint8_t> data) override;
  bool Authentic() const override;

 private:
  struct State;
  explicit EggAesDecryptor(std::unique_ptr<State> state);
  void NextKeystreamBlock();

  std::unique_ptr<State> state_;
};

}  // namespace velmor::egg
