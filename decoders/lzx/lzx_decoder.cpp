#include "lzx_decoder.h"

#include <algorithm>

#include "lzx_failure.h"
#include "unlzx_api.h"

namespace velmor::lzx {
namespace {

constexpr unsigned kBlockReuseTables = 1;  // the previous block's codes, no aligned offsets
constexpr unsigned kBlockNewTables = 2;
constexpr unsigned kBlockAligned = 3;      // new codes plus an aligned-offset code

// Offset and length slots share one ladder: slots 0..3 are exact, then every two slots
// double the base, each adding one extra bit.
constexpr unsigned SlotExtraBits(unsigned slot) { return slot < 4 ? 0 : slot / 2 - 1; }
constexpr uint32_t SlotBase(unsigned slot) {
  return slot < 4 ? slot : (uint32_t{2} | (slot & 1u)) << SlotExtraBits(slot);
}
static_assert(SlotBase(31) + (uint32_t{1} << SlotExtraBits(31)) - 1 == 65535, "offsets span the window");

constexpr unsigned kMinMatch = 3;

[[noreturn]] void Damaged() { throw LzxFailure(E_BAD_DATA); }

}  // namespace

LzxDecoder::LzxDecoder(ByteSource& source, uint64_t offset, uint32_t packedSize)
    : in_(source, offset, packedSize) {}

void LzxDecoder::CheckInput() const {
  if (in_.Overrun()) Damaged();
}

void LzxDecoder::ReadLengthPass(unsigned first, unsigned end, unsigned extra) {
  for (uint8_t& length : pretreeLengths_) length = static_cast<uint8_t>(in_.Read(4));
  if (!pretree_.Build(pretreeLengths_)) Damaged();

  // Each length is coded as a step down, modulo 17, from the same symbol's previous length.
  const auto stepDown = [](unsigned previous, unsigned step) {
    return static_cast<uint8_t>((previous + 34 - step) % 17);
  };
  unsigned pos = first;
  while (pos < end) {
    CheckInput();
    const unsigned symbol = pretree_.Decode(in_);
    unsigned run = 0;
    uint8_t value = 0;
    if (symbol == 17) {  // a short run of unused symbols
      run = kMinMatch + extra + in_.Read(4);
    } else if (symbol == 18) {  // a long run of unused symbols
      run = 19 + extra + in_.Read(6 - extra);
    } else if (symbol == 19) {  // a run of one length
      run = kMinMatch + extra + in_.Read(1);
      const unsigned step = pretree_.Decode(in_);
      value = stepDown(mainLengths_[pos], step);
    } else {
      mainLengths_[pos] = stepDown(mainLengths_[pos], symbol);
      ++pos;
      continue;
    }
    const unsigned stop = std::min(end, pos + run);
    std::fill(mainLengths_.begin() + pos, mainLengths_.begin() + stop, value);
    pos = stop;
  }
}

void LzxDecoder::ReadMainLengths() {
  ReadLengthPass(0, 256, 1);
  ReadLengthPass(256, kMainSymbols, 0);
  if (!main_.Build(mainLengths_)) Damaged();
}

void LzxDecoder::ReadBlockHeader() {
  CheckInput();
  blockType_ = in_.Read(3);
  if (blockType_ != kBlockReuseTables && blockType_ != kBlockNewTables && blockType_ != kBlockAligned) Damaged();
  if (blockType_ == kBlockAligned) {
    for (uint8_t& length : alignedLengths_) length = static_cast<uint8_t>(in_.Read(3));
    if (!aligned_.Build(alignedLengths_)) Damaged();
  }
  uint32_t length = in_.Read(8) << 16;
  length |= in_.Read(8) << 8;
  length |= in_.Read(8);
  blockRemaining_ = length;
  if (blockType_ == kBlockReuseTables) {
    if (!main_.built()) Damaged();  // nothing to reuse
  } else {
    ReadMainLengths();
  }
  CheckInput();
}

void LzxDecoder::StartMatch(unsigned matchSymbol) {
  const unsigned offsetSlot = matchSymbol & 31u;
  const unsigned lengthSlot = matchSymbol >> 5;

  const unsigned offsetBits = SlotExtraBits(offsetSlot);
  uint32_t offset = SlotBase(offsetSlot);
  if (blockType_ == kBlockAligned && offsetBits >= 3) {
    // The low three bits come from the aligned-offset code.
    offset += in_.Read(offsetBits - 3) << 3;
    offset += aligned_.Decode(in_);
  } else {
    offset += in_.Read(offsetBits);
    if (offset == 0) offset = lastOffset_;  // slot 0 repeats the previous offset
  }
  lastOffset_ = offset;

  const uint32_t length = SlotBase(lengthSlot) + kMinMatch + in_.Read(SlotExtraBits(lengthSlot));
  if (length > blockRemaining_) Damaged();  // a match never crosses its block's end
  blockRemaining_ -= length;
  matchRemaining_ = length;
  matchOffset_ = offset;
}

void LzxDecoder::Put(uint8_t byte, uint8_t* out) {
  window_[windowPos_] = byte;
  windowPos_ = (windowPos_ + 1) & kWindowMask;
  *out = byte;
}

void LzxDecoder::Read(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    if (matchRemaining_ > 0) {
      // Bytes before the start of the group read as zero (the window starts cleared).
      const size_t n = std::min<size_t>(matchRemaining_, out.size() - done);
      for (size_t i = 0; i < n; ++i) {
        Put(window_[(windowPos_ - matchOffset_) & kWindowMask], &out[done++]);
      }
      matchRemaining_ -= static_cast<uint32_t>(n);
      continue;
    }
    if (blockRemaining_ == 0) {
      ReadBlockHeader();
      continue;
    }
    CheckInput();
    const unsigned symbol = main_.Decode(in_);
    if (symbol < 256) {
      Put(static_cast<uint8_t>(symbol), &out[done++]);
      --blockRemaining_;
    } else {
      StartMatch(symbol - 256);
    }
  }
}

}  // namespace velmor::lzx
