#pragma once
// ACE 2.0 sound modes: each byte lane (up to three channels, chosen by the byte's place
// in a group of four) predicts the next sample from the previous ones with adaptive
// coefficients; the Huffman-coded residue (with runs of zeros) corrects the prediction.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "decoders/ace/bit_reader.h"
#include "decoders/ace/huffman_table.h"
#include "decoders/ace/mode_switch.h"

namespace velmor::ace {

class SoundDecoder {
 public:
  explicit SoundDecoder(BitReader& bits) : bits_(bits) {}

  // Resets every channel for one of the four sound modes.
  void Start(uint8_t mode);
  // Decodes a multiple of four bytes (out.size() rounded down); stops early at a switch.
  size_t Produce(std::span<uint8_t> out, std::optional<ModeSwitch>* next);

 private:
  struct Channel {
    int predictorDifference[2] = {0, 0};
    int lastPredictorDifference[2] = {0, 0};
    int deltaHistory[4] = {0, 0, 0, 0};
    int coefficient[4] = {0, 0, 0, 0};
    int difference[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    uint32_t byteCount = 0;
    int lastSample = 0;  // signed
    int lastDelta = 0;
    int adaptiveCount = 0;
    int adaptiveUse = 0;
    int state = 0;
    unsigned code = 0;
  };

  unsigned NextSymbol(unsigned model);
  // The residue of the next sample of a channel, or -1 at a mode switch.
  int NextResidue(unsigned channelIndex, std::optional<ModeSwitch>* next);
  static uint8_t PredictedSample(const Channel& c);
  static uint8_t Predict(const Channel& c);
  void Adjust(Channel& c, int sample);

  BitReader& bits_;
  unsigned variant_ = 0;
  std::vector<HuffmanTable> tables_;
  int64_t symbolsLeft_ = 0;
  std::array<Channel, 3> channels_{};
};

}  // namespace velmor::ace
