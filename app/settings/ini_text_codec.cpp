#include "app/settings/ini_text_codec.h"

#include <algorithm>
#include <cstddef>

#include "common/text_utf.h"

namespace velmor::settings {
namespace {

enum class Utf16Order { kLittle, kBig };

std::string DecodeUtf16(std::string_view bytes, Utf16Order order) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {  // a trailing odd byte is dropped
    const auto lo = static_cast<unsigned char>(bytes[order == Utf16Order::kLittle ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(bytes[order == Utf16Order::kLittle ? i + 1 : i]);
    units += static_cast<char16_t>(lo | (hi << 8));
  }
  return common::Utf16ToUtf8(units);
}

// Malformed sequences become U+FFFD.
std::string RepairUtf8(std::string_view bytes) { return common::Utf16ToUtf8(common::Utf8ToUtf16(bytes)); }

// A file without a byte-order mark that is not UTF-8 but has NUL bytes mostly at odd (or even)
// offsets is UTF-16 of ASCII-heavy text, as an editor that drops the mark would write it.
bool LooksLikeUtf16(std::string_view bytes, Utf16Order order) {
  size_t zerosAtHigh = 0;
  size_t zerosAtLow = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const size_t high = order == Utf16Order::kLittle ? i + 1 : i;
    const size_t low = order == Utf16Order::kLittle ? i : i + 1;
    if (bytes[high] == '\0') ++zerosAtHigh;
    if (bytes[low] == '\0') ++zerosAtLow;
  }
  const size_t units = bytes.size() / 2;
  return units > 0 && zerosAtHigh * 2 > units && zerosAtLow * 8 < units;
}

std::string DecodeWithoutMark(std::string_view bytes) {
  if (common::IsValidUtf8(bytes) && bytes.find('\0') == std::string_view::npos) return std::string(bytes);
  if (LooksLikeUtf16(bytes, Utf16Order::kLittle)) return DecodeUtf16(bytes, Utf16Order::kLittle);
  if (LooksLikeUtf16(bytes, Utf16Order::kBig)) return DecodeUtf16(bytes, Utf16Order::kBig);
  return RepairUtf8(bytes);
}

}  // namespace

std::string DecodeIniBytes(std::string_view bytes) {
  std::string text;
  if (bytes.starts_with("\xFF\xFE")) {
    text = DecodeUtf16(bytes.substr(2), Utf16Order::kLittle);
  } else if (bytes.starts_with("\xFE\xFF")) {
    text = DecodeUtf16(bytes.substr(2), Utf16Order::kBig);
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    text = RepairUtf8(bytes.substr(3));
  } else {
    text = DecodeWithoutMark(bytes);
  }
  std::erase(text, '\0');
  return text;
}

std::string EncodeIniText(std::string_view utf8) {
  const std::u16string units = common::Utf8ToUtf16(utf8);
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + units.size() * 2);
  for (const char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

}  // namespace velmor::settings
