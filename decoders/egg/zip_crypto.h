#pragma once
// PKWARE's traditional ZIP encryption ("ZipCrypto"), as used by ALZ and EGG.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "stream_decryptor.h"

namespace velmor::egg {

class ZipCryptoDecryptor final : public StreamDecryptor {
 public:
  // Keys the cipher with the password and decrypts the 12-byte header. Answers nullptr when
  // the header's last byte does not equal checkByte (a wrong password, with a 1 in 256
  // chance of passing anyway).
  static std::unique_ptr<ZipCryptoDecryptor> Open(std::string_view password,
                                                  std::span<const uint8_t> header, uint8_t checkByte);
  void Decrypt(std::span<uint8_t> data) override;

 private:
  ZipCryptoDecryptor() = default;
  uint8_t DecryptByte(uint8_t cipher);
  void UpdateKeys(uint8_t plain);

  std::array<uint32_t, 3> keys_{0x12345678u, 0x23456789u, 0x34567890u};
};

}  // namespace velmor::egg
