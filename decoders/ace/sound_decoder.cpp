/*
 * Decodes sound-mode bytes. Start picks one of four variants and allots three Huffman tables per
 * channel. Produce gives each byte of a group of four to a channel, adds that channel's prediction
 * to the residue from NextResidue, and hands the sample to Adjust to retrain the predictors.
 * NextSymbol reloads every table and a 15-bit symbol count when the count runs out, so all
 * channels draw on one count.
 */
#include "decoders/ace/sound_decoder.h"

#include <bit>
#include <cstdlib>

#include "decoders/ace/ace_error.h"

namespace velmor::ace {
namespace {

constexpr unsigned kRunLengthCodes = 32;
// Symbols 0..31 start runs of zero residues, 32..287 carry residues, and 288 announces a mode
// switch.
constexpr unsigned kTypeCode = 256 + kRunLengthCodes;
constexpr unsigned kMaxCodeWidth = 10;
constexpr unsigned kChannelCount[4] = {1, 2, 3, 3};
// Which channel each byte of a group of four belongs to, per sound mode.
constexpr uint8_t kChannelOfByte[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 0, 2}, {1, 0, 2, 0}};

// Bit width of a byte difference, read as signed.
uint8_t Quantize(uint8_t difference) {
  const unsigned magnitude = difference <= 128 ? difference : 256u - difference;
  return static_cast<uint8_t>(std::bit_width(magnitude));
}

int SignedByte(int value) { return static_cast<int8_t>(static_cast<uint8_t>(value)); }

}  // namespace

void SoundDecoder::Start(uint8_t mode) {
  variant_ = mode - kModeSound8;
  tables_.assign(kChannelCount[variant_] * 3, HuffmanTable());
  symbolsLeft_ = 0;
  channels_ = {};
}

unsigned SoundDecoder::NextSymbol(unsigned model) {
  if (symbolsLeft_ == 0) {
    for (auto& table : tables_) table.Read(bits_, kMaxCodeWidth, kTypeCode);
    symbolsLeft_ = bits_.Read(15);
  }
  --symbolsLeft_;
  return tables_[model].Decode(bits_);
}

int SoundDecoder::NextResidue(unsigned channelIndex, std::optional<ModeSwitch>* next) {
  Channel& c = channels_[channelIndex];
  if (c.state != 2) {
    // Each channel has three tables: 0 and 1 hold plain residues, with 1 used once adaptiveCount
    // passes 40, and 2 holds the residue after a run; a channel inside a run reads no symbol.
    unsigned model = static_cast<unsigned>(c.state) << 1;
    if (model == 0) model += static_cast<unsigned>(c.adaptiveUse);
    c.code = NextSymbol(model + 3 * channelIndex);
    if (c.code == kTypeCode) {
      *next = ReadModeSwitch(bits_);
      return -1;
    }
  }
  unsigned value = 0;
  if (c.state == 0) {
    if (c.code >= kRunLengthCodes) {
      value = c.code - kRunLengthCodes;
      c.adaptiveCount = (c.adaptiveCount * 7 >> 3) + static_cast<int>(value);
      c.adaptiveUse = c.adaptiveCount > 40 ? 1 : 0;
    } else {
      // A run code c yields c + 1 zeros and then a residue from table 2: with c = 2, this call and
      // the next two return 0, and the fourth reads the residue.
      c.state = 2;  // a run of zero residues
    }
  } else if (c.state == 1) {
    value = c.code;
    c.state = 0;
  }
  if (c.state == 2) {
    if (c.code == 0) c.state = 1;
    else --c.code;
    value = 0;
  }
  // Zigzag back to a byte: value 2 gives 1, value 1 gives 255 and value 3 gives 254, which are -1
  // and -2.
  return static_cast<int>((value & 1) ? (255 - (value >> 1)) & 0xFF : (value >> 1) & 0xFF);
}

uint8_t SoundDecoder::PredictedSample(const Channel& c) {
  const int sum = 8 * c.lastSample + c.coefficient[0] * c.deltaHistory[0] + c.coefficient[1] * c.deltaHistory[1] +
                  c.coefficient[2] * c.deltaHistory[2] + c.coefficient[3] * c.deltaHistory[3];
  return static_cast<uint8_t>(sum >> 3);
}

uint8_t SoundDecoder::Predict(const Channel& c) {
  // Repeats the last sample while the adaptive predictor's summed error widths are the larger.
  if (c.predictorDifference[0] > c.predictorDifference[1]) return static_cast<uint8_t>(c.lastSample);
  return PredictedSample(c);
}

void SoundDecoder::Adjust(Channel& c, int sample) {
  ++c.byteCount;
  // The adaptive predictor is trained even when Predict chose the last sample; difference[2k] sums
  // the error had coefficient k been one lower, difference[2k+1] the error had it been one higher,
  // and difference[8] the error unchanged.
  const int predictionError = SignedByte(PredictedSample(c) - sample) * 8;
  c.difference[0] += std::abs(predictionError - c.deltaHistory[0]);
  c.difference[1] += std::abs(predictionError + c.deltaHistory[0]);
  c.difference[2] += std::abs(predictionError - c.deltaHistory[1]);
  c.difference[3] += std::abs(predictionError + c.deltaHistory[1]);
  c.difference[4] += std::abs(predictionError - c.deltaHistory[2]);
  c.difference[5] += std::abs(predictionError + c.deltaHistory[2]);
  c.difference[6] += std::abs(predictionError - c.deltaHistory[3]);
  c.difference[7] += std::abs(predictionError + c.deltaHistory[3]);
  c.difference[8] += std::abs(predictionError);

  c.lastDelta = SignedByte(sample - c.lastSample);
  c.predictorDifference[0] += Quantize(static_cast<uint8_t>(predictionError >> 3));
  c.predictorDifference[1] += Quantize(static_cast<uint8_t>(c.lastSample - sample));
  c.lastSample = sample;

  if ((c.byteCount & 0x1F) == 0) {
    // Every 32 samples, nudge the coefficient whose variant would have erred least.
    int minDifference = 0xFFFF;
    int best = 8;
    for (int i = 8; i >= 0; --i) {
      if (c.difference[i] <= minDifference) {
        minDifference = c.difference[i];
        best = i;
      }
      c.difference[i] = 0;
    }
    if (best != 8) {
      // Even winners lower coefficient k and odd ones raise it, within -17..17; because the scan
      // runs downward with <=, ties go to the lower index.
      const int k = best >> 1;
      if ((best & 1) == 0) {
        if (c.coefficient[k] >= -16) --c.coefficient[k];
      } else if (c.coefficient[k] <= 16) {
        ++c.coefficient[k];
      }
    }
    // Subtracting the value saved at the previous such step leaves each score equal to what it
    // gained over the last 256 samples.
    if ((c.byteCount & 0xFF) == 0) {
      for (int i = 0; i < 2; ++i) {
        c.predictorDifference[i] -= c.lastPredictorDifference[i];
        c.lastPredictorDifference[i] = c.predictorDifference[i];
      }
    }
  }
  c.deltaHistory[3] = c.deltaHistory[2];
  c.deltaHistory[2] = c.deltaHistory[1];
  c.deltaHistory[1] = c.lastDelta - c.deltaHistory[0];
  c.deltaHistory[0] = c.lastDelta;
}

size_t SoundDecoder::Produce(std::span<uint8_t> out, std::optional<ModeSwitch>* next) {
  // Rounds down to whole groups of four, so a request for 10 bytes decodes 8.
  const size_t count = out.size() & ~size_t{3};
  for (size_t i = 0; i < count; ++i) {
    const unsigned channelIndex = kChannelOfByte[variant_][i & 3];
    const int residue = NextResidue(channelIndex, next);
    if (residue < 0) return i;
    Channel& c = channels_[channelIndex];
    const uint8_t sample = static_cast<uint8_t>(residue + Predict(c));
    out[i] = sample;
    Adjust(c, SignedByte(sample));
  }
  return count;
}

}  // namespace velmor::ace
