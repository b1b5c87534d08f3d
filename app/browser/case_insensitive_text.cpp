#include "app/browser/case_insensitive_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velmor::browser {
namespace {

// Order value of a malformed byte: above every code point.
constexpr char32_t kMalformedBase = 0x110000;

// Decodes the code point at s[i] and advances i. A malformed sequence yields one byte.
char32_t DecodeAt(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int length = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    cp = b0 & 0x07;
  } else {
    ++i;
    return kMalformedBase + b0;
  }
  if (i + length > s.size()) {
    ++i;
    return kMalformedBase + b0;
  }
  for (int k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kMalformedBase + b0;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kMalformedBase + b0;
  }
  i += length;
  return cp;
}

char32_t FoldCase(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs capital and small letters side by side; the parity of the
    // capital changes at U+0139 and again at U+014A. U+0130 and U+0131 have no simple pair.
    if (c <= 0x12F || (c >= 0x132 && c <= 0x137)) return (c % 2 == 0) ? c + 1 : c;
    if (c >= 0x139 && c <= 0x148) return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return (c % 2 == 0) ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c % 2 == 1) ? c + 1 : c;
    return c;
  }
  if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
  return c;
}

inline unsigned char LowerAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c;
}

// Length of the run of identical bytes at the start of both texts, cut back to the start of a
// character: identical bytes fold identically, so only the rest needs decoding.
std::size_t CommonCharacters(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t common = 0;
  while (common + 8 <= n) {
    uint64_t wa;
    uint64_t wb;
    std::memcpy(&wa, a.data() + common, 8);
    std::memcpy(&wb, b.data() + common, 8);
    if (wa != wb) break;
    common += 8;
  }
  while (common < n && a[common] == b[common]) ++common;
  const auto continues = [](std::string_view s, std::size_t at) {
    return at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80;
  };
  while (common > 0 && (continues(a, common) || continues(b, common))) --common;
  return common;
}

}  // namespace

void FoldedCharacters(std::string_view text, std::u32string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(LowerAscii(c));
      ++i;
    } else {
      out.push_back(FoldCase(DecodeAt(text, i)));
    }
  }
}

int CompareIgnoringCase(std::string_view a, std::string_view b) {
  std::size_t i = CommonCharacters(a, b);
  std::size_t j = i;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    if (ca < 0x80 && cb < 0x80) {
      // Plain ASCII on both sides: the common case, without decoding.
      const unsigned char la = LowerAscii(ca);
      const unsigned char lb = LowerAscii(cb);
      if (la != lb) return la < lb ? -1 : 1;
      ++i;
      ++j;
      continue;
    }
    const char32_t fa = FoldCase(DecodeAt(a, i));
    const char32_t fb = FoldCase(DecodeAt(b, j));
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace velmor::browser
