/*
 * Decrypts ZipCrypto: each password byte stirs three 32-bit keys, then each ciphertext byte is
 * XORed with a byte derived from keys_[2] and the keys are stirred again with the recovered
 * plaintext. Open checks the password on the 12-byte header before any data is decrypted.
 */
#include "zip_crypto.h"

#include <zlib.h>

namespace velmor::egg {

namespace {
// Performs one byte step of CRC-32 using zlib's table.
uint32_t CrcStep(uint32_t crc, uint8_t byte) {
  static const z_crc_t* const table = get_crc_table();
  return static_cast<uint32_t>(table[(crc ^ byte) & 0xFF]) ^ (crc >> 8);
}
}  // namespace

std::unique_ptr<ZipCryptoDecryptor> ZipCryptoDecryptor::Open(std::string_view password,
                                                             std::span<const uint8_t> header,
                                                             uint8_t checkByte) {
  if (header.size() != 12) return nullptr;
  std::unique_ptr<ZipCryptoDecryptor> cipher(new ZipCryptoDecryptor());
  for (const char c : password) cipher->UpdateKeys(static_cast<uint8_t>(c));
  uint8_t last = 0;
  for (const uint8_t b : header) last = cipher->DecryptByte(b);
  if (last != checkByte) return nullptr;
  return cipher;
}

void ZipCryptoDecryptor::UpdateKeys(uint8_t plain) {
  keys_[0] = CrcStep(keys_[0], plain);
  keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
  keys_[2] = CrcStep(keys_[2], static_cast<uint8_t>(keys_[1] >> 24));
}

uint8_t ZipCryptoDecryptor::DecryptByte(uint8_t cipher) {
  const uint32_t temp = (keys_[2] | 2) & 0xFFFF;
  const uint8_t plain = cipher ^ static_cast<uint8_t>((temp * (temp ^ 1)) >> 8);
  // The keys advance with the plaintext, so every byte depends on all the bytes before it, and
  // Decrypt must see the stored bytes in order without gaps.
  UpdateKeys(plain);
  return plain;
}

void ZipCryptoDecryptor::Decrypt(std::span<uint8_t> data) {
  for (uint8_t& b : data) b = DecryptByte(b);
}

}  // namespace velmor::egg
