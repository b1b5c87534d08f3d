/*
 * Normalizes, checks and derives language codes. NormalizeLanguageCode rewrites locale-style names
 * into dash-separated codes, and IsWellFormedLanguageCode checks the result's shape.
 * SystemLanguageCode reads the first set locale variable, normalizes it and adds a likely region
 * to a bare language. LocaleNameForCode turns a code back into a locale name.
 */
#include "app/settings/language_code.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text_utf.h"

namespace velmor::settings {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Always yields at least one part: an empty code gives one empty part, and a trailing dash gives
// an empty last part that IsWellFormedLanguageCode rejects.
std::vector<std::string_view> SplitParts(std::string_view code) {
  std::vector<std::string_view> parts;
  while (true) {
    const size_t dash = code.find('-');
    parts.push_back(code.substr(0, dash));
    if (dash == std::string_view::npos) return parts;
    code.remove_prefix(dash + 1);
  }
}

// The region a bare language is most likely meant with ("ko" -> "KR"), for the languages
// Velmor may carry a catalogue for; empty for any other.
std::string LikelyRegion(const std::string& language) {
  static constexpr std::pair<std::string_view, std::string_view> kRegions[] = {
      {"af", "ZA"}, {"am", "ET"}, {"ar", "EG"}, {"az", "AZ"}, {"be", "BY"}, {"bg", "BG"}, {"bn", "BD"},
      {"bs", "BA"}, {"ca", "ES"}, {"cs", "CZ"}, {"cy", "GB"}, {"da", "DK"}, {"de", "DE"}, {"el", "GR"},
      {"en", "US"}, {"es", "ES"}, {"et", "EE"}, {"eu", "ES"}, {"fa", "IR"}, {"fi", "FI"}, {"fil", "PH"},
      {"fr", "FR"}, {"ga", "IE"}, {"gl", "ES"}, {"gu", "IN"}, {"he", "IL"}, {"hi", "IN"}, {"hr", "HR"},
      {"hu", "HU"}, {"hy", "AM"}, {"id", "ID"}, {"is", "IS"}, {"it", "IT"}, {"ja", "JP"}, {"ka", "GE"},
      {"kk", "KZ"}, {"km", "KH"}, {"kn", "IN"}, {"ko", "KR"}, {"lo", "LA"}, {"lt", "LT"}, {"lv", "LV"},
      {"mk", "MK"}, {"ml", "IN"}, {"mn", "MN"}, {"mr", "IN"}, {"ms", "MY"}, {"mt", "MT"}, {"my", "MM"},
      {"nb", "NO"}, {"ne", "NP"}, {"nl", "NL"}, {"nn", "NO"}, {"no", "NO"}, {"pa", "IN"}, {"pl", "PL"},
      {"pt", "BR"}, {"ro", "RO"}, {"ru", "RU"}, {"si", "LK"}, {"sk", "SK"}, {"sl", "SI"}, {"sq", "AL"},
      {"sr", "RS"}, {"sv", "SE"}, {"sw", "TZ"}, {"ta", "IN"}, {"te", "IN"}, {"th", "TH"}, {"tr", "TR"},
      {"uk", "UA"}, {"ur", "PK"}, {"uz", "UZ"}, {"vi", "VN"}, {"zh", "CN"}, {"zu", "ZA"}};
  // The match is exact and case-sensitive, so the language must already be lowercased as
  // NormalizeLanguageCode leaves it.
  for (const auto& [lang, region] : kRegions) {
    if (lang == language) return std::string(region);
  }
  return {};
}

std::string FirstSetVariable() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string_view text = value;
    // LANGUAGE may list several languages separated by colons; only the first is taken, and an
    // empty first entry moves on to the next variable.
    if (std::string_view(name) == "LANGUAGE") text = text.substr(0, text.find(':'));
    if (!text.empty()) return std::string(text);
  }
  return {};
}

}  // namespace

std::string NormalizeLanguageCode(std::string_view code) {
  while (!code.empty() && (code.front() == ' ' || code.front() == '\t')) code.remove_prefix(1);
  while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.remove_suffix(1);
  // Example: "  pt_br.UTF-8@euro" is trimmed, cut at the dot to "pt_br", becomes "pt-br", and with
  // its two-letter region comes out as "pt-BR". In "zh_Hant_TW", the second part has four letters,
  // so the code stays "zh-Hant-TW".
  code = code.substr(0, code.find_first_of(".@"));
  std::string out(code);
  std::ranges::replace(out, '_', '-');
  const size_t firstDash = out.find('-');
  const std::string language = common::AsciiLower(std::string_view(out).substr(0, firstDash));
  if (firstDash == std::string::npos) return language;
  std::string rest = out.substr(firstDash + 1);
  const size_t regionEnd = rest.find('-');
  const size_t regionLength = regionEnd == std::string::npos ? rest.size() : regionEnd;
  if (regionLength == 2) rest = common::AsciiUpper(rest.substr(0, 2)) + rest.substr(2);
  return language + "-" + rest;
}

bool IsWellFormedLanguageCode(std::string_view code) {
  const std::vector<std::string_view> parts = SplitParts(code);
  const std::string_view language = parts.front();
  // The first part must be two or three letters; every part, the first included, must then be one
  // to eight letters or digits.
  if (language.size() < 2 || language.size() > 3 || !std::ranges::all_of(language, IsAsciiLetter)) return false;
  return std::ranges::all_of(parts, [](std::string_view part) {
    return !part.empty() && part.size() <= 8 &&
           std::ranges::all_of(part, [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); });
  });
}

std::string SystemLanguageCode() {
  const std::string raw = FirstSetVariable();
  // The C and POSIX locales name no language, so they give an empty code.
  if (raw.empty() || raw == "C" || raw.starts_with("C.") || raw == "POSIX") return {};
  std::string code = NormalizeLanguageCode(raw);
  // Only a bare, well-formed language gains a region: "ko" becomes "ko-KR", while "eo" has no
  // entry and stays as it is.
  if (IsWellFormedLanguageCode(code) && code.find('-') == std::string::npos) {
    const std::string region = LikelyRegion(code);
    if (!region.empty()) code += "-" + region;
  }
  return code;
}

std::string LocaleNameForCode(std::string_view code) {
  std::string name(code);
  // Example: "pt-BR" becomes "pt_BR.UTF-8".
  std::ranges::replace(name, '-', '_');
  return name + ".UTF-8";
}

}  // namespace velmor::settings
