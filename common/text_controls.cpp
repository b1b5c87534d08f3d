/*
 * Decides which characters are hidden controls. It escapes a UTF-8 name for one field of line
 * output by decoding it through Utf8ToWide and re-encoding it character by character.
 */
#include "common/text_controls.h"

#include <cstdio>

#include "common/text_utf.h"

namespace velmor::common {

bool IsHiddenControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string EscapeControls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const std::wstring wide = Utf8ToWide(utf8);
  for (wchar_t w : wide) {
    const auto c = static_cast<char32_t>(w);
    if (c == U'\\') {
      out += "\\\\";
    } else if (c == U'\t') {
      out += "\\t";
    } else if (c == U'\n') {
      out += "\\n";
    } else if (c == U'\r') {
      out += "\\r";
    } else if (IsHiddenControl(c)) {
      // A hidden control is written byte by byte, so U+202E becomes \xE2\x80\xAE. Malformed input
      // has already become U+FFFD and is written as that character.
      for (unsigned char byte : WideToUtf8(std::wstring_view(&w, 1))) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        out += hex;
      }
    } else {
      out += WideToUtf8(std::wstring_view(&w, 1));
    }
  }
  return out;
}

}  // namespace velmor::common
