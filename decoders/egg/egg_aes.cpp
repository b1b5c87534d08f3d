/*
 * Decrypts EGG AES data. Open derives keys with PBKDF2-HMAC-SHA1, checks the two-byte verifier,
 * and sets up the AES and HMAC state. Decrypt feeds each ciphertext chunk to the HMAC and XORs it
 * with an AES-CTR keystream. Authentic compares the HMAC so far with the stored code. The counter
 * and the keystream position live in State and carry over between Decrypt calls, so data may be
 * passed in chunks of any size.
 */
#include "egg_aes.h"

#include <nettle/aes.h>
#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>
#include <nettle/memops.h>

#include <algorithm>
#include <vector>

namespace velmor::egg {

namespace {
constexpr unsigned kIterations = 1000;
constexpr size_t kBlock = 16;
}  // namespace

struct EggAesDecryptor::State {
  unsigned keyBits = 0;
  aes128_ctx aes128{};
  aes256_ctx aes256{};
  hmac_sha1_ctx hmac{};
  std::array<uint8_t, kBlock> counter{};
  std::array<uint8_t, kBlock> keystream{};
  // Starts at kBlock, so the first byte passed to Decrypt generates a fresh keystream block.
  size_t keystreamUsed = kBlock;
  std::array<uint8_t, 10> expectedAuth{};
};

EggAesDecryptor::EggAesDecryptor(std::unique_ptr<State> state) : state_(std::move(state)) {}
EggAesDecryptor::~EggAesDecryptor() = default;

std::unique_ptr<EggAesDecryptor> EggAesDecryptor::Open(std::string_view password, unsigned keyBits,
                                                       std::span<const uint8_t> salt,
                                                       std::span<const uint8_t, 2> verifier,
                                                       std::span<const uint8_t, 10> authCode) {
  if (keyBits != 128 && keyBits != 256) return nullptr;
  const size_t keyBytes = keyBits / 8;
  // Layout: the AES key, then the HMAC key, then 2 verifier bytes; for 256 bits that is 66 bytes:
  // 0–31, 32–63 and 64–65.
  std::vector<uint8_t> derived(2 * keyBytes + 2);
  pbkdf2_hmac_sha1(password.size(), reinterpret_cast<const uint8_t*>(password.data()), kIterations,
                   salt.size(), salt.data(), derived.size(), derived.data());
  // A mismatch answers nullptr before any cipher state is built.
  if (!memeql_sec(derived.data() + 2 * keyBytes, verifier.data(), 2)) return nullptr;

  auto state = std::make_unique<State>();
  state->keyBits = keyBits;
  if (keyBits == 128) {
    // CTR mode only ever encrypts the counter, so only the encryption key schedule is set.
    aes128_set_encrypt_key(&state->aes128, derived.data());
  } else {
    aes256_set_encrypt_key(&state->aes256, derived.data());
  }
  hmac_sha1_set_key(&state->hmac, keyBytes, derived.data() + keyBytes);
  std::copy(authCode.begin(), authCode.end(), state->expectedAuth.begin());
  return std::unique_ptr<EggAesDecryptor>(new EggAesDecryptor(std::move(state)));
}

void EggAesDecryptor::NextKeystreamBlock() {
  State& s = *state_;
  // Little-endian increment; the first block uses counter value 1.
  for (uint8_t& byte : s.counter) {
    // The carry runs toward higher bytes: ff 00 becomes 00 01. The zeroed counter becomes 1 before
    // the first block.
    if (++byte != 0) break;
  }
  if (s.keyBits == 128) {
    aes128_encrypt(&s.aes128, kBlock, s.keystream.data(), s.counter.data());
  } else {
    aes256_encrypt(&s.aes256, kBlock, s.keystream.data(), s.counter.data());
  }
  s.keystreamUsed = 0;
}

void EggAesDecryptor::Decrypt(std::span<uint8_t> data) {
  State& s = *state_;
  // The MAC covers the ciphertext, so it is updated before the bytes are decrypted in place.
  hmac_sha1_update(&s.hmac, data.size(), data.data());
  for (uint8_t& byte : data) {
    if (s.keystreamUsed == kBlock) NextKeystreamBlock();
    byte ^= s.keystream[s.keystreamUsed++];
  }
}

bool EggAesDecryptor::Authentic() const {
  // Digesting a copy leaves the running HMAC untouched, so Authentic can be called at any point
  // and decryption can go on afterwards.
  hmac_sha1_ctx copy = state_->hmac;
  std::array<uint8_t, SHA1_DIGEST_SIZE> digest{};
  hmac_sha1_digest(&copy, digest.size(), digest.data());
  // Only the first 10 of the 20 digest bytes are compared.
  return memeql_sec(digest.data(), state_->expectedAuth.data(), state_->expectedAuth.size()) != 0;
}

}  // namespace velmor::egg
