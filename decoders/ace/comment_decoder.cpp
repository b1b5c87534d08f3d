/*
 * Unpacks an archive comment. A 15-bit length comes first, then a Huffman table, then codes that
 * are either literal bytes or copies from an earlier position. SpanInput lets BitReader read from
 * a memory span, and its padding rules end the loop on truncated data.
 */
#include "decoders/ace/comment_decoder.h"

#include <array>
#include <cstring>

#include "decoders/ace/ace_error.h"
#include "decoders/ace/bit_reader.h"
#include "decoders/ace/huffman_table.h"

namespace velmor::ace {
namespace {

class SpanInput : public ByteInput {
 public:
  explicit SpanInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t Read(std::span<uint8_t> out) override {
    const size_t n = std::min(out.size(), bytes_.size() - pos_);
    std::memcpy(out.data(), bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace

std::string DecodeComment(std::span<const uint8_t> packed) {
  SpanInput input(packed);
  BitReader bits(input);
  const size_t size = bits.Read(15);
  HuffmanTable table;
  table.Read(bits, 11, 283);
  std::string text;
  text.reserve(size);
  // Indexed by the sum of two bytes, at most 255+255=510, hence 511 slots. Unseen keys give source
  // 0.
  std::array<uint32_t, 511> lastSeen{};  // by the sum of the two preceding bytes
  while (text.size() < size) {
    size_t source = 0;
    // Before two bytes exist there is no key, so the copy source is 0. Afterwards each step
    // records the current length under the key, whether it decodes a literal or a copy.
    if (text.size() > 1) {
      const size_t key = static_cast<uint8_t>(text[text.size() - 1]) + static_cast<uint8_t>(text[text.size() - 2]);
      source = lastSeen[key];
      lastSeen[key] = static_cast<uint32_t>(text.size());
    }
    const unsigned code = table.Decode(bits);
    if (code < 256) {
      text.push_back(static_cast<char>(code));
      continue;
    }
    // Codes from 256 up copy code-256+2 bytes; code 260 copies 6. A copy stops early when the
    // declared size is reached.
    const size_t length = code - 256 + 2;
    for (size_t i = 0; i < length && text.size() < size; ++i) {
      if (source + i >= text.size()) ThrowDamaged("comment copy reaches past the text");
      text.push_back(text[source + i]);
    }
  }
  return text;
}

}  // namespace velmor::ace
