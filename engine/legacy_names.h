#pragma once
// Names of ZIP entries stored without the UTF-8 flag arrive from 7z.so with each byte as the
// code point of the same value. These helpers recover the bytes and decode them with the
// archive's code page.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::engine {

// How unflagged names are decoded: "auto", or an iconv name such as "CP949", "CP932", "GBK",
// "BIG5", "CP866", "CP437", "UTF-8".
struct NameDecoding {
  std::string codePage = "auto";
  bool koreanInterface = false;  // "auto" picks CP949 for names that are not UTF-8
};

// The original bytes of a name as the library handed it over (see library_name_mode.h):
// with bytesAsCodePoints every code point is one byte (nullopt when one is above U+00FF);
// otherwise U+EF80..U+EFFF are raw bytes and everything else is UTF-8.
std::optional<std::string> RecoverNameBytes(std::wstring_view name, bool bytesAsCodePoints);

// The code page to use for an archive's unflagged names (given as raw bytes): "UTF-8" when
// every one of them is valid UTF-8 under "auto", otherwise the chosen or guessed code page.
std::string ChooseCodePage(const std::vector<std::string>& rawNames, const NameDecoding& decoding);

// Decodes bytes from a code page to UTF-8; undecodable bytes become U+FFFD.
std::string DecodeCodePage(std::string_view bytes, const std::string& codePage);

// The code pages offered to the person, in menu order.
const std::vector<std::string>& KnownCodePages();

}  // namespace velmor::engine
