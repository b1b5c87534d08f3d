#pragma once
// Choosing the interface language: the rule applied when the user picks a language and the
// rule applied at start-up, both keeping the "language" key of the settings in step.
#include <span>
#include <string>
#include <string_view>

#include "app/settings/settings_store.h"
#include "app/settings/translation.h"

namespace velmor::settings {

// The one language that needs no catalogue: the message ids are Korean.
inline constexpr std::string_view kSourceLanguage = "ko-KR";
// The language used when the chosen one has no catalogue.
inline constexpr std::string_view kFallbackLanguage = "en-US";

// Makes value the current language (empty: the system's language; "_" counts as "-"). When
// the resulting language's catalogue has no translation of the program's name "Velmor" and
// the language is not Korean, English ("en-US") is used instead. The resulting code is
// written to the "language" key (in memory) and returned.
std::string SetLanguage(Translator& translator, SettingsStore& settings, std::string_view value);

// The language at start-up: the "language" key, unless the command line holds two or more
// arguments (not counting the program itself) and one of them, with "_" read as "-", names a
// language that has a catalogue (compared without regard to case): the first such argument
// wins. Then SetLanguage with that. Returns the resulting code.
std::string ApplyStartupLanguage(Translator& translator, SettingsStore& settings,
                                 std::span<const std::string> arguments);

}  // namespace velmor::settings
