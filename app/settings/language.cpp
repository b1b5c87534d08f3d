/*
 * Applies the interface language chosen by the user or at start-up. It falls back to English when
 * the chosen language has no catalogue, and stores the resulting code in the settings.
 */
#include "app/settings/language.h"

#include <algorithm>
#include <vector>

#include "common/text_utf.h"

namespace velmor::settings {
namespace {

// The program's own name: every catalogue translates it, so its absence means no catalogue.
constexpr std::string_view kCatalogueProbe = "Velmor";

bool SameCode(std::string_view a, std::string_view b) { return common::AsciiUpper(a) == common::AsciiUpper(b); }

}  // namespace

std::string SetLanguage(Translator& translator, SettingsStore& settings, std::string_view value) {
  std::string current = translator.UseLanguage(value);
  // UseLanguage returns the code actually in effect, so the probe and the Korean check judge that
  // code rather than value.
  if (!translator.HasTranslation(kCatalogueProbe) && !SameCode(current, kSourceLanguage)) {
    current = translator.UseLanguage(kFallbackLanguage);
  }
  settings.SetLanguage(current);
  return current;
}

std::string ApplyStartupLanguage(Translator& translator, SettingsStore& settings,
                                 std::span<const std::string> arguments) {
  std::string language = settings.Language();
  if (arguments.size() >= 2) {
    const std::vector<std::string> available = translator.ListOfLanguages();
    // Every element is tested in order, the first one included, and the loop stops at the first
    // that names a listed catalogue. SetLanguage receives that argument's own spelling with
    // dashes, not the catalogue's spelling.
    for (const std::string& argument : arguments) {
      std::string candidate = argument;
      std::ranges::replace(candidate, '_', '-');
      const bool hasCatalogue =
          std::ranges::any_of(available, [&](const std::string& code) { return SameCode(code, candidate); });
      if (hasCatalogue) {
        language = candidate;
        break;
      }
    }
  }
  return SetLanguage(translator, settings, language);
}

}  // namespace velmor::settings
