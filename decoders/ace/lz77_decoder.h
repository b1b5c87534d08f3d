#pragma once
// ACE's LZ77: literals and copies coded with two Huffman tables that are replaced after a
// counted block of symbols. A copy names its distance directly or by its place among the
// last four distances. The same decoder serves ACE 1.0 files and the LZ77 modes of 2.0.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/ace/bit_reader.h"
#include "decoders/ace/huffman_table.h"
#include "decoders/ace/mode_switch.h"
#include "decoders/ace/sliding_window.h"

namespace velmor::ace {

class Lz77Decoder {
 public:
  Lz77Decoder(BitReader& bits, SlidingWindow& window) : bits_(bits), window_(window) {}

  // Forgets the tables, the distance history and any unfinished copy (a new file).
  void StartFile();

  // Fills out with decoded bytes (also kept in the window). Stops early, setting *next,
  // when the data switches mode. A copy that does not fit is finished by the next call.
  size_t Produce(std::span<uint8_t> out, std::optional<ModeSwitch>* next);

  bool HasUnfinishedCopy() const { return copyLeft_ > 0; }

 private:
  // Reads the next pair of tables (and the count of symbols they code) when it is due.
  void ReadTables();
  void BeginCopy(uint64_t distance, unsigned length);

  BitReader& bits_;
  SlidingWindow& window_;
  HuffmanTable main_;
  HuffmanTable lengths_;
  uint32_t symbolsLeft_ = 0;
  std::array<uint32_t, 4> history_{};  // history_[3] is the most recent distance
  uint64_t copyDistance_ = 0;
  unsigned copyLeft_ = 0;
};

}  // namespace velmor::ace
