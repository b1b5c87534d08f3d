#include "decoders/ace/name_codepage.h"

#include <cerrno>
#include <optional>
#include <vector>

#include <iconv.h>

namespace velmor::ace {
namespace {

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) extra = 1;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3;
    else return false;
    if (i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    if (c == 0xE0 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return false;  // overlong
    if (c == 0xED && static_cast<unsigned char>(s[i + 1]) > 0x9F) return false;  // surrogates
    if (c == 0xF0 && static_cast<unsigned char>(s[i + 1]) < 0x90) return false;  // overlong
    if (c == 0xF4 && static_cast<unsigned char>(s[i + 1]) > 0x8F) return false;  // past U+10FFFF
    i += extra + 1;
  }
  return true;
}

// Converts with iconv; nullopt when the text is not valid in `from`.
std::optional<std::string> Convert(const char* from, std::string_view text) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::vector<char> out(text.size() * 4 + 4);
  char* inPtr = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  return std::string(out.data(), out.size() - outLeft);
}

}  // namespace

std::string OemToUtf8(std::string_view stored) {
  // A NUL ends a name, as in every C string the format was written with.
  const size_t nul = stored.find('\0');
  if (nul != std::string_view::npos) stored = stored.substr(0, nul);
  if (IsValidUtf8(stored)) return std::string(stored);
  if (auto korean = Convert("CP949", stored)) return *korean;
  if (auto western = Convert("CP437", stored)) return *western;
  std::string ascii;
  for (char c : stored) ascii += (static_cast<unsigned char>(c) < 0x80) ? c : '?';
  return ascii;
}

}  // namespace velmor::ace
