#pragma once
// Language codes as Velmor writes them: language, "-", region ("ko-KR", "en-US").
#include <string>
#include <string_view>

namespace velmor::settings {

// "_" becomes "-", an encoding (".UTF-8") or modifier ("@euro") is dropped, the language part
// is lower-cased and a two-letter region upper-cased: "en_us.UTF-8" gives "en-US".
// Leading and trailing blanks are removed; otherwise the text is kept as it is.
std::string NormalizeLanguageCode(std::string_view code);

// True for a code made of ASCII letters and digits in parts joined by "-", starting with a
// language of two or three letters ("ko-KR", "en", "zh-Hant-TW").
bool IsWellFormedLanguageCode(std::string_view normalizedCode);

// The system's language from the first set one of LANGUAGE (its first entry), LC_ALL,
// LC_MESSAGES and LANG, normalized. A language without a region gets its likely region
// ("ko" gives "ko-KR"). Empty for "C", "POSIX" or when none is set.
std::string SystemLanguageCode();

// The locale name that selects a code's catalogue: "en-US" gives "en_US.UTF-8".
std::string LocaleNameForCode(std::string_view normalizedCode);

}  // namespace velmor::settings
