#pragma once
// Conversions between UTF-8 (the core's strings), UTF-16 and wchar_t (UTF-32 on Linux,
// used only at the 7z.so boundary). Invalid input is replaced by U+FFFD, never thrown.
#include <string>
#include <string_view>

namespace velmor::common {

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// ASCII-only case folding (names of extensions, switches).
std::string AsciiUpper(std::string_view s);
std::string AsciiLower(std::string_view s);

}  // namespace velmor::common
