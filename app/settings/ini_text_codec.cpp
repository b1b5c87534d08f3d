/*
 * Turns ini file bytes into UTF-8 text along with the encoding they were found in, and turns text
 * back into bytes of a given encoding. DecodeIniFile first looks for a byte-order mark; without
 * one, DecodeWithoutMark tries plain UTF-8, then UTF-16 guessed from where the NUL bytes fall, and
 * finally repairs the bytes as UTF-8. EncodeIniText reverses each branch with Utf16Units or a
 * plain copy. IniFile compares the re-encoded text with the bytes it read to learn whether
 * decoding lost anything.
 */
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
    // Example: little-endian bytes 0x41 0x00 give lo 0x41, hi 0x00 and the unit 0x0041; big-endian
    // takes the same pair from swapped positions.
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
  // Five ASCII letters in little-endian UTF-16 are ten bytes with five units. Each unit has NUL at
  // the high byte (10 > 5) and none at the low byte (0 < 5), so it passes. The low-byte bound
  // rejects runs made mostly of NULs.
  return units > 0 && zerosAtHigh * 2 > units && zerosAtLow * 8 < units;
}

DecodedIni DecodeWithoutMark(std::string_view bytes) {
  // Any NUL byte sends the input on to the UTF-16 guesses, because UTF-16 of ASCII text is also
  // valid UTF-8.
  if (common::IsValidUtf8(bytes) && bytes.find('\0') == std::string_view::npos) {
    return {std::string(bytes), IniEncoding::kUtf8};
  }
  if (LooksLikeUtf16(bytes, Utf16Order::kLittle)) return {DecodeUtf16(bytes, Utf16Order::kLittle), IniEncoding::kUtf16Le};
  if (LooksLikeUtf16(bytes, Utf16Order::kBig)) return {DecodeUtf16(bytes, Utf16Order::kBig), IniEncoding::kUtf16Be};
  // Repaired or NUL-stripped bytes re-encode differently, and that difference is how IniFile sees
  // the file was not read whole.
  return {RepairUtf8(bytes), IniEncoding::kUtf8};
}

std::string Utf16Units(std::string_view utf8, Utf16Order order) {
  const std::u16string units = common::Utf8ToUtf16(utf8);
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t unit : units) {
    const auto lo = static_cast<char>(unit & 0xFF);
    const auto hi = static_cast<char>(unit >> 8);
    bytes += order == Utf16Order::kLittle ? lo : hi;
    bytes += order == Utf16Order::kLittle ? hi : lo;
  }
  return bytes;
}

}  // namespace

DecodedIni DecodeIniFile(std::string_view bytes) {
  DecodedIni decoded;
  if (bytes.empty()) {
    decoded.encoding = IniEncoding::kUtf16LeWithMark;
  } else if (bytes.starts_with("\xFF\xFE")) {
    decoded = {DecodeUtf16(bytes.substr(2), Utf16Order::kLittle), IniEncoding::kUtf16LeWithMark};
  } else if (bytes.starts_with("\xFE\xFF")) {
    decoded = {DecodeUtf16(bytes.substr(2), Utf16Order::kBig), IniEncoding::kUtf16BeWithMark};
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    decoded = {RepairUtf8(bytes.substr(3)), IniEncoding::kUtf8WithMark};
  } else {
    decoded = DecodeWithoutMark(bytes);
  }
  // This runs after every branch, so NUL characters that came from UTF-16 units are dropped too.
  std::erase(decoded.text, '\0');
  return decoded;
}

std::string DecodeIniBytes(std::string_view bytes) { return DecodeIniFile(bytes).text; }

std::string EncodeIniText(std::string_view utf8, IniEncoding encoding) {
  switch (encoding) {
    case IniEncoding::kUtf16LeWithMark:
      return "\xFF\xFE" + Utf16Units(utf8, Utf16Order::kLittle);
    case IniEncoding::kUtf16BeWithMark:
      return "\xFE\xFF" + Utf16Units(utf8, Utf16Order::kBig);
    case IniEncoding::kUtf8WithMark:
      return "\xEF\xBB\xBF" + std::string(utf8);
    case IniEncoding::kUtf8:
      return std::string(utf8);
    case IniEncoding::kUtf16Le:
      return Utf16Units(utf8, Utf16Order::kLittle);
    case IniEncoding::kUtf16Be:
      return Utf16Units(utf8, Utf16Order::kBig);
  }
  // Reached only for a value outside the enumerators, which is encoded as the default encoding.
  return "\xFF\xFE" + Utf16Units(utf8, Utf16Order::kLittle);
}

}  // namespace velmor::settings
