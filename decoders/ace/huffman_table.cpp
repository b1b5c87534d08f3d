#include "decoders/ace/huffman_table.h"

#include <utility>

#include "decoders/ace/ace_error.h"

namespace velmor::ace {
namespace {

constexpr unsigned kWidthCodeMaxWidth = 7;
constexpr unsigned kWidthCodeWidthBits = 3;

// Sorts keys descending, carrying values along, with the partitioning ACE uses: the pivot
// is the rightmost key, and ranges of two are finished by one comparison. Its order among
// equal keys decides which codes the symbols get.
void AceQuicksort(std::vector<uint8_t>& keys, std::vector<uint16_t>& values, int left, int right) {
  const uint8_t pivot = keys[right];
  int newLeft = left;
  int newRight = right;
  do {
    while (keys[newLeft] > pivot) ++newLeft;
    while (keys[newRight] < pivot) --newRight;
    if (newLeft <= newRight) {
      std::swap(keys[newLeft], keys[newRight]);
      std::swap(values[newLeft], values[newRight]);
      ++newLeft;
      --newRight;
    }
  } while (newLeft < newRight);
  if (left < newRight) {
    if (left < newRight - 1) {
      AceQuicksort(keys, values, left, newRight);
    } else if (keys[left] < keys[newRight]) {
      std::swap(keys[left], keys[newRight]);
      std::swap(values[left], values[newRight]);
    }
  }
  if (right > newLeft) {
    if (newLeft < right - 1) {
      AceQuicksort(keys, values, newLeft, right);
    } else if (keys[newLeft] < keys[right]) {
      std::swap(keys[newLeft], keys[right]);
      std::swap(values[newLeft], values[right]);
    }
  }
}

}  // namespace

void HuffmanTable::Build(std::vector<uint8_t> widths, unsigned maxWidth) {
  const size_t count = widths.size();
  std::vector<uint8_t> sortedWidths = widths;
  std::vector<uint16_t> symbols(count);
  for (size_t i = 0; i < count; ++i) symbols[i] = static_cast<uint16_t>(i);
  if (count > 1) AceQuicksort(sortedWidths, symbols, 0, static_cast<int>(count) - 1);

  size_t used = 0;
  while (used < count && sortedWidths[used] != 0) ++used;
  if (used < 2) {
    // Zero or one symbol in use: that symbol (or symbol 0) gets a one-bit code.
    widths[symbols[0]] = 1;
    if (used == 0) used = 1;
  }

  maxWidth_ = maxWidth;
  lookup_.assign(size_t{1} << maxWidth, 0);
  size_t codePos = 0;
  const size_t maxCodePos = size_t{1} << maxWidth;
  for (size_t i = used; i-- > 0 && codePos < maxCodePos;) {
    if (sortedWidths[i] > maxWidth) ThrowDamaged("Huffman code longer than allowed");
    const size_t span = size_t{1} << (maxWidth - sortedWidths[i]);
    if (codePos + span > maxCodePos) ThrowDamaged("Huffman codes overflow the code space");
    for (size_t k = 0; k < span; ++k) lookup_[codePos + k] = symbols[i];
    codePos += span;
  }
  widths_ = std::move(widths);
}

void HuffmanTable::Read(BitReader& bits, unsigned maxWidth, unsigned maxSymbol) {
  unsigned lastIndex = bits.Read(9);
  if (lastIndex > maxSymbol) lastIndex = maxSymbol;
  const unsigned lowerWidth = bits.Read(4);
  const unsigned upperWidth = bits.Read(4);

  std::vector<uint8_t> widthWidths(upperWidth + 1);
  for (auto& w : widthWidths) w = static_cast<uint8_t>(bits.Read(kWidthCodeWidthBits));
  HuffmanTable widthCode;
  widthCode.Build(widthWidths, kWidthCodeMaxWidth);

  std::vector<uint8_t> widths(lastIndex + 1, 0);
  size_t pos = 0;
  while (pos <= lastIndex) {
    const unsigned code = widthCode.Decode(bits);
    if (code < upperWidth) {
      widths[pos++] = static_cast<uint8_t>(code);
    } else {
      unsigned run = bits.Read(4) + 4;
      while (run-- > 0 && pos <= lastIndex) widths[pos++] = 0;
    }
  }
  if (upperWidth > 0) {
    for (size_t i = 1; i <= lastIndex; ++i) widths[i] = static_cast<uint8_t>((widths[i] + widths[i - 1]) % upperWidth);
  }
  for (auto& w : widths) {
    if (w > 0) w = static_cast<uint8_t>(w + lowerWidth);
  }
  // Symbols above lastIndex have no code; the sort must see exactly the widths sent.
  Build(std::move(widths), maxWidth);
}

}  // namespace velmor::ace
