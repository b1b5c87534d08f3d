#pragma once
// A minimal LZX "normal" mode writer for tests: it encodes a given list of literals and
// matches with fixed code lengths (literals 9 bits, match symbols 10 bits) in blocks that
// bring new codes (type 2) or reuse the previous ones (type 1). The samples hold only
// aligned-offset blocks (type 3), one per group; this covers the other block kinds, several
// blocks in one group, and the repeated-offset slot.
#include <cstdint>
#include <string>
#include <vector>

namespace velmor::test::lzx {

struct LzxItem {
  uint8_t literal = 0;
  uint32_t offset = 0;  // 0: a literal; else a match this far back
  uint32_t length = 0;  // 3..258 for a match
  bool repeatOffset = false;  // code the match with slot 0 (same offset as the last match)
};

struct LzxBlock {
  unsigned type;  // 1 (reuse the codes) or 2 (new codes)
  std::vector<LzxItem> items;
};

class LzxTestEncoder {
 public:
  // The bytes the items stand for, as a decoder must produce them.
  static std::string Expand(const std::vector<LzxBlock>& blocks) {
    std::string out;
    for (const LzxBlock& block : blocks) {
      for (const LzxItem& item : block.items) {
        if (item.offset == 0) {
          out += static_cast<char>(item.literal);
        } else {
          for (uint32_t i = 0; i < item.length; ++i) out += out[out.size() - item.offset];
        }
      }
    }
    return out;
  }

  static std::string Encode(const std::vector<LzxBlock>& blocks) {
    LzxTestEncoder e;
    for (const LzxBlock& block : blocks) e.WriteBlock(block);
    return e.Finish();
  }

 private:
  static unsigned ExtraBits(unsigned slot) { return slot < 4 ? 0 : slot / 2 - 1; }
  static uint32_t Base(unsigned slot) { return slot < 4 ? slot : (2u | (slot & 1u)) << ExtraBits(slot); }
  static unsigned SlotOf(uint32_t value, unsigned slots) {
    unsigned slot = 0;
    while (slot + 1 < slots && Base(slot + 1) <= value) ++slot;
    return slot;
  }

  // Bits go least significant first into 16-bit words stored big-endian.
  void Put(uint32_t value, unsigned n) {
    bits_ |= static_cast<uint64_t>(value) << count_;
    count_ += n;
    while (count_ >= 16) {
      out_ += static_cast<char>((bits_ >> 8) & 0xFF);
      out_ += static_cast<char>(bits_ & 0xFF);
      bits_ >>= 16;
      count_ -= 16;
    }
  }
  // A prefix code goes out most significant bit first.
  void PutCode(uint32_t code, unsigned length) {
    uint32_t reversed = 0;
    for (unsigned i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    Put(reversed, length);
  }
  std::string Finish() {
    if (count_ > 0) Put(0, 16 - count_);
    return out_;
  }

  // Pretree: symbols 0..11 get 4 bits (codes 0..11), 12..19 get 5 bits (codes 24..31).
  void PutPretreeSymbol(unsigned s) { s < 12 ? PutCode(s, 4) : PutCode(24 + (s - 12), 5); }
  void PutLengths(unsigned first, unsigned end, uint8_t target) {
    for (unsigned i = 0; i < 20; ++i) Put(i < 12 ? 4 : 5, 4);
    for (unsigned s = first; s < end; ++s) {
      PutPretreeSymbol((lengths_[s] + 17 - target) % 17);  // the step down to the new length
      lengths_[s] = target;
    }
  }
  // Main code: literals 9 bits (codes 0..255), match symbols 10 bits (codes 512..1023).
  void PutMainSymbol(unsigned s) { s < 256 ? PutCode(s, 9) : PutCode(512 + (s - 256), 10); }

  void WriteBlock(const LzxBlock& block) {
    uint32_t length = 0;
    for (const LzxItem& item : block.items) length += item.offset == 0 ? 1 : item.length;
    Put(block.type, 3);
    Put((length >> 16) & 0xFF, 8);
    Put((length >> 8) & 0xFF, 8);
    Put(length & 0xFF, 8);
    if (block.type == 2) {
      PutLengths(0, 256, 9);
      PutLengths(256, 768, 10);
    }
    for (const LzxItem& item : block.items) {
      if (item.offset == 0) {
        PutMainSymbol(item.literal);
        continue;
      }
      const unsigned offsetSlot = item.repeatOffset ? 0 : SlotOf(item.offset, 32);
      const unsigned lengthSlot = SlotOf(item.length - 3, 16);
      PutMainSymbol(256 + (lengthSlot << 5 | offsetSlot));
      if (!item.repeatOffset) Put(item.offset - Base(offsetSlot), ExtraBits(offsetSlot));
      Put(item.length - 3 - Base(lengthSlot), ExtraBits(lengthSlot));
    }
  }

  std::string out_;
  uint64_t bits_ = 0;
  unsigned count_ = 0;
  uint8_t lengths_[768] = {};
};

}  // namespace velmor::test::lzx
