/*
 * Decodes ACE LZ77 symbols into bytes: each literal goes into the shared window and the output,
 * and each copy symbol becomes a pending copy that Produce drains across calls. Main and length
 * tables are read as a pair together with a 15-bit count of the symbols they cover. Symbol 283
 * stops decoding and hands the parsed mode switch back to the caller.
 */
#include "decoders/ace/lz77_decoder.h"

#include <algorithm>

#include "decoders/ace/ace_error.h"

namespace velmor::ace {
namespace {

constexpr unsigned kMaxCodeWidth = 11;
constexpr unsigned kTypeCode = 283;        // 256 literals, 4 history copies, 23 distance widths
constexpr unsigned kMaxLengthSymbol = 255;
constexpr uint32_t kMaxDistanceAtLength2 = 255;
constexpr uint32_t kMaxDistanceAtLength3 = 8191;

}  // namespace

void Lz77Decoder::StartFile() {
  symbolsLeft_ = 0;
  history_ = {};
  copyDistance_ = 0;
  copyLeft_ = 0;
}

void Lz77Decoder::ReadTables() {
  // A count of zero means the pair codes no symbols, so another pair is read at once.
  while (symbolsLeft_ == 0) {
    main_.Read(bits_, kMaxCodeWidth, kTypeCode);
    lengths_.Read(bits_, kMaxCodeWidth, kMaxLengthSymbol);
    symbolsLeft_ = bits_.Read(15);
  }
}

void Lz77Decoder::BeginCopy(uint64_t distance, unsigned length) {
  if (!window_.CanReach(distance)) ThrowDamaged("LZ77 copy reaches before the data");
  copyDistance_ = distance;
  copyLeft_ = length;
}

size_t Lz77Decoder::Produce(std::span<uint8_t> out, std::optional<ModeSwitch>* next) {
  size_t n = 0;
  while (n < out.size()) {
    if (copyLeft_ > 0) {
      const size_t run = std::min<size_t>(copyLeft_, out.size() - n);
      window_.Copy(copyDistance_, out.subspan(n, run));
      n += run;
      copyLeft_ -= static_cast<unsigned>(run);
      continue;
    }
    if (symbolsLeft_ == 0) ReadTables();
    --symbolsLeft_;
    const unsigned symbol = main_.Decode(bits_);
    if (symbol < 256) {
      window_.Put(static_cast<uint8_t>(symbol));
      out[n++] = static_cast<uint8_t>(symbol);
    } else if (symbol < 260) {
      unsigned length = lengths_.Decode(bits_);
      const unsigned slot = symbol - 256;
      // Slot 0 takes history_[3], the latest distance; slot 2 takes history_[1], moves
      // history_[2..3] down one place and puts it at [3].
      const uint32_t distance = history_[3 - slot];
      // The distance used moves to the front of the history.
      for (unsigned i = 3 - slot; i < 3; ++i) history_[i] = history_[i + 1];
      history_[3] = distance;
      // Slots 0 and 1 add 2 to the length, slots 2 and 3 add 3; a stored distance d copies from
      // d+1 bytes back.
      length += slot > 1 ? 3 : 2;
      BeginCopy(uint64_t{distance} + 1, length);
    } else if (symbol < kTypeCode) {
      const unsigned width = symbol - 260;
      // Widths 0 and 1 are the distances themselves; width 5 reads 4 bits v and gives 16 + v.
      const uint32_t distance = width < 2 ? width : bits_.ReadLong(width - 1) + (uint32_t{1} << (width - 1));
      unsigned length = lengths_.Decode(bits_);
      for (unsigned i = 0; i < 3; ++i) history_[i] = history_[i + 1];
      history_[3] = distance;
      // Far copies have longer minimum lengths: distance 200 adds 2, distance 300 adds 3, distance
      // 9000 adds 4.
      length += distance <= kMaxDistanceAtLength2 ? 2 : distance <= kMaxDistanceAtLength3 ? 3 : 4;
      BeginCopy(uint64_t{distance} + 1, length);
    } else if (symbol == kTypeCode) {
      *next = ReadModeSwitch(bits_);
      return n;
    } else {
      ThrowDamaged("unknown LZ77 symbol");
    }
  }
  return n;
}

}  // namespace velmor::ace
