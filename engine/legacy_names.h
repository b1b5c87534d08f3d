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
  // The interface language ("ko-KR", "en-US", ...): under "auto", the code page used when the
  // names themselves do not tell.
  std::string interfaceLanguage;
};

// The original bytes of a name as the library handed it over (see library_name_mode.h):
// with bytesAsCodePoints every code point is one byte (nullopt when one is above U+00FF);
// otherwise U+EF80..U+EFFF are raw bytes and everything else is UTF-8.
std::optional<std::string> RecoverNameBytes(std::wstring_view name, bool bytesAsCodePoints);

// The code page to use for an archive's unflagged names (given as raw bytes). A chosen code
// page is used as it is. "auto" looks at the names: when every one is valid UTF-8 (and none
// decodes to a C1 control character), "UTF-8". Otherwise each of CP949, CP932, GBK, BIG5 and
// CP866 that decodes every name without error is scored by what the bytes become: Hangul
// syllables for CP949, kana for CP932, hanzi for GBK and BIG5, Cyrillic for CP866 (characters
// from a page's rarely used extension count half). The highest score wins, CP949 on a tie.
// When no page decodes cleanly into its script: the interface language's page, else CP437.
std::string ChooseCodePage(const std::vector<std::string>& rawNames, const NameDecoding& decoding);

// The code page of an interface language ("ko-KR" -> "CP949"); empty when it has none.
std::string LanguageCodePage(std::string_view language);

// Decodes bytes from a code page to UTF-8; undecodable bytes become U+FFFD.
std::string DecodeCodePage(std::string_view bytes, const std::string& codePage);

// The code pages offered to the person, in menu order.
const std::vector<std::string>& KnownCodePages();

}  // namespace velmor::engine
