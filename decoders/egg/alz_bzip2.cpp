/*
 * Decodes ALZip's bzip2 variant into an OutputSink. Run reads the 32-bit marker before each block.
 * DecodeBlock reads the block's symbol map, selectors and Huffman tables, turns the coded symbols
 * back into the BWT block and links its positions for the inverse transform. UndoInitialRuns then
 * emits bytes through a buffer that is flushed at kChunkSize and once more at the end. BitReader
 * feeds every field from the PackedInput, and any inconsistency throws through ThrowDamaged.
 */
#include "alz_bzip2.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "decode_error.h"

namespace velmor::egg {

namespace {

constexpr uint32_t kMaxBlock = 900000;
constexpr int kMaxGroups = 6;
constexpr int kMaxAlphabet = 258;
constexpr int kMaxCodeLength = 20;
constexpr int kGroupSize = 50;
constexpr int kMaxSelectors = 18002;  // more are read but never used

// Bits of the stream, most significant first.
class BitReader {
 public:
  explicit BitReader(PackedInput& input) : input_(input), buffer_(kChunkSize) {}

  uint32_t Bits(int count) {
    // Whole bytes are shifted in until count bits are live. With count at most 24, fewer than 32
    // bits are ever held, so the 64-bit window loses none.
    while (live_ < count) {
      if (position_ == length_) {
        length_ = input_.Read(buffer_);
        position_ = 0;
        if (length_ == 0) ThrowDamaged("bzip2 data ends early");
      }
      window_ = (window_ << 8) | buffer_[position_++];
      live_ += 8;
    }
    live_ -= count;
    // The wanted bits are the top count of the live ones; the bits above them in the window were
    // already consumed.
    return static_cast<uint32_t>((window_ >> live_) & ((1ull << count) - 1));
  }
  bool Bit() { return Bits(1) != 0; }

 private:
  PackedInput& input_;
  std::vector<uint8_t> buffer_;
  size_t position_ = 0;
  size_t length_ = 0;
  uint64_t window_ = 0;
  int live_ = 0;
};

// A canonical Huffman code: codes of equal length are consecutive, in symbol order.
class HuffmanTable {
 public:
  void Build(const uint8_t* lengths, int alphabetSize) {
    count_.fill(0);
    // Every length is 1 to 20 here, since DecodeBlock rejects any other length before calling
    // Build.
    for (int i = 0; i < alphabetSize; ++i) ++count_[lengths[i]];
    int offset = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
      offset_[len] = offset;
      offset += count_[len];
    }
    std::array<int, kMaxCodeLength + 1> next = offset_;
    for (int i = 0; i < alphabetSize; ++i) symbols_[next[lengths[i]]++] = static_cast<uint16_t>(i);
    // first_[len] is the smallest code of that length. Example: lengths {1,2,2} give first_[1]=0
    // and first_[2]=2, so symbol 0 is "0" and symbols 1 and 2 are "10" and "11".
    uint32_t code = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
      first_[len] = code;
      code = (code + count_[len]) << 1;
    }
  }

  int Decode(BitReader& bits) const {
    uint32_t code = 0;
    // One bit is added per step until the code falls within the count_[len] codes that start at
    // first_[len]. With lengths {1,2,2}, reading 1 then 1 gives code 3 at length 2, which is
    // symbols_[offset_[2] + 1], symbol 2.
    for (int len = 1; len <= kMaxCodeLength; ++len) {
      code = (code << 1) | (bits.Bit() ? 1u : 0u);
      if (code >= first_[len] && code - first_[len] < static_cast<uint32_t>(count_[len])) {
        return symbols_[offset_[len] + static_cast<int>(code - first_[len])];
      }
    }
    ThrowDamaged("invalid bzip2 Huffman code");
  }

 private:
  std::array<int, kMaxCodeLength + 1> count_{};
  std::array<int, kMaxCodeLength + 1> offset_{};
  std::array<uint32_t, kMaxCodeLength + 1> first_{};
  std::array<uint16_t, kMaxAlphabet> symbols_{};
};

class AlzBzip2Decoder {
 public:
  // The block buffers grow with the data, up to 900k entries each.
  AlzBzip2Decoder(PackedInput& input, OutputSink& sink) : bits_(input), sink_(sink) { output_.reserve(kChunkSize); }

  void Run() {
    for (;;) {
      const uint32_t magic = bits_.Bits(24);
      const uint32_t kind = bits_.Bits(8);
      if (magic != 0x444C5A) ThrowDamaged("missing ALZ bzip2 block marker");  // "DLZ"
      if (kind == 0x02) break;
      if (kind != 0x01) ThrowDamaged("unknown ALZ bzip2 block marker");
      DecodeBlock();
    }
    // Bytes still buffered after the last block are written here.
    Flush();
  }

 private:
  void DecodeBlock() {
    // The origin is the BWT row that holds the original text; it is checked against the block size
    // once the block is read.
    const uint32_t origin = bits_.Bits(24);

    // Which byte values occur, in two levels of 16.
    std::array<uint8_t, 256> byteOf{};
    int used = 0;
    const uint32_t ranges = bits_.Bits(16);
    for (int i = 0; i < 16; ++i) {
      if (!(ranges & (0x8000u >> i))) continue;
      const uint32_t within = bits_.Bits(16);
      for (int j = 0; j < 16; ++j) {
        // Used values get consecutive indexes in ascending order: if only 0x41 and 0x61 occur,
        // byteOf starts {0x41, 0x61}.
        if (within & (0x8000u >> j)) byteOf[used++] = static_cast<uint8_t>(i * 16 + j);
      }
    }
    if (used == 0) ThrowDamaged("bzip2 block uses no symbols");
    // Symbols 0 and 1 are RUNA and RUNB, and symbols 2 to used stand for move-to-front indexes 1
    // to used - 1, so used + 1 is the end-of-block symbol.
    const int alphabetSize = used + 2;
    const int endOfBlock = used + 1;

    const int groups = static_cast<int>(bits_.Bits(3));
    if (groups < 2 || groups > kMaxGroups) ThrowDamaged("bad bzip2 table count");
    const int selectorCount = static_cast<int>(bits_.Bits(15));
    if (selectorCount < 1) ThrowDamaged("bad bzip2 selector count");
    std::array<uint8_t, kMaxGroups> order{};
    for (int i = 0; i < groups; ++i) order[i] = static_cast<uint8_t>(i);
    selectors_.clear();
    for (int i = 0; i < selectorCount; ++i) {
      int j = 0;
      // Each selector is the count of 1 bits before a 0, used as a move-to-front index into the
      // table order: "110" picks the table now third in order and moves it to the front.
      while (bits_.Bit()) {
        if (++j >= groups) ThrowDamaged("bad bzip2 selector");
      }
      const uint8_t table = order[j];
      std::memmove(&order[1], &order[0], static_cast<size_t>(j));
      order[0] = table;
      if (i < kMaxSelectors) selectors_.push_back(table);
    }

    std::array<HuffmanTable, kMaxGroups> tables;
    for (int t = 0; t < groups; ++t) {
      std::array<uint8_t, kMaxAlphabet> lengths{};
      // Each length starts from the previous symbol's and changes by one per "1x" pair until a 0
      // bit: "10" adds one and "11" takes one away. It is checked before every step, so it stays
      // within 1 to 20.
      int length = static_cast<int>(bits_.Bits(5));
      for (int s = 0; s < alphabetSize; ++s) {
        for (;;) {
          if (length < 1 || length > kMaxCodeLength) ThrowDamaged("bad bzip2 code length");
          if (!bits_.Bit()) break;
          length += bits_.Bit() ? -1 : 1;
        }
        lengths[s] = static_cast<uint8_t>(length);
      }
      tables[t].Build(lengths.data(), alphabetSize);
    }

    // Symbols: move-to-front indexes with zero runs coded in base 2 (RUNA, RUNB).
    std::array<uint8_t, 256> mtf{};
    for (int i = 0; i < 256; ++i) mtf[i] = static_cast<uint8_t>(i);
    std::array<uint32_t, 256> counts{};
    block_.clear();
    uint32_t size = 0;
    size_t groupIndex = 0;
    int groupLeft = 0;
    const HuffmanTable* table = nullptr;
    uint32_t run = 0, weight = 1;
    // A new table is chosen every 50 symbols, in selector order.
    const auto nextSymbol = [&]() {
      if (groupLeft == 0) {
        if (groupIndex >= selectors_.size()) ThrowDamaged("bzip2 block runs past its selectors");
        table = &tables[selectors_[groupIndex++]];
        groupLeft = kGroupSize;
      }
      --groupLeft;
      return table->Decode(bits_);
    };
    const auto flushRun = [&]() {
      if (run == 0) return;
      // The test is written as a subtraction so that size plus run cannot overflow.
      if (run > kMaxBlock - size) ThrowDamaged("bzip2 block too large");
      const uint8_t value = byteOf[mtf[0]];
      block_.insert(block_.end(), run, value);
      counts[value] += run;
      size += run;
      run = 0;
      weight = 1;
    };
    for (;;) {
      const int symbol = nextSymbol();
      if (symbol <= 1) {  // RUNA adds weight, RUNB twice the weight
        // RUNA and RUNB write the run length in bijective base 2. Example: RUNB then RUNA gives 2
        // + 2 = 4 copies of the front value. Weight doubles with each symbol, and capping it keeps
        // run well within 32 bits.
        if (weight > kMaxBlock) ThrowDamaged("bzip2 run too long");
        run += weight << symbol;
        weight <<= 1;
        continue;
      }
      flushRun();
      if (symbol == endOfBlock) break;
      if (size >= kMaxBlock) ThrowDamaged("bzip2 block too large");
      // A literal's move-to-front index is symbol - 1, because index 0 only ever appears as a run.
      const int index = symbol - 1;
      const uint8_t front = mtf[index];
      std::memmove(&mtf[1], &mtf[0], static_cast<size_t>(index));
      mtf[0] = front;
      const uint8_t value = byteOf[front];
      block_.push_back(value);
      ++size;
      ++counts[value];
    }
    // origin must name one of the block's size rows.
    if (origin >= size) ThrowDamaged("bad bzip2 origin pointer");

    // Undo the Burrows-Wheeler transform: link each position to its successor.
    std::array<uint32_t, 256> start{};
    uint32_t sum = 0;
    // start[v] becomes the first row of the sorted first column that holds byte v.
    for (int i = 0; i < 256; ++i) {
      start[i] = sum;
      sum += counts[i];
    }
    links_.resize(size);
    // Placing each position under its byte, in order, gives the inverse-transform chain. Following
    // it from links_[origin] visits the original bytes in order.
    for (uint32_t i = 0; i < size; ++i) links_[start[block_[i]]++] = i;
    uint32_t position = links_[origin];
    UndoInitialRuns(size, position);
  }

  // The block's bytes come out in order by following the links; runs of four equal bytes
  // are followed by a count of further repeats.
  void UndoInitialRuns(uint32_t size, uint32_t position) {
    int previous = -1;
    int repeats = 0;
    for (uint32_t i = 0; i < size; ++i) {
      const uint8_t value = block_[position];
      position = links_[position];
      // After four equal bytes, the next value is a count from 0 to 255 of further copies.
      // previous is reset so that a following equal byte opens a new run instead of extending this
      // one.
      if (repeats == 4) {
        for (uint8_t k = 0; k < value; ++k) Emit(static_cast<uint8_t>(previous));
        repeats = 0;
        previous = -1;
        continue;
      }
      if (value == previous) {
        ++repeats;
      } else {
        previous = value;
        repeats = 1;
      }
      Emit(value);
    }
  }

  void Emit(uint8_t value) {
    output_.push_back(value);
    // Output reaches the sink in chunks of kChunkSize bytes.
    if (output_.size() == kChunkSize) Flush();
  }

  void Flush() {
    if (!output_.empty()) sink_.Write(output_);
    output_.clear();
  }

  BitReader bits_;
  OutputSink& sink_;
  std::vector<uint8_t> block_;
  std::vector<uint32_t> links_;
  std::vector<uint8_t> selectors_;
  std::vector<uint8_t> output_;
};

}  // namespace

void DecodeAlzBzip2(PackedInput& input, OutputSink& sink) {
  AlzBzip2Decoder decoder(input, sink);
  decoder.Run();
}

}  // namespace velmor::egg
