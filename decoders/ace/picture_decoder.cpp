/*
 * Decodes picture-mode rows. Start reads the width and plane count and clears both context models.
 * Produce copies the pending row out of previous_, and when that row is used up it reads one bit:
 * 1 means DecodeRow builds another row, 0 means a mode switch. DecodeRow walks each plane's
 * interleaved columns and passes DecodePixel a sliding window of neighbours and a gradient
 * context; the first plane has its own model, and later planes share the second. Start must run
 * before Produce.
 */
#include "decoders/ace/picture_decoder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "decoders/ace/ace_error.h"

namespace velmor::ace {
namespace {

constexpr size_t kMaxWidth = size_t{1} << 22;
constexpr size_t kMaxPlanes = 255;
constexpr unsigned kUsedLimit = 128;

int Quantize(int difference) {
  if (difference <= -21) return -4;
  if (difference <= -7) return -3;
  if (difference <= -3) return -2;
  if (difference <= -1) return -1;
  if (difference == 0) return 0;
  if (difference < 3) return 1;
  if (difference < 7) return 2;
  if (difference < 21) return 3;
  return 4;
}

// Width of a byte difference coded as a signed value.
unsigned DifferenceWidth(uint8_t difference) {
  const int v = static_cast<int8_t>(difference);
  return static_cast<unsigned>(std::bit_width(static_cast<unsigned>(v >= 0 ? 2 * v : -2 * v - 1)));
}

int Predict(unsigned predictor, int a, int b, int c) {
  switch (predictor) {
    case 0: return a;
    case 1: return b;
    case 2: return (a + b) >> 1;
    default: return (a + b - c) & 0xFF;
  }
}

// Plane coding: 0 = the values themselves, 1 = difference to the plane before, 2 = to
// 11/16 of it.
int Reference(unsigned coding, int reference) { return coding == 1 ? reference : coding == 2 ? (reference * 11) >> 4 : 0; }

}  // namespace

// The remainder comes from ReadLong(k), or is nothing when k is 0; then 2^k is added per 1 bit up
// to the first 0, so k = 2, remainder 2 and bits 1,1,0 give 10.
uint32_t PictureDecoder::GolombRice(unsigned k) {
  uint32_t value = k == 0 ? 0 : bits_.ReadLong(k);
  while (bits_.Read(1) == 1) value += uint32_t{1} << k;
  return value;
}

void PictureDecoder::Start() {
  width_ = GolombRice(12);
  planes_ = GolombRice(2);
  if (width_ == 0 || width_ > kMaxWidth || planes_ == 0 || planes_ > kMaxPlanes) ThrowDamaged("bad picture geometry");
  // One spare slot per plane lets aboveD(col + planes_) at the last column read a zero instead of
  // running off the row.
  previous_.assign(width_ + planes_, 0);
  row_.assign(width_ + planes_, 0);
  rowPos_ = width_;  // nothing pending
  for (auto& model : models_) model.assign(kContexts, Context());
}

void PictureDecoder::DecodePixel(Pixels& p, Context& context) {
  ++context.used;
  // The step width comes from the mean error: a fresh context has average 4 and used 1, so k =
  // bit_width(4) = 3.
  const unsigned k = static_cast<unsigned>(std::bit_width(context.average / context.used));
  const uint32_t coded = GolombRice(k) & 0xFF;
  // Odd codes are negative: 4 gives +2, 5 gives -3.
  const int epsilon = (coded & 1) ? -static_cast<int>(coded >> 1) - 1 : static_cast<int>(coded >> 1);
  p.x = (Predict(context.predictor, p.a, p.b, p.c) + epsilon) & 0xFF;
  context.average += static_cast<unsigned>(std::abs(epsilon));
  if (context.used == kUsedLimit) {
    context.used >>= 1;
    context.average >>= 1;
  }
  unsigned best = 0;
  for (unsigned i = 0; i < 4; ++i) {
    context.errors[i] += DifferenceWidth(static_cast<uint8_t>(p.x - Predict(i, p.a, p.b, p.c)));
    if (context.errors[i] < context.errors[best]) best = i;
  }
  context.predictor = best;
  if (std::any_of(context.errors.begin(), context.errors.end(), [](unsigned e) { return e > 0x7F; })) {
    for (auto& e : context.errors) e >>= 1;
  }
}

void PictureDecoder::DecodeRow() {
  std::fill(row_.begin(), row_.end(), 0);
  auto prev = [&](size_t i) -> int { return previous_[i]; };
  for (size_t plane = 0; plane < planes_; ++plane) {
    unsigned coding = 0;
    if (plane > 0) {
      coding = bits_.Read(2);
      if (coding > 2) ThrowDamaged("unknown picture plane coding");
    }
    std::vector<Context>& model = models_[plane == 0 ? 0 : 1];
    Pixels p;
    if (coding != 0) p.a = p.b = p.c = p.x = 128;
    // For a difference-coded plane, the byte above becomes the same biased difference against the
    // preceding plane's byte at at - 1, so neighbours share the scale of the value decoded.
    auto aboveD = [&](size_t at) {
      const int reference = at == 0 ? 0 : prev(at - 1);
      return coding == 0 ? prev(at) : (128 + prev(at) - Reference(coding, reference)) & 0xFF;
    };
    p.d = aboveD(plane);
    for (size_t col = plane; col < width_; col += planes_) {
      p.c = p.a;
      p.a = p.d;
      p.b = p.x;
      p.d = aboveD(col + planes_);
      // abs merges sign-mirrored gradient patterns and caps the index at 81*4 + 9*4 + 4 = 364, the
      // last of the 365 contexts.
      const int context = std::abs(81 * Quantize(p.d - p.a) + 9 * Quantize(p.a - p.c) + Quantize(p.c - p.b));
      DecodePixel(p, model[static_cast<size_t>(context)]);
      const int left = col == 0 ? 0 : row_[col - 1];
      // This undoes the plane coding: with coding 1, left 100 and x 140, the byte is 100 + 140 -
      // 128 = 112.
      row_[col] = static_cast<uint8_t>(coding == 0 ? p.x : (p.x + Reference(coding, left) - 128) & 0xFF);
    }
  }
  previous_.swap(row_);
  // previous_ now holds the new row; row_ is scratch for the next one.
  rowPos_ = 0;
}

size_t PictureDecoder::Produce(std::span<uint8_t> out, std::optional<ModeSwitch>* next) {
  size_t n = 0;
  while (n < out.size()) {
    if (rowPos_ < width_) {
      const size_t take = std::min(out.size() - n, width_ - rowPos_);
      std::copy_n(previous_.begin() + static_cast<std::ptrdiff_t>(rowPos_), take, out.begin() + static_cast<std::ptrdiff_t>(n));
      n += take;
      rowPos_ += take;
      continue;
    }
    // The count returned after a switch can fall short of out.size(); a row can be handed out over
    // several calls through rowPos_.
    if (bits_.Read(1) == 0) {
      *next = ReadModeSwitch(bits_);
      return n;
    }
    DecodeRow();
  }
  return n;
}

}  // namespace velmor::ace
