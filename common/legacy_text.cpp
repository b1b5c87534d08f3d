/*
 * Decodes archive text by trying each named code page in turn and keeping the first conversion
 * that consumes every byte and yields valid UTF-8. When none does, every byte is mapped through a
 * built-in CP437 table. ConvertStrictly handles one code page and only validates UTF-8.
 * Cp437ToUtf8 is the last resort and cannot fail, since each byte value has an entry.
 */
#include "common/legacy_text.h"

#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

#include "common/text_utf.h"

namespace velmor::common {
namespace {

// The text converted from `from` to UTF-8; nullopt when it is not valid there (or iconv does
// not know the code page).
std::optional<std::string> ConvertStrictly(const std::string& from, std::string_view text) {
  // UTF-8 needs no conversion, only validation, so valid text comes back as given.
  if (from == "UTF-8") return IsValidUtf8(text) ? std::optional<std::string>(text) : std::nullopt;
  iconv_t cd = iconv_open("UTF-8", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string input(text);
  // The buffer allows four output bytes per input byte plus slack. If it still ran short, input
  // would be left over and the text refused by the check below.
  std::vector<char> out(text.size() * 4 + 16);
  char* inPtr = input.data();
  size_t inLeft = input.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  // rc is -1 on an invalid or truncated sequence; leftover input also means part of the text was
  // not converted.
  if (rc == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  std::string result(out.data(), out.size() - outLeft);
  if (!IsValidUtf8(result)) return std::nullopt;
  return result;
}

// CP437 for every byte, without iconv: 0x00-0x7F are ASCII, the upper half is this table.
constexpr char16_t kCp437Upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

std::string Cp437ToUtf8(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Byte 0x80 takes the table's first entry and 0xFF its last.
    wide += byte < 0x80 ? static_cast<char16_t>(byte) : kCp437Upper[byte - 0x80];
  }
  return Utf16ToUtf8(wide);
}

}  // namespace

std::string DecodeLegacyText(std::string_view bytes, std::initializer_list<std::string_view> codePages) {
  for (const std::string_view codePage : codePages) {
    // The first code page in the list that accepts the whole text wins, so the caller's order sets
    // the priority.
    if (auto text = ConvertStrictly(std::string(codePage), bytes)) return *std::move(text);
  }
  return Cp437ToUtf8(bytes);
}

}  // namespace velmor::common
