/*
 * Turns a language code into the English name of its language using ICU. The code is normalized,
 * checked, turned into a locale name without its encoding and canonicalized by ICU. The language,
 * and the region when there is one, must both have real display names. On any failure the caller's
 * text comes back unchanged.
 */
#include "app/settings/language_names.h"

#include <string>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "app/settings/language_code.h"

namespace velmor::settings {
namespace {

// True when ICU has a display name for this part, i.e. its answer is not the code echoed.
bool IsKnown(const icu::UnicodeString& displayName, const char* code) {
  return !displayName.isEmpty() && displayName != icu::UnicodeString::fromUTF8(code);
}

}  // namespace

std::string ISO2Language(std::string_view code) {
  const std::string normalized = NormalizeLanguageCode(code);
  if (!IsWellFormedLanguageCode(normalized)) return std::string(code);
  std::string localeId = LocaleNameForCode(normalized);
  // This cuts the encoding: "en-US" becomes "en_US.UTF-8" and then "en_US", the form ICU takes.
  localeId.resize(localeId.find('.'));
  const icu::Locale locale = icu::Locale::createCanonical(localeId.c_str());
  if (locale.isBogus()) return std::string(code);

  icu::UnicodeString language;
  locale.getDisplayLanguage(icu::Locale::getEnglish(), language);
  if (!IsKnown(language, locale.getLanguage())) return std::string(code);
  if (*locale.getCountry() != '\0') {
    icu::UnicodeString region;
    locale.getDisplayCountry(icu::Locale::getEnglish(), region);
    // The region is only checked and never returned: "en-US" and "en-GB" both give "English".
    if (!IsKnown(region, locale.getCountry())) return std::string(code);
  }
  std::string name;
  language.toUTF8String(name);
  return name;
}

}  // namespace velmor::settings
