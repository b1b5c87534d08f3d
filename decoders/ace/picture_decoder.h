#pragma once
// ACE 2.0 picture mode: rows of interleaved colour planes. Each pixel is predicted from
// its neighbours above and to the left (the predictor chosen per context by past error),
// and the Golomb-Rice coded error corrects it; planes after the first may be coded as a
// difference to the plane before.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "decoders/ace/bit_reader.h"
#include "decoders/ace/mode_switch.h"

namespace velmor::ace {

class PictureDecoder {
 public:
  explicit PictureDecoder(BitReader& bits) : bits_(bits) {}

  // Reads the row width and plane count and resets the models.
  void Start();
  size_t Produce(std::span<uint8_t> out, std::optional<ModeSwitch>* next);

 private:
  struct Context {
    unsigned used = 0;
    unsigned average = 4;
    unsigned predictor = 0;
    std::array<unsigned, 4> errors{};
  };
  static constexpr size_t kContexts = 365;

  struct Pixels {
    int a = 0, b = 0, c = 0, d = 0, x = 0;  // C A D above, B X on this row
  };

  uint32_t GolombRice(unsigned k);
  void DecodeRow();
  void DecodePixel(Pixels& p, Context& context);

  BitReader& bits_;
  size_t width_ = 0;
  size_t planes_ = 0;
  std::vector<uint8_t> previous_;  // last row, width_ + planes_ bytes (the tail stays zero)
  std::vector<uint8_t> row_;
  size_t rowPos_ = 0;              // bytes of row_ already handed out
  std::vector<Context> models_[2];
};

}  // namespace velmor::ace
