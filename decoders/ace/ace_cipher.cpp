/*
 * Decrypts ACE data in three layers. DeriveAceKey compresses the password into five 32-bit words.
 * AceBlowfish builds a Blowfish schedule from ACE's altered tables and that key, then decrypts
 * 8-byte blocks in CBC order. DecryptingInput pulls ciphertext from another ByteInput in batches
 * of up to 16 KiB, decrypts each batch and hands out the plaintext. The CBC chain lives in
 * AceBlowfish and carries over from one Read call to the next, so one DecryptingInput must consume
 * one stream's ciphertext from its first byte, in order.
 */
#include "decoders/ace/ace_cipher.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "decoders/ace/ace_error.h"
#include "decoders/ace/blowfish_pi_digits.h"

namespace velmor::ace {
namespace {

constexpr size_t kMaxPasswordBytes = 50;

uint32_t LoadLe(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t LoadBe(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) |
         static_cast<uint32_t>(p[3]);
}

void SwapHalves(uint8_t* block) {
  std::reverse(block, block + 4);
  std::reverse(block + 4, block + 8);
}

}  // namespace

std::array<uint32_t, 5> DeriveAceKey(std::string_view password) {
  // Capping at 50 bytes keeps the 0x80 marker inside the 60 padded bytes. Passwords that agree in
  // their first 50 bytes give the same key.
  if (password.size() > kMaxPasswordBytes) password = password.substr(0, kMaxPasswordBytes);
  // 60 bytes: the password, 0x80, zeros; then the bit length as the 16th word.
  std::array<uint8_t, 60> padded{};
  std::memcpy(padded.data(), password.data(), password.size());
  padded[password.size()] = 0x80;
  std::array<uint32_t, 80> w{};
  // The first 15 words come from the padded bytes. For example, the bytes 'a', 'b', 'c', 0x80 give
  // w[0] = 0x80636261.
  for (size_t i = 0; i < 15; ++i) w[i] = LoadLe(padded.data() + 4 * i);
  // The bit length sits in w[15]; a 3-byte password gives 24.
  w[15] = static_cast<uint32_t>(password.size() * 8);
  for (size_t i = 16; i < 80; ++i) w[i] = w[i - 16] ^ w[i - 14] ^ w[i - 8] ^ w[i - 3];

  const std::array<uint32_t, 5> start{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  uint32_t a = start[0], b = start[1], c = start[2], d = start[3], e = start[4];
  for (size_t i = 0; i < 80; ++i) {
    uint32_t f;
    uint32_t k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    const uint32_t t = std::rotl(a, 5) + f + e + w[i] + k;
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = t;
  }
  // The result is the final registers plus their start values, each sum wrapping modulo 2^32.
  return {a + start[0], b + start[1], c + start[2], d + start[3], e + start[4]};
}

AceBlowfish::AceBlowfish(std::string_view password) {
  // ACE's tables are pi's digits except for three words of the first S-box, which its
  // authors took from a copy with typing errors. nettle's key setup knows only the correct
  // digits, so the schedule is run here, with nettle's rounds, on ACE's tables.
  const uint32_t* digits = kBlowfishPiDigits;
  for (size_t i = 0; i < 18; ++i) context_.p[i] = digits[i];
  for (size_t box = 0; box < 4; ++box) {
    for (size_t i = 0; i < 256; ++i) context_.s[box][i] = digits[18 + 256 * box + i];
  }
  context_.s[0][48] = 0x2DA9C55Du;
  context_.s[0][51] = 0x9B87901Eu;
  context_.s[0][139] = 0x412C7279u;

  const auto key = DeriveAceKey(password);
  // The 18 P entries take the 5 key words cyclically: p[5] gets key[0] again and p[17] gets
  // key[2].
  for (size_t i = 0; i < 18; ++i) context_.p[i] ^= key[i % key.size()];
  uint8_t block[8] = {};
  // Each call re-encrypts the running block, which starts at zeros, and stores its two big-endian
  // halves. Every new entry therefore depends on all the entries replaced before it, so P must be
  // done before the S-boxes and in this order.
  auto next = [&](uint32_t* left, uint32_t* right) {
    blowfish_encrypt(&context_, 8, block, block);
    *left = LoadBe(block);
    *right = LoadBe(block + 4);
  };
  for (size_t i = 0; i < 18; i += 2) next(&context_.p[i], &context_.p[i + 1]);
  for (size_t box = 0; box < 4; ++box) {
    for (size_t i = 0; i < 256; i += 2) next(&context_.s[box][i], &context_.s[box][i + 1]);
  }
}

void AceBlowfish::Decrypt(std::span<uint8_t> blocks) {
  // A tail shorter than 8 bytes is left untouched; DecryptingInput only passes whole blocks.
  for (size_t off = 0; off + 8 <= blocks.size(); off += 8) {
    uint8_t* block = blocks.data() + off;
    std::array<uint8_t, 8> cipher;
    // The ciphertext is saved before the in-place decryption because it becomes the chain value
    // for the next block.
    std::memcpy(cipher.data(), block, 8);
    SwapHalves(block);
    blowfish_decrypt(&context_, 8, block, block);
    SwapHalves(block);
    for (size_t i = 0; i < 8; ++i) block[i] ^= chain_[i];
    chain_ = cipher;
  }
}

size_t DecryptingInput::Read(std::span<uint8_t> out) {
  size_t n = 0;
  while (n < out.size()) {
    if (plainPos_ == plainLen_) {
      size_t got = 0;
      // The buffer is refilled only when it is fully consumed, and reads continue until it is full
      // or the inner input ends. Each batch is therefore a multiple of 8 unless the ciphertext
      // itself is not.
      while (got < plain_.size()) {
        const size_t r = inner_.Read(std::span(plain_).subspan(got));
        if (r == 0) break;
        got += r;
      }
      // When the inner input is exhausted, Read returns fewer bytes than asked for, possibly 0.
      if (got == 0) break;
      if (got % 8 != 0) ThrowDamaged("encrypted data is not made of whole blocks");
      cipher_.Decrypt(std::span(plain_).first(got));
      plainPos_ = 0;
      plainLen_ = got;
    }
    const size_t take = std::min(out.size() - n, plainLen_ - plainPos_);
    std::memcpy(out.data() + n, plain_.data() + plainPos_, take);
    n += take;
    plainPos_ += take;
  }
  return n;
}

}  // namespace velmor::ace
