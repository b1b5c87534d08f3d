#include "decoders/ace/huffman_table.h"

#include <algorithm>
#include <utility>

#include "decoders/ace/ace_error.h"

namespace velmor::ace {
namespace {

constexpr unsigned kWidthCodeMaxWidth = 7;
constexpr unsigned kWidthCodeWidthBits = 3;

// A width in the high half and its symbol in the low half, so that the sort moves both
// with one swap.
using WidthAndSymbol = uint32_t;
inline unsigned WidthOf(WidthAndSymbol entry) { return entry >> 16; }
inline uint16_t SymbolOf(WidthAndSymbol entry) { return static_cast<uint16_t>(entry); }

// Sorts by width descending with the partitioning ACE uses: the pivot is the rightmost
// width, and ranges of two are finished by one comparison. Its order among equal widths
// decides which codes the symbols get.
void AceQuicksort(WidthAndSymbol* entries, int left, int right) {
  const unsigned pivot = WidthOf(entries[right]);
  int newLeft = left;
  int newRight = right;
  do {
    while (WidthOf(entries[newLeft]) > pivot) ++newLeft;
    while (WidthOf(entries[newRight]) < pivot) --newRight;
    if (newLeft <= newRight) {
      std::swap(entries[newLeft], entries[newRight]);
      ++newLeft;
      --newRight;
    }
  } while (newLeft < newRight);
  if (left < newRight) {
    if (left < newRight - 1) {
      AceQuicksort(entries, left, newRight);
    } else if (WidthOf(entries[left]) < WidthOf(entries[newRight])) {
      std::swap(entries[left], entries[newRight]);
    }
  }
  if (right > newLeft) {
    if (newLeft < right - 1) {
      AceQuicksort(entries, newLeft, right);
    } else if (WidthOf(entries[newLeft]) < WidthOf(entries[right])) {
      std::swap(entries[newLeft], entries[right]);
    }
  }
}

}  // namespace

void HuffmanTable::Build(std::span<const uint8_t> widths, unsigned maxWidth) {
  const size_t count = std::min(widths.size(), kMaxSymbols);
  std::array<WidthAndSymbol, kMaxSymbols> sorted;
  for (size_t i = 0; i < count; ++i) sorted[i] = (WidthAndSymbol{widths[i]} << 16) | static_cast<uint16_t>(i);
  if (count > 1) AceQuicksort(sorted.data(), 0, static_cast<int>(count) - 1);

  std::array<uint8_t, kMaxSymbols> codeWidths{};
  std::copy_n(widths.begin(), count, codeWidths.begin());

  size_t used = 0;
  while (used < count && WidthOf(sorted[used]) != 0) ++used;
  if (used < 2) {
    // Zero or one symbol in use: that symbol (or symbol 0) gets a one-bit code.
    codeWidths[count > 0 ? SymbolOf(sorted[0]) : 0] = 1;
    if (used == 0) used = 1;
    if (count == 0) sorted[0] = 0;
  }

  maxWidth_ = maxWidth;
  const size_t maxCodePos = size_t{1} << maxWidth;
  // Codes left unassigned (damaged data) read as symbol 0.
  lookup_.assign(maxCodePos, uint32_t{codeWidths[0]} << 16);
  size_t codePos = 0;
  for (size_t i = used; i-- > 0 && codePos < maxCodePos;) {
    const unsigned width = WidthOf(sorted[i]);
    if (width > maxWidth) ThrowDamaged("Huffman code longer than allowed");
    const size_t span = size_t{1} << (maxWidth - width);
    if (codePos + span > maxCodePos) ThrowDamaged("Huffman codes overflow the code space");
    const uint16_t symbol = SymbolOf(sorted[i]);
    std::fill_n(lookup_.begin() + static_cast<ptrdiff_t>(codePos), span, (uint32_t{codeWidths[symbol]} << 16) | symbol);
    codePos += span;
  }
}

void HuffmanTable::Read(BitReader& bits, unsigned maxWidth, unsigned maxSymbol) {
  unsigned lastIndex = bits.Read(9);
  if (lastIndex > maxSymbol) lastIndex = maxSymbol;
  const unsigned lowerWidth = bits.Read(4);
  const unsigned upperWidth = bits.Read(4);

  std::array<uint8_t, 16> widthWidths{};
  for (unsigned i = 0; i <= upperWidth; ++i) widthWidths[i] = static_cast<uint8_t>(bits.Read(kWidthCodeWidthBits));
  HuffmanTable widthCode;
  widthCode.Build(std::span(widthWidths).first(upperWidth + 1), kWidthCodeMaxWidth);

  std::array<uint8_t, kMaxSymbols> widths{};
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
  for (size_t i = 0; i <= lastIndex; ++i) {
    if (widths[i] > 0) widths[i] = static_cast<uint8_t>(widths[i] + lowerWidth);
  }
  // Symbols above lastIndex have no code; the sort must see exactly the widths sent.
  Build(std::span(widths).first(lastIndex + 1), maxWidth);
}

}  // namespace velmor::ace
