/*
 * Formats entry numbers and paths into the text of list cells and the size panel. Each function
 * works only from its arguments.
 */
#include "app/browser/cell_text.h"

#include <cstdio>
#include <limits>

#include "common/text_controls.h"
#include "common/text_utf.h"

namespace velmor::browser {

std::string FormatThousands(int64_t value, std::string_view separator) {
  // Work on the magnitude as unsigned so that the most negative value has one too.
  const bool negative = value < 0;
  // Unsigned negation gives the magnitude 9223372036854775808 for the most negative value, which
  // has no positive int64_t.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);

  // Twenty digits cover the largest 64-bit magnitude.
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  std::string text;
  text.reserve(static_cast<std::size_t>(count) + static_cast<std::size_t>(count / 3) * separator.size() + 1);
  if (negative) text += '-';
  for (int k = count - 1; k >= 0; --k) {
    text += digits[k];
    // Digits are stored lowest first, so a separator follows each digit whose index is a multiple
    // of 3. For 1234567 that is after indices 6 and 3, giving "1,234,567".
    if (k > 0 && k % 3 == 0) text += separator;
  }
  return text;
}

int64_t RatioPercent(int64_t uncompressed, int64_t packed) {
  if (uncompressed == 0 || packed == 0) return 0;
  // Difference and product wrap like the 64-bit machine arithmetic the ratio is defined in,
  // instead of being undefined for sizes near the limits.
  const auto product = static_cast<int64_t>(
      (static_cast<uint64_t>(uncompressed) - static_cast<uint64_t>(packed)) * 100u);
  // Dividing the most negative value by -1 overflows, so the wrapped product is returned as is.
  if (uncompressed == -1 && product == std::numeric_limits<int64_t>::min()) return product;
  // 1000 and 250 give 75000 / 1000 = 75.
  return product / uncompressed;
}

std::string RatioText(int64_t uncompressed, int64_t packed) {
  return std::to_string(RatioPercent(uncompressed, packed)) + '%';
}

std::string_view EncryptedText(bool encrypted) { return encrypted ? "True" : "False"; }

std::string_view FolderPartOf(std::string_view entryPath) {
  const std::size_t slash = entryPath.rfind('/');
  // "/a.png" gives an empty folder part, and "a/b/" gives "a/b".
  return slash == std::string_view::npos ? std::string_view{} : entryPath.substr(0, slash);
}

std::string CrcText(bool hasCrc, uint32_t crc) {
  if (!hasCrc) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(8, '0');
  // Fills from the right, one nibble at a time, so 0x1A becomes "0000001A".
  for (int k = 7; k >= 0; --k) {
    text[static_cast<std::size_t>(k)] = kHex[crc & 0xF];
    crc >>= 4;
  }
  return text;
}

std::string SizeToText(int64_t bytes) {
  constexpr int64_t kKilo = 1024;
  constexpr int64_t kMega = kKilo * 1024;
  constexpr int64_t kGiga = kMega * 1024;
  // Every negative value stays in bytes.
  if (bytes < kKilo) return std::to_string(bytes) + "B";
  if (bytes < kMega) return std::to_string(bytes / kKilo) + "KB";
  if (bytes < kGiga) return std::to_string(bytes / kMega) + "MB";
  // 5,000,000,000 / 1,073,741,824 truncates to 4, giving "4GB".
  return std::to_string(bytes / kGiga) + "GB";
}

std::string SizePanelText(int64_t bytes) { return SizeToText(bytes) + "    "; }

std::string VisibleName(std::string_view name) {
  bool plain = true;
  for (unsigned char byte : name) {
    // Every hidden control has a byte below 0x20, 0x7F, or a lead byte C2, D8 or E2.
    if (byte < 0x20 || byte == 0x7F || byte == 0xC2 || byte == 0xD8 || byte == 0xE2) {
      plain = false;
      break;
    }
  }
  // A name without those bytes is returned unchanged, with no conversion.
  if (plain) return std::string(name);
  std::wstring shown;
  for (wchar_t w : common::Utf8ToWide(name)) {
    const auto c = static_cast<char32_t>(w);
    if (common::IsHiddenControl(c)) {
      char text[16];
      // %04X pads to at least four digits; larger code points get more.
      std::snprintf(text, sizeof text, "<U+%04X>", static_cast<unsigned>(c));
      for (const char* p = text; *p; ++p) shown += static_cast<wchar_t>(*p);
    } else {
      shown += w;
    }
  }
  return common::WideToUtf8(shown);
}

}  // namespace velmor::browser
